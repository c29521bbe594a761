/*
 * Draws a single line of text into a box on a cairo context and supplies the UTF-8 that the
 * drawing needs from code page 1251 bytes. Drawing clips to the box, optionally fills it, picks an
 * installed font name for the requested face, and derives the font size from the box instead of
 * taking one from the caller. The context's clip, font and colour are put back at the end.
 */
#include "bench/render/text.h"

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace bench::render {

namespace {

// With no flag set, text starts at the left and top edges.
constexpr std::uint32_t dt_center = 0x1;
constexpr std::uint32_t dt_right = 0x2;
constexpr std::uint32_t dt_vcenter = 0x4;

// Code page 1251 from 0x80 up, as Unicode code points.
constexpr char16_t cp1251_high[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C,
    0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122, 0x0459, 0x203A,
    0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9,
    0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    // 0xC0 to 0xFF: А to я
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B,
    0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439,
    0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Three bytes are the longest form produced, so c must stay below 0x10000, which the char16_t
// table ensures. For 0x0410 the two-byte branch gives 0xD0 0x90.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

struct FaceRelease {
    void operator()(cairo_font_face_t* f) const { cairo_font_face_destroy(f); }
};

std::string lower(std::string s) {
    // Taking unsigned char keeps bytes from 0x80 up nonnegative, as tolower requires.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

}  // namespace

// Matching ignores case, but an unmatched name is returned with its original spelling.
std::string font_for(const std::string& face) {
    const std::string f = lower(face);
    if (f.empty() || f == "courier new" || f == "courier") return "Liberation Mono";
    if (f == "arial") return "Liberation Sans";
    if (f == "times new roman") return "Liberation Serif";
    return face;
}

std::string cp1251_to_utf8(const std::string& text) {
    std::string out;
    // The unsigned type keeps the table index within 0 to 127; byte 0xC0 reads entry 64, which is
    // 0x0410.
    for (unsigned char c : text) {
        // Control characters would draw as boxes; the host shows nothing.
        if (c < 0x20) continue;
        append_utf8(out, c < 0x80 ? c : cp1251_high[c - 0x80]);
    }
    return out;
}

void draw_text(cairo_t* cr, const TextBox& box, const std::string& utf8) {
    // Returning before cairo_save keeps save and restore paired, and the sizes computed below stay
    // positive.
    if (box.width <= 0 || box.height <= 0) return;
    cairo_save(cr);
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
    cairo_clip(cr);
    if (box.fill_background) {
        // Colours hold red in the lowest byte, so 0x0000FF is pure red. The paint covers only the
        // box because the clip is already set.
        cairo_set_source_rgb(cr, (box.background & 0xFF) / 255.0, ((box.background >> 8) & 0xFF) / 255.0,
                             ((box.background >> 16) & 0xFF) / 255.0);
        cairo_paint(cr);
    }
    if (!utf8.empty()) {
        // The face is ours until the context holds its own reference.
        const std::unique_ptr<cairo_font_face_t, FaceRelease> face(cairo_toy_font_face_create(
            font_for(box.font_face).c_str(), CAIRO_FONT_SLANT_NORMAL, box.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL));
        cairo_set_font_face(cr, face.get());
        // The font is as large as lets the element's full capacity of
        // characters fill the box's width, and no taller than the box: a
        // gauge that stacks lines by centring them in taller boxes gets
        // one size of text on every line.
        cairo_set_font_size(cr, 1.0);
        // Metrics taken at size 1 serve as ratios per unit of size. If the cell is 1.1 high and
        // "0" advances 0.6, a box 90 wide and 22 high for 10 characters allows 20 by height and 15
        // by width, so 15 is used.
        cairo_font_extents_t fe;
        cairo_font_extents(cr, &fe);
        cairo_text_extents_t one;
        cairo_text_extents(cr, "0", &one);
        const double cell_per_size = fe.ascent + fe.descent;
        double size = cell_per_size > 0 ? box.height / cell_per_size : box.height;
        // Without a character capacity, height alone decides. The digit stands for each character,
        // so wider glyphs in a proportional font can still overrun the box and be clipped.
        if (box.max_characters > 0 && one.x_advance > 0)
            size = std::min(size, box.width / (box.max_characters * one.x_advance));
        cairo_set_font_size(cr, size);
        // Read again because the baseline below needs the ascent and descent at the final size.
        cairo_font_extents(cr, &fe);
        cairo_text_extents_t te;
        cairo_text_extents(cr, utf8.c_str(), &te);
        double x = box.x;
        // Centring wins if both flags are set. Text of advance 60 in a box 100 wide starts 20 in;
        // text wider than the box starts left of it and loses both ends to the clip.
        if ((box.draw_flags & dt_center) != 0) x = box.x + (box.width - te.x_advance) / 2;
        else if ((box.draw_flags & dt_right) != 0) x = box.x + box.width - te.x_advance;
        double baseline = box.y + fe.ascent;
        // Centres the font's cell, not the ink of this string, so the baseline does not depend on
        // which letters appear. Height 40, ascent 18 and descent 4 put it 9 + 18 = 27 below the
        // top.
        if ((box.draw_flags & dt_vcenter) != 0) baseline = box.y + (box.height - (fe.ascent + fe.descent)) / 2 + fe.ascent;
        cairo_set_source_rgb(cr, (box.foreground & 0xFF) / 255.0, ((box.foreground >> 8) & 0xFF) / 255.0,
                             ((box.foreground >> 16) & 0xFF) / 255.0);
        cairo_move_to(cr, x, baseline);
        cairo_show_text(cr, utf8.c_str());
    }
    cairo_restore(cr);
}

}  // namespace bench::render
