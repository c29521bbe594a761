// The fuel system of a twin-engine aircraft: the quantity indicator and its
// controls, the pump switches and lights, and the variable display. The
// gauge headers Linkage lists and the module state that more than one
// gauge reads.
//
// "SKES-2027" carries the module-wide duties: on every frame it reads the
// tank quantities and the supply value that every other gauge here shows,
// and it plays the switch click. Without it on a panel the module reads as
// unpowered, empty and silent.
#pragma once

#include "gauge/gauge.h"

namespace fuelsystem {

namespace token = gauge::token;
namespace key = gauge::key;
namespace image = gauge::image;

// --- gauge headers, in Linkage order ---
extern GAUGEHDR quantity_indicator_gauge;   // "SKES-2027"
extern GAUGEHDR quantity_breaker_gauge;     // "AZS-SKES-2027"
extern GAUGEHDR quantity_selector_gauge;    // "Kran-SKES-2027"
extern GAUGEHDR low_fuel_warning_gauge;     // "Tablo-300L"
extern GAUGEHDR pump_lights_gauge;          // "Tablo-FuelPump"
extern GAUGEHDR center_pump_switch_gauge;   // "Switch_Center_Tank"
extern GAUGEHDR left_pump_switch_gauge;     // "Switch_Left_Tank"
extern GAUGEHDR right_pump_switch_gauge;    // "Switch_Right_Tank"
extern GAUGEHDR variable_display_gauge;     // "Show_Var"

// Every gauge shares the lifecycle routines that act on the first gauge.
inline constexpr gauge::LifecycleRoutines lifecycle = gauge::shared_lifecycle_routines<&quantity_indicator_gauge>();

// The state the gauges share. "SKES-2027" refreshes the tank quantities on
// every frame and plays the click the switches ask for; the pump switches
// set what the pump lights and the feed selection read.
struct ModuleState {
    // --- tank quantities, refreshed by the pre-update of "SKES-2027" ---
    FLOAT64 feed_tank_litres = 0;
    FLOAT64 left_tank_litres = 0;
    FLOAT64 right_tank_litres = 0;
    // 1 while the feed tank holds less than 300 litres.
    std::int32_t feed_tank_low = 0;

    // --- quantity indicator controls ---
    std::uint32_t quantity_selector = 0;      // 0..5
    std::int32_t quantity_gauge_breaker = 0;  // 0 or 1

    // Set by every switch movement; the next pre-update of "SKES-2027" plays
    // one click and clears it.
    std::int32_t click_pending = 0;

    // --- pump switches ---
    std::int32_t center_pump_switch = 0;
    std::int32_t left_pump_switch = 0;
    std::int32_t right_pump_switch = 0;
    // Tick after which a pump switched on counts as delivering.
    FLOAT64 center_pump_ready_tick = 0;
    FLOAT64 left_pump_ready_tick = 0;
    FLOAT64 right_pump_ready_tick = 0;
};
extern ModuleState shared;

// The electrical supply (the main bus voltage), refreshed only by the
// pre-update of "SKES-2027".
extern MODULE_VAR supply_var;
inline constexpr FLOAT64 power_threshold = 20;
inline bool powered() { return supply_var.var_value.n > power_threshold; }

// The host's running tick count.
extern MODULE_VAR tick_count_var;

// A side pump delivers only from a tank holding more than this.
inline constexpr FLOAT64 side_tank_minimum_litres = 15;
// The feed tank must hold more than this for the engines to be fed.
inline constexpr FLOAT64 feed_tank_minimum_litres = 0;

}  // namespace fuelsystem
