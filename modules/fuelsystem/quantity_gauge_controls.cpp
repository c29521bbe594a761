// The quantity indicator's controls: its circuit breaker "AZS-SKES-2027"
// and its six-position selector "Kran-SKES-2027" (ВЫКЛ., СУММА, Д, Пл, Ппр,
// РАСХ.). Every movement asks for a click.
#include "fuelsystem.h"

namespace fuelsystem {
namespace {

// The positions run from 0 to 5 and carry meaning in the quantity indicator, which has its own
// constants for them: 0 off, 1 total, 2 zero, 3 left, 4 right, 5 feed tank. A change here must be
// matched there.
constexpr std::uint32_t selector_first_position = 0;
constexpr std::uint32_t selector_last_position = 5;
// 5 + 1 = 6, the number of images each knob icon needs, one per position.
constexpr std::uint32_t selector_positions = selector_last_position + 1;
// The host's switch-type mode of the selector's icons, passed unchanged.
constexpr std::uint32_t selector_switch_type = 3;

// --- "AZS-SKES-2027" -------------------------------------------------------------

FLOAT64 FSAPI breaker_update(ELEMENT_ICON_RECORD*) { return shared.quantity_gauge_breaker; }

// The indicator shows quantities only while this is 1, the supply is above its threshold and the
// selector is off position 0; otherwise its needles go to rest. The breaker starts at 0.
std::int32_t FSAPI breaker_click(PIXPOINT*, std::uint32_t) {
    shared.quantity_gauge_breaker = 1 - shared.quantity_gauge_breaker;
    shared.click_pending = 1;
    return 0;
}

extern ELEMENT_ICON_RECORD breaker_lever;

ELEMENT_STATIC_IMAGE_RECORD breaker_panel = gauge::static_image({
    .gauge = &quantity_breaker_gauge, .bitmap = 4112, .position = {0, 0}, .flags = image::erased,
    .next = gauge::children<breaker_lever>});

ELEMENT_ICON_RECORD breaker_lever = gauge::icon({
    .gauge = &quantity_breaker_gauge, .bitmap = 4114, .position = {0, 0}, .flags = image::erased, .images = 2,
    .update = breaker_update});

MOUSERECT breaker_mouse[] = {
    gauge::mouse_parent(),
    gauge::mouse_child({0, 0, 30, 65}, CURSOR_HAND, MOUSE_LEFTSINGLE, breaker_click),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

// --- "Kran-SKES-2027" ------------------------------------------------------------

FLOAT64 FSAPI selector_update(ELEMENT_ICON_RECORD*) { return shared.quantity_selector; }

// Held down, the selector steps once per repeat until it reaches a stop; a
// click at a stop changes nothing and makes no sound.
std::int32_t FSAPI selector_turn_left(PIXPOINT*, std::uint32_t) {
    // The position is unsigned, so the test must come before the subtraction: 0 - 1 would wrap to
    // a huge value, beyond the images and taken for a single-tank position by the indicator.
    if (shared.quantity_selector > selector_first_position) {
        shared.quantity_selector -= 1;
        shared.click_pending = 1;
    }
    return 1;
}

std::int32_t FSAPI selector_turn_right(PIXPOINT*, std::uint32_t) {
    // From 4 the first repeat gives 5 and the second fails this test, so the value never passes
    // the last image.
    if (shared.quantity_selector < selector_last_position) {
        shared.quantity_selector += 1;
        shared.click_pending = 1;
    }
    return 1;
}

// Declared ahead so that each element can name the next: base, plate, knob, luminous knob.
extern ELEMENT_ICON_RECORD selector_plate;
extern ELEMENT_ICON_RECORD selector_knob;
extern ELEMENT_ICON_RECORD selector_knob_luminous;

ELEMENT_STATIC_IMAGE_RECORD selector_base = gauge::static_image({
    .gauge = &quantity_selector_gauge, .bitmap = 4144, .position = {0, 0}, .flags = image::erased,
    .next = gauge::children<selector_plate>});

// One image and no update routine: the plate does not follow the selector.
ELEMENT_ICON_RECORD selector_plate = gauge::icon({
    .gauge = &quantity_selector_gauge, .bitmap = 4146, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<selector_knob>, .images = 1});

ELEMENT_ICON_RECORD selector_knob = gauge::icon({
    .gauge = &quantity_selector_gauge, .bitmap = 4148, .position = {0, 0}, .flags = image::erased,
    .next = gauge::children<selector_knob_luminous>, .switch_type = selector_switch_type,
    .images = selector_positions, .update = selector_update});

// Uses the same update routine, switch type and image count as the plain knob, so both layers show
// the same position; change them together.
ELEMENT_ICON_RECORD selector_knob_luminous = gauge::icon({
    .gauge = &quantity_selector_gauge, .bitmap = 4161, .position = {0, 0}, .flags = image::luminous,
    .switch_type = selector_switch_type, .images = selector_positions, .update = selector_update});

// The left area spans 10 to 150 across and the right one 160 to 300, so a press in the strip
// between them turns nothing. Both repeat while held, unlike the breaker.
MOUSERECT selector_mouse[] = {
    gauge::mouse_parent(),
    gauge::mouse_child({10, 10, 140, 280}, CURSOR_DOWNARROW, MOUSE_LEFTSINGLE_REPEAT, selector_turn_left),
    gauge::mouse_child({160, 10, 140, 280}, CURSOR_UPARROW, MOUSE_LEFTSINGLE_REPEAT, selector_turn_right),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

}  // namespace

GAUGEHDR quantity_breaker_gauge = gauge::gauge_header({
    .name = "AZS-SKES-2027", .elements = gauge::children<breaker_panel>, .mouse = breaker_mouse, .width_mm = 30,
    .lifecycle = lifecycle});

GAUGEHDR quantity_selector_gauge = gauge::gauge_header({
    .name = "Kran-SKES-2027", .elements = gauge::children<selector_base>, .mouse = selector_mouse,
    .width_mm = 300, .lifecycle = lifecycle});

}  // namespace fuelsystem
