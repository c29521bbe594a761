// "Umjetni_Horizont_Mali": the small attitude indicator. The horizon
// picture moves with pitch and turns against the bank; the bank pointer
// follows the bank up to its stops at ±30°.
#include "veska.h"

namespace veska {
namespace {

// Builds the instrument as a chain of five layers, linked through `.next` from the face through
// the horizon picture, scale and bank pointer to the bezel. Pitch and bank reach the horizon
// picture straight from its source tokens and scale factors, while the bank pointer's value passes
// through a callback that limits it. The code keeps no state between updates.
constexpr FLOAT64 horizon_pixels_per_pitch_unit = 5.0;
constexpr FLOAT64 horizon_turn_per_bank_degree = -1.0;
constexpr FLOAT64 bank_pointer_stop_deg = 30;
constexpr std::uint32_t attitude_help_id = 0xAB0D;

// All five elements share this list, and its last entry must stay the end marker.
FAILURE_RECORD attitude_failures[] = {gauge::failure(8, FAIL_ACTION_NONE), gauge::end_of_failures()};

// The pointer rests on its stop once the bank passes it.
FLOAT64 FSAPI bank_pointer_update(ELEMENT_NEEDLE_RECORD* pointer) {
    // The value comes from the record's own `.source`, the bank token, so this callback depends on
    // that field staying set. A bank of 45 returns 30, -45 returns -30, and 12 passes unchanged.
    const FLOAT64 bank_deg = pointer->source_var.var_value.n;
    if (bank_deg > bank_pointer_stop_deg) return bank_pointer_stop_deg;
    if (bank_deg < -bank_pointer_stop_deg) return -bank_pointer_stop_deg;
    return bank_deg;
}

// Each record names the next one in the chain before that one is defined, hence these
// declarations.
extern ELEMENT_SPRITE_RECORD horizon_picture;
extern ELEMENT_STATIC_IMAGE_RECORD horizon_scale;
extern ELEMENT_NEEDLE_RECORD bank_pointer;
extern ELEMENT_STATIC_IMAGE_RECORD attitude_bezel;

ELEMENT_STATIC_IMAGE_RECORD attitude_face = gauge::static_image({
    .gauge = &attitude_gauge, .bitmap = 1000, .position = {0, 0}, .flags = image::luminous,
    .failures = attitude_failures, .next = gauge::children<horizon_picture>});

// With these scales a pitch of 2 moves the picture 10 pixels, and a bank of 20 turns it by -20.
ELEMENT_SPRITE_RECORD horizon_picture = gauge::sprite({
    .gauge = &attitude_gauge, .bitmap = 1020, .position = {0, 0}, .texture_centre = {238, 255},
    .flags = image::luminous, .failures = attitude_failures, .next = gauge::children<horizon_scale>,
    .y_source = token::pitch_deg, .y_scale = horizon_pixels_per_pitch_unit,
    .rotation_source = token::bank_deg, .rotation_scale = horizon_turn_per_bank_degree});

ELEMENT_STATIC_IMAGE_RECORD horizon_scale = gauge::static_image({
    .gauge = &attitude_gauge, .bitmap = 1030, .position = {0, 0}, .flags = image::luminous,
    .failures = attitude_failures, .next = gauge::children<bank_pointer>});

ELEMENT_NEEDLE_RECORD bank_pointer = gauge::needle({
    .gauge = &attitude_gauge, .bitmap = 1040, .pivot = {239, 258}, .pivot_in_bitmap = {23, 0},
    .flags = image::luminous, .failures = attitude_failures, .next = gauge::children<attitude_bezel>,
    .source = token::bank_deg, .update = bank_pointer_update});

// No `.next` here: the bezel ends the chain and is drawn over the other layers.
ELEMENT_STATIC_IMAGE_RECORD attitude_bezel = gauge::static_image({
    .gauge = &attitude_gauge, .bitmap = 1010, .position = {0, 0}, .flags = image::luminous,
    .failures = attitude_failures});

MOUSE_TOOLTIP_ARGS attitude_tooltip_args[] = {gauge::tooltip_arg(nullptr)};

MOUSERECT attitude_mouse[] = {
    gauge::mouse_parent(attitude_help_id),
    gauge::mouse_tooltip("Artifitial Horizont", attitude_tooltip_args),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

}  // namespace

GAUGEHDR attitude_gauge = gauge::gauge_header({
    .name = "Umjetni_Horizont_Mali", .elements = gauge::children<attitude_face>, .mouse = attitude_mouse});

}  // namespace veska
