// "AUASP_Pelmo": angle of attack and load factor on one dial, with a fixed
// marker at the angle-of-attack limit and a warning lamp that lights when
// either reading passes its limit. The lamp is drawn after both needles,
// so it judges the readings of the same frame.
#include "jetgauges.h"

namespace jetgauges {
namespace {

constexpr FLOAT64 degrees_per_radian = 57.29578;
constexpr FLOAT64 load_factor_per_reading_unit = 0.0016129032258064516;  // 1/620

// Angle-of-attack scale: -1 to 15 degrees, 12 degrees of needle per degree.
constexpr FLOAT64 aoa_scale_min_deg = -1;
constexpr FLOAT64 aoa_scale_max_deg = 15;
constexpr FLOAT64 aoa_needle_deg_per_deg = 12;
constexpr FLOAT64 aoa_needle_deg_at_zero = 90;
// The limit marker turns against the rotation scale, from its own zero.
constexpr FLOAT64 aoa_marker_deg_at_zero = -180;

// Load-factor scale: -1 to 3, turning the other way, 45 degrees per unit.
constexpr FLOAT64 load_factor_scale_min = -1;
constexpr FLOAT64 load_factor_scale_max = 3;
constexpr FLOAT64 load_factor_needle_deg_per_unit = 45;
constexpr FLOAT64 load_factor_needle_deg_at_zero = 45;

constexpr PIXPOINT dial_centre = {116, 116};

// The limits the marker and the lamp work from, and the readings the
// needles last took.
struct AngleOfAttackState {
    FLOAT64 angle_of_attack_limit_deg = 9.5;
    FLOAT64 load_factor_limit = 2.4;
    FLOAT64 angle_of_attack_deg = 0;
    FLOAT64 load_factor = 0;
};
constinit AngleOfAttackState aoa{};

FLOAT64 FSAPI limit_marker_update(ELEMENT_SPRITE_RECORD*) {
    return aoa.angle_of_attack_limit_deg * aoa_needle_deg_per_deg + aoa_marker_deg_at_zero;
}

FLOAT64 FSAPI angle_of_attack_update(ELEMENT_NEEDLE_RECORD* needle) {
    aoa.angle_of_attack_deg = needle->source_var.var_value.n * degrees_per_radian;
    const FLOAT64 on_scale = gauge::clamp_between(aoa.angle_of_attack_deg, aoa_scale_min_deg, aoa_scale_max_deg);
    return on_scale * aoa_needle_deg_per_deg + aoa_needle_deg_at_zero;
}

FLOAT64 FSAPI load_factor_update(ELEMENT_NEEDLE_RECORD* needle) {
    aoa.load_factor = needle->source_var.var_value.n * load_factor_per_reading_unit;
    const FLOAT64 on_scale = gauge::clamp_between(aoa.load_factor, load_factor_scale_min, load_factor_scale_max);
    return load_factor_needle_deg_at_zero - on_scale * load_factor_needle_deg_per_unit;
}

// Lights above either limit; a reading at its limit is still safe.
FLOAT64 FSAPI warning_lamp_update(ELEMENT_ICON_RECORD*) {
    return image::lamp(aoa.angle_of_attack_deg > aoa.angle_of_attack_limit_deg ||
                       aoa.load_factor > aoa.load_factor_limit);
}

extern ELEMENT_ICON_RECORD dial;
extern ELEMENT_SPRITE_RECORD limit_marker;
extern ELEMENT_NEEDLE_RECORD angle_of_attack_needle;
extern ELEMENT_ICON_RECORD aoa_needle_cover;
extern ELEMENT_ICON_RECORD load_factor_scale;
extern ELEMENT_NEEDLE_RECORD load_factor_needle;
extern ELEMENT_ICON_RECORD warning_lamp;

ELEMENT_STATIC_IMAGE_RECORD background = gauge::static_image({
    .gauge = &angle_of_attack_gauge, .bitmap = 4464, .position = {0, 0}, .flags = image::erased,
    .next = gauge::children<dial>});

ELEMENT_ICON_RECORD dial = gauge::icon({
    .gauge = &angle_of_attack_gauge, .bitmap = 4469, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<limit_marker>});

ELEMENT_SPRITE_RECORD limit_marker = gauge::sprite({
    .gauge = &angle_of_attack_gauge, .bitmap = 4480, .position = {0, 0}, .texture_centre = dial_centre,
    .flags = image::luminous_smooth, .next = gauge::children<angle_of_attack_needle>, .rotation_scale = -1.0,
    .update_rotation = limit_marker_update});

ELEMENT_NEEDLE_RECORD angle_of_attack_needle = gauge::needle({
    .gauge = &angle_of_attack_gauge, .bitmap = 4485, .pivot = dial_centre, .pivot_in_bitmap = {9, 9},
    .flags = image::luminous_smooth, .next = gauge::children<aoa_needle_cover>, .source = token::angle_of_attack_rad,
    .update = angle_of_attack_update});

ELEMENT_ICON_RECORD aoa_needle_cover = gauge::icon({
    .gauge = &angle_of_attack_gauge, .bitmap = 4496, .position = {0, 0}, .flags = image::erased,
    .next = gauge::children<load_factor_scale>});

ELEMENT_ICON_RECORD load_factor_scale = gauge::icon({
    .gauge = &angle_of_attack_gauge, .bitmap = 4517, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<load_factor_needle>});

ELEMENT_NEEDLE_RECORD load_factor_needle = gauge::needle({
    .gauge = &angle_of_attack_gauge, .bitmap = 4533, .pivot = dial_centre, .pivot_in_bitmap = {9, 9},
    .flags = image::luminous_smooth, .next = gauge::children<warning_lamp>, .source = token::load_factor_g620,
    .update = load_factor_update});

ELEMENT_ICON_RECORD warning_lamp = gauge::icon({
    .gauge = &angle_of_attack_gauge, .bitmap = 4528, .position = {1, 190}, .flags = image::bright,
    .update = warning_lamp_update});

MOUSERECT mouse[] = {gauge::mouse_parent(), gauge::mouse_end_parent(), gauge::mouse_end()};

}  // namespace

GAUGEHDR angle_of_attack_gauge = gauge::gauge_header({
    .name = "AUASP_Pelmo", .elements = gauge::children<background>, .mouse = mouse,
    .callback = idle_gauge_callback, .lifecycle = lifecycle});

}  // namespace jetgauges
