// "Acumulator_Switch" and "Generator_1_Switch": two-position toggle
// switches. Each keeps its own position, starting up (image 1), and sends
// its toggle key event on every click; neither reads the simulator's
// electrical state.
#include "veska.h"

namespace veska {
namespace {

// The two switches, 1 on.
struct SwitchesState {
    // Both fields hold only 0 or 1, because the value is also used as the image number of a
    // two-image icon.
    std::int32_t battery_switch_state = 1;
    std::int32_t generator_1_switch_state = 1;
};
constinit SwitchesState switches{};

// The callback signature has no room to say which switch is meant, so the field is chosen at
// compile time and each switch gets its own instance.
template <std::int32_t SwitchesState::*SwitchState>
FLOAT64 FSAPI switch_lever_update(ELEMENT_ICON_RECORD*) {
    return switches.*SwitchState;
}

// Field and key event are both template arguments, so a mouse entry must pair the field its lever
// shows with the matching key.
template <std::int32_t SwitchesState::*SwitchState, std::uint32_t ToggleKey>
std::int32_t FSAPI switch_click(PIXPOINT*, std::uint32_t) {
    // Zero becomes 1 and anything else becomes 0, so the result is a valid image number whatever
    // was there before.
    switches.*SwitchState = switches.*SwitchState == 0 ? 1 : 0;
    // The event asks for a toggle and carries 0 as its value, not the new position.
    gauge::send_key_event(ToggleKey, 0);
    return 1;
}

// --- "Acumulator_Switch" ---

extern ELEMENT_ICON_RECORD battery_switch_lever;

ELEMENT_STATIC_IMAGE_RECORD battery_switch_plate = gauge::static_image({
    .gauge = &battery_switch_gauge, .bitmap = 1330, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<battery_switch_lever>});

// The lever is drawn over the plate and reads the same field that the click handler below flips,
// so a click shows at the lever's next update.
ELEMENT_ICON_RECORD battery_switch_lever = gauge::icon({
    .gauge = &battery_switch_gauge, .bitmap = 1331, .position = {0, 0}, .flags = image::luminous,
    .switch_type = switch_icon_mode, .images = 2, .update = switch_lever_update<&SwitchesState::battery_switch_state>});

MOUSE_TOOLTIP_ARGS battery_switch_tooltip_args[] = {gauge::tooltip_arg(nullptr)};

MOUSERECT battery_switch_mouse[] = {
    gauge::mouse_parent(),
    gauge::mouse_tooltip("Acumulator Switch", battery_switch_tooltip_args),
    gauge::mouse_child({0, 0, 80, 256}, CURSOR_HAND, MOUSE_LEFTSINGLE,
                       switch_click<&SwitchesState::battery_switch_state, key::toggle_master_battery>),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

// --- "Generator_1_Switch" ---

extern ELEMENT_ICON_RECORD generator_1_switch_lever;

ELEMENT_STATIC_IMAGE_RECORD generator_1_switch_plate = gauge::static_image({
    .gauge = &generator_1_switch_gauge, .bitmap = 1335, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<generator_1_switch_lever>});

// Must name the same field as the click entry in this gauge's mouse table, or the lever would not
// follow its clicks.
ELEMENT_ICON_RECORD generator_1_switch_lever = gauge::icon({
    .gauge = &generator_1_switch_gauge, .bitmap = 1336, .position = {0, 0}, .flags = image::luminous,
    .switch_type = switch_icon_mode, .images = 2,
    .update = switch_lever_update<&SwitchesState::generator_1_switch_state>});

MOUSE_TOOLTIP_ARGS generator_1_switch_tooltip_args[] = {gauge::tooltip_arg(nullptr)};

MOUSERECT generator_1_switch_mouse[] = {
    gauge::mouse_parent(),
    gauge::mouse_tooltip("Generator 1 Switch", generator_1_switch_tooltip_args),
    gauge::mouse_child({0, 0, 80, 256}, CURSOR_HAND, MOUSE_LEFTSINGLE,
                       switch_click<&SwitchesState::generator_1_switch_state, key::toggle_generator_1>),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

}  // namespace

// The headers stand outside the unnamed namespace so that other files can link to them; the
// records above already take their addresses.
GAUGEHDR battery_switch_gauge = gauge::gauge_header({
    .name = "Acumulator_Switch", .elements = gauge::children<battery_switch_plate>, .mouse = battery_switch_mouse});

GAUGEHDR generator_1_switch_gauge = gauge::gauge_header({
    .name = "Generator_1_Switch", .elements = gauge::children<generator_1_switch_plate>,
    .mouse = generator_1_switch_mouse});

}  // namespace veska
