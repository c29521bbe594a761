// Pictures of the navigation set: gyromagnetic compass, its control panel
// and heading display, direction finder and communication radio.
#include <cmath>
#include <string_view>

#include "kit.h"
#include "pictures.h"

namespace art {
namespace {

constexpr auto P = CanvasKind::picture;
constexpr auto M = CanvasKind::mask;

std::string whole(double v) { return number(v); }

// --- compass indicator "GMK" ------------------------------------------------

void gmk_case(Canvas& c) { round_face(c, {75, 75}, 74, 64); }

void gmk_card(Canvas& c) {
    // The host turns the card counterclockwise by the card heading, shrunk
    // 1.71 times: heading H is drawn at -90 + H so that it comes to the
    // index at the top. The numbers so run clockwise, as on every compass
    // card: turning right brings the higher ones under the index.
    const Pt centre{128, 128};
    disc(c.cr(), centre, 126, paint::face);
    const ScaleStyle s{.major_length = 14, .minor_length = 7, .label_size = 22, .label_inset = 16,
                       .upright_labels = false};
    const ScaleGeometry g = turning(centre, 124, -90, [](double h) { return h; });
    scale(c.cr(), g, steps(0, 350, 10), steps(0, 355, 5),
          [](double h) {
              const int tens = static_cast<int>(h) / 10;
              return tens % 3 == 0 && tens % 9 != 0 ? number(tens) : std::string();
          },
          s);
    // The cardinal letters in orange and a serif face, a size larger: in
    // the numerals' white sans face the west letter "З" is the digit 3 of
    // the 30 mark.
    const char* cardinal[] = {"С", "В", "Ю", "З"};
    for (int i = 0; i < 4; ++i) {
        const double a = g.angle(i * 90.0), r = 124 - s.major_length - s.label_inset;
        const Pt at{centre.x + std::cos(a * M_PI / 180) * r, centre.y + std::sin(a * M_PI / 180) * r};
        serif_letter(c.cr(), at, a + 90, cardinal[i], 26, paint::needle_orange);
    }
}

void gmk_card_mask(Canvas& c) { disc(c.cr(), {75, 75}, 63, {0, 0, 0}); }

// The card seen at three headings, turned as the host turns it.
const std::vector<double> gmk_preview_headings{30, 135, 290};

void gmk_cover(Canvas& c, bool luminous) {
    cairo_t* cr = c.cr();
    const Colour ink = luminous ? paint::luminous : paint::marking;
    if (!luminous) bezel(c, {75, 75}, 74, 63);
    cairo_new_path(cr);
    cairo_move_to(cr, 75, 20);
    cairo_line_to(cr, 69, 8);
    cairo_line_to(cr, 81, 8);
    cairo_close_path(cr);
    set(cr, luminous ? paint::luminous : paint::needle_orange);
    cairo_fill(cr);
    for (double a : {0.0, 90.0, 180.0}) {
        const double r = a * M_PI / 180;
        line(cr, {75 + std::cos(r) * 58, 75 + std::sin(r) * 58}, {75 + std::cos(r) * 66, 75 + std::sin(r) * 66}, 2, ink);
    }
    // The course knob in the case's corner, clear of the bezel: its left
    // half turns the course pointer down, its right half up.
    const Pt knob{15, 137};
    if (!luminous) {
        disc(cr, knob, 11, paint::metal_dark);
        disc(cr, knob, 8.5, {0.30, 0.31, 0.32});
        for (int k = 0; k < 16; ++k) {
            const double a = k * M_PI / 8;
            line(cr, {knob.x + std::cos(a) * 8.8, knob.y + std::sin(a) * 8.8},
                 {knob.x + std::cos(a) * 10.6, knob.y + std::sin(a) * 10.6}, 1, paint::metal);
        }
    } else {
        text(cr, {knob.x - 4.5, knob.y}, "−", 10, paint::luminous, Align::centre, true);
        text(cr, {knob.x + 4.5, knob.y}, "+", 10, paint::luminous, Align::centre, true);
    }
}

// --- control panel "PultGMK" ------------------------------------------------

const Pt latitude_window{139.5, 98.5};

void pult_panel(Canvas& c) {
    plate(c, paint::panel, 4);
    disc(c.cr(), latitude_window, 57, paint::face);
    for (Pt p : {Pt{58, 28}, Pt{57, 132}, Pt{222, 30}, Pt{223, 134}}) disc(c.cr(), p, 19, paint::panel_dark);
    // The lamp's housing and its dark glass, where the lit lamp shows.
    rect(c.cr(), 123, 8, 31, 29, paint::panel_dark);
    lamp_dark(c.cr(), 126, 10, 25, 24, {}, 8, true);
}

void latitude_dial(Canvas& c) {
    // Shown at half size; the module turns it by -3.5 degrees a degree of
    // latitude, so the picture turns clockwise 3.5 degrees a degree: the
    // set latitude, drawn 3.5 degrees a degree anticlockwise of the top,
    // stands under the index.
    const Pt centre{128, 128};
    disc(c.cr(), centre, 112, paint::face);
    const ScaleStyle s{.major_length = 14, .minor_length = 7, .label_size = 20, .label_inset = 14,
                       .upright_labels = false};
    const ScaleGeometry g = turning(centre, 104, -90, [](double lat) { return -3.5 * lat; });
    scale(c.cr(), g, steps(0, 90, 10), steps(0, 90, 2), [](double lat) { return whole(lat); }, s);
    // The scale spans 315 degrees of the card: a rail along the ticks' feet
    // from 0 to 90 and heavy stops at its ends leave the 45 degrees between
    // 90 and 0 plainly empty, so that 90 reads as the scale's end, not as
    // the number before 0.
    cairo_t* cr = c.cr();
    const double rail = 104 - s.major_length;
    cairo_new_path(cr);
    cairo_arc(cr, centre.x, centre.y, rail, g.angle(90) * M_PI / 180, g.angle(0) * M_PI / 180);
    cairo_set_line_width(cr, 2.5);
    set(cr, s.colour);
    cairo_stroke(cr);
    for (double end : {0.0, 90.0}) {
        const double a = g.angle(end) * M_PI / 180;
        line(cr, {centre.x + std::cos(a) * (rail - 1), centre.y + std::sin(a) * (rail - 1)},
             {centre.x + std::cos(a) * 106, centre.y + std::sin(a) * 106}, 6, s.colour);
    }
}

void latitude_mask(Canvas& c) { disc(c.cr(), {57.5, 57.5}, 53, {0, 0, 0}); }

void pult_labels(Canvas& c, bool luminous) {
    cairo_t* cr = c.cr();
    const Colour ink = luminous ? paint::luminous : paint::marking;
    if (!luminous) {
        ring(cr, latitude_window, 53, 59, paint::bezel);
        cairo_new_path(cr);
        cairo_move_to(cr, 139.5, 52);
        cairo_line_to(cr, 134, 42);
        cairo_line_to(cr, 145, 42);
        cairo_close_path(cr);
        set(cr, paint::needle_orange);
        cairo_fill(cr);
    }
    // Above the dial, left of the lamp: below it the dial's ring meets the
    // panel's edge.
    text(cr, {100, 12}, "ШИРОТА", 8, ink, Align::centre, true);
    text(cr, {25, 28}, "С", 10, ink, Align::centre, true);
    text(cr, {92, 28}, "Ю", 10, ink, Align::centre, true);
    text(cr, {182, 30}, "МК", 9, ink, Align::centre, true);
    text(cr, {264, 30}, "ГПК", 9, ink, Align::centre, true);
    text(cr, {57, 104}, "КОНТРОЛЬ", 8, ink, Align::centre, true);
    text(cr, {22, 152}, "0", 9, ink, Align::centre, true);
    text(cr, {92, 152}, "300", 9, ink, Align::centre, true);
    text(cr, {223, 106}, "ЗАДАТЧИК", 8, ink, Align::centre, true);
    text(cr, {187, 152}, "Л", 9, ink, Align::centre, true);
    text(cr, {260, 152}, "П", 9, ink, Align::centre, true);
}

// A lever seen from the front, in three positions: 0 left, 1 up, 2 right.
void three_way_lever(Canvas& c, int position) {
    cairo_t* cr = c.cr();
    const Pt base{c.width() / 2.0, c.height() / 2.0};
    disc(cr, base, 10, paint::metal_dark);
    cairo_save(cr);
    cairo_translate(cr, base.x, base.y);
    cairo_rotate(cr, (position - 1) * 45 * M_PI / 180);
    toggle(cr, {0, 0}, c.height() * 0.42, 9, true);
    cairo_restore(cr);
}

// --- heading display "GMK_Ext" ----------------------------------------------

// The strips are 55 pixels high in an 80-pixel window: at their y value of
// 1 (the range's end) their bottom edge meets the window's, so strip row r
// shows at window row r + 25. A heading H stands at the window's centre
// column when the strip is shifted 2.5 pixels per degree: strip x = 100 + 2.5 H.
constexpr double strip_pixels_per_degree = 2.5;
constexpr double strip_window_row = 25;

void heading_panel(Canvas& c) {
    // Screws only at the top corners: at the bottom ones they stood on the
    // window's frame.
    plate(c, paint::panel_dark, 0);
    for (Pt p : {Pt{7, 7}, Pt{193, 7}}) screw(c.cr(), p, 3);
    rect(c.cr(), 8, 28, 184, 50, paint::face);
    text(c.cr(), {100, 12}, "КУРС", 11, paint::marking, Align::centre, true);
}

void heading_strip(Canvas& c) {
    cairo_t* cr = c.cr();
    fill_all(c, paint::face);
    for (int deg = -40; deg <= 400; deg += 5) {
        const double x = 100 + deg * strip_pixels_per_degree;
        const bool major = deg % 10 == 0;
        line(cr, {x, 51}, {x, major ? 33.0 : 42.0}, major ? 2 : 1.2, paint::marking);
        if (major) text(cr, {x, 20}, number(((deg % 360) + 360) % 360 / 10), 13, paint::marking, Align::centre, true);
    }
}

void course_strip(Canvas& c) {
    // The course scale moves by 90 - course pointer angle: its marker at
    // strip x 325 then stands over the set course on the heading scale.
    cairo_t* cr = c.cr();
    const double x = 100 + 90 * strip_pixels_per_degree;
    cairo_new_path(cr);
    cairo_move_to(cr, x, 22);
    cairo_line_to(cr, x - 8, 6);
    cairo_line_to(cr, x + 8, 6);
    cairo_close_path(cr);
    set(cr, paint::yellow);
    cairo_fill(cr);
    line(cr, {x, 22}, {x, 51}, 2, paint::yellow);
}

void strip_mask(Canvas& c) { rect(c.cr(), 10, strip_window_row + 5, 180, 46, {0, 0, 0}); }

void heading_frame(Canvas& c, bool luminous) {
    if (!luminous) frame(c.cr(), 6, 27, 188, 52, 3, paint::bezel_light);
    line(c.cr(), {100, 27}, {100, 37}, 3, luminous ? paint::luminous : paint::needle_orange);
}

// --- direction finder "ADF" -------------------------------------------------

const Pt left_dial{139, 189}, right_dial{324, 189};
const Pt left_units{46, 189}, right_units{231, 189};
const Pt mode_knob{231, 64};
const Pt meter_pivot{130, 55};

void adf_panel(Canvas& c) {
    plate(c, paint::panel, 5);
    cairo_t* cr = c.cr();
    text(cr, {40, 18}, "АРК", 16, paint::marking, Align::centre, true);
    for (Pt units : {left_units, right_units}) {
        disc(cr, units, 34, paint::panel_dark);
        // The digits far enough in to stand clear of their ticks at any angle.
        ScaleStyle s{.major_length = 4, .label_size = 9, .label_inset = 8};
        // The units pointer is drawn left of its pivot and turns 30° a digit.
        scale(cr, turning(units, 32, 180, [](double d) { return d * 30; }), steps(0, 9, 1), {},
              [](double d) { return whole(d); }, s);
    }
    for (Pt dial : {left_dial, right_dial}) disc(cr, dial, 58, paint::panel_dark);
    // The sets' lamps unlit: a dark round lens in a metal rim, under the
    // lit lens the module shows over it.
    for (Pt lamp : {Pt{57.5, 144}, Pt{242.5, 144}}) {
        disc(cr, lamp, 14, paint::metal_dark);
        lamp_dark(cr, lamp.x - 12, lamp.y - 12, 24, 24, {}, 8, true);
    }
    // The mode words stand outside the knob's marks (inside them they lay
    // under the knob), each with its near edge just beyond its mark: "РАМ",
    // straight below the knob, stands close under it, well above the right
    // set's lamp, whose caption it would otherwise read as.
    const char* modes[] = {"ВЫКЛ", "КОМП", "АНТ", "РАМ"};
    ScaleStyle s{.major_length = 4, .label_size = 9, .label_inset = 20, .outward = true};
    const ScaleGeometry knob_turn = turning(mode_knob, 34, 0, [](double m) { return m * 30; });
    for (int m = 0; m < 4; ++m) {
        // The word's half extent along its direction, from a bold
        // condensed letter's width and height at this size.
        const double a = knob_turn.angle(m) * M_PI / 180;
        const double letters = std::string_view(modes[m]).size() / 2.0;  // two bytes a Cyrillic letter
        const double half_width = letters * 0.31 * s.label_size, half_height = 3.5;
        const double r = 34 + s.major_length + 3 + std::fabs(std::cos(a)) * half_width + std::sin(a) * half_height;
        const Pt at{mode_knob.x + std::cos(a) * r, mode_knob.y + std::sin(a) * r};
        s.label_places.push_back({static_cast<double>(m), at});
    }
    scale(cr, knob_turn, steps(0, 3, 1), {}, [modes](double m) { return std::string(modes[static_cast<int>(m)]); },
          s);
    text(cr, {299, 12}, "РАМКА", 8, paint::marking, Align::centre, true);
    text(cr, {24, 126}, "ТЛГ", 8, paint::marking, Align::centre, true);
}

// The tuning meter: marks outward of a short arc and the numerals outside
// them, where the needle, which ends among the marks, never covers one.
constexpr double meter_marks_from = 25;

void tuning_meter(Canvas& c) {
    const Pt pivot{meter_pivot.x - 95, meter_pivot.y - 14};
    const ScaleStyle s{.colour = paint::luminous, .major_length = 5, .minor_length = 3, .major_width = 1.6,
                       .minor_width = 1.1, .label_size = 8.5, .label_inset = 6, .outward = true};
    scale(c.cr(), turning(pivot, meter_marks_from, 0, [](double m) { return m - 150; }), steps(0, 120, 40),
          steps(0, 120, 20), [](double m) { return whole(m / 40); }, s);
    text(c.cr(), {pivot.x, pivot.y + 9}, "НАСТР.", 8.5, paint::luminous, Align::centre, true);
}

// A dial the host turns under a fixed window: its numerals stand round the
// centre, each turned to read upright when it comes to the window at the
// top, and recorded as the dial's marks (the numeral's centre) for the
// reading check.
void numeral_ring(cairo_t* cr, Pt centre, double radius, const std::vector<double>& values,
                  double (*drawn_deg)(double), double size, Colour ink) {
    ScaleRecord record{centre, {}};
    for (double v : values) {
        const double a = drawn_deg(v), r = a * M_PI / 180;
        const Pt at{centre.x + std::cos(r) * radius, centre.y + std::sin(r) * radius};
        text_rotated(cr, at, a + 90, number(v), size, ink, true);
        record.marks.push_back({v, number(v), at.x, at.y, a});
    }
    record_scale(std::move(record));
}

void hundreds_dial(Canvas& c) {
    // Turns 25° clockwise per hundred: the set hundreds, drawn 25° a hundred
    // anticlockwise of the top, come under the window there.
    const Pt centre{56, 56};
    disc(c.cr(), centre, 55, paint::face);
    numeral_ring(c.cr(), centre, 48, steps(2, 12, 1), [](double k) { return -90 - 25.0 * k; }, 11, paint::marking);
}

void tens_dial(Canvas& c) {
    // Turns 30° clockwise per ten kilohertz.
    const Pt centre{41, 41};
    disc(c.cr(), centre, 39, paint::bezel);
    numeral_ring(c.cr(), centre, 29, steps(0, 9, 1), [](double k) { return -90 - 30.0 * k; }, 11, paint::marking);
}

void meter_needle(Canvas& c) {
    needle(c, {0, 5}, Dir::right, {.width = 3, .length = meter_marks_from + 3.5});
}

void dial_windows(Canvas& c, bool luminous) {
    cairo_t* cr = c.cr();
    for (Pt dial : {left_dial, right_dial}) {
        if (!luminous) {
            // Dial covers with a window at the top onto each scale.
            for (auto [inner, outer, half] : {std::tuple{40.0, 57.0, 11.0}, std::tuple{16.0, 39.0, 14.0}}) {
                cairo_new_path(cr);
                cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
                cairo_arc(cr, dial.x, dial.y, outer, 0, 2 * M_PI);
                cairo_new_sub_path(cr);
                cairo_arc(cr, dial.x, dial.y, inner, 0, 2 * M_PI);
                cairo_new_sub_path(cr);
                cairo_arc(cr, dial.x, dial.y, outer - 1, (-90 - half) * M_PI / 180, (-90 + half) * M_PI / 180);
                cairo_arc_negative(cr, dial.x, dial.y, inner + 1, (-90 + half) * M_PI / 180, (-90 - half) * M_PI / 180);
                cairo_close_path(cr);
                set(cr, paint::panel_dark);
                cairo_fill(cr);
                cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
            }
        }
        const Colour ink = luminous ? paint::luminous : paint::marking;
        line(cr, {dial.x, dial.y - 60}, {dial.x, dial.y - 57}, 2, ink);
        // Above the dial's right shoulder, clear of the turning dials.
        text(cr, {dial.x + 61, dial.y - 63}, "кГц", 9, ink, Align::centre, true);
    }
}

// The units pointer: a luminous bar left of its pivot, which stands 7 px
// right of the bitmap.
void units_pointer(Canvas& c) {
    rect(c.cr(), 0, 0.5, 9, 3, paint::luminous);
    record_needle({16, 2}, 180);
}

void tens_knob(Canvas& c) {
    const Pt pivot{39, 39};
    disc(c.cr(), pivot, 14.5, paint::metal_dark);
    disc(c.cr(), pivot, 11, paint::metal);
    line(c.cr(), pivot, {pivot.x + 14, pivot.y}, 2.5, paint::face);
}

void mode_knob_picture(Canvas& c) {
    const Pt pivot{23, 23};
    disc(c.cr(), pivot, 21, paint::metal_dark);
    disc(c.cr(), pivot, 16, paint::metal);
    line(c.cr(), pivot, {pivot.x + 38, pivot.y}, 4, paint::marking);
    record_needle(pivot, 0);
}

// A small lever in three positions along its long side: 0 at the start
// (left or top), 1 in the middle, 2 at the end; the luminous version carries
// a luminous tip.
void small_lever(Canvas& c, int position, bool horizontal, bool luminous) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    const Pt base{w / 2, h / 2};
    const double reach = (horizontal ? w : h) * 0.42;
    const Pt tip = horizontal ? Pt{base.x + (position - 1) * reach, base.y} : Pt{base.x, base.y + (position - 1) * reach};
    if (!luminous) {
        disc(cr, base, std::min(w, h) * 0.35, paint::metal_dark);
        if (position == 1) disc(cr, base, std::min(w, h) * 0.28, paint::metal);
        else line(cr, base, tip, std::min(w, h) * 0.25, paint::metal);
    }
    disc(cr, tip, std::min(w, h) * (luminous ? 0.12 : 0.2), luminous ? paint::luminous : paint::metal);
}

void lit_lamp(Canvas& c, Colour light) { lamp_lit(c.cr(), 0.5, 0.5, c.width() - 1, c.height() - 1, light, {}, 8, true); }

void key_panel(Canvas& c, bool luminous) {
    if (!luminous) plate(c, paint::panel, 0);
    const Colour ink = luminous ? paint::luminous : paint::marking;
    text(c.cr(), {8, 15}, "Л", 10, ink, Align::centre, true);
    text(c.cr(), {60, 15}, "П", 10, ink, Align::centre, true);
}

// --- radio "COM_1" ----------------------------------------------------------

// Drum strips of 15-pixel cells seen through a 45-pixel window whose middle
// cell is the reading: the y value 9 - digit puts cell 10 - digit there, so
// the cells hold 0, 9, 8, ... 1, 0, 9 from the top.
const std::vector<int> radio_drum_digits{0, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 9};
constexpr double radio_cell = 15;

void radio_panel(Canvas& c) {
    plate(c, paint::panel, 3);
    cairo_t* cr = c.cr();
    rect(cr, 68, 4, 62, 48, paint::face);
    for (Pt knob : {Pt{48, 55}, Pt{156, 55}}) {
        disc(cr, knob, 17, paint::metal_dark);
        disc(cr, knob, 13, paint::metal);
    }
    text(cr, {48, 84}, "МГц", 9, paint::marking, Align::centre, true);
    text(cr, {156, 84}, "кГц", 9, paint::marking, Align::centre, true);
    text(cr, {25, 12}, "УКВ", 10, paint::marking, Align::centre, true);
}

// The reading "1 2 7 . 3 0" stands where the module puts its parts: the
// fixed leading "1" and the decimal point on the picture under the drums
// (at 77, 23), the drums at 81 (tens), 91 (units), 105 (tenths) and 114
// (hundredths), 11 pixels wide, each drawn over the one before (the tens
// over the units' first pixel, the tenths over the hundredths' first two).
// Each drum's digit is set off its middle so that the digits stand at an
// even pitch of about 8 pixels: the "1" at 79, the drums' digits at 87.2,
// 95.5, 111 and 119.5, the point between the units and the tenths (in the
// gap from 102 to 105).
constexpr double radio_digit_size = 11;
constexpr double tens_digit_at = 6.2, units_digit_at = 4.5, tenths_digit_at = 6, hundredths_digit_at = 5.5;

// Only the four pixels left of the tens drum are free for the "1": it is
// drawn as a bare stem with its flag, no foot, the drums' digits' height.
void reading_marks(Canvas& c) {
    cairo_t* cr = c.cr();
    const double top = 5.5 - 4, bottom = 5.5 + 4, stem = 3.0;
    line(cr, {stem, top}, {stem, bottom}, 1.9, paint::marking);
    line(cr, {stem + 0.6, top + 0.4}, {0.4, top + 2.6}, 1.5, paint::marking);
    disc(cr, {26.5, 10.5}, 1.4, paint::marking);
}

// A drum: cells of radio_cell, one digit each, top to bottom in the order
// given, the digit's middle digit_at pixels from the drum's left edge.
void radio_drum(Canvas& c, double digit_at) {
    fill_all(c, paint::face);
    for (std::size_t i = 0; i < radio_drum_digits.size(); ++i)
        text(c.cr(), {digit_at, i * radio_cell + radio_cell / 2}, std::to_string(radio_drum_digits[i]),
             radio_digit_size, paint::marking, Align::centre, true);
}
void radio_drum_mask(Canvas& c) { rect(c.cr(), 0, radio_cell - 1, 11, radio_cell + 2, {0, 0, 0}); }

void radio_window_frame(Canvas& c) {
    // Round the leading "1" and the four drums.
    frame(c.cr(), 73, 18, 54, 21, 2, paint::bezel_light);
}

void panel_switch(Canvas& c, bool up) { toggle(c.cr(), {9, 18}, 13, 7, up); }

}  // namespace

const PreviewTable& navcompass_previews() {
    static const PreviewTable table{
        {"GMK", 150, 150, {{9280, 0, 0}}, {{9333, 75, 75, 55, 9, {-90, 0, 90}}, {9360, 75, 75, 54, 7, {-60, 40, 180}}},
         {{9312, 0, 0}}, {{9285, 75, 75, 1.71, 63, gmk_preview_headings}}},
        // The direction finder at 256/794 kHz, 438/547 and 1292/1198: each dial
        // turned as the module turns it (hundreds 25°, tens and units 30° a step).
        {"ADF", 396, 253, {{13568, 0, 0}, {13573, 95, 14}},
         {{13589, 139, 189, 56, 56, {25 * 2, 25 * 4, 25 * 12}},
          {13605, 139, 189, 41, 41, {30 * 5, 30 * 3, 30 * 9}},
          {13589, 324, 189, 56, 56, {25 * 7, 25 * 5, 25 * 11}},
          {13605, 324, 189, 41, 41, {30 * 9, 30 * 4, 30 * 9}},
          {13621, 130, 55, 0, 5, {-150, -100, -30}},
          {13680, 46, 189, 16, 2, {30 * 6, 30 * 8, 30 * 2}},
          {13680, 231, 189, 16, 2, {30 * 4, 30 * 7, 30 * 8}},
          {13696, 139, 189, 39, 39, {30 * 5, 30 * 3, 30 * 9}},
          {13696, 324, 189, 39, 39, {30 * 9, 30 * 4, 30 * 9}},
          {13712, 231, 64, 23, 23, {0, 30, 90}}},
         {{13637, 0, 0}}},
        {"PultGMK", 287, 162, {{14080, 0, 0}}, {}, {{14096, 0, 0}},
         {{14085, 139.5, 98.5, 2.0, 53, {-3.5 * 10, -3.5 * 45, -3.5 * 80}}}},
    };
    return table;
}

const PictureTable& navcompass_pictures() {
    static const PictureTable table{
        {9280, 150, 150, 8, P, gmk_case},
        {9285, 256, 256, 8, P, gmk_card},
        {9286, 150, 150, 8, M, gmk_card_mask},
        {9312, 150, 150, 8, P, [](Canvas& c) { gmk_cover(c, false); }},
        {9317, 150, 150, 8, P, [](Canvas& c) { gmk_cover(c, true); }},
        {9333, 95, 18, 8, P, [](Canvas& c) {
             needle(c, {55, 9}, Dir::right, {.colour = paint::yellow, .width = 8, .hub = 5});
         }},
        {9360, 108, 14, 8, P, [](Canvas& c) {
             needle(c, {54, 7}, Dir::right, {.colour = paint::needle, .width = 6, .hub = 4, .tip_colour = paint::needle_orange});
         }},
        {14080, 287, 162, 8, P, pult_panel},
        {14085, 256, 256, 8, P, latitude_dial},
        {14086, 115, 115, 8, M, latitude_mask},
        {14096, 287, 162, 8, P, [](Canvas& c) { pult_labels(c, false); }},
        {14101, 287, 162, 8, P, [](Canvas& c) { pult_labels(c, true); }},
        {14112, 43, 43, 8, P, [](Canvas& c) { three_way_lever(c, 0); }, "left"},
        {14113, 43, 43, 8, P, [](Canvas& c) { three_way_lever(c, 1); }, "middle"},
        {14114, 43, 43, 8, P, [](Canvas& c) { three_way_lever(c, 2); }, "right"},
        {14128, 25, 24, 8, P, [](Canvas& c) { lit_lamp(c, paint::yellow); }, "lit"},
        {13312, 200, 80, 8, P, heading_panel},
        {13317, 1100, 55, 8, P, heading_strip},
        {13318, 200, 80, 8, M, strip_mask},
        {13333, 1100, 55, 8, P, course_strip},
        {13334, 200, 80, 8, M, strip_mask},
        {13349, 200, 80, 8, P, [](Canvas& c) { heading_frame(c, false); }},
        {13360, 200, 80, 8, P, [](Canvas& c) { heading_frame(c, true); }},
        {13568, 396, 253, 8, P, adf_panel},
        {13573, 256, 184, 8, P, tuning_meter},
        {13589, 112, 112, 8, P, hundreds_dial},
        {13605, 80, 80, 8, P, tens_dial},
        {13621, 34, 10, 8, P, meter_needle},
        {13637, 396, 253, 8, P, [](Canvas& c) { dial_windows(c, false); }},
        {13653, 396, 253, 8, P, [](Canvas& c) { dial_windows(c, true); }},
        {13669, 25, 26, 8, P, [](Canvas& c) { lit_lamp(c, paint::green); }, "lit"},
        {13680, 9, 4, 8, P, units_pointer},
        {13696, 54, 54, 8, P, tens_knob},
        {13712, 63, 63, 8, P, mode_knob_picture},
        {9882, 34, 16, 8, P, [](Canvas& c) { small_lever(c, 0, true, false); }, "left"},
        {9883, 34, 16, 8, P, [](Canvas& c) { small_lever(c, 1, true, false); }, "middle"},
        {9884, 34, 16, 8, P, [](Canvas& c) { small_lever(c, 2, true, false); }, "right"},
        {9893, 34, 16, 8, P, [](Canvas& c) { small_lever(c, 0, true, true); }, "left"},
        {9894, 34, 16, 8, P, [](Canvas& c) { small_lever(c, 1, true, true); }, "middle"},
        {9895, 34, 16, 8, P, [](Canvas& c) { small_lever(c, 2, true, true); }, "right"},
        {8976, 16, 34, 8, P, [](Canvas& c) { small_lever(c, 0, false, false); }, "up: output on"},
        {8977, 16, 34, 8, P, [](Canvas& c) { small_lever(c, 1, false, false); }, "middle"},
        {8978, 16, 34, 8, P, [](Canvas& c) { small_lever(c, 2, false, false); }, "down: output off"},
        {9008, 16, 34, 8, P, [](Canvas& c) { small_lever(c, 0, false, true); }, "up: output on"},
        {9009, 16, 34, 8, P, [](Canvas& c) { small_lever(c, 1, false, true); }, "middle"},
        {9010, 16, 34, 8, P, [](Canvas& c) { small_lever(c, 2, false, true); }, "down: output off"},
        {9872, 68, 30, 8, P, [](Canvas& c) { key_panel(c, false); }},
        {9877, 68, 30, 8, P, [](Canvas& c) { key_panel(c, true); }},
        {13824, 200, 93, 8, P, radio_panel},
        {13829, 54, 13, 8, P, reading_marks},
        {13840, 11, 180, 8, P, [](Canvas& c) { radio_drum(c, hundredths_digit_at); }},
        {13841, 11, 45, 8, M, radio_drum_mask},
        {13845, 11, 180, 8, P, [](Canvas& c) { radio_drum(c, tenths_digit_at); }},
        {13846, 11, 45, 8, M, radio_drum_mask},
        {13856, 11, 180, 8, P, [](Canvas& c) { radio_drum(c, units_digit_at); }},
        {13857, 11, 45, 8, M, radio_drum_mask},
        {13861, 11, 180, 8, P, [](Canvas& c) { radio_drum(c, tens_digit_at); }},
        {13862, 11, 45, 8, M, radio_drum_mask},
        {13904, 200, 93, 8, P, radio_window_frame},
        {13920, 18, 36, 8, P, [](Canvas& c) { panel_switch(c, false); }, "down"},
        {13921, 18, 36, 8, P, [](Canvas& c) { panel_switch(c, true); }, "up"},
    };
    return table;
}

// The generator finds this module's pictures by its folder's name.
const RegisterModuleArt registration("navcompass", {navcompass_pictures, navcompass_previews});

}  // namespace art
