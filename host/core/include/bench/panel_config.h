// panel.cfg files in the simulator's own format: [Window Titles], one
// [WindowNN] section per panel window with its size, position, visibility
// and ident, and gaugeNN=module!gauge, x, y, w, h lines placing gauges on it.
// Read as leniently as the simulator reads them: what the bench does not
// know is noted and passed over, what it cannot take is a warning naming
// the line, and only what leaves nothing to show is an error.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench/host.h"

namespace bench {

// A bad line: "file:line: what is wrong".
class PanelConfigError : public std::runtime_error {
public:
    PanelConfigError(const std::string& file, int line, const std::string& what);
    const std::string& file() const { return file_; }
    int line() const { return line_; }

private:
    std::string file_;
    int line_;
};

// The main panel's ident; the host always shows it.
inline constexpr std::uint32_t main_panel_ident = 0;

struct PanelGauge {
    std::string key;      // "gauge03"
    std::string module;   // before the '!', as written ("folder\\module" in a sub-folder)
    std::string gauge;    // after it: the gauge name as the module lists it
    int x = 0, y = 0;     // top-left corner in the window's units
    int width = 0;        // 0 (or an empty field): the gauge's own background width
    int height = 0;       // 0: keep the background's aspect ratio
    std::string parameter;  // the sixth field, handed to the gauge as written
    int line = 0;
};

struct PanelWindow {
    std::string section;  // "Window00"
    int number = 0;       // NN
    std::string title;    // from [Window Titles]
    std::string background_file;  // file= (or file_1024=), relative to the panel file; may be empty
    int background_line = 0;      // the line that names it
    int width = 0, height = 0;    // size_mm=, or the background bitmap's size
    int position = 0;             // position= (0 to 8, the screen corner or side)
    // window_pos= and window_size=: the window's top-left corner and size as
    // fractions of the screen; negative when not given.
    double screen_x = -1, screen_y = -1, screen_width = -1, screen_height = -1;
    std::int32_t background_color = -1;  // background_color= as 0xRRGGBB; -1: the bench's own
    int zorder = 0;                      // windows draw in rising zorder
    bool visible = true;
    std::uint32_t ident = main_panel_ident;
    bool ident_given = false;
    int line = 0;                 // the section header
    std::vector<PanelGauge> gauges;
};

struct PanelConfig {
    std::string path;
    std::string name;  // the file's folder name or stem, for reports
    // "UTF-8", or "Windows-1252" for a file that is not UTF-8. Every text
    // here (titles, names) is UTF-8 either way.
    std::string encoding = "UTF-8";
    std::vector<PanelWindow> windows;
    // What the bench passed over or could not do as the simulator would,
    // each with its line; --strict makes the first one an error.
    std::vector<PanelConfigError> warnings;
    // Keys the bench reads past, once a key.
    std::vector<std::string> notes;
};

// Reads one panel.cfg; throws PanelConfigError only for what leaves no
// window to show, warns of everything else it passes over.
PanelConfig read_panel_config(const std::string& path);
PanelConfig parse_panel_config(const std::string& text, const std::string& path);

// The windows in the order the simulator stacks them: rising zorder, the
// file's order among equals.
std::vector<const PanelWindow*> windows_in_drawing_order(const PanelConfig& config);

// A file the panel names (a background bitmap) as the simulator finds it on
// Windows: either slash, any case, relative to `folder`. Empty when there
// is none, or for an absolute name or a drive.
std::string find_panel_file(const std::string& folder, const std::string& name);

bool is_valid_utf8(std::string_view text);
// Windows-1252 text as UTF-8, and back (false when a character has no
// Windows-1252 byte).
std::string windows_1252_to_utf8(std::string_view text);
bool utf8_to_windows_1252(std::string_view utf8, std::string& out);

// One gauge of a panel installed on the host.
struct PlacedGauge {
    const PanelWindow* window;
    const PanelGauge* placement;
    GaugeInstance* instance;
};

// A gauge of a module (or a gauge name) the bench does not have: drawn as
// a labelled box at its place.
struct PlaceholderGauge {
    const PanelWindow* window;
    const PanelGauge* placement;
};

// The box a placeholder takes: its line's size, else this a side.
inline constexpr int placeholder_side = 100;

struct InstalledPanel {
    std::unique_ptr<PanelConfig> config;
    std::vector<PlacedGauge> gauges;
    std::vector<PlaceholderGauge> placeholders;
    std::vector<std::string> notes;     // keys read past, once each
    std::vector<std::string> warnings;  // the file's and the install's, "file:line: what"
};

// Loads the modules a panel names (each once per host, shared by every
// panel) from one folder and installs the panel's gauges in window and
// gauge order.
class PanelLoader {
public:
    PanelLoader(Host& host, std::string module_dir) : host_(host), module_dir_(std::move(module_dir)) {}

    // Strict (--strict): every warning, the file's or the install's, is a
    // PanelConfigError naming the file and line.
    InstalledPanel install(const PanelConfig& config);
    // Lenient, as the simulator shows a panel: the gauges of a missing
    // module (one warning a module, naming its gauges), and a missing gauge
    // of a present one, become placeholders; a panel none of whose modules
    // exist comes back without gauges.
    InstalledPanel install_available(const PanelConfig& config);

    // The module by the name a panel gives it, loaded on first use; null
    // when the modules folder has no such file. Throws
    // std::invalid_argument for a name that is not a module name: a bare
    // name, or the simulator's sub-folder form "folder\\module", found only
    // inside the modules folder.
    LoadedModule* module(const std::string& name);

private:
    InstalledPanel install(const PanelConfig& config, bool strict);

    Host& host_;
    std::string module_dir_;
    std::map<std::string, LoadedModule*> modules_;
};

}  // namespace bench
