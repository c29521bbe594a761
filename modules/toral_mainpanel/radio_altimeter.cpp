// "Radio_Visinomjer" and "Prekidac_Radio_Visinomjera": the radio altimeter,
// 0 to 300 m above the ground, and its power switch. With the switch off
// the needle rests on 0; banked beyond 30 degrees either way the set loses
// the ground and the needle goes to the end of the scale.
#include "calibration.h"
#include "toral.h"

namespace toral {
namespace {

// The divisor brings the ground elevation to metres before it is subtracted: a reading of 25600 is
// 100 m.
constexpr FLOAT64 ground_altitude_units_per_metre = 256;  // token variable 2 is in 1/256 m
// Serves both as the upper limit and as the reading when banked too far; it equals the last point
// of radio_altitude_scale, so both put the needle on the end mark.
constexpr FLOAT64 radio_altitude_full_scale_m = 300;
// The comparisons are strict, so a bank of exactly 30 degrees still gives a measured height.
constexpr FLOAT64 bank_limit_deg = 30;

// The power switch and the height the needle shows.
struct RadioAltimeterState {
    // Starts at 0, so the needle rests on 0 until the first click on the switch.
    std::int32_t radio_altimeter_on = 0;
    // Stays within 0 to 300, because it receives either the limited height or 0.
    FLOAT64 radio_altitude_m = 0;
};
constinit RadioAltimeterState radio_altimeter{};

MODULE_VAR altitude_var = gauge::token_var(token::altitude_m);
MODULE_VAR ground_altitude_var = gauge::token_var(token::ground_elevation_m256);
MODULE_VAR bank_var = gauge::token_var(token::bank_deg);

// Height above the ground while powered; full scale when banked too far.
FLOAT64 measured_height_m() {
    const FLOAT64 altitude_m = gauge::lookup(altitude_var);
    const FLOAT64 ground_m = gauge::lookup(ground_altitude_var) / ground_altitude_units_per_metre;
    // Can come out negative or far above the scale; the limits below deal with both.
    FLOAT64 r = altitude_m - ground_m;
    const FLOAT64 bank = gauge::lookup(bank_var);
    // Replaces the height whatever it was, so even an aircraft at 5 m reads 300 when banked 31
    // degrees to either side.
    if (bank > bank_limit_deg) r = radio_altitude_full_scale_m;
    else if (bank < -bank_limit_deg) r = radio_altitude_full_scale_m;
    // An altitude of 500 m over ground at 100 m gives 400 and is cut to 300; an altitude slightly
    // below the ground elevation gives 0.
    if (r > radio_altitude_full_scale_m) r = radio_altitude_full_scale_m;
    else if (r < 0) r = 0;
    return r;
}

FLOAT64 FSAPI radio_altitude_update(ELEMENT_NEEDLE_RECORD*) {
    // With the switch off the simulator variables are not looked up, and the stored 0 makes the
    // tooltip agree with the resting needle.
    radio_altimeter.radio_altitude_m = radio_altimeter.radio_altimeter_on == 1 ? measured_height_m() : 0;
    return radio_altimeter.radio_altitude_m;
}

FLOAT64 FSAPI power_switch_update(ELEMENT_ICON_RECORD*) { return radio_altimeter.radio_altimeter_on; }

std::int32_t FSAPI power_switch_click(PIXPOINT*, std::uint32_t) {
    // The new state reaches the needle at its next update, since the click itself does not touch
    // the stored height.
    radio_altimeter.radio_altimeter_on = radio_altimeter.radio_altimeter_on == 0 ? 1 : 0;
    return 1;
}

// --- "Radio_Visinomjer" ---

extern ELEMENT_NEEDLE_RECORD radio_altitude_needle;
extern ELEMENT_STATIC_IMAGE_RECORD radio_altimeter_bezel;

// The elements are chained face, needle, bezel, and this order is the drawing order: the bezel has
// to come last to cover the needle.
ELEMENT_STATIC_IMAGE_RECORD radio_altimeter_face = gauge::static_image({
    .gauge = &radio_altimeter_gauge, .bitmap = 2600, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<radio_altitude_needle>});

ELEMENT_NEEDLE_RECORD radio_altitude_needle = gauge::needle({
    .gauge = &radio_altimeter_gauge, .bitmap = 2700, .pivot = {193, 176}, .pivot_in_bitmap = {22, 21},
    .flags = image::luminous, .next = gauge::children<radio_altimeter_bezel>,
    .calibration = gauge::calibration(radio_altitude_scale), .update = radio_altitude_update});

ELEMENT_STATIC_IMAGE_RECORD radio_altimeter_bezel = gauge::static_image({
    .gauge = &radio_altimeter_gauge, .bitmap = 2800, .position = {0, 0}, .flags = image::luminous});

// The tooltip reads the field the needle callback stored, so it shows the limited value, including
// 300 when banked too far.
MOUSE_TOOLTIP_ARGS radio_altimeter_tooltip_args[] = {
    gauge::tooltip_arg(gauge::tooltip_value<radio_altimeter, &RadioAltimeterState::radio_altitude_m>)};

MOUSERECT radio_altimeter_mouse[] = {
    gauge::mouse_parent(),
    gauge::mouse_tooltip("Radio Alt: %1!d! m", radio_altimeter_tooltip_args),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

// --- "Prekidac_Radio_Visinomjera" ---

extern ELEMENT_ICON_RECORD power_switch_lever;

// The plate comes first so that the lever is drawn on top of it.
ELEMENT_STATIC_IMAGE_RECORD power_switch_plate = gauge::static_image({
    .gauge = &radio_altimeter_switch_gauge, .bitmap = 2900, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<power_switch_lever>});

// Image 0 (2901) off, image 1 (2902) on.
ELEMENT_ICON_RECORD power_switch_lever = gauge::icon({
    .gauge = &radio_altimeter_switch_gauge, .bitmap = 2901, .position = {0, 0}, .flags = image::luminous,
    .switch_type = switch_icon_mode, .images = 2, .update = power_switch_update});

MOUSE_TOOLTIP_ARGS power_switch_tooltip_args[] = {gauge::tooltip_arg(nullptr)};

// The whole 152 by 256 area toggles the switch, so it does not matter which end of the lever is
// clicked.
MOUSERECT power_switch_mouse[] = {
    gauge::mouse_parent(),
    gauge::mouse_tooltip("Radio Altimeter Switch", power_switch_tooltip_args),
    gauge::mouse_child({0, 0, 152, 256}, CURSOR_HAND, MOUSE_LEFTSINGLE, power_switch_click),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

}  // namespace

// The altimeter and its switch are separate gauges that meet only in the radio_altimeter state. A
// panel that shows the altimeter without the switch gauge keeps the needle at 0.
GAUGEHDR radio_altimeter_gauge = gauge::gauge_header({
    .name = "Radio_Visinomjer", .elements = gauge::children<radio_altimeter_face>,
    .mouse = radio_altimeter_mouse});

GAUGEHDR radio_altimeter_switch_gauge = gauge::gauge_header({
    .name = "Prekidac_Radio_Visinomjera", .elements = gauge::children<power_switch_plate>,
    .mouse = power_switch_mouse});

}  // namespace toral
