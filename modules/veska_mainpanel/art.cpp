// Pictures of the Veska main instrument panel.
#include <array>
#include <cmath>
#include <utility>

#include "calibration.h"
#include "kit.h"
#include "module_calibration.h"
#include "pictures.h"

namespace art {
namespace {

constexpr auto P = CanvasKind::picture;
constexpr auto M = CanvasKind::mask;

std::string whole(double v) { return number(v); }

// --- attitude indicator -----------------------------------------------------

// The horizon window and the bank pointer turn about the gauge's (238, 255)
// and (239, 258): face, bezel and window are centred there, not on the
// bitmap's middle, so the window stands concentric in its bezel.
const Pt horizon_centre{238, 255};
const Pt bank_pointer_pivot{239, 258};
const Pt attitude_centre{238, 256};
constexpr double attitude_outer = 236, attitude_glass = 206, horizon_window = 176;
// The bank scale lies on a fixed plate in the bottom of the window, from
// just below the pointer's tip out to the bezel: the pitch ladder passes
// behind the plate, so at no pitch and bank can a ladder numeral and a bank
// numeral lie over each other.
constexpr double bank_plate_inner = 136, bank_plate_half_deg = 44;
// The pitch ladder: the horizon picture moves 5 pixels per degree.
constexpr double pixels_per_pitch_deg = 5;
// The aircraft symbol's wings begin beyond the ladder's numerals, so the
// numeral of the line at the symbol is never under a wing.
constexpr double ladder_half_ten = 30, ladder_half_five = 15, ladder_numeral_at = 52;
constexpr double wing_from = 74, wing_to = 142;

void attitude_face(Canvas& c) { round_face(c, attitude_centre, attitude_outer, attitude_glass); }

void horizon_disc(Canvas& c) {
    // Texture centre (256, 256) sits at the gauge's (238, 255); the host
    // shifts it 5 pixels per degree of pitch (nose down: the picture rises)
    // and turns it with the bank.
    cairo_t* cr = c.cr();
    // Sky lighter towards the horizon, earth darker below it.
    const auto band = [cr](double top, double bottom, Colour at_top, Colour at_bottom) {
        cairo_pattern_t* shade = cairo_pattern_create_linear(0, top, 0, bottom);
        cairo_pattern_add_color_stop_rgb(shade, 0, at_top.r, at_top.g, at_top.b);
        cairo_pattern_add_color_stop_rgb(shade, 1, at_bottom.r, at_bottom.g, at_bottom.b);
        cairo_rectangle(cr, 0, top, 512, bottom - top);
        cairo_set_source(cr, shade);
        cairo_fill(cr);
        cairo_pattern_destroy(shade);
    };
    band(0, 256, {0.16, 0.36, 0.66}, {0.36, 0.60, 0.86});
    band(256, 512, {0.50, 0.33, 0.17}, {0.30, 0.19, 0.09});
    line(cr, {0, 256}, {512, 256}, 4, paint::marking);
    // Short lines every 5 degrees, numbered every 10 on both sides, close
    // to the centre: the line at the symbol's dot is the pitch, and its
    // numeral stands between the dot and the wings.
    // Recorded as a scale about the texture's centre: each line's middle,
    // the pitch it stands for (nose down positive, as the module's value).
    ScaleRecord ladder{{256, 256}, {{0, "", 256, 256, 90}}};
    for (int pitch = -40; pitch <= 40; pitch += 5) {
        if (pitch == 0) continue;
        const double y = 256 + pitch * pixels_per_pitch_deg;
        ladder.marks.push_back({static_cast<double>(pitch), pitch % 10 == 0 ? number(std::abs(pitch)) : "", 256, y,
                                pitch > 0 ? 90.0 : -90.0});
        const bool ten = pitch % 10 == 0;
        const double half = ten ? ladder_half_ten : ladder_half_five;
        line(cr, {256 - half, y}, {256 + half, y}, ten ? 3 : 2.2, paint::marking);
        if (ten) {
            for (double side : {-1.0, 1.0})
                text(cr, {256 + side * ladder_numeral_at, y}, number(std::abs(pitch)), 22, paint::marking,
                     Align::centre, true);
        }
    }
    record_scale(std::move(ladder));
}

void horizon_mask(Canvas& c) { disc(c.cr(), horizon_centre, horizon_window, {0, 0, 0}); }

void aircraft_symbol(Canvas& c) {
    cairo_t* cr = c.cr();
    const Pt o = horizon_centre;
    auto wings = [&](double dx, double dy, Colour colour) {
        for (double side : {-1.0, 1.0}) {
            const double from = o.x + side * wing_from, to = o.x + side * wing_to;
            rounded_rect(cr, std::min(from, to) + dx, o.y - 3.5 + dy, wing_to - wing_from, 7, 3, colour);
        }
        disc(cr, {o.x + dx, o.y + dy}, 8, colour);
    };
    wings(2, 3, paint::shadow);
    wings(0, 0, paint::needle_orange);
    disc(cr, o, 3, {0.55, 0.28, 0.05});
}

void bank_pointer(Canvas& c) {
    cairo_t* cr = c.cr();
    // Hangs down from the pivot to the bank scale: a slender dark stem and
    // an orange triangle whose point touches the scale's ticks. The host
    // turns it without smoothing: the stem covers whole pixels, so that
    // turned it stays one straight stem.
    line(cr, {24, 1}, {24, 110}, 4.5, paint::shadow);
    line(cr, {23, 0}, {23, 110}, 4, paint::metal);
    auto triangle = [&](double dx, double dy, Colour colour) {
        cairo_new_path(cr);
        cairo_move_to(cr, 23 + dx, 134 + dy);
        cairo_line_to(cr, 9 + dx, 108 + dy);
        cairo_line_to(cr, 37 + dx, 108 + dy);
        cairo_close_path(cr);
        set(cr, colour);
        cairo_fill(cr);
    };
    triangle(1.5, 0, paint::shadow);
    triangle(0, 0, paint::needle_orange);
    record_needle({23, 0}, 90);
}

// The annular plate the bank scale is painted on: from bank_plate_inner
// out past the window's edge, ±bank_plate_half_deg about straight down.
void bank_plate_path(cairo_t* cr, double inner, double outer, double half_deg) {
    const double a0 = (90 - half_deg) * M_PI / 180, a1 = (90 + half_deg) * M_PI / 180;
    cairo_new_path(cr);
    cairo_arc(cr, bank_pointer_pivot.x, bank_pointer_pivot.y, outer, a0, a1);
    cairo_arc_negative(cr, bank_pointer_pivot.x, bank_pointer_pivot.y, inner, a1, a0);
    cairo_close_path(cr);
}

void attitude_bezel(Canvas& c) {
    cairo_t* cr = c.cr();
    cover(c, attitude_centre, attitude_outer, attitude_glass);
    // The window's rim: a dark step from the face down to the horizon.
    ring(cr, horizon_centre, horizon_window - 1, horizon_window + 4, {0.05, 0.05, 0.055});
    ring(cr, horizon_centre, horizon_window + 4, horizon_window + 6, paint::bezel_light);
    // The bank plate, with a lit edge where it steps over the window.
    bank_plate_path(cr, bank_plate_inner - 3, horizon_window + 6, bank_plate_half_deg + 1.5);
    set(cr, paint::bezel_light);
    cairo_fill(cr);
    bank_plate_path(cr, bank_plate_inner, horizon_window + 8, bank_plate_half_deg);
    set(cr, paint::face);
    cairo_fill(cr);
    // The bank scale the pointer stands on, ±30 degrees. Numerals sized
    // for the panel, which shows this 512-pixel picture at 300.
    const ScaleStyle s{.major_length = 13, .minor_length = 7, .major_width = 3.5, .minor_width = 2.2,
                       .label_size = 21, .label_inset = 11, .outward = true, .label_clearance = 3};
    scale(cr, turning(bank_pointer_pivot, bank_plate_inner + 2, 90, [](double bank) { return bank; }),
          {-30, -20, -10, 0, 10, 20, 30}, steps(-30, 30, 5),
          // 10 and 30 numbered: at a size that reads, 20 would touch them.
          [](double v) { return std::fabs(v) == 10 || std::fabs(v) == 30 ? number(std::fabs(v)) : std::string(); }, s);
}

// --- temperature gauge ------------------------------------------------------

void temperature_face(Canvas& c) {
    plate(c, paint::panel_dark, 7);
    cairo_t* cr = c.cr();
    for (Pt main : {Pt{139, 232}, Pt{372, 232}}) {
        disc(cr, main, 118, paint::face);
        ring(cr, main, 116, 120, paint::bezel_light);
        // The panel shows this face at a little over half size: numerals
        // and marks are drawn large enough to read there.
        ScaleStyle s{.major_length = 14, .minor_length = 7, .major_width = 3.5, .minor_width = 2.2, .label_size = 20,
                     .label_inset = 15};
        // Main needle, drawn pointing up: 0 °C at -135°, 1200 °C at +135°.
        scale(cr, turning(main, 108, -90, [](double t) { return t * 0.225 - 135; }), steps(0, 1200, 100),
              steps(0, 1200, 50), [](double t) { return whole(t / 100); }, s);
    }
    for (Pt fine : {Pt{138, 350}, Pt{370, 350}}) {
        disc(cr, fine, 70, paint::face);
        ring(cr, fine, 68, 71, paint::bezel_light);
        const ScaleStyle s{.major_length = 11, .minor_length = 6, .major_width = 3.2, .minor_width = 2.2,
                           .label_size = 19, .label_inset = 12};
        // Fine needle: one turn per 100 °C, 0 at the bottom. Every ten
        // degrees marked, every twenty numbered, fives between: finer
        // would not read at the panel's size.
        scale(cr, turning(fine, 66, -90, [](double t) { return t * 3.6 - 180; }), steps(0, 90, 10), steps(0, 95, 5),
              [](double t) { return static_cast<int>(t) % 20 == 0 ? whole(t) : std::string(); }, s);
    }
    text(cr, {256, 40}, "ТЕМПЕРАТУРА ГАЗОВ", 20, paint::marking, Align::centre, true);
    // The unit of both main dials, on the plate between their tops where
    // no needle passes (above a pivot it lay under the needles' readings).
    text(cr, {256, 72}, "t°C ×100", 19, paint::marking, Align::centre, true);
    text(cr, {139, 490}, "ЛЕВ.", 19, paint::marking, Align::centre, true);
    text(cr, {372, 490}, "ПРАВ.", 19, paint::marking, Align::centre, true);
}

void up_needle(Canvas& c, Pt pivot, double width) {
    needle(c, pivot, Dir::up, {.width = width, .hub = width});
}

// --- compass ----------------------------------------------------------------

const Pt compass_centre{190, 195};

// A knurled round knob seen from the front, lit from the top left, with a
// white index line at angle_deg (clockwise from up).
void round_knob(cairo_t* cr, Pt centre, double radius, double angle_deg) {
    disc(cr, {centre.x + 1.5, centre.y + 2}, radius, paint::shadow);
    disc(cr, centre, radius, paint::metal_dark);
    for (int i = 0; i < 36; ++i) {
        const double a = i * M_PI / 18;
        line(cr, {centre.x + std::cos(a) * radius * 0.84, centre.y + std::sin(a) * radius * 0.84},
             {centre.x + std::cos(a) * radius, centre.y + std::sin(a) * radius}, std::max(1.0, radius / 14),
             paint::bezel);
    }
    lit_dome(cr, centre, radius * 0.78, radius * 0.8, radius * 0.3, {0.42, 0.43, 0.45}, {0.12, 0.12, 0.13});
    const double a = (angle_deg - 90) * M_PI / 180;
    line(cr, {centre.x + std::cos(a) * radius * 0.15, centre.y + std::sin(a) * radius * 0.15},
         {centre.x + std::cos(a) * radius * 0.74, centre.y + std::sin(a) * radius * 0.74}, radius / 6, paint::marking);
}

void compass_case(Canvas& c) {
    plate(c, paint::panel_dark, 6);
    round_face(c, compass_centre, 175, 156);
    cairo_t* cr = c.cr();
    // Beneath the knobs (at 10, 310 and 268, 314), clear of them, of the
    // channel window (61..184, 382..430) and of the bezel, large enough for
    // the panel's 0.6 scale.
    text(cr, {32, 446}, "КАНАЛ", 19, paint::marking, Align::centre, true, 54);
    text(cr, {308, 424}, "КУРС", 22, paint::marking, Align::centre, true);
    // The course setting knob, turned by dragging across it (172..236,
    // 451..506): its name above it, the two ways beside it.
    text(cr, {204, 444}, "ЗК", 22, paint::marking, Align::centre, true);
    round_knob(cr, {204, 480}, 24, 0);
    text(cr, {160, 480}, "◄", 20, paint::marking, Align::centre);
    text(cr, {248, 480}, "►", 20, paint::marking, Align::centre);
}

void channel_label(Canvas& c, int channel) {
    rounded_rect(c.cr(), 0, 0, 123, 48, 6, paint::face);
    text(c.cr(), {61, 24}, "КАНАЛ " + number(channel), 20, paint::marking, Align::centre, true);
}

void compass_card(Canvas& c, Pt pivot, double radius) {
    disc(c.cr(), pivot, radius, paint::face);
    const ScaleGeometry g = turning(pivot, radius - 3, 0, [](double h) { return h; });
    const ScaleStyle s{.major_length = radius / 11, .minor_length = radius / 20, .label_size = radius / 8,
                       .label_inset = radius / 9, .upright_labels = false};
    scale(c.cr(), g, steps(0, 350, 10), steps(0, 355, 5), [](double h) {
        const int tens = static_cast<int>(h) / 10;
        if (tens % 9 == 0) {
            static const char* cardinal[] = {"С", "В", "Ю", "З"};
            return std::string(cardinal[tens / 9]);
        }
        return tens % 3 == 0 ? number(tens) : std::string();
    }, s);
}

void pointer(Canvas& c, Pt pivot, Colour colour, double width) {
    needle(c, pivot, Dir::right, {.colour = colour, .width = width, .tip_width = 3, .hub = width});
}

// The course bar lies across the card, with arrows standing square to it:
// with the bar level they point up at the lubber line, and as the bar turns
// with the course offset they point at the course on the card. A big arrow
// at the pivot and two small ones along the bar, so that the side the
// course lies on reads at a glance and the bar is never taken for a needle.
void course_bar(Canvas& c) {
    cairo_t* cr = c.cr();
    const Pt pivot{133, 23};
    const double left = 3, right = c.width() - 3, half = 1.6;
    struct Arrow {
        double x, half_width, tip_y;
    };
    const Arrow arrows[] = {{pivot.x, 15, 1.5}, {pivot.x - 78, 8, 9}, {pivot.x + 78, 8, 9}};
    const auto shape = [&](double grow) {
        cairo_new_path(cr);
        cairo_rectangle(cr, left - grow, pivot.y - half - grow, right - left + 2 * grow, 2 * half + 2 * grow);
        for (const Arrow& a : arrows) {
            cairo_move_to(cr, a.x - a.half_width - grow, pivot.y + grow);
            cairo_line_to(cr, a.x, a.tip_y - grow);
            cairo_line_to(cr, a.x + a.half_width + grow, pivot.y + grow);
            cairo_close_path(cr);
        }
    };
    shape(1.0);
    set(cr, paint::shadow);
    cairo_fill(cr);
    shape(0);
    set(cr, paint::yellow);
    cairo_fill(cr);
    // Each arrow's right flank a shade darker: a ridge down its middle.
    for (const Arrow& a : arrows) {
        cairo_new_path(cr);
        cairo_move_to(cr, a.x, a.tip_y);
        cairo_line_to(cr, a.x + a.half_width, pivot.y);
        cairo_line_to(cr, a.x, pivot.y);
        cairo_close_path(cr);
        set(cr, {paint::yellow.r * 0.72, paint::yellow.g * 0.72, paint::yellow.b * 0.72});
        cairo_fill(cr);
    }
    record_needle(pivot, -90);
    disc(cr, pivot, 4.5, paint::bezel);
    lit_dome(cr, pivot, 3.5, 4.5, 1.4, {0.62, 0.63, 0.64}, {0.22, 0.23, 0.24});
}

void compass_bezel(Canvas& c) {
    cover(c, compass_centre, 175, 150);
    rect(c.cr(), 187, 22, 6, 30, paint::needle_orange);
}

void knob(Canvas& c, bool turned) {
    const double w = c.width(), h = c.height();
    round_knob(c.cr(), {w / 2, h / 2}, std::min(w, h) * 0.43, turned ? 45.0 : -45.0);
}

void radio_compass_panel(Canvas& c) {
    plate(c, paint::panel, 8);
    cairo_t* cr = c.cr();
    text(cr, {320, 30}, "РАДИОКОМПАС", 24, paint::marking, Align::centre, true);
    for (double y : {112.0, 300.0}) {
        rect(cr, 114, y - 6, 275, 79, paint::bezel);
        rect(cr, 120, y, 263, 67, {0.02, 0.02, 0.02});
        text(cr, {440, y + 33}, "кГц", 20, paint::marking);
    }
    text(cr, {500, 145}, "КАНАЛ 1", 20, paint::marking, Align::left, true);
    text(cr, {500, 333}, "КАНАЛ 2", 20, paint::marking, Align::left, true);
    for (double top : {66.0, 259.0}) {
        for (int digit = 0; digit < 3; ++digit) {
            const double x = 158 + digit * 93;
            text(cr, {x, top + 14}, "▲", 16, paint::marking);
            text(cr, {x, top + (top < 100 ? 140 : 134)}, "▼", 16, paint::marking);
            // The step each pair of buttons sets, beside its upper button:
            // large enough for the panel's 0.625 scale.
            text(cr, {x + 16, top + 14}, std::array{"100", "10", "1"}[digit], 18, paint::marking, Align::left, true);
        }
    }
}

// --- electrical instruments -------------------------------------------------

const Pt voltmeter_pivot{127, 127};
const std::vector<CalPoint> voltmeter_points = calibration_points(veska::voltmeter_scale_v);
const Pt ammeter_pivot{128, 127};
const std::vector<CalPoint> ammeter_points = calibration_points(veska::ammeter_scale_a);

// The panel shows these 256-pixel faces at 84 pixels, a third: numerals,
// marks and words are drawn three times the size they must read at, and
// only as many as fit at that size.
ScaleStyle electrical_style(double label_size, double label_inset) {
    const ScaleStyle s{.major_length = 22, .minor_length = 11, .major_width = 6, .minor_width = 3.5,
                       .label_size = label_size, .label_inset = label_inset};
    return s;
}

void voltmeter_face(Canvas& c) {
    round_face(c, {128, 128}, 126, 116);
    // The needle rests on 0 with the bus dead: its numeral beside the mark,
    // below the needle, not under it.
    ScaleStyle s = electrical_style(38, 24);
    s.label_places = {{0, {84, 214}}};
    scale(c.cr(), calibrated(voltmeter_pivot, voltmeter_points), steps(0, 30, 5), steps(0, 30, 1),
          [](double v) { return static_cast<int>(v) % 10 == 0 ? whole(v) : std::string(); }, s);
    text(c.cr(), {122, 204}, "V", 38, paint::marking, Align::centre, true);
}

// Hundreds of amperes as single numerals, large enough to read at the
// third size (three-figure numerals crowded each other there); which
// meter it is, the panel's placard above it says.
void ammeter_face(Canvas& c) {
    round_face(c, {128, 128}, 126, 116);
    // The needle rests on 0 with no current: its numeral below the mark,
    // clear of the needle.
    ScaleStyle s = electrical_style(38, 22);
    s.label_places = {{0, {44, 160}}};
    scale(c.cr(), calibrated(ammeter_pivot, ammeter_points), steps(0, 400, 100), steps(0, 400, 20),
          [](double v) { return whole(v / 100); }, s);
    // Below the pivot, where the needle never goes (0 stands at the left,
    // 400 low on the right).
    text(c.cr(), {116, 180}, "A", 38, paint::marking, Align::centre, true);
    text(c.cr(), {120, 222}, "×100", 30, paint::marking, Align::centre, true);
}

void instrument_needle(Canvas& c) {
    needle(c, {19, 19}, Dir::right, {.width = 6, .tail = 16, .hub = 12});
}

void instrument_cover(Canvas& c) { cover(c, {128, 128}, 126, 114); }

void electrical_panel(Canvas& c) {
    plate(c, paint::panel, 8);
    cairo_t* cr = c.cr();
    // Each meter (84 × 84, at 209 and 124 + 130 i in the panel) sits just
    // under its word's placard; the words as large as the gap above allows.
    text(cr, {250, 42}, "ЭЛЕКТРОПИТАНИЕ", 30, paint::marking, Align::centre, true, 460);
    const char* labels[] = {"АККУМУЛЯТОР", "ГЕНЕРАТОР", "АККУМ. А", "ГЕН. 1 А", "ГЕН. 2 А"};
    for (int i = 0; i < 5; ++i) {
        const double y = 104.0 + i * 130;
        rounded_rect(cr, 110, y - 14, 280, 28, 5, paint::panel_dark);
        text(cr, {250, y}, labels[i], 21, paint::marking, Align::centre, true, 270);
    }
}

void switch_plate(Canvas& c, const std::string& title) {
    plate(c, paint::panel, 4);
    // Sized for the panel's 0.875 scale.
    text(c.cr(), {40, 22}, title, 15, paint::marking, Align::centre, true, 70);
    text(c.cr(), {40, 50}, "ВКЛ.", 16, paint::marking, Align::centre, true);
    text(c.cr(), {40, 222}, "ВЫКЛ.", 16, paint::marking, Align::centre, true);
}

void lever(Canvas& c, bool up) { toggle(c.cr(), {40, 135}, 62, 16, up); }

// --- fuel and drift ---------------------------------------------------------

const Pt fuel_pivot{262, 231};
const std::vector<CalPoint> fuel_points = calibration_points(veska::fuel_scale_litres);
const Pt drift_pivot{256, 256};
const std::vector<CalPoint> drift_points = calibration_points(veska::drift_scale_deg);

void fuel_face(Canvas& c) {
    round_face(c, {256, 256}, 254, 236);
    ScaleStyle s{.major_length = 20, .minor_length = 10, .label_size = 22, .label_inset = 20};
    // The needle rests on 0 with the tanks dry: its numeral beside the
    // mark, on the side the needle never goes, not under it.
    s.label_places = {{0, {207, 357}}};
    scale(c.cr(), calibrated(fuel_pivot, fuel_points), steps(0, 2000, 200), steps(0, 2000, 50),
          [](double v) { return whole(v / 100); }, s);
    text(c.cr(), {330, 380}, "ТОПЛИВО", 26, paint::marking, Align::centre, true);
    text(c.cr(), {330, 414}, "×100 л", 24, paint::marking, Align::centre, true);
}

void drift_face(Canvas& c) {
    round_face(c, {256, 256}, 254, 236);
    const ScaleStyle s{.major_length = 20, .minor_length = 10, .label_size = 22, .label_inset = 20};
    scale(c.cr(), calibrated(drift_pivot, drift_points), steps(-40, 40, 10), steps(-40, 40, 2),
          [](double v) { return whole(std::fabs(v)); }, s);
    // All below the pivot, where the needle never goes (-40 stands low on
    // the left, +40 a little below the right): beside the scale they lay
    // under the needle at drifts of 20 to 30 degrees.
    text(c.cr(), {256, 330}, "УГОЛ СНОСА", 26, paint::marking, Align::centre, true);
    text(c.cr(), {196, 384}, "◄ ЛЕВ.", 22, paint::marking, Align::centre, true);
    text(c.cr(), {316, 384}, "ПРАВ. ►", 22, paint::marking, Align::centre, true);
}

void long_pointer(Canvas& c) {
    needle(c, {0, 8}, Dir::right, {.width = 8, .tip_colour = paint::needle_orange});
}

void big_cover(Canvas& c) { cover(c, {256, 256}, 254, 234, 20); }

}  // namespace

const PictureTable& veska_mainpanel_pictures() {
    static const PictureTable table{
        {1000, 512, 512, 8, P, attitude_face},
        {1010, 512, 512, 8, P, attitude_bezel},
        {1020, 512, 512, 8, P, horizon_disc},
        {1021, 512, 512, 8, M, horizon_mask},
        {1030, 512, 512, 8, P, aircraft_symbol},
        {1040, 46, 135, 8, P, bank_pointer},
        {1050, 512, 512, 8, P, temperature_face},
        {1060, 41, 126, 8, P, [](Canvas& c) { up_needle(c, {20, 105}, 8); }},
        {1070, 26, 80, 8, P, [](Canvas& c) { up_needle(c, {12, 66}, 5); }},
        {1080, 41, 126, 8, P, [](Canvas& c) { up_needle(c, {20, 105}, 8); }},
        {1090, 26, 80, 8, P, [](Canvas& c) { up_needle(c, {12, 66}, 5); }},
        {1100, 382, 512, 8, P, compass_case},
        {1111, 123, 48, 8, P, [](Canvas& c) { channel_label(c, 1); }, "channel 1"},
        {1112, 123, 48, 8, P, [](Canvas& c) { channel_label(c, 2); }, "channel 2"},
        {1120, 308, 309, 8, P, [](Canvas& c) { compass_card(c, {154, 154}, 152); }},
        {1130, 382, 512, 8, P, compass_bezel},
        {1141, 79, 94, 8, P, [](Canvas& c) { knob(c, false); }, "channel 1"},
        {1142, 79, 94, 8, P, [](Canvas& c) { knob(c, true); }, "channel 2"},
        {1151, 81, 87, 8, P, [](Canvas& c) { knob(c, false); }, "released"},
        {1152, 81, 87, 8, P, [](Canvas& c) { knob(c, true); }, "held"},
        {1153, 282, 45, 8, P, course_bar},
        {1154, 292, 33, 8, P, [](Canvas& c) { pointer(c, {143, 17}, paint::needle_orange, 7); }},
        {1160, 640, 480, 8, P, radio_compass_panel},
        {1170, 256, 256, 8, P, voltmeter_face},
        {1180, 127, 40, 8, P, instrument_needle},
        {1190, 256, 256, 8, P, instrument_cover},
        {1200, 256, 256, 8, P, voltmeter_face},
        {1210, 127, 40, 8, P, instrument_needle},
        {1220, 256, 256, 8, P, instrument_cover},
        {1230, 256, 256, 8, P, ammeter_face},
        {1240, 127, 40, 8, P, instrument_needle},
        {1250, 256, 256, 8, P, instrument_cover},
        {1260, 256, 256, 8, P, ammeter_face},
        {1270, 127, 40, 8, P, instrument_needle},
        {1280, 256, 256, 8, P, instrument_cover},
        {1290, 256, 256, 8, P, ammeter_face},
        {1300, 127, 40, 8, P, instrument_needle},
        {1310, 256, 256, 8, P, instrument_cover},
        {1320, 501, 729, 8, P, electrical_panel},
        {1330, 80, 256, 8, P, [](Canvas& c) { switch_plate(c, "АККУМ."); }},
        // The switch starts at image 1 with the aircraft cold and dark, and
        // its first click (image 0) switches the battery on.
        {1331, 80, 256, 8, P, [](Canvas& c) { lever(c, true); }, "on"},
        {1332, 80, 256, 8, P, [](Canvas& c) { lever(c, false); }, "off"},
        {1335, 80, 256, 8, P, [](Canvas& c) { switch_plate(c, "ГЕН. 1"); }},
        {1336, 80, 256, 8, P, [](Canvas& c) { lever(c, true); }, "on"},
        {1337, 80, 256, 8, P, [](Canvas& c) { lever(c, false); }, "off"},
        {1340, 512, 512, 8, P, fuel_face},
        {1345, 156, 17, 8, P, long_pointer},
        {1350, 512, 512, 8, P, big_cover},
        {1355, 512, 512, 8, P, drift_face},
        {1360, 209, 16, 8, P, long_pointer},
        {1365, 512, 512, 8, P, big_cover},
    };
    return table;
}

}  // namespace art

namespace art {

const PreviewTable& veska_mainpanel_previews() {
    static const PreviewTable table{
        // The symbol over the horizon card, which the sheet draws over the
        // under layers.
        {"Umjetni_Horizont_Mali", 512, 512, {{1000, 0, 0}},
         {{1040, 239, 258, 23, 0, {-30, 0, 30}}}, {{1030, 0, 0}, {1010, 0, 0}},
         // The horizon at the same three banks: left wing down turns it clockwise.
         {{1020, 238, 255, 1, 176, {30, 0, -30}}}},
        {"Temperature", 512, 512, {{1050, 0, 0}},
         {{1060, 139, 232, 20, 105, turns_of({0, 600, 1200}, [](double t) { return t * 0.225 - 135; })},
          {1070, 138, 350, 12, 66, turns_of({0, 25, 50}, [](double t) { return t * 3.6 - 180; })}},
         {}},
        {"Voltmetar_Akumulatora", 256, 256, {{1170, 0, 0}},
         {{1180, 127, 127, 19, 19, turns_at_points(voltmeter_pivot, voltmeter_points)}}, {{1190, 0, 0}}},
        {"Ampermetar_Akumulatora", 256, 256, {{1230, 0, 0}},
         {{1240, 128, 127, 19, 19, turns_at_points(ammeter_pivot, ammeter_points)}}, {{1250, 0, 0}}},
        {"Fuel", 512, 512, {{1340, 0, 0}}, {{1345, 262, 231, 0, 8, turns_at_points(fuel_pivot, fuel_points)}},
         {{1350, 0, 0}}},
        {"Kut_Snosa", 512, 512, {{1355, 0, 0}}, {{1360, 256, 256, 0, 8, turns_at_points(drift_pivot, drift_points)}},
         {{1365, 0, 0}}},
    };
    return table;
}

// The generator finds this module's pictures by its folder's name.
const RegisterModuleArt registration("veska_mainpanel", {veska_mainpanel_pictures, veska_mainpanel_previews});

}  // namespace art
