// "Ampermetar_Akumulatora", "Ampermetar_Generatora_1" and
// "Ampermetar_Generatora_2": battery current and the current of each
// generator, on 0 to 400 A dials. The battery ammeter reads the total the
// generators deliver; the two generators share it evenly, so the second
// generator's ammeter repeats the first's.
#include "calibration.h"
#include "veska.h"

namespace veska {
namespace {

// The needles go a little past the dial's last mark before they stop.
constexpr FLOAT64 ammeter_stop_a = 440;
// Applied to the total before the stops: a total of 600 A gives 300 A for each generator, and a
// needle reaches its stop only from a total of 880 A.
constexpr FLOAT64 generator_share = 0.5;

// What the ammeters read: the total generator current the battery ammeter
// stores for the generator ammeters, and each needle's current for its
// tooltip.
struct AmmetersState {
    // Kept as read, without the needle stops, because it is halved later. Only the battery
    // ammeter's update writes it.
    FLOAT64 generator_total = 0;
    // This and the two currents below are stored after the stops are applied, so each tooltip
    // gives the value its needle shows.
    FLOAT64 battery_current = 0;
    FLOAT64 generator_1_current = 0;
    FLOAT64 generator_2_current = 0;
};
// One object for all three gauges, since the generator ammeters work from values another gauge
// stored. Everything is 0 until the first updates.
constinit AmmetersState ammeters{};

MODULE_VAR bus_load_var = gauge::token_var(token::battery_load_a);
MODULE_VAR generator_total_var = gauge::token_var(token::generator_load_a);

// Holds a current between 0 and 440 A: 500 becomes 440 and -20 becomes 0.
FLOAT64 within_ammeter_stops(FLOAT64 current) {
    if (current > ammeter_stop_a) current = ammeter_stop_a;
    if (current < 0) current = 0;
    return current;
}

// What the battery supplies beyond the generators; a battery being charged
// reads 0.
FLOAT64 FSAPI battery_current_update(ELEMENT_NEEDLE_RECORD*) {
    const FLOAT64 load = gauge::lookup(bus_load_var);
    // Stored on every update, even when the battery needle itself rests at 0, because the first
    // generator's ammeter has no lookup of its own.
    ammeters.generator_total = gauge::lookup(generator_total_var);
    // With a load of 250 A and 180 A from the generators the battery supplies 70 A. With a load of
    // 100 A the difference is -80 and the needle stays at 0.
    ammeters.battery_current = within_ammeter_stops(load - ammeters.generator_total);
    return ammeters.battery_current;
}

// Uses the generator total from the battery ammeter's latest update.
FLOAT64 FSAPI generator_1_current_update(ELEMENT_NEEDLE_RECORD*) {
    // Halved first, then limited. The other way round, a total of 600 A would be cut to 440 and
    // show 220 A instead of 300.
    ammeters.generator_1_current = within_ammeter_stops(generator_share * ammeters.generator_total);
    return ammeters.generator_1_current;
}

// Last link of the chain from battery ammeter to generator 1 to generator 2: it shows the value of
// generator 1's latest update. The copy needs no limits, as that value is already within the
// stops.
FLOAT64 FSAPI generator_2_current_update(ELEMENT_NEEDLE_RECORD*) {
    ammeters.generator_2_current = ammeters.generator_1_current;
    return ammeters.generator_2_current;
}

// --- "Ampermetar_Akumulatora" ---

extern ELEMENT_NEEDLE_RECORD battery_ammeter_needle;
// The needle links to the cover before the cover is defined, hence the declaration.
extern ELEMENT_STATIC_IMAGE_RECORD battery_ammeter_cover;

// First element of the chain face, needle, cover. The order is the drawing order, so the cover's
// rim lies over the needle and must stay last.
ELEMENT_STATIC_IMAGE_RECORD battery_ammeter_face = gauge::static_image({
    .gauge = &battery_ammeter_gauge, .bitmap = 1230, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<battery_ammeter_needle>});

// The pivot is the centre art.cpp draws the ammeter scale about, and {19, 19} is where it draws
// the needle's hub. Moving either point means changing the picture too, or the needle no longer
// points at its marks.
ELEMENT_NEEDLE_RECORD battery_ammeter_needle = gauge::needle({
    .gauge = &battery_ammeter_gauge, .bitmap = 1240, .pivot = {128, 127}, .pivot_in_bitmap = {19, 19},
    .flags = image::luminous, .next = gauge::children<battery_ammeter_cover>,
    .calibration = gauge::calibration(ammeter_scale_a), .update = battery_current_update});

// Has no next element, which ends the chain.
ELEMENT_STATIC_IMAGE_RECORD battery_ammeter_cover = gauge::static_image({
    .gauge = &battery_ammeter_gauge, .bitmap = 1250, .position = {0, 0}, .flags = image::luminous});

// Each ammeter's tooltip is bound to its own member of the shared state, so a new reading needs
// both a member and an update that fills it.
MOUSE_TOOLTIP_ARGS battery_ammeter_tooltip_args[] = {
    gauge::tooltip_arg(gauge::tooltip_value<ammeters, &AmmetersState::battery_current>)};

MOUSERECT battery_ammeter_mouse[] = {
    gauge::mouse_parent(),
    gauge::mouse_tooltip("Acumulator Amps: %1!d! A", battery_ammeter_tooltip_args),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

// --- "Ampermetar_Generatora_1" ---

extern ELEMENT_NEEDLE_RECORD generator_1_ammeter_needle;
extern ELEMENT_STATIC_IMAGE_RECORD generator_1_ammeter_cover;

ELEMENT_STATIC_IMAGE_RECORD generator_1_ammeter_face = gauge::static_image({
    .gauge = &generator_1_ammeter_gauge, .bitmap = 1260, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<generator_1_ammeter_needle>});

// Uses the same ammeter_scale_a as the battery needle. The faces' marks are drawn from that table
// as well, so a change to it affects all three dials and their pictures together.
ELEMENT_NEEDLE_RECORD generator_1_ammeter_needle = gauge::needle({
    .gauge = &generator_1_ammeter_gauge, .bitmap = 1270, .pivot = {128, 127}, .pivot_in_bitmap = {19, 19},
    .flags = image::luminous, .next = gauge::children<generator_1_ammeter_cover>,
    .calibration = gauge::calibration(ammeter_scale_a), .update = generator_1_current_update});

ELEMENT_STATIC_IMAGE_RECORD generator_1_ammeter_cover = gauge::static_image({
    .gauge = &generator_1_ammeter_gauge, .bitmap = 1280, .position = {0, 0}, .flags = image::luminous});

MOUSE_TOOLTIP_ARGS generator_1_ammeter_tooltip_args[] = {
    gauge::tooltip_arg(gauge::tooltip_value<ammeters, &AmmetersState::generator_1_current>)};

MOUSERECT generator_1_ammeter_mouse[] = {
    gauge::mouse_parent(),
    gauge::mouse_tooltip("Generator 1 Amps: %1!d! A", generator_1_ammeter_tooltip_args),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

// --- "Ampermetar_Generatora_2" ---

extern ELEMENT_NEEDLE_RECORD generator_2_ammeter_needle;
extern ELEMENT_STATIC_IMAGE_RECORD generator_2_ammeter_cover;

ELEMENT_STATIC_IMAGE_RECORD generator_2_ammeter_face = gauge::static_image({
    .gauge = &generator_2_ammeter_gauge, .bitmap = 1290, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<generator_2_ammeter_needle>});

// Differs from the first generator's needle only in its pictures, its gauge and its update, so a
// change of pivot or scale belongs in both.
ELEMENT_NEEDLE_RECORD generator_2_ammeter_needle = gauge::needle({
    .gauge = &generator_2_ammeter_gauge, .bitmap = 1300, .pivot = {128, 127}, .pivot_in_bitmap = {19, 19},
    .flags = image::luminous, .next = gauge::children<generator_2_ammeter_cover>,
    .calibration = gauge::calibration(ammeter_scale_a), .update = generator_2_current_update});

ELEMENT_STATIC_IMAGE_RECORD generator_2_ammeter_cover = gauge::static_image({
    .gauge = &generator_2_ammeter_gauge, .bitmap = 1310, .position = {0, 0}, .flags = image::luminous});

MOUSE_TOOLTIP_ARGS generator_2_ammeter_tooltip_args[] = {
    gauge::tooltip_arg(gauge::tooltip_value<ammeters, &AmmetersState::generator_2_current>)};

MOUSERECT generator_2_ammeter_mouse[] = {
    gauge::mouse_parent(),
    gauge::mouse_tooltip("Generator 2 Amps: %1!d! A", generator_2_ammeter_tooltip_args),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

}  // namespace

// Names only the face; the needle and cover are reached through the next links. The header is
// defined after the elements that take its address, so it relies on an earlier declaration.
GAUGEHDR battery_ammeter_gauge = gauge::gauge_header({
    .name = "Ampermetar_Akumulatora", .elements = gauge::children<battery_ammeter_face>,
    .mouse = battery_ammeter_mouse});

GAUGEHDR generator_1_ammeter_gauge = gauge::gauge_header({
    .name = "Ampermetar_Generatora_1", .elements = gauge::children<generator_1_ammeter_face>,
    .mouse = generator_1_ammeter_mouse});

GAUGEHDR generator_2_ammeter_gauge = gauge::gauge_header({
    .name = "Ampermetar_Generatora_2", .elements = gauge::children<generator_2_ammeter_face>,
    .mouse = generator_2_ammeter_mouse});

}  // namespace veska
