// "EUP_R": the turn indicator. A needle shows the rate of turn; below it a
// ball slides in its curved window with sideslip and tilts to follow the
// curve.
#include "jetgauges.h"

namespace jetgauges {
namespace {

// The ball reaches the ends of its window at a sideslip reading of 80.
constexpr FLOAT64 sideslip_reading_limit = 80;
constexpr FLOAT64 ball_shift_px_per_reading = 0.5;
constexpr FLOAT64 ball_tilt_deg_per_reading = 0.151515;
constexpr FLOAT64 ball_shift_scale = -1.0;
constexpr FLOAT64 ball_tilt_scale = 1.0;

constexpr FLOAT64 turn_deg_per_reading = 0.0245;
constexpr FLOAT64 turn_limit_deg = 35;
// The needle is drawn pointing right; no turn stands it upright.
constexpr FLOAT64 turn_needle_deg_at_zero = -90;

// Both ball callbacks read the sideslip their axis was refreshed with.
FLOAT64 FSAPI ball_shift_update(ELEMENT_SPRITE_RECORD* ball) {
    const FLOAT64 sideslip = gauge::clamp_between(ball->x.source_var.var_value.n, -sideslip_reading_limit,
                                                  sideslip_reading_limit);
    return sideslip * ball_shift_px_per_reading;
}

FLOAT64 FSAPI ball_tilt_update(ELEMENT_SPRITE_RECORD* ball) {
    const FLOAT64 sideslip = gauge::clamp_between(ball->rotation.source_var.var_value.n, -sideslip_reading_limit,
                                                  sideslip_reading_limit);
    return sideslip * ball_tilt_deg_per_reading;
}

FLOAT64 FSAPI turn_update(ELEMENT_NEEDLE_RECORD* needle) {
    const FLOAT64 turn_deg = needle->source_var.var_value.n * turn_deg_per_reading;
    return gauge::clamp_between(turn_deg, -turn_limit_deg, turn_limit_deg) + turn_needle_deg_at_zero;
}

extern ELEMENT_ICON_RECORD dial;
extern ELEMENT_ICON_RECORD dial_marks;
extern ELEMENT_SPRITE_RECORD ball;
extern ELEMENT_ICON_RECORD ball_window_frame;
extern ELEMENT_NEEDLE_RECORD turn_needle;

ELEMENT_STATIC_IMAGE_RECORD background = gauge::static_image({
    .gauge = &turn_indicator_gauge, .bitmap = 4576, .position = {0, 0}, .flags = image::erased,
    .next = gauge::children<dial>});

ELEMENT_ICON_RECORD dial = gauge::icon({
    .gauge = &turn_indicator_gauge, .bitmap = 4581, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<dial_marks>});

ELEMENT_ICON_RECORD dial_marks = gauge::icon({
    .gauge = &turn_indicator_gauge, .bitmap = 4613, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<ball>});

ELEMENT_SPRITE_RECORD ball = gauge::sprite({
    .gauge = &turn_indicator_gauge, .bitmap = 4592, .position = {40, 110}, .texture_centre = {115, 32},
    .flags = image::erased_smooth, .next = gauge::children<ball_window_frame>,
    .x_source = token::sideslip_deg10, .x_scale = ball_shift_scale, .rotation_source = token::sideslip_deg10,
    .rotation_scale = ball_tilt_scale, .update_x = ball_shift_update, .update_rotation = ball_tilt_update});

ELEMENT_ICON_RECORD ball_window_frame = gauge::icon({
    .gauge = &turn_indicator_gauge, .bitmap = 4624, .position = {99, 125}, .flags = image::erased,
    .next = gauge::children<turn_needle>});

ELEMENT_NEEDLE_RECORD turn_needle = gauge::needle({
    .gauge = &turn_indicator_gauge, .bitmap = 4640, .pivot = {116, 180}, .pivot_in_bitmap = {12, 13},
    .flags = image::luminous_smooth, .source = token::turn_rate, .update = turn_update});

MOUSERECT mouse[] = {gauge::mouse_parent(), gauge::mouse_end_parent(), gauge::mouse_end()};

}  // namespace

GAUGEHDR turn_indicator_gauge = gauge::gauge_header({
    .name = "EUP_R", .elements = gauge::children<background>, .mouse = mouse,
    .callback = idle_gauge_callback, .lifecycle = lifecycle});

}  // namespace jetgauges
