// The navigation set: gyromagnetic compass with its control panel and
// external heading display, automatic direction finder with its channel
// key, and the communication radio. The gauge headers Linkage lists, the
// routines every header carries, and the state the instruments share.
#pragma once

#include <cstdint>

#include "gauge/gauge.h"

namespace navcompass {

namespace token = gauge::token;
namespace key = gauge::key;
namespace image = gauge::image;

// --- gauge headers, in Linkage order ---
extern GAUGEHDR compass_indicator_gauge;  // "GMK"
extern GAUGEHDR heading_display_gauge;    // "GMK_Ext"
extern GAUGEHDR adf_panel_gauge;          // "ADF"
extern GAUGEHDR adf_channel_key_gauge;    // "AdfExtKey"
extern GAUGEHDR com_radio_gauge;          // "COM_1"
extern GAUGEHDR compass_panel_gauge;      // "PultGMK"

// Every gauge of the navigation set is built against the older header.
inline constexpr std::uint32_t header_version = GAUGE_HEADER_VERSION_700;

// Every call to the host goes through the framework's forwarding routines
// (gauge::host): the lifecycle routines, gauge::lookup for the bindings and
// gauge::send_key_event for the key events.

// The seven lifecycle routines every header carries; each acts on the root
// element of the first gauge, "GMK", whichever gauge the host calls it for.
inline constexpr gauge::LifecycleRoutines lifecycle = gauge::shared_lifecycle_routines<&compass_indicator_gauge>();

// The gauge callback of the gauges without once-per-frame work.
using gauge::idle_gauge_callback;

// The host's running tick count; paces the slaving and direction-finder
// steps and times the spring-loaded controls.
extern MODULE_VAR tick_count_var;

// --- state shared between the instruments ---
// The compass gauge's pre-update pass runs the whole set through it: it
// takes the power, runs the direction finder's stage, then the compass;
// the control panel's settings steer the heading model; the external
// display shows what the compass computed; the compass's bearing needle
// shows the direction finder's bearing.
struct ModuleState {
    // 1 while the set has electrical power.
    std::int32_t nav_power = 1;

    // Compass: the headings the indicator's callbacks last read, and the
    // heading model built on them (degrees).
    FLOAT64 aircraft_heading = 0;
    FLOAT64 magnetic_heading = 0;
    FLOAT64 gyro_offset = 0;
    FLOAT64 card_heading = 0;
    FLOAT64 course_setting = 90;
    FLOAT64 course_pointer_angle = 1.0;

    // Compass control panel settings the heading model works from.
    std::int32_t latitude_setting = 30;    // degrees, 0 to 90
    std::int32_t hemisphere_sign = 1;      // +1 north, -1 south
    std::int32_t test_switch = 1;          // 0 toward 0 deg, 1 neutral, 2 toward 300 deg
    std::int32_t magnetic_correction = 0;  // 1 in magnetic-correction mode
    std::int32_t fast_slaving = 1;         // 1 while fast alignment runs

    // Direction finder: the bearing its needle shows and the bearing to
    // the tuned station as the needle's callback last read it (degrees).
    FLOAT64 adf_needle_bearing = 27.0;
    FLOAT64 adf_bearing_input = 0;
    // Selected frequency set: 0 left, 1 right.
    std::int32_t adf_channel = 1;
};
extern ModuleState shared;

// The direction finder's share of the compass gauge's pre-update pass.
void run_direction_finder_stage();

}  // namespace navcompass
