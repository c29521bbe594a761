// Small text and byte helpers every part of the bench shares: ids and
// numbers as people write them, escaping for JSON and HTML, and the
// little-endian fields of the RIFF and bitmap formats the modules carry.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

// "0x102C1": a key event, flag word or resource id.
std::string hex(std::uint32_t v);

// A number as a person writes it: "10", "0.5", "12.25", at most six
// significant digits, no trailing zeros.
std::string number_text(double v);

// A number with a fixed count of decimals: "12.0", "0.35".
std::string fixed_text(double v, int decimals);

// The text inside a JSON string's quotes.
std::string json_escape(const std::string& text);

// Text from outside as a terminal or a page can show it: control bytes,
// escape codes, NULs and bytes that are not UTF-8 become \xNN; printable
// UTF-8 stays as it is.
std::string printable_text(const std::string& text);

// Text for HTML content and attribute values.
std::string html_escape(const std::string& text);

// Little-endian fields.
inline std::uint16_t read_le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
inline std::uint32_t read_le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline void put_le16(unsigned char* p, std::uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
inline void put_le32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace bench
