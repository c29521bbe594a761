// What every module test shares: where the modules of this build are, and
// a fixture that loads a fresh copy of one module into a bench host.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/host.h"
#include "bench/module_folder.h"
#include "gauge/vocabulary.h"

namespace bench::testing {

// The simulator's names the modules use, as the tests speak of them.
namespace token = gauge::token;
namespace key = gauge::key;
namespace aircraft_var = gauge::aircraft_var;
namespace units = gauge::units;

// The modules this build made, in build order: the manifest the build
// writes, read when the tests run (so that adding a module to the build
// recompiles no test).
inline const std::vector<std::string>& built_modules() {
    static const std::vector<std::string> names =
        read_module_manifest(GAUGE_MODULE_MANIFEST).value_or(std::vector<std::string>{});
    return names;
}

inline bool module_built(const std::string& module) {
    const auto& built = built_modules();
    return std::find(built.begin(), built.end(), module) != built.end();
}

// The file of a module this build made. A module the manifest does not
// name is an error, even when a file of that name lies in the folder: an
// earlier build left it, and a test passing on it would fail in a fresh
// tree.
inline std::string module_path(const std::string& module) {
    if (!module_built(module))
        throw std::runtime_error(module + " is not built in this tree (" + GAUGE_MODULE_MANIFEST +
                                 "); a test of it asks for it with REQUIRE_MODULES");
    return std::string(GAUGE_MODULE_DIR) + "/" + module_file_name(module);
}

// Of the modules named, those this build did not make, as "a, b".
inline std::string not_built(std::initializer_list<std::string> wanted) {
    std::string missing;
    for (const std::string& m : wanted)
        if (!module_built(m)) missing += (missing.empty() ? "" : ", ") + m;
    return missing;
}

// Skips the test (saying which) unless this build made every module named.
#define REQUIRE_MODULES(...)                                                                                      \
    if (const std::string missing_modules = ::bench::testing::not_built({__VA_ARGS__}); !missing_modules.empty()) \
    GTEST_SKIP() << "needs " << missing_modules << ", not built"

// Whether any row of a table of cases (each naming its `module`) is of a
// module this build made; the modules of the rows a test leaves out (with
// `if (!module_built(row.module)) continue;`) are named in its output.
template <class Table>
bool any_row_built(const Table& table) {
    bool any = false;
    std::vector<std::string> left_out;
    for (const auto& row : table) {
        const std::string module = row.module;
        if (module_built(module))
            any = true;
        else if (std::find(left_out.begin(), left_out.end(), module) == left_out.end())
            left_out.push_back(module);
    }
    if (any && !left_out.empty()) {
        std::cout << "(left out, not built:";
        for (const std::string& m : left_out) std::cout << " " << m;
        std::cout << ")\n";
    }
    return any;
}

// Skips the test when no row of the table is of a module this build made.
#define REQUIRE_BUILT_ROWS(table) \
    if (!::bench::testing::any_row_built(table)) GTEST_SKIP() << "needs a module of " #table ", none built"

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
