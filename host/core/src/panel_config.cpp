#include "bench/panel_config.h"
#include "bench/module_folder.h"
#include "bench/remote_module.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <unordered_map>

namespace fs = std::filesystem;

namespace bench {

namespace {

std::string trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

bool parse_int(const std::string& text, int& out) {
    const std::string t = trim(text);
    if (t.empty()) return false;
    const char* end = t.data() + t.size();
    auto [p, ec] = std::from_chars(t.data(), end, out);
    return ec == std::errc() && p == end;
}

// "windowNN" -> NN, or -1.
int window_number(const std::string& lowered) {
    if (lowered.rfind("window", 0) != 0 || lowered.size() == 6) return -1;
    int n = 0;
    if (!parse_int(lowered.substr(6), n) || n < 0 || n > 99) return -1;
    return n;
}

// The bench draws each window as a picture of this many units a side at
// most.
constexpr int largest_window_side = 8192;

// Keys of a window section that the simulator reads and the bench has no
// use for.
const std::set<std::string> ignored_window_keys = {
    "file_1024", "file_800", "file_640", "file_1280", "file_1600", "window_size_ratio", "window_pos", "window_size",
    "background_color", "nomenu", "zorder", "type", "child_3d", "render_3d_window", "sizeable", "no_luminous",
    "windowed", "hidden", "alpha_blend", "color_transparent",
};

struct Reader {
    const std::string& path;
    PanelConfig config;
    std::map<int, std::pair<std::string, int>> titles;  // window number -> title, line
    std::unordered_map<std::string, int> gauge_keys;     // of the window being read: key -> line

    [[noreturn]] void fail(int line, const std::string& what) const { throw PanelConfigError(path, line, what); }

    void window_key(PanelWindow& w, const std::string& key, const std::string& value, int line,
                    std::set<std::string>& seen) {
        const std::string k = lower(key);
        if (k.rfind("gauge", 0) == 0) {
            gauge_line(w, key, value, line);
            return;
        }
        if (ignored_window_keys.count(k) != 0) return;
        if (!seen.insert(k).second) fail(line, "'" + key + "' given twice in [" + w.section + "]");
        if (k == "file") {
            w.background_file = value;
        } else if (k == "size_mm") {
            const auto comma = value.find(',');
            int width = 0, height = 0;
            if (comma == std::string::npos || !parse_int(value.substr(0, comma), width) ||
                !parse_int(value.substr(comma + 1), height) || width <= 0 || height <= 0)
                fail(line, "size_mm= wants two positive whole numbers, width,height; got '" + value + "'");
            if (width > largest_window_side || height > largest_window_side)
                fail(line, "size_mm= of " + std::to_string(width) + " x " + std::to_string(height) + " is larger than " +
                               std::to_string(largest_window_side) + " a side");
            w.width = width;
            w.height = height;
        } else if (k == "position") {
            int p = 0;
            if (!parse_int(value, p) || p < 0 || p > 8) fail(line, "position= wants a whole number 0 to 8; got '" + value + "'");
            w.position = p;
        } else if (k == "visible") {
            int v = 0;
            if (!parse_int(value, v) || (v != 0 && v != 1)) fail(line, "visible= wants 0 or 1; got '" + value + "'");
            w.visible = v == 1;
        } else if (k == "ident") {
            int id = 0;
            if (lower(value) == "main_panel") id = static_cast<int>(main_panel_ident);
            else if (!parse_int(value, id) || id < 0)
                fail(line, "ident= wants a window number (or MAIN_PANEL); got '" + value + "'");
            w.ident = static_cast<std::uint32_t>(id);
            w.ident_given = true;
        } else {
            fail(line, "unknown key '" + key + "' in [" + w.section + "]");
        }
    }

    void gauge_line(PanelWindow& w, const std::string& key, const std::string& value, int line) {
        int n = 0;
        if (!parse_int(key.substr(5), n) || n < 0) fail(line, "'" + key + "' is not a gauge key (gaugeNN)");
        // The window's gauge keys so far, lower case, with their lines: one
        // look-up a line, however many gauges the window places.
        if (const auto [first, added] = gauge_keys.emplace(lower(key), line); !added)
            fail(line, "'" + key + "' given twice in [" + w.section + "] (first on line " + std::to_string(first->second) + ")");
        std::vector<std::string> fields;
        std::stringstream in(value);
        for (std::string f; std::getline(in, f, ',');) fields.push_back(trim(f));
        if (!value.empty() && value.back() == ',') fields.push_back("");
        if (fields.size() < 3 || fields.size() > 5)
            fail(line, key + ": expected module!gauge, x, y[, w[, h]]; got '" + value + "'");
        PanelGauge g;
        g.key = key;
        g.line = line;
        const auto bang = fields[0].find('!');
        if (bang == std::string::npos || bang == 0 || bang + 1 == fields[0].size())
            fail(line, key + ": '" + fields[0] + "' is not module!gauge");
        g.module = trim(fields[0].substr(0, bang));
        g.gauge = trim(fields[0].substr(bang + 1));
        if (!parse_int(fields[1], g.x) || !parse_int(fields[2], g.y))
            fail(line, key + ": position wants whole numbers x, y; got '" + fields[1] + ", " + fields[2] + "'");
        if (fields.size() >= 4 && (!parse_int(fields[3], g.width) || g.width <= 0))
            fail(line, key + ": width wants a positive whole number; got '" + fields[3] + "'");
        if (fields.size() == 5 && (!parse_int(fields[4], g.height) || g.height <= 0))
            fail(line, key + ": height wants a positive whole number; got '" + fields[4] + "'");
        w.gauges.push_back(std::move(g));
    }

    void parse(const std::string& text) {
        enum class Section { none, titles, window, other } section = Section::none;
        PanelWindow* window = nullptr;
        std::set<std::string> seen_keys;
        std::set<std::string> seen_sections;
        std::stringstream in(text);
        int line_number = 0;
        for (std::string raw; std::getline(in, raw);) {
            ++line_number;
            const auto comment = raw.find("//");
            std::string line = trim(comment == std::string::npos ? raw : raw.substr(0, comment));
            if (line.empty() || line[0] == ';') continue;
            if (line.front() == '[') {
                if (line.back() != ']') fail(line_number, "section header without its closing ']'");
                const std::string name = trim(line.substr(1, line.size() - 2));
                const std::string lname = lower(name);
                if (!seen_sections.insert(lname).second) fail(line_number, "section [" + name + "] given twice");
                window = nullptr;
                if (lname == "window titles") {
                    section = Section::titles;
                } else if (const int n = window_number(lname); n >= 0) {
                    section = Section::window;
                    config.windows.emplace_back();
                    window = &config.windows.back();
                    window->section = name;
                    window->number = n;
                    window->line = line_number;
                    window->ident = n == 0 ? main_panel_ident : static_cast<std::uint32_t>(20000 + n);
                    seen_keys.clear();
                    gauge_keys.clear();
                } else {
                    section = Section::other;  // views, colours, sounds: not the bench's
                }
                continue;
            }
            const auto eq = line.find('=');
            if (section == Section::none) fail(line_number, "'" + line + "' is outside any [section]");
            if (section == Section::other) continue;
            if (eq == std::string::npos) fail(line_number, "expected key=value; got '" + line + "'");
            const std::string key = trim(line.substr(0, eq));
            const std::string value = trim(line.substr(eq + 1));
            if (key.empty()) fail(line_number, "a line with no key before '='");
            if (section == Section::titles) {
                const int n = window_number(lower(key));
                if (n < 0) fail(line_number, "[Window Titles] wants WindowNN=title; got key '" + key + "'");
                if (titles.count(n) != 0) fail(line_number, "title of " + key + " given twice");
                titles[n] = {value, line_number};
            } else {
                window_key(*window, key, value, line_number, seen_keys);
            }
        }
        finish();
    }

    void finish() {
        std::set<std::uint32_t> idents;
        for (PanelWindow& w : config.windows) {
            if (w.width == 0) fail(w.line, "[" + w.section + "] has no size_mm=");
            if (!idents.insert(w.ident).second)
                fail(w.line, "[" + w.section + "] has the ident " + std::to_string(w.ident) + " of another window");
            auto t = titles.find(w.number);
            w.title = t != titles.end() ? t->second.first : w.section;
        }
        for (const auto& [n, title] : titles) {
            const bool found = std::any_of(config.windows.begin(), config.windows.end(),
                                           [n = n](const PanelWindow& w) { return w.number == n; });
            if (!found) fail(title.second, "title for Window" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ", which has no section");
        }
        if (config.windows.empty()) fail(1, "no [WindowNN] section");
    }
};

}  // namespace

PanelConfigError::PanelConfigError(const std::string& file, int line, const std::string& what)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + what), file_(file), line_(line) {}

PanelConfig parse_panel_config(const std::string& text, const std::string& path) {
    Reader reader{path, {}, {}, {}};
    reader.config.path = path;
    const fs::path p(path);
    reader.config.name = p.filename() == "panel.cfg" && p.has_parent_path() ? p.parent_path().filename().string()
                                                                             : p.stem().string();
    reader.parse(text);
    return std::move(reader.config);
}

PanelConfig read_panel_config(const std::string& path) {
    // A device or a FIFO named as the panel file would never end.
    std::error_code ec;
    if (fs::exists(path, ec) && !fs::is_regular_file(path, ec)) throw PanelConfigError(path, 0, "not a regular file");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw PanelConfigError(path, 0, "cannot open the panel file");
    std::stringstream text;
    text << in.rdbuf();
    return parse_panel_config(text.str(), path);
}

// --- installing a panel on the host -------------------------------------------

LoadedModule* PanelLoader::module(const std::string& name) {
    auto it = modules_.find(name);
    if (it != modules_.end()) return it->second;
    // In a folder of shipped .gau files the bench runs them in the gauge runner.
    // A file the folder's manifest does not name was left by another build.
    const fs::path file = module_file_in_folder(module_dir_, name);
    LoadedModule* loaded = folder_offers(module_dir_, name) && fs::exists(file)
                               ? &host_.load(file.string(), LoadMode::fresh_copy)
                               : nullptr;
    modules_[name] = loaded;
    return loaded;
}

InstalledPanel PanelLoader::install(const PanelConfig& config) { return install(config, true); }
InstalledPanel PanelLoader::install_available(const PanelConfig& config) { return install(config, false); }

InstalledPanel PanelLoader::install(const PanelConfig& source, bool strict) {
    InstalledPanel panel;
    panel.config = std::make_unique<PanelConfig>(source);
    const PanelConfig& config = *panel.config;
    // Every module first: a strict install stops at the first one missing,
    // a lenient one notes each missing module once and leaves its gauges out.
    std::set<std::string> missing;
    for (const PanelWindow& w : config.windows) {
        for (const PanelGauge& g : w.gauges) {
            if (module(g.module) != nullptr || missing.count(g.module) != 0) continue;
            const std::string what = g.key + ": no module '" + g.module + "' (" + module_file_name(g.module) +
                                     " is not in " + module_dir_ + ")";
            if (strict) throw PanelConfigError(config.path, g.line, what);
            missing.insert(g.module);
            panel.notes.push_back(config.path + ":" + std::to_string(g.line) + ": " + what + "; its gauges are left out");
        }
    }
    for (const PanelWindow& w : config.windows) {
        if (w.ident != main_panel_ident) host_.set_window_visible(w.ident, w.visible);
        for (const PanelGauge& g : w.gauges) {
            if (missing.count(g.module) != 0) continue;
            LoadedModule* m = module(g.module);
            if (m->gauge(g.gauge) == nullptr) {
                const std::string what = g.key + ": module '" + g.module + "' has no gauge named \"" + g.gauge + "\"";
                if (strict) throw PanelConfigError(config.path, g.line, what);
                panel.notes.push_back(config.path + ":" + std::to_string(g.line) + ": " + what + "; gauge left out");
                continue;
            }
            panel.gauges.push_back({&w, &g, &host_.install(*m, g.gauge, w.ident)});
        }
    }
    return panel;
}

}  // namespace bench
