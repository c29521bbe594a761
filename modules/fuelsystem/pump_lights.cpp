// "Tablo-FuelPump": the pump light board. РАСХОД БАКА lights while the feed
// tank's pump delivers; ЛЕВЫЙ БАК НЕ РАБОТ. and ПРАВЫЙ БАК НЕ РАБОТ. light
// while a side tank is not feeding. Its gauge callback also tells the
// simulator on every frame from which tanks the engines are fed.
#include "fuelsystem.h"

namespace fuelsystem {

// Whether each side pump ran at the last feed selection.
struct PumpLightsState {
    std::int32_t left_pump_running = 0;
    std::int32_t right_pump_running = 0;
};
constinit PumpLightsState lights{};

namespace {

// Fuel-feed selection values.
constexpr std::uint32_t feed_from_all_tanks = 17;
constexpr std::uint32_t feed_from_feed_tank = 6;
constexpr std::uint32_t feed_off = 0;

FLOAT64 current_tick() { return gauge::lookup(tick_count_var); }

FLOAT64 FSAPI feed_tank_light_update(ELEMENT_ICON_RECORD*) {
    const FLOAT64 tick = current_tick();
    return image::lamp(powered() && shared.center_pump_switch == 1 &&
                       shared.feed_tank_litres > feed_tank_minimum_litres && tick > shared.center_pump_ready_tick);
}

// Dark while the side's pump delivers; without power always dark.
FLOAT64 side_tank_light(std::int32_t pump_switch, FLOAT64 tank_litres, FLOAT64 ready_tick) {
    const FLOAT64 tick = current_tick();
    const bool delivering = pump_switch == 1 && tank_litres > side_tank_minimum_litres && tick > ready_tick;
    return image::lamp(powered() && !delivering);
}

FLOAT64 FSAPI left_tank_light_update(ELEMENT_ICON_RECORD*) {
    return side_tank_light(shared.left_pump_switch, shared.left_tank_litres, shared.left_pump_ready_tick);
}

FLOAT64 FSAPI right_tank_light_update(ELEMENT_ICON_RECORD*) {
    return side_tank_light(shared.right_pump_switch, shared.right_tank_litres, shared.right_pump_ready_tick);
}

// Neither power nor the pump delay matters here: the selection follows the
// switches and the quantities, and goes out on every frame.
void select_fuel_feed() {
    lights.left_pump_running =
        shared.left_pump_switch == 1 && shared.left_tank_litres > side_tank_minimum_litres ? 1 : 0;
    lights.right_pump_running =
        shared.right_pump_switch == 1 && shared.right_tank_litres > side_tank_minimum_litres ? 1 : 0;
    if (shared.center_pump_switch == 1 && shared.feed_tank_litres > feed_tank_minimum_litres) {
        const bool side_running = lights.left_pump_running == 1 || lights.right_pump_running == 1;
        gauge::send_key_event(key::fuel_selector_set, side_running ? feed_from_all_tanks : feed_from_feed_tank);
    } else {
        gauge::send_key_event(key::fuel_selector_set, feed_off);
        gauge::send_key_event(key::engine_1_fuel_cutoff, 0);
        gauge::send_key_event(key::engine_2_fuel_cutoff, 0);
    }
}

void FSAPI pump_lights_callback(GAUGEHDR*, std::int32_t service_id, std::uint32_t) {
    if (service_id == PANEL_SERVICE_PRE_UPDATE) select_fuel_feed();
}

extern ELEMENT_ICON_RECORD feed_tank_light;
extern ELEMENT_ICON_RECORD left_tank_light;
extern ELEMENT_ICON_RECORD right_tank_light;

ELEMENT_STATIC_IMAGE_RECORD pump_light_board = gauge::static_image({
    .gauge = &pump_lights_gauge, .bitmap = 4192, .position = {0, 0}, .flags = image::erased,
    .next = gauge::children<feed_tank_light>});

ELEMENT_ICON_RECORD feed_tank_light = gauge::icon({
    .gauge = &pump_lights_gauge, .bitmap = 4194, .position = {45, 12}, .flags = image::bright,
    .next = gauge::children<left_tank_light>, .images = 1, .update = feed_tank_light_update});

ELEMENT_ICON_RECORD left_tank_light = gauge::icon({
    .gauge = &pump_lights_gauge, .bitmap = 4196, .position = {178, 12}, .flags = image::bright,
    .next = gauge::children<right_tank_light>, .images = 1, .update = left_tank_light_update});

ELEMENT_ICON_RECORD right_tank_light = gauge::icon({
    .gauge = &pump_lights_gauge, .bitmap = 4198, .position = {313, 12}, .flags = image::bright, .images = 1,
    .update = right_tank_light_update});

MOUSERECT pump_lights_mouse[] = {gauge::mouse_parent(), gauge::mouse_end_parent(), gauge::mouse_end()};

}  // namespace

GAUGEHDR pump_lights_gauge = gauge::gauge_header({
    .name = "Tablo-FuelPump", .elements = gauge::children<pump_light_board>, .mouse = pump_lights_mouse,
    .width_mm = 470, .callback = pump_lights_callback, .lifecycle = lifecycle});

}  // namespace fuelsystem
