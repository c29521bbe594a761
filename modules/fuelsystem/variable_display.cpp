// "Show_Var": three lines of text with the tank quantities in litres as
// the quantity indicator last read them: feed tank, left tank, right tank.
#include <cstdio>

#include "fuelsystem.h"

namespace fuelsystem {
namespace {

// Code page 1251, 16 characters each: "Расходный %5.1fл", "Левый     %5.1fл",
// "Правый    %5.1fл". The blanks line the numbers up.
constexpr char feed_tank_format[] = "\xD0\xE0\xF1\xF5\xEE\xE4\xED\xFB\xE9 %5.1f\xEB";
constexpr char left_tank_format[] = "\xCB\xE5\xE2\xFB\xE9     %5.1f\xEB";
constexpr char right_tank_format[] = "\xCF\xF0\xE0\xE2\xFB\xE9    %5.1f\xEB";

constexpr std::uint32_t line_characters = 16;
constexpr std::uint32_t text_colour = 0x8DC46A;
constexpr std::uint32_t background_colour = 0x000000;
constexpr std::uint32_t highlight_colour = 0x5C5C5C;
constexpr std::uint32_t left_aligned_single_line = DT_SINGLELINE_FLAG | DT_VCENTER_FLAG;

// A thousand litres or more needs one character more than the line holds:
// the text is cut at the line's end, never written past the buffer.
FLOAT64 show_litres(ELEMENT_STRING_RECORD* line, const char* format, FLOAT64 litres) {
    std::snprintf(line->string, line->max_string_length + 1, format, litres);
    return litres;
}

FLOAT64 FSAPI feed_tank_line_update(ELEMENT_STRING_RECORD* line) {
    return show_litres(line, feed_tank_format, shared.feed_tank_litres);
}
FLOAT64 FSAPI left_tank_line_update(ELEMENT_STRING_RECORD* line) {
    return show_litres(line, left_tank_format, shared.left_tank_litres);
}
FLOAT64 FSAPI right_tank_line_update(ELEMENT_STRING_RECORD* line) {
    return show_litres(line, right_tank_format, shared.right_tank_litres);
}

extern ELEMENT_STRING_RECORD feed_tank_line;
extern ELEMENT_STRING_RECORD left_tank_line;
extern ELEMENT_STRING_RECORD right_tank_line;

ELEMENT_STATIC_IMAGE_RECORD display_background = gauge::static_image({
    .gauge = &variable_display_gauge, .bitmap = 12288, .position = {0, 0}, .flags = image::transparent,
    .next = gauge::children<feed_tank_line>});

// The three boxes start at one point; vertical centring in boxes 18, 58
// and 98 pixels high sets the lines 20 pixels apart.
ELEMENT_STRING_RECORD feed_tank_line = gauge::string_element({
    .gauge = &variable_display_gauge, .position = {1, 1}, .flags = image::bright,
    .next = gauge::children<left_tank_line>, .box_width = 200, .box_height = 18, .fg_color = text_colour,
    .bg_color = background_colour, .hilite_color = highlight_colour, .draw_text_flags = left_aligned_single_line,
    .max_chars = line_characters, .update = feed_tank_line_update});

ELEMENT_STRING_RECORD left_tank_line = gauge::string_element({
    .gauge = &variable_display_gauge, .position = {1, 1}, .flags = image::bright,
    .next = gauge::children<right_tank_line>, .box_width = 200, .box_height = 58, .fg_color = text_colour,
    .bg_color = background_colour, .hilite_color = highlight_colour, .draw_text_flags = left_aligned_single_line,
    .max_chars = line_characters, .update = left_tank_line_update});

ELEMENT_STRING_RECORD right_tank_line = gauge::string_element({
    .gauge = &variable_display_gauge, .position = {1, 1}, .flags = image::bright, .box_width = 200,
    .box_height = 98, .fg_color = text_colour, .bg_color = background_colour, .hilite_color = highlight_colour,
    .draw_text_flags = left_aligned_single_line, .max_chars = line_characters, .update = right_tank_line_update});

MOUSERECT display_mouse[] = {gauge::mouse_parent(), gauge::mouse_end_parent(), gauge::mouse_end()};

}  // namespace

GAUGEHDR variable_display_gauge = gauge::gauge_header({
    .name = "Show_Var", .elements = gauge::children<display_background>, .mouse = display_mouse, .width_mm = 100,
    .lifecycle = lifecycle});

}  // namespace fuelsystem
