// A still panel against the live one: drawn while the flight moves on, on
// another thread, and after it ended (the module's records changed too), it
// must give the pictures the live panel gave at the moment it was shown,
// every window by day and night and every gauge alone, and follow each new
// moment in a compositor that keeps its layers between them; a still panel
// of one window's gauges draws that window as the whole panel does.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/default_flight.h"
#include "bench/host.h"
#include "bench/module_folder.h"
#include "bench/panel_config.h"
#include "bench/render/compositor.h"
#include "bench/render/signature.h"
#include "bench/scenario.h"
#include "bench/still_panel.h"

namespace fs = std::filesystem;

namespace bench::render {
namespace {

// What a panel shows: every window by day and by night, and every gauge
// alone by day with its signature.
struct Pictures {
    std::vector<Image> windows;
    std::vector<Image> gauges;
    std::vector<std::string> signatures;
};

Pictures pictures_of(Compositor& compositor, const InstalledPanel& panel) {
    Pictures p;
    for (const PanelWindow& w : panel.config->windows)
        for (Lighting light : {Lighting::day, Lighting::night}) p.windows.push_back(compositor.draw_window(panel, w, light));
    for (const PlacedGauge& placed : panel.gauges) {
        p.gauges.push_back(compositor.draw_gauge(*placed.instance, Lighting::day));
        p.signatures.push_back(signature(*placed.instance));
    }
    return p;
}

// How many of the pictures differ; every one when the count differs.
int differences(const Pictures& a, const Pictures& b) {
    if (a.windows.size() != b.windows.size() || a.gauges.size() != b.gauges.size()) return 1 << 20;
    int n = 0;
    for (std::size_t i = 0; i < a.windows.size(); ++i) n += !same_pixels(a.windows[i], b.windows[i]);
    for (std::size_t i = 0; i < a.gauges.size(); ++i)
        n += !same_pixels(a.gauges[i], b.gauges[i]) + (a.signatures[i] != b.signatures[i]);
    return n;
}

// The project's panels whose modules this build made, each with its
// aircraft's default flight.
std::vector<std::string> panels_built() {
    const std::vector<std::string> modules = read_module_manifest(GAUGE_MODULE_MANIFEST).value_or(std::vector<std::string>{});
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(GAUGE_PANEL_DIR)) {
        const fs::path cfg = entry.path() / "panel.cfg";
        if (!fs::is_regular_file(cfg) || aircraft_of_panel(entry.path().filename().string()).empty()) continue;
        const PanelConfig config = read_panel_config(cfg.string());
        bool all = true;
        for (const PanelWindow& w : config.windows)
            for (const PanelGauge& g : w.gauges)
                all = all && std::find(modules.begin(), modules.end(), g.module) != modules.end();
        if (all) found.push_back(cfg.string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

TEST(StillPanel, DrawsTheMomentItWasShownWhileTheLivePanelFliesOn) {
    const std::vector<std::string> panels = panels_built();
    if (panels.empty()) GTEST_SKIP() << "no panel of the project has all its modules built";
    for (const std::string& file : panels) {
        SCOPED_TRACE(file);
        const PanelConfig config = read_panel_config(file);
        Host host;
        PanelLoader loader(host, GAUGE_MODULE_DIR);
        const InstalledPanel panel = loader.install_available(config);
        const Scenario flight = default_flight_for(config.name);
        ScenarioRunner runner(host, flight);
        StillPanel still(panel);
        // The bitmaps are decoded once for every compositor of the test.
        auto bitmaps = std::make_shared<BitmapCache>();
        // Moments where the instruments move: the engines starting, in
        // flight, and the landing. The still panel is drawn beside the
        // flight from each moment to the next.
        std::vector<Pictures> at_moment;
        std::vector<PanelMoment> moments;
        for (double part : {0.1, 0.35, 0.6, 0.9}) {
            const double at = part * flight.duration_s;
            SCOPED_TRACE("at " + std::to_string(at) + " s");
            runner.run_until(at);
            Compositor fresh(bitmaps);
            at_moment.push_back(pictures_of(fresh, panel));
            moments.push_back(moment_of(panel));
            still.show(moments.back());
            // A module may change its records between frames, as it hides
            // an element: here every element is shown or hidden the other
            // way after the moment.
            for (const PlacedGauge& placed : panel.gauges)
                for (ElementState& e : placed.instance->elements()) e.element->image_flags ^= IMAGE_HIDDEN;
            Pictures beside;
            std::thread drawing([&] {
                Compositor c(bitmaps);
                beside = pictures_of(c, still.panel());
            });
            runner.run_until(at + 0.25 * flight.duration_s);
            drawing.join();
            EXPECT_EQ(differences(beside, at_moment.back()), 0) << "drawn while the flight went on";
        }
        // After the landing and the shutdown, each moment again, in one
        // compositor that keeps its layers over them as a run's do; and
        // each window alone from a still panel of its own gauges.
        runner.run_until(flight.duration_s);
        Compositor at_end(bitmaps), kept(bitmaps);
        const Pictures end = pictures_of(at_end, panel);
        std::vector<std::unique_ptr<StillPanel>> by_window;
        std::vector<std::unique_ptr<Compositor>> window_kept;
        for (const PanelWindow& w : panel.config->windows) {
            by_window.push_back(std::make_unique<StillPanel>(panel, &w));
            window_kept.push_back(std::make_unique<Compositor>(bitmaps));
        }
        int moved = 0;
        for (std::size_t k = 0; k < moments.size(); ++k) {
            SCOPED_TRACE("moment " + std::to_string(k));
            still.show(moments[k]);
            EXPECT_EQ(differences(pictures_of(kept, still.panel()), at_moment[k]), 0) << "drawn after the flight";
            moved += differences(end, at_moment[k]) > 0;
            for (std::size_t n = 0; n < by_window.size(); ++n) {
                SCOPED_TRACE("window " + std::to_string(n));
                StillPanel& alone = *by_window[n];
                alone.show(moments[k]);
                const PanelWindow& w = *alone.window_of(&panel.config->windows[n]);
                for (Lighting light : {Lighting::day, Lighting::night})
                    EXPECT_TRUE(same_pixels(window_kept[n]->draw_window(alone.panel(), w, light),
                                            at_moment[k].windows[2 * n + (light == Lighting::night)]));
            }
        }
        // Else the live panel's pictures would not tell a still one from it.
        EXPECT_EQ(moved, static_cast<int>(moments.size())) << "the flight did not change what the panel shows";
    }
}

}  // namespace
}  // namespace bench::render
