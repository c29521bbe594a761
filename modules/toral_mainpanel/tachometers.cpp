// "Brojac_Okretaja_Motora" and "Brojac_Okretaja_Rotora": the engine
// tachometer, with one needle per engine, and the rotor tachometer, in
// percent of full speed. All three needles follow the same speed reading,
// each through its own binding; 16384 units are just under 100 percent.
#include "calibration.h"
#include "toral.h"

namespace toral {
namespace {

constexpr FLOAT64 percent_per_speed_unit = 0.0061035;

MODULE_VAR engine_2_speed_var = gauge::token_var(token::rotor_speed_frac16384);
MODULE_VAR engine_1_speed_var = gauge::token_var(token::rotor_speed_frac16384);
MODULE_VAR rotor_speed_var = gauge::token_var(token::rotor_speed_frac16384);

// The tachometers carry a failure list with no failure in it.
FAILURE_RECORD tachometer_failures[] = {gauge::end_of_failures()};

// Unclamped: a reading beyond full speed stands beyond the last point.
FLOAT64 speed_percent(MODULE_VAR& speed_var) { return gauge::lookup(speed_var) * percent_per_speed_unit; }

FLOAT64 FSAPI engine_2_needle_update(ELEMENT_NEEDLE_RECORD*) { return speed_percent(engine_2_speed_var); }
FLOAT64 FSAPI engine_1_needle_update(ELEMENT_NEEDLE_RECORD*) { return speed_percent(engine_1_speed_var); }
FLOAT64 FSAPI rotor_needle_update(ELEMENT_NEEDLE_RECORD*) { return speed_percent(rotor_speed_var); }

// --- "Brojac_Okretaja_Motora" ---

extern ELEMENT_NEEDLE_RECORD engine_2_needle;
extern ELEMENT_NEEDLE_RECORD engine_1_needle;

ELEMENT_STATIC_IMAGE_RECORD engine_tachometer_face = gauge::static_image({
    .gauge = &engine_tachometer_gauge, .bitmap = 3000, .position = {0, 0}, .flags = image::luminous,
    .failures = tachometer_failures, .next = gauge::children<engine_2_needle>});

// Its bitmap carries the figure 2.
ELEMENT_NEEDLE_RECORD engine_2_needle = gauge::needle({
    .gauge = &engine_tachometer_gauge, .bitmap = 3100, .pivot = {113, 112}, .pivot_in_bitmap = {39, 8},
    .flags = image::luminous, .failures = tachometer_failures, .next = gauge::children<engine_1_needle>,
    .calibration = gauge::calibration(engine_speed_scale), .update = engine_2_needle_update});

ELEMENT_NEEDLE_RECORD engine_1_needle = gauge::needle({
    .gauge = &engine_tachometer_gauge, .bitmap = 3200, .pivot = {113, 112}, .pivot_in_bitmap = {40, 8},
    .flags = image::luminous, .failures = tachometer_failures,
    .calibration = gauge::calibration(engine_speed_scale), .update = engine_1_needle_update});

MOUSERECT engine_tachometer_mouse[] = {gauge::mouse_parent(), gauge::mouse_end_parent(), gauge::mouse_end()};

// --- "Brojac_Okretaja_Rotora" ---

extern ELEMENT_NEEDLE_RECORD rotor_needle;

ELEMENT_STATIC_IMAGE_RECORD rotor_tachometer_face = gauge::static_image({
    .gauge = &rotor_tachometer_gauge, .bitmap = 3300, .position = {0, 0}, .flags = image::luminous,
    .failures = tachometer_failures, .next = gauge::children<rotor_needle>});

ELEMENT_NEEDLE_RECORD rotor_needle = gauge::needle({
    .gauge = &rotor_tachometer_gauge, .bitmap = 3400, .pivot = {113, 112}, .pivot_in_bitmap = {39, 8},
    .flags = image::luminous, .failures = tachometer_failures,
    .calibration = gauge::calibration(rotor_speed_scale), .update = rotor_needle_update});

MOUSERECT rotor_tachometer_mouse[] = {gauge::mouse_parent(), gauge::mouse_end_parent(), gauge::mouse_end()};

}  // namespace

GAUGEHDR engine_tachometer_gauge = gauge::gauge_header({
    .name = "Brojac_Okretaja_Motora", .elements = gauge::children<engine_tachometer_face>,
    .mouse = engine_tachometer_mouse});

GAUGEHDR rotor_tachometer_gauge = gauge::gauge_header({
    .name = "Brojac_Okretaja_Rotora", .elements = gauge::children<rotor_tachometer_face>,
    .mouse = rotor_tachometer_mouse});

}  // namespace toral
