// The module's Linkage: its gauges in the order panel configurations and
// the simulator expect them.
#include "toral.h"

extern "C" {
// The count 19 covers the gauges without the closing nullptr that ends the list, so a new gauge
// needs both an entry and a higher count. C linkage keeps the exported name plain, which lets the
// simulator find it.
GAUGE_EXPORT GAUGESLINKAGE_OF<19> Linkage = {
    GAUGE_MODULE_ID, gauge::module_init, gauge::module_deinit, 0, 0, 0x800,
    {
        &toral::instrument_panel_gauge,
        &toral::start_panel_gauge,
        &toral::attitude_gauge,
        &toral::airspeed_gauge,
        &toral::vertical_speed_gauge,
        &toral::altimeter_gauge,
        &toral::radio_altimeter_gauge,
        &toral::radio_altimeter_switch_gauge,
        &toral::engine_tachometer_gauge,
        &toral::rotor_tachometer_gauge,
        &toral::engine_select_gauge,
        &toral::start_mode_switch_gauge,
        &toral::starter_switch_gauge,
        &toral::rotor_pitch_gauge,
        &toral::low_speed_gauge,
        &toral::turn_indicator_gauge,
        &toral::compass_gauge,
        &toral::fuel_gauge,
        &toral::clock_gauge,
        nullptr,
    },
};
}
