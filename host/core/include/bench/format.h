// Small text helpers every part of the bench shares: ids and numbers as
// people write them, key events by name, escaping for JSON and HTML.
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

// The simulator's name of a key event ("TOGGLE_MASTER_BATTERY"), or ""
// for an id the vocabulary does not name.
std::string key_name(std::uint32_t id);

}  // namespace bench
