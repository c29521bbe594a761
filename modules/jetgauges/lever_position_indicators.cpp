// "UPRT_2_12" and "UPRT_2_34": two-pointer engine lever position
// indicators, engines 1 and 2 and engines 3 and 4. The needles follow the
// levers without stops; a cap covers their common pivot.
#include "jetgauges.h"

namespace jetgauges {
namespace {

// A lever reading is multiplied by this whole span, so a reading of 0.5 turns the needle 125
// degrees from its zero angle, to 250.
constexpr FLOAT64 needle_deg_per_lever_travel = 250;
constexpr FLOAT64 needle_deg_at_lever_zero = 125;

// Both needles of each gauge turn about this point, and the corner of the cap below is set from it
// by hand, so the two must be moved together.
constexpr PIXPOINT dial_centre = {99, 99};
constexpr PIXPOINT needle_pivot_in_bitmap = {36, 6};
// The cap's top left corner, 18 pixels left of and above the dial centre.
constexpr PIXPOINT pivot_cap_corner = {81, 81};

// Shared by all four needles, since it uses nothing but the record's own source value. Without a
// clamp, a reading of 1 gives 375 degrees, 15 past a full turn, and a negative reading turns the
// needle back below 125: -0.2 gives 75.
FLOAT64 FSAPI lever_update(ELEMENT_NEEDLE_RECORD* needle) {
    const FLOAT64 lever = needle->source_var.var_value.n;
    return lever * needle_deg_per_lever_travel + needle_deg_at_lever_zero;
}

// --- "UPRT_2_12": engines 1 and 2 ---

extern ELEMENT_ICON_RECORD dial_12;
// The order of drawing is engine 2, engine 1, then the cap. The cap has to stay last to hide the
// pivot ends of both needles.
extern ELEMENT_NEEDLE_RECORD engine_2_needle;
extern ELEMENT_NEEDLE_RECORD engine_1_needle;
extern ELEMENT_ICON_RECORD pivot_cap_12;

// Draws the same background bitmap as the engine speed indicators, 4352, so changing that image
// alters those gauges too; the dial on top of it is this module's separate lever dial, 4405.
ELEMENT_STATIC_IMAGE_RECORD background_12 = gauge::static_image({
    .gauge = &lever_position_12_gauge, .bitmap = 4352, .position = {0, 0}, .flags = image::erased,
    .next = gauge::children<dial_12>});

ELEMENT_ICON_RECORD dial_12 = gauge::icon({
    .gauge = &lever_position_12_gauge, .bitmap = 4405, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<engine_2_needle>});

ELEMENT_NEEDLE_RECORD engine_2_needle = gauge::needle({
    .gauge = &lever_position_12_gauge, .bitmap = 4416, .pivot = dial_centre,
    .pivot_in_bitmap = needle_pivot_in_bitmap, .flags = image::luminous_smooth,
    .next = gauge::children<engine_1_needle>, .source = token::engine_2_lever, .update = lever_update});

// Leads on to the cap instead of ending the chain as its counterpart in the speed indicator does.
ELEMENT_NEEDLE_RECORD engine_1_needle = gauge::needle({
    .gauge = &lever_position_12_gauge, .bitmap = 4421, .pivot = dial_centre,
    .pivot_in_bitmap = needle_pivot_in_bitmap, .flags = image::luminous_smooth,
    .next = gauge::children<pivot_cap_12>, .source = token::engine_1_lever, .update = lever_update});

// No update routine and no source: the cap is a fixed image, and only its place at the end of the
// chain matters.
ELEMENT_ICON_RECORD pivot_cap_12 = gauge::icon({
    .gauge = &lever_position_12_gauge, .bitmap = 4448, .position = pivot_cap_corner, .flags = image::erased});

MOUSERECT mouse_12[] = {gauge::mouse_parent(), gauge::mouse_end_parent(), gauge::mouse_end()};

// --- "UPRT_2_34": engines 3 and 4 ---

extern ELEMENT_ICON_RECORD dial_34;
extern ELEMENT_NEEDLE_RECORD engine_4_needle;
extern ELEMENT_NEEDLE_RECORD engine_3_needle;
extern ELEMENT_ICON_RECORD pivot_cap_34;

// A second full set of records is needed because each names its gauge header and its successor;
// the bitmaps of background, dial and cap are the same as in "UPRT_2_12".
ELEMENT_STATIC_IMAGE_RECORD background_34 = gauge::static_image({
    .gauge = &lever_position_34_gauge, .bitmap = 4352, .position = {0, 0}, .flags = image::erased,
    .next = gauge::children<dial_34>});

ELEMENT_ICON_RECORD dial_34 = gauge::icon({
    .gauge = &lever_position_34_gauge, .bitmap = 4405, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<engine_4_needle>});

// Only the needle bitmaps and the lever tokens differ from the first gauge.
ELEMENT_NEEDLE_RECORD engine_4_needle = gauge::needle({
    .gauge = &lever_position_34_gauge, .bitmap = 4432, .pivot = dial_centre,
    .pivot_in_bitmap = needle_pivot_in_bitmap, .flags = image::luminous_smooth,
    .next = gauge::children<engine_3_needle>, .source = token::engine_4_lever, .update = lever_update});

ELEMENT_NEEDLE_RECORD engine_3_needle = gauge::needle({
    .gauge = &lever_position_34_gauge, .bitmap = 4437, .pivot = dial_centre,
    .pivot_in_bitmap = needle_pivot_in_bitmap, .flags = image::luminous_smooth,
    .next = gauge::children<pivot_cap_34>, .source = token::engine_3_lever, .update = lever_update});

ELEMENT_ICON_RECORD pivot_cap_34 = gauge::icon({
    .gauge = &lever_position_34_gauge, .bitmap = 4448, .position = pivot_cap_corner, .flags = image::erased});

MOUSERECT mouse_34[] = {gauge::mouse_parent(), gauge::mouse_end_parent(), gauge::mouse_end()};

}  // namespace

// Defined outside the unnamed namespace because jetgauges.h declares it for the rest of the
// module. The chain is entered at the background, and each record leads to the next from there.
GAUGEHDR lever_position_12_gauge = gauge::gauge_header({
    .name = "UPRT_2_12", .elements = gauge::children<background_12>, .mouse = mouse_12,
    .callback = idle_gauge_callback, .lifecycle = lifecycle});

GAUGEHDR lever_position_34_gauge = gauge::gauge_header({
    .name = "UPRT_2_34", .elements = gauge::children<background_34>, .mouse = mouse_34,
    .callback = idle_gauge_callback, .lifecycle = lifecycle});

}  // namespace jetgauges
