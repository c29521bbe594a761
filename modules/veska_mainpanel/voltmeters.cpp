// "Voltmetar_Akumulatora" and "Voltmetar_Generatora": battery and
// generator voltage on the same 0 to 30 V dial. The needle shows the
// reading as it comes, beyond the dial's ends too.
#include "calibration.h"
#include "veska.h"

namespace veska {
namespace {

// The voltages the needles show, for the tooltips.
struct VoltmetersState {
    // Zero until the battery needle's first update; battery_voltage_update is its only writer.
    FLOAT64 battery_voltage = 0;
    FLOAT64 generator_voltage = 0;
};
// One object serves both gauges, each writing only its own field. It needs static storage because
// the tooltip arguments below name it as a template argument.
constinit VoltmetersState voltmeters{};

MODULE_VAR battery_voltage_var = gauge::token_var(token::battery_volts);
MODULE_VAR generator_voltage_var = gauge::token_var(token::generator_volts);

// Stores the reading before returning it, so the tooltip and the needle work from the same number.
// The result is in volts, not degrees: a reading of 24 returns 24, and the needle's calibration
// table places it on the dial. The temperature needles, by contrast, have no table and compute
// their angle themselves.
FLOAT64 FSAPI battery_voltage_update(ELEMENT_NEEDLE_RECORD*) {
    voltmeters.battery_voltage = gauge::lookup(battery_voltage_var);
    return voltmeters.battery_voltage;
}

FLOAT64 FSAPI generator_voltage_update(ELEMENT_NEEDLE_RECORD*) {
    voltmeters.generator_voltage = gauge::lookup(generator_voltage_var);
    return voltmeters.generator_voltage;
}

// --- "Voltmetar_Akumulatora" ---

extern ELEMENT_NEEDLE_RECORD battery_voltmeter_needle;
// Declared ahead because each element names the next one in its chain, which is defined further
// down.
extern ELEMENT_STATIC_IMAGE_RECORD battery_voltmeter_cover;

// The chain runs face, needle, cover; this order keeps the cover drawn over the needle.
ELEMENT_STATIC_IMAGE_RECORD battery_voltmeter_face = gauge::static_image({
    .gauge = &battery_voltmeter_gauge, .bitmap = 1170, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<battery_voltmeter_needle>});

// The point (19, 19) of the needle bitmap sits on (127, 127) of the face, and the needle turns
// about it.
ELEMENT_NEEDLE_RECORD battery_voltmeter_needle = gauge::needle({
    .gauge = &battery_voltmeter_gauge, .bitmap = 1180, .pivot = {127, 127}, .pivot_in_bitmap = {19, 19},
    .flags = image::luminous, .next = gauge::children<battery_voltmeter_cover>,
    .calibration = gauge::calibration(voltmeter_scale_v), .update = battery_voltage_update});

ELEMENT_STATIC_IMAGE_RECORD battery_voltmeter_cover = gauge::static_image({
    .gauge = &battery_voltmeter_gauge, .bitmap = 1190, .position = {0, 0}, .flags = image::luminous});

MOUSE_TOOLTIP_ARGS battery_voltmeter_tooltip_args[] = {
    gauge::tooltip_arg(gauge::tooltip_value<voltmeters, &VoltmetersState::battery_voltage>)};

// %1 takes the first entry of the argument array, and !d! prints it as a whole number.
MOUSERECT battery_voltmeter_mouse[] = {
    gauge::mouse_parent(),
    gauge::mouse_tooltip("Acumulator Voltage: %1!d! V", battery_voltmeter_tooltip_args),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

// --- "Voltmetar_Generatora" ---

extern ELEMENT_NEEDLE_RECORD generator_voltmeter_needle;
extern ELEMENT_STATIC_IMAGE_RECORD generator_voltmeter_cover;

// Uses the same three bitmaps as the battery voltmeter, so a changed image or pivot point concerns
// both gauges.
ELEMENT_STATIC_IMAGE_RECORD generator_voltmeter_face = gauge::static_image({
    .gauge = &generator_voltmeter_gauge, .bitmap = 1170, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<generator_voltmeter_needle>});

// Shares voltmeter_scale_v with the battery needle, so equal voltages give equal needle positions.
ELEMENT_NEEDLE_RECORD generator_voltmeter_needle = gauge::needle({
    .gauge = &generator_voltmeter_gauge, .bitmap = 1180, .pivot = {127, 127}, .pivot_in_bitmap = {19, 19},
    .flags = image::luminous, .next = gauge::children<generator_voltmeter_cover>,
    .calibration = gauge::calibration(voltmeter_scale_v), .update = generator_voltage_update});

ELEMENT_STATIC_IMAGE_RECORD generator_voltmeter_cover = gauge::static_image({
    .gauge = &generator_voltmeter_gauge, .bitmap = 1190, .position = {0, 0}, .flags = image::luminous});

MOUSE_TOOLTIP_ARGS generator_voltmeter_tooltip_args[] = {
    gauge::tooltip_arg(gauge::tooltip_value<voltmeters, &VoltmetersState::generator_voltage>)};

MOUSERECT generator_voltmeter_mouse[] = {
    gauge::mouse_parent(),
    gauge::mouse_tooltip("Generator Voltage: %1!d! V", generator_voltmeter_tooltip_args),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

}  // namespace

// Defined outside the unnamed namespace because Linkage takes its address through the extern
// declaration in veska.h.
GAUGEHDR battery_voltmeter_gauge = gauge::gauge_header({
    .name = "Voltmetar_Akumulatora", .elements = gauge::children<battery_voltmeter_face>,
    .mouse = battery_voltmeter_mouse});

GAUGEHDR generator_voltmeter_gauge = gauge::gauge_header({
    .name = "Voltmetar_Generatora", .elements = gauge::children<generator_voltmeter_face>,
    .mouse = generator_voltmeter_mouse});

}  // namespace veska
