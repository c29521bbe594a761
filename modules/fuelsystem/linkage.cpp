// The module's Linkage: its gauges in the order panel configurations and
// the simulator expect them.
#include "fuelsystem.h"

extern "C" {
GAUGE_EXPORT GAUGESLINKAGE_OF<9> Linkage = {
    GAUGE_MODULE_ID, gauge::module_init, gauge::module_deinit, 0, 0, 0x900,
    {
        &fuelsystem::quantity_indicator_gauge,
        &fuelsystem::quantity_breaker_gauge,
        &fuelsystem::quantity_selector_gauge,
        &fuelsystem::low_fuel_warning_gauge,
        &fuelsystem::pump_lights_gauge,
        &fuelsystem::center_pump_switch_gauge,
        &fuelsystem::left_pump_switch_gauge,
        &fuelsystem::right_pump_switch_gauge,
        &fuelsystem::variable_display_gauge,
        nullptr,
    },
};
}
