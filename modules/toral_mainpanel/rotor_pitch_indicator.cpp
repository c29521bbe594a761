// "Napadni_Kut_Rotora": the rotor pitch indicator, blade pitch from 1 to
// 15 degrees.
#include "calibration.h"
#include "toral.h"

namespace toral {
namespace {

// The product is taken as degrees with no offset: a collective reading of 0.5 gives 7.5.
constexpr FLOAT64 pitch_deg_per_unit = 15;
constexpr FLOAT64 pitch_minimum_deg = 1;
constexpr FLOAT64 pitch_maximum_deg = 15;

MODULE_VAR collective_var = gauge::token_var(token::collective);

FLOAT64 FSAPI pitch_update(ELEMENT_NEEDLE_RECORD*) {
    FLOAT64 p = gauge::lookup(collective_var) * pitch_deg_per_unit;
    // The floor takes effect below a reading of 1/15, about 0.067, so with the collective at 0 the
    // needle stands at 1 degree, not at 0.
    if (p < pitch_minimum_deg) p = pitch_minimum_deg;
    if (p > pitch_maximum_deg) p = pitch_maximum_deg;
    return p;
}

// Declared ahead because the face names the needle as its child and the needle is defined after
// it.
extern ELEMENT_NEEDLE_RECORD pitch_needle;

ELEMENT_STATIC_IMAGE_RECORD pitch_face = gauge::static_image({
    .gauge = &rotor_pitch_gauge, .bitmap = 3900, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<pitch_needle>});

ELEMENT_NEEDLE_RECORD pitch_needle = gauge::needle({
    .gauge = &rotor_pitch_gauge, .bitmap = 4000, .pivot = {130, 126}, .pivot_in_bitmap = {18, 16},
    .flags = image::luminous, .calibration = gauge::calibration(pitch_scale), .update = pitch_update});

MOUSERECT pitch_mouse[] = {gauge::mouse_parent(), gauge::mouse_end_parent(), gauge::mouse_end()};

}  // namespace

// Stands outside the unnamed namespace because toral.h declares it extern.
GAUGEHDR rotor_pitch_gauge = gauge::gauge_header({
    .name = "Napadni_Kut_Rotora", .elements = gauge::children<pitch_face>, .mouse = pitch_mouse});

}  // namespace toral
