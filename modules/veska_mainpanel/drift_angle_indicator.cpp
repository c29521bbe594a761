// "Kut_Snosa": the drift angle, the angle between the helicopter's track
// and its heading, from the forward and sideways components of its
// velocity. The dial reads 40° left to 40° right (left negative); the
// needle stops at ±50°.
#include <cmath>

#include "calibration.h"
#include "veska.h"

namespace veska {
namespace {

constexpr FLOAT64 degrees_per_radian = 57.296;
constexpr FLOAT64 drift_stop_deg = 50;

// The drift angle the needle shows, for the tooltip.
struct DriftState {
    FLOAT64 drift_angle_deg = 0;
};
constinit DriftState drift{};

MODULE_VAR forward_velocity_var = gauge::token_var(token::ground_speed_forward_fps);
MODULE_VAR sideways_velocity_var = gauge::token_var(token::ground_speed_sideways_fps);

FLOAT64 FSAPI drift_angle_update(ELEMENT_NEEDLE_RECORD*) {
    const FLOAT64 forward = gauge::lookup(forward_velocity_var);
    const FLOAT64 sideways = gauge::lookup(sideways_velocity_var);
    FLOAT64 d = std::atan2(sideways, forward) * degrees_per_radian;
    if (d > drift_stop_deg) d = drift_stop_deg;
    if (d < -drift_stop_deg) d = -drift_stop_deg;
    drift.drift_angle_deg = d;
    return drift.drift_angle_deg;
}

extern ELEMENT_NEEDLE_RECORD drift_needle;
extern ELEMENT_STATIC_IMAGE_RECORD drift_cover;

ELEMENT_STATIC_IMAGE_RECORD drift_face = gauge::static_image({
    .gauge = &drift_angle_gauge, .bitmap = 1355, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<drift_needle>});

ELEMENT_NEEDLE_RECORD drift_needle = gauge::needle({
    .gauge = &drift_angle_gauge, .bitmap = 1360, .pivot = {256, 256}, .pivot_in_bitmap = {0, 8},
    .flags = image::luminous, .next = gauge::children<drift_cover>, .calibration = gauge::calibration(drift_scale_deg),
    .update = drift_angle_update});

ELEMENT_STATIC_IMAGE_RECORD drift_cover = gauge::static_image({
    .gauge = &drift_angle_gauge, .bitmap = 1365, .position = {0, 0}, .flags = image::luminous});

MOUSE_TOOLTIP_ARGS drift_tooltip_args[] = {
    gauge::tooltip_arg(gauge::tooltip_value<drift, &DriftState::drift_angle_deg>)};

MOUSERECT drift_mouse[] = {
    gauge::mouse_parent(),
    gauge::mouse_tooltip("Drift Angle: %1!d! deg", drift_tooltip_args),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

}  // namespace

GAUGEHDR drift_angle_gauge = gauge::gauge_header({
    .name = "Kut_Snosa", .elements = gauge::children<drift_face>, .mouse = drift_mouse});

}  // namespace veska
