// "ITG_1_Eng1": gas temperature of engine 1 in degrees Celsius on a
// non-linear scale. The needle rests on the 180 mark when the engine is
// cold and stops at the 1100 end of the scale.
#include "calibration.h"
#include "jetgauges.h"

namespace jetgauges {
namespace {

constexpr FLOAT64 celsius_per_rankine = 0.556;
constexpr FLOAT64 rankine_zero_in_celsius = -273;
constexpr FLOAT64 needle_rest_celsius = 180;
// Equals the last point of temperature_scale; if the table's end moves, this stop has to move with
// it.
constexpr FLOAT64 scale_end_celsius = 1100;

// Returns a temperature, not an angle: the needle record carries a calibration table, which turns
// the value into a direction. Below about 815 Rankine the result stays at 180, so the table's 0
// point is never reached and serves only to fix the slope up to 200.
FLOAT64 FSAPI temperature_update(ELEMENT_NEEDLE_RECORD* needle) {
    const FLOAT64 celsius = needle->source_var.var_value.n * celsius_per_rankine + rankine_zero_in_celsius;
    return gauge::clamp_between(celsius, needle_rest_celsius, scale_end_celsius);
}

extern ELEMENT_ICON_RECORD dial;
extern ELEMENT_NEEDLE_RECORD temperature_needle;
extern ELEMENT_ICON_RECORD needle_cover;

ELEMENT_STATIC_IMAGE_RECORD background = gauge::static_image({
    .gauge = &gas_temperature_1_gauge, .bitmap = 4544, .position = {0, 0}, .flags = image::erased,
    .next = gauge::children<dial>});

ELEMENT_ICON_RECORD dial = gauge::icon({
    .gauge = &gas_temperature_1_gauge, .bitmap = 4549, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<temperature_needle>});

// The table's pixels are points on the background, so the pivot and the table belong together:
// moving one without the other would turn the needle off its marks.
ELEMENT_NEEDLE_RECORD temperature_needle = gauge::needle({
    .gauge = &gas_temperature_1_gauge, .bitmap = 4560, .pivot = {112, 110}, .pivot_in_bitmap = {0, 5},
    .flags = image::luminous_smooth, .next = gauge::children<needle_cover>,
    .source = token::engine_1_gas_temp_rankine, .calibration = gauge::calibration(temperature_scale),
    .update = temperature_update});

// Drawn after the needle and so over it; it ends the chain.
ELEMENT_ICON_RECORD needle_cover = gauge::icon({
    .gauge = &gas_temperature_1_gauge, .bitmap = 4565, .position = {0, 0}, .flags = image::erased});

MOUSERECT mouse[] = {gauge::mouse_parent(), gauge::mouse_end_parent(), gauge::mouse_end()};

}  // namespace

GAUGEHDR gas_temperature_1_gauge = gauge::gauge_header({
    .name = "ITG_1_Eng1", .elements = gauge::children<background>, .mouse = mouse,
    .callback = idle_gauge_callback, .lifecycle = lifecycle});

}  // namespace jetgauges
