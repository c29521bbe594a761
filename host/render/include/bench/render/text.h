// Strings as the panel system draws them: single-line text in a box, in
// the element's font and colours, aligned by its Windows text flags.
#pragma once

#include <cstdint>
#include <string>

typedef struct _cairo cairo_t;

namespace bench::render {

struct TextBox {
    int x = 0, y = 0, width = 0, height = 0;
    std::uint32_t foreground = 0, background = 0;  // 0x00BBGGRR
    bool fill_background = true;
    std::string font_face;
    bool bold = false;
    std::uint32_t draw_flags = 0;  // DT_CENTER 0x1, DT_RIGHT 0x2, DT_VCENTER 0x4
    std::uint32_t max_characters = 0;  // the element's capacity; 0 when unknown
};

// The font the bench draws a face with: "Courier New" is Liberation Mono,
// which has its metrics.
std::string font_for(const std::string& face);
std::string cp1251_to_utf8(const std::string& text);
void draw_text(cairo_t* cr, const TextBox& box, const std::string& utf8);

}  // namespace bench::render
