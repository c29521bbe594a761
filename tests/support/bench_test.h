// What every module test shares: where the modules of this build are, and
// a fixture that loads a fresh copy of one module into a bench host.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/host.h"
#include "gauge/vocabulary.h"

namespace bench::testing {

// The simulator's names the modules use, as the tests speak of them.
namespace token = gauge::token;
namespace key = gauge::key;
namespace aircraft_var = gauge::aircraft_var;
namespace units = gauge::units;

inline std::string module_path(const std::string& module) {
    return std::string(GAUGE_MODULE_DIR) + "/" + module_file_name(module);
}

// The modules this build made, in build order.
inline std::vector<std::string> built_modules() {
    std::vector<std::string> names;
    std::stringstream list(GAUGE_BUILT_MODULES);
    for (std::string name; std::getline(list, name, ',');)
        if (!name.empty()) names.push_back(name);
    return names;
}

// A point in a gauge's background pixels, where a test clicks.
struct Point {
    int x, y;
};

// A fresh copy of one module in a bench host whose time stands still
// unless a test moves it, so that every variable is what the test set.
class ModuleTest : public ::testing::Test {
protected:
    explicit ModuleTest(const std::string& module_name) : module(host.load(module_path(module_name))) {
        host.hold_time(true);
    }

    GaugeInstance& install(const std::string& gauge, std::uint32_t window = 0) {
        return host.install(module, gauge, window);
    }

    // A click at a point of a gauge, as the host delivers it; the mouse
    // handler's result, or nothing when no area takes it.
    std::optional<std::int32_t> click(GaugeInstance& gauge, Point p, MouseButton button = MouseButton::left) {
        return host.click(gauge, p.x, p.y, button);
    }
    void clicks(GaugeInstance& gauge, Point p, int count) {
        for (int i = 0; i < count; ++i) click(gauge, p);
    }
    // A press held down at a point (the areas that repeat while held).
    std::optional<std::int32_t> press(GaugeInstance& gauge, Point p) { return host.press(gauge, p.x, p.y); }

    // One frame at the given tick count.
    void frame_at_tick(std::uint64_t tick) {
        host.aircraft().set_tick(tick);
        host.frame();
    }
    // Frames at successive tick counts, one tick apart; the clock stays as
    // set.
    void ticks(int count) {
        for (int i = 0; i < count; ++i) frame_at_tick(host.aircraft().tick() + 1);
    }

    // Key events as (id, value) pairs, in the order they were sent.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sent_keys() const {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> keys;
        for (const KeyEvent& k : host.key_events()) keys.emplace_back(k.id, k.value);
        return keys;
    }

    Host host;
    LoadedModule& module;
};

using KeyList = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// The direction from a pivot to a point in screen coordinates, clockwise
// from +x, in degrees in (-180, 180].
inline double angle_deg(double pivot_x, double pivot_y, double x, double y) {
    constexpr double degrees_per_radian = 57.29577951308232;
    return std::atan2(y - pivot_y, x - pivot_x) * degrees_per_radian;
}

}  // namespace bench::testing
