// "Fuel": the fuel quantity gauge, in litres up to 2400.
#include "calibration.h"
#include "toral.h"

namespace toral {
namespace {

// Converts US gallons; the full scale of 2400 litres is reached at about 634 gallons.
constexpr FLOAT64 litres_per_gallon = 3.785;
// Limits the swing per update, so the needle glides to a new quantity instead of jumping.
constexpr std::uint32_t fuel_needle_max_deg_per_update = 9;

// The quantity the needle shows, for the tooltip.
struct FuelGaugeState {
    FLOAT64 fuel_quantity_litres = 0;
};
constinit FuelGaugeState fuel{};

MODULE_VAR fuel_quantity_var = gauge::token_var(token::fuel_total_gal);

FLOAT64 FSAPI fuel_needle_update(ELEMENT_NEEDLE_RECORD*) {
    // 100 gallons become 378.5 litres. The value is stored without a limit, so the tooltip can
    // read above 2400. It changes only when the needle's callback runs.
    fuel.fuel_quantity_litres = gauge::lookup(fuel_quantity_var) * litres_per_gallon;
    return fuel.fuel_quantity_litres;
}

extern ELEMENT_NEEDLE_RECORD fuel_needle;

ELEMENT_STATIC_IMAGE_RECORD fuel_face = gauge::static_image({
    .gauge = &fuel_gauge, .bitmap = 4700, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<fuel_needle>});

ELEMENT_NEEDLE_RECORD fuel_needle = gauge::needle({
    .gauge = &fuel_gauge, .bitmap = 4710, .pivot = {129, 144}, .pivot_in_bitmap = {0, 4},
    .flags = image::luminous, .calibration = gauge::calibration(fuel_scale),
    .max_degrees_per_tick = fuel_needle_max_deg_per_update, .update = fuel_needle_update});

MOUSE_TOOLTIP_ARGS fuel_tooltip_args[] = {
    gauge::tooltip_arg(gauge::tooltip_value<fuel, &FuelGaugeState::fuel_quantity_litres>)};

// The insert prints a whole number, and there is no child area because the gauge has nothing to
// click.
MOUSERECT fuel_mouse[] = {
    gauge::mouse_parent(),
    gauge::mouse_tooltip("Fuel Quantity: %1!d! l", fuel_tooltip_args),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

}  // namespace

GAUGEHDR fuel_gauge = gauge::gauge_header({
    .name = "Fuel", .elements = gauge::children<fuel_face>, .mouse = fuel_mouse});

}  // namespace toral
