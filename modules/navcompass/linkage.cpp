// The module's Linkage: its gauges in the order panel configurations and
// the simulator expect them.
#include "navcompass.h"

extern "C" {
GAUGE_EXPORT GAUGESLINKAGE_OF<6> Linkage = {
    GAUGE_MODULE_ID, gauge::module_init, gauge::module_deinit, 0, 0, 0,
    {
        &navcompass::compass_indicator_gauge,
        &navcompass::heading_display_gauge,
        &navcompass::adf_panel_gauge,
        &navcompass::adf_channel_key_gauge,
        &navcompass::com_radio_gauge,
        &navcompass::compass_panel_gauge,
        nullptr,
    },
};
}
