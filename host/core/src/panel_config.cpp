/*
 * Reads a panel file into a PanelConfig and installs its gauges on a host. The text is brought to
 * UTF-8, split into lines and fed to a Reader, which fills windows and gauges as it goes and
 * settles sizes and titles once the last line is read. Trouble comes in three grades: notes are
 * only kept, warnings are collected, and failures throw PanelConfigError. PanelLoader then copies
 * the config, loads the modules it names and installs each gauge or records a placeholder; a
 * strict install turns the first warning into an exception.
 */
#include "bench/panel_config.h"
#include "bench/module_folder.h"
#include "bench/panel_config_line.h"
#include "bench/remote_module.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <unordered_map>

namespace fs = std::filesystem;

namespace bench {

namespace {

namespace line_of = panel_line;
using panel_line::Span;

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Compares byte by byte without copying, so both texts must have the same length in bytes.
bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Text of the file quoted in a message: what cannot be printed (a control
// character, a byte order mark) shows as an escape, never raw.
std::string shown(std::string_view text) {
    std::string out;
    // The limit is tested before each step, so an escape is never cut in half; the result may run
    // a few characters past 200.
    for (std::size_t i = 0; i < text.size() && out.size() < 200; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0xEF && text.substr(i, 3) == "\xEF\xBB\xBF") {
            out += "\\uFEFF";
            i += 2;
        } else if (c < 0x20 || c == 0x7F) {
            char e[8];
            std::snprintf(e, sizeof e, "\\x%02X", c);
            out += e;
        } else {
            out += static_cast<char>(c);
        }
    }
    return "'" + out + "'";
}

// "windowNN" -> NN, or -1.
int window_number(std::string_view name) {
    // A bare "window" has no number and is refused here, so the substr calls below always have at
    // least one character to look at.
    if (name.size() <= 6 || !same_name(name.substr(0, 6), "window")) return -1;
    long long n = 0;
    for (char c : name.substr(6))
        if (c < '0' || c > '9') return -1;
    if (!line_of::number(name.substr(6), 99, n)) return -1;
    return static_cast<int>(n);
}

// The bench draws each window as a picture of this many units a side at
// most.
constexpr int largest_window_side = 8192;

// Keys of a window section that the simulator reads and the bench has no
// use for: passed over with a note, once a key.
const std::set<std::string> ignored_window_keys = {
    "file_1024_night", "file_800", "file_640", "file_1280", "file_1600", "file_night", "window_size_ratio",
    "windowsize_ratio", "pixel_size", "nomenu", "type", "child_3d", "render_3d_window", "sizeable", "no_luminous",
    "windowed", "hidden", "alpha_blend", "color_transparent", "textures_below_panel", "always_visible", "magnify",
};

// Window idents the simulator knows by name, as a panel's ident= may give
// them.
const std::map<std::string, std::uint32_t> named_idents = {
    {"main_panel", 0},          {"throttle_panel", 10},       {"radio_stack_panel", 50},
    {"compass_panel", 75},      {"mini_controls_panel", 100}, {"annunciator_panel", 125},
    {"annunciator2_panel", 150}, {"ifr_main_panel", 175},     {"collective_panel", 200},
    {"gps_panel", 225},         {"overhead_panel", 250},
};

}  // namespace

// The lead byte gives the length of each sequence: 0xC3 >> 5 is 0x6, so C3 A9 is taken as two
// bytes. A continuation byte in the lead's place gives length 0 and fails, and so does a sequence
// cut off by the end of the text. Empty text is valid.
bool is_valid_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        // 0xC0 and 0xC1 could only spell characters that fit in one byte: C1 81 would be another
        // form of 'A' (0x41).
        if (n == 2 && c < 0xC2) return false;
        i += n;
    }
    return true;
}

namespace {

// The width and height a .bmp file's header gives, or {0, 0}.
std::pair<int, int> bitmap_size(const std::string& file) {
    // The 26 bytes read here reach just past the height field of the longer header form, at
    // offsets 22 to 25. A shorter file fails the read and gives {0, 0}, the same answer as for a
    // file that is missing or not a bitmap.
    std::error_code ec;
    if (file.empty() || !fs::is_regular_file(file, ec)) return {0, 0};
    std::ifstream in(file, std::ios::binary);
    unsigned char h[26] = {};
    if (!in.read(reinterpret_cast<char*>(h), sizeof h) || h[0] != 'B' || h[1] != 'M') return {0, 0};
    auto u32 = [&](int at) { return static_cast<std::uint32_t>(h[at] | h[at + 1] << 8 | h[at + 2] << 16 | h[at + 3] << 24); };
    long long w = 0, ht = 0;
    if (u32(14) == 12) {  // the old core header: 16-bit sizes
        w = h[18] | h[19] << 8;
        ht = h[20] | h[21] << 8;
    } else {
        w = static_cast<std::int32_t>(u32(18));
        // Widened to long long before llabs, because the most negative 32-bit value has no
        // positive counterpart in 32 bits.
        ht = std::llabs(static_cast<long long>(static_cast<std::int32_t>(u32(22))));  // negative: stored top-down
    }
    // Accepts up to 32768 a side, four times what a window may have, since a large bitmap can
    // still lend its aspect; finish() limits the window itself.
    if (w <= 0 || ht <= 0 || w > largest_window_side * 4 || ht > largest_window_side * 4) return {0, 0};
    return {static_cast<int>(w), static_cast<int>(ht)};
}

// Holds the state of one pass over one panel file. parse() drives it line by line and ends with
// finish(); config is complete only after that, and the object is not reset for a second file.
struct Reader {
    Reader(const std::string& p, std::string f) : path(p), folder(std::move(f)) {}
    // A reference, not a copy: the string given to the constructor must outlive the Reader.
    const std::string& path;
    std::string folder;  // the panel file's, for its bitmaps
    PanelConfig config;
    std::map<int, std::pair<std::string, int>> titles;  // window number -> title, line
    std::set<std::string> noted_keys;
    // Spans are positions in this string, so a Span is good only until parse() puts the next line
    // here; what must last is copied out with text().
    std::string body;  // the line being read
    int line_number = 0;

    [[noreturn]] void fail(int line, const std::string& what) const { throw PanelConfigError(path, line, what); }
    void warn(int line, const std::string& what) { config.warnings.emplace_back(path, line, what); }
    // Keys are compared in lower case and kept for the whole file, so a key found in ten windows
    // gives one note, carrying the line of the first.
    void note_once(const std::string& key, int line, const std::string& what) {
        if (noted_keys.insert(lower(key)).second) config.notes.push_back(path + ":" + std::to_string(line) + ": " + what);
    }
    std::string text(Span s) const { return std::string(s.of(body)); }

    // Per window: keys seen (the first of each counts, as the simulator
    // takes it), and its gauge keys with their lines.
    std::map<std::string, int> seen;
    // Separate from seen because gauge keys leave window_key() before its check for duplicates.
    // Both maps start empty at each window section.
    std::map<std::string, int> gauge_keys;

    // Sorts a key=value line by its key: gauge lines first, then keys to pass over, then
    // duplicates, then the keys with a meaning. A bad value gives a warning and leaves the
    // window's field as it was; only an oversized window or gauge ends the reading.
    void window_key(PanelWindow& w, const panel_line::Line& l) {
        const std::string key = text(l.name), value = text(l.value);
        const std::string k = lower(key);
        if (k.size() > 5 && k.rfind("gauge", 0) == 0) {
            gauge_line(w, key, l);
            return;
        }
        // Tested before the check for duplicates, so an ignored key that is repeated gives no
        // warning.
        if (ignored_window_keys.count(k) != 0) {
            note_once(k, line_number, key + "= is read past: the bench does not use it");
            return;
        }
        // The key is recorded before its value is looked at. If the first value turns out to be
        // malformed, a second line with the same key still does not replace it.
        if (const auto [first, added] = seen.emplace(k, line_number); !added) {
            warn(line_number, "'" + key + "' given twice in [" + w.section + "]; the first, on line " +
                                  std::to_string(first->second) + ", counts");
            return;
        }
        // Parses exactly count numbers or returns false. On false, out may be empty or partly
        // filled, so callers test the result before they index it.
        auto numbers = [&](std::size_t count, long long limit, std::vector<long long>& out) {
            const auto fields = panel_line::gauge_fields(body, l.value);
            if (fields.size() != count) return false;
            for (const Span& f : fields) {
                long long v = 0;
                if (!line_of::number(f.of(body), limit, v)) return false;
                out.push_back(v);
            }
            return true;
        };
        if (k == "file" || k == "file_1024") {
            // file= wins over file_1024= whichever comes first.
            if (k == "file_1024" && seen.count("file") != 0) return;
            // Reached by file= in either order: after file_1024= it overwrites that value, and
            // before it the check above keeps this one.
            w.background_file = value;
            w.background_line = line_number;
        } else if (k == "size_mm") {
            std::vector<long long> v;
            const bool one = panel_line::gauge_fields(body, l.value).size() == 1;
            // The limit is 16 times the largest side so that a number such as 9000 still parses
            // and reaches the failure below, with its own message, instead of being reported as
            // malformed.
            if (!numbers(one ? 1 : 2, largest_window_side * 16LL, v) || v[0] <= 0 || (!one && v[1] <= 0)) {
                warn(line_number, "size_mm= wants a width, or width,height, in positive numbers; got " + shown(value) +
                                      "; the background bitmap gives the size");
                return;
            }
            if (v[0] > largest_window_side || (!one && v[1] > largest_window_side))
                fail(line_number, "size_mm= of " + value + " is larger than " + std::to_string(largest_window_side) +
                                      " a side, more than the bench draws");
            w.width = static_cast<int>(v[0]);
            // Height 0 means that only a width was given, and finish() works the height out. A
            // height written as 0 cannot be confused with this, as it was refused above.
            w.height = one ? 0 : static_cast<int>(v[1]);
        } else if (k == "position") {
            long long p = 0;
            if (!line_of::number(value, 8, p) || p < 0) warn(line_number, "position= wants 0 to 8; got " + shown(value) + "; 0 is taken");
            else w.position = static_cast<int>(p);
        } else if (k == "visible") {
            long long v = 0;
            if (!line_of::number(value, 1, v) || v < 0) warn(line_number, "visible= wants 0 or 1; got " + shown(value) + "; 1 is taken");
            else w.visible = v == 1;
        } else if (k == "zorder") {
            long long z = 0;
            // Unlike position=, a negative number is not refused here; it sorts the window before
            // those at 0.
            if (!line_of::number(value, 1000000, z)) warn(line_number, "zorder= wants a number; got " + shown(value));
            else w.zorder = static_cast<int>(z);
        } else if (k == "window_pos" || k == "window_size") {
            const auto fields = panel_line::gauge_fields(body, l.value);
            double f[2] = {0, 0};
            bool ok = fields.size() == 2;
            for (std::size_t i = 0; ok && i < 2; ++i) {
                const std::string t(fields[i].of(body));
                char* end = nullptr;
                // An empty field never reaches strtod, and end stays null; the t.empty() test on
                // the next line must therefore come before *end is read. Trailing characters, as
                // in "0.5x", leave end short of the terminator and fail, and isfinite turns away
                // "nan" and "inf".
                f[i] = t.empty() ? -1 : std::strtod(t.c_str(), &end);
                ok = !t.empty() && *end == '\0' && std::isfinite(f[i]) && f[i] >= 0 && f[i] <= 1;
            }
            // window_pos= and window_size= share one entry in noted_keys, so the file gets a
            // single note for both. The values are stored below all the same.
            if (ok)
                note_once(" screen", line_number, key + "= is shown in the viewer, not applied: the bench draws each window "
                                                         "as a picture of its own");
            if (!ok) {
                warn(line_number, key + "= wants two fractions of the screen, 0 to 1; got " + shown(value));
            } else if (k == "window_pos") {
                w.screen_x = f[0];
                w.screen_y = f[1];
            } else {
                w.screen_width = f[0];
                w.screen_height = f[1];
            }
        } else if (k == "background_color") {
            std::vector<long long> v;
            // The three parts are packed with red highest: 255,128,0 becomes 0xFF8000. The range
            // check keeps each part within its own eight bits.
            if (!numbers(3, 255, v) || v[0] < 0 || v[1] < 0 || v[2] < 0)
                warn(line_number, "background_color= wants red,green,blue, each 0 to 255; got " + shown(value));
            else w.background_color = static_cast<std::int32_t>(v[0] << 16 | v[1] << 8 | v[2]);
        } else if (k == "ident") {
            ident(w, value);
        } else {
            note_once(k, line_number, "'" + key + "' in [" + w.section + "] is not a key the bench knows; it is read past");
        }
    }

    // Tries a known name, then hex, then decimal. All three end in id, where -1 stands for
    // refused; the window then keeps the ident it got from its section number.
    void ident(PanelWindow& w, const std::string& value) {
        long long id = -1;
        const std::string v = lower(value);
        if (auto named = named_idents.find(v); named != named_idents.end()) {
            id = named->second;
        } else if (v.size() > 2 && v.rfind("0x", 0) == 0 && v.size() <= 10 &&
                   v.find_first_not_of("0123456789abcdef", 2) == std::string::npos) {
            // The test above allows at most eight hex digits, so stoll cannot overflow and the
            // result fits the 32-bit ident: "0x1F" gives 31.
            id = std::stoll(v.substr(2), nullptr, 16);
        } else if (!line_of::number(v, 0xFFFFFFFFLL, id) || id < 0 || v.find('.') != std::string::npos) {
            // Set back even if number() has stored a value, so that text with a '.' in it ends in
            // the warning below.
            id = -1;
        }
        if (id < 0) {
            warn(line_number, "ident= wants a number, a hex number or a window name the bench knows (MAIN_PANEL, "
                              "RADIO_STACK_PANEL, GPS_PANEL, ...); got " + shown(value) + "; the window keeps ident " +
                                  std::to_string(w.ident));
            return;
        }
        w.ident = static_cast<std::uint32_t>(id);
        w.ident_given = true;
    }

    // Takes gaugeNN=module!gauge,x,y,width,height,parameter. The caller has made sure that the key
    // is longer than "gauge". A line without a usable module!gauge is dropped, while a bad number
    // costs only that number.
    void gauge_line(PanelWindow& w, const std::string& key, const panel_line::Line& l) {
        long long n = 0;
        if (!line_of::number(key.substr(5), 999999, n) || n < 0 || key.find_first_of(".+-") != std::string::npos) {
            note_once(key, line_number, "'" + key + "' is not a gauge key (gaugeNN); it is read past");
            return;
        }
        // Keys are compared as text without regard to case: gauge01 and Gauge01 clash, gauge1 and
        // gauge01 do not. The key is taken even if the line is dropped further down.
        if (const auto [first, added] = gauge_keys.emplace(lower(key), line_number); !added) {
            warn(line_number, "'" + key + "' given twice in [" + w.section + "]; the first, on line " +
                                  std::to_string(first->second) + ", counts");
            return;
        }
        const auto fields = panel_line::gauge_fields(body, l.value);
        // Needs at least one field from gauge_fields, as fields[0] is read without a check of the
        // count.
        const std::string name = text(fields[0]);
        PanelGauge g;
        g.key = key;
        g.line = line_number;
        const auto bang = name.find('!');
        if (bang == std::string::npos || bang == 0 || bang + 1 == name.size()) {
            warn(line_number, key + ": " + shown(name) + " is not module!gauge; the line is read past");
            return;
        }
        // bang counts from the start of the first field, so the field's own offset is added to get
        // positions in body. In "mod!alt", bang is 3: the module is characters 0 to 2 and the
        // gauge begins at 4. A second '!' would stay in the gauge's name.
        g.module = text(panel_line::trimmed(body, {fields[0].begin, fields[0].begin + bang}));
        g.gauge = text(panel_line::trimmed(body, {fields[0].begin + bang + 1, fields[0].end}));
        // x and y as the simulator takes them: a missing or empty one is 0.
        const char* what[] = {"x", "y", "width", "height"};
        int* into[] = {&g.x, &g.y, &g.width, &g.height};
        for (std::size_t i = 0; i < 4; ++i) {
            // Field 0 is the name, so x is field 1 and height field 4. A skipped one keeps its
            // default without a warning of its own.
            if (i + 1 >= fields.size() || fields[i + 1].empty()) continue;
            const std::string t = text(fields[i + 1]);
            const long long limit = i < 2 ? panel_line::largest_coordinate : panel_line::largest_gauge_side;
            long long v = 0;
            if (!line_of::number(t, limit, v) || (i >= 2 && v < 0)) {
                // The second, wider parse tells a number that is too large, which ends the
                // reading, from text that is no number, which gives a warning. A negative width or
                // height falls to the warning.
                if (line_of::number(t, 1LL << 40, v) && (i < 2 || v >= 0))
                    fail(line_number, key + ": " + what[i] + " " + t + " is beyond " + std::to_string(limit));
                warn(line_number, key + ": " + what[i] + " wants a number; got " + shown(t) + "; 0 is taken");
                continue;
            }
            *into[i] = static_cast<int>(v);
        }
        if (fields.size() < 3) warn(line_number, key + ": no position (x, y); the gauge stands at 0, 0");
        if (fields.size() == 6) {
            g.parameter = text(fields[5]);
            note_once(" parameter", line_number, key + ": a gauge's parameter string is kept, not handed to the gauge: the "
                                                       "bench's gauges take none");
        }
        w.gauges.push_back(std::move(g));
    }

    // Takes the text by value because it strips the mark or converts in place before splitting
    // into lines.
    void parse(std::string text) {
        // A byte order mark says UTF-8; a file that is not UTF-8 is read as
        // Windows-1252, the simulator's own code page.
        if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
        else if (!is_valid_utf8(text)) {
            config.encoding = "Windows-1252";
            // Converted as a whole before any line is split, so names, titles and quoted messages
            // are all taken from the converted text.
            text = windows_1252_to_utf8(text);
        }
        enum class Section { none, titles, window, other } section = Section::none;
        std::size_t window = 0;
        bool outside_noted = false;
        std::set<std::string> seen_sections;
        std::size_t at = 0;
        // A last line without a newline is read like the others. Empty text skips the loop, and
        // finish() then reports that there is no window.
        while (at < text.size()) {
            std::size_t nl = text.find('\n', at);
            if (nl == std::string::npos) nl = text.size();
            body = text.substr(at, nl - at);
            at = nl + 1;
            ++line_number;
            const panel_line::Line l = panel_line::split(body);
            if (l.kind == panel_line::Kind::blank) continue;
            if (l.kind == panel_line::Kind::section) {
                // The parameter named text hides the method of that name, hence this-> here and
                // below.
                const std::string name = this->text(l.name);
                // Set before the checks that follow, so the lines under an unclosed or repeated
                // header are passed over and do not land in the section before it.
                section = Section::other;
                if (!l.closed) {
                    warn(line_number, "section header " + shown(body) + " without its closing ']'; its lines are read past");
                    continue;
                }
                if (!seen_sections.insert(lower(name)).second) {
                    warn(line_number, "section [" + name + "] given twice; the second is read past");
                    continue;
                }
                if (same_name(name, "Window Titles")) {
                    section = Section::titles;
                } else if (const int n = window_number(name); n >= 0) {
                    section = Section::window;
                    config.windows.emplace_back();
                    // Kept as an index because a later emplace_back may move the windows and leave
                    // a pointer dangling.
                    window = config.windows.size() - 1;
                    PanelWindow& w = config.windows.back();
                    w.section = name;
                    w.number = n;
                    w.line = line_number;
                    // The ident a window has unless ident= replaces it: [Window03] gets 20003, and
                    // window 0 gets the main panel's.
                    w.ident = n == 0 ? main_panel_ident : static_cast<std::uint32_t>(20000 + n);
                    seen.clear();
                    gauge_keys.clear();
                }
                // Other sections (views, colours, sounds, virtual
                // cockpits) are not the bench's.
                continue;
            }
            if (section == Section::none) {
                // One warning covers all stray lines ahead of the first header; a file that is not
                // a panel would otherwise give one for each line.
                if (!outside_noted) warn(line_number, shown(body) + " is outside any [section]; read past");
                outside_noted = true;
                continue;
            }
            if (section == Section::other) continue;
            if (l.kind == panel_line::Kind::other) {
                warn(line_number, "expected key=value; got " + shown(this->text(l.name)) + "; read past");
                continue;
            }
            if (section == Section::titles) {
                // Other keys (VIEW_FORWARD_DIR) live here too.
                const int n = window_number(l.name.of(body));
                // The first title for a window counts, without a warning for later ones. Titles
                // wait in the map until finish(), so their section may stand before or after the
                // windows.
                if (n >= 0 && titles.count(n) == 0) titles[n] = {this->text(l.value), line_number};
            } else {
                window_key(config.windows[window], l);
            }
        }
        finish();
    }

    // Settles what needs the whole file: sizes, titles and shared idents. A window that ends up
    // with no size is dropped together with its gauges.
    void finish() {
        std::map<std::uint32_t, const PanelWindow*> idents;
        std::vector<PanelWindow> kept;
        for (PanelWindow& w : config.windows) {
            // The size the simulator gives a window: size_mm=, with a height
            // from its bitmap's aspect when only the width is given, or
            // else the bitmap's own size.
            std::pair<int, int> bitmap{0, 0};
            if (!w.background_file.empty()) {
                // An empty result means that no such file was found; a found file whose size
                // cannot be read gives {0, 0}. The two get different warnings.
                const std::string file = find_panel_file(folder, w.background_file);
                bitmap = bitmap_size(file);
                if (file.empty())
                    warn(w.background_line, "[" + w.section + "] background " + shown(w.background_file) + " is not in " +
                                                (folder.empty() ? std::string(".") : folder) +
                                                "; the window is drawn in its background colour");
                else if (bitmap.first == 0)
                    warn(w.background_line, "[" + w.section + "] background " + shown(w.background_file) +
                                                " is not a .bmp file the bench reads");
            }
            if (w.width > 0 && w.height == 0) {
                if (bitmap.first > 0) {
                    // A width of 1000 with a 1024 x 768 bitmap gives 1000 * 768 / 1024 = 750.
                    // max() keeps a very flat bitmap from rounding the height down to 0.
                    w.height = std::max(1, static_cast<int>(std::lround(static_cast<double>(w.width) * bitmap.second / bitmap.first)));
                } else {
                    w.height = std::max(1, w.width * 3 / 4);
                    warn(w.line, "[" + w.section + "] gives only a width and no background bitmap to take the height's "
                                 "aspect from; drawn " + std::to_string(w.width) + " x " + std::to_string(w.height) + " (4:3)");
                }
            } else if (w.width == 0) {
                if (bitmap.first == 0) {
                    warn(w.line, "[" + w.section + "] has neither size_mm= nor a background bitmap to take its size from; "
                                 "the window and its gauges are left out");
                    continue;
                }
                // Each side is limited on its own: a bitmap of 10000 x 4000 gives a window of 8192
                // x 4000.
                w.width = std::min(bitmap.first, largest_window_side);
                w.height = std::min(bitmap.second, largest_window_side);
            }
            // Needed although size_mm= was checked on its line, because a height taken from the
            // aspect can be larger: width 8000 with a 100 x 200 bitmap gives 16000.
            if (w.height > largest_window_side)
                fail(w.line, "[" + w.section + "] is " + std::to_string(w.height) + " high, more than the " +
                                 std::to_string(largest_window_side) + " the bench draws");
            auto t = titles.find(w.number);
            w.title = t != titles.end() ? t->second.first : w.section;
            kept.push_back(std::move(w));
        }
        config.windows = std::move(kept);
        // A second loop, run after kept has become config.windows, because idents holds pointers
        // to windows and these must be at their final place.
        for (const PanelWindow& w : config.windows)
            if (const auto [first, added] = idents.emplace(w.ident, &w); !added)
                warn(w.line, "[" + w.section + "] has the ident " + std::to_string(w.ident) + " of [" + first->second->section +
                                 "]: the two show and hide together");
        if (config.windows.empty()) fail(std::max(1, line_number), "no [WindowNN] section with a window to show");
    }
};

}  // namespace

PanelConfigError::PanelConfigError(const std::string& file, int line, const std::string& what)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + what), file_(file), line_(line) {}

// Bytes 0x80 to 0x9F of Windows-1252; the rest of the upper half is Latin-1.
// 0 marks the five bytes the code page leaves out.
constexpr char16_t windows_1252_high[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

// Never fails: each byte gives one character, and a byte the code page leaves out becomes U+FFFD.
// Bytes from 0xA0 up have the same number in Unicode, so only 0x80 to 0x9F need the table.
std::string windows_1252_to_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        char32_t u = c;
        if (c >= 0x80 && c < 0xA0) u = windows_1252_high[c - 0x80] != 0 ? windows_1252_high[c - 0x80] : 0xFFFD;
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            // Two bytes, reached by 0xA0 to 0xFF and the few table entries below 0x800: 0xE9
            // becomes C3 A9.
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            // Three bytes: 0x80 looks up 0x20AC and becomes E2 82 AC. No longer form is needed,
            // since the table holds 16-bit values.
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

// The reverse of windows_1252_to_utf8, except that it can fail: a character the code page lacks
// gives false, and out then holds only what came before it. U+FFFD is such a character, so a byte
// replaced on the way in does not come back.
bool utf8_to_windows_1252(std::string_view utf8, std::string& out) {
    out.clear();
    if (!is_valid_utf8(utf8)) return false;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        char32_t u = c;
        std::size_t n = 1;
        if (c >= 0xF0) return false;
        if (c >= 0xE0) {
            // The check at the top has shown that the continuation bytes exist, so reading i + 1
            // and i + 2 stays inside the text.
            u = (c & 0x0F) << 12 | (utf8[i + 1] & 0x3F) << 6 | (utf8[i + 2] & 0x3F);
            n = 3;
        } else if (c >= 0xC0) {
            u = (c & 0x1F) << 6 | (utf8[i + 1] & 0x3F);
            n = 2;
        }
        i += n;
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out += static_cast<char>(u);
            continue;
        }
        const auto* hit = std::find(std::begin(windows_1252_high), std::end(windows_1252_high), static_cast<char16_t>(u));
        if (u > 0xFFFF || hit == std::end(windows_1252_high)) return false;
        // The place in the table is the byte's distance from 0x80: U+2019 is at index 18 and
        // becomes 0x92. The zeros that mark gaps cannot match, because characters below 0x80 were
        // handled above.
        out += static_cast<char>(0x80 + (hit - std::begin(windows_1252_high)));
    }
    return true;
}

// Finds a file by a name written the Windows way, going one path component at a time from folder.
// "Texture\Bg.BMP" finds texture/bg.bmp on a file system that tells case apart. Returns "" for an
// absolute name, one with a colon, one that is not found and one that leads back to the folder
// itself.
std::string find_panel_file(const std::string& folder, const std::string& name) {
    std::string relative = name;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    const fs::path base = folder.empty() ? fs::path(".") : fs::path(folder);
    fs::path at = base;
    std::error_code ec;
    std::size_t from = 0;
    if (relative.empty() || relative[0] == '/' || relative.find(':') != std::string::npos ||
        relative.find('\0') != std::string::npos)
        return "";
    while (from <= relative.size()) {
        std::size_t slash = relative.find('/', from);
        if (slash == std::string::npos) slash = relative.size();
        const std::string part = relative.substr(from, slash - from);
        from = slash + 1;
        // Doubled or trailing slashes give empty parts, which do not change the place reached.
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            at /= "..";
            continue;
        }
        // The exact spelling is tried first, so it wins where two entries differ only in case; the
        // directory is searched only when it fails.
        if (fs::exists(at / part, ec)) {
            at /= part;
            continue;
        }
        // Windows names match in any case.
        bool found = false;
        for (const auto& entry : fs::directory_iterator(at, ec)) {
            if (same_name(entry.path().filename().string(), part)) {
                at = entry.path();
                found = true;
                break;
            }
        }
        if (!found) return "";
    }
    at = at.lexically_normal();
    return at == base.lexically_normal() ? std::string() : at.string();
}

// The pointers lead into config.windows, so config must outlive the result and its windows must
// not be changed meanwhile. Lowest zorder comes first, and the stable sort keeps windows of equal
// zorder in file order.
std::vector<const PanelWindow*> windows_in_drawing_order(const PanelConfig& config) {
    std::vector<const PanelWindow*> out;
    for (const PanelWindow& w : config.windows) out.push_back(&w);
    std::stable_sort(out.begin(), out.end(), [](const PanelWindow* a, const PanelWindow* b) { return a->zorder < b->zorder; });
    return out;
}

PanelConfig parse_panel_config(const std::string& text, const std::string& path) {
    Reader reader{path, fs::path(path).parent_path().string()};
    reader.config.path = path;
    const fs::path p(path);
    // A file called exactly panel.cfg says nothing about which panel it is, so its folder gives
    // the name: old/panel.cfg is "old", while old/radio.cfg is "radio".
    reader.config.name = p.filename() == "panel.cfg" && p.has_parent_path() ? p.parent_path().filename().string()
                                                                             : p.stem().string();
    reader.parse(text);
    return std::move(reader.config);
}

// The largest panel file read: aircraft panel files run to tens of
// kilobytes; a file far past that is not one, and reading it whole would
// cost memory many times its size.
constexpr std::uintmax_t largest_panel_file = 4 << 20;

PanelConfig read_panel_config(const std::string& path) {
    // A device or a FIFO named as the panel file would never end.
    std::error_code ec;
    // Tested before the file is opened. A path that does not exist passes here and is reported by
    // the failed open below.
    if (fs::exists(path, ec) && !fs::is_regular_file(path, ec)) throw PanelConfigError(path, 0, "not a regular file");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw PanelConfigError(path, 0, "cannot open the panel file");
    const std::uintmax_t size = fs::file_size(path, ec);
    if (!ec && size > largest_panel_file)
        throw PanelConfigError(path, 0, "is " + std::to_string(size) + " bytes; a panel file is at most " +
                                            std::to_string(largest_panel_file >> 20) + " MiB");
    std::string text;
    char buffer[1 << 16];
    // The last read usually comes up short and sets the stream's fail state, yet gcount() still
    // tells what arrived. For 70000 bytes the reads give 65536, then 4464, then 0, which ends the
    // loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        // It grew while being read.
        if (text.size() > largest_panel_file)
            throw PanelConfigError(path, 0, "is larger than the " + std::to_string(largest_panel_file >> 20) +
                                                " MiB a panel file may be");
    }
    return parse_panel_config(text, path);
}

// --- installing a panel on the host -------------------------------------------

LoadedModule* PanelLoader::module(const std::string& name) {
    // One module however the panel writes its name: Windows names match in
    // any case and with either slash.
    std::string key = lower(name);
    std::replace(key.begin(), key.end(), '\\', '/');
    auto it = modules_.find(key);
    // A null entry counts too: a module that was not found is remembered and not looked for again
    // by this loader.
    if (it != modules_.end()) return it->second;
    // The name is checked before anything is loaded: only a file inside
    // the modules folder is ever opened, and of a folder a build made only
    // a module its manifest names (a file another build left is not).
    // In a folder of shipped .gau files the bench runs them in the gauge runner.
    const std::string file = module_file_for_name(module_dir_, name);
    // Asks with the stem of the file that was found, not with the panel's spelling, because
    // folder_offers compares names exactly.
    const bool offered =
        !file.empty() && folder_offers(fs::path(file).parent_path().string(), fs::path(file).stem().string());
    LoadedModule* loaded = offered ? &host_.load(file, LoadMode::fresh_copy) : nullptr;
    // Not reached when a call above throws, so a refused name is not remembered and throws again
    // the next time.
    modules_[key] = loaded;
    return loaded;
}

// Strict: the first warning, from reading or from installing, is thrown.
InstalledPanel PanelLoader::install(const PanelConfig& config) { return install(config, true); }
// Lenient: warnings are collected, and gauges that cannot be had become placeholders.
InstalledPanel PanelLoader::install_available(const PanelConfig& config) { return install(config, false); }

namespace {

// The gauge a module lists under a panel's name for it: the exact name,
// else the one that differs only in case.
const char* gauge_named(const LoadedModule& m, const std::string& name) {
    // Returns the module's own string, not the panel's, so the host is given the spelling the
    // module uses. The pointer is good only while the module's gauge data is.
    if (const GAUGEHDR* g = m.gauge(name)) return g->gauge_name;
    for (const GAUGEHDR* g : m.gauges())
        if (g->gauge_name != nullptr && same_name(g->gauge_name, name)) return g->gauge_name;
    return nullptr;
}

}  // namespace

InstalledPanel PanelLoader::install(const PanelConfig& source, bool strict) {
    InstalledPanel panel;
    // The copy lives on the heap because gauges and placeholders point to its windows and gauges;
    // moving the InstalledPanel leaves those addresses as they are.
    panel.config = std::make_unique<PanelConfig>(source);
    const PanelConfig& config = *panel.config;
    panel.notes = config.notes;
    // A strict install stops here, before any module is loaded, if reading the file left a
    // warning.
    if (strict && !config.warnings.empty()) throw config.warnings.front();
    for (const PanelConfigError& w : config.warnings) panel.warnings.push_back(w.what());
    auto warn = [&](int line, const std::string& what) {
        if (strict) throw PanelConfigError(config.path, line, what);
        panel.warnings.push_back(config.path + ":" + std::to_string(line) + ": " + what);
    };
    // Every module first, each once: a missing one is one warning naming
    // all its gauges, which are drawn as placeholders.
    struct Missing {
        int line = 0;
        std::string why;
        std::vector<std::string> gauges;
    };
    std::vector<std::pair<std::string, Missing>> missing;  // in the order the file names them
    std::map<const PanelGauge*, bool> available;
    for (const PanelWindow& w : config.windows) {
        for (const PanelGauge& g : w.gauges) {
            std::string why;
            LoadedModule* m = nullptr;
            // A name refused with invalid_argument is treated like a missing module, with the
            // exception's text as the reason. Other exceptions leave install().
            try {
                m = module(g.module);
                if (m == nullptr) why = g.key + ": no module '" + g.module + "' (" + module_file_name(g.module) + " is not in " + module_dir_ + ")";
            } catch (const std::invalid_argument& e) {
                why = g.key + ": " + e.what();
            }
            available[&g] = m != nullptr;
            if (m != nullptr) continue;
            auto it = std::find_if(missing.begin(), missing.end(), [&](const auto& e) { return same_name(e.first, g.module); });
            // The first gauge that needs the module sets the line and reason of the warning; later
            // ones only add themselves to its list.
            if (it == missing.end()) {
                missing.push_back({g.module, Missing{g.line, why, {}}});
                it = missing.end() - 1;
            }
            it->second.gauges.push_back(g.key + " " + g.module + "!" + g.gauge + " (line " + std::to_string(g.line) + ")");
        }
    }
    // Runs before any gauge is installed, so a strict install with a missing module throws while
    // the host has received none of this panel's gauges.
    for (const auto& [name, m] : missing) {
        std::string list;
        for (const std::string& g : m.gauges) list += (list.empty() ? "" : ", ") + g;
        warn(m.line, m.why + "; drawn as placeholders: " + list);
    }
    for (const PanelWindow& w : config.windows) {
        // The main panel's window is passed over, so visible= on it is not handed to the host
        // here.
        if (w.ident != main_panel_ident) host_.set_window_visible(w.ident, w.visible);
        for (const PanelGauge& g : w.gauges) {
            if (!available[&g]) {
                panel.placeholders.push_back({&w, &g});
                continue;
            }
            // Answered from modules_, filled in the first pass, and not null because available was
            // true for this gauge.
            LoadedModule* m = module(g.module);
            const char* name = gauge_named(*m, g.gauge);
            if (name == nullptr) {
                warn(g.line, g.key + ": module '" + g.module + "' has no gauge named \"" + g.gauge + "\"; drawn as a placeholder");
                panel.placeholders.push_back({&w, &g});
                continue;
            }
            // Keeps the address of what the host returns, so the host's installed gauge must stay
            // in place for as long as the panel is used.
            panel.gauges.push_back({&w, &g, &host_.install(*m, name, w.ident)});
        }
    }
    return panel;
}

}  // namespace bench
