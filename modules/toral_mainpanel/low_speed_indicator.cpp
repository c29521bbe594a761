// "Indikator_Malih_Brzina": the low-speed indicator for hovering. A cross
// of four bars shows the fore-aft and sideways speed in km/h (0 to 50
// ahead, 0 to 25 backwards and to either side) and a needle the vertical
// speed within 10 m/s. The two bars of one axis split one signed speed:
// the first bar of each pair stores the speed, its partner shows the
// other sign of it. The forward bar stays empty while the airspeed
// indicator shows no airspeed.
#include "calibration.h"
#include "toral.h"

namespace toral {
namespace {

constexpr FLOAT64 kmh_per_ground_speed_unit = 1.09728;
constexpr FLOAT64 ms_per_vertical_speed_unit = 0.3048;
constexpr FLOAT64 vertical_speed_limit_ms = 10;
constexpr FLOAT64 forward_full_scale_kmh = 50;
constexpr FLOAT64 rearward_full_scale_kmh = 25;
constexpr FLOAT64 sideways_full_scale_kmh = 25;
constexpr FLOAT64 airspeed_gate_kmh = 0.1;
constexpr FLOAT64 bar_pixels_per_kmh = 3.6;

// The ground speeds the bars last showed, km/h.
struct LowSpeedState {
    FLOAT64 fore_aft_speed_kmh = 0;
    FLOAT64 sideways_speed_kmh = 0;
};
constinit LowSpeedState low_speed{};

MODULE_VAR fore_aft_speed_var = gauge::token_var(token::ground_speed_forward_fps);
MODULE_VAR sideways_speed_var = gauge::token_var(token::ground_speed_sideways_fps);
MODULE_VAR vertical_speed_var = gauge::token_var(token::vertical_speed_fps);

FLOAT64 FSAPI vertical_speed_update(ELEMENT_NEEDLE_RECORD*) {
    FLOAT64 v = gauge::lookup(vertical_speed_var) * ms_per_vertical_speed_unit;
    if (v > vertical_speed_limit_ms) v = vertical_speed_limit_ms;
    if (v < -vertical_speed_limit_ms) v = -vertical_speed_limit_ms;
    return v;
}

FLOAT64 FSAPI forward_bar_update(ELEMENT_SPRITE_RECORD*) {
    FLOAT64 w = gauge::lookup(fore_aft_speed_var) * kmh_per_ground_speed_unit;
    low_speed.fore_aft_speed_kmh = w;
    if (w < 0) w = 0;
    if (w > forward_full_scale_kmh) w = forward_full_scale_kmh;
    if (shared.indicated_airspeed_kmh < airspeed_gate_kmh) w = 0;
    return w;
}

// Shows the backward part of the speed the forward bar stored, as a
// negative value.
FLOAT64 FSAPI rearward_bar_update(ELEMENT_SPRITE_RECORD*) {
    if (low_speed.fore_aft_speed_kmh > 0) low_speed.fore_aft_speed_kmh = 0;
    if (low_speed.fore_aft_speed_kmh < -rearward_full_scale_kmh)
        low_speed.fore_aft_speed_kmh = -rearward_full_scale_kmh;
    return low_speed.fore_aft_speed_kmh;
}

FLOAT64 FSAPI sideways_bar_update(ELEMENT_SPRITE_RECORD*) {
    FLOAT64 s = gauge::lookup(sideways_speed_var) * kmh_per_ground_speed_unit;
    low_speed.sideways_speed_kmh = s;
    if (s > 0) s = 0;
    if (s < -sideways_full_scale_kmh) s = -sideways_full_scale_kmh;
    return s;
}

// Shows the other side of the speed sideways bar 4220 stored.
FLOAT64 FSAPI other_sideways_bar_update(ELEMENT_SPRITE_RECORD*) {
    if (low_speed.sideways_speed_kmh < 0) low_speed.sideways_speed_kmh = 0;
    if (low_speed.sideways_speed_kmh > sideways_full_scale_kmh) low_speed.sideways_speed_kmh = sideways_full_scale_kmh;
    return low_speed.sideways_speed_kmh;
}

extern ELEMENT_NEEDLE_RECORD vertical_speed_needle;
extern ELEMENT_SPRITE_RECORD forward_bar;
extern ELEMENT_SPRITE_RECORD rearward_bar;
extern ELEMENT_SPRITE_RECORD sideways_bar;
extern ELEMENT_SPRITE_RECORD other_sideways_bar;
extern ELEMENT_STATIC_IMAGE_RECORD low_speed_cover;

ELEMENT_STATIC_IMAGE_RECORD low_speed_face = gauge::static_image({
    .gauge = &low_speed_gauge, .bitmap = 4100, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<vertical_speed_needle>});

ELEMENT_NEEDLE_RECORD vertical_speed_needle = gauge::needle({
    .gauge = &low_speed_gauge, .bitmap = 4400, .pivot = {253, 257}, .pivot_in_bitmap = {7, 16},
    .flags = image::luminous, .next = gauge::children<forward_bar>,
    .calibration = gauge::calibration(low_speed_vertical_speed_scale), .update = vertical_speed_update});

ELEMENT_SPRITE_RECORD forward_bar = gauge::sprite({
    .gauge = &low_speed_gauge, .bitmap = 4200, .position = {0, 0}, .texture_centre = {272, 279},
    .flags = image::luminous, .next = gauge::children<rearward_bar>,
    .y_scale = bar_pixels_per_kmh, .update_y = forward_bar_update});

ELEMENT_SPRITE_RECORD rearward_bar = gauge::sprite({
    .gauge = &low_speed_gauge, .bitmap = 4210, .position = {0, 0}, .texture_centre = {272, 320},
    .flags = image::luminous, .next = gauge::children<sideways_bar>,
    .y_scale = bar_pixels_per_kmh, .update_y = rearward_bar_update});

ELEMENT_SPRITE_RECORD sideways_bar = gauge::sprite({
    .gauge = &low_speed_gauge, .bitmap = 4220, .position = {0, 0}, .texture_centre = {244, 293},
    .flags = image::luminous, .next = gauge::children<other_sideways_bar>,
    .x_scale = -bar_pixels_per_kmh, .update_x = sideways_bar_update});

ELEMENT_SPRITE_RECORD other_sideways_bar = gauge::sprite({
    .gauge = &low_speed_gauge, .bitmap = 4230, .position = {0, 0}, .texture_centre = {301, 291},
    .flags = image::luminous, .next = gauge::children<low_speed_cover>,
    .x_scale = -bar_pixels_per_kmh, .update_x = other_sideways_bar_update});

ELEMENT_STATIC_IMAGE_RECORD low_speed_cover = gauge::static_image({
    .gauge = &low_speed_gauge, .bitmap = 4300, .position = {0, 0}, .flags = image::luminous});

MOUSERECT low_speed_mouse[] = {gauge::mouse_parent(), gauge::mouse_end_parent(), gauge::mouse_end()};

}  // namespace

GAUGEHDR low_speed_gauge = gauge::gauge_header({
    .name = "Indikator_Malih_Brzina", .elements = gauge::children<low_speed_face>, .mouse = low_speed_mouse});

}  // namespace toral
