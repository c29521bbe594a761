// One line of a panel.cfg as the simulator reads it. The reader and the
// layout editor both see a line through this, so that a line the editor
// writes is a line the reader takes, and the editor changes a field without
// touching the blanks and comments around it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bench::panel_line {

// The blanks around keys, values and fields. A CR is one of them: a file
// with CRLF endings, or a stray CR among a line's numbers, reads as if it
// were not there.
inline bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// A part of a line, as byte offsets into it.
struct Span {
    std::size_t begin = 0, end = 0;
    bool empty() const { return begin == end; }
    std::string_view of(std::string_view body) const { return body.substr(begin, end - begin); }
};

inline Span trimmed(std::string_view body, Span s) {
    while (s.begin < s.end && is_blank(body[s.begin])) ++s.begin;
    while (s.end > s.begin && is_blank(body[s.end - 1])) --s.end;
    return s;
}

// Where the line's comment starts (its length when it has none): "//"
// anywhere, or ';' at the start of the line or after a blank
// ("visible=1 ; main"); a ';' inside a word ("Radio;Nav") is text.
inline std::size_t comment_start(std::string_view body) {
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '/' && i + 1 < body.size() && body[i + 1] == '/') return i;
        if (body[i] == ';' && (i == 0 || is_blank(body[i - 1]))) return i;
    }
    return body.size();
}

enum class Kind {
    blank,    // nothing but blanks and a comment
    section,  // [name] (closed false: the ']' is missing)
    entry,    // key=value
    other,    // text without '='
};

struct Line {
    Kind kind = Kind::blank;
    Span name;   // the section's name, or the key
    Span value;  // the value, without its comment
    bool closed = true;
};

inline Line split(std::string_view body) {
    Line line;
    const Span text = trimmed(body, {0, comment_start(body)});
    if (text.empty()) return line;
    if (body[text.begin] == '[') {
        line.kind = Kind::section;
        line.closed = body[text.end - 1] == ']' && text.end - text.begin >= 2;
        line.name = trimmed(body, {text.begin + 1, line.closed ? text.end - 1 : text.end});
        return line;
    }
    const std::size_t eq = body.find('=', text.begin);
    if (eq == std::string_view::npos || eq >= text.end) {
        line.kind = Kind::other;
        line.name = text;
        return line;
    }
    line.kind = Kind::entry;
    line.name = trimmed(body, {text.begin, eq});
    line.value = trimmed(body, {eq + 1, text.end});
    return line;
}

// A gauge line's value split at its commas, each field trimmed:
// module!gauge, x, y, w, h and the parameter string, which is everything
// after the fifth comma. A trailing comma gives an empty last field.
inline std::vector<Span> gauge_fields(std::string_view body, Span value) {
    std::vector<Span> fields;
    std::size_t at = value.begin;
    for (;;) {
        const std::size_t comma = fields.size() < 5 ? body.find(',', at) : std::string_view::npos;
        if (comma == std::string_view::npos || comma >= value.end) {
            fields.push_back(trimmed(body, {at, value.end}));
            return fields;
        }
        fields.push_back(trimmed(body, {at, comma}));
        at = comma + 1;
    }
}

// The simulator's numbers: an optional sign, digits, and a fraction it
// drops ("10.5" is 10). False for anything else, or beyond `limit` either
// way; an empty text is false too (the caller says what empty means).
inline bool number(std::string_view text, long long limit, long long& out) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++i;
    const std::size_t digits_from = i;
    long long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i] - '0');
        if (v > limit) return false;
    }
    bool any = i > digits_from;
    if (i < text.size() && text[i] == '.') {
        ++i;
        const std::size_t fraction_from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        any = any || i > fraction_from;
    }
    if (!any || i != text.size()) return false;
    out = negative ? -v : v;
    return true;
}

// Where gauges may stand and how large they may be, in window units: what
// the reader takes and the editor writes.
inline constexpr long long largest_coordinate = 32767;
inline constexpr long long largest_gauge_side = 32767;

}  // namespace bench::panel_line
