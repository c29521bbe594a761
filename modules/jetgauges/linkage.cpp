// The module's Linkage, its gauges in the order panel configurations and
// the simulator expect them, and the pieces the gauges share.
#include "jetgauges.h"

namespace jetgauges {

MODULE_VAR tick_count_var = gauge::token_var(token::tick_count);
MODULE_VAR clock_second_var = gauge::token_var(token::clock_second);

}  // namespace jetgauges

extern "C" {
GAUGE_EXPORT GAUGESLINKAGE_OF<13> Linkage = {
    GAUGE_MODULE_ID, gauge::module_init, gauge::module_init, 0, 0, 0x800,
    {
        &jetgauges::engine_speed_12_gauge,
        &jetgauges::lever_position_12_gauge,
        &jetgauges::angle_of_attack_gauge,
        &jetgauges::gas_temperature_1_gauge,
        &jetgauges::turn_indicator_gauge,
        &jetgauges::fuel_flow_1_gauge,
        &jetgauges::multi_indicator_1_gauge,
        &jetgauges::gear_indicator_gauge,
        &jetgauges::fuel_flow_2_gauge,
        &jetgauges::fuel_flow_3_gauge,
        &jetgauges::fuel_flow_4_gauge,
        &jetgauges::engine_speed_34_gauge,
        &jetgauges::lever_position_34_gauge,
        nullptr,
    },
};
}
