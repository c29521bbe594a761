// "Fuel": fuel quantity in litres, 0 to 2000. The needle moves towards a
// new reading by at most 9 degrees per update.
#include "calibration.h"
#include "veska.h"

namespace veska {
namespace {

// Converts the simulator's total fuel from gallons to litres on each needle update and stores the
// result, which then feeds both the needle and the tooltip. The needle places it on the dial
// through the calibration table and limits its own speed.
constexpr FLOAT64 litres_per_gallon = 3.785;
constexpr std::uint32_t needle_travel_deg_per_update = 9;

// The quantity the needle shows, for the tooltip.
struct FuelGaugeState {
    FLOAT64 fuel_quantity_litres = 0;
};
constinit FuelGaugeState fuel{};

MODULE_VAR fuel_quantity_gallons_var = gauge::token_var(token::fuel_total_gal);

FLOAT64 FSAPI fuel_quantity_update(ELEMENT_NEEDLE_RECORD*) {
    // 100 gallons become 378.5 litres. The value is not limited to the dial's range here.
    fuel.fuel_quantity_litres = gauge::lookup(fuel_quantity_gallons_var) * litres_per_gallon;
    return fuel.fuel_quantity_litres;
}

extern ELEMENT_NEEDLE_RECORD fuel_needle;
extern ELEMENT_STATIC_IMAGE_RECORD fuel_cover;

ELEMENT_STATIC_IMAGE_RECORD fuel_face = gauge::static_image({
    .gauge = &fuel_gauge, .bitmap = 1340, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<fuel_needle>});

// The callback returns litres, not an angle, so the table must stay in litres too. The travel
// limit acts on the needle alone: after a jump in quantity the tooltip has the new value while the
// needle is still moving.
ELEMENT_NEEDLE_RECORD fuel_needle = gauge::needle({
    .gauge = &fuel_gauge, .bitmap = 1345, .pivot = {262, 231}, .pivot_in_bitmap = {0, 8},
    .flags = image::luminous, .next = gauge::children<fuel_cover>, .calibration = gauge::calibration(fuel_scale_litres),
    .max_degrees_per_tick = needle_travel_deg_per_update, .update = fuel_quantity_update});

ELEMENT_STATIC_IMAGE_RECORD fuel_cover = gauge::static_image({
    .gauge = &fuel_gauge, .bitmap = 1350, .position = {0, 0}, .flags = image::luminous});

MOUSE_TOOLTIP_ARGS fuel_tooltip_args[] = {
    gauge::tooltip_arg(gauge::tooltip_value<fuel, &FuelGaugeState::fuel_quantity_litres>)};

MOUSERECT fuel_mouse[] = {
    gauge::mouse_parent(),
    gauge::mouse_tooltip("Fuel Quantity: %1!d! l", fuel_tooltip_args),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

}  // namespace

GAUGEHDR fuel_gauge = gauge::gauge_header({
    .name = "Fuel", .elements = gauge::children<fuel_face>, .mouse = fuel_mouse});

}  // namespace veska
