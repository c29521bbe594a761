// "Temperature": the twin temperature indicator. Each side has a main
// needle over the 0 to 1200 °C dial and a fine needle that turns once per
// 100 °C; both sides show the same temperature, computed from two
// simulator readings.
#include "veska.h"

namespace veska {
namespace {

constexpr FLOAT64 temperature_per_reading_unit = 210;
constexpr FLOAT64 temperature_base = 500;
constexpr FLOAT64 factor_per_reading_unit = 0.0061035;
constexpr FLOAT64 percent = 100;
constexpr FLOAT64 dial_full_scale_c = 1200;
// The main dial spans 270°: 0 °C stands at -135°, 1200 °C at +135°.
constexpr FLOAT64 main_dial_deg_per_c = 0.225;
constexpr FLOAT64 main_dial_zero_deg = -135;
// The fine dial turns once per 100 °C.
constexpr FLOAT64 fine_dial_deg_per_c = 3.6;
constexpr FLOAT64 fine_dial_zero_deg = -180;
constexpr std::uint32_t temperature_help_id = 0xAB1D;

// The temperature both sides show, °C, as the main needle last computed it.
struct TemperatureState {
    FLOAT64 computed_temperature = 0;
};
constinit TemperatureState temperature{};

MODULE_VAR temperature_reading_var = gauge::token_var(token::collective);
MODULE_VAR temperature_factor_var = gauge::token_var(token::rotor_speed_frac16384);

FLOAT64 FSAPI main_temperature_update(ELEMENT_NEEDLE_RECORD*) {
    FLOAT64 t = gauge::lookup(temperature_reading_var) * temperature_per_reading_unit + temperature_base;
    const FLOAT64 factor = gauge::lookup(temperature_factor_var) * factor_per_reading_unit;
    t = t * factor / percent;
    if (t > dial_full_scale_c) t = dial_full_scale_c;
    else if (t < 0) t = 0;
    temperature.computed_temperature = t;
    return t * main_dial_deg_per_c + main_dial_zero_deg;
}

// Drawn after its side's main needle, so it follows this frame's value.
FLOAT64 FSAPI fine_temperature_update(ELEMENT_NEEDLE_RECORD*) {
    return temperature.computed_temperature * fine_dial_deg_per_c + fine_dial_zero_deg;
}

extern ELEMENT_NEEDLE_RECORD left_main_needle;
extern ELEMENT_NEEDLE_RECORD left_fine_needle;
extern ELEMENT_NEEDLE_RECORD right_main_needle;
extern ELEMENT_NEEDLE_RECORD right_fine_needle;

ELEMENT_STATIC_IMAGE_RECORD temperature_face = gauge::static_image({
    .gauge = &temperature_gauge, .bitmap = 1050, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<left_main_needle>});

ELEMENT_NEEDLE_RECORD left_main_needle = gauge::needle({
    .gauge = &temperature_gauge, .bitmap = 1060, .pivot = {139, 232}, .pivot_in_bitmap = {20, 105},
    .flags = image::luminous, .next = gauge::children<left_fine_needle>, .update = main_temperature_update});

ELEMENT_NEEDLE_RECORD left_fine_needle = gauge::needle({
    .gauge = &temperature_gauge, .bitmap = 1070, .pivot = {138, 350}, .pivot_in_bitmap = {12, 66},
    .flags = image::luminous, .next = gauge::children<right_main_needle>, .update = fine_temperature_update});

ELEMENT_NEEDLE_RECORD right_main_needle = gauge::needle({
    .gauge = &temperature_gauge, .bitmap = 1080, .pivot = {372, 232}, .pivot_in_bitmap = {20, 105},
    .flags = image::luminous, .next = gauge::children<right_fine_needle>, .update = main_temperature_update});

ELEMENT_NEEDLE_RECORD right_fine_needle = gauge::needle({
    .gauge = &temperature_gauge, .bitmap = 1090, .pivot = {370, 350}, .pivot_in_bitmap = {12, 66},
    .flags = image::luminous, .update = fine_temperature_update});

MOUSERECT temperature_mouse[] = {
    gauge::mouse_parent(temperature_help_id),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

}  // namespace

GAUGEHDR temperature_gauge = gauge::gauge_header({
    .name = "Temperature", .elements = gauge::children<temperature_face>, .mouse = temperature_mouse});

}  // namespace veska
