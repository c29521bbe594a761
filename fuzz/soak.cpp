// The soak: ten hours of simulated flight over every panel of the project
// on one host (as `gaugebench serve` runs them), under ASan, with a click
// on some gauge's mouse area every ten seconds and every window drawn by
// day and by night each hour. At each hour it prints the process's peak
// resident memory and what it holds now, so that memory that grows with
// the flight's length shows as a rising line.
//
//   soak [HOURS]       (default 10)
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "bench/default_flight.h"
#include "bench/host.h"
#include "bench/panel_config.h"
#include "bench/render/compositor.h"
#include "bench/scenario.h"

namespace fs = std::filesystem;

namespace {

// VmHWM and VmRSS of this process, in MiB.
std::pair<double, double> memory_mib() {
    std::ifstream status("/proc/self/status");
    double peak = 0, now = 0;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) peak = std::atof(line.c_str() + 6) / 1024;
        if (line.rfind("VmRSS:", 0) == 0) now = std::atof(line.c_str() + 6) / 1024;
    }
    return {peak, now};
}

}  // namespace

int main(int argc, char** argv) {
    const int hours = argc > 1 ? std::atoi(argv[1]) : 10;
    if (hours <= 0 || hours > 24) {
        std::cerr << "usage: soak [HOURS], 1 to 24\n";
        return 2;
    }
    bench::Host host;
    bench::PanelLoader loader(host, GAUGE_MODULE_DIR);
    std::vector<bench::PanelConfig> configs;
    for (const auto& entry : fs::directory_iterator(GAUGE_PANEL_DIR))
        if (fs::exists(entry.path() / "panel.cfg")) configs.push_back(bench::read_panel_config((entry.path() / "panel.cfg").string()));
    std::vector<bench::InstalledPanel> panels;
    for (const bench::PanelConfig& c : configs) panels.push_back(loader.install_available(c));

    bench::Scenario flight = bench::default_flight_for("helicopter");
    flight.duration_s = hours * 3600.0;
    bench::ScenarioRunner runner(host, flight);
    bench::render::Compositor compositor;
    std::vector<bench::GaugeInstance*> gauges;
    for (const auto& g : host.instances()) gauges.push_back(g.get());

    std::uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    const auto [start_peak, start_now] = memory_mib();
    std::printf("soak: %zu gauges on %zu panels, %d h of flight; at start peak %.1f MiB, now %.1f MiB\n", gauges.size(),
                panels.size(), hours, start_peak, start_now);
    std::fflush(stdout);
    std::size_t clicks = 0;
    for (int hour = 1; hour <= hours; ++hour) {
        for (int ten_s = 1; ten_s <= 360; ++ten_s) {
            runner.run_until((hour - 1) * 3600.0 + ten_s * 10.0);
            bench::GaugeInstance& g = *gauges[next() % gauges.size()];
            const std::vector<bench::MouseArea> areas = g.mouse_areas();
            if (areas.empty()) continue;
            const MOUSERECT* r = areas[next() % areas.size()].record;
            host.click(g, r->x + r->width / 2, r->y + r->height / 2);
            ++clicks;
        }
        std::size_t windows = 0;
        for (const bench::InstalledPanel& p : panels)
            for (const bench::PanelWindow& w : p.config->windows)
                for (auto light : {bench::render::Lighting::day, bench::render::Lighting::night}) {
                    (void)compositor.draw_window(p, w, light);
                    ++windows;
                }
        const auto [peak, now] = memory_mib();
        std::printf("hour %2d: peak %.1f MiB, now %.1f MiB (%zu clicks, %zu key events, %zu windows drawn this hour)\n", hour,
                    peak, now, clicks, static_cast<std::size_t>(host.aircraft().key_events_total()), windows);
        std::fflush(stdout);
    }
    // Cairo and fontconfig keep font caches for the whole run; handed back,
    // so that the leak check at exit sees only what the bench kept.
    compositor = bench::render::Compositor();
    cairo_debug_reset_static_data();
    FcFini();
    return 0;
}
