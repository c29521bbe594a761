// The module's Linkage: its gauges in the order panel configurations and
// the simulator expect them.
#include "toral.h"

extern "C" {
GAUGE_EXPORT GAUGESLINKAGE_OF<5> Linkage = {
    GAUGE_MODULE_ID, gauge::module_init, gauge::module_deinit, 0, 0, 0x800,
    {
        &toral::instrument_panel_gauge,
        &toral::attitude_gauge,
        &toral::airspeed_gauge,
        &toral::vertical_speed_gauge,
        &toral::altimeter_gauge,
        nullptr,
    },
};
}
