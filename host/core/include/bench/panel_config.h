// panel.cfg files in the simulator's own format: [Window Titles], one
// [WindowNN] section per panel window with its size, position, visibility
// and ident, and gaugeNN=module!gauge, x, y, w, h lines placing gauges on it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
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
    std::string module;   // before the '!'
    std::string gauge;    // after it: the gauge name as the module lists it
    int x = 0, y = 0;     // top-left corner in the window's units
    int width = 0;        // 0: the gauge's own background width
    int height = 0;       // 0: keep the background's aspect ratio
    int line = 0;
};

struct PanelWindow {
    std::string section;  // "Window00"
    int number = 0;       // NN
    std::string title;    // from [Window Titles]
    std::string background_file;  // file=, relative to the panel file; may be empty
    int width = 0, height = 0;    // size_mm=
    int position = 0;             // position= (0 to 8, the screen corner or side)
    bool visible = true;
    std::uint32_t ident = main_panel_ident;
    bool ident_given = false;
    int line = 0;                 // the section header
    std::vector<PanelGauge> gauges;
};

struct PanelConfig {
    std::string path;
    std::string name;  // the file's folder name or stem, for reports
    std::vector<PanelWindow> windows;
};

// Reads and checks one panel.cfg; throws PanelConfigError on the first bad
// line.
PanelConfig read_panel_config(const std::string& path);
PanelConfig parse_panel_config(const std::string& text, const std::string& path);

// One gauge of a panel installed on the host.
struct PlacedGauge {
    const PanelWindow* window;
    const PanelGauge* placement;
    GaugeInstance* instance;
};

struct InstalledPanel {
    std::unique_ptr<PanelConfig> config;
    std::vector<PlacedGauge> gauges;
    std::vector<std::string> notes;  // what was left out, and why
};

// Loads the modules a panel names (each once per host, shared by every
// panel) from one folder and installs the panel's gauges in window and
// gauge order.
class PanelLoader {
public:
    PanelLoader(Host& host, std::string module_dir) : host_(host), module_dir_(std::move(module_dir)) {}

    // Strict: an unknown module or gauge is a PanelConfigError naming the
    // file and line.
    InstalledPanel install(const PanelConfig& config);
    // Lenient, for demonstrations over a build that lacks some modules:
    // the gauges of a missing module, and a missing gauge of a present
    // one, are left out with a note; a panel none of whose modules exist
    // comes back without gauges.
    InstalledPanel install_available(const PanelConfig& config);

    // The module by name, loaded on first use; null when its file is absent.
    LoadedModule* module(const std::string& name);

private:
    InstalledPanel install(const PanelConfig& config, bool strict);

    Host& host_;
    std::string module_dir_;
    std::map<std::string, LoadedModule*> modules_;
};

}  // namespace bench
