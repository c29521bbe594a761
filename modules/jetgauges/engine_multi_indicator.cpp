// "EMI_3R_Eng1": the three-needle engine indicator of engine 1. A large
// pressure dial (0 to 100 kgf/cm2) sits above a small pressure dial (0 to
// 10 kgf/cm2) on the left and a small temperature dial (-50 to 150 C) on
// the right; each needle stops a little past its scale's ends.
#include "jetgauges.h"

namespace jetgauges {
namespace {

// The pressures arrive in 1/2048 of a kgf/cm2.
constexpr FLOAT64 kgf_cm2_per_reading_unit = 0.00048828125;
// This factor and the offset below are rounded from 5/9 and -273.15, so a converted value lies
// slightly off the exact one: 518.67 Rankine, which is 15 C, comes out as about 15.4.
constexpr FLOAT64 celsius_per_rankine = 0.556;
constexpr FLOAT64 rankine_zero_in_celsius = -273;

// Left small dial: turns back from 70 degrees, 12 degrees per kgf/cm2.
constexpr FLOAT64 small_pressure_stop_low = -0.1;
// The stops are in the dial's own unit, not in degrees, because the update routines clamp before
// they scale. With these two stops the angle stays between 71.2 degrees (at -0.1) and 70 - 11 * 12
// = -62 degrees.
constexpr FLOAT64 small_pressure_stop_high = 11;
constexpr FLOAT64 small_pressure_deg_at_zero = 70;
constexpr FLOAT64 small_pressure_deg_per_unit = 12;

// Right small dial: 0.6 degrees per degree Celsius from 140 degrees at 0 C.
constexpr FLOAT64 temperature_stop_low_c = -55;
// At the stops the needle stands at -55 * 0.6 + 140 = 107 and 153 * 0.6 + 140 = 231.8 degrees; the
// scale's own ends, -50 and 150, lie at 110 and 230.
constexpr FLOAT64 temperature_stop_high_c = 153;
constexpr FLOAT64 temperature_deg_at_zero = 140;
constexpr FLOAT64 temperature_deg_per_celsius = 0.6;

// Large dial: 2.7 degrees per kgf/cm2 from -225 degrees at zero.
constexpr FLOAT64 large_pressure_stop_low = -10;
// The angle runs from -252 degrees at the low stop to 58.5 at the high one; the 100 mark lies at
// 45.
constexpr FLOAT64 large_pressure_stop_high = 105;
constexpr FLOAT64 large_pressure_deg_at_zero = -225;
constexpr FLOAT64 large_pressure_deg_per_unit = 2.7;

// Both small needles draw bitmap 4752 and so can share this point. Giving one of them another
// bitmap means giving it its own pivot.
constexpr PIXPOINT small_needle_pivot_in_bitmap = {0, 3};

// The factor fits only a source that counts in 1/2048 kgf/cm2, so the record's token and this
// conversion must change together. A reading of 10240 is 5 kgf/cm2 and gives 70 - 5 * 12 = 10
// degrees.
FLOAT64 FSAPI small_pressure_update(ELEMENT_NEEDLE_RECORD* needle) {
    const FLOAT64 pressure = needle->source_var.var_value.n * kgf_cm2_per_reading_unit;
    const FLOAT64 on_scale = gauge::clamp_between(pressure, small_pressure_stop_low, small_pressure_stop_high);
    return small_pressure_deg_at_zero - on_scale * small_pressure_deg_per_unit;
}

// A reading of 600 Rankine becomes 333.6 - 273 = 60.6 C, which is within the stops and gives about
// 176.4 degrees.
FLOAT64 FSAPI temperature_update(ELEMENT_NEEDLE_RECORD* needle) {
    const FLOAT64 celsius = needle->source_var.var_value.n * celsius_per_rankine + rankine_zero_in_celsius;
    const FLOAT64 on_scale = gauge::clamp_between(celsius, temperature_stop_low_c, temperature_stop_high_c);
    return on_scale * temperature_deg_per_celsius + temperature_deg_at_zero;
}

// A reading of 102400 is 50 kgf/cm2 and gives 135 - 225 = -90 degrees.
FLOAT64 FSAPI large_pressure_update(ELEMENT_NEEDLE_RECORD* needle) {
    const FLOAT64 pressure = needle->source_var.var_value.n * kgf_cm2_per_reading_unit;
    const FLOAT64 on_scale = gauge::clamp_between(pressure, large_pressure_stop_low, large_pressure_stop_high);
    return on_scale * large_pressure_deg_per_unit + large_pressure_deg_at_zero;
}

// Declared ahead because each record below names the one drawn after it. The unnamed namespace
// keeps these names local, so the gas temperature indicator can have its own dial and
// temperature_needle.
extern ELEMENT_ICON_RECORD dial;
extern ELEMENT_NEEDLE_RECORD small_pressure_needle;
extern ELEMENT_NEEDLE_RECORD temperature_needle;
extern ELEMENT_ICON_RECORD small_needle_cover;
extern ELEMENT_ICON_RECORD large_dial;
extern ELEMENT_NEEDLE_RECORD large_pressure_needle;

ELEMENT_STATIC_IMAGE_RECORD background = gauge::static_image({
    .gauge = &multi_indicator_1_gauge, .bitmap = 4736, .position = {0, 0}, .flags = image::erased,
    .next = gauge::children<dial>});

ELEMENT_ICON_RECORD dial = gauge::icon({
    .gauge = &multi_indicator_1_gauge, .bitmap = 4741, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<small_pressure_needle>});

// The two small pivots lie 53 pixels to either side of the large needle's, at x = 106.
ELEMENT_NEEDLE_RECORD small_pressure_needle = gauge::needle({
    .gauge = &multi_indicator_1_gauge, .bitmap = 4752, .pivot = {53, 136},
    .pivot_in_bitmap = small_needle_pivot_in_bitmap, .flags = image::luminous_smooth,
    .next = gauge::children<temperature_needle>, .source = token::engine_1_oil_pressure_kgf2048,
    .update = small_pressure_update});

ELEMENT_NEEDLE_RECORD temperature_needle = gauge::needle({
    .gauge = &multi_indicator_1_gauge, .bitmap = 4752, .pivot = {159, 136},
    .pivot_in_bitmap = small_needle_pivot_in_bitmap, .flags = image::luminous_smooth,
    .next = gauge::children<small_needle_cover>, .source = token::engine_1_oil_temp_rankine,
    .update = temperature_update});

// Follows both small needles in the chain, so it is drawn over them; placed earlier, it would lie
// beneath them.
ELEMENT_ICON_RECORD small_needle_cover = gauge::icon({
    .gauge = &multi_indicator_1_gauge, .bitmap = 4757, .position = {0, 0}, .flags = image::erased,
    .next = gauge::children<large_dial>});

ELEMENT_ICON_RECORD large_dial = gauge::icon({
    .gauge = &multi_indicator_1_gauge, .bitmap = 4768, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<large_pressure_needle>});

// Names no next element, which ends the chain: this needle is drawn last, on top of the large
// dial.
ELEMENT_NEEDLE_RECORD large_pressure_needle = gauge::needle({
    .gauge = &multi_indicator_1_gauge, .bitmap = 4773, .pivot = {106, 89}, .pivot_in_bitmap = {21, 6},
    .flags = image::luminous_smooth, .source = token::engine_1_fuel_pressure_kgf2048, .update = large_pressure_update});

MOUSERECT mouse[] = {gauge::mouse_parent(), gauge::mouse_end_parent(), gauge::mouse_end()};

}  // namespace

GAUGEHDR multi_indicator_1_gauge = gauge::gauge_header({
    .name = "EMI_3R_Eng1", .elements = gauge::children<background>, .mouse = mouse,
    .callback = idle_gauge_callback, .lifecycle = lifecycle});

}  // namespace jetgauges
