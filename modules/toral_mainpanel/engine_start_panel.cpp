// The engine start panel: its artwork ("Panel_Startera"), the start/cranking
// mode switch painted in a fixed position ("Prekidac_Zapusk_Prokrut"), the
// left/right engine selector ("Prekidac_Odabira_Motora"), which only moves
// its own lever, and the starter switch ("Prekidac_Startera_Motora"), which
// engages the engine starter each time it is switched on.
#include "toral.h"

namespace toral {
namespace {

// The engine selector and the starter switch.
struct StartPanelState {
    // Takes only the values 0 and 1, since engine_select_click is its one writer, and serves
    // directly as the image number of the lever.
    std::int32_t engine_select_switch = 0;
    // Stays at 1 until the next click. It is not read back from the simulator, so the lever does
    // not spring back once an engine is running.
    std::int32_t starter_switch = 0;
};
// One instance serves both switches. constinit fixes its values at compile time, so a callback
// cannot meet it before it is set.
constinit StartPanelState start_panel{};

// The number returned picks the lever's image, so it has to stay within 0 and 1.
FLOAT64 FSAPI engine_select_update(ELEMENT_ICON_RECORD*) { return start_panel.engine_select_switch; }

std::int32_t FSAPI engine_select_click(PIXPOINT*, std::uint32_t) {
    // Successive clicks give 1, 0, 1; no key event goes out, so the choice stays inside this
    // struct.
    start_panel.engine_select_switch = start_panel.engine_select_switch == 0 ? 1 : 0;
    return 1;
}

FLOAT64 FSAPI starter_switch_update(ELEMENT_ICON_RECORD*) { return start_panel.starter_switch; }

// Switching on engages the starter; switching off sends nothing.
std::int32_t FSAPI starter_switch_click(PIXPOINT*, std::uint32_t) {
    // Only the step from 0 to 1 sends the event: three clicks in a row send it, send nothing, then
    // send it again.
    if (start_panel.starter_switch == 0) {
        start_panel.starter_switch = 1;
        // The engine selector is not consulted here, so the same event with value 0 goes out for
        // either lever position.
        gauge::send_key_event(key::engine_starter, 0);
    } else {
        start_panel.starter_switch = 0;
    }
    return 1;
}

// --- "Panel_Startera" ---

ELEMENT_STATIC_IMAGE_RECORD start_panel_picture = gauge::static_image({
    .gauge = &start_panel_gauge, .bitmap = 1150, .position = {0, 0}, .flags = image::luminous});

// No child area stands between the parent and its end, so a click on this picture reaches no
// callback.
MOUSERECT start_panel_mouse[] = {gauge::mouse_parent(), gauge::mouse_end_parent(), gauge::mouse_end()};

// --- "Prekidac_Odabira_Motora" ---

extern ELEMENT_ICON_RECORD engine_select_lever;

// Head of the element list. The lever follows as the next element and is therefore drawn over the
// plate; it needs the extern above because it is defined only afterwards.
ELEMENT_STATIC_IMAGE_RECORD engine_select_plate = gauge::static_image({
    .gauge = &engine_select_gauge, .bitmap = 3500, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<engine_select_lever>});

ELEMENT_ICON_RECORD engine_select_lever = gauge::icon({
    .gauge = &engine_select_gauge, .bitmap = 3600, .position = {0, 0}, .flags = image::luminous,
    .switch_type = switch_icon_mode, .images = 2, .update = engine_select_update});

// The tooltip text has no insert to fill, so its one argument carries no value callback.
MOUSE_TOOLTIP_ARGS engine_select_tooltip_args[] = {gauge::tooltip_arg(nullptr)};

// The click area covers 128 by 69 pixels from the top left corner, and a click anywhere in it
// toggles the lever, whichever side is hit.
MOUSERECT engine_select_mouse[] = {
    gauge::mouse_parent(),
    gauge::mouse_tooltip("Left/Right Engine Switch", engine_select_tooltip_args),
    gauge::mouse_child({0, 0, 128, 69}, CURSOR_HAND, MOUSE_LEFTSINGLE, engine_select_click),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

// --- "Prekidac_Zapusk_Prokrut" ---

ELEMENT_STATIC_IMAGE_RECORD start_mode_switch_picture = gauge::static_image({
    .gauge = &start_mode_switch_gauge, .bitmap = 3700, .position = {0, 0}, .flags = image::luminous});

// With no click area and no update callback, nothing can change the position this switch shows.
MOUSERECT start_mode_switch_mouse[] = {gauge::mouse_parent(), gauge::mouse_end_parent(), gauge::mouse_end()};

// --- "Prekidac_Startera_Motora" ---

extern ELEMENT_ICON_RECORD starter_switch_lever;

ELEMENT_STATIC_IMAGE_RECORD starter_switch_plate = gauge::static_image({
    .gauge = &starter_switch_gauge, .bitmap = 3800, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<starter_switch_lever>});

// Image 0 (3801) off, image 1 (3802) on.
ELEMENT_ICON_RECORD starter_switch_lever = gauge::icon({
    .gauge = &starter_switch_gauge, .bitmap = 3801, .position = {0, 0}, .flags = image::luminous,
    .switch_type = switch_icon_mode, .images = 2, .update = starter_switch_update});

MOUSE_TOOLTIP_ARGS starter_switch_tooltip_args[] = {gauge::tooltip_arg(nullptr)};

// MOUSE_LEFTSINGLE calls the handler once per press, so holding the button down does not flip the
// switch back and forth.
MOUSERECT starter_switch_mouse[] = {
    gauge::mouse_parent(),
    gauge::mouse_tooltip("Engine Starter Switch", starter_switch_tooltip_args),
    gauge::mouse_child({0, 0, 128, 114}, CURSOR_HAND, MOUSE_LEFTSINGLE, starter_switch_click),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

}  // namespace

// The headers stand outside the unnamed namespace because the module's Linkage takes their
// addresses.
GAUGEHDR start_panel_gauge = gauge::gauge_header({
    .name = "Panel_Startera", .elements = gauge::children<start_panel_picture>, .mouse = start_panel_mouse});

GAUGEHDR engine_select_gauge = gauge::gauge_header({
    .name = "Prekidac_Odabira_Motora", .elements = gauge::children<engine_select_plate>,
    .mouse = engine_select_mouse});

GAUGEHDR start_mode_switch_gauge = gauge::gauge_header({
    .name = "Prekidac_Zapusk_Prokrut", .elements = gauge::children<start_mode_switch_picture>,
    .mouse = start_mode_switch_mouse});

GAUGEHDR starter_switch_gauge = gauge::gauge_header({
    .name = "Prekidac_Startera_Motora", .elements = gauge::children<starter_switch_plate>,
    .mouse = starter_switch_mouse});

}  // namespace toral
