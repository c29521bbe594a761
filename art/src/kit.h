// The small drawing library beneath the modules' picture tables: dial faces,
// scales laid out by calibration points or by a needle's turning angle,
// needles, masks, drum strips, switches, lamps and painted labels.
#pragma once

#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "canvas.h"

namespace art {

struct Pt {
    double x, y;
};

struct Colour {
    double r, g, b;
};

// Paints of the cockpit.
namespace paint {
inline constexpr Colour face{0.085, 0.085, 0.09};      // matte black dial face, never pure black
inline constexpr Colour marking{0.94, 0.94, 0.90};     // white scale paint
inline constexpr Colour luminous{0.78, 0.96, 0.60};    // luminous paint of the night versions
inline constexpr Colour bezel{0.20, 0.21, 0.22};
inline constexpr Colour bezel_light{0.38, 0.39, 0.40};
inline constexpr Colour panel{0.30, 0.36, 0.37};       // cockpit blue-grey
inline constexpr Colour panel_dark{0.20, 0.24, 0.25};
inline constexpr Colour needle{0.96, 0.96, 0.92};
inline constexpr Colour needle_orange{0.98, 0.55, 0.12};
inline constexpr Colour red{0.85, 0.12, 0.10};
inline constexpr Colour yellow{0.98, 0.85, 0.20};
inline constexpr Colour green{0.25, 0.80, 0.30};
inline constexpr Colour metal{0.70, 0.71, 0.72};
inline constexpr Colour metal_dark{0.45, 0.46, 0.47};
inline constexpr Colour sky{0.30, 0.55, 0.85};
inline constexpr Colour ground{0.45, 0.30, 0.16};
inline constexpr Colour lamp_off{0.13, 0.11, 0.10};    // unlit lamp glass: dark, a little tinted
inline constexpr Colour shadow{0.035, 0.035, 0.035};   // a needle's shadow on the face
}  // namespace paint

// --- primitives -------------------------------------------------------------

void set(cairo_t* cr, Colour c);
void fill_all(Canvas& c, Colour colour);
void disc(cairo_t* cr, Pt centre, double radius, Colour colour);
void ring(cairo_t* cr, Pt centre, double inner, double outer, Colour colour);
void rect(cairo_t* cr, double x, double y, double w, double h, Colour colour);
void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double radius, Colour colour);
void frame(cairo_t* cr, double x, double y, double w, double h, double width, Colour colour);
void line(cairo_t* cr, Pt a, Pt b, double width, Colour colour);
void screw(cairo_t* cr, Pt centre, double radius);
// A dome lit from the top left: a disc of fill_radius about the centre,
// shaded from `light` at the point `offset` up and left of the centre to
// `dark` at `spread` from the centre.
void lit_dome(cairo_t* cr, Pt centre, double fill_radius, double spread, double offset, Colour light, Colour dark);

// --- what a picture shows, for the checks --------------------------------
//
// While a picture is painted, every scale drawn on it records where each of
// its main marks stands (the value, its numeral and the tick's outer end),
// so that the tests can hold the module's needles against the very marks a
// pilot reads.
struct MarkRecord {
    double value;
    std::string label;
    double x, y;       // the tick's outer end, in the picture's pixels
    double angle_deg;  // from the scale's pivot, clockwise from +x
};
struct ScaleRecord {
    Pt pivot;
    std::vector<MarkRecord> marks;
};
// A needle picture records its pivot and the direction its tip points in
// the bitmap (degrees clockwise from +x: 0 right, -90 up, 90 down).
struct NeedleRecord {
    bool drawn = false;
    Pt pivot{0, 0};
    double direction_deg = 0;
};
// Every text painted that is not a scale's numeral (a title, a unit, a
// word): its ink's bounding box in the picture's pixels, so that the checks
// can keep the moving parts off it.
struct TextRecord {
    std::string text;
    double left, top, right, bottom;
};
// A scale's numeral and how many of its ink's pixels touch a tick's ink
// (lie within two pixels of it): a numeral that touches a tick reads as
// another figure ("−50" for 50 beside a tick).
struct NumeralInk {
    std::string label;
    int pixels_touching_marks;
    double left, top, right, bottom;  // its ink's box, as a TextRecord's
};
struct Recording {
    std::vector<ScaleRecord> scales;
    NeedleRecord needle;
    std::vector<TextRecord> texts;
    std::vector<NumeralInk> numerals;
};
void begin_recording();
// Records marks laid out by hand (a bar's scale), as a scale would.
void record_scale(ScaleRecord record);
// Records a tick drawn by hand (at a value of a scale laid out by hand),
// so that the numerals are held clear of it as of a scale's own ticks.
void record_tick(cairo_t* cr, Pt a, Pt b, double width);
// Records a needle drawn by hand: its pivot and the direction its tip points.
void record_needle(Pt pivot, double direction_deg);
Recording end_recording();
// Paints without recording: what lies beneath a layer, drawn only to
// blend the layer's edges with.
void unrecorded(const std::function<void()>& paint);

enum class Align { left, centre, right };
// The lettering of every face and plate: PT Sans Narrow, a narrow, open
// sans with Cyrillic, close to the stencilled lettering of the period's
// instruments.
inline constexpr const char* face_font = "PT Sans Narrow";
// Text in the face font, centred vertically on at.y.
// With max_width > 0 the size shrinks until the text fits that width.
void text(cairo_t* cr, Pt at, const std::string& utf8, double size, Colour colour, Align align = Align::centre,
          bool bold = false, double max_width = 0);
// A letter in DejaVu Serif Bold, centred on at and turned to read along a
// direction (degrees clockwise from +x): a compass card's cardinal points,
// which a pilot must not take for the numerals beside them.
void serif_letter(cairo_t* cr, Pt at, double degrees, const std::string& utf8, double size, Colour colour);
// A scale's numeral painted by hand beside its mark (where the scale's own
// place for it would not do, or on marks laid out by hand): the same as
// text, but counted among the scale's numerals, not the face's labels.
void numeral(cairo_t* cr, Pt at, const std::string& utf8, double size, Colour colour, bool bold = true);
// A number or label turned to read along a direction (degrees clockwise from +x).
void text_rotated(cairo_t* cr, Pt at, double degrees, const std::string& utf8, double size, Colour colour,
                  bool bold = false);
std::string number(double value, int decimals = 0);
// The width of a text's ink in the face font.
double text_width(cairo_t* cr, const std::string& utf8, double size, bool bold = false);

// --- instruments ------------------------------------------------------------

// Round bezel from radius glass to radius outer; outside it is transparent,
// inside it the glass is left as it is (transparent on a cover).
void bezel(Canvas& c, Pt centre, double outer, double glass);
// A round instrument face: bezel, and a near-black face inside it.
void round_face(Canvas& c, Pt centre, double outer, double glass, Colour face = paint::face);

// Where a needle's tip stands for a value: the direction from its pivot
// (degrees clockwise from +x, as the host measures it) and a distance.
struct ScaleGeometry {
    Pt pivot;
    std::function<double(double)> angle;   // degrees clockwise from +x
    std::function<double(double)> radius;  // pixels from the pivot to the tick's outer end
};

// A calibration point: the pixel the needle tip must point at for a value.
struct CalPoint {
    double value;
    double x, y;
};

// Directions from the pivot to the points, unwrapped so they never
// decrease, interpolated linearly in value between neighbours, and held at
// the end points beyond them — as the host turns a calibrated needle. The
// tick's outer end lies on the point itself (its distance interpolated).
ScaleGeometry calibrated(Pt pivot, const std::vector<CalPoint>& points, double radius_offset = 0);
// The needle's turns at the values of a calibration table, for a needle
// drawn along +x: the directions from its pivot to the points.
std::vector<double> turns_at_points(Pt pivot, const std::vector<CalPoint>& points);
// The same for a needle without a table: the values are its turns.
std::vector<double> turns_of(const std::vector<double>& values, double (*turn)(double));
// A needle without a table: its value is the turn in degrees from the
// orientation it is drawn in (drawn_deg: 0 along +x, −90 up, 90 down).
ScaleGeometry turning(Pt pivot, double radius, double drawn_deg, std::function<double(double)> turn_deg);

struct ScaleStyle {
    Colour colour = paint::marking;
    double major_length = 12, minor_length = 6, major_width = 2.5, minor_width = 1.4;
    double label_size = 14, label_inset = 14;  // numeral centre, inward from the major tick's inner end
    bool upright_labels = true;                // false: numerals turned along the radius
    bool bold = true;
    bool outward = false;                      // ticks from the point outwards, numerals outside
    bool feet_outward = false;                 // turned numerals read upright at the bottom of the dial
    // > 0: an upright numeral stands at least this clear of its tick's end,
    // however wide it is (a wide numeral beside a mark at the side of the
    // dial goes in further than a narrow one at the top).
    double label_clearance = 0;
    // Numerals set by hand (value, centre) where the usual place would run
    // into another part of the face; the mark itself stays on the scale.
    std::vector<std::pair<double, Pt>> label_places = {};
};

std::vector<double> steps(double from, double to, double step);
// Ticks at the values given (majors carry a label from label(value), which
// may be empty), minor ticks at the others.
void scale(cairo_t* cr, const ScaleGeometry& g, const std::vector<double>& majors, const std::vector<double>& minors,
           const std::function<std::string(double)>& label, const ScaleStyle& style = {});
// An arc of colour along the scale between two values (a limit band).
void scale_band(cairo_t* cr, const ScaleGeometry& g, double from, double to, double inner_offset, double width,
                Colour colour);

enum class Dir { right, up, down };
struct NeedleStyle {
    Colour colour = paint::needle;
    double width = 6;        // at the pivot
    double tip_width = 1.5;
    double tail = -1;        // length of the blunt counterweight behind the pivot; -1: a short one
    double hub = -1;         // radius of the cap over the pivot; -1: one sized to the needle, 0: none
    Colour hub_colour = paint::metal_dark;
    double tip_margin = 1;   // gap between tip and the bitmap's edge
    Colour tip_colour = {-1, 0, 0};  // a differently painted tip third, if r >= 0
    double length = -1;      // from the pivot to the tip; -1: to the bitmap's edge (less tip_margin)
};
// A needle bitmap: transparent, with the needle along dir from the pivot.
void needle(Canvas& c, Pt pivot, Dir dir, const NeedleStyle& style = {});

// --- panels ---------------------------------------------------------------

// A painted panel plate filling the bitmap: border and corner screws.
void plate(Canvas& c, Colour colour = paint::panel, double screw_radius = 0);
// The glass and bezel laid over needles: the bezel ring, a transparent glass
// and, when hub > 0, a cap over the pivot.
void cover(Canvas& c, Pt centre, double outer, double glass, double hub = 0);
// Scale paint of the luminous night versions.
ScaleStyle luminous_style(double label_size, double major_length = 10, double minor_length = 5);

// --- moving parts -----------------------------------------------------------

// A vertical drum strip: cells of cell_height, each with one digit, top to
// bottom in the order given, on a near-black drum.
void drum_strip(Canvas& c, double cell_height, const std::vector<int>& digits, double text_size,
                Colour ink = paint::marking, Colour drum = paint::face);

// --- controls and lamps -----------------------------------------------------

// A toggle lever seen from the front: a round nut at base and a lever of
// length len pointing up (up) or down.
void toggle(cairo_t* cr, Pt base, double len, double width, bool up);
void toggle_horizontal(cairo_t* cr, Pt base, double len, double width, bool right);
// A lit lamp lens with the label painted on it.
void lamp_lit(cairo_t* cr, double x, double y, double w, double h, Colour light, const std::vector<std::string>& label,
              double text_size, bool round = false);
// An unlit lamp: dark glass, the label only faintly legible.
void lamp_dark(cairo_t* cr, double x, double y, double w, double h, const std::vector<std::string>& label,
               double text_size, bool round = false);

}  // namespace art
