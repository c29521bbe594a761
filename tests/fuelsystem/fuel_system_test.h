// What the fuel system's tests share: a fresh module with a clean sound
// layer, the tanks set in litres, and the controls moved by clicking them.
#pragma once

#include <cmath>
#include <string>

#include "bench_test.h"

#if !defined(_WIN32)
#include "platform/sound_hooks.h"
#endif

namespace bench::testing {

inline constexpr double litres_per_gallon = 3.78541;

// Drawing order of "SKES-2027".
inline constexpr std::size_t total_needle = 2;
inline constexpr std::size_t tank_needle = 3;

class FuelSystemTest : public ModuleTest {
protected:
    FuelSystemTest() : ModuleTest("fuelsystem") {
#if !defined(_WIN32)
        platform::sound_hooks::reset();
#endif
    }

    void set_tanks_litres(double feed, double left, double right) {
        host.aircraft().set_aircraft_var(aircraft_var::feed_tank_quantity, units::gallon, 0, feed / litres_per_gallon);
        host.aircraft().set_aircraft_var(aircraft_var::left_tank_quantity, units::gallon, 0, left / litres_per_gallon);
        host.aircraft().set_aircraft_var(aircraft_var::right_tank_quantity, units::gallon, 0,
                                         right / litres_per_gallon);
    }

    void set_supply(double value) { host.aircraft().set(token::bus_volts, value); }

    // Each control is clicked on its own gauge, installed once.
    GaugeInstance& control(const std::string& name) {
        for (const auto& instance : host.instances())
            if (instance->name() == name) return *instance;
        return install(name);
    }

    int icon_of(const std::string& gauge_name, std::size_t element) {
        GaugeInstance& g = control(gauge_name);
        host.refresh(g);
        return g.element(element).icon_image;
    }

    void set_breaker(bool on) {
        if ((icon_of("AZS-SKES-2027", 1) == 1) != on) host.click(control("AZS-SKES-2027"), 15, 30);
    }

    void set_selector(int position) {
        GaugeInstance& selector = control("Kran-SKES-2027");
        for (int i = 0; i < 5; ++i) host.click(selector, 50, 100);
        for (int i = 0; i < position; ++i) host.click(selector, 200, 100);
    }

    // Pump switches: "Center", "Left" or "Right".
    void set_pump(const std::string& side, bool on) {
        const std::string name = "Switch_" + side + "_Tank";
        if ((icon_of(name, 1) == 1) != on) host.click(control(name), 8, 30);
    }

    // Key events sent during the latest frame.
    KeyList keys_of_last_frame() const {
        KeyList keys;
        for (const KeyEvent& k : host.key_events())
            if (k.frame == host.frame_number()) keys.emplace_back(k.id, k.value);
        return keys;
    }
};

// Direction from a pivot to a dial point, clockwise from +x, in [0, 360).
inline double direction_deg(double px, double py, double x, double y) {
    const double a = angle_deg(px, py, x, y);
    return a < 0 ? a + 360 : a;
}

inline double normalised_deg(double a) {
    a = std::fmod(a, 360.0);
    return a < 0 ? a + 360 : a;
}

}  // namespace bench::testing
