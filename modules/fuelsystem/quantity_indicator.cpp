// "SKES-2027": the fuel quantity indicator. One needle shows the total of
// the three tanks, the other a single tank picked with the selector; only
// the needle the selector calls for is drawn. Its gauge callback also does
// the module's work of every frame: it reads the tank quantities and the
// supply value for every gauge of the module, and plays the switch click.
#include "calibration.h"
#include "fuelsystem.h"
#include "fuelsystem_resources.h"
#include "sound_player.h"

namespace fuelsystem {

constinit ModuleState shared{};

MODULE_VAR supply_var = gauge::token_var(token::bus_volts);

// The switch click: the module the sound is loaded from, the sound device
// and the click's buffer.
struct ClickSound {
    HMODULE resource_module = nullptr;
    LPDIRECTSOUND sound_device = nullptr;
    LPDIRECTSOUNDBUFFER click_buffer = nullptr;
};
constinit ClickSound click_sound{};

namespace {

constexpr FLOAT64 litres_per_gallon = 3.78541;
constexpr FLOAT64 low_fuel_threshold_litres = 300;
// Below the zero mark: where a needle rests without power.
constexpr FLOAT64 needle_rest_litres = -10;
constexpr std::uint32_t needle_max_degrees_per_tick = 6;

constexpr WORD click_sound_resource = fuelsystem_resources::switch_click;
constexpr LONG click_volume = -1850;  // hundredths of a decibel
constexpr DWORD play_once = 0;
// Sent at install: the fuel-feed selection, which "Tablo-FuelPump" sets
// again on every frame.
constexpr std::uint32_t feed_selection_at_install = 1;

// Selector positions.
constexpr std::uint32_t selector_off = 0;
constexpr std::uint32_t selector_total = 1;
constexpr std::uint32_t selector_zero = 2;
constexpr std::uint32_t selector_left = 3;
constexpr std::uint32_t selector_right = 4;
constexpr std::uint32_t selector_feed = 5;

bool showing() { return powered() && shared.quantity_gauge_breaker == 1 && shared.quantity_selector != selector_off; }

FLOAT64 FSAPI total_needle_update(ELEMENT_NEEDLE_RECORD*) {
    if (!showing()) return needle_rest_litres;
    return shared.feed_tank_litres + shared.left_tank_litres + shared.right_tank_litres;
}

FLOAT64 FSAPI tank_needle_update(ELEMENT_NEEDLE_RECORD* needle) {
    if (!showing()) return needle_rest_litres;
    switch (shared.quantity_selector) {
    case selector_zero: return 0;
    case selector_left: return shared.left_tank_litres;
    case selector_right: return shared.right_tank_litres;
    case selector_feed: return shared.feed_tank_litres;
    default: return needle->source_var.var_value.n;  // hidden at "total": left where it is
    }
}

extern ELEMENT_ICON_RECORD dial;
extern ELEMENT_NEEDLE_RECORD total_needle;
extern ELEMENT_NEEDLE_RECORD tank_needle;
extern ELEMENT_ICON_RECORD pivot_cap;

ELEMENT_STATIC_IMAGE_RECORD face = gauge::static_image({
    .gauge = &quantity_indicator_gauge, .bitmap = 4128, .position = {0, 0}, .flags = image::transparent,
    .next = gauge::children<dial>});

ELEMENT_ICON_RECORD dial = gauge::icon({
    .gauge = &quantity_indicator_gauge, .bitmap = 4130, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<total_needle>, .images = 1});

ELEMENT_NEEDLE_RECORD total_needle = gauge::needle({
    .gauge = &quantity_indicator_gauge, .bitmap = 4132, .pivot = {150, 182}, .pivot_in_bitmap = {0, 7},
    .flags = image::luminous_smooth, .next = gauge::children<tank_needle>,
    .calibration = gauge::calibration(total_scale), .max_degrees_per_tick = needle_max_degrees_per_tick,
    .update = total_needle_update});

ELEMENT_NEEDLE_RECORD tank_needle = gauge::needle({
    .gauge = &quantity_indicator_gauge, .bitmap = 4132, .pivot = {150, 182}, .pivot_in_bitmap = {0, 7},
    .flags = image::luminous_smooth, .next = gauge::children<pivot_cap>, .calibration = gauge::calibration(tank_scale),
    .max_degrees_per_tick = needle_max_degrees_per_tick, .update = tank_needle_update});

ELEMENT_ICON_RECORD pivot_cap = gauge::icon({
    .gauge = &quantity_indicator_gauge, .bitmap = 4134, .position = {106, 138}, .flags = image::erased, .images = 1});

MOUSERECT quantity_indicator_mouse[] = {gauge::mouse_parent(), gauge::mouse_end_parent(), gauge::mouse_end()};

// The click of a switch moved since the last frame: one, however many
// moves there were.
void play_pending_click() {
    if (shared.click_pending == 1) {
        sound_set_volume(&click_sound.click_buffer, click_volume);
        sound_play(&click_sound.click_buffer, play_once);
    }
    shared.click_pending = 0;
}

void read_tank_quantities() {
    const std::uint32_t gallons = gauge::panels().get_units_enum(gauge::units::gallon);
    shared.feed_tank_litres =
        gauge::panels().aircraft_varget(gauge::aircraft_var::feed_tank_quantity, gallons, 0) * litres_per_gallon;
    shared.left_tank_litres =
        gauge::panels().aircraft_varget(gauge::aircraft_var::left_tank_quantity, gallons, 0) * litres_per_gallon;
    shared.right_tank_litres =
        gauge::panels().aircraft_varget(gauge::aircraft_var::right_tank_quantity, gallons, 0) * litres_per_gallon;
    shared.feed_tank_low = shared.feed_tank_litres < low_fuel_threshold_litres ? 1 : 0;
}

void set_hidden(ELEMENT_HEADER* element, bool hidden) {
    if (hidden) element->image_flags |= IMAGE_HIDDEN;
    else element->image_flags &= ~IMAGE_HIDDEN;
}

// Off and "total" show the total needle; every single-tank position the
// tank needle. The needles are this instance's, reached from its header.
void show_selected_needle(GAUGEHDR* gauge) {
    ELEMENT_HEADER* root = gauge->elements_list[0];
    ELEMENT_HEADER* dial_element = root->next_element[0];
    ELEMENT_HEADER* total = dial_element->next_element[0];
    ELEMENT_HEADER* tank = total->next_element[0];
    const bool single_tank = shared.quantity_selector > selector_total;
    set_hidden(total, single_tank);
    set_hidden(tank, !single_tank);
}

void set_up_click(std::uint32_t module_handle) {
    click_sound.resource_module = reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(module_handle));
    HWND host_window = find_host_window();
    // A failure turns sound off inside the player; the gauge works silently.
    sound_open(host_window, &click_sound.sound_device);
    sound_load_wave(&click_sound.sound_device, &click_sound.click_buffer, click_sound_resource,
                    click_sound.resource_module);
}

void FSAPI quantity_indicator_callback(GAUGEHDR* gauge, std::int32_t service_id, std::uint32_t extra) {
    switch (service_id) {
    case PANEL_SERVICE_PRE_INSTALL:
        set_up_click(extra);
        gauge::send_key_event(key::fuel_selector_set, feed_selection_at_install);
        break;
    case PANEL_SERVICE_PRE_UPDATE:
        play_pending_click();
        gauge::lookup(supply_var);
        read_tank_quantities();
        show_selected_needle(gauge);
        break;
    case PANEL_SERVICE_PRE_KILL:
        sound_release(&click_sound.click_buffer);
        sound_release(&click_sound.sound_device);
        break;
    default:
        break;
    }
}

}  // namespace

GAUGEHDR quantity_indicator_gauge = gauge::gauge_header({
    .name = "SKES-2027", .elements = gauge::children<face>, .mouse = quantity_indicator_mouse, .width_mm = 300,
    .callback = quantity_indicator_callback, .lifecycle = lifecycle});

}  // namespace fuelsystem
