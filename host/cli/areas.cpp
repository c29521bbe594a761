/*
 * Turns the mouse areas of a set of gauges into an annotated copy of their picture. draw_areas
 * works in two passes: it first gathers scaled boxes and legend lines from the gauges, since the
 * height of the result depends on the number of lines, then paints picture, boxes and legend in
 * that order. A colour index ties a box to its legend line, and -1 marks lines that belong to no
 * area. The two text functions word an area's flags and cursor for the legend.
 */
#include "areas.h"

#include <cairo.h>

#include <algorithm>

#include "bench/format.h"

using namespace bench;

namespace gaugebench {

std::string mouse_flags_text(std::uint32_t flags) {
    struct Name {
        std::uint32_t bits;
        const char* text;
    };
    static const Name names[] = {
        {MOUSE_LEFTSINGLE, "left click"},
        {MOUSE_RIGHTSINGLE, "right click"},
        {MOUSE_LEFTDRAG, "left drag"},
        {MOUSE_DOWN_REPEAT, "repeats while held"},
    };
    std::string text;
    // Bits are struck out as they are named, so whatever no name covers is still shown, in hex, at
    // the end.
    std::uint32_t rest = flags;
    for (const Name& n : names) {
        // A name counts only when all its bits are set; a partial match stays in the rest.
        if ((flags & n.bits) != n.bits) continue;
        text += (text.empty() ? "" : ", ") + std::string(n.text);
        rest &= ~n.bits;
    }
    if (rest != 0) text += (text.empty() ? "" : ", ") + std::string("flags ") + hex(rest);
    return text.empty() ? "no events" : text;
}

std::string cursor_text(std::int32_t cursor) {
    switch (cursor) {
    case CURSOR_NONE: return "no cursor";
    case CURSOR_UPARROW: return "up arrow";
    case CURSOR_DOWNARROW: return "down arrow";
    case CURSOR_LEFTARROW: return "left arrow";
    case CURSOR_RIGHTARROW: return "right arrow";
    case CURSOR_HAND: return "hand";
    default: return "cursor " + std::to_string(cursor);
    }
}

namespace {

// Colours that stand apart on dark and light artwork.
const double palette[][3] = {{1, 0.2, 0.2}, {0.2, 0.9, 0.2}, {0.3, 0.6, 1}, {1, 0.8, 0.1}, {1, 0.3, 1}, {0.1, 0.9, 0.9}};

}  // namespace

render::Image draw_areas(const render::Image& picture, const std::vector<GaugeAreas>& gauges) {
    // The legend: a line per area, a line per gauge.
    std::vector<std::pair<int, std::string>> lines;  // colour, text
    struct Box {
        double x, y, w, h;
        int colour;
        std::string label;
    };
    std::vector<Box> boxes;
    int colour = 0;
    for (const GaugeAreas& g : gauges) {
        lines.push_back({-1, g.name + (g.tooltip.empty() ? ", no tooltip" : ", tooltip \"" + g.tooltip + "\"")});
        // From gauge pixels to picture pixels: a gauge 200 wide placed 100 wide gives 0.5, so an
        // area at x 40, 20 wide, is drawn 20 from the gauge's left edge and 10 wide. A gauge
        // without a size is drawn unscaled.
        const double sx = g.gauge_width > 0 ? g.placed.width / g.gauge_width : 1;
        const double sy = g.gauge_height > 0 ? g.placed.height / g.gauge_height : 1;
        int n = 0;
        for (const MouseArea& area : g.instance->mouse_areas()) {
            const MOUSERECT& r = *area.record;
            // Skipped records take neither number nor colour, so a label can differ from the
            // area's index in mouse_areas().
            if (r.rect_type != MOUSE_RECT_CHILD) continue;
            // The colour runs on from gauge to gauge while the numbers restart; the seventh area
            // gets the first colour again. The 6 must match the rows of palette.
            const int c = colour++ % 6;
            const std::string label = std::to_string(n);
            boxes.push_back({g.placed.x + r.x * sx, g.placed.y + r.y * sy, r.width * sx, r.height * sy, c, label});
            // The legend gives the record's own coordinates, not the scaled ones of the box.
            lines.push_back({c, "  area " + label + ": (" + std::to_string(r.x) + ", " + std::to_string(r.y) + ") " +
                                    std::to_string(r.width) + " x " + std::to_string(r.height) + ", " +
                                    mouse_flags_text(r.mouse_flags) + ", " + cursor_text(r.cursor) +
                                    (r.event_id != 0 ? ", key event " + hex(r.event_id) : "")});
            ++n;
        }
        if (n == 0) lines.push_back({-1, "  no mouse areas"});
    }
    const double line_h = 14;
    // Leaves a small picture room for the legend; text wider than the image is cut off at its
    // edge.
    const int width = std::max(picture.width(), 420);
    // Three legend lines add 14 * 3 + 10 = 52 pixels.
    const int height = picture.height() + static_cast<int>(line_h * static_cast<double>(lines.size()) + 10);
    render::Image out(width, height);
    cairo_t* cr = cairo_create(out.surface());
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.12);
    cairo_paint(cr);
    cairo_set_source_surface(cr, picture.surface(), 0, 0);
    cairo_paint(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 11);
    for (const Box& b : boxes) {
        const double* rgb = palette[b.colour];
        cairo_set_source_rgba(cr, rgb[0], rgb[1], rgb[2], 0.25);
        cairo_rectangle(cr, b.x, b.y, b.w, b.h);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, rgb[0], rgb[1], rgb[2]);
        cairo_set_line_width(cr, 1.5);
        // The outline is moved in by half its width to stay inside the area; the clamp keeps areas
        // narrower than 1.5 from getting a negative size.
        cairo_rectangle(cr, b.x + 0.75, b.y + 0.75, std::max(0.0, b.w - 1.5), std::max(0.0, b.h - 1.5));
        cairo_stroke(cr);
        // The number on a dark tab at the top-left corner.
        cairo_text_extents_t ext;
        cairo_text_extents(cr, b.label.c_str(), &ext);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.75);
        cairo_rectangle(cr, b.x + 1, b.y + 1, ext.x_advance + 4, 13);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, rgb[0], rgb[1], rgb[2]);
        cairo_move_to(cr, b.x + 3, b.y + 11);
        cairo_show_text(cr, b.label.c_str());
    }
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    // Text is placed by its baseline: a margin of 5, then the font size of 11.
    double y = picture.height() + 5 + 11;
    for (const auto& [c, text] : lines) {
        if (c < 0) cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
        else cairo_set_source_rgb(cr, palette[c][0], palette[c][1], palette[c][2]);
        cairo_move_to(cr, 6, y);
        cairo_show_text(cr, text.c_str());
        y += line_h;
    }
    // A cairo context keeps its first error and ignores later drawing, so one check covers every
    // call above. It must be read before the context is destroyed.
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error(std::string("drawing the mouse areas: ") + cairo_status_to_string(status));
    return out;
}

}  // namespace gaugebench
