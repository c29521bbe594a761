// "GMK": the gyromagnetic compass indicator. The card shows the compass's
// own heading, the aircraft heading plus a gyro offset. The offset drifts
// with the earth's rotation unless the latitude correction cancels it, is
// slaved to the magnetic heading in magnetic-correction mode (fast while
// an alignment runs), and freezes with the card when power fails. Over the
// card stand the course pointer, set with the knob below the face, and the
// direction finder's bearing needle. The gauge's pre-update pass runs the
// whole navigation set: power, the direction finder, then the compass.
#include <cmath>
#include <cstdlib>

#include "navcompass.h"

namespace navcompass {

namespace {

// The instrument's own figures for the earth.
constexpr FLOAT64 degrees_per_radian = 57.3;
constexpr FLOAT64 metres_per_degree_latitude = 111130.0;
// 15 deg an hour of earth rotation over one 6-second drift step.
constexpr FLOAT64 earth_rate_deg_per_drift_step = 0.025;
constexpr std::uint32_t seconds_per_drift_step = 6;

// Slaving: fast alignment moves the card at most this far a step; the
// magnetic correction adds a steady creep toward the reference.
constexpr FLOAT64 fast_slaving_limit_deg = 1.5;
constexpr FLOAT64 fast_slaving_gain = 0.3;
constexpr FLOAT64 magnetic_creep_deg = 0.01;
// With the test switch held the card runs toward these headings.
constexpr FLOAT64 test_heading_left_deg = 0.0;
constexpr FLOAT64 test_heading_right_deg = 300.0;

// Start offset: six degrees for every second on the clock.
constexpr FLOAT64 start_offset_deg_per_second = 6;
constexpr FLOAT64 full_turn_deg = 360;

// The panel window the compass face's centre opens and closes.
constexpr std::uint32_t compass_panel_window = 62;

// --- state of the compass stage ---
struct CompassStageState {
    FLOAT64 slaving_reference = 0;
    FLOAT64 slaving_error = 0;
    FLOAT64 slaving_sign = 1.0;
    FLOAT64 slaving_step = 1.0;
    FLOAT64 latitude_radians = 0;
    gauge::tick_divider drift_divider{seconds_per_drift_step, 0, false};
    gauge::tick_divider slaving_divider{2, 1, false};
};
constinit CompassStageState compass{};

MODULE_VAR battery_master_var = gauge::token_var(token::battery_master);
MODULE_VAR avionics_master_var = gauge::token_var(token::avionics_master);
MODULE_VAR supply_var = gauge::token_var(token::bus_volts);
MODULE_VAR latitude_var = gauge::token_var(token::latitude_m);
MODULE_VAR clock_seconds_var = gauge::token_var(token::clock_second);

// The set has power while either bus is on and the supply is live. The
// sum is taken in floating point so that no reading can overflow it.
void update_power() {
    const FLOAT64 bus_1 = gauge::trunc_to_int(gauge::lookup(battery_master_var));
    const FLOAT64 bus_2 = gauge::trunc_to_int(gauge::lookup(avionics_master_var));
    const FLOAT64 supply = gauge::lookup(supply_var);
    shared.nav_power = (bus_1 + bus_2) * supply == 0 ? 0 : 1;
}

// The earth's rotation seen at the aircraft's latitude, less what the
// latitude correction takes out; without power the gyro stands still.
void drift_step() {
    if (shared.nav_power == 1)
        shared.gyro_offset += (std::sin(compass.latitude_radians) -
                               std::sin(shared.latitude_setting / degrees_per_radian) * shared.hemisphere_sign) *
                              earth_rate_deg_per_drift_step;
    shared.gyro_offset = gauge::wrap_360(shared.gyro_offset);
}

// What the card is slaved to: the magnetic heading, or the test heading
// while the test switch is held (which also forces a fast alignment).
void choose_slaving_reference() {
    switch (shared.test_switch) {
    case 1: compass.slaving_reference = shared.magnetic_heading; break;
    case 0:
        compass.slaving_reference = test_heading_left_deg;
        shared.fast_slaving = 1;
        break;
    case 2:
        compass.slaving_reference = test_heading_right_deg;
        shared.fast_slaving = 1;
        break;
    default: break;
    }
}

// How far the card stands from its reference, in whole degrees, and which
// way is the short way back.
std::int64_t measure_slaving_error() {
    compass.slaving_error = gauge::wrap_360(shared.aircraft_heading + shared.gyro_offset - compass.slaving_reference);
    if (compass.slaving_error < 0) compass.slaving_sign = -1.0;
    else if (compass.slaving_error > 0) compass.slaving_sign = 1.0;
    const std::int64_t error_deg = std::llabs(static_cast<std::int64_t>(gauge::trunc_to_int(compass.slaving_error)));
    if (error_deg > 180) compass.slaving_sign = -compass.slaving_sign;
    compass.slaving_step = std::fmin(static_cast<FLOAT64>(error_deg) * fast_slaving_gain, fast_slaving_limit_deg);
    return error_deg;
}

// Even ticks: the magnetic creep and the proportional part of the fast
// alignment. Under a degree off, the alignment is done.
void slaving_step_a(std::int64_t error_deg) {
    if (error_deg == 0) shared.fast_slaving = 0;
    shared.gyro_offset -=
        shared.nav_power * compass.slaving_sign *
        (shared.magnetic_correction * magnetic_creep_deg + shared.fast_slaving * compass.slaving_step);
    shared.gyro_offset = gauge::wrap_360(shared.gyro_offset);
}

// Odd ticks: the coarse part of the fast alignment, 0, 1 or 1.5 degrees.
void slaving_step_b(std::int64_t error_deg) {
    compass.slaving_step = std::fmin(static_cast<FLOAT64>(error_deg / 2), fast_slaving_limit_deg);
    if (error_deg == 0) shared.fast_slaving = 0;
    shared.gyro_offset -= shared.nav_power * compass.slaving_sign * shared.fast_slaving * compass.slaving_step;
    shared.gyro_offset = gauge::wrap_360(shared.gyro_offset);
}

void run_compass_stage() {
    compass.latitude_radians = gauge::lookup(latitude_var) / metres_per_degree_latitude / degrees_per_radian;
    if (compass.drift_divider.step(gauge::trunc_to_uint(gauge::lookup(clock_seconds_var))) ==
        gauge::tick_divider::step_result::fired)
        drift_step();
    choose_slaving_reference();
    const std::int64_t error_deg = measure_slaving_error();
    switch (compass.slaving_divider.step(gauge::trunc_to_uint(gauge::lookup(tick_count_var)))) {
    case gauge::tick_divider::step_result::fired: slaving_step_a(error_deg); break;
    case gauge::tick_divider::step_result::armed: slaving_step_b(error_deg); break;
    case gauge::tick_divider::step_result::none: break;
    }
}

// The gyro starts out by an angle taken from the clock's seconds; a
// seconds reading past a minute starts it at 0.
void seed_start_offset() {
    shared.gyro_offset = start_offset_deg_per_second * gauge::trunc_to_uint(gauge::lookup(clock_seconds_var));
    if (shared.gyro_offset > full_turn_deg) shared.gyro_offset = 0;
}

void FSAPI compass_indicator_callback(GAUGEHDR*, std::int32_t service_id, std::uint32_t) {
    if (service_id == PANEL_SERVICE_PRE_UPDATE) {
        update_power();
        run_direction_finder_stage();
        run_compass_stage();
    }
    if (service_id == PANEL_SERVICE_CONNECT_TO_WINDOW) seed_start_offset();
}

// The card follows the aircraft while powered; without power it holds its
// heading and the offset follows the aircraft instead, so that the card
// resumes from where it stood when power returns.
FLOAT64 FSAPI card_update(ELEMENT_SPRITE_RECORD* card) {
    const FLOAT64 heading = card->rotation.source_var.var_value.n;
    shared.aircraft_heading = heading;
    if (shared.nav_power == 1) shared.card_heading = gauge::wrap_360(heading + shared.gyro_offset);
    else shared.gyro_offset = gauge::wrap_360(shared.card_heading - heading);
    return shared.card_heading;
}

FLOAT64 FSAPI course_pointer_update(ELEMENT_NEEDLE_RECORD* pointer) {
    shared.magnetic_heading = pointer->source_var.var_value.n;
    shared.course_pointer_angle = gauge::wrap_360(shared.course_setting - shared.card_heading);
    return shared.course_pointer_angle;
}

// The needle bitmap is drawn pointing right: a quarter turn back.
constexpr FLOAT64 bearing_needle_zero_deg = -90;

FLOAT64 FSAPI bearing_needle_update(ELEMENT_NEEDLE_RECORD* needle) {
    shared.adf_bearing_input = needle->source_var.var_value.n;
    return shared.adf_needle_bearing + bearing_needle_zero_deg;
}

std::int32_t FSAPI toggle_compass_panel(PIXPOINT*, std::uint32_t) {
    return gauge::host::panel_window_toggle(compass_panel_window);
}

// One degree a step; the setting passes through 360 on its way to 1 and
// through 0 on its way to 359.
std::int32_t FSAPI course_knob_down(PIXPOINT*, std::uint32_t) {
    shared.course_setting -= 1;
    if (shared.course_setting < 0) shared.course_setting += full_turn_deg;
    return 1;
}

std::int32_t FSAPI course_knob_up(PIXPOINT*, std::uint32_t) {
    shared.course_setting += 1;
    if (shared.course_setting > full_turn_deg) shared.course_setting -= full_turn_deg;
    return 1;
}

extern ELEMENT_SPRITE_RECORD compass_card;
extern ELEMENT_ICON_2BC_RECORD face_cover;
extern ELEMENT_ICON_2BC_RECORD face_cover_lit;
extern ELEMENT_NEEDLE_RECORD course_pointer;
extern ELEMENT_NEEDLE_RECORD bearing_needle;

ELEMENT_STATIC_IMAGE_RECORD compass_face = gauge::static_image({
    .gauge = &compass_indicator_gauge, .bitmap = 9280, .position = {0, 0}, .flags = image::erased,
    .next = gauge::children<compass_card>});

ELEMENT_SPRITE_RECORD compass_card = gauge::sprite({
    .gauge = &compass_indicator_gauge, .bitmap = 9285, .position = {0, 0}, .texture_centre = {75, 75},
    .flags = image::luminous_smooth, .next = gauge::children<face_cover>, .rotation_source = token::heading_deg,
    .rotation_scale = 1.0, .texture_scale_x = 1.71f, .texture_scale_y = 1.71f, .update_rotation = card_update});

ELEMENT_ICON_2BC_RECORD face_cover = gauge::icon_2bc({
    .gauge = &compass_indicator_gauge, .bitmap = 9312, .position = {0, 0}, .flags = image::erased,
    .next = gauge::children<face_cover_lit>});

ELEMENT_ICON_2BC_RECORD face_cover_lit = gauge::icon_2bc({
    .gauge = &compass_indicator_gauge, .bitmap = 9317, .position = {0, 0}, .flags = image::luminous_smooth,
    .next = gauge::children<course_pointer>});

ELEMENT_NEEDLE_RECORD course_pointer = gauge::needle({
    .gauge = &compass_indicator_gauge, .bitmap = 9333, .pivot = {75, 75}, .pivot_in_bitmap = {55, 9},
    .flags = image::luminous_smooth, .next = gauge::children<bearing_needle>, .source = token::magnetic_heading_deg,
    .update = course_pointer_update});

ELEMENT_NEEDLE_RECORD bearing_needle = gauge::needle({
    .gauge = &compass_indicator_gauge, .bitmap = 9360, .pivot = {75, 75}, .pivot_in_bitmap = {54, 7},
    .flags = image::luminous_smooth, .source = token::adf_bearing_deg, .update = bearing_needle_update});

MOUSERECT compass_indicator_mouse[] = {
    gauge::mouse_parent(),
    gauge::mouse_child({40, 40, 70, 70}, CURSOR_HAND, MOUSE_LEFTSINGLE, toggle_compass_panel),
    gauge::mouse_child({0, 120, 16, 30}, CURSOR_DOWNARROW, MOUSE_LEFTSINGLE_REPEAT, course_knob_down),
    gauge::mouse_child({16, 120, 16, 30}, CURSOR_UPARROW, MOUSE_LEFTSINGLE_REPEAT, course_knob_up),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

}  // namespace

GAUGEHDR compass_indicator_gauge = gauge::gauge_header({
    .version = header_version, .name = "GMK", .elements = gauge::children<compass_face>,
    .mouse = compass_indicator_mouse, .width_mm = 125, .callback = compass_indicator_callback,
    .lifecycle = lifecycle});

}  // namespace navcompass
