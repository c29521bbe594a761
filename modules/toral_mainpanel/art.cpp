// Pictures of the Toral main instrument panel.
#include <cmath>

#include "calibration.h"
#include "kit.h"
#include "module_calibration.h"
#include "pictures.h"

namespace art {
namespace {

constexpr auto P = CanvasKind::picture;
constexpr auto M = CanvasKind::mask;

std::string whole(double v) { return number(v); }
std::string magnitude(double v) { return number(std::fabs(v)); }

// --- calibration tables of the gauges (background pixels) -----------------

const Pt airspeed_pivot{125, 122};
const std::vector<CalPoint> airspeed_points = calibration_points(toral::airspeed_scale);
const Pt vsi_pivot{117, 113};
const std::vector<CalPoint> vsi_points = calibration_points(toral::vertical_speed_scale);
const Pt pressure_pivot{130, 122};
const std::vector<CalPoint> pressure_points = calibration_points(toral::pressure_dial_scale);
const Pt altimeter_pivot{137, 128};
const Pt radio_altimeter_pivot{193, 176};
const std::vector<CalPoint> radio_altimeter_points = calibration_points(toral::radio_altitude_scale);
const Pt tachometer_pivot{113, 112};
const std::vector<CalPoint> tachometer_points = calibration_points(toral::engine_speed_scale);
const std::vector<CalPoint> rotor_tachometer_points = calibration_points(toral::rotor_speed_scale);
const Pt rotor_pitch_pivot{130, 126};
const std::vector<CalPoint> rotor_pitch_points = calibration_points(toral::pitch_scale);
const Pt low_speed_pivot{253, 257};
const std::vector<CalPoint> low_speed_vs_points = calibration_points(toral::low_speed_vertical_speed_scale);
const Pt turn_needle_pivot{256, 400};
const std::vector<CalPoint> turn_points = calibration_points(toral::turn_scale);
const Pt compass_pivot{273, 246};
const Pt fuel_pivot{129, 144};
const std::vector<CalPoint> fuel_points = calibration_points(toral::fuel_scale);
const Pt clock_centre{199, 184};
const Pt chrono_centre{197, 109};
const Pt chrono_seconds_centre{198, 258};

// --- painters ---------------------------------------------------------------

// A knob's turning arrow beside it: a white triangle pointing left (-1) or
// right (+1), size pixels long.
void turn_arrow(cairo_t* cr, Pt centre, int side, double size) {
    cairo_new_path(cr);
    cairo_move_to(cr, centre.x + side * size / 2, centre.y);
    cairo_line_to(cr, centre.x - side * size / 2, centre.y - size * 0.45);
    cairo_line_to(cr, centre.x - side * size / 2, centre.y + size * 0.45);
    cairo_close_path(cr);
    set(cr, paint::marking);
    cairo_fill(cr);
}

void panel_background(Canvas& c) {
    plate(c, paint::panel, 9);
    cairo_t* cr = c.cr();
    for (double y : {300.0, 600.0, 900.0}) line(cr, {0, y}, {1600, y}, 2, paint::panel_dark);
    for (double x : {400.0, 800.0, 1200.0}) line(cr, {x, 0}, {x, 1200}, 2, paint::panel_dark);
    for (double x = 40; x < 1600; x += 80) {
        screw(cr, {x, 14}, 4);
        screw(cr, {x, 1186}, 4);
    }
}

void start_panel(Canvas& c) {
    plate(c, paint::panel, 7);
    text(c.cr(), {256, 30}, "ЗАПУСК ДВИГАТЕЛЕЙ", 22, paint::marking, Align::centre, true);
    frame(c.cr(), 20, 55, 472, 295, 3, paint::marking);
}

void attitude_face(Canvas& c) {
    const Pt centre{260, 256};
    round_face(c, centre, 250, 220);
    // Bank marks where the wing tips of the bank bar stand, both sides.
    const ScaleStyle s{.major_length = 16, .minor_length = 9};
    for (double side : {0.0, 180.0}) {
        const ScaleGeometry g = turning(centre, 168, side, [](double bank) { return -bank; });
        scale(c.cr(), g, {-45, -30, -15, 0, 15, 30, 45}, steps(-45, 45, 5), nullptr, s);
    }
    ring(c.cr(), centre, 131, 136, paint::bezel_light);
}

void horizon_card(Canvas& c) {
    // Texture centre (134, 304): sky above it, ground below, pitch marks
    // five pixels per degree.
    cairo_t* cr = c.cr();
    rect(cr, 0, 0, 268, 304, paint::sky);
    rect(cr, 0, 304, 268, 304, paint::ground);
    line(cr, {0, 304}, {268, 304}, 3, paint::marking);
    for (int pitch = -50; pitch <= 50; pitch += 5) {
        if (pitch == 0) continue;
        const double y = 304 + pitch * 5;
        const double half = pitch % 10 == 0 ? 40 : 20;
        line(cr, {134 - half, y}, {134 + half, y}, 2, paint::marking);
        if (pitch % 10 == 0) {
            text(cr, {134 - half - 16, y}, number(std::abs(pitch)), 14, paint::marking);
            text(cr, {134 + half + 16, y}, number(std::abs(pitch)), 14, paint::marking);
        }
    }
}

void attitude_card_mask(Canvas& c) { disc(c.cr(), {260, 256}, 130, {0, 0, 0}); }

void attitude_pendulum(Canvas& c) {
    line(c.cr(), {12, 1}, {12, 185}, 3, paint::metal);
    disc(c.cr(), {12, 191}, 11, paint::marking);
    disc(c.cr(), {12, 1}, 1.5, paint::metal);
}

void bank_bar(Canvas& c) {
    cairo_t* cr = c.cr();
    // The miniature aircraft: wings along x through the pivot (135, 47).
    rect(cr, 2, 44, 100, 6, paint::needle_orange);
    rect(cr, 168, 44, 100, 6, paint::needle_orange);
    disc(cr, {135, 47}, 10, paint::needle_orange);
    rect(cr, 132, 20, 6, 24, paint::needle_orange);
    rect(cr, 115, 70, 40, 5, paint::needle_orange);
    rect(cr, 132, 47, 6, 25, paint::needle_orange);
}

void attitude_bezel(Canvas& c) {
    const Pt centre{260, 256};
    cover(c, centre, 250, 205);
    ring(c.cr(), centre, 205, 222, paint::bezel);
    // Slip marks under the pendulum ball.
    const ScaleStyle s{.major_length = 10, .minor_length = 6};
    scale(c.cr(), turning({262, 225}, 206, 90, [](double slip) { return slip; }), {-10, 0, 10}, {-5, 5}, nullptr, s);
    text(c.cr(), {260, 478}, "АГ", 16, paint::marking, Align::centre, true);
}

void airspeed_face(Canvas& c) {
    round_face(c, airspeed_pivot, 120, 112);
    const ScaleGeometry g = calibrated(airspeed_pivot, airspeed_points);
    ScaleStyle s;
    s.label_size = 13;
    // 0 and 450 stand 12 degrees apart at the top: their numerals go beside
    // their marks, 0 to the right and 450 to the left.
    scale(c.cr(), g, steps(0, 450, 50), steps(0, 450, 10),
          [](double v) { return v == 0 || v == 450 ? std::string() : whole(v); }, s);
    for (auto [value, shift] : {std::pair{0.0, 7.0}, std::pair{450.0, -10.0}}) {
        const double a = (g.angle(value) + shift) * M_PI / 180, r = g.radius(value) - s.major_length - s.label_inset;
        numeral(c.cr(), {airspeed_pivot.x + std::cos(a) * r, airspeed_pivot.y + std::sin(a) * r}, whole(value),
                s.label_size, s.colour);
    }
    // The needle sweeps the face all round but the gap between 450 and 0:
    // the words stand outside the bezel, below it on either side, where the
    // panel shows through the picture's corners.
    text(c.cr(), {37, 246}, "СКОРОСТЬ", 13, paint::marking, Align::centre, true);
    text(c.cr(), {226, 246}, "км/ч", 14, paint::marking, Align::centre, true);
}

void long_needle(Canvas& c) {
    needle(c, {42, 8}, Dir::right, {.width = 7, .hub = 7});
}

void vsi_face(Canvas& c) {
    round_face(c, vsi_pivot, 112, 104);
    const ScaleGeometry g = calibrated(vsi_pivot, vsi_points);
    ScaleStyle s;
    s.label_size = 13;
    std::vector<double> minors = steps(-10, 10, 1);
    for (double v : steps(-30, 30, 2.5)) minors.push_back(v);
    scale(c.cr(), g, {-30, -20, -10, -5, 0, 5, 10, 20, 30}, minors,
          [](double v) { return v == -30 ? std::string() : magnitude(v); }, s);
    // The needle sweeps the whole face: the words stand outside the bezel,
    // in the picture's corners, "ВВЕРХ" by the climb side of the scale above
    // the 0, "ВНИЗ" by the descent side below it, the unit at the lower right.
    text(c.cr(), {30, 12}, "ВВЕРХ", 13, paint::marking, Align::centre, true);
    text(c.cr(), {28, 244}, "ВНИЗ", 13, paint::marking, Align::centre, true);
    text(c.cr(), {230, 244}, "м/с", 14, paint::marking, Align::centre, true);
}

void altimeter_back(Canvas& c) {
    round_face(c, altimeter_pivot, 122, 110, paint::bezel);
    // The setting knob below the case.
    rounded_rect(c.cr(), 99, 256, 46, 42, 8, paint::metal_dark);
    for (double x = 103; x < 143; x += 5) line(c.cr(), {x, 258}, {x, 296}, 1.5, paint::bezel);
    turn_arrow(c.cr(), {88, 277}, -1, 9);
    turn_arrow(c.cr(), {156, 277}, +1, 9);
}

// The pressure dial turns under a window at the bottom of the face; the
// value read at the window is the one the dial's turn brings there. The
// knob sets 715 to 805 mm Hg, and the dial turns 6 degrees a millimetre:
// one and a half turns, so every place of the dial's first half turn
// (715 to 745) comes to the window a second time at 60 mm more (775 to
// 805). Nothing else on the instrument moves with the setting, so the
// window cannot tell those two apart: the dial carries both, in two rows
// under one ring of ticks, 720 to 760 outside and 770 to 800 inside, so
// that each row runs on in steps of ten wherever the window stands (the
// sequence steps in from 760 to 770), and at the settings a turn apart
// the window shows the pair ("780" over "720"). The window is a ring sector
// about the dial's pivot, wide enough that the numeral nearest any setting
// stands whole in it, and clear of the height numerals "4", "5" and "6"
// around it.
constexpr double pressure_window_deg = 90;
constexpr double pressure_window_half_deg = 46;
constexpr double pressure_window_inner = 29, pressure_window_outer = 71;
constexpr double pressure_ticks_radius = 68;       // outer end of the dial's ticks
constexpr double pressure_tens_length = 9;        // the tens' ticks, which the outer row's numerals stand inside
constexpr double pressure_outer_row_radius = 51;   // numeral centres of the outer row
constexpr double pressure_inner_row_radius = 38;   // and of the inner

void pressure_dial(Canvas& c) {
    cairo_t* cr = c.cr();
    const Pt pivot{100, 103};
    disc(cr, pivot, 96, paint::face);
    const ScaleGeometry turned = calibrated(pressure_pivot, pressure_points);
    const ScaleGeometry g{pivot, [turned](double p) { return pressure_window_deg - turned.angle(p); },
                          [](double) { return pressure_ticks_radius; }};
    // Ticks every millimetre, longer at every fifth and tenth; one turn of
    // them serves both rows.
    const ScaleStyle millimetres{.minor_length = 4, .minor_width = 1.1};
    scale(cr, g, {}, steps(715, 774, 1), nullptr, millimetres);
    const ScaleStyle fives{.minor_length = 7, .minor_width = 1.6};
    scale(cr, g, {}, steps(715, 770, 5), nullptr, fives);
    const ScaleStyle tens{.minor_length = pressure_tens_length, .minor_width = 2};
    scale(cr, g, {}, steps(720, 770, 10), nullptr, tens);
    // Numerals turned along the radius with their feet outward: they read
    // upright at the window at the bottom.
    const ScaleStyle outer_row{.major_length = pressure_tens_length, .major_width = 2, .label_size = 13,
                               .label_inset = pressure_ticks_radius - pressure_tens_length - pressure_outer_row_radius,
                               .upright_labels = false, .feet_outward = true};
    scale(cr, g, steps(720, 760, 10), {}, [](double p) { return whole(p); }, outer_row);
    // The inner row reads against the same ticks: no tick of its own.
    const ScaleStyle inner_row{.major_length = 0, .label_size = 12,
                               .label_inset = pressure_ticks_radius - pressure_inner_row_radius,
                               .upright_labels = false, .feet_outward = true};
    scale(cr, g, steps(770, 800, 10), {}, [](double p) { return whole(p); }, inner_row);
}

void altimeter_face(Canvas& c) {
    cairo_t* cr = c.cr();
    disc(cr, altimeter_pivot, 111, paint::face);
    // Window onto the pressure dial, in a thin frame.
    const double from = (pressure_window_deg - pressure_window_half_deg) * M_PI / 180,
                 to = (pressure_window_deg + pressure_window_half_deg) * M_PI / 180;
    auto window_path = [&](double grow) {
        cairo_new_path(cr);
        cairo_arc(cr, pressure_pivot.x, pressure_pivot.y, pressure_window_outer + grow, from - grow / pressure_window_outer, to + grow / pressure_window_outer);
        cairo_arc_negative(cr, pressure_pivot.x, pressure_pivot.y, pressure_window_inner - grow, to + grow / pressure_window_outer,
                           from - grow / pressure_window_outer);
        cairo_close_path(cr);
    };
    window_path(1.5);
    set(cr, paint::bezel_light);
    cairo_fill(cr);
    window_path(0);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    // The index under the window, pointing up at the dial's marks.
    const double below = pressure_pivot.y + pressure_window_outer + 1.5;
    cairo_new_path(cr);
    cairo_move_to(cr, pressure_pivot.x, below);
    cairo_line_to(cr, pressure_pivot.x - 3.5, below + 6);
    cairo_line_to(cr, pressure_pivot.x + 3.5, below + 6);
    cairo_close_path(cr);
    set(cr, paint::needle_orange);
    cairo_fill(cr);
    // One turn of the long hand is 1000 m, of the short hand 10 km.
    const ScaleGeometry g = turning(altimeter_pivot, 108, 0, [](double m) { return 0.36 * m - 97.2; });
    ScaleStyle s;
    s.label_size = 17;
    scale(cr, g, steps(0, 900, 100), steps(0, 980, 20), [](double m) { return whole(m / 100); }, s);
    // The hands sweep the whole face: the words stand below the case, left
    // of the setting knob.
    text(cr, {44, 268}, "ВЫСОТА", 12, paint::marking, Align::centre, true);
    text(cr, {44, 284}, "×100 м", 12, paint::marking, Align::centre, true);
    bezel(c, altimeter_pivot, 122, 111);
}

void altimeter_short_hand(Canvas& c) {
    needle(c, {32, 15}, Dir::right, {.width = 12, .tip_width = 4, .hub = 9});
}

void altimeter_long_hand(Canvas& c) {
    needle(c, {45, 9}, Dir::right, {.width = 7, .hub = 7});
}

void radio_altimeter_face(Canvas& c) {
    round_face(c, {184, 182}, 180, 160);
    const ScaleGeometry g = calibrated(radio_altimeter_pivot, radio_altimeter_points);
    const ScaleStyle s{.major_length = 16, .label_size = 17, .label_inset = 18};
    std::vector<double> minors = steps(0, 50, 2);
    for (double v : steps(50, 300, 10)) minors.push_back(v);
    scale(c.cr(), g, {0, 10, 20, 30, 40, 50, 100, 150, 200, 250, 300}, minors, [](double v) { return whole(v); }, s);
    // The unit under the name, in the gap the needle never enters.
    text(c.cr(), {177, 142}, "м", 20, paint::marking, Align::centre, true);
    // In the gap between 300 and 0 the needle never enters; straight
    // above the pivot it lay under the needle resting at 0.
    text(c.cr(), {165, 118}, "РВ", 18, paint::marking, Align::centre, true);
}

void radio_altimeter_needle(Canvas& c) {
    needle(c, {22, 21}, Dir::right, {.width = 9, .tail = 18, .hub = 20});
}

void radio_altimeter_bezel(Canvas& c) { cover(c, {184, 182}, 180, 160); }

// A toggle's plate: the title at the top, the on position's word above the
// lever's knob when it stands up, the off word below it when it stands
// down. The lever (toggle_icon) is kept short enough that neither word
// ever lies under its knob.
constexpr double toggle_length_of_height = 0.17;
double toggle_knob_radius(double w, double h) { return std::min(w, h) * 0.16 * 0.32; }

void switch_plate(Canvas& c, const std::string& title, const std::string& on, const std::string& off) {
    plate(c, paint::panel, c.width() > 100 ? 6 : 4);
    const double w = c.width(), h = c.height();
    const double size = std::min(15.0, h * 0.1);
    const double knob_up = h / 2 - h * toggle_length_of_height - toggle_knob_radius(w, h);
    const double knob_down = h / 2 + h * toggle_length_of_height + toggle_knob_radius(w, h);
    text(c.cr(), {w / 2, h * 0.08}, title, std::min(16.0, h * 0.1), paint::marking, Align::centre, true, w * 0.86);
    text(c.cr(), {w / 2, knob_up - size * 0.55 - 3}, on, size, paint::marking, Align::centre, true, w * 0.86);
    text(c.cr(), {w / 2, std::max(knob_down + size * 0.55 + 3, h * 0.86)}, off, size, paint::marking, Align::centre,
         true, w * 0.86);
}

void toggle_icon(Canvas& c, bool up) {
    const double w = c.width(), h = c.height();
    toggle(c.cr(), {w / 2, h / 2}, h * toggle_length_of_height, std::min(w, h) * 0.16, up);
}

void tachometer_face(Canvas& c, const std::string& title, const std::vector<CalPoint>& points) {
    round_face(c, tachometer_pivot, 110, 100);
    const ScaleGeometry g = calibrated(tachometer_pivot, points);
    ScaleStyle s;
    s.label_size = 14;
    scale(c.cr(), g, steps(0, 100, 10), steps(0, 100, 2),
          [](double v) { return static_cast<int>(v) % 20 == 0 ? whole(v) : std::string(); }, s);
    // The needles sweep the whole face: the unit stands below it, right of
    // the title (on the face the needles at 40 % lay over it).
    text(c.cr(), {113, 240}, title, 14, paint::marking, Align::centre, true);
    text(c.cr(), {204, 240}, "%", 14, paint::marking, Align::centre, true);
}

// The engine tachometer's two needles stand on one another: engine 1's,
// on top, is a narrow white needle with its figure on the pointer near the
// hub; engine 2's, beneath, a broad orange one that shows on both sides of
// it, with its figure on its counterweight, where engine 1's short
// counterweight leaves it free: both figures always show.
struct TachometerNeedle {
    Colour colour;
    double width;
    std::string figure = {};
    double figure_at = 0;  // from the pivot along the pointer; negative: on the counterweight
};
const TachometerNeedle engine_1_needle{paint::needle, 4, "1", 34};
const TachometerNeedle engine_2_needle{paint::needle_orange, 10, "2", -24};
const TachometerNeedle rotor_needle{paint::needle, 6};

void tachometer_needle(Canvas& c, Pt pivot, const TachometerNeedle& n) {
    const Pt figure{pivot.x + n.figure_at, pivot.y};
    if (n.figure_at < 0) line(c.cr(), pivot, figure, 5, paint::metal_dark);
    needle(c, pivot, Dir::right, {.colour = n.colour, .width = n.width, .hub = 6});
    if (!n.figure.empty()) {
        disc(c.cr(), figure, 7.5, paint::shadow);
        disc(c.cr(), figure, 6.5, n.colour);
        text(c.cr(), figure, n.figure, 11, paint::face, Align::centre, true);
    }
}

void engine_selector_plate(Canvas& c) {
    plate(c, paint::panel, 3);
    text(c.cr(), {20, 14}, "ЛЕВ.", 11, paint::marking, Align::centre, true);
    text(c.cr(), {108, 14}, "ПРАВ.", 11, paint::marking, Align::centre, true);
}

void engine_selector_lever(Canvas& c, bool right) {
    toggle_horizontal(c.cr(), {64, 42}, 34, 13, right);
}

void cranking_switch(Canvas& c) {
    switch_plate(c, "", "ЗАПУСК", "ПРОКРУТ.");
    toggle(c.cr(), {33, 64}, 128 * toggle_length_of_height, 66 * 0.16, true);
}

void rotor_pitch_face(Canvas& c) {
    round_face(c, rotor_pitch_pivot, 124, 114);
    const ScaleGeometry g = calibrated(rotor_pitch_pivot, rotor_pitch_points);
    ScaleStyle s;
    s.label_size = 15;
    scale(c.cr(), g, steps(1, 15, 1), steps(1, 15, 0.5),
          [](double v) { return static_cast<int>(v) % 2 == 1 ? whole(v) : std::string(); }, s);
    text(c.cr(), {130, 170}, "ШАГ НВ", 13, paint::marking, Align::centre, true);
    text(c.cr(), {130, 190}, "град.", 11, paint::marking);
}

void rotor_pitch_needle(Canvas& c) {
    needle(c, {18, 16}, Dir::right, {.width = 8, .tail = 16, .hub = 14});
}

// The low-speed indicator: vertical-speed scale on the left, and the cross
// of bars about the centre, each growing from its start line. The host
// shifts a bar's window by 3.6 pixels per km/h, so its picture moves the
// other way: each bar's texture holds its paint on the side that slides
// into its window (DESIGN.md, sprites). Forward grows up from y 279,
// rearward down from y 320, left from x 244 and right from x 301.
constexpr double bar_pixels_per_kmh = 3.6;
constexpr double forward_start_y = 279, rearward_start_y = 320, left_start_x = 244, right_start_x = 301;

// A bar's painted marks, recorded as a scale whose pivot is the bar's start
// point, for the reading check.
void bar_marks(cairo_t* cr, Pt start, Pt step_per_kmh, Pt tick_across, const std::vector<double>& kmh,
               double labelled_every, Pt label_offset, double label_size) {
    std::vector<MarkRecord> marks;
    for (double v : kmh) {
        const Pt at{start.x + step_per_kmh.x * v, start.y + step_per_kmh.y * v};
        const bool labelled = std::fmod(v, labelled_every) < 1e-9;
        const double reach = labelled ? 1.0 : 0.6;
        line(cr, at, {at.x + tick_across.x * reach, at.y + tick_across.y * reach}, labelled ? 2.5 : 1.6,
             paint::marking);
        const std::string words = labelled ? number(v) : std::string();
        if (labelled)
            numeral(cr, {at.x + label_offset.x, at.y + label_offset.y}, words, label_size, paint::marking);
        marks.push_back({v, words, at.x, at.y, 0});
    }
    record_scale({start, marks});
}

void low_speed_face(Canvas& c) {
    cairo_t* cr = c.cr();
    round_face(c, {256, 256}, 254, 236);
    const ScaleGeometry g = calibrated(low_speed_pivot, low_speed_vs_points);
    const ScaleStyle s{.major_length = 18, .label_size = 22, .label_inset = 18};
    scale(cr, g, steps(-10, 10, 5), steps(-10, 10, 1), [](double v) { return magnitude(v); }, s);
    // Clear of the needle's sweep, above its highest reading.
    text(cr, {150, 136}, "м/с", 20, paint::marking, Align::centre, true);
    // The channels the bars run in, a shade lighter than the face.
    const Colour channel{0.13, 0.13, 0.14};
    rect(cr, 256, forward_start_y - 50 * bar_pixels_per_kmh, 32, 50 * bar_pixels_per_kmh, channel);
    rect(cr, 250, rearward_start_y, 45, 25 * bar_pixels_per_kmh, channel);
    rect(cr, left_start_x - 25 * bar_pixels_per_kmh, 271, 25 * bar_pixels_per_kmh, 44, channel);
    rect(cr, right_start_x, 266, 25 * bar_pixels_per_kmh, 50, channel);
    // Marks at every 5 (forward: 10) km/h, numerals where there is room
    // for a size a pilot reads at the panel's scale.
    bar_marks(cr, {288, forward_start_y}, {0, -bar_pixels_per_kmh}, {14, 0}, steps(10, 50, 10), 10, {32, 0}, 22);
    bar_marks(cr, {295, rearward_start_y}, {0, bar_pixels_per_kmh}, {12, 0}, steps(5, 25, 5), 10, {30, 0}, 22);
    // Sideways numerals only at 20: at 10 they would meet the rearward ones.
    bar_marks(cr, {left_start_x, 315}, {-bar_pixels_per_kmh, 0}, {0, 12}, steps(5, 25, 5), 20, {0, 26}, 22);
    bar_marks(cr, {right_start_x, 316}, {bar_pixels_per_kmh, 0}, {0, 12}, steps(5, 25, 5), 20, {0, 26}, 22);
    text(cr, {256, 482}, "км/ч", 20, paint::marking, Align::centre, true);
}

// A bar texture: paint on one half, which the host slides into the window.
enum class BarPaint { top, bottom, left, right };
void bar_texture(Canvas& c, BarPaint half) {
    const double w = c.width(), h = c.height();
    switch (half) {
    case BarPaint::top: rect(c.cr(), w * 0.25, 0, w * 0.5, h / 2, paint::needle_orange); break;
    case BarPaint::bottom: rect(c.cr(), w * 0.25, h / 2, w * 0.5, h / 2, paint::needle_orange); break;
    case BarPaint::left: rect(c.cr(), 0, h * 0.3, w / 2, h * 0.4, paint::needle_orange); break;
    case BarPaint::right: rect(c.cr(), w / 2, h * 0.3, w / 2, h * 0.4, paint::needle_orange); break;
    }
}

void window_mask(Canvas& c, double x, double y, double w, double h) { rect(c.cr(), x, y, w, h, {0, 0, 0}); }

// The bars' start lines are where the module puts them: forward y 279,
// rearward y 320, left x 244, right x 301. The plate between them is the
// cross's centre, each arm growing from one of its edges, with the
// helicopter's mark on it.
void low_speed_cover(Canvas& c) {
    cairo_t* cr = c.cr();
    cover(c, {256, 256}, 254, 236);
    const double left = left_start_x, right = right_start_x, top = forward_start_y, bottom = rearward_start_y;
    rect(cr, left, top, right - left, bottom - top, paint::bezel);
    frame(cr, left, top, right - left, bottom - top, 1.5, paint::bezel_light);
    const Pt centre{(left + right) / 2, (top + bottom) / 2};
    line(cr, {centre.x - 16, centre.y}, {centre.x + 16, centre.y}, 3, paint::marking);
    line(cr, {centre.x, centre.y - 10}, {centre.x, centre.y + 12}, 3, paint::marking);
    disc(cr, centre, 4, paint::marking);
}

void vertical_speed_needle(Canvas& c) {
    needle(c, {7, 16}, Dir::right, {.width = 8, .tail = 6, .hub = 7});
}

// The turn indicator. The slip ball hangs from the pendulum's pivot at the
// top of the bezel and runs in a curved tube near the top of the face,
// above the turn needle's tip and its marks (which end on the needle's
// calibration points): wherever the needle turns and whatever the slip,
// nothing passes over the ball.
const Pt slip_pivot{256, 1};
constexpr double slip_ball_path = 81;    // from the pendulum's pivot to the ball's centre
constexpr double slip_ball_radius = 12;
constexpr double slip_tube_half_width = slip_ball_radius + 2.5;
// The ball deflects up to 12.7 degrees either way; the tube runs on past
// that by the ball's own width.
constexpr double slip_tube_half_deg = 23;
// Two marks above the tube, a ball's width apart: the ball between them
// is a coordinated turn.
const double slip_mark_deg = std::asin((slip_ball_radius + 1.5) / slip_ball_path) * 180 / M_PI;

void slip_tube_path(cairo_t* cr, double grow) {
    const double from = (90 - slip_tube_half_deg) * M_PI / 180, to = (90 + slip_tube_half_deg) * M_PI / 180;
    const double outer = slip_ball_path + slip_tube_half_width + grow;
    const double inner = slip_ball_path - slip_tube_half_width - grow;
    cairo_new_path(cr);
    cairo_arc(cr, slip_pivot.x, slip_pivot.y, outer, from, to);
    cairo_arc_negative(cr, slip_pivot.x, slip_pivot.y, inner, to, from);
    cairo_close_path(cr);
}

void turn_face(Canvas& c) {
    round_face(c, {256, 256}, 254, 236);
    // The tube's inside, a shade lighter than the face, seen through the
    // plate's opening behind the ball.
    slip_tube_path(c.cr(), 0.5);
    set(c.cr(), {0.17, 0.17, 0.18});
    cairo_fill(c.cr());
}

// The slip ball alone: the tube holds it, no rod shows.
void turn_pendulum(Canvas& c) {
    const Pt ball{38, 1 + slip_ball_path};
    disc(c.cr(), ball, slip_ball_radius, paint::marking);
    lit_dome(c.cr(), ball, slip_ball_radius - 1, slip_ball_radius, slip_ball_radius * 0.35, {1.0, 1.0, 0.97},
             {0.62, 0.62, 0.60});
    record_needle({38, 1}, 90);
}

void turn_plate(Canvas& c) {
    cairo_t* cr = c.cr();
    // The plate covers the face but the tube, where the ball shows.
    disc(cr, {256, 256}, 237, paint::face);
    slip_tube_path(cr, 1.5);
    set(cr, paint::bezel_light);
    cairo_fill(cr);
    slip_tube_path(cr, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    // The slip marks above the tube.
    const double above = slip_ball_path - slip_tube_half_width - 2;
    const ScaleStyle slip{.major_length = 9, .major_width = 3};
    scale(cr, turning(slip_pivot, above, 90, [](double v) { return v; }), {-slip_mark_deg, slip_mark_deg}, {},
          nullptr, slip);
    // The turn marks, from the calibration points in to the needle's tip.
    const ScaleGeometry g = calibrated(turn_needle_pivot, turn_points);
    const ScaleStyle s{.major_length = 32, .minor_length = 26, .major_width = 5, .minor_width = 2.5};
    scale(cr, g, {-45, 0, 45}, steps(-45, 45, 15), nullptr, s);
    // Below the needle's stops, out of its sweep: at the ends of the scale
    // the needle at full turn lay over them.
    text(cr, {150, 345}, "ЛЕВ.", 18, paint::marking, Align::centre, true);
    text(cr, {362, 345}, "ПРАВ.", 18, paint::marking, Align::centre, true);
}

void turn_needle(Canvas& c) {
    needle(c, {30, 32}, Dir::right, {.width = 14, .tip_width = 4, .tail = 20, .hub = 26});
}

void compass_face(Canvas& c) { round_face(c, compass_pivot, 236, 210); }

void compass_card(Canvas& c) {
    const Pt pivot{204, 201};
    disc(c.cr(), pivot, 200, paint::face);
    // A card mark for heading H is drawn H degrees clockwise from +x: the
    // card's turn of -heading - 90 brings the heading under the lubber line.
    const ScaleGeometry g = turning(pivot, 196, 0, [](double h) { return h; });
    const ScaleStyle s{.major_length = 18, .label_size = 24, .label_inset = 20, .upright_labels = false};
    scale(c.cr(), g, steps(0, 350, 10), steps(0, 355, 5), [](double h) {
        const int tens = static_cast<int>(h) / 10;
        return tens % 3 == 0 && tens % 9 != 0 ? number(tens) : std::string();
    }, s);
    // The cardinal letters in orange and a serif face, a size larger: in
    // the numerals' white sans face the west letter "З" is the digit 3 of
    // the 30 mark.
    const char* cardinal[] = {"С", "В", "Ю", "З"};
    for (int i = 0; i < 4; ++i) {
        const double a = i * 90.0, r = 196 - s.major_length - s.label_inset;
        const Pt at{pivot.x + std::cos(a * M_PI / 180) * r, pivot.y + std::sin(a * M_PI / 180) * r};
        serif_letter(c.cr(), at, a + 90, cardinal[i], 28, paint::needle_orange);
    }
}

void course_pointer(Canvas& c) {
    needle(c, {124, 30}, Dir::right, {.colour = paint::yellow, .width = 10, .tip_width = 3, .hub = 12});
}

void compass_bezel(Canvas& c) {
    cover(c, compass_pivot, 236, 200);
    // Lubber line at the top.
    rect(c.cr(), 270, 20, 6, 44, paint::needle_orange);
    disc(c.cr(), {68, 397}, 34, paint::metal_dark);
    disc(c.cr(), {68, 397}, 24, paint::metal);
    // The course knob's turning arrows, under the knob and outside the
    // bezel: above it the right one lay on the card.
    turn_arrow(c.cr(), {34, 452}, -1, 20);
    turn_arrow(c.cr(), {102, 452}, +1, 20);
}

void fuel_face(Canvas& c) {
    round_face(c, {128, 128}, 126, 116);
    const ScaleGeometry g = calibrated(fuel_pivot, fuel_points);
    const ScaleStyle s{.label_size = 15, .label_inset = 12};
    scale(c.cr(), g, steps(0, 2400, 400), steps(0, 2400, 100), [](double v) { return whole(v / 100); }, s);
    text(c.cr(), {129, 190}, "ТОПЛИВО", 13, paint::marking, Align::centre, true);
    text(c.cr(), {129, 210}, "×100 л", 12, paint::marking);
    // The needle's boss.
    disc(c.cr(), fuel_pivot, 10, paint::bezel);
    lit_dome(c.cr(), fuel_pivot, 9, 10, 3, {0.62, 0.63, 0.64}, {0.22, 0.23, 0.24});
}

// The needle's pivot lies on its picture's edge, and nothing is laid over
// it: its boss is painted on the face, the needle's round root over it.
void fuel_needle(Canvas& c) {
    needle(c, {0, 4}, Dir::right, {.width = 6});
}

void clock_face(Canvas& c) {
    cairo_t* cr = c.cr();
    plate(c, paint::panel, 6);
    round_face(c, clock_centre, 178, 166);
    const ScaleGeometry hours = turning(clock_centre, 160, -90, [](double h) { return h * 30; });
    // The small dials reach in among the hour numerals: 12 and 6 stand
    // between their hour ticks and the small dials' rims, clear of both.
    const ScaleStyle s{.major_length = 16, .label_size = 24, .label_inset = 18,
                       .label_places = {{12, {clock_centre.x, 53}}, {6, {clock_centre.x, 314}}}};
    scale(cr, hours, steps(1, 12, 1), {}, [](double h) { return whole(h); }, s);
    ScaleStyle minute_style;
    minute_style.minor_length = 7;
    scale(cr, turning(clock_centre, 160, -90, [](double m) { return m * 6; }), {}, steps(0, 59, 1), nullptr,
          minute_style);
    // Chronograph: elapsed hours and minutes above, 30 seconds below.
    constexpr double small_radius = 41;
    ring(cr, chrono_centre, small_radius, small_radius + 2, paint::marking);
    // The panel shows the clock at three quarters of its size: the small
    // dials' numerals are drawn to read there, each far enough in to stand
    // clear of the ticks beside its own.
    const ScaleStyle small{.major_length = 7, .minor_length = 3, .major_width = 2.5, .label_size = 14,
                           .label_inset = 9, .label_clearance = 4};
    scale(cr, turning(chrono_centre, small_radius, -90, [](double m) { return m * 6; }), steps(0, 55, 5),
          steps(0, 59, 1), [](double m) { return static_cast<int>(m) % 15 == 0 ? whole(m) : std::string(); }, small);
    ring(cr, chrono_seconds_centre, small_radius, small_radius + 2, paint::marking);
    scale(cr, turning(chrono_seconds_centre, small_radius, -90, [](double sec) { return sec * 12; }), steps(0, 25, 5),
          steps(0, 29, 1), [](double sec) { return static_cast<int>(sec) % 10 == 0 ? whole(sec) : std::string(); },
          small);
    // Chronograph button.
    rounded_rect(cr, 360, 255, 28, 44, 6, paint::metal_dark);
    disc(cr, {374, 277}, 9, paint::metal);
}

// A hand of `length` (-1: to its bitmap's top).
void clock_hand(Canvas& c, Pt pivot, Colour colour, double width, double length = -1) {
    needle(c, pivot, Dir::up,
           {.colour = colour, .width = width, .tip_width = 2, .hub = std::min(width, 8.0), .length = length});
}

void lever_icon(Canvas& c, bool up) { toggle_icon(c, up); }

}  // namespace

const PictureTable& toral_mainpanel_pictures() {
    static const PictureTable table{
        {1100, 1600, 1200, 8, P, panel_background},
        {1150, 512, 372, 8, P, start_panel},
        {1200, 512, 521, 8, P, attitude_face},
        {1300, 268, 608, 8, P, horizon_card},
        {1301, 512, 521, 8, M, attitude_card_mask},
        {1400, 24, 204, 8, P, attitude_pendulum},
        {1500, 270, 96, 8, P, bank_bar},
        {1600, 512, 521, 8, P, attitude_bezel},
        {1700, 256, 256, 24, P, airspeed_face},
        {1800, 138, 17, 8, P, long_needle},
        {1900, 256, 256, 8, P, vsi_face},
        {2000, 138, 17, 8, P, long_needle},
        {2100, 256, 302, 8, P, altimeter_back},
        {2200, 256, 302, 8, P, altimeter_face},
        {2300, 92, 32, 8, P, altimeter_short_hand},
        {2400, 142, 19, 8, P, altimeter_long_hand},
        {2500, 204, 209, 8, P, pressure_dial},
        {2600, 369, 380, 8, P, radio_altimeter_face},
        {2700, 151, 46, 8, P, radio_altimeter_needle},
        {2800, 369, 380, 8, P, radio_altimeter_bezel},
        {2900, 152, 256, 8, P, [](Canvas& c) { switch_plate(c, "РАДИОВЫСОТОМЕР", "ВКЛ.", "ВЫКЛ."); }},
        {2901, 152, 256, 8, P, [](Canvas& c) { lever_icon(c, false); }, "off"},
        {2902, 152, 256, 8, P, [](Canvas& c) { lever_icon(c, true); }, "on"},
        {3000, 231, 256, 8, P, [](Canvas& c) { tachometer_face(c, "ДВИГАТЕЛИ", tachometer_points); }},
        {3100, 127, 17, 8, P, [](Canvas& c) { tachometer_needle(c, {39, 8}, engine_2_needle); }},
        {3200, 128, 17, 8, P, [](Canvas& c) { tachometer_needle(c, {40, 8}, engine_1_needle); }},
        {3300, 231, 256, 8, P, [](Canvas& c) { tachometer_face(c, "НЕСУЩИЙ ВИНТ", rotor_tachometer_points); }},
        {3400, 127, 14, 8, P, [](Canvas& c) { tachometer_needle(c, {39, 8}, rotor_needle); }},
        {3500, 128, 69, 8, P, engine_selector_plate},
        {3600, 128, 69, 8, P, [](Canvas& c) { engine_selector_lever(c, false); }, "left"},
        {3601, 128, 69, 8, P, [](Canvas& c) { engine_selector_lever(c, true); }, "right"},
        {3700, 66, 128, 8, P, cranking_switch},
        {3800, 128, 114, 8, P, [](Canvas& c) { switch_plate(c, "СТАРТЕР", "ВКЛ.", "ВЫКЛ."); }},
        {3801, 128, 114, 8, P, [](Canvas& c) { lever_icon(c, false); }, "off"},
        {3802, 128, 114, 8, P, [](Canvas& c) { lever_icon(c, true); }, "on"},
        {3900, 256, 256, 8, P, rotor_pitch_face},
        {4000, 109, 31, 8, P, rotor_pitch_needle},
        {4100, 512, 512, 8, P, low_speed_face},
        // Forward bar: grows up from y 279 as its texture rises.
        {4200, 32, 464, 8, P, [](Canvas& c) { bar_texture(c, BarPaint::bottom); }},
        {4201, 512, 512, 8, M, [](Canvas& c) { window_mask(c, 256, forward_start_y - 190, 32, 190); }},
        // Rearward bar: grows down from y 320.
        {4210, 45, 305, 8, P, [](Canvas& c) { bar_texture(c, BarPaint::top); }},
        {4211, 512, 512, 8, M, [](Canvas& c) { window_mask(c, 250, rearward_start_y, 45, 92); }},
        // Left bar: grows left from x 244.
        {4220, 240, 44, 8, P, [](Canvas& c) { bar_texture(c, BarPaint::right); }},
        {4221, 512, 512, 8, M, [](Canvas& c) { window_mask(c, left_start_x - 92, 271, 92, 44); }},
        // Right bar: grows right from x 301.
        {4230, 244, 50, 8, P, [](Canvas& c) { bar_texture(c, BarPaint::left); }},
        {4231, 512, 512, 8, M, [](Canvas& c) { window_mask(c, right_start_x, 266, 92, 50); }},
        {4300, 512, 512, 8, P, low_speed_cover},
        {4400, 245, 34, 8, P, vertical_speed_needle},
        {4500, 512, 512, 8, P, turn_face},
        {4510, 76, 401, 8, P, turn_pendulum},
        {4520, 512, 512, 8, P, turn_plate},
        {4530, 304, 65, 8, P, turn_needle},
        {4600, 512, 486, 8, P, compass_face},
        {4610, 512, 486, 8, P, compass_bezel},
        {4620, 403, 405, 8, P, compass_card},
        {4630, 318, 58, 8, P, course_pointer},
        {4700, 256, 256, 8, P, fuel_face},
        {4710, 86, 8, 8, P, fuel_needle},
        {4800, 390, 368, 24, P, clock_face},
        {4801, 31, 125, 24, P, [](Canvas& c) { clock_hand(c, {16, 125}, paint::needle, 10); }},
        {4802, 15, 152, 24, P, [](Canvas& c) { clock_hand(c, {8, 152}, paint::needle, 7); }},
        {4803, 31, 218, 24, P, [](Canvas& c) { clock_hand(c, {16, 148}, paint::needle_orange, 3); }},
        // The chronograph's hour and minute hands share a pivot: the hour
        // hand short, broad and white, the minute hand long, thin and orange,
        // both within their small dial (their bitmaps reach past its rim).
        // The minute hand serves the seconds dial too, turned about a point
        // 6 pixels nearer its tip, where it ends among the major ticks.
        {4804, 19, 55, 24, P, [](Canvas& c) { clock_hand(c, {10, 48}, paint::needle, 7, 27); }},
        {4805, 17, 68, 24, P, [](Canvas& c) { clock_hand(c, {9, 63}, paint::needle_orange, 4, 40); }},
    };
    return table;
}

}  // namespace art

namespace art {

const PreviewTable& toral_mainpanel_previews() {
    static const PreviewTable table{
        {"Brzinomjer", 256, 256, {{1700, 0, 0}}, {{1800, 125, 122, 42, 8, turns_at_points(airspeed_pivot, airspeed_points)}}, {}},
        {"Variometar", 256, 256, {{1900, 0, 0}}, {{2000, 117, 113, 42, 8, turns_at_points(vsi_pivot, vsi_points)}}, {}},
        {"Visinomjer", 256, 302, {{2100, 0, 0}, {2200, 0, 0}},
         {{2300, 137, 128, 32, 15, turns_of({0, 2500, 5000}, [](double m) { return 0.036 * m - 97.2; })},
          {2400, 137, 128, 45, 9, turns_of({0, 250, 500}, [](double m) { return 0.36 * m - 97.2; })}},
         {}},
        {"Visinomjer, pressure dial at 716, 760 and 782 mm", 256, 302, {{2100, 0, 0}},
         {{2500, 130, 122, 100, 103,
           {calibrated(pressure_pivot, pressure_points).angle(716), calibrated(pressure_pivot, pressure_points).angle(760),
            calibrated(pressure_pivot, pressure_points).angle(782)}}},
         {{2200, 0, 0}}},
        {"Radio_Visinomjer", 369, 380, {{2600, 0, 0}},
         {{2700, 193, 176, 22, 21, turns_at_points(radio_altimeter_pivot, radio_altimeter_points)}}, {{2800, 0, 0}}},
        {"Brojac_Okretaja_Motora", 231, 256, {{3000, 0, 0}},
         {{3100, 113, 112, 39, 8, turns_at_points(tachometer_pivot, tachometer_points)},
          {3200, 113, 112, 40, 8, turns_at_points(tachometer_pivot, tachometer_points)}},
         {}},
        {"Napadni_Kut_Rotora", 256, 256, {{3900, 0, 0}},
         {{4000, 130, 126, 18, 16, turns_at_points(rotor_pitch_pivot, rotor_pitch_points)}}, {}},
        {"Indikator_Malih_Brzina", 512, 512, {{4100, 0, 0}},
         {{4400, 253, 257, 7, 16, turns_at_points(low_speed_pivot, low_speed_vs_points)}}, {{4300, 0, 0}}},
        {"Kutna_Brzina_Skretanja", 512, 512, {{4500, 0, 0}, {4520, 0, 0}},
         {{4530, 256, 400, 30, 32, turns_at_points(turn_needle_pivot, turn_points)}}, {}},
        {"Kompas", 512, 486, {{4600, 0, 0}},
         {{4620, 273, 246, 204, 201, {-30 - 90.0}}, {4630, 273, 246, 124, 30, {1 - 30 - 90.0}}}, {{4610, 0, 0}}},
        {"Fuel", 256, 256, {{4700, 0, 0}}, {{4710, 129, 144, 0, 4, turns_at_points(fuel_pivot, fuel_points)}}, {}},
        {"Clock", 390, 368, {{4800, 0, 0}},
         {{4801, 199, 184, 16, 125, {(10 + 10 / 60.0) * 30}}, {4802, 199, 184, 8, 152, {60}},
          {4803, 199, 184, 16, 148, {180}}},
         {}},
    };
    return table;
}

// The generator finds this module's pictures by its folder's name.
const RegisterModuleArt registration("toral_mainpanel", {toral_mainpanel_pictures, toral_mainpanel_previews});

}  // namespace art
