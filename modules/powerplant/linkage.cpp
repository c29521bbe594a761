// The module's Linkage: its gauges in the order panel configurations and
// the simulator expect them. The shared lifecycle routines act on the first.
#include "powerplant.h"

extern "C" {
GAUGE_EXPORT GAUGESLINKAGE_OF<16> Linkage = {
    GAUGE_MODULE_ID, gauge::module_init, gauge::module_deinit, 0, 0, 0x800,
    {
        &powerplant::gas_temperature_left_gauge,
        &powerplant::gas_temperature_right_gauge,
        &powerplant::rotor_pitch_gauge,
        &powerplant::rotor_pitch_breaker_gauge,
        &powerplant::single_revolutions_gauge,
        &powerplant::twin_revolutions_gauge,
        &powerplant::supply_display_gauge,
        &powerplant::start_breaker_gauge,
        &powerplant::fire_valve_1_gauge,
        &powerplant::fire_valve_2_gauge,
        &powerplant::start_panel_gauge,
        &powerplant::stop_levers_gauge,
        &powerplant::battery_switch_gauge,
        &powerplant::generator_1_switch_gauge,
        &powerplant::generator_2_switch_gauge,
        &powerplant::revolutions_breaker_gauge,
        nullptr,
    },
};
}
