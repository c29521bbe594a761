// "Kutna_Brzina_Skretanja": the turn indicator. The turn needle shows the
// rate of turn within 45; the pendulum repeats the sideslip the attitude
// indicator last showed.
#include "calibration.h"
#include "toral.h"

namespace toral {
namespace {

constexpr FLOAT64 turn_units_per_mark = 57.296;
constexpr FLOAT64 turn_limit = 45;

MODULE_VAR turn_rate_var = gauge::token_var(token::turn_rate);

// Reads nothing itself: without the attitude indicator on the panel it
// stands where that indicator last left the sideslip.
FLOAT64 FSAPI turn_pendulum_update(ELEMENT_NEEDLE_RECORD*) { return shared.horizon_sideslip; }

FLOAT64 FSAPI turn_needle_update(ELEMENT_NEEDLE_RECORD*) {
    FLOAT64 t = gauge::lookup(turn_rate_var) / turn_units_per_mark;
    if (t > turn_limit) t = turn_limit;
    else if (t < -turn_limit) t = -turn_limit;
    return t;
}

extern ELEMENT_NEEDLE_RECORD turn_pendulum;
extern ELEMENT_STATIC_IMAGE_RECORD turn_plate;
extern ELEMENT_NEEDLE_RECORD turn_needle;

ELEMENT_STATIC_IMAGE_RECORD turn_face = gauge::static_image({
    .gauge = &turn_indicator_gauge, .bitmap = 4500, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<turn_pendulum>});

// Hangs from the top of the dial.
ELEMENT_NEEDLE_RECORD turn_pendulum = gauge::needle({
    .gauge = &turn_indicator_gauge, .bitmap = 4510, .pivot = {256, 1}, .pivot_in_bitmap = {38, 1},
    .flags = image::luminous, .next = gauge::children<turn_plate>, .update = turn_pendulum_update});

ELEMENT_STATIC_IMAGE_RECORD turn_plate = gauge::static_image({
    .gauge = &turn_indicator_gauge, .bitmap = 4520, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<turn_needle>});

ELEMENT_NEEDLE_RECORD turn_needle = gauge::needle({
    .gauge = &turn_indicator_gauge, .bitmap = 4530, .pivot = {256, 400}, .pivot_in_bitmap = {30, 32},
    .flags = image::luminous, .calibration = gauge::calibration(turn_scale), .update = turn_needle_update});

MOUSERECT turn_mouse[] = {gauge::mouse_parent(), gauge::mouse_end_parent(), gauge::mouse_end()};

}  // namespace

GAUGEHDR turn_indicator_gauge = gauge::gauge_header({
    .name = "Kutna_Brzina_Skretanja", .elements = gauge::children<turn_face>, .mouse = turn_mouse});

}  // namespace toral
