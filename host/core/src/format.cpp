/*
 * Turns numbers, key ids and text into strings for display or for embedding in JSON and HTML. The
 * functions share no state and do not call one another. printable_text leaves quotes, backslashes
 * and markup characters as they are, so its result still needs json_escape or html_escape before
 * it enters such a document.
 */
#include "bench/format.h"

#include <cmath>
#include <cstdio>

#include "gauge/vocabulary.h"

namespace bench {

std::string hex(std::uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%X", v);
    return b;
}

std::string key_name(std::uint32_t id) {
    const char* name = gauge::key::name_of(id);
    // A std::string cannot be built from a null pointer, so an id without a name gives empty text.
    return name != nullptr ? name : "";
}

// Whole values below 1e15 keep every digit, others get six significant ones: 1234567 stays
// "1234567", 1234567.5 becomes "1.23457e+06".
std::string number_text(double v) {
    char b[32];
    if (std::isfinite(v) && std::fabs(v) < 1e15 && v == std::floor(v))
        std::snprintf(b, sizeof b, "%.0f", v);
    else
        std::snprintf(b, sizeof b, "%.6g", v);
    return b;
}

std::string fixed_text(double v, int decimals) {
    char b[64];
    std::snprintf(b, sizeof b, "%.*f", decimals, v);
    return b;
}

std::string printable_text(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    auto escape = [&out](unsigned char c) {
        static const char digits[] = "0123456789ABCDEF";
        out += "\\x";
        out += digits[c >> 4];
        out += digits[c & 0xF];
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // A whole UTF-8 sequence of a code point that is not a control.
        std::size_t length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        std::uint32_t code = length == 2 ? c & 0x1Fu : length == 3 ? c & 0x0Fu : c & 0x07u;
        bool whole = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; whole && k < length; ++k) {
            const auto t = static_cast<unsigned char>(text[i + k]);
            whole = (t & 0xC0) == 0x80;
            code = code << 6 | (t & 0x3Fu);
        }
        // E0 81 81 would decode to 0x41, which belongs in one byte; two-byte overlongs are already
        // out, as lead bytes start at C2.
        const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
        if (whole && !overlong && code >= 0xA0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
            out.append(text, i, length);
            i += length;
        } else {
            // Only this byte is escaped and the scan resumes at the next, so E2 41 gives "\xE2A".
            escape(c);
            ++i;
        }
    }
    return out;
}

std::string json_escape(const std::string& text) {
    std::string out;
    // Unsigned, or where char is signed UTF-8 bytes would be negative and pass for controls below.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char b[8];
            std::snprintf(b, sizeof b, "\\u%04x", c);
            out += b;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// A single pass, so the ampersand of an inserted entity is not escaped again.
std::string html_escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace bench
