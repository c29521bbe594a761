// "Tablo-300L": the light ОСТАЛОСЬ ТОПЛИВА 300 ЛИТРОВ. It follows the
// feed tank's low-fuel flag alone, with or without power.
#include "fuelsystem.h"

namespace fuelsystem {
namespace {

FLOAT64 FSAPI low_fuel_light_update(ELEMENT_ICON_RECORD*) { return image::lamp(shared.feed_tank_low == 1); }

extern ELEMENT_ICON_RECORD low_fuel_light;

ELEMENT_STATIC_IMAGE_RECORD low_fuel_board = gauge::static_image({
    .gauge = &low_fuel_warning_gauge, .bitmap = 4176, .position = {0, 0}, .flags = image::erased,
    .next = gauge::children<low_fuel_light>});

ELEMENT_ICON_RECORD low_fuel_light = gauge::icon({
    .gauge = &low_fuel_warning_gauge, .bitmap = 4178, .position = {50, 14}, .flags = image::bright, .images = 1,
    .update = low_fuel_light_update});

MOUSERECT low_fuel_mouse[] = {gauge::mouse_parent(), gauge::mouse_end_parent(), gauge::mouse_end()};

}  // namespace

GAUGEHDR low_fuel_warning_gauge = gauge::gauge_header({
    .name = "Tablo-300L", .elements = gauge::children<low_fuel_board>, .mouse = low_fuel_mouse, .width_mm = 212,
    .lifecycle = lifecycle});

}  // namespace fuelsystem
