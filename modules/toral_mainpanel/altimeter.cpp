// "Visinomjer": the barometric altimeter. The long hand turns once per
// 1000 units of altitude, the short hand once per 10000; the pressure dial
// shows the reference pressure in mm Hg, set with the knob below the face.
#include "calibration.h"
#include "toral.h"

namespace toral {
namespace {

constexpr FLOAT64 mmhg_per_inhg = 25.4;
constexpr FLOAT64 long_hand_deg_per_unit = 0.36;
constexpr FLOAT64 short_hand_deg_per_unit = 0.036;
// The hands are drawn pointing right; zero altitude points them up.
constexpr FLOAT64 hand_zero_deg = -97.2;

// What the altimeter's callbacks store: the altitude the long hand read
// last, and the reference pressure the dial shows.
struct AltimeterState {
    FLOAT64 altimeter_altitude = 0;
    FLOAT64 reference_pressure_mmhg = 0;
};
constinit AltimeterState altimeter{};

MODULE_VAR altitude_var = gauge::token_var(token::indicated_altitude_m);
MODULE_VAR reference_pressure_var = gauge::token_var(token::kohlsman_inhg);

FLOAT64 FSAPI pressure_dial_update(ELEMENT_NEEDLE_RECORD*) {
    altimeter.reference_pressure_mmhg = gauge::lookup(reference_pressure_var) * mmhg_per_inhg;
    return altimeter.reference_pressure_mmhg;
}

// The short hand follows the altitude the long hand read last.
FLOAT64 FSAPI short_hand_update(ELEMENT_NEEDLE_RECORD*) {
    return short_hand_deg_per_unit * altimeter.altimeter_altitude + hand_zero_deg;
}

FLOAT64 FSAPI long_hand_update(ELEMENT_NEEDLE_RECORD*) {
    altimeter.altimeter_altitude = gauge::lookup(altitude_var);
    return long_hand_deg_per_unit * altimeter.altimeter_altitude + hand_zero_deg;
}

std::int32_t FSAPI pressure_knob_right(PIXPOINT*, std::uint32_t) {
    gauge::send_key_event(key::kohlsman_inc, 0);
    return 1;
}

std::int32_t FSAPI pressure_knob_left(PIXPOINT*, std::uint32_t) {
    gauge::send_key_event(key::kohlsman_dec, 0);
    return 1;
}

extern ELEMENT_NEEDLE_RECORD pressure_dial;
extern ELEMENT_STATIC_IMAGE_RECORD altimeter_face;
extern ELEMENT_NEEDLE_RECORD short_hand;
extern ELEMENT_NEEDLE_RECORD long_hand;

ELEMENT_STATIC_IMAGE_RECORD altimeter_back = gauge::static_image({
    .gauge = &altimeter_gauge, .bitmap = 2100, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<pressure_dial>});

ELEMENT_NEEDLE_RECORD pressure_dial = gauge::needle({
    .gauge = &altimeter_gauge, .bitmap = 2500, .pivot = {130, 122}, .pivot_in_bitmap = {100, 103},
    .flags = image::luminous, .next = gauge::children<altimeter_face>,
    .calibration = gauge::calibration(pressure_dial_scale), .update = pressure_dial_update});

ELEMENT_STATIC_IMAGE_RECORD altimeter_face = gauge::static_image({
    .gauge = &altimeter_gauge, .bitmap = 2200, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<short_hand>});

ELEMENT_NEEDLE_RECORD short_hand = gauge::needle({
    .gauge = &altimeter_gauge, .bitmap = 2300, .pivot = {137, 128}, .pivot_in_bitmap = {32, 15},
    .flags = image::luminous, .next = gauge::children<long_hand>, .update = short_hand_update});

ELEMENT_NEEDLE_RECORD long_hand = gauge::needle({
    .gauge = &altimeter_gauge, .bitmap = 2400, .pivot = {137, 128}, .pivot_in_bitmap = {45, 9},
    .flags = image::luminous, .update = long_hand_update});

MOUSE_TOOLTIP_ARGS altimeter_tooltip_args[] = {
    gauge::tooltip_arg(gauge::tooltip_value<altimeter, &AltimeterState::reference_pressure_mmhg>)};

MOUSERECT altimeter_mouse[] = {
    gauge::mouse_parent(),
    gauge::mouse_tooltip("Alt - Ref. Press: %1!d! mm/Hg", altimeter_tooltip_args),
    gauge::mouse_child({122, 256, 23, 42}, CURSOR_RIGHTARROW, MOUSE_LEFTSINGLE, pressure_knob_right),
    gauge::mouse_child({99, 256, 23, 42}, CURSOR_LEFTARROW, MOUSE_LEFTSINGLE, pressure_knob_left),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

}  // namespace

GAUGEHDR altimeter_gauge = gauge::gauge_header({
    .name = "Visinomjer", .elements = gauge::children<altimeter_back>, .mouse = altimeter_mouse});

}  // namespace toral
