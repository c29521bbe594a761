/*
 * Edits the text of a panel file while leaving the rest of it byte for byte as it was. The
 * constructor splits the text into lines that keep their own endings, the edits change, drop or
 * insert single lines, and text() joins them again. Sections and keys are searched for afresh on
 * each call, without regard to case, so edits can follow one another in any order. Separate
 * functions hash a text and replace a file through a temporary one.
 */
#include "bench/panel_config_text.h"

#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace bench {

namespace {

std::string trim(const std::string& s) {
    // Shrinks [a, b) from both ends; a blank string ends with a equal to b and gives an empty
    // result.
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

// The sizes are compared first because this form of std::equal reads as many characters from b as
// a has.
bool same_name(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// "[Window00]" -> "Window00"; empty when the line is no section header.
std::string header_of(const std::string& body) {
    std::string t = body;
    const auto comment = t.find("//");
    // The comment goes first, so "[Window00] // main" still ends in ']' after the trim and gives
    // "Window00".
    if (comment != std::string::npos) t = t.substr(0, comment);
    t = trim(t);
    if (t.size() < 2 || t.front() != '[' || t.back() != ']') return "";
    return trim(t.substr(1, t.size() - 2));
}

// The key of a "key=value" line, empty for comments and other lines.
std::string key_of(const std::string& body) {
    const std::string t = trim(body);
    // Refusing a leading '[' keeps a header that contains '=' from being taken for a key.
    if (t.empty() || t.rfind("//", 0) == 0 || t[0] == ';' || t[0] == '[') return "";
    const auto eq = t.find('=');
    return eq == std::string::npos ? "" : trim(t.substr(0, eq));
}

// Writes x and y, then a size that is above zero: 10, 20, 64, 0 gives "10, 20, 64", and with no
// size just "10, 20". The separator is the caller's, so a line keeps its own style.
std::string numbers(int x, int y, int width, int height, const std::string& separator) {
    std::string out = std::to_string(x) + separator + std::to_string(y);
    if (width > 0 || height > 0) out += separator + std::to_string(std::max(0, width));
    if (height > 0) out += separator + std::to_string(height);
    return out;
}

}  // namespace

PanelConfigText::PanelConfigText(const std::string& text) {
    std::size_t at = 0;
    bool newline_known = false;
    // Text that ends in a newline gives no extra empty line. A last line without one is stored
    // with an empty ending.
    while (at < text.size()) {
        const auto nl = text.find('\n', at);
        Line line;
        if (nl == std::string::npos) {
            line.body = text.substr(at);
            at = text.size();
        } else {
            // The test nl > at keeps the look back within this line. For "a\r\nb" the newline is
            // at 2, so the body has 2 - 0 - 1 = 1 character and the ending is "\r\n".
            const bool crlf = nl > at && text[nl - 1] == '\r';
            line.body = text.substr(at, nl - at - (crlf ? 1 : 0));
            line.end = crlf ? "\r\n" : "\n";
            at = nl + 1;
            // The first ending found is the one that added lines get. A text with no newline keeps
            // the starting value of newline_.
            if (!newline_known) {
                newline_ = line.end;
                newline_known = true;
            }
        }
        lines_.push_back(std::move(line));
    }
}

std::string PanelConfigText::text() const {
    std::string out;
    for (const Line& l : lines_) out += l.body + l.end;
    return out;
}

// Gives the header's index and one past the section's last line. Blank lines and comments before
// the next header still belong to this section. The first section of that name wins, and a missing
// one throws.
std::pair<std::size_t, std::size_t> PanelConfigText::section_lines(const std::string& section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (!same_name(header_of(lines_[i].body), section)) continue;
        std::size_t end = i + 1;
        while (end < lines_.size() && header_of(lines_[end].body).empty()) ++end;
        return {i, end};
    }
    throw std::invalid_argument("the panel has no [" + section + "] section");
}

std::size_t PanelConfigText::key_line(const std::string& section, const std::string& key) const {
    const auto [first, end] = section_lines(section);
    // Starts below the header and takes the first match. The result always has an '=' in it, since
    // key_of() gives no key without one.
    for (std::size_t i = first + 1; i < end; ++i)
        if (same_name(key_of(lines_[i].body), key)) return i;
    throw std::invalid_argument("[" + section + "] has no " + key + "= line");
}

// Replaces the numbers of a gauge line and keeps its key, its gauge name and a comment at its end.
// The line has to exist already; key_line() throws if it does not.
void PanelConfigText::place(const std::string& section, const std::string& key, int x, int y, int width, int height) {
    std::string& body = lines_[key_line(section, key)].body;
    const auto eq = body.find('=');
    // The search starts at '=', so a comma in the key would not count. What stands before this
    // comma is kept as the name.
    const auto name_end = body.find(',', eq);
    std::string separator = ", ";
    std::size_t rest = body.size();
    if (name_end != std::string::npos) {
        // The numbers run from the first comma to the first thing that is
        // not a number, a sign, a comma or a space: a comment stays.
        rest = name_end;
        // For "gauge00=A!B, 10, 20 // left" this stops at the first '/', and the loop after it
        // steps back over the space, so the tail is " // left". When the numbers end the line,
        // rest stays at the end and trailing spaces are dropped.
        while (rest < body.size() && (std::isdigit(static_cast<unsigned char>(body[rest])) || body[rest] == ',' ||
                                      body[rest] == '-' || body[rest] == '+' || body[rest] == ' ' || body[rest] == '\t'))
            ++rest;
        // Spaces before a comment belong to the comment.
        while (rest > name_end && (body[rest - 1] == ' ' || body[rest - 1] == '\t') && rest < body.size()) --rest;
        // Copies the style of the first comma: "A!B,10,20" is written back without spaces, "A!B,
        // 10, 20" with them.
        if (name_end + 1 < body.size() && body[name_end + 1] != ' ') separator = ",";
    }
    std::string name = body.substr(0, name_end == std::string::npos ? rest : name_end);
    // A line without numbers may end in spaces or a comment after the name.
    std::string tail = body.substr(rest);
    if (name_end == std::string::npos) {
        const auto comment = name.find("//");
        if (comment != std::string::npos) {
            tail = name.substr(comment);
            name = name.substr(0, comment);
        }
        // Blanks after the name move to the front of the tail, last one first, which restores
        // their order. "A!B  // x" becomes the name, the new numbers, and then "  // x".
        while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) {
            tail.insert(tail.begin(), name.back());
            name.pop_back();
        }
    }
    body = name + separator + numbers(x, y, width, height, separator) + tail;
}

void PanelConfigText::remove(const std::string& section, const std::string& key) {
    const std::size_t i = key_line(section, key);
    // The last line keeps the file's ending as it was.
    if (i + 1 == lines_.size() && i > 0) lines_[i - 1].end = lines_[i].end;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
}

// Adds a gauge line to a section and returns its key. The number is one above the highest in use
// and gaps are not filled, so the other keys stay as they are.
std::string PanelConfigText::add(const std::string& section, const std::string& name, int x, int y, int width, int height) {
    const auto [first, end] = section_lines(section);
    int highest = -1;
    // With nothing in the section the new line goes directly under the header.
    std::size_t after = first;
    for (std::size_t i = first + 1; i < end; ++i) {
        const std::string key = key_of(lines_[i].body);
        // Moves to the last line with text on it, so blank lines before the next header stay below
        // the new gauge.
        if (!trim(lines_[i].body).empty()) after = std::max(after, i);
        if (key.size() > 5 && same_name(key.substr(0, 5), "gauge")) {
            after = i;
            // stoi throws when no number follows, as in "gaugeX". Such a key has no say in the
            // numbering.
            try {
                highest = std::max(highest, std::stoi(key.substr(5)));
            } catch (const std::exception&) {
            }
        }
    }
    char key[32];
    // Two digits at least: no gauges gives gauge00, a highest of 7 gives gauge08, and 99 gives
    // gauge100.
    std::snprintf(key, sizeof key, "gauge%02d", highest + 1);
    // A last line without an ending needs one now, or the new line would run on from it.
    if (lines_[after].end.empty()) lines_[after].end = newline_;
    Line line{std::string(key) + "=" + name + ", " + numbers(x, y, width, height, ", "), newline_};
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(after + 1), line);
    return key;
}

// Mixes in one byte at a time by xor and multiplication, so the order of the bytes counts. The
// product wraps at 64 bits, which is well defined for unsigned numbers. The result is 16 hex
// digits with leading zeros.
std::string panel_text_hash(const std::string& text) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    char out[24];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

void write_panel_text(const std::string& path, const std::string& text) {
    // The temporary stands beside the target, so the rename stays within one file system and
    // replaces the file in one step. The process number keeps two processes from writing to the
    // same one.
    const std::string temporary = path + ".tmp-" + std::to_string(getpid());
    {
        // The stream lives in a block of its own so that the file is closed before it is renamed.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        // Tested after the flush, because an error such as a full disk may show only when the
        // buffer is written out.
        if (!out) {
            std::remove(temporary.c_str());
            throw std::runtime_error("cannot write " + temporary);
        }
    }
#ifdef _WIN32
    // Windows renames onto an existing file only when asked to.
    const bool moved = MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
    // The error code is read at once; the std::remove below could replace it.
    const std::string error = moved ? "" : "error " + std::to_string(GetLastError());
#else
    const bool moved = std::rename(temporary.c_str(), path.c_str()) == 0;
    const std::string error = moved ? "" : std::strerror(errno);
#endif
    if (!moved) {
        // On a failed rename the old file is still in place, and just the temporary is cleared
        // away.
        std::remove(temporary.c_str());
        throw std::runtime_error("cannot write " + path + ": " + error);
    }
}

}  // namespace bench
