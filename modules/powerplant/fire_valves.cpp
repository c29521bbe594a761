// The engines' fuel valve switches under their red hinged guards
// ("Fire_Kran1", "Fire_Kran2"). A closed valve keeps cutting its engine's
// fuel on every update. The switch moves only with its guard open; a right
// click on the guard opens or closes it, and closing it leaves the switch
// where it is.
#include "powerplant.h"

namespace powerplant {
namespace {

// The valve switches (1 open) and their guards (1 open).
struct FireValvesState {
    // Both valves start closed, so the cut-off events go out from the first update until the pilot
    // opens the guard and then the switch.
    std::int32_t fire_valve_1 = 0;
    std::int32_t fire_valve_2 = 0;
    std::int32_t fire_cover_1 = 0;
    std::int32_t fire_cover_2 = 0;
};
// One object serves both gauges; the templates below pick the engine's fields through member
// pointers. constinit has it set before any code runs, so no callback can meet unset values.
constinit FireValvesState valves{};

// Sending the event at each update, not once at the click, lets a closed valve win over a fuel-on
// event sent elsewhere, such as by the start sequence. Opening the valve sends nothing: it ends
// the cutting, and the fuel must be turned on by other means.
template <std::int32_t FireValvesState::*Valve, std::uint32_t CutOffKey>
FLOAT64 FSAPI valve_update(ELEMENT_ICON_RECORD*) {
    if (valves.*Valve == 0) gauge::send_key_event(CutOffKey, 0);
    return valves.*Valve;
}

template <std::int32_t FireValvesState::*Cover>
FLOAT64 FSAPI cover_update(ELEMENT_ICON_RECORD*) {
    return valves.*Cover;
}

// A click with the guard closed changes nothing and makes no sound. Otherwise 1 - value swaps the
// state: 0 gives 1 and 1 gives 0, so the field stays a valid image number.
template <std::int32_t FireValvesState::*Valve, std::int32_t FireValvesState::*Cover>
std::int32_t FSAPI valve_click(PIXPOINT*, std::uint32_t) {
    if (valves.*Cover == 1) {
        valves.*Valve = 1 - valves.*Valve;
        play_sound(switch_click_sound);
    }
    return 0;
}

// Writes the guard's field alone, which is why the valve keeps its position under a closed guard.
// The two branches exist for the different sounds.
template <std::int32_t FireValvesState::*Cover>
std::int32_t FSAPI cover_click(PIXPOINT*, std::uint32_t) {
    if (valves.*Cover == 0) {
        valves.*Cover = 1;
        play_sound(cover_open_sound);
    } else {
        valves.*Cover = 0;
        play_sound(cover_close_sound);
    }
    return 0;
}

// --- "Fire_Kran1" ---

extern ELEMENT_ICON_RECORD valve_1_switch;
// The guard comes after the switch in the chain, so it is drawn over it.
extern ELEMENT_ICON_RECORD valve_1_cover;

ELEMENT_STATIC_IMAGE_RECORD valve_1_plate = gauge::static_image({
    .gauge = &fire_valve_1_gauge, .bitmap = 4704, .position = {0, 0}, .flags = image::transparent,
    .next = gauge::children<valve_1_switch>});

// 4720 switch down, 4721 switch up.
ELEMENT_ICON_RECORD valve_1_switch = gauge::icon({
    .gauge = &fire_valve_1_gauge, .bitmap = 4720, .position = {0, 0}, .flags = image::erased,
    .next = gauge::children<valve_1_cover>, .images = 2,
    .update = valve_update<&FireValvesState::fire_valve_1, key::engine_1_fuel_cutoff>});

// 4736 guard closed, 4737 guard open.
ELEMENT_ICON_RECORD valve_1_cover = gauge::icon({
    .gauge = &fire_valve_1_gauge, .bitmap = 4736, .position = {0, 0}, .flags = image::luminous, .images = 2,
    .update = cover_update<&FireValvesState::fire_cover_1>});

// The areas meet at y = 60 without overlapping: the guard's covers 0 to 60 and the switch's 60 to
// 224, as 60 + 164 = 224. They also answer to different buttons, right for the guard and left for
// the switch.
MOUSERECT valve_1_mouse[] = {
    gauge::mouse_parent(),
    gauge::mouse_child({0, 60, 97, 164}, CURSOR_HAND, MOUSE_LEFTSINGLE,
                       valve_click<&FireValvesState::fire_valve_1, &FireValvesState::fire_cover_1>),
    gauge::mouse_child({0, 0, 97, 60}, CURSOR_UPARROW, MOUSE_RIGHTSINGLE, cover_click<&FireValvesState::fire_cover_1>),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

// --- "Fire_Kran2" ---

extern ELEMENT_ICON_RECORD valve_2_switch;
extern ELEMENT_ICON_RECORD valve_2_cover;

ELEMENT_STATIC_IMAGE_RECORD valve_2_plate = gauge::static_image({
    .gauge = &fire_valve_2_gauge, .bitmap = 4704, .position = {0, 0}, .flags = image::transparent,
    .next = gauge::children<valve_2_switch>});

// Drawing this icon is what cuts engine 2's fuel, since the event is sent from its update. The
// valve field and the key must name the same engine.
ELEMENT_ICON_RECORD valve_2_switch = gauge::icon({
    .gauge = &fire_valve_2_gauge, .bitmap = 4720, .position = {0, 0}, .flags = image::erased,
    .next = gauge::children<valve_2_cover>, .images = 2,
    .update = valve_update<&FireValvesState::fire_valve_2, key::engine_2_fuel_cutoff>});

ELEMENT_ICON_RECORD valve_2_cover = gauge::icon({
    .gauge = &fire_valve_2_gauge, .bitmap = 4736, .position = {0, 0}, .flags = image::luminous, .images = 2,
    .update = cover_update<&FireValvesState::fire_cover_2>});

// Both handlers take the guard field of valve 2; naming guard 1 here would let the other gauge's
// guard unlock this switch.
MOUSERECT valve_2_mouse[] = {
    gauge::mouse_parent(),
    gauge::mouse_child({0, 60, 97, 164}, CURSOR_HAND, MOUSE_LEFTSINGLE,
                       valve_click<&FireValvesState::fire_valve_2, &FireValvesState::fire_cover_2>),
    gauge::mouse_child({0, 0, 97, 60}, CURSOR_UPARROW, MOUSE_RIGHTSINGLE, cover_click<&FireValvesState::fire_cover_2>),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

}  // namespace

GAUGEHDR fire_valve_1_gauge = gauge::gauge_header({
    .name = "Fire_Kran1", .elements = gauge::children<valve_1_plate>, .mouse = valve_1_mouse, .width_mm = 97,
    .lifecycle = lifecycle});

GAUGEHDR fire_valve_2_gauge = gauge::gauge_header({
    .name = "Fire_Kran2", .elements = gauge::children<valve_2_plate>, .mouse = valve_2_mouse, .width_mm = 97,
    .lifecycle = lifecycle});

}  // namespace powerplant
