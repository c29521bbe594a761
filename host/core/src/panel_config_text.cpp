/*
 * Edits the text of a panel configuration, changing only the lines an edit concerns. The
 * constructor cuts the input into lines_, each with its own ending, and text() joins them again.
 * place(), remove() and add() find their section through section_lines(), the first two by way of
 * key_line(), and a missing section or key throws. The free functions hash such a text and write
 * it to disk through a temporary file renamed over the old one.
 */
#include "bench/panel_config_text.h"

#include "bench/panel_config.h"
#include "bench/panel_config_line.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

namespace bench {

namespace {

using panel_line::Span;

bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// "[Window00]" -> "Window00"; empty when the line is no section header.
std::string header_of(const std::string& body) {
    const panel_line::Line l = panel_line::split(body);
    return l.kind == panel_line::Kind::section && l.closed ? std::string(l.name.of(body)) : std::string();
}

// Counts a section line that split() does not call closed as well: it ends the section before it,
// though header_of() gives it no name to be found by.
bool is_header(const std::string& body) { return panel_line::split(body).kind == panel_line::Kind::section; }

// The key of a "key=value" line, empty for comments and other lines.
std::string key_of(const std::string& body) {
    const panel_line::Line l = panel_line::split(body);
    return l.kind == panel_line::Kind::entry ? std::string(l.name.of(body)) : std::string();
}

void check_place(int x, int y) {
    if (std::llabs(x) > panel_line::largest_coordinate || std::llabs(y) > panel_line::largest_coordinate)
        throw std::invalid_argument("a gauge stands within " + std::to_string(panel_line::largest_coordinate) +
                                    " units of the window's corner either way");
}

void check_size(int width, int height) {
    if (width <= 0 || height <= 0 || width > panel_line::largest_gauge_side || height > panel_line::largest_gauge_side)
        throw std::invalid_argument("a gauge's width and height go from 1 to " + std::to_string(panel_line::largest_gauge_side));
}

}  // namespace

PanelConfigText::PanelConfigText(const std::string& input) {
    std::string text = input;
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) {
        bom_ = text.substr(0, 3);
        text.erase(0, 3);
    } else {
        // Only a text without the mark is tested. The result matters in add(), which must write a
        // new name in the encoding of the rest.
        windows_1252_ = !is_valid_utf8(text);
    }
    std::size_t at = 0;
    bool newline_known = false;
    while (at < text.size()) {
        const auto nl = text.find('\n', at);
        Line line;
        if (nl == std::string::npos) {
            line.body = text.substr(at);
            at = text.size();
        } else {
            const bool crlf = nl > at && text[nl - 1] == '\r';
            // For "a\r\nb" the first pass has at 0 and nl 2, so the body is 2 - 0 - 1 = 1 byte,
            // the ending is "\r\n" and at becomes 3; "b" is then taken by the branch for a last
            // line without a newline.
            line.body = text.substr(at, nl - at - (crlf ? 1 : 0));
            line.end = crlf ? "\r\n" : "\n";
            at = nl + 1;
            if (!newline_known) {
                newline_ = line.end;
                newline_known = true;
            }
        }
        lines_.push_back(std::move(line));
    }
}

std::string PanelConfigText::text() const {
    std::string out = bom_;
    for (const Line& l : lines_) out += l.body + l.end;
    return out;
}

// Returns the header's index and the index one past the section's last line, which is the next
// section line or the end of the text. Of several sections with one name the first is used. The
// indices go stale once a line is inserted or erased.
std::pair<std::size_t, std::size_t> PanelConfigText::section_lines(const std::string& section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (!same_name(header_of(lines_[i].body), section)) continue;
        std::size_t end = i + 1;
        while (end < lines_.size() && !is_header(lines_[end].body)) ++end;
        return {i, end};
    }
    throw std::invalid_argument("the panel has no [" + section + "] section");
}

std::size_t PanelConfigText::key_line(const std::string& section, const std::string& key) const {
    const auto [first, end] = section_lines(section);
    for (std::size_t i = first + 1; i < end; ++i)
        if (same_name(key_of(lines_[i].body), key)) return i;
    throw std::invalid_argument("[" + section + "] has no " + key + "= line");
}

// The checks and the lookup come before the first change, so a throw from them leaves the text as
// it was. Unless resized is set, width and height are not written and a size already on the line
// stays.
void PanelConfigText::place(const std::string& section, const std::string& key, int x, int y, bool resized, int width,
                            int height) {
    check_place(x, y);
    if (resized) check_size(width, height);
    std::string& body = lines_[key_line(section, key)].body;
    const panel_line::Line l = panel_line::split(body);
    std::vector<Span> fields = panel_line::gauge_fields(body, l.value);
    // The separator new fields get: the line's own after its name.
    std::string separator = ", ";
    if (fields.size() > 1 && !fields[1].empty()) {
        // Field 0 is the name, so this is the text between it and x. It is reused only when it is
        // a single comma with nothing but blanks around it, since it is copied before each added
        // field.
        separator = body.substr(fields[0].end, fields[1].begin - fields[0].end);
        if (separator.find_first_not_of(", \t") != std::string::npos || std::count(separator.begin(), separator.end(), ',') != 1)
            separator = ", ";
    }
    const std::string after_comma = separator.substr(separator.find(',') + 1);
    const std::string values[] = {std::to_string(x), std::to_string(y), std::to_string(width), std::to_string(height)};
    const std::size_t wanted = resized ? 5 : 3;
    // The fields already there change in place, from the last so that the
    // offsets before stay right; missing ones follow the last field there.
    std::string added;
    // With three fields and resized set, wanted is 5: i takes 3 and 4, and width and height are
    // added after y. They go in at the end of the last field, so the offsets used by the loop
    // below still hold.
    for (std::size_t i = fields.size(); i < wanted; ++i) added += separator + values[i - 1];
    if (!added.empty()) body.insert(fields.back().end, added);
    // i runs down to 1 and never reaches 0, the name. With three fields it takes 2, then 1.
    for (std::size_t i = std::min(fields.size(), wanted); i-- > 1;) {
        // An empty field (after a trailing comma) gets the line's blank too.
        const std::string blank = fields[i].empty() && body[fields[i].begin - 1] == ',' ? after_comma : "";
        body.replace(fields[i].begin, fields[i].end - fields[i].begin, blank + values[i - 1]);
    }
}

// The other gauge keys are not renumbered; add() counts on from the highest, so a gap in the
// middle stays.
void PanelConfigText::remove(const std::string& section, const std::string& key) {
    const std::size_t i = key_line(section, key);
    // The last line keeps the file's ending as it was.
    if (i + 1 == lines_.size() && i > 0) lines_[i - 1].end = lines_[i].end;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
}

std::string PanelConfigText::add(const std::string& section, const std::string& name, int x, int y, int width, int height) {
    check_place(x, y);
    // Both sides 0 means a line written without a size; a single 0 is refused by check_size().
    if (width != 0 || height != 0) check_size(width, height);
    if (name.find_first_of(",\r\n") != std::string::npos || name.find('!') == std::string::npos)
        throw std::invalid_argument("'" + name + "' is not a gauge name a panel line can hold");
    std::string written = name;
    if (windows_1252_ && !utf8_to_windows_1252(name, written))
        throw std::invalid_argument("'" + name + "' has a character the panel file's Windows-1252 cannot hold");
    const auto [first, end] = section_lines(section);
    long long highest = -1;
    std::size_t after = first;
    for (std::size_t i = first + 1; i < end; ++i) {
        const std::string key = key_of(lines_[i].body);
        // The new line follows the section's last line that is not blank, whatever its kind, so
        // blank lines before the next section stay below it.
        if (panel_line::split(lines_[i].body).kind != panel_line::Kind::blank) after = std::max(after, i);
        long long n = 0;
        if (key.size() > 5 && same_name(key.substr(0, 5), "gauge") && panel_line::number(key.substr(5), 999999, n)) {
            after = i;
            highest = std::max(highest, n);
        }
    }
    char key[32];
    // The number is one above the highest, not the first free one: gauge00 and gauge02 are
    // followed by gauge03. Two digits are only the least width, so after 99 comes gauge100.
    std::snprintf(key, sizeof key, "gauge%02lld", highest + 1);
    // Without this, a new key after the unterminated last line of the text would be glued onto
    // that line.
    if (lines_[after].end.empty()) lines_[after].end = newline_;
    std::string numbers = std::to_string(x) + ", " + std::to_string(y);
    if (width != 0) numbers += ", " + std::to_string(width) + ", " + std::to_string(height);
    Line line{std::string(key) + "=" + written + ", " + numbers, newline_};
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(after + 1), line);
    return key;
}

// Mixes in each byte by xor and multiplication, wrapping at 64 bits, so the order of the bytes
// counts too. The result is 16 hex digits, leading zeros included.
std::string panel_text_hash(const std::string& text) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    char out[24];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

void write_panel_text(const std::string& path, const std::string& text) {
#ifdef _WIN32
    const std::string temporary = path + ".tmp-" + std::to_string(GetCurrentProcessId());
    {
        // Binary mode keeps the line endings as they are; text mode would turn each "\n" into
        // "\r\n".
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            std::remove(temporary.c_str());
            throw std::runtime_error("cannot write " + temporary);
        }
    }
    // Windows renames onto an existing file only when asked to.
    if (MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) == 0) {
        // The error code is read before std::remove, which could overwrite it.
        const std::string error = "error " + std::to_string(GetLastError());
        std::remove(temporary.c_str());
        throw std::runtime_error("cannot write " + path + ": " + error);
    }
#else
    // Only a regular file is replaced, never a link (nor what it points
    // at), a device or a folder.
    struct stat now {};
    mode_t mode = 0644;
    if (lstat(path.c_str(), &now) == 0) {
        if (!S_ISREG(now.st_mode)) throw std::runtime_error("cannot write " + path + ": it is not a regular file, and is left as it is");
        mode = now.st_mode & 0777;
    } else if (errno != ENOENT) {
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
    }
    // The temporary file is made new beside the panel: a name another user
    // planted (a file or a link) is never opened, a fresh name is tried.
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
        std::random_device random;
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".tmp-%d-%08x", static_cast<int>(getpid()), random());
        temporary = path + suffix;
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) throw std::runtime_error("cannot write " + temporary + ": " + std::strerror(errno));
    std::string error;
    for (std::size_t done = 0; done < text.size() && error.empty();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write may take fewer bytes than asked, and the loop goes on from done. A return of 0
        // sets no errno, so it is reported as a full disk.
        if (n <= 0) error = std::strerror(n < 0 ? errno : ENOSPC);
        else done += static_cast<std::size_t>(n);
    }
    if (error.empty() && fchmod(fd, mode) != 0) error = std::strerror(errno);
    // The data must reach the disk before the rename, or a crash could leave path naming an
    // incomplete file.
    if (error.empty() && fsync(fd) != 0) error = std::strerror(errno);
    if (close(fd) != 0 && error.empty()) error = std::strerror(errno);
    if (error.empty() && std::rename(temporary.c_str(), path.c_str()) != 0) error = std::strerror(errno);
    if (!error.empty()) {
        unlink(temporary.c_str());
        throw std::runtime_error("cannot write " + path + ": " + error);
    }
#endif
}

}  // namespace bench
