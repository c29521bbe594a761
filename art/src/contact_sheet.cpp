/*
 * Draws the review sheet of a module's pictures as a PNG and writes the matching records as JSON
 * beside it. write_contact_sheet lays out the grid of bitmaps, then has draw_preview assemble each
 * gauge from the same items, looked up by id, at three readings. Captions and JSON both take their
 * facts from drawn_records, with the sheet's title as the module name. The JSON is written last,
 * after the PNG has succeeded.
 */
#include "contact_sheet.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace art {
namespace {

namespace fs = std::filesystem;

// A picture as a cairo surface: pure black is transparent, as the host draws it.
cairo_surface_t* surface_of(const RgbImage& img) {
    // The caller owns the returned surface and must destroy it.
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.width, img.height);
    cairo_surface_flush(picture);
    unsigned char* data = cairo_image_surface_get_data(picture);
    const int stride = cairo_image_surface_get_stride(picture);
    for (int y = 0; y < img.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < img.width; ++x) {
            const Rgb& c = img.pixels[static_cast<std::size_t>(y) * img.width + x];
            const bool clear = c.r == 0 && c.g == 0 && c.b == 0;
            // Alpha is either 0 or 255, so the colours need no premultiplying for ARGB32.
            row[x] = clear ? 0u : (0xFF000000u | c.r << 16 | c.g << 8 | c.b);
        }
    }
    // Tells cairo that the pixels were changed behind its back; without it, cairo may go on using
    // cached contents.
    cairo_surface_mark_dirty(picture);
    return picture;
}

// Gives the state of the first record with this id, or an empty string, which the caption then
// leaves out.
std::string state_of(const std::string& module, std::uint32_t id) {
    for (const PictureRecord& r : drawn_records(module))
        if (r.id == id) return r.state;
    return {};
}

// Puts a backslash before quotes and backslashes, so that neither ends the JSON string early.
std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char ch : s) {
        if (ch == '"' || ch == '\\') out += '\\';
        out += ch;
    }
    return out + "\"";
}

std::string num(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", v);
    return buffer;
}

// Every picture's state, scale marks, needle and texts as JSON, written to
// a temporary file and moved into place so that a reader never sees half
// of it.
void write_records(const std::string& module, const fs::path& path) {
    std::ostringstream out;
    out << "{\"module\": " << quoted(module) << ",\n \"pictures\": [";
    bool first = true;
    for (const PictureRecord& r : drawn_records(module)) {
        // A picture with nothing recorded is left out of the list altogether.
        if (r.state.empty() && r.scales.empty() && !r.needle.drawn && r.texts.empty()) continue;
        out << (first ? "\n" : ",\n") << "  {\"id\": " << r.id << ", \"width\": " << r.width
            << ", \"height\": " << r.height;
        // Cleared only after a record is really written, so skipped records cause no stray comma.
        first = false;
        if (!r.state.empty()) out << ", \"state\": " << quoted(r.state);
        if (r.needle.drawn)
            out << ", \"needle\": {\"pivot\": [" << num(r.needle.pivot.x) << ", " << num(r.needle.pivot.y)
                << "], \"direction\": " << num(r.needle.direction_deg) << "}";
        if (!r.scales.empty()) {
            out << ", \"scales\": [";
            for (std::size_t i = 0; i < r.scales.size(); ++i) {
                const ScaleRecord& sc = r.scales[i];
                out << (i ? ", " : "") << "{\"pivot\": [" << num(sc.pivot.x) << ", " << num(sc.pivot.y)
                    << "], \"marks\": [";
                for (std::size_t m = 0; m < sc.marks.size(); ++m) {
                    const MarkRecord& mk = sc.marks[m];
                    out << (m ? ", " : "") << "{\"value\": " << num(mk.value) << ", \"label\": " << quoted(mk.label)
                        << ", \"x\": " << num(mk.x) << ", \"y\": " << num(mk.y) << ", \"angle\": "
                        << num(mk.angle_deg) << "}";
                }
                out << "]}";
            }
            out << "]";
        }
        if (!r.texts.empty()) {
            out << ", \"texts\": [";
            for (std::size_t i = 0; i < r.texts.size(); ++i) {
                const TextRecord& t = r.texts[i];
                out << (i ? ", " : "") << "{\"text\": " << quoted(t.text) << ", \"box\": [" << num(t.left) << ", "
                    << num(t.top) << ", " << num(t.right) << ", " << num(t.bottom) << "]}";
            }
            out << "]";
        }
        out << "}";
    }
    out << "\n ]}\n";
    // The temporary file lies in the same directory as the target, so the rename does not have to
    // cross file systems.
    const fs::path temporary = path.string() + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary);
        file << out.str();
        // Closing before the test flushes the buffer, so a write that fails only at that point is
        // caught too. The throw comes before the rename and leaves an earlier JSON file in place.
        file.close();
        if (!file) throw std::runtime_error(temporary.string() + ": cannot write the picture records");
    }
    fs::rename(temporary, path);
}

// The pointer refers into items and holds only while that vector is unchanged. Null means that no
// item has the id, and draw_preview then skips the part.
const RgbImage* find(const std::vector<SheetItem>& items, std::uint32_t id) {
    for (const SheetItem& item : items)
        if (item.id == id) return &item.image;
    return nullptr;
}

// The k-th of three readings (first, middle, last) of a list of turns.
double reading(const std::vector<double>& turns, int k) {
    if (turns.empty()) return 0;
    // Five turns give indices 0, 2 and 4; two turns give 0, 1 and 1; a single turn serves all
    // three readings.
    const std::size_t i = k == 0 ? 0 : k == 1 ? turns.size() / 2 : turns.size() - 1;
    return turns[i];
}

constexpr double pi = 3.14159265358979323846;

// Paints one gauge at reading k, from back to front: under layers, cards, needles, over layers.
// After the translate and scale, all positions are in the gauge's own pixels, with (x0, y0) the
// top left corner on the sheet and fit the magnification.
void draw_preview(cairo_t* cr, const Preview& p, const std::vector<SheetItem>& items, double x0, double y0, double fit,
                  int k) {
    cairo_save(cr);
    cairo_translate(cr, x0, y0);
    cairo_scale(cr, fit, fit);
    // A plain backing colour, so that holes left by transparent pixels can be told from black
    // paint.
    cairo_set_source_rgb(cr, 0.55, 0.50, 0.55);
    cairo_rectangle(cr, 0, 0, p.width, p.height);
    cairo_fill(cr);
    auto layer = [&](const PreviewLayer& l) {
        if (const RgbImage* img = find(items, l.id)) {
            cairo_surface_t* s = surface_of(*img);
            cairo_set_source_surface(cr, s, l.x, l.y);
            cairo_paint(cr);
            // The context holds its own reference to the source surface, so ours can be released
            // at once.
            cairo_surface_destroy(s);
        }
    };
    for (const PreviewLayer& l : p.under) layer(l);
    for (const PreviewCard& card : p.cards) {
        const RgbImage* img = find(items, card.id);
        if (img == nullptr) continue;
        cairo_surface_t* s = surface_of(*img);
        cairo_save(cr);
        cairo_new_path(cr);
        // The round window is clipped before the card's turn and scale are applied, so it stays
        // fixed in gauge pixels while the card moves behind it. The restore below lifts the clip
        // again.
        cairo_arc(cr, card.x, card.y, card.window_radius, 0, 2 * pi);
        cairo_clip(cr);
        cairo_translate(cr, card.x, card.y);
        // Positive angles turn clockwise in cairo because y grows downwards, so counter-clockwise
        // turns are negated.
        cairo_rotate(cr, -reading(card.turns_ccw_deg, k) * pi / 180);
        // A card bitmap drawn at scale 2 is shown at half size. The offsets in the next call are
        // in bitmap pixels and put the bitmap's centre on the card's position.
        cairo_scale(cr, 1 / card.scale, 1 / card.scale);
        cairo_set_source_surface(cr, s, -img->width / 2.0, -img->height / 2.0);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(s);
    }
    for (const PreviewNeedle& n : p.needles) {
        const RgbImage* img = find(items, n.id);
        if (img == nullptr) continue;
        cairo_surface_t* s = surface_of(*img);
        cairo_save(cr);
        cairo_translate(cr, n.pivot_x, n.pivot_y);
        cairo_rotate(cr, reading(n.turns_deg, k) * pi / 180);
        // Shifts the bitmap so that its own pivot lands on the gauge's pivot, which the rotation
        // above turns about.
        cairo_set_source_surface(cr, s, -n.bitmap_pivot_x, -n.bitmap_pivot_y);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(s);
    }
    for (const PreviewLayer& l : p.over) layer(l);
    cairo_restore(cr);
}

}  // namespace

void write_contact_sheet(const std::string& title, const std::vector<SheetItem>& items, const PreviewTable& previews,
                         const std::string& png_path) {
    constexpr int cell = 220, label = 28, columns = 8, header = 40;
    constexpr int preview_cell = 440, preview_columns = 3;
    // Rounds up to whole rows: 9 items give (9 + 7) / 8 = 2.
    const int rows = static_cast<int>((items.size() + columns - 1) / columns);
    const int preview_rows = static_cast<int>(previews.size());
    // At least one row is reserved even with no items. Two rows take 40 + 2 * 248 = 536 pixels,
    // and the previews start below that.
    const int pictures_height = header + std::max(1, rows) * (cell + label);
    const int width = columns * cell, height = pictures_height + preview_rows * (preview_cell + label);
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.93, 0.93, 0.93);
    cairo_paint(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 20);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_move_to(cr, 10, 28);
    cairo_show_text(cr, title.c_str());
    cairo_set_font_size(cr, 12);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const SheetItem& item = items[i];
        const int cx = static_cast<int>(i % columns) * cell, cy = header + static_cast<int>(i / columns) * (cell + label);
        const RgbImage& img = item.image;
        cairo_surface_t* picture = surface_of(img);
        // Fits the picture into 210 pixels but enlarges it at most three times: 100x50 gets 2.1,
        // while 16x16 stops at 3 and is drawn 48 pixels wide.
        const double fit = std::min({1.0 * (cell - 10) / img.width, 1.0 * (cell - 10) / img.height, 3.0});
        const double w = img.width * fit, h = img.height * fit;
        const double x0 = cx + (cell - w) / 2, y0 = cy + (cell - h) / 2;
        for (int ty = 0; ty * 8 < h; ++ty)
            for (int tx = 0; tx * 8 < w; ++tx) {
                const double g = (tx + ty) % 2 ? 0.55 : 0.70;
                cairo_set_source_rgb(cr, g, g * 0.9, g);
                // Tiles at the right and bottom edges are cut to the picture's size, so the
                // checkerboard shows its exact extent.
                cairo_rectangle(cr, x0 + tx * 8, y0 + ty * 8, std::min(8.0, w - tx * 8), std::min(8.0, h - ty * 8));
                cairo_fill(cr);
            }
        cairo_save(cr);
        cairo_translate(cr, x0, y0);
        cairo_scale(cr, fit, fit);
        cairo_set_source_surface(cr, picture, 0, 0);
        // Smooth when shrinking, but hard pixel edges when enlarging, so single pixels can be
        // inspected. The filter belongs to the source pattern and must be set after the source.
        cairo_pattern_set_filter(cairo_get_source(cr), fit < 1 ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(picture);
        const std::string state = state_of(title, item.id);
        const std::string caption = std::to_string(item.id) + "  " + std::to_string(img.width) + "x" +
                                    std::to_string(img.height) + (item.bits == 24 ? " 24-bit" : " 8-bit") +
                                    (state.empty() ? "" : "  \"" + state + "\"");
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        cairo_move_to(cr, cx + 8, cy + cell + 14);
        cairo_show_text(cr, caption.c_str());
    }
    static const char* readings[] = {"low reading", "middle reading", "high reading"};
    for (std::size_t i = 0; i < previews.size(); ++i) {
        const Preview& p = previews[i];
        for (int k = 0; k < preview_columns; ++k) {
            const int cx = k * preview_cell;
            const int cy = pictures_height + static_cast<int>(i) * (preview_cell + label);
            // Same fitting as for the pictures, with at most double size: a 200x200 gauge could
            // take 2.15, gets 2, and is centred with 20 pixels on each side.
            const double fit =
                std::min({1.0 * (preview_cell - 10) / p.width, 1.0 * (preview_cell - 10) / p.height, 2.0});
            draw_preview(cr, p, items, cx + (preview_cell - p.width * fit) / 2,
                         cy + (preview_cell - p.height * fit) / 2, fit, k);
            cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
            cairo_move_to(cr, cx + 8, cy + preview_cell + 14);
            cairo_show_text(cr, ("\"" + p.name + "\", " + readings[k]).c_str());
        }
    }
    cairo_destroy(cr);
    const cairo_status_t status = cairo_surface_write_to_png(sheet, png_path.c_str());
    // The status is kept and the surface released before the throw, so a failed write does not
    // leak it.
    cairo_surface_destroy(sheet);
    if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error(png_path + ": cannot write the contact sheet");
    write_records(title, fs::path(png_path).parent_path() / (title + "_art.json"));
}

}  // namespace art
