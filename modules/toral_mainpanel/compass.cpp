// "Kompas": the magnetic compass. The card turns with the heading; the
// course pointer rides on the card and stands the set course from it. The
// knob below the face sets the course, one degree per drag step to either
// side, without bounds or wrap.
#include "toral.h"

namespace toral {
namespace {

// At heading 0 the card stands a quarter turn back from how it is drawn.
constexpr FLOAT64 card_zero_deg = -90;

// The course pointer setting and the card angle the tooltip shows.
struct CompassState {
    std::int32_t compass_course_setting = 1;
    FLOAT64 compass_card_angle = 0;
};
constinit CompassState compass{};

MODULE_VAR heading_var = gauge::token_var(token::heading_deg);

FLOAT64 FSAPI card_update(ELEMENT_NEEDLE_RECORD*) {
    compass.compass_card_angle = -gauge::lookup(heading_var) + card_zero_deg;
    return compass.compass_card_angle;
}

// The pointer turns with the card the card's callback last set.
FLOAT64 FSAPI course_pointer_update(ELEMENT_NEEDLE_RECORD*) {
    return gauge::trunc_to_int(static_cast<FLOAT64>(compass.compass_course_setting) + compass.compass_card_angle);
}

// One degree a step; at the ends of a whole number the setting stays put.
std::int32_t FSAPI course_knob_right(PIXPOINT*, std::uint32_t) {
    if (compass.compass_course_setting < INT32_MAX) ++compass.compass_course_setting;
    return 1;
}

std::int32_t FSAPI course_knob_left(PIXPOINT*, std::uint32_t) {
    if (compass.compass_course_setting > INT32_MIN) --compass.compass_course_setting;
    return 1;
}

extern ELEMENT_NEEDLE_RECORD compass_card;
extern ELEMENT_NEEDLE_RECORD course_pointer;
extern ELEMENT_STATIC_IMAGE_RECORD compass_bezel;

ELEMENT_STATIC_IMAGE_RECORD compass_face = gauge::static_image({
    .gauge = &compass_gauge, .bitmap = 4600, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<compass_card>});

ELEMENT_NEEDLE_RECORD compass_card = gauge::needle({
    .gauge = &compass_gauge, .bitmap = 4620, .pivot = {273, 246}, .pivot_in_bitmap = {204, 201},
    .flags = image::luminous, .next = gauge::children<course_pointer>, .update = card_update});

ELEMENT_NEEDLE_RECORD course_pointer = gauge::needle({
    .gauge = &compass_gauge, .bitmap = 4630, .pivot = {273, 246}, .pivot_in_bitmap = {124, 30},
    .flags = image::luminous, .next = gauge::children<compass_bezel>, .update = course_pointer_update});

ELEMENT_STATIC_IMAGE_RECORD compass_bezel = gauge::static_image({
    .gauge = &compass_gauge, .bitmap = 4610, .position = {0, 0}, .flags = image::luminous});

MOUSERECT compass_mouse[] = {
    gauge::mouse_parent(),
    gauge::mouse_child({68, 324, 68, 146}, CURSOR_RIGHTARROW, MOUSE_LEFTDRAG, course_knob_right),
    gauge::mouse_child({0, 324, 68, 146}, CURSOR_LEFTARROW, MOUSE_LEFTDRAG, course_knob_left),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

}  // namespace

GAUGEHDR compass_gauge = gauge::gauge_header({
    .name = "Kompas", .elements = gauge::children<compass_face>, .mouse = compass_mouse});

}  // namespace toral
