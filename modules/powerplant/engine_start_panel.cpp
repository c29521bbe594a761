// The engine start panel ("Panel_Zapuska") and its circuit breaker
// ("AZS_Zapusk"). A press of the start button, with power and the breaker
// on, starts a timed sequence for the selected engine: while it runs the
// light AUTOMATIC ON is lit and the sequence sends the engine's fuel and
// starter events at fixed tick offsets from the press, for as long as the
// mode switch and the engine selector stay where they were. The light's
// update is the sequence's engine, and it also decides whether the module
// is powered. The panel's gauge callback loads and releases the switch
// sounds.
#include "powerplant.h"

namespace powerplant {

constinit ModuleState shared{};

namespace {

// Three-position switches: the two ends and the centre, where the lever
// painted on the panel shows.
constexpr FLOAT64 switch_centre = -1;
constexpr FLOAT64 short_cycle_mode = 0;  // lever up
constexpr FLOAT64 engine_1_selected = 0;  // lever left
constexpr FLOAT64 engine_2_selected = 1;  // lever right

// The supply must stand strictly above this for the panel to work.
constexpr FLOAT64 supply_threshold = 17;

constexpr FLOAT64 button_light_ticks = 10;

// The sequence's marks after the accepted press, in ticks.
constexpr FLOAT64 fuel_on_after_ticks = 80;
constexpr FLOAT64 short_cycle_ticks = 540;
constexpr FLOAT64 last_phase_after_ticks = 650;
constexpr FLOAT64 full_start_ticks = 756;
// The short cycle opens the fuel this long after the 80 mark, and closes
// it this long before its end.
constexpr FLOAT64 short_cycle_fuel_delay_ticks = 90;
constexpr FLOAT64 short_cycle_cut_off_lead_ticks = 180;

constexpr std::uint32_t panel_window_ident = 10002;

struct engine_keys {
    std::uint32_t fuel_on;
    std::uint32_t fuel_cut_off;
    std::uint32_t full_start;
    std::uint32_t last_phase;
};

constexpr engine_keys engine_1_keys = {key::engine_1_fuel_on, key::engine_1_fuel_cutoff, key::engine_1_starter_engage,
                                       key::engine_1_starter_release};
constexpr engine_keys engine_2_keys = {key::engine_2_fuel_on, key::engine_2_fuel_cutoff, key::engine_2_starter_engage,
                                       key::engine_2_starter_release};

MODULE_VAR tick_count_var = gauge::token_var(token::tick_count);
MODULE_VAR supply_var = gauge::token_var(token::bus_volts);

// The start panel's own state: its engine selector and breaker, the marks
// of the running sequence and the buttons' lights.
struct StartPanelState {
    FLOAT64 engine_selector = -1;
    FLOAT64 start_mark_80 = 0;
    FLOAT64 start_mark_540 = 0;
    FLOAT64 start_mark_650 = 0;
    FLOAT64 start_mark_756 = 0;
    FLOAT64 start_button_lamp = -1;
    FLOAT64 stop_button_lamp = -1;
    FLOAT64 start_button_lamp_until = 0;
    FLOAT64 stop_button_lamp_until = 0;
    std::int32_t start_breaker = 0;
};
constinit StartPanelState panel{};

const engine_keys* selected_engine_keys() {
    if (panel.engine_selector == engine_1_selected) return &engine_1_keys;
    if (panel.engine_selector == engine_2_selected) return &engine_2_keys;
    return nullptr;
}

// A click on one end of a three-position switch moves its lever one step
// towards that end, through the centre.
FLOAT64 step_towards(FLOAT64 position, FLOAT64 end) {
    if (position == end) return end;
    if (position == switch_centre) return end;
    return switch_centre;
}

// --- the sequence ---

void full_start_step(FLOAT64 tick, const engine_keys& keys) {
    if (tick > panel.start_mark_80) {
        gauge::send_key_event(keys.fuel_on, 0);
        gauge::send_key_event(keys.full_start, 0);
    }
    if (tick > panel.start_mark_650) gauge::send_key_event(keys.last_phase, 0);
}

void short_cycle_step(FLOAT64 tick, const engine_keys& keys) {
    if (panel.start_mark_80 + short_cycle_fuel_delay_ticks < tick &&
        tick < panel.start_mark_540 - short_cycle_fuel_delay_ticks) {
        gauge::send_key_event(keys.fuel_on, 0);
    } else if (tick > panel.start_mark_540 - short_cycle_cut_off_lead_ticks) {
        gauge::send_key_event(keys.fuel_cut_off, 0);
        gauge::send_key_event(keys.last_phase, 0);
    }
}

// The light AUTOMATIC ON: decides the supply, runs the sequence, and is
// lit while it runs.
FLOAT64 FSAPI start_sequence_update(ELEMENT_ICON_RECORD*) {
    const FLOAT64 tick = gauge::lookup(tick_count_var);
    shared.supply_on = gauge::lookup(supply_var) > supply_threshold ? 1 : 0;
    const engine_keys* keys = selected_engine_keys();
    const bool may_run = shared.supply_on == 1 && shared.start_running == 1 && keys != nullptr;
    if (may_run && shared.start_mode_switch == full_start_mode && tick < panel.start_mark_756) {
        full_start_step(gauge::lookup(tick_count_var), *keys);
        return image::lamp_lit;
    }
    if (may_run && shared.start_mode_switch == short_cycle_mode && tick < panel.start_mark_540) {
        short_cycle_step(gauge::lookup(tick_count_var), *keys);
        return image::lamp_lit;
    }
    shared.start_running = 0;
    return image::lamp_dark;
}

// A button's light stays lit for a short while after each press.
template <FLOAT64 StartPanelState::*Lamp, FLOAT64 StartPanelState::*LitUntil>
FLOAT64 FSAPI button_light_update(ELEMENT_ICON_RECORD*) {
    const FLOAT64 lamp = panel.*Lamp;
    if (gauge::lookup(tick_count_var) > panel.*LitUntil) {
        panel.*Lamp = image::lamp_dark;
        return image::lamp_dark;
    }
    return lamp;
}

FLOAT64 FSAPI engine_selector_update(ELEMENT_ICON_RECORD*) { return panel.engine_selector; }
FLOAT64 FSAPI start_mode_switch_update(ELEMENT_ICON_RECORD*) { return shared.start_mode_switch; }
FLOAT64 FSAPI start_breaker_update(ELEMENT_ICON_RECORD*) { return panel.start_breaker; }

// --- buttons and switches ---

std::int32_t FSAPI start_button_press(PIXPOINT*, std::uint32_t) {
    panel.start_button_lamp = image::lamp_lit;
    const FLOAT64 tick = gauge::lookup(tick_count_var);
    play_sound(switch_click_sound);
    panel.start_button_lamp_until = tick + button_light_ticks;
    if (shared.supply_on == 1 && panel.start_breaker == 1 && shared.start_running == 0) {
        shared.start_running = 1;
        const FLOAT64 pressed = gauge::lookup(tick_count_var);
        panel.start_mark_756 = pressed + full_start_ticks;
        panel.start_mark_540 = pressed + short_cycle_ticks;
        panel.start_mark_80 = pressed + fuel_on_after_ticks;
        panel.start_mark_650 = pressed + last_phase_after_ticks;
    }
    return 0;
}

// Aborting a run cuts the selected engine's fuel once.
std::int32_t FSAPI stop_button_press(PIXPOINT*, std::uint32_t) {
    panel.stop_button_lamp = image::lamp_lit;
    const FLOAT64 tick = gauge::lookup(tick_count_var);
    play_sound(switch_click_sound);
    panel.stop_button_lamp_until = tick + button_light_ticks;
    if (shared.start_running == 1) {
        shared.start_running = 0;
        if (const engine_keys* keys = selected_engine_keys()) gauge::send_key_event(keys->fuel_cut_off, 0);
    }
    return 0;
}

std::int32_t FSAPI engine_selector_left(PIXPOINT*, std::uint32_t) {
    play_sound(switch_click_sound);
    panel.engine_selector = step_towards(panel.engine_selector, engine_1_selected);
    return 0;
}

std::int32_t FSAPI engine_selector_right(PIXPOINT*, std::uint32_t) {
    play_sound(switch_click_sound);
    panel.engine_selector = step_towards(panel.engine_selector, engine_2_selected);
    return 0;
}

std::int32_t FSAPI engine_selector_middle(PIXPOINT*, std::uint32_t) {
    play_sound(switch_click_sound);
    panel.engine_selector = switch_centre;
    return 0;
}

std::int32_t FSAPI start_mode_switch_top(PIXPOINT*, std::uint32_t) {
    play_sound(switch_click_sound);
    shared.start_mode_switch = step_towards(shared.start_mode_switch, short_cycle_mode);
    return 0;
}

std::int32_t FSAPI start_mode_switch_middle(PIXPOINT*, std::uint32_t) {
    play_sound(switch_click_sound);
    shared.start_mode_switch = switch_centre;
    return 0;
}

std::int32_t FSAPI start_mode_switch_bottom(PIXPOINT*, std::uint32_t) {
    play_sound(switch_click_sound);
    shared.start_mode_switch = step_towards(shared.start_mode_switch, full_start_mode);
    return 0;
}

std::int32_t FSAPI panel_window_area(PIXPOINT*, std::uint32_t) {
    play_sound(switch_click_sound);
    gauge::host::panel_window_toggle(panel_window_ident);
    return 0;
}

std::int32_t FSAPI start_breaker_click(PIXPOINT*, std::uint32_t) {
    panel.start_breaker = 1 - panel.start_breaker;
    play_sound(switch_click_sound);
    return 0;
}

// The sounds come with the panel and go with it; the start state stays.
void FSAPI start_panel_callback(GAUGEHDR*, std::int32_t service_id, std::uint32_t extra) {
    if (service_id == PANEL_SERVICE_PRE_INSTALL) load_switch_sounds(extra);
    if (service_id == PANEL_SERVICE_PRE_KILL) release_switch_sounds();
}

// --- "Panel_Zapuska" ---

extern ELEMENT_ICON_RECORD start_panel_lit;
extern ELEMENT_ICON_RECORD start_button_light;
extern ELEMENT_ICON_RECORD stop_button_light;
extern ELEMENT_ICON_RECORD automatic_on_light;
extern ELEMENT_ICON_RECORD engine_selector_lever;
extern ELEMENT_ICON_RECORD start_mode_switch_lever;

ELEMENT_STATIC_IMAGE_RECORD start_panel_picture = gauge::static_image({
    .gauge = &start_panel_gauge, .bitmap = 4496, .position = {0, 0}, .flags = image::transparent,
    .next = gauge::children<start_panel_lit>});

ELEMENT_ICON_RECORD start_panel_lit = gauge::icon({
    .gauge = &start_panel_gauge, .bitmap = 4608, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<start_button_light, stop_button_light, automatic_on_light, engine_selector_lever,
                            start_mode_switch_lever>});

ELEMENT_ICON_RECORD start_button_light = gauge::icon({
    .gauge = &start_panel_gauge, .bitmap = 4624, .position = {95, 201}, .flags = image::erased,
    .update = button_light_update<&StartPanelState::start_button_lamp, &StartPanelState::start_button_lamp_until>});

ELEMENT_ICON_RECORD stop_button_light = gauge::icon({
    .gauge = &start_panel_gauge, .bitmap = 4640, .position = {177, 202}, .flags = image::erased,
    .update = button_light_update<&StartPanelState::stop_button_lamp, &StartPanelState::stop_button_lamp_until>});

ELEMENT_ICON_RECORD automatic_on_light = gauge::icon({
    .gauge = &start_panel_gauge, .bitmap = 4656, .position = {95, 74}, .flags = image::erased,
    .update = start_sequence_update});

// 4672 lever left, 4673 lever right.
ELEMENT_ICON_RECORD engine_selector_lever = gauge::icon({
    .gauge = &start_panel_gauge, .bitmap = 4672, .position = {79, 164}, .flags = image::erased, .images = 2,
    .update = engine_selector_update});

// 4688 lever up, 4689 lever down.
ELEMENT_ICON_RECORD start_mode_switch_lever = gauge::icon({
    .gauge = &start_panel_gauge, .bitmap = 4688, .position = {37, 190}, .flags = image::erased, .images = 2,
    .update = start_mode_switch_update});

MOUSERECT start_panel_mouse[] = {
    gauge::mouse_parent(),
    gauge::mouse_child({96, 202, 55, 55}, CURSOR_HAND, MOUSE_LEFTSINGLE_REPEAT, start_button_press),
    gauge::mouse_child({178, 202, 55, 55}, CURSOR_HAND, MOUSE_LEFTSINGLE_REPEAT, stop_button_press),
    gauge::mouse_child({80, 165, 30, 20}, CURSOR_HAND, MOUSE_LEFTSINGLE, engine_selector_left),
    gauge::mouse_child({140, 165, 30, 20}, CURSOR_HAND, MOUSE_LEFTSINGLE, engine_selector_right),
    gauge::mouse_child({112, 165, 28, 20}, CURSOR_HAND, MOUSE_LEFTSINGLE, engine_selector_middle),
    gauge::mouse_child({36, 191, 22, 30}, CURSOR_HAND, MOUSE_LEFTSINGLE, start_mode_switch_top),
    gauge::mouse_child({36, 219, 22, 32}, CURSOR_HAND, MOUSE_LEFTSINGLE, start_mode_switch_middle),
    gauge::mouse_child({36, 251, 22, 30}, CURSOR_HAND, MOUSE_LEFTSINGLE, start_mode_switch_bottom),
    gauge::mouse_child({180, 29, 67, 111}, CURSOR_HAND, MOUSE_LEFTSINGLE, panel_window_area),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

// --- "AZS_Zapusk" ---

extern ELEMENT_ICON_RECORD start_breaker_lever;
extern ELEMENT_ICON_RECORD start_breaker_lever_lit;

ELEMENT_STATIC_IMAGE_RECORD start_breaker_plate = gauge::static_image({
    .gauge = &start_breaker_gauge, .bitmap = 4112, .position = {0, 0}, .flags = image::transparent,
    .next = gauge::children<start_breaker_lever>});

ELEMENT_ICON_RECORD start_breaker_lever = gauge::icon({
    .gauge = &start_breaker_gauge, .bitmap = 4129, .position = {0, 0}, .flags = image::erased,
    .next = gauge::children<start_breaker_lever_lit>, .images = 2, .update = start_breaker_update});

ELEMENT_ICON_RECORD start_breaker_lever_lit = gauge::icon({
    .gauge = &start_breaker_gauge, .bitmap = 4145, .position = {0, 0}, .flags = image::luminous, .images = 2,
    .update = start_breaker_update});

MOUSERECT start_breaker_mouse[] = {
    gauge::mouse_parent(),
    gauge::mouse_child({0, 0, 49, 113}, CURSOR_HAND, MOUSE_LEFTSINGLE, start_breaker_click),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

}  // namespace

GAUGEHDR start_panel_gauge = gauge::gauge_header({
    .name = "Panel_Zapuska", .elements = gauge::children<start_panel_picture>, .mouse = start_panel_mouse,
    .width_mm = 252, .callback = start_panel_callback, .lifecycle = lifecycle});

GAUGEHDR start_breaker_gauge = gauge::gauge_header({
    .name = "AZS_Zapusk", .elements = gauge::children<start_breaker_plate>, .mouse = start_breaker_mouse,
    .width_mm = 46, .lifecycle = lifecycle});

}  // namespace powerplant
