// "Show_Var": a small text window that prints the electrical supply value
// as a whole number, for the panel builder's inspection.
#include <cstdio>

#include "powerplant.h"

namespace powerplant {
namespace {

// "Зн.=%6d" ("value=") in code page 1251.
constexpr const char* supply_format = "\xC7\xED.=%6d";

// A record of its own, apart from the start panel's.
MODULE_VAR supply_display_var = gauge::token_var(token::bus_volts);

// The host's buffer holds the maximum number of characters and the
// terminator; a longer text is cut there.
FLOAT64 FSAPI supply_text(ELEMENT_STRING_RECORD* text) {
    const FLOAT64 supply = gauge::lookup(supply_display_var);
    std::snprintf(text->string, text->max_string_length + 1, supply_format, gauge::trunc_to_int(supply));
    return supply;
}

extern ELEMENT_STRING_RECORD supply_value_text;

ELEMENT_STATIC_IMAGE_RECORD supply_display_window = gauge::static_image({
    .gauge = &supply_display_gauge, .bitmap = 10640, .position = {0, 0}, .flags = image::transparent,
    .next = gauge::children<supply_value_text>});

ELEMENT_STRING_RECORD supply_value_text = gauge::string_element({
    .gauge = &supply_display_gauge, .position = {1, 1}, .flags = image::bright, .box_width = 118, .box_height = 18,
    .fg_color = 0x8DC46A, .bg_color = 0x000000, .hilite_color = 0x5C5C5C,
    .draw_text_flags = DT_SINGLELINE_FLAG | DT_VCENTER_FLAG, .max_chars = 11, .update = supply_text});

MOUSERECT supply_display_mouse[] = {gauge::mouse_parent(), gauge::mouse_end_parent(), gauge::mouse_end()};

}  // namespace

GAUGEHDR supply_display_gauge = gauge::gauge_header({
    .name = "Show_Var", .elements = gauge::children<supply_display_window>, .mouse = supply_display_mouse,
    .width_mm = 120, .lifecycle = lifecycle});

}  // namespace powerplant
