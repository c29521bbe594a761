// The module's Linkage: its gauges in the order panel configurations and
// the simulator expect them.
#include "veska.h"

extern "C" {
GAUGE_EXPORT GAUGESLINKAGE_OF<14> Linkage = {
    GAUGE_MODULE_ID, gauge::module_init, gauge::module_deinit, 0, 0, 0x800,
    {
        &veska::attitude_gauge,
        &veska::temperature_gauge,
        &veska::compass_gauge,
        &veska::radio_compass_panel_gauge,
        &veska::battery_voltmeter_gauge,
        &veska::generator_voltmeter_gauge,
        &veska::battery_ammeter_gauge,
        &veska::generator_1_ammeter_gauge,
        &veska::generator_2_ammeter_gauge,
        &veska::electrical_panel_gauge,
        &veska::battery_switch_gauge,
        &veska::generator_1_switch_gauge,
        &veska::fuel_gauge,
        &veska::drift_angle_gauge,
        nullptr,
    },
};
}
