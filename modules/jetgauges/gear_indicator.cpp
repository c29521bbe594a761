// "GearInd": the landing-gear position indicator. Each of the three gears
// has a down lamp and an up lamp; a gear in between lights neither. The
// gear warning, flap warning and third lamp have no condition of their own
// here and light only in the lamp test, which the button below the lamps
// runs for a second (18 ticks) after it is last pressed.
#include "jetgauges.h"

namespace jetgauges {
namespace {

// Gear positions run from 0 (up and locked) to 16383 (down and locked).
constexpr FLOAT64 gear_down_above = 16380;
constexpr FLOAT64 gear_up_below = 3;
constexpr FLOAT64 lamp_test_ticks = 18;

// Whether each gear is up, as its down lamp last found it, and the lamp
// test with the tick it ends at.
struct GearIndicatorState {
    std::int32_t left_gear_up = 0;
    std::int32_t centre_gear_up = 0;
    std::int32_t right_gear_up = 0;
    std::int32_t lamp_test_on = 0;
    FLOAT64 lamp_test_end_tick = 0;
};
constinit GearIndicatorState gear{};

// Reads one gear's position for its down lamp and leaves the up lamp,
// drawn later in the frame, whether the gear is up.
FLOAT64 gear_down_lamp(const ELEMENT_ICON_RECORD* down_lamp, std::int32_t& gear_up) {
    const FLOAT64 position = down_lamp->source_var.var_value.n;
    gear_up = position < gear_up_below ? 1 : 0;
    return image::lamp(position > gear_down_above || gear.lamp_test_on != 0);
}

// The left down lamp also ends the lamp test, after showing it itself.
FLOAT64 FSAPI left_gear_down_update(ELEMENT_ICON_RECORD* down_lamp) {
    const FLOAT64 shown = gear_down_lamp(down_lamp, gear.left_gear_up);
    if (gauge::lookup(tick_count_var) > gear.lamp_test_end_tick) gear.lamp_test_on = 0;
    return shown;
}

FLOAT64 FSAPI centre_gear_down_update(ELEMENT_ICON_RECORD* down_lamp) {
    return gear_down_lamp(down_lamp, gear.centre_gear_up);
}

FLOAT64 FSAPI right_gear_down_update(ELEMENT_ICON_RECORD* down_lamp) {
    return gear_down_lamp(down_lamp, gear.right_gear_up);
}

template <std::int32_t GearIndicatorState::*GearUp>
FLOAT64 FSAPI gear_up_update(ELEMENT_ICON_RECORD*) {
    return image::lamp(gear.*GearUp == 1 || gear.lamp_test_on != 0);
}

FLOAT64 FSAPI test_only_update(ELEMENT_ICON_RECORD*) { return image::lamp(gear.lamp_test_on != 0); }

// Held down, the button keeps pushing the end of the test further out.
std::int32_t FSAPI lamp_test_button(PIXPOINT*, std::uint32_t) {
    const FLOAT64 tick = gauge::lookup(tick_count_var);
    gear.lamp_test_on = 1;
    gear.lamp_test_end_tick = tick + lamp_test_ticks;
    return 1;
}

extern ELEMENT_ICON_RECORD panel;
extern ELEMENT_ICON_RECORD left_down_lamp;
extern ELEMENT_ICON_RECORD centre_down_lamp;
extern ELEMENT_ICON_RECORD right_down_lamp;
extern ELEMENT_ICON_RECORD left_up_lamp;
extern ELEMENT_ICON_RECORD centre_up_lamp;
extern ELEMENT_ICON_RECORD right_up_lamp;
extern ELEMENT_ICON_RECORD gear_warning_lamp;
extern ELEMENT_ICON_RECORD flap_warning_lamp;
extern ELEMENT_ICON_RECORD third_warning_lamp;

ELEMENT_STATIC_IMAGE_RECORD background = gauge::static_image({
    .gauge = &gear_indicator_gauge, .bitmap = 4800, .position = {0, 0}, .flags = image::erased,
    .next = gauge::children<panel>});

ELEMENT_ICON_RECORD panel = gauge::icon({
    .gauge = &gear_indicator_gauge, .bitmap = 4805, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<left_down_lamp>});

ELEMENT_ICON_RECORD left_down_lamp = gauge::icon({
    .gauge = &gear_indicator_gauge, .bitmap = 4837, .position = {59, 54}, .flags = image::bright,
    .next = gauge::children<centre_down_lamp>, .source = token::gear_left_position_frac16383,
    .update = left_gear_down_update});

ELEMENT_ICON_RECORD centre_down_lamp = gauge::icon({
    .gauge = &gear_indicator_gauge, .bitmap = 4837, .position = {85, 41}, .flags = image::bright,
    .next = gauge::children<right_down_lamp>, .source = token::gear_centre_position_frac16383,
    .update = centre_gear_down_update});

ELEMENT_ICON_RECORD right_down_lamp = gauge::icon({
    .gauge = &gear_indicator_gauge, .bitmap = 4837, .position = {112, 54}, .flags = image::bright,
    .next = gauge::children<left_up_lamp>, .source = token::gear_right_position_frac16383,
    .update = right_gear_down_update});

ELEMENT_ICON_RECORD left_up_lamp = gauge::icon({
    .gauge = &gear_indicator_gauge, .bitmap = 4853, .position = {56, 29}, .flags = image::bright,
    .next = gauge::children<centre_up_lamp>, .update = gear_up_update<&GearIndicatorState::left_gear_up>});

ELEMENT_ICON_RECORD centre_up_lamp = gauge::icon({
    .gauge = &gear_indicator_gauge, .bitmap = 4848, .position = {85, 14}, .flags = image::bright,
    .next = gauge::children<right_up_lamp>, .update = gear_up_update<&GearIndicatorState::centre_gear_up>});

ELEMENT_ICON_RECORD right_up_lamp = gauge::icon({
    .gauge = &gear_indicator_gauge, .bitmap = 4853, .position = {109, 29}, .flags = image::bright,
    .next = gauge::children<gear_warning_lamp>, .update = gear_up_update<&GearIndicatorState::right_gear_up>});

ELEMENT_ICON_RECORD gear_warning_lamp = gauge::icon({
    .gauge = &gear_indicator_gauge, .bitmap = 4816, .position = {11, 26}, .flags = image::bright,
    .next = gauge::children<flap_warning_lamp>, .update = test_only_update});

ELEMENT_ICON_RECORD flap_warning_lamp = gauge::icon({
    .gauge = &gear_indicator_gauge, .bitmap = 4821, .position = {130, 26}, .flags = image::bright,
    .next = gauge::children<third_warning_lamp>, .update = test_only_update});

ELEMENT_ICON_RECORD third_warning_lamp = gauge::icon({
    .gauge = &gear_indicator_gauge, .bitmap = 4832, .position = {130, 55}, .flags = image::bright,
    .update = test_only_update});

MOUSERECT mouse[] = {
    gauge::mouse_parent(),
    gauge::mouse_child({71, 61, 36, 36}, CURSOR_HAND, MOUSE_LEFTSINGLE_REPEAT, lamp_test_button),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

}  // namespace

GAUGEHDR gear_indicator_gauge = gauge::gauge_header({
    .name = "GearInd", .elements = gauge::children<background>, .mouse = mouse,
    .callback = idle_gauge_callback, .lifecycle = lifecycle});

}  // namespace jetgauges
