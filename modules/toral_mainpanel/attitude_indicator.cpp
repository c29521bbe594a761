// "Umjetni_Horizont": the attitude indicator. The horizon card moves with
// pitch, the bank bar turns against the bank, and the pendulum at the top
// swings with sideslip; the turn indicator reuses that sideslip.
#include "toral.h"

namespace toral {

// Builds one gauge as a chain of five elements, running from the background face through the card
// and two needles to the bezel, with the header holding the head of the chain. The card takes its
// pitch scaling from its record, while the needles get their angles from update callbacks. The
// pendulum callback also writes its result into the module-wide state defined here, which starts
// zeroed and changes only when that callback runs.
constinit ModuleState shared{};

namespace {

constexpr FLOAT64 card_pixels_per_pitch_unit = 5.0;
// Applies to the raw reading, before the division by ten, so the needle stops at 12.7 either side.
constexpr FLOAT64 sideslip_reading_limit = 127;
constexpr FLOAT64 sideslip_reading_per_degree = 10;
constexpr std::uint32_t attitude_help_id = 0xAB0D;

MODULE_VAR sideslip_var = gauge::token_var(token::sideslip_deg10);

FAILURE_RECORD attitude_failures[] = {gauge::failure(8, FAIL_ACTION_NONE), gauge::end_of_failures()};

// The pendulum deflects against the sideslip reading, limited to the
// instrument's stops.
FLOAT64 FSAPI pendulum_update(ELEMENT_NEEDLE_RECORD*) {
    // A reading of 200 becomes -200, is held at -127 and ends as -12.7.
    FLOAT64 v = -gauge::lookup(sideslip_var);
    if (v > sideslip_reading_limit) v = sideslip_reading_limit;
    else if (v < -sideslip_reading_limit) v = -sideslip_reading_limit;
    // Stored already negated, limited and scaled, so readers of the shared value must not repeat
    // those steps.
    shared.horizon_sideslip = v / sideslip_reading_per_degree;
    return shared.horizon_sideslip;
}

// The bank bar turns opposite to the aircraft's bank.
FLOAT64 FSAPI bank_bar_update(ELEMENT_NEEDLE_RECORD* bar) { return -bar->source_var.var_value.n; }

// Each element names its successor, which is defined further down, hence these declarations.
extern ELEMENT_SPRITE_RECORD horizon_card;
extern ELEMENT_NEEDLE_RECORD pendulum;
extern ELEMENT_NEEDLE_RECORD bank_bar;
extern ELEMENT_STATIC_IMAGE_RECORD bezel;

ELEMENT_STATIC_IMAGE_RECORD face = gauge::static_image({
    .gauge = &attitude_gauge, .bitmap = 1200, .position = {0, 0}, .flags = image::luminous,
    .failures = attitude_failures, .next = gauge::children<horizon_card>});

// Ten units of pitch move the card 50 pixels vertically.
ELEMENT_SPRITE_RECORD horizon_card = gauge::sprite({
    .gauge = &attitude_gauge, .bitmap = 1300, .position = {0, 0}, .texture_centre = {260, 256},
    .flags = image::luminous, .failures = attitude_failures, .next = gauge::children<pendulum>,
    .y_source = token::pitch_deg, .y_scale = card_pixels_per_pitch_unit});

ELEMENT_NEEDLE_RECORD pendulum = gauge::needle({
    .gauge = &attitude_gauge, .bitmap = 1400, .pivot = {262, 225}, .pivot_in_bitmap = {12, 1},
    .flags = image::luminous, .failures = attitude_failures, .next = gauge::children<bank_bar>,
    .update = pendulum_update});

// The callback reads this record's own source variable, so the source must stay set to bank.
ELEMENT_NEEDLE_RECORD bank_bar = gauge::needle({
    .gauge = &attitude_gauge, .bitmap = 1500, .pivot = {260, 256}, .pivot_in_bitmap = {135, 47},
    .flags = image::luminous, .failures = attitude_failures, .next = gauge::children<bezel>,
    .source = token::bank_deg, .update = bank_bar_update});

// Has no successor, which ends the chain.
ELEMENT_STATIC_IMAGE_RECORD bezel = gauge::static_image({
    .gauge = &attitude_gauge, .bitmap = 1600, .position = {0, 0}, .flags = image::luminous,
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
    .name = "Umjetni_Horizont", .elements = gauge::children<face>, .mouse = attitude_mouse});

}  // namespace toral
