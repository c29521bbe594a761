// gaugebench serve: the interactive viewer. The viewer itself lives in
// host/web; this file reads the command line and hands over.
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "bench/host.h"
#include "bench/panel_config.h"
#include "bench/scenario.h"
#include "bench/web/viewer.h"
#include "commands.h"
#include "common.h"
#include "options.h"

using namespace bench;

namespace gaugebench {

int serve_command(const std::vector<std::string>& args) {
    const Options o = parse_options(args, {"--scenario", "--port", "--modules"}, {"--flight"});
    web::ViewerOptions options;
    if (auto port = o.value("--port")) {
        char* end = nullptr;
        const long n = std::strtol(port->c_str(), &end, 10);
        if (end == port->c_str() || *end != '\0' || n < 1 || n > 65535) throw UsageError("--port wants 1 to 65535; got '" + *port + "'");
        options.port = static_cast<std::uint16_t>(n);
    }
    if (o.flag("--flight") && o.value("--scenario")) throw UsageError("--flight and --scenario exclude each other");
    std::optional<Scenario> scenario;
    if (o.flag("--flight")) scenario = default_flight();
    if (auto file = o.value("--scenario")) scenario = read_scenario(*file);
    const bool strict = !o.positional.empty();
    const std::vector<std::string> files = strict ? o.positional : project_panels();
    std::vector<PanelConfig> configs;
    for (const std::string& f : files) configs.push_back(read_panel_config(f));
    Host host;
    PanelLoader loader(host, module_dir(o));
    std::vector<InstalledPanel> panels;
    for (const PanelConfig& c : configs) {
        InstalledPanel p = strict ? loader.install(c) : loader.install_available(c);
        for (const std::string& n : p.notes) std::cerr << "gaugebench: note: " << n << "\n";
        if (!p.gauges.empty()) panels.push_back(std::move(p));
    }
    if (panels.empty()) throw std::runtime_error("no panel has a gauge this build can show");
    web::serve(host, panels, scenario ? &*scenario : nullptr, options);
    return 0;
}

}  // namespace gaugebench
