// "Variometar": the vertical speed indicator, ±30 m/s. Both ends of the
// scale meet at the same mark on the left of the dial.
#include "calibration.h"
#include "toral.h"

namespace toral {
namespace {

constexpr FLOAT64 ms_per_reading_unit = 0.00390625;  // the reading is 1/256 m/s
constexpr FLOAT64 vertical_speed_limit_ms = 30;

// The vertical speed the needle shows, for the tooltip.
struct VerticalSpeedState {
    FLOAT64 vertical_speed_ms = 0;
};
// Initialised at compile time, so the tooltip has a value of 0 to show until the needle's first
// update.
constinit VerticalSpeedState vertical_speed{};

MODULE_VAR vertical_speed_var = gauge::token_var(token::vertical_speed_ms256);

// Shared by the face and the needle. The end marker has to stay last, since it is what closes the
// list.
FAILURE_RECORD vertical_speed_failures[] = {gauge::failure(6, FAIL_ACTION_FREEZE), gauge::end_of_failures()};

FLOAT64 FSAPI vertical_speed_update(ELEMENT_NEEDLE_RECORD*) {
    FLOAT64 v = gauge::lookup(vertical_speed_var) * ms_per_reading_unit;
    // Both ends of the scale share one mark, so an unlimited value would carry the needle past it
    // into the readings of the opposite sign. A reading of 8192 gives 32 m/s and is held at 30.
    if (v > vertical_speed_limit_ms) v = vertical_speed_limit_ms;
    if (v < -vertical_speed_limit_ms) v = -vertical_speed_limit_ms;
    // Stored after the limits are applied, so the tooltip agrees with the needle even when the
    // real speed is beyond the scale.
    vertical_speed.vertical_speed_ms = v;
    return v;
}

extern ELEMENT_NEEDLE_RECORD vertical_speed_needle;

ELEMENT_STATIC_IMAGE_RECORD vertical_speed_face = gauge::static_image({
    .gauge = &vertical_speed_gauge, .bitmap = 1900, .position = {0, 0}, .flags = image::luminous,
    .failures = vertical_speed_failures, .next = gauge::children<vertical_speed_needle>});

ELEMENT_NEEDLE_RECORD vertical_speed_needle = gauge::needle({
    .gauge = &vertical_speed_gauge, .bitmap = 2000, .pivot = {117, 113}, .pivot_in_bitmap = {42, 8},
    .flags = image::luminous, .failures = vertical_speed_failures,
    .calibration = gauge::calibration(vertical_speed_scale), .update = vertical_speed_update});

// Bound to the stored member, not to the host's variable: the tooltip shows what the last needle
// update left.
MOUSE_TOOLTIP_ARGS vertical_speed_tooltip_args[] = {
    gauge::tooltip_arg(gauge::tooltip_value<vertical_speed, &VerticalSpeedState::vertical_speed_ms>)};

MOUSERECT vertical_speed_mouse[] = {
    gauge::mouse_parent(),
    gauge::mouse_tooltip("Climb Speed: %1!d! m/s", vertical_speed_tooltip_args),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

}  // namespace

GAUGEHDR vertical_speed_gauge = gauge::gauge_header({
    .name = "Variometar", .elements = gauge::children<vertical_speed_face>, .mouse = vertical_speed_mouse});

}  // namespace toral
