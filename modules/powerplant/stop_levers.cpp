// The engine stop levers ("STOP_Kran": LEFT for engine 1, RIGHT for
// engine 2) and the strip along the panel's top edge that closes the
// start panel's window. A closed lever keeps cutting its engine's fuel on
// every update, except while a short-cycle start runs.
#include "powerplant.h"

namespace powerplant {
namespace {

constexpr std::uint32_t panel_window_ident = 10002;

// The stop levers: 0 closed (cutting the engine's fuel), 1 open.
struct StopLeversState {
    std::int32_t stop_lever_1 = 0;
    std::int32_t stop_lever_2 = 0;
};
constinit StopLeversState levers{};

template <std::int32_t StopLeversState::*Lever, std::uint32_t CutOffKey>
FLOAT64 FSAPI stop_lever_update(ELEMENT_ICON_RECORD*) {
    const bool cutting = shared.start_running == 0 || shared.start_mode_switch == full_start_mode;
    if (levers.*Lever == 0 && cutting) gauge::send_key_event(CutOffKey, 0);
    return levers.*Lever;
}

template <std::int32_t StopLeversState::*Lever>
std::int32_t FSAPI stop_lever_click(PIXPOINT*, std::uint32_t) {
    levers.*Lever = 1 - levers.*Lever;
    play_sound(cover_close_sound);
    return 0;
}

std::int32_t FSAPI close_window_strip(PIXPOINT*, std::uint32_t) {
    play_sound(switch_click_sound);
    gauge::panels().close_panel_window(panel_window_ident);
    return 0;
}

extern ELEMENT_ICON_RECORD stop_lever_1_icon;
extern ELEMENT_ICON_RECORD stop_lever_2_icon;

ELEMENT_STATIC_IMAGE_RECORD stop_levers_plate = gauge::static_image({
    .gauge = &stop_levers_gauge, .bitmap = 4752, .position = {0, 0}, .flags = image::transparent,
    .next = gauge::children<stop_lever_1_icon>});

ELEMENT_ICON_RECORD stop_lever_1_icon = gauge::icon({
    .gauge = &stop_levers_gauge, .bitmap = 4864, .position = {0, 0}, .flags = image::erased,
    .next = gauge::children<stop_lever_2_icon>, .images = 2,
    .update = stop_lever_update<&StopLeversState::stop_lever_1, key::engine_1_fuel_cutoff>});

ELEMENT_ICON_RECORD stop_lever_2_icon = gauge::icon({
    .gauge = &stop_levers_gauge, .bitmap = 4880, .position = {0, 0}, .flags = image::erased, .images = 2,
    .update = stop_lever_update<&StopLeversState::stop_lever_2, key::engine_2_fuel_cutoff>});

MOUSERECT stop_levers_mouse[] = {
    gauge::mouse_parent(),
    gauge::mouse_child({19, 41, 91, 56}, CURSOR_HAND, MOUSE_LEFTSINGLE,
                       stop_lever_click<&StopLeversState::stop_lever_1>),
    gauge::mouse_child({113, 50, 55, 50}, CURSOR_HAND, MOUSE_LEFTSINGLE,
                       stop_lever_click<&StopLeversState::stop_lever_2>),
    gauge::mouse_child({96, 0, 72, 17}, CURSOR_HAND, MOUSE_LEFTSINGLE, close_window_strip),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

}  // namespace

GAUGEHDR stop_levers_gauge = gauge::gauge_header({
    .name = "STOP_Kran", .elements = gauge::children<stop_levers_plate>, .mouse = stop_levers_mouse,
    .width_mm = 168, .lifecycle = lifecycle});

}  // namespace powerplant
