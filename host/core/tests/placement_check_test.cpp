// Placement warnings: a gauge outside its window, gauges that cover part of
// one another, and the plates and backgrounds that may hold their meters;
// and the project's own panels, laid out as cockpits, give none.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bench/placement_check.h"
#include "bench_test.h"

namespace bench::testing {
namespace {

const char* const crowded_panel =
    "[Window00]\n"                               // line 1
    "size_mm=400,300\n"
    "gauge00=m!Plate, 0, 0, 400, 300\n"          // 3: the window's background
    "gauge01=m!Meter, 10, 10, 100, 100\n"        // 4: on the plate
    "gauge02=m!Other, 90, 20, 60, 60\n"          // 5: covers part of the meter
    "gauge03=m!Wide, 350, 200, 100, 50\n"        // 6: past the right edge
    "gauge04=m!Left, -5, 250, 20, 20\n"          // 7: past the left edge
    "gauge05=m!Own, 200, 20\n"                   // 8: its own size, 80x40 below
    "gauge06=m!Knob, 270, 30, 20, 10\n"          // 9: half off the one before
    "[Window01]\n"                               // 10
    "size_mm=100,100\n"
    "gauge00=m!Small, 10, 10, 20, 20\n"          // 12: under the plate after it
    "gauge01=m!Cover, 0, 0, 100, 100\n";         // 13

TEST(PlacementWarnings, NameTheLineOfEachGaugeOutsideItsWindowOrOverlappingAnother) {
    const PanelConfig config = parse_panel_config(crowded_panel, "p/panel.cfg");
    const auto warnings = placement_warnings(config, [](const PanelWindow&, const PanelGauge& g) {
        return g.gauge == "Own" ? std::pair<int, int>{80, 40} : std::pair<int, int>{0, 0};
    });
    const std::vector<std::string> expected = {
        "p/panel.cfg:6: gauge03 (m!Wide) at 350,200 size 100x50 lies outside its window Window00 (400x300)",
        "p/panel.cfg:7: gauge04 (m!Left) at -5,250 size 20x20 lies outside its window Window00 (400x300)",
        "p/panel.cfg:5: gauge02 (m!Other) overlaps gauge01 (m!Meter) (line 4)",
        "p/panel.cfg:9: gauge06 (m!Knob) overlaps gauge05 (m!Own) (line 8)",
        "p/panel.cfg:13: gauge01 (m!Cover) overlaps gauge00 (m!Small) (line 12)",
    };
    EXPECT_EQ(warnings, expected);
}

TEST(PlacementWarnings, GaugesOfUnknownSizeAndNeighboursThatOnlyTouchPass) {
    const PanelConfig config = parse_panel_config(
        "[Window00]\nsize_mm=200,100\n"
        "gauge00=m!A, 0, 0, 100, 100\n"
        "gauge01=m!B, 100, 0, 100, 100\n"   // touches A's right edge
        "gauge02=m!Knob, 120, 20, 10, 10\n"  // on B, which holds it whole
        "gauge03=m!C, 150, 50\n",           // size unknown: not checked
        "p.cfg");
    EXPECT_TRUE(placement_warnings(config).empty());
}

#ifndef _WIN32
// Every gauge of the project's panels inside its window, on its plate, and
// clear of its neighbours, at the sizes the modules draw them.
TEST(PlacementWarnings, TheProjectsPanelsHaveNone) {
    for (const auto& entry : std::filesystem::directory_iterator(GAUGE_PANEL_DIR)) {
        const auto file = entry.path() / "panel.cfg";
        if (!std::filesystem::exists(file)) continue;
        Host host;
        PanelLoader loader(host, GAUGE_MODULE_DIR);
        const InstalledPanel panel = loader.install_available(read_panel_config(file.string()));
        for (const std::string& w : placement_warnings(panel)) ADD_FAILURE() << w;
    }
}
#endif

}  // namespace
}  // namespace bench::testing
