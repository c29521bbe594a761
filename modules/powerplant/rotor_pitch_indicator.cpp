// The rotor pitch indicator ("USHV-1K", dial in degrees of blade pitch)
// and its circuit breaker ("AZS_USHV"). The instrument reads only with the
// supply up and its breaker on; otherwise the needle rests at the stop.
#include "calibration.h"
#include "powerplant.h"

namespace powerplant {
namespace {

// Limits the needle's travel in one update, so switching the breaker moves it gradually between
// the stop and the reading.
constexpr std::uint32_t needle_degrees_per_update = 6;

// The collective's position stands in for the blade pitch; no blade angle is read.
MODULE_VAR rotor_pitch_var = gauge::token_var(token::collective);

// The "AZS_USHV" breaker the pitch indicator needs.
struct PitchBreakerState {
    // 0 is off and 1 is on. It starts off, so the needle stays at the stop until the first click.
    std::int32_t pitch_gauge_breaker = 0;
};
// Private to this file, and separate from the object of the same name behind the revolution
// indicators: each breaker cuts off its own instrument.
constinit PitchBreakerState breaker{};

// The pitch, 0 to 1 across the dial.
FLOAT64 FSAPI rotor_pitch(ELEMENT_NEEDLE_RECORD*) {
    // The supply state comes from the start panel, so the reading follows what that panel last
    // stored.
    if (shared.supply_on != 1) return 0;
    const FLOAT64 pitch = gauge::lookup(rotor_pitch_var);
    // The fraction goes out unscaled, and the dial's calibration table places it: 0.5 is half of
    // full pitch, not half a degree. With the breaker off the value just read is dropped.
    return breaker.pitch_gauge_breaker == 1 ? pitch : 0;
}

// The 0 or 1 doubles as the picture number for both the lit and the unlit lever.
FLOAT64 FSAPI pitch_breaker_update(ELEMENT_ICON_RECORD*) { return breaker.pitch_gauge_breaker; }

std::int32_t FSAPI pitch_breaker_click(PIXPOINT*, std::uint32_t) {
    // The state changes before the sound is played, so the breaker works even when no sound is
    // available.
    breaker.pitch_gauge_breaker = 1 - breaker.pitch_gauge_breaker;
    play_sound(switch_click_sound);
    return 0;
}

// Table P: the dial marks, fraction of full pitch.
FAILURE_RECORD pitch_needle_failures[] = {gauge::failure(20, FAIL_ACTION_ZERO), gauge::end_of_failures()};

// --- "USHV-1K" ---

extern ELEMENT_ICON_RECORD pitch_face_lit;
// The chain runs from face to lit face to needle, and each link needs the next one declared first.
extern ELEMENT_NEEDLE_RECORD pitch_needle;

ELEMENT_STATIC_IMAGE_RECORD pitch_face = gauge::static_image({
    .gauge = &rotor_pitch_gauge, .bitmap = 4368, .position = {0, 0}, .flags = image::transparent,
    .next = gauge::children<pitch_face_lit>});

ELEMENT_ICON_RECORD pitch_face_lit = gauge::icon({
    .gauge = &rotor_pitch_gauge, .bitmap = 4384, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<pitch_needle>});

// Pinned at the centre of the 226-wide face. Its table is in fractions of full pitch, so the
// callback must keep returning 0 to 1, not degrees.
ELEMENT_NEEDLE_RECORD pitch_needle = gauge::needle({
    .gauge = &rotor_pitch_gauge, .bitmap = 4400, .pivot = {113, 113}, .pivot_in_bitmap = {51, 10},
    .flags = image::luminous_smooth, .failures = pitch_needle_failures,
    .calibration = gauge::calibration(rotor_pitch_dial), .max_degrees_per_tick = needle_degrees_per_update,
    .update = rotor_pitch});

// No child areas: the indicator itself cannot be clicked, and its breaker is a separate gauge.
MOUSERECT pitch_mouse[] = {gauge::mouse_parent(), gauge::mouse_end_parent(), gauge::mouse_end()};

// --- "AZS_USHV" ---

extern ELEMENT_ICON_RECORD pitch_breaker_lever;
extern ELEMENT_ICON_RECORD pitch_breaker_lever_lit;

ELEMENT_STATIC_IMAGE_RECORD pitch_breaker_plate = gauge::static_image({
    .gauge = &rotor_pitch_breaker_gauge, .bitmap = 4112, .position = {0, 0}, .flags = image::erased,
    .next = gauge::children<pitch_breaker_lever>});

// The two pictures match the two states the callback can return; a third state would need a third
// picture here and in the lit lever.
ELEMENT_ICON_RECORD pitch_breaker_lever = gauge::icon({
    .gauge = &rotor_pitch_breaker_gauge, .bitmap = 4129, .position = {0, 0}, .flags = image::erased,
    .next = gauge::children<pitch_breaker_lever_lit>, .images = 2, .update = pitch_breaker_update});

ELEMENT_ICON_RECORD pitch_breaker_lever_lit = gauge::icon({
    .gauge = &rotor_pitch_breaker_gauge, .bitmap = 4145, .position = {0, 0}, .flags = image::luminous,
    .images = 2, .update = pitch_breaker_update});

// Covers the width of the plate, and one left click anywhere in it flips the breaker.
MOUSERECT pitch_breaker_mouse[] = {
    gauge::mouse_parent(),
    gauge::mouse_child({0, 0, 49, 113}, CURSOR_HAND, MOUSE_LEFTSINGLE, pitch_breaker_click),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

}  // namespace

// The quoted name is the one panel configurations use to find the gauge, so renaming it breaks
// them.
GAUGEHDR rotor_pitch_gauge = gauge::gauge_header({
    .name = "USHV-1K", .elements = gauge::children<pitch_face>, .mouse = pitch_mouse, .width_mm = 226,
    .lifecycle = lifecycle});

GAUGEHDR rotor_pitch_breaker_gauge = gauge::gauge_header({
    .name = "AZS_USHV", .elements = gauge::children<pitch_breaker_plate>, .mouse = pitch_breaker_mouse,
    .width_mm = 49, .lifecycle = lifecycle});

}  // namespace powerplant
