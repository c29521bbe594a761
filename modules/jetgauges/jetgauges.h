// The engine and flight instruments of a four-engine jet: the gauge
// headers Linkage lists and the pieces every gauge of the module shares.
#pragma once

#include "gauge/gauge.h"

namespace jetgauges {

namespace token = gauge::token;
namespace key = gauge::key;
namespace image = gauge::image;

// --- gauge headers, in Linkage order ---
extern GAUGEHDR engine_speed_12_gauge;     // "ITE_2"
extern GAUGEHDR lever_position_12_gauge;   // "UPRT_2_12"
extern GAUGEHDR angle_of_attack_gauge;     // "AUASP_Pelmo"
extern GAUGEHDR gas_temperature_1_gauge;   // "ITG_1_Eng1"
extern GAUGEHDR turn_indicator_gauge;      // "EUP_R"
extern GAUGEHDR fuel_flow_1_gauge;         // "RTMS_1"
extern GAUGEHDR multi_indicator_1_gauge;   // "EMI_3R_Eng1"
extern GAUGEHDR gear_indicator_gauge;      // "GearInd"
extern GAUGEHDR fuel_flow_2_gauge;         // "RTMS_2"
extern GAUGEHDR fuel_flow_3_gauge;         // "RTMS_3"
extern GAUGEHDR fuel_flow_4_gauge;         // "RTMS_4"
extern GAUGEHDR engine_speed_34_gauge;     // "ITE_2_2"
extern GAUGEHDR lever_position_34_gauge;   // "UPRT_2_34"

// Every header carries the module's one set of lifecycle routines; they
// act on the root of the first gauge in Linkage, "ITE_2".
inline constexpr gauge::LifecycleRoutines lifecycle = gauge::shared_lifecycle_routines<&engine_speed_12_gauge>();

// The gauge callback of every gauge that has no once-per-frame work: it
// ignores every service.
using gauge::idle_gauge_callback;

// --- module-level bindings, refreshed with lookup_var before reading ---
extern MODULE_VAR tick_count_var;    // the host's running tick count
extern MODULE_VAR clock_second_var;  // the clock's seconds

}  // namespace jetgauges
