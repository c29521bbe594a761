// "GMK_Ext": the compass's external heading display. Two scales slide
// behind the window, one showing the card heading and one the course
// pointer, both as the "GMK" indicator last computed them.
#include "navcompass.h"

namespace navcompass {
namespace {

// Pointer angle at which the course scale reads 0: an angle of 60 gives 90 - 60 = 30.
constexpr FLOAT64 course_scale_zero_deg = 90;

// Without power card_update leaves card_heading alone, so this scale stands still too.
FLOAT64 FSAPI heading_scale_update(ELEMENT_MOVING_IMAGE_RECORD*) { return gauge::wrap_360(shared.card_heading); }

// The angle is subtracted, so the scale runs against the pointer. It is the course setting less
// the card heading, so both the knob and a turning card move this scale.
FLOAT64 FSAPI course_scale_update(ELEMENT_MOVING_IMAGE_RECORD*) {
    return gauge::wrap_360(course_scale_zero_deg - shared.course_pointer_angle);
}

// Both scales sit at the bottom of their vertical travel.
FLOAT64 FSAPI scale_row(ELEMENT_MOVING_IMAGE_RECORD*) { return 1.0; }

// Declared ahead because each element names its successor before that one is defined.
extern ELEMENT_MOVING_IMAGE_RECORD heading_scale;
extern ELEMENT_MOVING_IMAGE_RECORD course_scale;
extern ELEMENT_ICON_2BC_RECORD display_cover;
extern ELEMENT_ICON_2BC_RECORD display_cover_lit;

// Head of the element chain: the gauge header names only this one, and the rest are reached
// through .next.
ELEMENT_STATIC_IMAGE_RECORD display_background = gauge::static_image({
    .gauge = &heading_display_gauge, .bitmap = 13312, .position = {0, 0}, .flags = image::erased,
    .next = gauge::children<heading_scale>});

ELEMENT_MOVING_IMAGE_RECORD heading_scale = gauge::moving_image({
    .gauge = &heading_display_gauge, .bitmap = 13317, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<course_scale>, .x_min = 0, .x_max = 360, .y_min = 0, .y_max = 1,
    .update_x = heading_scale_update, .update_y = scale_row});

ELEMENT_MOVING_IMAGE_RECORD course_scale = gauge::moving_image({
    .gauge = &heading_display_gauge, .bitmap = 13333, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<display_cover>, .x_min = 0, .x_max = 360, .y_min = 0, .y_max = 1,
    .update_x = course_scale_update, .update_y = scale_row});

// Comes after both scales in the chain so that it is drawn over them.
ELEMENT_ICON_2BC_RECORD display_cover = gauge::icon_2bc({
    .gauge = &heading_display_gauge, .bitmap = 13349, .position = {0, 0}, .flags = image::erased,
    .next = gauge::children<display_cover_lit>});

ELEMENT_ICON_2BC_RECORD display_cover_lit = gauge::icon_2bc({
    .gauge = &heading_display_gauge, .bitmap = 13360, .position = {0, 0}, .flags = image::luminous});

// No child areas: this display takes no clicks of its own.
MOUSERECT heading_display_mouse[] = {
    gauge::mouse_parent(),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

}  // namespace

GAUGEHDR heading_display_gauge = gauge::gauge_header({
    .version = header_version, .name = "GMK_Ext", .elements = gauge::children<display_background>,
    .mouse = heading_display_mouse, .width_mm = 200, .callback = idle_gauge_callback, .lifecycle = lifecycle});

}  // namespace navcompass
