// "ITE_2" and "ITE_2_2": two-pointer engine speed indicators, engines 1
// and 2 and engines 3 and 4, in percent. Each needle follows its own
// engine's speed; the dial has no stops, so a needle runs past 100 % as
// far as the engine does.
#include "jetgauges.h"

namespace jetgauges {
namespace {

// Chosen with the zero angle below so that 100 % falls on 313.2 - 43.2 = 270 degrees.
constexpr FLOAT64 needle_deg_per_percent = 3.132;
constexpr FLOAT64 needle_deg_at_zero_percent = -43.2;

constexpr PIXPOINT dial_centre = {99, 99};
// One pivot point serves four different needle bitmaps, so a replacement bitmap must keep its axis
// at this pixel.
constexpr PIXPOINT needle_pivot_in_bitmap = {36, 6};

// Reads only the record it is handed and keeps no state, so all four needles can share it; the
// record's source decides which engine is shown. The result is not clamped: 110 % gives about
// 301.3 degrees.
FLOAT64 FSAPI speed_update(ELEMENT_NEEDLE_RECORD* needle) {
    const FLOAT64 speed_percent = needle->source_var.var_value.n;
    return speed_percent * needle_deg_per_percent + needle_deg_at_zero_percent;
}

// --- "ITE_2": engines 1 and 2 ---

extern ELEMENT_ICON_RECORD dial_12;
// Listed in drawing order: engine 2's needle comes first, so engine 1's lies on top where the two
// overlap.
extern ELEMENT_NEEDLE_RECORD engine_2_needle;
extern ELEMENT_NEEDLE_RECORD engine_1_needle;

ELEMENT_STATIC_IMAGE_RECORD background_12 = gauge::static_image({
    .gauge = &engine_speed_12_gauge, .bitmap = 4352, .position = {0, 0}, .flags = image::erased,
    .next = gauge::children<dial_12>});

ELEMENT_ICON_RECORD dial_12 = gauge::icon({
    .gauge = &engine_speed_12_gauge, .bitmap = 4357, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<engine_2_needle>});

// Pivots on the same point as engine 1's needle; only the bitmap and the source tell the two
// apart.
ELEMENT_NEEDLE_RECORD engine_2_needle = gauge::needle({
    .gauge = &engine_speed_12_gauge, .bitmap = 4368, .pivot = dial_centre,
    .pivot_in_bitmap = needle_pivot_in_bitmap, .flags = image::luminous_smooth,
    .next = gauge::children<engine_1_needle>, .source = token::engine_2_speed_pct, .update = speed_update});

// Last in the chain, so it has no next element.
ELEMENT_NEEDLE_RECORD engine_1_needle = gauge::needle({
    .gauge = &engine_speed_12_gauge, .bitmap = 4373, .pivot = dial_centre,
    .pivot_in_bitmap = needle_pivot_in_bitmap, .flags = image::luminous_smooth,
    .source = token::engine_1_speed_pct, .update = speed_update});

// There is no child area between the parent's start and end, so this gauge has nothing to click.
MOUSERECT mouse_12[] = {gauge::mouse_parent(), gauge::mouse_end_parent(), gauge::mouse_end()};

// --- "ITE_2_2": engines 3 and 4 ---

extern ELEMENT_ICON_RECORD dial_34;
extern ELEMENT_NEEDLE_RECORD engine_4_needle;
extern ELEMENT_NEEDLE_RECORD engine_3_needle;

// Uses the same background and dial bitmaps as "ITE_2", so a change to that artwork shows in both
// gauges. The records are still separate, because each one points to its own gauge header and its
// own successor.
ELEMENT_STATIC_IMAGE_RECORD background_34 = gauge::static_image({
    .gauge = &engine_speed_34_gauge, .bitmap = 4352, .position = {0, 0}, .flags = image::erased,
    .next = gauge::children<dial_34>});

ELEMENT_ICON_RECORD dial_34 = gauge::icon({
    .gauge = &engine_speed_34_gauge, .bitmap = 4357, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<engine_4_needle>});

// As in "ITE_2", the even-numbered engine is drawn first and lies beneath the odd one.
ELEMENT_NEEDLE_RECORD engine_4_needle = gauge::needle({
    .gauge = &engine_speed_34_gauge, .bitmap = 4384, .pivot = dial_centre,
    .pivot_in_bitmap = needle_pivot_in_bitmap, .flags = image::luminous_smooth,
    .next = gauge::children<engine_3_needle>, .source = token::engine_4_speed_pct, .update = speed_update});

ELEMENT_NEEDLE_RECORD engine_3_needle = gauge::needle({
    .gauge = &engine_speed_34_gauge, .bitmap = 4389, .pivot = dial_centre,
    .pivot_in_bitmap = needle_pivot_in_bitmap, .flags = image::luminous_smooth,
    .source = token::engine_3_speed_pct, .update = speed_update});

MOUSERECT mouse_34[] = {gauge::mouse_parent(), gauge::mouse_end_parent(), gauge::mouse_end()};

}  // namespace

// The lifecycle routines in jetgauges.h are built on the address of this header, so every gauge
// that carries them depends on it, not just this one.
GAUGEHDR engine_speed_12_gauge = gauge::gauge_header({
    .name = "ITE_2", .elements = gauge::children<background_12>, .mouse = mouse_12,
    .callback = idle_gauge_callback, .lifecycle = lifecycle});

GAUGEHDR engine_speed_34_gauge = gauge::gauge_header({
    .name = "ITE_2_2", .elements = gauge::children<background_34>, .mouse = mouse_34,
    .callback = idle_gauge_callback, .lifecycle = lifecycle});

}  // namespace jetgauges
