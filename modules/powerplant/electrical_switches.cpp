// The battery and generator switches ("Battery_Switch", "Gen1_Switch",
// "Gen2_Switch"). They keep no position of their own: each draws the
// simulator's own state and leaves the change to its key event.
#include "powerplant.h"

namespace powerplant {
namespace {

// These stand at namespace scope because their addresses are template arguments of switch_update
// below, and such an argument must name an object with static storage, not a local one.
MODULE_VAR battery_var = gauge::token_var(token::battery_master);
MODULE_VAR generator_1_var = gauge::token_var(token::generator_1_switch);
MODULE_VAR generator_2_var = gauge::token_var(token::generator_2_switch);

// The value read becomes the icon's image number: 0 shows the first of its two pictures and 1 the
// second. It is looked up again at each update, so a lever also follows a change made elsewhere,
// such as by a key press.
template <MODULE_VAR* State>
FLOAT64 FSAPI switch_update(ELEMENT_ICON_RECORD*) {
    return gauge::lookup(*State);
}

// The event is a toggle, so the handler need not know the present position and stores nothing. The
// lever moves when a later update reads the changed variable. The click sounds even if the
// simulator leaves its state as it was.
template <std::uint32_t ToggleKey>
std::int32_t FSAPI switch_click(PIXPOINT*, std::uint32_t) {
    play_sound(switch_click_sound);
    gauge::send_key_event(ToggleKey, 0);
    return 0;
}

// --- "Battery_Switch" ---

extern ELEMENT_ICON_RECORD battery_lever;
// Declared ahead because each record names its successor in .next before that successor is
// defined.
extern ELEMENT_ICON_RECORD battery_lever_lit;

// Start of the drawing chain: the gauge header names just this plate, and the lever and its lit
// picture are reached through .next. A record left out of the chain would not be drawn.
ELEMENT_STATIC_IMAGE_RECORD battery_plate = gauge::static_image({
    .gauge = &battery_switch_gauge, .bitmap = 4112, .position = {0, 0}, .flags = image::erased,
    .next = gauge::children<battery_lever>});

ELEMENT_ICON_RECORD battery_lever = gauge::icon({
    .gauge = &battery_switch_gauge, .bitmap = 4129, .position = {0, 0}, .flags = image::erased,
    .next = gauge::children<battery_lever_lit>, .images = 2, .update = switch_update<&battery_var>});

// Takes the same update as the unlit lever, so both pictures stand in the same position by day and
// by night. A different variable here would show two levers at once.
ELEMENT_ICON_RECORD battery_lever_lit = gauge::icon({
    .gauge = &battery_switch_gauge, .bitmap = 4145, .position = {0, 0}, .flags = image::luminous, .images = 2,
    .update = switch_update<&battery_var>});

// One area of 49 by 113 pixels from the top left corner takes the click. The array carries no
// length, so mouse_end must stay its last entry.
MOUSERECT battery_mouse[] = {
    gauge::mouse_parent(),
    gauge::mouse_child({0, 0, 49, 113}, CURSOR_HAND, MOUSE_LEFTSINGLE, switch_click<key::toggle_master_battery>),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

// --- "Gen1_Switch" ---

extern ELEMENT_ICON_RECORD generator_1_lever;
extern ELEMENT_ICON_RECORD generator_1_lever_lit;

ELEMENT_STATIC_IMAGE_RECORD generator_1_plate = gauge::static_image({
    .gauge = &generator_1_switch_gauge, .bitmap = 4112, .position = {0, 0}, .flags = image::erased,
    .next = gauge::children<generator_1_lever>});

// The generator levers use the same bitmap numbers as the battery's, so new artwork under 4129 or
// 4145 changes all three switches.
ELEMENT_ICON_RECORD generator_1_lever = gauge::icon({
    .gauge = &generator_1_switch_gauge, .bitmap = 4129, .position = {0, 0}, .flags = image::erased,
    .next = gauge::children<generator_1_lever_lit>, .images = 2, .update = switch_update<&generator_1_var>});

ELEMENT_ICON_RECORD generator_1_lever_lit = gauge::icon({
    .gauge = &generator_1_switch_gauge, .bitmap = 4145, .position = {0, 0}, .flags = image::luminous, .images = 2,
    .update = switch_update<&generator_1_var>});

// The key here must belong to the same generator as the variable the levers read, or a click would
// move the other switch.
MOUSERECT generator_1_mouse[] = {
    gauge::mouse_parent(),
    gauge::mouse_child({0, 0, 49, 113}, CURSOR_HAND, MOUSE_LEFTSINGLE, switch_click<key::toggle_generator_1_switch>),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

// --- "Gen2_Switch" ---

extern ELEMENT_ICON_RECORD generator_2_lever;
extern ELEMENT_ICON_RECORD generator_2_lever_lit;

ELEMENT_STATIC_IMAGE_RECORD generator_2_plate = gauge::static_image({
    .gauge = &generator_2_switch_gauge, .bitmap = 4112, .position = {0, 0}, .flags = image::erased,
    .next = gauge::children<generator_2_lever>});

ELEMENT_ICON_RECORD generator_2_lever = gauge::icon({
    .gauge = &generator_2_switch_gauge, .bitmap = 4129, .position = {0, 0}, .flags = image::erased,
    .next = gauge::children<generator_2_lever_lit>, .images = 2, .update = switch_update<&generator_2_var>});

ELEMENT_ICON_RECORD generator_2_lever_lit = gauge::icon({
    .gauge = &generator_2_switch_gauge, .bitmap = 4145, .position = {0, 0}, .flags = image::luminous, .images = 2,
    .update = switch_update<&generator_2_var>});

MOUSERECT generator_2_mouse[] = {
    gauge::mouse_parent(),
    gauge::mouse_child({0, 0, 49, 113}, CURSOR_HAND, MOUSE_LEFTSINGLE, switch_click<key::toggle_generator_2_switch>),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

}  // namespace

// Defined outside the unnamed namespace, since the records above already refer to it by the name
// that powerplant.h brings in.
GAUGEHDR battery_switch_gauge = gauge::gauge_header({
    .name = "Battery_Switch", .elements = gauge::children<battery_plate>, .mouse = battery_mouse, .width_mm = 49,
    .lifecycle = lifecycle});

GAUGEHDR generator_1_switch_gauge = gauge::gauge_header({
    .name = "Gen1_Switch", .elements = gauge::children<generator_1_plate>, .mouse = generator_1_mouse,
    .width_mm = 49, .lifecycle = lifecycle});

GAUGEHDR generator_2_switch_gauge = gauge::gauge_header({
    .name = "Gen2_Switch", .elements = gauge::children<generator_2_plate>, .mouse = generator_2_mouse,
    .width_mm = 49, .lifecycle = lifecycle});

}  // namespace powerplant
