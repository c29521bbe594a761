// "Switch_Center_Tank", "Switch_Left_Tank", "Switch_Right_Tank": the pump
// switches of the feed tank and the two side tanks. A pump switched on
// delivers 54 ticks later; switching the feed-tank pump on also opens the
// fuel to both engines.
#include "fuelsystem.h"

namespace fuelsystem {

// The module's one definition of the tick count. The pump lights read the same variable, so the
// ready ticks stored by the clicks below and the ticks they are compared with come from one clock.
MODULE_VAR tick_count_var = gauge::token_var(token::tick_count);

namespace {

// The comparison in the pump lights is strict: a pump switched on at tick 1000 gets ready tick
// 1054 and counts as delivering from 1055. Only the lights wait for this; the feed selection
// ignores it.
constexpr FLOAT64 pump_delay_ticks = 54;

// The switch value, 0 or 1, picks one of the lever's two images.
FLOAT64 FSAPI center_switch_update(ELEMENT_ICON_RECORD*) { return shared.center_pump_switch; }
FLOAT64 FSAPI left_switch_update(ELEMENT_ICON_RECORD*) { return shared.left_pump_switch; }
FLOAT64 FSAPI right_switch_update(ELEMENT_ICON_RECORD*) { return shared.right_pump_switch; }

std::int32_t FSAPI center_switch_click(PIXPOINT*, std::uint32_t) {
    // This flips between 0 and 1 only while the value is one of those two; anything else would
    // never match the tests for 1.
    shared.center_pump_switch = 1 - shared.center_pump_switch;
    const FLOAT64 tick = gauge::lookup(tick_count_var);
    shared.click_pending = 1;
    // Switching off sends nothing from here: the next feed selection of "Tablo-FuelPump" sees the
    // 0 and sends both cutoffs. The old ready tick may stay, as the light tests the switch first.
    if (shared.center_pump_switch == 1) {
        shared.center_pump_ready_tick = tick + pump_delay_ticks;
        // Sent once per switching on, after the switch already reads 1; while it reads 0, the feed
        // selection cuts both engines on every frame.
        gauge::send_key_event(key::engine_1_fuel_on, 0);
        gauge::send_key_event(key::engine_2_fuel_on, 0);
    }
    return 0;
}

// Takes references so that one routine changes the shared switch and ready tick of either side.
// Unlike the feed-tank switch it sends no engine events.
void toggle_side_pump(std::int32_t& pump_switch, FLOAT64& ready_tick) {
    pump_switch = 1 - pump_switch;
    shared.click_pending = 1;
    const FLOAT64 tick = gauge::lookup(tick_count_var);
    // Each switching on starts the delay afresh, even after a brief off.
    if (pump_switch == 1) ready_tick = tick + pump_delay_ticks;
}

std::int32_t FSAPI left_switch_click(PIXPOINT*, std::uint32_t) {
    toggle_side_pump(shared.left_pump_switch, shared.left_pump_ready_tick);
    return 0;
}

std::int32_t FSAPI right_switch_click(PIXPOINT*, std::uint32_t) {
    toggle_side_pump(shared.right_pump_switch, shared.right_pump_ready_tick);
    return 0;
}

// The three switches share their layout: panel, then the lever (down is
// off, up is on).
constexpr std::uint32_t switch_panel_bitmap = 4181;
constexpr std::uint32_t switch_lever_bitmap = 4183;
constexpr gauge::Box switch_box = {0, 0, 17, 65};
constexpr std::uint32_t switch_width_mm = 17;

// Declared ahead because each panel names its lever as the next element before the lever is
// defined.
extern ELEMENT_ICON_RECORD center_lever;
extern ELEMENT_ICON_RECORD left_lever;
extern ELEMENT_ICON_RECORD right_lever;

ELEMENT_STATIC_IMAGE_RECORD center_panel = gauge::static_image({
    .gauge = &center_pump_switch_gauge, .bitmap = switch_panel_bitmap, .position = {0, 0}, .flags = image::erased,
    .next = gauge::children<center_lever>});
ELEMENT_ICON_RECORD center_lever = gauge::icon({
    .gauge = &center_pump_switch_gauge, .bitmap = switch_lever_bitmap, .position = {0, 0}, .flags = image::erased,
    .images = 2, .update = center_switch_update});
// A single left press, without repeat, so holding the button toggles the pump once.
MOUSERECT center_mouse[] = {
    gauge::mouse_parent(),
    gauge::mouse_child(switch_box, CURSOR_HAND, MOUSE_LEFTSINGLE, center_switch_click),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

ELEMENT_STATIC_IMAGE_RECORD left_panel = gauge::static_image({
    .gauge = &left_pump_switch_gauge, .bitmap = switch_panel_bitmap, .position = {0, 0}, .flags = image::erased,
    .next = gauge::children<left_lever>});
ELEMENT_ICON_RECORD left_lever = gauge::icon({
    .gauge = &left_pump_switch_gauge, .bitmap = switch_lever_bitmap, .position = {0, 0}, .flags = image::erased,
    .images = 2, .update = left_switch_update});
MOUSERECT left_mouse[] = {
    gauge::mouse_parent(),
    gauge::mouse_child(switch_box, CURSOR_HAND, MOUSE_LEFTSINGLE, left_switch_click),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

ELEMENT_STATIC_IMAGE_RECORD right_panel = gauge::static_image({
    .gauge = &right_pump_switch_gauge, .bitmap = switch_panel_bitmap, .position = {0, 0}, .flags = image::erased,
    .next = gauge::children<right_lever>});
ELEMENT_ICON_RECORD right_lever = gauge::icon({
    .gauge = &right_pump_switch_gauge, .bitmap = switch_lever_bitmap, .position = {0, 0}, .flags = image::erased,
    .images = 2, .update = right_switch_update});
MOUSERECT right_mouse[] = {
    gauge::mouse_parent(),
    gauge::mouse_child(switch_box, CURSOR_HAND, MOUSE_LEFTSINGLE, right_switch_click),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

}  // namespace

// The headers stand outside the unnamed namespace because Linkage refers to them from another
// source file.
GAUGEHDR center_pump_switch_gauge = gauge::gauge_header({
    .name = "Switch_Center_Tank", .elements = gauge::children<center_panel>, .mouse = center_mouse,
    .width_mm = switch_width_mm, .lifecycle = lifecycle});

GAUGEHDR left_pump_switch_gauge = gauge::gauge_header({
    .name = "Switch_Left_Tank", .elements = gauge::children<left_panel>, .mouse = left_mouse,
    .width_mm = switch_width_mm, .lifecycle = lifecycle});

GAUGEHDR right_pump_switch_gauge = gauge::gauge_header({
    .name = "Switch_Right_Tank", .elements = gauge::children<right_panel>, .mouse = right_mouse,
    .width_mm = switch_width_mm, .callback = gauge::idle_gauge_callback, .lifecycle = lifecycle});

}  // namespace fuelsystem
