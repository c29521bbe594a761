// The interactive viewer: a small web server over one bench host. It shows
// the panels' windows as they are drawn now, passes a person's clicks to
// the gauges under the pointer, shows their tooltips, and runs the
// simulated aircraft in real time (through a scenario, if given).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench/panel_config.h"
#include "bench/render/compositor.h"
#include "bench/scenario.h"

namespace bench::web {

struct ViewerOptions {
    std::uint16_t port = 8018;
    std::string address = "127.0.0.1";  // the viewer listens on this machine only
};

// Serves until the process is stopped; throws std::runtime_error when the
// port cannot be opened.
void serve(Host& host, std::vector<InstalledPanel>& panels, const Scenario* scenario, const ViewerOptions& options);

// The gauge of a window under a point of the window (topmost first) and
// the point in that gauge's background pixels; no gauge when none is there.
struct GaugePoint {
    const PlacedGauge* gauge = nullptr;
    int x = 0, y = 0;
};
GaugePoint gauge_at(const InstalledPanel& panel, const PanelWindow& window, double x, double y,
                    render::Compositor& compositor);

}  // namespace bench::web
