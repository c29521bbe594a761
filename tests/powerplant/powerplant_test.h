// What the powerplant suites share: a fresh module with the FSSound
// stand-in reset, and the panel's controls by where a pilot clicks them.
#pragma once

#include "bench_test.h"
#include "fssound_probe.h"

namespace bench::testing {

// Token variables and key events of the power plant.

// The switch sounds by resource id.
inline constexpr std::uint32_t switch_click = 12288;
inline constexpr std::uint32_t cover_open = 12304;
inline constexpr std::uint32_t cover_close = 12320;

inline constexpr std::uint32_t start_panel_window = 10002;

// Points inside the areas of "Panel_Zapuska".
inline constexpr Point start_button{120, 230};
inline constexpr Point abort_button{200, 230};
inline constexpr Point selector_left{90, 175};
inline constexpr Point selector_middle{125, 175};
inline constexpr Point selector_right{150, 175};
inline constexpr Point mode_top{45, 200};
inline constexpr Point mode_middle{45, 235};
inline constexpr Point mode_bottom{45, 265};
inline constexpr Point window_area{210, 80};

// Drawing order of "Panel_Zapuska": picture, lit picture, then the five
// lights and levers.
inline constexpr std::size_t start_light = 2;
inline constexpr std::size_t abort_light = 3;
inline constexpr std::size_t automatic_on_light = 4;
inline constexpr std::size_t selector_lever = 5;
inline constexpr std::size_t mode_lever = 6;

class Powerplant : public ModuleTest {
protected:
    Powerplant() : ModuleTest("powerplant") { fssound().reset(); }

    void set_supply(double value) { host.aircraft().set(token::bus_volts, value); }

    // Runs one frame at a given tick and returns the key events it sent.
    KeyList frame_at(std::uint64_t tick) {
        host.aircraft().clear_key_log();
        frame_at_tick(tick);
        return sent_keys();
    }

    // The start panel ready to start: supply up, breaker on, the mode and
    // engine switches moved from the centre to the given ends.
    GaugeInstance& ready_start_panel(Point mode_end, Point engine_end) {
        auto& panel = install("Panel_Zapuska");
        start_breaker = &install("AZS_Zapusk");
        set_supply(27);
        host.click(*start_breaker, 20, 50);
        click(panel, mode_end);
        click(panel, engine_end);
        host.frame();
        host.aircraft().clear_key_log();
        return panel;
    }

    bool automatic_on_lit(GaugeInstance& panel) { return panel.element(automatic_on_light).icon_image == 0; }

    GaugeInstance* start_breaker = nullptr;  // set by ready_start_panel
};

}  // namespace bench::testing
