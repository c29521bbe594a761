// The gas temperature indicators of the left and right engine ("ITG-1K_L",
// "ITG-1K_R"): dials in hundreds of degrees Celsius. They are thermocouple
// instruments and need no power. A reading beyond 1200 degrees is a sensor
// fault, and the needle drops to the stop.
#include "calibration.h"
#include "powerplant.h"

namespace powerplant {
namespace {

// The simulator's reading is scaled: 9,830,400 units / 16384 = 600 degrees.
constexpr FLOAT64 reading_units_per_degree_c = 16384;
// The test is strict, so exactly 1200 still counts as a reading. The dial's last calibrated mark
// is 1100, so values between the two are passed on to the needle and not taken for a fault.
constexpr FLOAT64 highest_credible_c = 1200;
// Limits the needle's travel, so it moves gradually to a new value, and also back to 0 after a
// fault.
constexpr std::uint32_t needle_degrees_per_update = 1;

MODULE_VAR left_gas_temperature_var = gauge::token_var(token::engine_1_gas_temp_c16384);
MODULE_VAR right_gas_temperature_var = gauge::token_var(token::engine_2_gas_temp_c16384);

// Each needle gets its own instance, bound to its engine's variable. A raw 20,480,000 gives 1250
// degrees, which is above the limit, so the result is 0, the lowest mark of the dial.
template <MODULE_VAR* Sensor>
FLOAT64 FSAPI gas_temperature_c(ELEMENT_NEEDLE_RECORD*) {
    // Scaled before the comparison, because the limit and the calibration table are both in
    // degrees.
    const FLOAT64 celsius = gauge::lookup(*Sensor) / reading_units_per_degree_c;
    if (celsius > highest_credible_c) return 0;
    return celsius;
}

// Table G: the dial marks, degrees Celsius.
MOUSERECT no_mouse_areas_left[] = {gauge::mouse_parent(), gauge::mouse_end_parent(), gauge::mouse_end()};
// The instruments take no clicks, so the list holds just the parent pair and the end mark.
MOUSERECT no_mouse_areas_right[] = {gauge::mouse_parent(), gauge::mouse_end_parent(), gauge::mouse_end()};

// --- "ITG-1K_L" ---

extern ELEMENT_ICON_RECORD left_face_lit;
extern ELEMENT_NEEDLE_RECORD left_needle;
// The bezel is last in the chain so that it covers the needle, which in turn lies over both
// pictures of the face.
extern ELEMENT_ICON_RECORD left_bezel;

ELEMENT_STATIC_IMAGE_RECORD left_face = gauge::static_image({
    .gauge = &gas_temperature_left_gauge, .bitmap = 4208, .position = {0, 0}, .flags = image::transparent,
    .next = gauge::children<left_face_lit>});

ELEMENT_ICON_RECORD left_face_lit = gauge::icon({
    .gauge = &gas_temperature_left_gauge, .bitmap = 4224, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<left_needle>});

// The table's points are pixels of the face, so the needle's angles depend on this pivot, the
// middle of the 226 wide dial. The 700 mark at (135, 18) lies 22 right of it and 95 above, so the
// needle points almost straight up. Moving the pivot or the face alone would make it misread.
ELEMENT_NEEDLE_RECORD left_needle = gauge::needle({
    .gauge = &gas_temperature_left_gauge, .bitmap = 4240, .pivot = {113, 113}, .pivot_in_bitmap = {0, 5},
    .flags = image::luminous_smooth, .next = gauge::children<left_bezel>,
    .calibration = gauge::calibration(gas_temperature_dial), .max_degrees_per_tick = needle_degrees_per_update,
    .update = gas_temperature_c<&left_gas_temperature_var>});

// Has no update, as its picture doesn't change, and no .next, which ends the chain.
ELEMENT_ICON_RECORD left_bezel = gauge::icon({
    .gauge = &gas_temperature_left_gauge, .bitmap = 4352, .position = {0, 0}, .flags = image::erased});

// --- "ITG-1K_R" ---

extern ELEMENT_ICON_RECORD right_face_lit;
extern ELEMENT_NEEDLE_RECORD right_needle;
extern ELEMENT_ICON_RECORD right_bezel;

ELEMENT_STATIC_IMAGE_RECORD right_face = gauge::static_image({
    .gauge = &gas_temperature_right_gauge, .bitmap = 4208, .position = {0, 0}, .flags = image::transparent,
    .next = gauge::children<right_face_lit>});

ELEMENT_ICON_RECORD right_face_lit = gauge::icon({
    .gauge = &gas_temperature_right_gauge, .bitmap = 4224, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<right_needle>});

// Shares the left needle's table, so a changed calibration point moves both instruments; the
// sensor variable is what sets them apart.
ELEMENT_NEEDLE_RECORD right_needle = gauge::needle({
    .gauge = &gas_temperature_right_gauge, .bitmap = 4240, .pivot = {113, 113}, .pivot_in_bitmap = {0, 5},
    .flags = image::luminous_smooth, .next = gauge::children<right_bezel>,
    .calibration = gauge::calibration(gas_temperature_dial), .max_degrees_per_tick = needle_degrees_per_update,
    .update = gas_temperature_c<&right_gas_temperature_var>});

ELEMENT_ICON_RECORD right_bezel = gauge::icon({
    .gauge = &gas_temperature_right_gauge, .bitmap = 4352, .position = {0, 0}, .flags = image::erased});

}  // namespace

GAUGEHDR gas_temperature_left_gauge = gauge::gauge_header({
    .name = "ITG-1K_L", .elements = gauge::children<left_face>, .mouse = no_mouse_areas_left, .width_mm = 226,
    .lifecycle = lifecycle});

GAUGEHDR gas_temperature_right_gauge = gauge::gauge_header({
    .name = "ITG-1K_R", .elements = gauge::children<right_face>, .mouse = no_mouse_areas_right, .width_mm = 226,
    .lifecycle = lifecycle});

}  // namespace powerplant
