/*
 * Paints gauge and panel artwork with cairo, building faces, scales, needles, lamps and switches
 * from a few filled and stroked primitives. While a recording is open, the same painting calls
 * also note what they drew: text boxes, scale marks, the needle, and separate ink surfaces for
 * ticks and numerals. The recording lives in file-level variables, so it covers one picture at a
 * time: begin_recording clears them, painting fills them, and end_recording compares the inks and
 * hands the result over. Angles are in degrees from the positive x axis and grow clockwise,
 * because y grows downwards.
 */
#include "kit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <utility>

namespace art {
namespace {

constexpr double pi = 3.14159265358979323846;
double rad(double deg) { return deg * pi / 180.0; }
// With y downwards, 0 degrees points right, 90 down and -90 up. A negative distance goes to the
// opposite side of the point.
Pt along(Pt from, double deg, double distance) {
    return {from.x + std::cos(rad(deg)) * distance, from.y + std::sin(rad(deg)) * distance};
}

// The scales drawn on the picture being painted, while one is.
bool recording = false;
// Filled piece by piece while painting, except for the numerals, which end_recording adds.
Recording recorded;
// Set while a scale paints its numerals, which are recorded with its marks.
bool painting_numerals = false;

// The ink of the picture's ticks, and of each numeral, while recording: an
// 8-bit coverage surface of the picture's size each, painted with the same
// transformation as the picture.
struct Ink {
    // Owned here and null until paint_ink first needs it.
    cairo_surface_t* surface = nullptr;
    Ink() = default;
    // The source is left null, so the surface is destroyed once only. A vector of inks relies on
    // this when it grows.
    Ink(Ink&& o) noexcept : surface(std::exchange(o.surface, nullptr)) {}
    // The old surface moves into the source and dies with it, so assigning an empty Ink frees what
    // was held.
    Ink& operator=(Ink&& o) noexcept {
        std::swap(surface, o.surface);
        return *this;
    }
    ~Ink() {
        if (surface != nullptr) cairo_surface_destroy(surface);
    }
};
// All ticks of the picture, from every scale on it, gather in this one surface.
Ink tick_ink;
std::vector<std::pair<TextRecord, Ink>> numeral_inks;  // each numeral's box and ink

// Paints into an ink surface of the size of cr's picture, with cr's
// transformation.
void paint_ink(cairo_t* cr, Ink& ink, const std::function<void(cairo_t*)>& paint) {
    cairo_surface_t* target = cairo_get_target(cr);
    // Created on first use and kept, so later ticks add to the earlier ones. A new surface starts
    // fully clear.
    if (ink.surface == nullptr)
        ink.surface = cairo_image_surface_create(CAIRO_FORMAT_A8, cairo_image_surface_get_width(target),
                                                 cairo_image_surface_get_height(target));
    // A fresh context paints in opaque black with default line settings, so the ink holds plain
    // coverage whatever the picture's colours. Copying the matrix makes it land on the same
    // pixels, turned text included.
    cairo_t* ic = cairo_create(ink.surface);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_set_matrix(ic, &m);
    paint(ic);
    cairo_destroy(ic);
}

// How many of the numeral's inked pixels lie within two pixels of an inked
// pixel of the ticks (a pixel counts as inked from a third of its area):
// closer than that, the two run together at the panel's size.
int pixels_touching(const Ink& numeral, const Ink& ticks) {
    // A picture without ticks, or a numeral that was never inked, has nothing to touch.
    if (numeral.surface == nullptr || ticks.surface == nullptr) return 0;
    cairo_surface_flush(numeral.surface);
    cairo_surface_flush(ticks.surface);
    // Both surfaces were made to the same picture's size, so the numeral's width and height bound
    // the ticks as well; the strides are still read separately.
    const int w = cairo_image_surface_get_width(numeral.surface), h = cairo_image_surface_get_height(numeral.surface);
    const int ns = cairo_image_surface_get_stride(numeral.surface), ts = cairo_image_surface_get_stride(ticks.surface);
    const unsigned char* n = cairo_image_surface_get_data(numeral.surface);
    const unsigned char* t = cairo_image_surface_get_data(ticks.surface);
    constexpr unsigned char inked = 85;
    int touching = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (n[y * ns + x] < inked) continue;
            bool near = false;
            // Searches the 5 by 5 square around the pixel, corners included, and stops at the
            // first inked tick pixel, so each numeral pixel counts once at most.
            for (int dy = -2; dy <= 2 && !near; ++dy)
                for (int dx = -2; dx <= 2 && !near; ++dx) {
                    const int u = x + dx, v = y + dy;
                    // The bounds come first in the chain, so pixels beyond the picture's edge are
                    // not read.
                    near = u >= 0 && v >= 0 && u < w && v < h && t[v * ts + u] >= inked;
                }
            touching += near;
        }
    return touching;
}

// The box, in the picture's pixels, of a rectangle in the current user
// space (which a turned text has rotated).
TextRecord device_box(cairo_t* cr, const std::string& utf8, double x0, double y0, double x1, double y1) {
    // Starts inside out, so the first corner sets all four sides.
    TextRecord box{utf8, 1e300, 1e300, -1e300, -1e300};
    // Under a rotation any corner can be the outermost, so all four are converted. The loop
    // variables are copies that cairo overwrites in place.
    for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}}) {
        cairo_user_to_device(cr, &x, &y);
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x);
        box.bottom = std::max(box.bottom, y);
    }
    return box;
}

}  // namespace

// Drops whatever an earlier recording left, ink surfaces included, so each picture starts empty.
void begin_recording() {
    recorded = {};
    recording = true;
    tick_ink = {};
    numeral_inks.clear();
}

// For scales not painted through scale(), which adds its own record. A record without marks is
// dropped, as is one made while nothing is being recorded.
void record_scale(ScaleRecord record) {
    if (recording && !record.marks.empty()) recorded.scales.push_back(std::move(record));
}

// There is one needle per recording: a later call, or a later needle(), replaces it.
void record_needle(Pt pivot, double direction_deg) {
    if (recording) recorded.needle = {true, pivot, direction_deg};
}

// Numerals are compared with the ticks only now, because ticks painted after a numeral can touch
// it too. The recording is moved out, so begin_recording must run before the next picture.
Recording end_recording() {
    recording = false;
    for (const auto& [box, ink] : numeral_inks)
        recorded.numerals.push_back(
            {box.text, pixels_touching(ink, tick_ink), box.left, box.top, box.right, box.bottom});
    tick_ink = {};
    numeral_inks.clear();
    return std::move(recorded);
}

// Still paints on the picture, but nothing inside is noted. The previous state is put back rather
// than simply switched on, so calls can nest and work outside a recording.
void unrecorded(const std::function<void()>& paint) {
    const bool was = recording;
    recording = false;
    paint();
    recording = was;
}

// Reads each point's angle back through calibrated, so angles keep growing past 180: points seen
// at 170 and -170 degrees come out as 170 and 190.
std::vector<double> turns_at_points(Pt pivot, const std::vector<CalPoint>& points) {
    const ScaleGeometry g = calibrated(pivot, points);
    std::vector<double> out;
    for (const CalPoint& p : points) out.push_back(g.angle(p.value));
    return out;
}

std::vector<double> turns_of(const std::vector<double>& values, double (*turn)(double)) {
    std::vector<double> out;
    for (double v : values) out.push_back(turn(v));
    return out;
}

// --- primitives -------------------------------------------------------------

void set(cairo_t* cr, Colour c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

void fill_all(Canvas& c, Colour colour) {
    set(c.cr(), colour);
    // Covers the whole surface whatever the transformation, with no path needed.
    cairo_paint(c.cr());
}

// Starting a new path matters: cairo_arc would otherwise draw a line from any point left over from
// earlier drawing.
void disc(cairo_t* cr, Pt centre, double radius, Colour colour) {
    cairo_new_path(cr);
    cairo_arc(cr, centre.x, centre.y, radius, 0, 2 * pi);
    set(cr, colour);
    cairo_fill(cr);
}

// Both circles run the same way, so the hole appears only under the even-odd rule. The default
// winding rule is put back because the context is shared with later fills.
void ring(cairo_t* cr, Pt centre, double inner, double outer, Colour colour) {
    cairo_new_path(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_arc(cr, centre.x, centre.y, outer, 0, 2 * pi);
    // Without a new sub-path a line would join the two circles.
    cairo_new_sub_path(cr);
    cairo_arc(cr, centre.x, centre.y, inner, 0, 2 * pi);
    set(cr, colour);
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

void rect(cairo_t* cr, double x, double y, double w, double h, Colour colour) {
    cairo_new_path(cr);
    cairo_rectangle(cr, x, y, w, h);
    set(cr, colour);
    cairo_fill(cr);
}

void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double r, Colour colour) {
    // A radius over half the shorter side would make the corners overlap: 40 by 10 with r = 8 uses
    // 5.
    r = std::min(r, std::min(w, h) / 2);
    cairo_new_path(cr);
    // The arcs run clockwise from the top right corner; cairo joins each to the next with a line,
    // which forms the straight sides.
    cairo_arc(cr, x + w - r, y + r, r, -pi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, pi / 2);
    cairo_arc(cr, x + r, y + h - r, r, pi / 2, pi);
    cairo_arc(cr, x + r, y + r, r, pi, 3 * pi / 2);
    cairo_close_path(cr);
    set(cr, colour);
    cairo_fill(cr);
}

void frame(cairo_t* cr, double x, double y, double w, double h, double width, Colour colour) {
    cairo_new_path(cr);
    // A stroke straddles its path, so the path is inset by half the width to keep the ink within
    // the rectangle: a width of 2 at x = 0 runs along 1 and covers 0 to 2.
    cairo_rectangle(cr, x + width / 2, y + width / 2, w - width, h - width);
    cairo_set_line_width(cr, width);
    set(cr, colour);
    cairo_stroke(cr);
}

void line(cairo_t* cr, Pt a, Pt b, double width, Colour colour) {
    cairo_new_path(cr);
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
    cairo_set_line_width(cr, width);
    // Square-cut ends stop exactly at a and b, so a tick is as long as its style says.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    set(cr, colour);
    cairo_stroke(cr);
}

void lit_dome(cairo_t* cr, Pt centre, double fill_radius, double spread, double offset, Colour light, Colour dark) {
    // The highlight sits up and to the left of the centre by offset, and the colour reaches dark
    // at spread. With spread larger than fill_radius, the rim stops short of the full dark.
    cairo_pattern_t* dome = cairo_pattern_create_radial(centre.x - offset, centre.y - offset, 0, centre.x, centre.y,
                                                        spread);
    cairo_pattern_add_color_stop_rgb(dome, 0, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(dome, 1, dark.r, dark.g, dark.b);
    cairo_new_path(cr);
    cairo_arc(cr, centre.x, centre.y, fill_radius, 0, 2 * pi);
    cairo_set_source(cr, dome);
    cairo_fill(cr);
    // The context holds its own reference to the pattern while it is the source, so this one can
    // go.
    cairo_pattern_destroy(dome);
}

void screw(cairo_t* cr, Pt centre, double radius) {
    // A countersunk slotted screw lit from the top left.
    disc(cr, centre, radius, {0.10, 0.11, 0.12});
    // Filling only 82 percent of the radius leaves the dark disc showing as a rim.
    lit_dome(cr, centre, radius * 0.82, radius, radius * 0.35, {0.80, 0.81, 0.82}, {0.34, 0.35, 0.36});
    // The slot reaches 0.7 of the radius to both sides of the centre, one end by a negative
    // distance, and stays at least one pixel wide.
    line(cr, along(centre, 30, -radius * 0.7), along(centre, 30, radius * 0.7), std::max(1.0, radius * 0.25),
         {0.12, 0.12, 0.13});
}

namespace {

// Selects the face font, or for a text with a letter it lacks (the Greek
// α of an angle of attack) DejaVu Sans Condensed, which has them all.
void select_font(cairo_t* cr, const std::string& utf8, double size, bool bold) {
    const cairo_font_weight_t weight = bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL;
    cairo_select_font_face(cr, face_font, CAIRO_FONT_SLANT_NORMAL, weight);
    cairo_set_font_size(cr, size);
    // Given a null array, cairo allocates the glyphs, which must then be freed with
    // cairo_glyph_free. Index 0 is the font's missing glyph, so finding one means the face lacks a
    // letter.
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    bool lacking = false;
    if (cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(cr), 0, 0, utf8.c_str(), static_cast<int>(utf8.size()),
                                         &glyphs, &count, nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS) {
        for (int i = 0; i < count; ++i) lacking = lacking || glyphs[i].index == 0;
        cairo_glyph_free(glyphs);
    }
    // The whole text changes face, not just the lacking letter, so it stays in one style.
    if (lacking) {
        cairo_select_font_face(cr, "DejaVu Sans Condensed", CAIRO_FONT_SLANT_NORMAL, weight);
        cairo_set_font_size(cr, size);
    }
}

}  // namespace

void text(cairo_t* cr, Pt at, const std::string& utf8, double size, Colour colour, Align align, bool bold,
          double max_width) {
    // Placement goes by the measured ink, not the font's nominal box, so the text must be measured
    // with the very font and size it is shown in.
    select_font(cr, utf8, size, bold);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, utf8.c_str(), &ext);
    // Width grows in step with size, so one division fits it: 120 wide at size 20 with a limit of
    // 90 becomes size 15. It is measured again because the bearings and height shrink too.
    if (max_width > 0 && ext.width > max_width) {
        cairo_set_font_size(cr, size * max_width / ext.width);
        cairo_text_extents(cr, utf8.c_str(), &ext);
    }
    // Taking off the bearing puts the ink's left edge, not the pen position, at at.x; the other
    // alignments shift from there.
    double x = at.x - ext.x_bearing;
    if (align == Align::centre) x = at.x - ext.x_bearing - ext.width / 2;
    if (align == Align::right) x = at.x - ext.x_bearing - ext.width;
    // Centres the ink vertically on at.y. A digit 10 high standing on the baseline has a bearing
    // of -10, so the baseline goes to at.y + 5.
    const double y = at.y - ext.y_bearing - ext.height / 2;
    const auto box = [&] {
        return device_box(cr, utf8, x + ext.x_bearing, y + ext.y_bearing, x + ext.x_bearing + ext.width,
                          y + ext.y_bearing + ext.height);
    };
    // Numerals are left out here, since they are recorded with their ink below; blank text has no
    // width and is skipped.
    if (recording && !painting_numerals && ext.width > 0) recorded.texts.push_back(box());
    cairo_new_path(cr);
    cairo_move_to(cr, x, y);
    set(cr, colour);
    cairo_show_text(cr, utf8.c_str());
    // Showing text leaves a current point after the last glyph, which a later arc would join with
    // a line.
    cairo_new_path(cr);
    if (recording && painting_numerals) {
        // The empty ink goes into the list first, so paint_ink creates the surface directly in its
        // final owner.
        numeral_inks.emplace_back(box(), Ink{});
        // The ink context starts with a default font. The font matrix carries the size after any
        // shrinking, so the ink matches the picture.
        cairo_matrix_t font_matrix;
        cairo_get_font_matrix(cr, &font_matrix);
        // Borrowed from the context, so it is not destroyed here.
        cairo_font_face_t* face = cairo_get_font_face(cr);
        paint_ink(cr, numeral_inks.back().second, [&](cairo_t* ic) {
            cairo_set_font_face(ic, face);
            cairo_set_font_matrix(ic, &font_matrix);
            cairo_move_to(ic, x, y);
            cairo_show_text(ic, utf8.c_str());
        });
    }
}

// Gives the ink width that text() would measure before any shrinking. It leaves the chosen font
// selected on cr.
double text_width(cairo_t* cr, const std::string& utf8, double size, bool bold) {
    select_font(cr, utf8, size, bold);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, utf8.c_str(), &ext);
    return ext.width;
}

// The flag makes text() keep the ink for the tick comparison instead of adding an ordinary text
// record.
void numeral(cairo_t* cr, Pt at, const std::string& utf8, double size, Colour colour, bool bold) {
    painting_numerals = true;
    text(cr, at, utf8, size, colour, Align::centre, bold);
    painting_numerals = false;
}

// Moving the origin to the text's centre before rotating makes it turn in place. The recorded box
// is taken while the rotation is in force, so it encloses the turned text.
void text_rotated(cairo_t* cr, Pt at, double degrees, const std::string& utf8, double size, Colour colour, bool bold) {
    cairo_save(cr);
    cairo_translate(cr, at.x, at.y);
    cairo_rotate(cr, rad(degrees));
    text(cr, {0, 0}, utf8, size, colour, Align::centre, bold);
    cairo_restore(cr);
}

// Rounds to fixed decimals, so 29.92 with one decimal gives 29.9; anything past 31 characters is
// cut.
std::string number(double value, int decimals) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

// --- instruments ------------------------------------------------------------

void bezel(Canvas& c, Pt centre, double outer, double glass) {
    // A turned metal rim: lit from the top left on its outer slope, shaded
    // on the inner one where it steps down to the glass.
    cairo_t* cr = c.cr();
    // Each ring is painted over the one before, so the order below matters. With outer 100 and
    // glass 90 they cover 90 to 100, then 93.5 to 97.5, then 90 to 91.5.
    const double span = outer - glass;
    auto lit_ring = [&](double inner, double outer_r, double light, double dark) {
        // The gradient runs diagonally from the top left of the ring to its bottom right, with
        // green and blue slightly raised for a cool metal tint.
        cairo_pattern_t* g = cairo_pattern_create_linear(centre.x - outer_r, centre.y - outer_r, centre.x + outer_r,
                                                         centre.y + outer_r);
        cairo_pattern_add_color_stop_rgb(g, 0, light, light * 1.01, light * 1.03);
        cairo_pattern_add_color_stop_rgb(g, 1, dark, dark * 1.01, dark * 1.03);
        cairo_new_path(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_arc(cr, centre.x, centre.y, outer_r, 0, 2 * pi);
        cairo_new_sub_path(cr);
        cairo_arc(cr, centre.x, centre.y, inner, 0, 2 * pi);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_pattern_destroy(g);
    };
    lit_ring(glass, outer, 0.42, 0.10);
    lit_ring(glass + span * 0.35, outer - span * 0.25, 0.20, 0.26);
    // Dark at the top left and light at the bottom right, the reverse of the outer slope, so this
    // edge appears to fall inwards.
    lit_ring(glass, glass + std::max(1.5, span * 0.14), 0.06, 0.34);
}

void round_face(Canvas& c, Pt centre, double outer, double glass, Colour face) {
    // Matte black, shaded under the bezel's rim, with the glass's faint
    // reflection of the rim at the top left: shading too slight to be
    // mistaken for a marking, or to glow with the panel light. (The face
    // itself stays one flat paint: a gradient over it would come out of the
    // 256-colour palette in rings.)
    cairo_t* cr = c.cr();
    const auto shade = [&](double k) { return Colour{face.r * k, face.g * k, face.b * k}; };
    // Reaches one pixel under the bezel, so no unpainted seam shows where their soft edges meet.
    disc(cr, centre, glass + 1, face);
    const double rim = std::max(2.0, glass * 0.06);
    // Clear up to glass - rim, then darkening to 45 percent black at the glass edge. A glass
    // radius of 50 gives a rim of 3.
    cairo_pattern_t* under_rim = cairo_pattern_create_radial(centre.x, centre.y, glass - rim, centre.x, centre.y, glass);
    cairo_pattern_add_color_stop_rgba(under_rim, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(under_rim, 1, 0, 0, 0, 0.45);
    cairo_new_path(cr);
    cairo_arc(cr, centre.x, centre.y, glass + 1, 0, 2 * pi);
    cairo_set_source(cr, under_rim);
    cairo_fill(cr);
    cairo_pattern_destroy(under_rim);
    cairo_new_path(cr);
    // From 195 to 255 degrees is the upper left, between left at 180 and up at 270.
    cairo_arc(cr, centre.x, centre.y, glass - rim * 0.6, rad(195), rad(255));
    cairo_set_line_width(cr, std::max(1.0, rim * 0.5));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    const Colour sheen = shade(1.9);
    cairo_set_source_rgb(cr, sheen.r, sheen.g, sheen.b);
    cairo_stroke(cr);
    // The cap stays set on the context, so the default is put back for later strokes.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    // Comes last to cover the ragged outer edge of the face and its shading.
    bezel(c, centre, outer, glass);
}

// Turns measured points into functions for angle and radius. The points must be non-empty, in
// ascending order of value and running clockwise, since the lookup searches upwards and the angles
// are only ever unrolled upwards.
ScaleGeometry calibrated(Pt pivot, const std::vector<CalPoint>& points, double radius_offset) {
    std::vector<double> values, angles, radii;
    double previous = -1e9;
    for (const CalPoint& p : points) {
        double a = std::atan2(p.y - pivot.y, p.x - pivot.x) * 180.0 / pi;
        // atan2 jumps from 180 to -180, so full turns are added until the angle no longer falls:
        // 170 followed by -170 becomes 190, and values between pass through 180 instead of going
        // back round.
        if (!angles.empty())
            while (a < previous) a += 360;
        previous = a;
        values.push_back(p.value);
        angles.push_back(a);
        radii.push_back(std::hypot(p.x - pivot.x, p.y - pivot.y) + radius_offset);
    }
    // The tables are captured by copy because the returned functions outlive this call.
    auto interpolate = [values](const std::vector<double>& ys) {
        return [values, ys](double v) {
            // Values beyond either end stay at the end point rather than being extrapolated.
            if (v <= values.front()) return ys.front();
            if (v >= values.back()) return ys.back();
            std::size_t i = 1;
            while (values[i] < v) ++i;
            // Here values[i - 1] < v <= values[i], so the divisor is above zero. For v = 25
            // between 20 at 100 degrees and 30 at 140, t is 0.5 and the angle 120.
            const double t = (v - values[i - 1]) / (values[i] - values[i - 1]);
            return ys[i - 1] + t * (ys[i] - ys[i - 1]);
        };
    };
    return {pivot, interpolate(angles), interpolate(radii)};
}

// For a scale of constant radius whose angles come from a turn function: drawn_deg is the angle at
// zero turn, and the turn is added to it.
ScaleGeometry turning(Pt pivot, double radius, double drawn_deg, std::function<double(double)> turn_deg) {
    return {pivot, [drawn_deg, turn_deg](double v) { return drawn_deg + turn_deg(v); },
            [radius](double) { return radius; }};
}

// Repeats a tick in the shared ink surface. Scales call it next to each line they draw; a tick
// drawn by other means counts against the numerals only if it is passed here too.
void record_tick(cairo_t* cr, Pt a, Pt b, double width) {
    if (!recording) return;
    paint_ink(cr, tick_ink, [&](cairo_t* ic) {
        cairo_move_to(ic, a.x, a.y);
        cairo_line_to(ic, b.x, b.y);
        cairo_set_line_width(ic, width);
        cairo_stroke(ic);
    });
}

std::vector<double> steps(double from, double to, double step) {
    std::vector<double> out;
    // The small addition makes up for rounding: 0.3 / 0.1 falls just below 3 and would lose the
    // last step. An end that is no multiple is not reached, so 0 to 10 by 4 gives 0, 4 and 8.
    const int n = static_cast<int>(std::floor((to - from) / step + 1e-6));
    // Multiplying each time keeps rounding errors from piling up along the scale.
    for (int i = 0; i <= n; ++i) out.push_back(from + i * step);
    return out;
}

void scale(cairo_t* cr, const ScaleGeometry& g, const std::vector<double>& majors, const std::vector<double>& minors,
           const std::function<std::string(double)>& label, const ScaleStyle& s) {
    auto is_major = [&](double v) {
        for (double m : majors)
            if (std::fabs(m - v) < 1e-9) return true;
        return false;
    };
    // The minors may list the majors' values too; those are skipped, so a long tick is not drawn
    // over a short one.
    for (double v : minors) {
        if (is_major(v)) continue;
        const double a = g.angle(v), r = g.radius(v);
        // The scale's radius is one end of the tick: it runs away from the pivot when outward is
        // set, and towards it otherwise.
        const double inner = s.outward ? r : r - s.minor_length, outer = s.outward ? r + s.minor_length : r;
        line(cr, along(g.pivot, a, inner), along(g.pivot, a, outer), s.minor_width, s.colour);
        record_tick(cr, along(g.pivot, a, inner), along(g.pivot, a, outer), s.minor_width);
    }
    ScaleRecord record{g.pivot, {}};
    for (double v : majors) {
        const double a = g.angle(v), r = g.radius(v);
        const double inner = s.outward ? r : r - s.major_length, outer = s.outward ? r + s.major_length : r;
        line(cr, along(g.pivot, a, inner), along(g.pivot, a, outer), s.major_width, s.colour);
        record_tick(cr, along(g.pivot, a, inner), along(g.pivot, a, outer), s.major_width);
        const std::string words = label ? label(v) : std::string();
        // The end that lies on the scale's own radius, whichever way the tick runs.
        const Pt end = along(g.pivot, a, s.outward ? inner : outer);
        // Noted before the label check, so an unlabelled major still counts as a mark.
        record.marks.push_back({v, words, end.x, end.y, a});
        if (words.empty()) continue;
        double inset = s.label_inset;
        if (s.label_clearance > 0 && s.upright_labels) {
            // Half the numeral's ink along the radius, plus the clearance.
            select_font(cr, words, s.label_size, s.bold);
            cairo_text_extents_t ext;
            cairo_text_extents(cr, words.c_str(), &ext);
            // Can only widen the inset. With a clearance of 3 and ink 20 by 10, it is 13 at 0
            // degrees, where the width lies along the radius, and 8 at 90, where the height does.
            inset = std::max(inset, s.label_clearance + std::fabs(std::cos(rad(a))) * ext.width / 2 +
                                        std::fabs(std::sin(rad(a))) * ext.height / 2);
        }
        // Numerals go past the tick's free end, on the side away from the scale line.
        Pt at = along(g.pivot, a, s.outward ? outer + inset : inner - inset);
        // A place given for this value overrides the computed one.
        for (const auto& [value, place] : s.label_places)
            if (std::fabs(value - v) < 1e-9) at = place;
        painting_numerals = true;
        // Turned numerals have their feet towards the pivot, so one at the top, at -90 degrees,
        // stands upright; with feet_outward it is the one at the bottom, at 90, that does.
        if (s.upright_labels) text(cr, at, words, s.label_size, s.colour, Align::centre, s.bold);
        else text_rotated(cr, at, a + (s.feet_outward ? -90 : 90), words, s.label_size, s.colour, s.bold);
        painting_numerals = false;
    }
    if (recording && !record.marks.empty()) recorded.scales.push_back(std::move(record));
}

void scale_band(cairo_t* cr, const ScaleGeometry& g, double from, double to, double inner_offset, double width,
                Colour colour) {
    cairo_new_path(cr);
    // The curve is drawn as 48 short chords, each point computed from its value, so the band also
    // follows scales that are uneven or change radius.
    const int n = 48;
    for (int i = 0; i <= n; ++i) {
        const double v = from + (to - from) * i / n;
        const Pt p = along(g.pivot, g.angle(v), g.radius(v) - inner_offset);
        if (i == 0) cairo_move_to(cr, p.x, p.y);
        else cairo_line_to(cr, p.x, p.y);
    }
    // Returns along the inner edge in reverse order, so that the outline closes without crossing
    // itself.
    for (int i = n; i >= 0; --i) {
        const double v = from + (to - from) * i / n;
        const Pt p = along(g.pivot, g.angle(v), g.radius(v) - inner_offset - width);
        cairo_line_to(cr, p.x, p.y);
    }
    cairo_close_path(cr);
    set(cr, colour);
    cairo_fill(cr);
}

void needle(Canvas& c, Pt pivot, Dir dir, const NeedleStyle& s) {
    cairo_t* cr = c.cr();
    // Work in the needle's own frame: +x along the needle.
    double length = 0, room_behind = 0, half = 0;
    double deg = 0;
    // Measures the space around the pivot for the chosen direction: ahead to the tip, behind for
    // the tail, and the lesser of the two sides, so that a pivot off centre cuts off neither
    // flank.
    switch (dir) {
    case Dir::right:
        length = c.width() - pivot.x - s.tip_margin;
        room_behind = pivot.x - 0.5;
        half = std::min(pivot.y, c.height() - pivot.y) - 0.5;
        deg = 0;
        break;
    case Dir::up:
        length = pivot.y - s.tip_margin;
        room_behind = c.height() - pivot.y - 0.5;
        half = std::min(pivot.x, c.width() - pivot.x) - 0.5;
        deg = -90;
        break;
    case Dir::down:
        length = c.height() - pivot.y - s.tip_margin;
        room_behind = pivot.y - 0.5;
        half = std::min(pivot.x, c.width() - pivot.x) - 0.5;
        deg = 90;
        break;
    }
    // The style can shorten the needle but not push it past the canvas margin.
    if (s.length > 0) length = std::min(length, s.length);
    // Keeps a pixel free beside the needle where there is room: with half = 3, a width of 8 is cut
    // to a half-width of 2. The tip is held to the base's width, so the needle does not flare.
    const double w = std::min(s.width / 2, std::max(0.5, half - 1)), tw = std::min(s.tip_width / 2, w);
    // The counterweight: short and blunt, never long enough to be read as
    // a second pointer.
    const double longest_tail = std::max(w * 2.2, std::min(length * 0.14, w * 4));
    // A negative tail asks for the default length; a given one is still limited by longest_tail
    // and the room behind. With length 100 and w = 3 the limit is max(6.6, min(14, 12)) = 12.
    const double tail = std::max(0.0, std::min({s.tail >= 0 ? s.tail : longest_tail, longest_tail, room_behind - 1}));
    const double point = std::min(length * 0.10, 7.0);
    // Outlines the pointer, widened by grow on both flanks; the shadow uses the same shape as the
    // body.
    auto pointer_path = [&](double grow) {
        cairo_new_path(cr);
        cairo_move_to(cr, 0, -w - grow);
        cairo_line_to(cr, length - point, -tw - grow);
        cairo_line_to(cr, length + grow * 0.5, 0);
        cairo_line_to(cr, length - point, tw + grow);
        cairo_line_to(cr, 0, w + grow);
        cairo_close_path(cr);
    };
    auto tail_path = [&](double grow) {
        // Clears the path even when there is no tail; otherwise the fill that follows could paint
        // a path left from before.
        cairo_new_path(cr);
        if (tail <= 0) return;
        const double tw_end = std::max(0.8, w * 0.85) + grow;
        cairo_move_to(cr, 0.5, -w - grow);
        cairo_line_to(cr, -tail + tw_end, -tw_end);
        // Runs anticlockwise from the top through the far left to the bottom, which rounds the
        // blunt end away from the pivot.
        cairo_arc_negative(cr, -tail + tw_end, 0, tw_end, -pi / 2, pi / 2);
        cairo_line_to(cr, 0.5, w + grow);
        cairo_close_path(cr);
    };
    const Colour body_dark{s.colour.r * 0.72, s.colour.g * 0.72, s.colour.b * 0.72};
    cairo_save(cr);
    cairo_translate(cr, pivot.x, pivot.y);
    cairo_rotate(cr, rad(deg));
    // A thin shadow all round lifts the needle off the face.
    if (half > w + 1.2) {
        // Both shadows go down before either body, so the shadow of one part cannot darken the
        // other.
        pointer_path(0.9);
        set(cr, paint::shadow);
        cairo_fill(cr);
        tail_path(0.9);
        set(cr, paint::shadow);
        cairo_fill(cr);
    }
    tail_path(0);
    set(cr, paint::metal_dark);
    cairo_fill(cr);
    // The pointer with a ridge: one flank lit, the other a shade darker.
    pointer_path(0);
    set(cr, s.colour);
    cairo_fill(cr);
    // Repaints the half on the positive side of the needle's axis in the darker shade.
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, length + 0.01, 0);
    cairo_line_to(cr, length - point, tw);
    cairo_line_to(cr, 0, w);
    cairo_close_path(cr);
    set(cr, body_dark);
    cairo_fill(cr);
    // A negative red component means that the tip has no colour of its own.
    if (s.tip_colour.r >= 0) {
        cairo_new_path(cr);
        const double from = length * 0.62;
        // The flank's half-width where the colour begins, so the tip meets the edge exactly: w =
        // 3, tw = 1, length 100 and point 7 give 3 - 2 * 62 / 93, about 1.67.
        const double at_from = w + (tw - w) * from / (length - point);
        cairo_move_to(cr, from, -at_from);
        cairo_line_to(cr, length - point, -tw);
        cairo_line_to(cr, length, 0);
        cairo_line_to(cr, length - point, tw);
        cairo_line_to(cr, from, at_from);
        cairo_close_path(cr);
        set(cr, s.tip_colour);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    if (recording) recorded.needle = {true, pivot, deg};
    // A negative hub asks for a size taken from the needle's width, and zero leaves it out. It is
    // painted last, over the joint of pointer and tail.
    const double hub = s.hub < 0 ? std::max(3.0, w * 1.5) : s.hub;
    if (hub > 0) {
        const double r = std::min(hub, half + 0.5);
        disc(cr, pivot, r, paint::bezel);
        lit_dome(cr, pivot, std::max(0.5, r - 1), r, r * 0.3, {0.62, 0.63, 0.64}, {0.22, 0.23, 0.24});
    }
}

// --- panels ---------------------------------------------------------------

void plate(Canvas& c, Colour colour, double screw_radius) {
    fill_all(c, colour);
    const double w = c.width(), h = c.height();
    // The border is a sixtieth of the shorter side but at least one pixel: 240 by 120 gives 2.
    frame(c.cr(), 0, 0, w, h, std::max(1.0, std::min(w, h) / 60), {colour.r * 0.6, colour.g * 0.6, colour.b * 0.6});
    if (screw_radius > 0) {
        // Centres lie two radii from the edges, which leaves one radius of plate outside each
        // screw.
        const double m = screw_radius * 2;
        for (Pt p : {Pt{m, m}, Pt{w - m, m}, Pt{m, h - m}, Pt{w - m, h - m}}) screw(c.cr(), p, screw_radius);
    }
}

// Nothing is painted between the glass radius and the hub, so on an otherwise empty picture canvas
// that area stays transparent.
void cover(Canvas& c, Pt centre, double outer, double glass, double hub) {
    bezel(c, centre, outer, glass);
    if (hub > 0) {
        disc(c.cr(), centre, hub, paint::bezel);
        lit_dome(c.cr(), centre, hub * 0.85, hub, hub * 0.3, {0.60, 0.61, 0.62}, {0.20, 0.21, 0.22});
    }
}

ScaleStyle luminous_style(double label_size, double major_length, double minor_length) {
    const ScaleStyle s{.colour = paint::luminous, .major_length = major_length, .minor_length = minor_length,
                       .major_width = 2.2, .minor_width = 1.2, .label_size = label_size,
                       .label_inset = label_size * 0.9};
    return s;
}

// --- moving parts -----------------------------------------------------------

void drum_strip(Canvas& c, double cell_height, const std::vector<int>& digits, double text_size, Colour ink,
                Colour drum) {
    cairo_t* cr = c.cr();
    fill_all(c, drum);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // Cells stack downwards in the order given, with no gaps: with cells 24 high the third
        // digit's cell starts at 48 and its text is centred at 60. The canvas must be tall enough
        // for all of them.
        const double top = i * cell_height;
        text(cr, {c.width() / 2.0, top + cell_height / 2.0}, std::to_string(digits[i]), text_size, ink, Align::centre,
             true);
    }
}

// --- controls and lamps -----------------------------------------------------

void toggle(cairo_t* cr, Pt base, double len, double width, bool up) {
    // Up is the negative y direction.
    const double sign = up ? -1 : 1;
    // Painted from the back forwards: collar, lever, then the rounded tip with its highlight.
    disc(cr, base, width * 1.1, paint::metal_dark);
    disc(cr, base, width * 0.8, paint::metal);
    const Pt tip{base.x, base.y + sign * len};
    cairo_new_path(cr);
    cairo_move_to(cr, base.x - width * 0.35, base.y);
    cairo_line_to(cr, tip.x - width * 0.22, tip.y);
    cairo_line_to(cr, tip.x + width * 0.22, tip.y);
    cairo_line_to(cr, base.x + width * 0.35, base.y);
    cairo_close_path(cr);
    set(cr, paint::metal);
    cairo_fill(cr);
    disc(cr, tip, width * 0.32, paint::metal);
    disc(cr, {tip.x - width * 0.08, tip.y - width * 0.08}, width * 0.14, {0.9, 0.9, 0.9});
}

void toggle_horizontal(cairo_t* cr, Pt base, double len, double width, bool right) {
    cairo_save(cr);
    cairo_translate(cr, base.x, base.y);
    // A positive rotation is clockwise, so the upward lever swings to the right.
    cairo_rotate(cr, right ? pi / 2 : -pi / 2);
    toggle(cr, {0, 0}, len, width, true);
    cairo_restore(cr);
}

namespace {
// Only lays the path, for the caller to fill. A round lens is a circle as wide as the shorter
// side, centred in the box.
void lens_path(cairo_t* cr, double x, double y, double w, double h, bool round) {
    cairo_new_path(cr);
    if (round) cairo_arc(cr, x + w / 2, y + h / 2, std::min(w, h) / 2, 0, 2 * pi);
    else cairo_rectangle(cr, x, y, w, h);
}
void lens_label(cairo_t* cr, double x, double y, double w, double h, const std::vector<std::string>& label,
                double size, Colour ink) {
    const double gap = size * 1.2;
    // Centres the block of lines on the lens: two lines of size 10 around y = 50 go to 44 and 56.
    // An empty list draws nothing.
    const double first = y + h / 2 - gap * (label.size() - 1) / 2.0;
    for (std::size_t i = 0; i < label.size(); ++i)
        text(cr, {x + w / 2, first + gap * i}, label[i], size, ink, Align::centre, true, w * 0.9);
}
}  // namespace

void lamp_lit(cairo_t* cr, double x, double y, double w, double h, Colour light, const std::vector<std::string>& label,
              double size, bool round) {
    cairo_pattern_t* glow = cairo_pattern_create_radial(x + w / 2, y + h / 2, 0, x + w / 2, y + h / 2, std::max(w, h) * 0.7);
    // The centre is the lamp's colour washed towards white, so even a channel at 0 glows at 0.55,
    // and strong ones are capped at 1. The edge falls to 80 percent of the colour.
    cairo_pattern_add_color_stop_rgb(glow, 0, std::min(1.0, light.r * 0.5 + 0.55), std::min(1.0, light.g * 0.5 + 0.55),
                                     std::min(1.0, light.b * 0.5 + 0.55));
    cairo_pattern_add_color_stop_rgb(glow, 1, light.r * 0.8, light.g * 0.8, light.b * 0.8);
    lens_path(cr, x, y, w, h, round);
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    lens_label(cr, x, y, w, h, label, size, {light.r * 0.25, light.g * 0.25, light.b * 0.25});
}

void lamp_dark(cairo_t* cr, double x, double y, double w, double h, const std::vector<std::string>& label, double size,
               bool round) {
    // Dark glass: the filament is off, only a faint reflection at the top
    // and the engraved label show.
    lens_path(cr, x, y, w, h, round);
    set(cr, paint::lamp_off);
    cairo_fill(cr);
    // White at 10 percent along the top, gone by 45 percent of the height.
    cairo_pattern_t* sheen = cairo_pattern_create_linear(x, y, x, y + h);
    cairo_pattern_add_color_stop_rgba(sheen, 0, 1, 1, 1, 0.10);
    cairo_pattern_add_color_stop_rgba(sheen, 0.45, 1, 1, 1, 0.0);
    // The fill above used up the path, so it is laid again for the sheen.
    lens_path(cr, x, y, w, h, round);
    cairo_set_source(cr, sheen);
    cairo_fill(cr);
    cairo_pattern_destroy(sheen);
    lens_label(cr, x, y, w, h, label, size, {0.30, 0.27, 0.24});
}

// Selects its own font and shows the letter itself, without going through text(), so it is not
// recorded and has no fallback font.
void serif_letter(cairo_t* cr, Pt at, double degrees, const std::string& utf8, double size, Colour colour) {
    cairo_save(cr);
    cairo_translate(cr, at.x, at.y);
    cairo_rotate(cr, rad(degrees));
    cairo_select_font_face(cr, "DejaVu Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, utf8.c_str(), &ext);
    cairo_new_path(cr);
    // The origin is already at the letter's place, so this centres its ink there and the rotation
    // turns it about its middle.
    cairo_move_to(cr, -ext.x_bearing - ext.width / 2, -ext.y_bearing - ext.height / 2);
    set(cr, colour);
    cairo_show_text(cr, utf8.c_str());
    cairo_new_path(cr);
    cairo_restore(cr);
}

}  // namespace art
