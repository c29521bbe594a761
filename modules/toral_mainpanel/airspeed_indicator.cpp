// "Brzinomjer": the airspeed indicator, in km/h from 0 to 450. The
// low-speed indicator reuses the airspeed it shows.
#include "calibration.h"
#include "toral.h"

namespace toral {

namespace {

// Turns the reading into km/h: 100 becomes about 185.4.
constexpr FLOAT64 kmh_per_reading_unit = 1.85436;
// The last mark of the dial, reached at a reading of about 242.7.
constexpr FLOAT64 airspeed_full_scale_kmh = 450;

MODULE_VAR airspeed_var = gauge::token_var(token::indicated_airspeed_kt);

// A failure freezes the indicator instead of sending it to zero. The face and the needle share
// this table.
FAILURE_RECORD airspeed_failures[] = {gauge::failure(6, FAIL_ACTION_FREEZE), gauge::end_of_failures()};

// Converts to km/h and holds the needle on the dial's stops.
FLOAT64 FSAPI airspeed_update(ELEMENT_NEEDLE_RECORD*) {
    FLOAT64 v = gauge::lookup(airspeed_var) * kmh_per_reading_unit;
    if (v > airspeed_full_scale_kmh) v = airspeed_full_scale_kmh;
    if (v < 0) v = 0;
    // Stored after the limits are applied, so the tooltip and the low-speed indicator also see 0
    // to 450. A reading of 300 is 556.3 km/h but is stored as 450. The value is refreshed only
    // when this callback runs.
    shared.indicated_airspeed_kmh = v;
    return v;
}

extern ELEMENT_NEEDLE_RECORD airspeed_needle;

ELEMENT_STATIC_IMAGE_RECORD airspeed_face = gauge::static_image({
    .gauge = &airspeed_gauge, .bitmap = 1700, .position = {0, 0}, .flags = image::luminous,
    .failures = airspeed_failures, .next = gauge::children<airspeed_needle>});

ELEMENT_NEEDLE_RECORD airspeed_needle = gauge::needle({
    .gauge = &airspeed_gauge, .bitmap = 1800, .pivot = {125, 122}, .pivot_in_bitmap = {42, 8},
    .flags = image::luminous, .failures = airspeed_failures, .calibration = gauge::calibration(airspeed_scale),
    .update = airspeed_update});

// Supplies %1 in the tooltip text from the stored speed, so the tooltip agrees with the needle's
// target.
MOUSE_TOOLTIP_ARGS airspeed_tooltip_args[] = {
    gauge::tooltip_arg(gauge::tooltip_value<shared, &ModuleState::indicated_airspeed_kmh>)};

MOUSERECT airspeed_mouse[] = {
    gauge::mouse_parent(),
    gauge::mouse_tooltip("Indicated Airspeed: %1!d! km/h", airspeed_tooltip_args),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

}  // namespace

// The face heads the element chain, and the needle hangs from it and is drawn on top.
GAUGEHDR airspeed_gauge = gauge::gauge_header({
    .name = "Brzinomjer", .elements = gauge::children<airspeed_face>, .mouse = airspeed_mouse});

}  // namespace toral
