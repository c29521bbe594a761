// The revolution indicators in percent (dial "REVOLUTIONS", 0 to 100 %):
// the single-needle "ITE-1", the two-needle "ITE-2" and the latter's
// circuit breaker "AZS_KTA-5". Both need the supply; "ITE-2" also needs its
// breaker. "ITE-1" shows its speed through the curve of its own sensor,
// which reads nothing below 43.75 % and peaks just short of 100.
#include <cmath>

#include "calibration.h"
#include "powerplant.h"

namespace powerplant {
namespace {

// A raw engine speed of 16384 stands for full speed: 8192 divided by this and multiplied by
// percent gives 50.
constexpr FLOAT64 reading_full_scale = 16384;
// Serves twice: as the factor from fraction to percent, and as the upper stop of the single
// indicator.
constexpr FLOAT64 percent = 100;
// Caps how far a needle may turn in one update, so a reading that drops to 0 with the supply makes
// the needle sweep back instead of jumping.
constexpr std::uint32_t needle_degrees_per_update = 6;

// The single indicator's sensor curve, percent in, percent shown.
constexpr FLOAT64 sensor_square = -0.0292;
constexpr FLOAT64 sensor_linear = 5.9415;
// The three coefficients belong together. They put the zero at 43.75 % (-55.89 + 259.94 - 204.05)
// and the peak, about 98.2, near 101.7 %; changing any one of them moves the zero and alters the
// height of the peak.
constexpr FLOAT64 sensor_offset = -204.05;

// One record serves "ITE-1" and the second needle of "ITE-2".
MODULE_VAR engine_1_speed_var = gauge::token_var(token::engine_1_speed_frac16384);
// Feeds the first needle of "ITE-2", not the second.
MODULE_VAR engine_2_speed_var = gauge::token_var(token::engine_2_speed_frac16384);

// The "AZS_KTA-5" breaker "ITE-2" needs.
struct RevolutionBreakerState {
    // 0 is off and 1 is on. It starts off, so "ITE-2" rests at zero until the breaker is clicked,
    // even with the supply up.
    std::int32_t kta5_breaker = 0;
};
// The rotor pitch indicator has an object of the same name and another type; the unnamed namespace
// keeps the two apart.
constinit RevolutionBreakerState breaker{};

// Turns the raw speed into percent, bends it through the sensor curve and holds the result on the
// dial. A raw 8192 is 50 %, and -73 + 297.08 - 204.05 shows about 20; a raw 12288 is 75 % and
// shows about 77.3. The breaker plays no part here.
FLOAT64 FSAPI single_revolutions(ELEMENT_NEEDLE_RECORD*) {
    if (shared.supply_on != 1) return 0;
    const FLOAT64 p = gauge::lookup(engine_1_speed_var) / reading_full_scale * percent;
    const FLOAT64 shown = sensor_square * std::pow(p, 2.0) + sensor_linear * p + sensor_offset;
    // The curve is negative below 43.75 % and gives -204.05 with the engine at rest, so the needle
    // is held at zero there.
    if (shown < 0) return 0;
    if (shown > percent) return percent;
    return shown;
}

// The callback receives just its element record, so the variable to read is fixed at compile time
// and each needle gets a function of its own. The scale is linear: a raw 8192 shows 50 here, but
// about 20 on "ITE-1".
template <MODULE_VAR* Sensor>
FLOAT64 FSAPI revolutions_percent(ELEMENT_NEEDLE_RECORD*) {
    // The supply and the breaker must both be on. Either one off sends both needles of "ITE-2" to
    // zero, because both run through this test.
    if (shared.supply_on != 1 || breaker.kta5_breaker != 1) return 0;
    return gauge::lookup(*Sensor) / reading_full_scale * percent;
}

// Returns 0 or 1, which picks one of the lever's two pictures.
FLOAT64 FSAPI kta5_breaker_update(ELEMENT_ICON_RECORD*) { return breaker.kta5_breaker; }

std::int32_t FSAPI kta5_breaker_click(PIXPOINT*, std::uint32_t) {
    // Flips between 0 and 1. This relies on the field holding no other value, since the readings
    // test for exactly 1.
    breaker.kta5_breaker = 1 - breaker.kta5_breaker;
    play_sound(switch_click_sound);
    return 0;
}

// Table R: the dial marks in percent, shared by all three needles.
FAILURE_RECORD single_needle_failures[] = {gauge::failure(20, FAIL_ACTION_ZERO), gauge::end_of_failures()};
// One table for both needles of "ITE-2", so a failure entered here applies to the pair. The end
// marker closes the list, which is handed over without a length.
FAILURE_RECORD twin_needle_failures[] = {gauge::failure(20, FAIL_ACTION_ZERO), gauge::end_of_failures()};

// A parent area without children: the indicator has no place to click.
MOUSERECT single_mouse[] = {gauge::mouse_parent(), gauge::mouse_end_parent(), gauge::mouse_end()};
MOUSERECT twin_mouse[] = {gauge::mouse_parent(), gauge::mouse_end_parent(), gauge::mouse_end()};

// --- "ITE-1" ---

extern ELEMENT_ICON_RECORD single_face_lit;
// Declared ahead because each element names its child before that child is defined.
extern ELEMENT_NEEDLE_RECORD single_needle;

ELEMENT_STATIC_IMAGE_RECORD single_face = gauge::static_image({
    .gauge = &single_revolutions_gauge, .bitmap = 4416, .position = {0, 0}, .flags = image::transparent,
    .next = gauge::children<single_face_lit>});

ELEMENT_ICON_RECORD single_face_lit = gauge::icon({
    .gauge = &single_revolutions_gauge, .bitmap = 4432, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<single_needle>});

// The pivot is the middle of the 226-wide face; pivot_in_bitmap is the point of the needle's
// picture that is pinned there. The calibration table turns the percent from the callback into an
// angle.
ELEMENT_NEEDLE_RECORD single_needle = gauge::needle({
    .gauge = &single_revolutions_gauge, .bitmap = 4448, .pivot = {113, 113}, .pivot_in_bitmap = {41, 12},
    .flags = image::luminous_smooth, .failures = single_needle_failures,
    .calibration = gauge::calibration(revolutions_dial), .max_degrees_per_tick = needle_degrees_per_update,
    .update = single_revolutions});

// --- "ITE-2" ---

extern ELEMENT_ICON_RECORD twin_face_lit;
extern ELEMENT_NEEDLE_RECORD first_needle;
extern ELEMENT_NEEDLE_RECORD second_needle;

// Uses the same two face pictures as "ITE-1", so a change to either picture shows on both
// instruments.
ELEMENT_STATIC_IMAGE_RECORD twin_face = gauge::static_image({
    .gauge = &twin_revolutions_gauge, .bitmap = 4416, .position = {0, 0}, .flags = image::transparent,
    .next = gauge::children<twin_face_lit>});

ELEMENT_ICON_RECORD twin_face_lit = gauge::icon({
    .gauge = &twin_revolutions_gauge, .bitmap = 4432, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<first_needle>});

// The numbering is crossed: the first needle shows engine 2 and the second shows engine 1.
ELEMENT_NEEDLE_RECORD first_needle = gauge::needle({
    .gauge = &twin_revolutions_gauge, .bitmap = 4480, .pivot = {113, 113}, .pivot_in_bitmap = {41, 12},
    .flags = image::luminous_smooth, .failures = twin_needle_failures, .next = gauge::children<second_needle>,
    .calibration = gauge::calibration(revolutions_dial), .max_degrees_per_tick = needle_degrees_per_update,
    .update = revolutions_percent<&engine_2_speed_var>});

// Last in the chain, so it is drawn over the engine 2 needle where the two meet.
ELEMENT_NEEDLE_RECORD second_needle = gauge::needle({
    .gauge = &twin_revolutions_gauge, .bitmap = 4464, .pivot = {113, 113}, .pivot_in_bitmap = {41, 12},
    .flags = image::luminous_smooth, .failures = twin_needle_failures,
    .calibration = gauge::calibration(revolutions_dial), .max_degrees_per_tick = needle_degrees_per_update,
    .update = revolutions_percent<&engine_1_speed_var>});

// --- "AZS_KTA-5" ---

extern ELEMENT_ICON_RECORD kta5_breaker_lever;
extern ELEMENT_ICON_RECORD kta5_breaker_lever_lit;

ELEMENT_STATIC_IMAGE_RECORD kta5_breaker_plate = gauge::static_image({
    .gauge = &revolutions_breaker_gauge, .bitmap = 4112, .position = {0, 0}, .flags = image::erased,
    .next = gauge::children<kta5_breaker_lever>});

ELEMENT_ICON_RECORD kta5_breaker_lever = gauge::icon({
    .gauge = &revolutions_breaker_gauge, .bitmap = 4129, .position = {0, 0}, .flags = image::erased,
    .next = gauge::children<kta5_breaker_lever_lit>, .images = 2, .update = kta5_breaker_update});

// Shares its callback with the lever below it, so the lit and unlit pictures change position
// together.
ELEMENT_ICON_RECORD kta5_breaker_lever_lit = gauge::icon({
    .gauge = &revolutions_breaker_gauge, .bitmap = 4145, .position = {0, 0}, .flags = image::luminous,
    .images = 2, .update = kta5_breaker_update});

// The clickable area spans the full 49-unit width of the plate, so a click beside the lever also
// flips the breaker.
MOUSERECT kta5_breaker_mouse[] = {
    gauge::mouse_parent(),
    gauge::mouse_child({0, 0, 49, 113}, CURSOR_HAND, MOUSE_LEFTSINGLE, kta5_breaker_click),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

}  // namespace

// The headers stand outside the unnamed namespace because Linkage takes their addresses from
// another file.
GAUGEHDR single_revolutions_gauge = gauge::gauge_header({
    .name = "ITE-1", .elements = gauge::children<single_face>, .mouse = single_mouse, .width_mm = 226,
    .lifecycle = lifecycle});

GAUGEHDR twin_revolutions_gauge = gauge::gauge_header({
    .name = "ITE-2", .elements = gauge::children<twin_face>, .mouse = twin_mouse, .width_mm = 226,
    .lifecycle = lifecycle});

// The switch for "ITE-2" is a gauge of its own, so a panel that shows the indicator without it has
// no place here to turn the breaker on.
GAUGEHDR revolutions_breaker_gauge = gauge::gauge_header({
    .name = "AZS_KTA-5", .elements = gauge::children<kta5_breaker_plate>, .mouse = kta5_breaker_mouse,
    .width_mm = 49, .lifecycle = lifecycle});

}  // namespace powerplant
