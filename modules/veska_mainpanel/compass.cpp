// "Kompas": the compass indicator. The card turns with the heading, the
// course pointer stays on the course set with the knob (or, with its switch
// thrown, holds its place on the instrument), and the direction-finder
// pointer shows the station's bearing. The channel switch tunes the
// direction finder to one of the two presets of the radio-compass panel,
// and the label window shows which.
#include <limits>

#include "veska.h"

namespace veska {
namespace {

// The card and the pointer bitmaps are drawn pointing right; a quarter
// turn back brings them up to the lubber line.
constexpr FLOAT64 card_zero_deg = -90;
constexpr FLOAT64 bearing_zero_deg = -90;

MODULE_VAR heading_var = gauge::token_var(token::heading_deg);
MODULE_VAR adf_bearing_var = gauge::token_var(token::adf_bearing_deg);

// The compass's course pointer and channel switch.
struct CompassState {
    // Course set with the knob, degrees of heading.
    std::int32_t course_setting = 0;
    // Where the course pointer stands on the instrument, degrees from the
    // lubber line.
    std::int32_t displayed_course_offset = 0;
    // Set while the pointer follows the course setting; cleared while its
    // switch holds it, so that the course is re-derived on release.
    std::int32_t course_latch = 0;
    std::int32_t course_pointer_switch_state = 0;
    // 0 selects channel 1, 1 channel 2; doubles as the image of the label
    // window and of the channel knob.
    std::int32_t channel_switch_state = 0;
    std::int32_t channel_start_latch = 0;
};
constinit CompassState compass{};

FLOAT64 FSAPI card_update(ELEMENT_NEEDLE_RECORD*) { return -gauge::lookup(heading_var) + card_zero_deg; }

// Uses the heading the card refreshed earlier in this frame.
FLOAT64 FSAPI course_pointer_update(ELEMENT_NEEDLE_RECORD*) {
    const FLOAT64 heading_deg = heading_var.var_value.n;
    if (compass.course_pointer_switch_state != 0) {
        compass.course_latch = 0;
        return compass.displayed_course_offset;
    }
    if (compass.course_latch == 0) {
        compass.course_latch = 1;
        compass.course_setting = gauge::trunc_to_int(compass.displayed_course_offset + heading_deg);
    }
    compass.displayed_course_offset = gauge::trunc_to_int(compass.course_setting - heading_deg);
    return compass.displayed_course_offset;
}

FLOAT64 FSAPI adf_pointer_update(ELEMENT_NEEDLE_RECORD*) { return gauge::lookup(adf_bearing_var) + bearing_zero_deg; }

FLOAT64 FSAPI channel_label_update(ELEMENT_ICON_RECORD*) { return compass.channel_switch_state; }

// On its first update the switch tunes the direction finder to channel 1.
FLOAT64 FSAPI channel_switch_update(ELEMENT_ICON_RECORD*) {
    if (compass.channel_start_latch == 0) {
        compass.channel_start_latch = 1;
        gauge::send_key_event(key::adf_set, shared.channel_1_preset);
    }
    return compass.channel_switch_state;
}

FLOAT64 FSAPI course_pointer_switch_update(ELEMENT_ICON_RECORD*) { return compass.course_pointer_switch_state; }

std::int32_t FSAPI channel_switch_click(PIXPOINT*, std::uint32_t) {
    if (compass.channel_switch_state == 0) {
        compass.channel_switch_state = 1;
        gauge::send_key_event(key::adf_set, shared.channel_2_preset);
    } else {
        compass.channel_switch_state = 0;
        gauge::send_key_event(key::adf_set, shared.channel_1_preset);
    }
    return 1;
}

std::int32_t FSAPI course_pointer_switch_click(PIXPOINT*, std::uint32_t) {
    compass.course_pointer_switch_state = compass.course_pointer_switch_state == 0 ? 1 : 0;
    return 1;
}

// One degree per drag event; the setting stops at the ends of a whole
// number rather than wrapping.
std::int32_t FSAPI course_knob_right(PIXPOINT*, std::uint32_t) {
    if (compass.course_setting < std::numeric_limits<std::int32_t>::max()) ++compass.course_setting;
    return 1;
}

std::int32_t FSAPI course_knob_left(PIXPOINT*, std::uint32_t) {
    if (compass.course_setting > std::numeric_limits<std::int32_t>::min()) --compass.course_setting;
    return 1;
}

extern ELEMENT_ICON_RECORD channel_label;
extern ELEMENT_NEEDLE_RECORD compass_card;
extern ELEMENT_NEEDLE_RECORD course_pointer;
extern ELEMENT_NEEDLE_RECORD adf_pointer;
extern ELEMENT_STATIC_IMAGE_RECORD compass_glass;
extern ELEMENT_ICON_RECORD channel_knob;
extern ELEMENT_ICON_RECORD course_pointer_knob;

ELEMENT_STATIC_IMAGE_RECORD compass_face = gauge::static_image({
    .gauge = &compass_gauge, .bitmap = 1100, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<channel_label>});

ELEMENT_ICON_RECORD channel_label = gauge::icon({
    .gauge = &compass_gauge, .bitmap = 1111, .position = {61, 382}, .flags = image::luminous,
    .next = gauge::children<compass_card>, .switch_type = switch_icon_mode, .images = 2,
    .update = channel_label_update});

ELEMENT_NEEDLE_RECORD compass_card = gauge::needle({
    .gauge = &compass_gauge, .bitmap = 1120, .pivot = {190, 195}, .pivot_in_bitmap = {154, 154},
    .flags = image::luminous, .next = gauge::children<course_pointer>, .update = card_update});

ELEMENT_NEEDLE_RECORD course_pointer = gauge::needle({
    .gauge = &compass_gauge, .bitmap = 1153, .pivot = {190, 195}, .pivot_in_bitmap = {133, 23},
    .flags = image::luminous, .next = gauge::children<adf_pointer>, .update = course_pointer_update});

ELEMENT_NEEDLE_RECORD adf_pointer = gauge::needle({
    .gauge = &compass_gauge, .bitmap = 1154, .pivot = {190, 195}, .pivot_in_bitmap = {143, 17},
    .flags = image::luminous, .next = gauge::children<compass_glass>, .update = adf_pointer_update});

ELEMENT_STATIC_IMAGE_RECORD compass_glass = gauge::static_image({
    .gauge = &compass_gauge, .bitmap = 1130, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<channel_knob>});

ELEMENT_ICON_RECORD channel_knob = gauge::icon({
    .gauge = &compass_gauge, .bitmap = 1141, .position = {10, 310}, .flags = image::luminous,
    .next = gauge::children<course_pointer_knob>, .switch_type = switch_icon_mode, .images = 2,
    .update = channel_switch_update});

ELEMENT_ICON_RECORD course_pointer_knob = gauge::icon({
    .gauge = &compass_gauge, .bitmap = 1151, .position = {268, 314}, .flags = image::luminous,
    .switch_type = switch_icon_mode, .images = 2, .update = course_pointer_switch_update});

MOUSERECT compass_mouse[] = {
    gauge::mouse_parent(),
    gauge::mouse_child({10, 310, 79, 94}, CURSOR_HAND, MOUSE_LEFTSINGLE, channel_switch_click),
    gauge::mouse_child({268, 314, 81, 87}, CURSOR_HAND, MOUSE_LEFTSINGLE, course_pointer_switch_click),
    gauge::mouse_child({204, 451, 32, 55}, CURSOR_RIGHTARROW, MOUSE_LEFTDRAG, course_knob_right),
    gauge::mouse_child({172, 451, 32, 55}, CURSOR_LEFTARROW, MOUSE_LEFTDRAG, course_knob_left),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

}  // namespace

GAUGEHDR compass_gauge = gauge::gauge_header({
    .name = "Kompas", .elements = gauge::children<compass_face>, .mouse = compass_mouse});

}  // namespace veska
