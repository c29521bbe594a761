// Pictures of the four-engine aircraft's engine and flight instruments.
// Each gauge draws a dark case and face first and lays its scale over it
// as a separate luminous picture.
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

void case_and_face(Canvas& c) {
    const double r = std::min(c.width(), c.height()) / 2.0;
    fill_all(c, paint::bezel);
    round_face(c, {c.width() / 2.0, c.height() / 2.0}, r - 1, r - 9);
    for (Pt p : {Pt{8, 8}, Pt{c.width() - 8.0, 8}, Pt{8, c.height() - 8.0}, Pt{c.width() - 8.0, c.height() - 8.0}})
        screw(c.cr(), p, 4);
}

// The AUASP's case: the warning lamp's dark glass in its lower left
// corner, where the lit lamp (4528 at 1, 190) shows over it.
void auasp_case(Canvas& c) {
    case_and_face(c);
    disc(c.cr(), {20, 209}, 20, paint::bezel_light);
    lamp_dark(c.cr(), 2, 191, 36, 36, {"α  n"}, 9, true);
}

ScaleStyle dial_style(double label_size = 13) {
    ScaleStyle s = luminous_style(label_size, 10, 5);
    s.label_inset = label_size * 0.8;
    s.label_clearance = 3;
    return s;
}

// --- engine speed and lever position ----------------------------------------

const Pt two_pointer_pivot{99, 99};

// The two needles reach 76 pixels from the pivot: the ticks stand from 66
// out to there and the numerals outside them, so that no needle's tip ever
// lies over the numeral it points at. Each needle carries its engine's
// number on a disc well inside the ticks, the odd engine's nearer the
// pivot than the even one's, so the two discs never run together.
constexpr double two_pointer_ticks = 66;
constexpr double odd_disc_radius = 30, even_disc_radius = 48;

ScaleStyle two_pointer_style() {
    ScaleStyle s = dial_style(12);
    s.outward = true;
    s.label_inset = 3;
    s.label_clearance = 3;
    return s;
}

void speed_face(Canvas& c) {
    scale(c.cr(), turning(two_pointer_pivot, two_pointer_ticks, 0, [](double pct) { return pct * 3.132 - 43.2; }),
          steps(0, 100, 10), steps(0, 100, 2), [](double pct) { return whole(pct); }, two_pointer_style());
    // The needles sweep the face all round but the sector between 100 and 0
    // at the top right: the unit stands there, the name on the case's lower
    // left corner (below the pivot it lay under the needles at 40 %).
    text(c.cr(), {121, 55}, "%", 13, paint::luminous, Align::centre, true);
    text(c.cr(), {40, 188}, "ОБОРОТЫ", 10, paint::luminous, Align::centre, true);
}

void lever_face(Canvas& c) {
    // A lever at 0 stands at 125°, at 1 at 375°: 2.5° per percent.
    scale(c.cr(), turning(two_pointer_pivot, two_pointer_ticks, 0, [](double pct) { return pct / 100 * 250 + 125; }),
          steps(0, 100, 10), steps(0, 100, 2), [](double pct) { return whole(pct); }, two_pointer_style());
    // Both in the lower right, between 100 and 0, where no needle goes
    // (above the pivot the name lay under the needles at half travel).
    text(c.cr(), {126, 130}, "УПРТ", 13, paint::luminous, Align::centre, true);
    text(c.cr(), {108, 148}, "%", 13, paint::luminous, Align::centre, true);
}

// The odd engine's needle is white with its disc near the pivot, the even
// engine's orange with its disc further out.
void numbered_needle(Canvas& c, int engine) {
    const bool odd = engine % 2 == 1;
    const Colour paint = odd ? paint::needle : paint::needle_orange;
    const Pt pivot{36, 6};
    needle(c, pivot, Dir::right, {.colour = paint, .width = 5, .tip_width = 1.6, .hub = 5});
    const Pt at{pivot.x + (odd ? odd_disc_radius : even_disc_radius), pivot.y};
    disc(c.cr(), at, 6.2, paint::shadow);
    disc(c.cr(), at, 5.6, paint);
    text(c.cr(), {at.x, at.y + 0.3}, std::to_string(engine), 10, paint::face, Align::centre, true);
}

void pivot_cap(Canvas& c) {
    disc(c.cr(), {18, 18}, 17, paint::bezel);
    disc(c.cr(), {18, 18}, 12, paint::metal_dark);
}

// --- gas temperature --------------------------------------------------------

const Pt itg_pivot{112, 110};
const std::vector<CalPoint> itg_points = calibration_points(jetgauges::temperature_scale);

void itg_face(Canvas& c) {
    std::vector<double> majors = steps(0, 1000, 200);
    majors.push_back(1100);
    scale(c.cr(), calibrated(itg_pivot, itg_points), majors, steps(0, 1100, 50),
          [](double t) { return whole(t / 100); }, dial_style(14));
    // In the lower right, between 1100 and 0, where the needle never goes
    // (above the pivot the name lay under the needle at 600 °C).
    text(c.cr(), {140, 146}, "ИТГ", 14, paint::luminous, Align::centre, true);
    text(c.cr(), {138, 166}, "t°C ×100", 11, paint::luminous, Align::centre, true);
}

void itg_cover(Canvas& c) {
    disc(c.cr(), itg_pivot, 10, paint::bezel);
    disc(c.cr(), itg_pivot, 7, paint::metal_dark);
}

void slim_needle(Canvas& c, Pt pivot, double width) {
    needle(c, pivot, Dir::right, {.width = width});
}

// --- angle of attack and load factor ----------------------------------------

const Pt auasp_pivot{116, 116};
constexpr double aoa_limit_deg = 9.5;
double aoa_angle(double aoa) { return aoa * 12 + 90; }
double load_factor_angle(double n) { return 45 - n * 45; }
// The host turns the marker's picture counterclockwise by the element's
// rotation, -(limit × 12 - 180) = 66°; drawn that far clockwise of the
// limit's angle, it comes to stand on the limit.
constexpr double aoa_marker_turn_deg = 180 - aoa_limit_deg * 12;

// Both scales meet at the top (15° and n = 3) and at the bottom (0° and
// n = -1): the angle of attack is read on the outer ring, the load factor
// on an inner one, so their numerals never share a place.
void auasp_face(Canvas& c) {
    scale(c.cr(), turning(auasp_pivot, 100, 0, aoa_angle), steps(0, 15, 5), steps(-1, 15, 1),
          [](double a) { return whole(a); }, dial_style(15));
    ScaleStyle inner = dial_style(14);
    inner.major_length = 8;
    inner.minor_length = 4;
    inner.label_inset = 11;
    // -1 beside its mark, on the side where the load factor scale has no
    // marks: straight below the pivot it would lie under the angle of
    // attack needle resting at 0°.
    inner.label_places = {{-1, {102, 176}}};
    scale(c.cr(), turning(auasp_pivot, 66, 0, load_factor_angle), steps(-1, 3, 1), steps(-1, 3, 0.25),
          [](double n) { return whole(n); }, inner);
}

// The angle of attack needle: long, slender and white, its tip on the
// outer ring. The load factor needle: short, broad and orange, its tip on
// the inner ring. Neither has a tail, so that the two never line up into
// one straight needle through the pivot.
void aoa_needle(Canvas& c) {
    needle(c, {9, 9}, Dir::right, {.width = 4.5, .tip_width = 1.4, .tail = 0, .hub = 0, .length = 90});
}

void load_factor_needle(Canvas& c) {
    needle(c, {9, 9}, Dir::right,
           {.colour = paint::needle_orange, .width = 9, .tip_width = 4, .tail = 0, .hub = 0, .length = 64});
}

void limit_marker(Canvas& c) {
    const Pt centre{128, 128};
    const double a = (aoa_angle(aoa_limit_deg) + aoa_marker_turn_deg) * M_PI / 180;
    auto at = [&](double r, double side) {
        return Pt{centre.x + std::cos(a) * r - std::sin(a) * side, centre.y + std::sin(a) * r + std::cos(a) * side};
    };
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    const Pt tip = at(96, 0), b1 = at(110, -6), b2 = at(110, 6);
    cairo_move_to(cr, tip.x, tip.y);
    cairo_line_to(cr, b1.x, b1.y);
    cairo_line_to(cr, b2.x, b2.y);
    cairo_close_path(cr);
    set(cr, paint::red);
    cairo_fill(cr);
}

void limit_mask(Canvas& c) { ring(c.cr(), auasp_pivot, 92, 114, {0, 0, 0}); }

void auasp_cover(Canvas& c) {
    disc(c.cr(), auasp_pivot, 14, paint::bezel);
    disc(c.cr(), auasp_pivot, 9, paint::metal_dark);
}

// The two needles sweep the whole face between them (the angle of attack
// the left half, the load factor the right): the names stand on the case's
// corners, each on its needle's side, the instrument's in the lower right.
void auasp_labels(Canvas& c) {
    text(c.cr(), {24, 26}, "α°", 16, paint::luminous, Align::centre, true);
    text(c.cr(), {209, 26}, "n", 16, paint::luminous, Align::centre, true);
    text(c.cr(), {202, 216}, "АУАСП", 10, paint::luminous, Align::centre, true);
}

// --- turn and slip indicator ------------------------------------------------

const Pt turn_pivot{116, 180};
const Pt ball_centre{115, 32};   // the sprite turns about this point
const Pt ball_window{40, 110};   // the mask's place
constexpr double ball_drop = 105;  // from the centre to the ball
constexpr double ball_radius = 11;

// Where the ball stands for a sideslip value v, in gauge pixels: shifted by
// -0.5 v and swung about its centre by 0.151515 v degrees.
Pt ball_at(double v) {
    v = std::clamp(v, -80.0, 80.0);
    const double swing = v * 0.151515 * M_PI / 180;
    return {ball_centre.x - 0.5 * v - ball_drop * std::sin(swing), ball_centre.y + ball_drop * std::cos(swing)};
}

void tube_path(cairo_t* cr, Pt offset, double radius) {
    for (int v = -80; v <= 80; v += 4) {
        const Pt p = ball_at(v);
        cairo_new_path(cr);
        cairo_arc(cr, p.x - offset.x, p.y - offset.y, radius, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

void eup_case(Canvas& c) {
    case_and_face(c);
    set(c.cr(), {0.72, 0.74, 0.70});
    tube_path(c.cr(), {0, 0}, ball_radius + 3);
}

void eup_turn_scale(Canvas& c) {
    ScaleStyle s = dial_style();
    s.major_length = 14;
    s.major_width = 4;
    scale(c.cr(), turning(turn_pivot, 118, 0, [](double x) { return x - 90; }), {-35, -20, 0, 20, 35}, {}, nullptr, s);
}

void eup_labels(Canvas& c) {
    text(c.cr(), {45, 60}, "Л", 16, paint::luminous, Align::centre, true);
    text(c.cr(), {185, 60}, "П", 16, paint::luminous, Align::centre, true);
    // Low on the left, beside the pivot: above it the name lay under the
    // needle standing upright with no turn.
    text(c.cr(), {64, 178}, "ЭУП", 13, paint::luminous, Align::centre, true);
}

void ball_texture(Canvas& c) {
    disc(c.cr(), {128, 128 + ball_drop}, ball_radius, {0.12, 0.12, 0.12});
    disc(c.cr(), {125, 125 + ball_drop}, 3, {0.45, 0.45, 0.45});
}

void ball_mask(Canvas& c) {
    set(c.cr(), {0, 0, 0});
    tube_path(c.cr(), ball_window, ball_radius + 1.5);
}

void ball_marks(Canvas& c) {
    rect(c.cr(), 2, 0, 2.5, 32, paint::face);
    rect(c.cr(), 29.5, 0, 2.5, 32, paint::face);
}

// --- fuel flow meters -------------------------------------------------------

const Pt flow_pivot{125, 121};
// Eleven 25-pixel cells, 0 to 9 and 0 again: the range 0..1000 spans the
// strip's travel, 100 for each digit.
const std::vector<int> flow_drum_digits{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0};

// A round push button lit from the top left, standing off the face.
void push_button(cairo_t* cr, Pt centre, double radius) {
    disc(cr, {centre.x + 1, centre.y + 1.5}, radius + 1, paint::shadow);
    disc(cr, centre, radius + 1, paint::bezel);
    lit_dome(cr, centre, radius, radius, radius * 0.35, {0.66, 0.67, 0.68}, {0.30, 0.31, 0.32});
}

void flow_case(Canvas& c) {
    fill_all(c, paint::bezel);
    round_face(c, {125, 125}, 124, 114);
    rect(c.cr(), 80, 151, 90, 31, paint::bezel_light);
    rect(c.cr(), 83, 154, 84, 25, paint::face);
    // The counter's buttons, where the module takes their clicks.
    for (Pt p : {Pt{106, 188}, Pt{144, 188}}) push_button(c.cr(), p, 7);
    for (Pt p : {Pt{106, 227}, Pt{143, 227}}) push_button(c.cr(), p, 14);
}

void flow_face(Canvas& c) {
    // 0 and 12 stand beside the counter's frame, not against it.
    ScaleStyle s = dial_style(14);
    s.label_places = {{0, {68, 178}}, {1200, {183, 181}}};
    scale(c.cr(), turning(flow_pivot, 100, 0, [](double kgh) { return kgh * 0.24 + 126; }), steps(0, 1200, 200),
          steps(0, 1200, 50), [](double kgh) { return whole(kgh / 100); }, s);
    // The name on the case below the face: above the pivot it lay under
    // the needle at 600 kg/h.
    text(c.cr(), {125, 264}, "РТМС", 12, paint::luminous, Align::centre, true);
    // The needle sweeps the face all round but below the pivot, where the
    // counter stands: the scale's unit on the case's lower left corner, the
    // counter's beside its lower right corner, clockwise of the needle's
    // stop at 1200.
    text(c.cr(), {38, 258}, "кг/ч ×100", 10, paint::luminous, Align::centre, true);
    text(c.cr(), {163, 192}, "кг", 11, paint::luminous, Align::centre, true);
    // The counter's buttons: hundreds above, single kilograms below.
    text(c.cr(), {106, 201}, "−100", 10, paint::luminous, Align::centre, true);
    text(c.cr(), {144, 201}, "+100", 10, paint::luminous, Align::centre, true);
    text(c.cr(), {106, 251}, "−1", 12, paint::luminous, Align::centre, true);
    text(c.cr(), {143, 251}, "+1", 12, paint::luminous, Align::centre, true);
}

void flow_drum(Canvas& c) { drum_strip(c, 25, flow_drum_digits, 17); }
void flow_drum_mask(Canvas& c) { rect(c.cr(), 0, 0, c.width(), c.height(), {0, 0, 0}); }

// --- engine multi-indicator -------------------------------------------------

const Pt emi_left{53, 136}, emi_right{159, 136}, emi_large{106, 89};

void emi_face(Canvas& c) {
    cairo_t* cr = c.cr();
    // The small dials numbered at every other main mark, at a size that
    // reads on the panel (numbered at each, they crowded at 9 pixels).
    ScaleStyle small = dial_style(11);
    small.major_length = 7;
    small.minor_length = 3.5;
    small.label_inset = 8;
    scale(cr, turning(emi_left, 45, 0, [](double p) { return 70 - p * 12; }), steps(0, 10, 5), steps(0, 10, 1),
          [](double p) { return whole(p); }, small);
    scale(cr, turning(emi_right, 45, 0, [](double t) { return t * 0.6 + 140; }), steps(-50, 150, 50),
          steps(-50, 150, 10), [](double t) { return std::fmod(t + 50, 100) == 0 ? whole(t) : std::string(); },
          small);
    // The large scale's ends reach down between the small dials: 0 and 100
    // are marked there but carry no numeral, which would run into the
    // small dials' own.
    scale(cr, turning(emi_large, 70, 0, [](double p) { return p * 2.7 - 225; }), steps(0, 100, 20), steps(0, 100, 5),
          [](double p) { return p > 0 && p < 100 ? whole(p) : std::string(); }, dial_style(12));
    // The large scale's name at the bottom of the face, below the small
    // needles' tips at their stops, where no needle reaches: above its
    // pivot it lay under the needle at half scale.
    text(cr, {107, 188}, "ТОПЛИВО", 9, paint::luminous, Align::centre, true);
    text(cr, {107, 199}, "кгс/см²", 9, paint::luminous, Align::centre, true);
}

void emi_hubs(Canvas& c) {
    for (Pt p : {emi_left, emi_right}) {
        disc(c.cr(), p, 7, paint::bezel);
        disc(c.cr(), p, 4, paint::metal_dark);
    }
}

void emi_labels(Canvas& c) {
    // Each on the side of its dial's pivot its needle never sweeps: below
    // the pivots they lay over the needles resting at the low stops.
    text(c.cr(), {41, 155}, "МАСЛО", 8, paint::luminous, Align::centre, true);
    text(c.cr(), {181, 150}, "°C", 9, paint::luminous, Align::centre, true);
}

// --- gear indicator ---------------------------------------------------------

void gear_panel(Canvas& c) {
    plate(c, paint::panel_dark, 3);
    cairo_t* cr = c.cr();
    for (auto [x, y, w, h] : {std::tuple{59, 54, 9, 15}, {85, 41, 9, 15}, {112, 54, 9, 15}, {56, 29, 15, 10},
                              {85, 14, 9, 15}, {109, 29, 15, 10}, {11, 26, 38, 22}, {130, 26, 40, 22},
                              {130, 55, 40, 22}})
        rect(cr, x - 1, y - 1, w + 2, h + 2, paint::lamp_off);
    // The labelled lamps' dark glass shows its engraving faintly.
    lamp_dark(cr, 11, 26, 38, 22, {"ШАССИ"}, 7);
    lamp_dark(cr, 130, 26, 40, 22, {"ЗАКРЫЛ."}, 7);
    disc(cr, {89, 79}, 17, paint::metal_dark);
    disc(cr, {89, 79}, 13, paint::metal);
}

void gear_labels(Canvas& c) {
    text(c.cr(), {30, 57}, "ШАССИ", 8, paint::luminous, Align::centre, true);
    text(c.cr(), {150, 85}, "", 7, paint::luminous);
    text(c.cr(), {89, 99.5}, "КОНТРОЛЬ", 7.5, paint::luminous, Align::centre, true);
}

void lamp(Canvas& c, Colour light, const std::vector<std::string>& label) {
    lamp_lit(c.cr(), 0, 0, c.width(), c.height(), light, label, 7);
}

}  // namespace

const PictureTable& jetgauges_pictures() {
    static const PictureTable table{
        {4352, 200, 200, 8, P, case_and_face},
        {4357, 200, 200, 8, P, lying_on(case_and_face, speed_face)},
        {4368, 113, 13, 8, P, [](Canvas& c) { numbered_needle(c, 2); }},
        {4373, 113, 13, 8, P, [](Canvas& c) { numbered_needle(c, 1); }},
        {4384, 113, 13, 8, P, [](Canvas& c) { numbered_needle(c, 4); }},
        {4389, 113, 13, 8, P, [](Canvas& c) { numbered_needle(c, 3); }},
        {4405, 200, 200, 8, P, lying_on(case_and_face, lever_face)},
        {4416, 113, 13, 8, P, [](Canvas& c) { numbered_needle(c, 2); }},
        {4421, 113, 13, 8, P, [](Canvas& c) { numbered_needle(c, 1); }},
        {4432, 113, 13, 8, P, [](Canvas& c) { numbered_needle(c, 4); }},
        {4437, 113, 13, 8, P, [](Canvas& c) { numbered_needle(c, 3); }},
        {4448, 38, 38, 8, P, pivot_cap},
        {4464, 232, 232, 8, P, auasp_case},
        {4469, 232, 232, 8, P, lying_on(auasp_case, auasp_face)},
        {4480, 256, 256, 8, P, limit_marker},
        {4481, 232, 232, 8, M, limit_mask},
        {4485, 100, 19, 8, P, aoa_needle},
        {4496, 232, 232, 8, P, lying_on(stacked({auasp_case, auasp_face}), auasp_cover)},
        {4517, 232, 232, 8, P, lying_on(auasp_case, auasp_labels)},
        {4528, 40, 40, 8, P, [](Canvas& c) { lamp_lit(c.cr(), 1, 1, 38, 38, paint::red, {"α  n"}, 9, true); }, "lit"},
        {4533, 100, 19, 8, P, load_factor_needle},
        {4544, 226, 226, 8, P, case_and_face},
        {4549, 226, 226, 8, P, lying_on(case_and_face, itg_face)},
        {4560, 94, 10, 8, P, [](Canvas& c) { slim_needle(c, {0, 5}, 6); }},
        {4565, 226, 226, 8, P, lying_on(stacked({case_and_face, itg_face}), itg_cover)},
        {4576, 229, 228, 8, P, eup_case},
        {4581, 229, 228, 8, P, lying_on(eup_case, eup_turn_scale)},
        {4592, 256, 256, 8, P, ball_texture},
        {4593, 150, 55, 8, M, ball_mask},
        {4613, 229, 228, 8, P, lying_on(eup_case, eup_labels)},
        {4624, 35, 32, 8, P, ball_marks},
        {4640, 133, 27, 8, P, [](Canvas& c) {
             needle(c, {12, 13}, Dir::right, {.width = 10, .hub = 10});
         }},
        {4672, 250, 272, 8, P, flow_case},
        {4677, 250, 272, 8, P, lying_on(flow_case, flow_face)},
        {4688, 28, 275, 8, P, flow_drum},
        {4689, 28, 25, 8, M, flow_drum_mask},
        {4693, 28, 275, 8, P, flow_drum},
        {4694, 28, 25, 8, M, flow_drum_mask},
        {4704, 28, 275, 8, P, flow_drum},
        {4705, 28, 25, 8, M, flow_drum_mask},
        {4709, 95, 14, 8, P, [](Canvas& c) {
             needle(c, {7, 6}, Dir::right, {.width = 6, .hub = 6});
         }},
        {4736, 215, 215, 8, P, case_and_face},
        {4741, 215, 215, 8, P, lying_on(case_and_face, emi_face)},
        {4752, 48, 7, 8, P, [](Canvas& c) { slim_needle(c, {0, 3}, 5); }},
        {4757, 215, 215, 8, P, lying_on(stacked({case_and_face, emi_face}), emi_hubs)},
        {4768, 215, 215, 8, P, lying_on(stacked({case_and_face, emi_face}), emi_labels)},
        {4773, 91, 12, 8, P, [](Canvas& c) {
             needle(c, {21, 6}, Dir::right, {.width = 6, .hub = 5});
         }},
        {4800, 180, 104, 8, P, gear_panel},
        {4805, 180, 104, 8, P, lying_on(gear_panel, gear_labels)},
        {4816, 38, 22, 8, P, [](Canvas& c) { lamp(c, paint::red, {"ШАССИ"}); }, "lit"},
        {4821, 40, 22, 8, P, [](Canvas& c) { lamp(c, paint::red, {"ЗАКРЫЛ."}); }, "lit"},
        {4832, 40, 22, 8, P, [](Canvas& c) { lamp(c, paint::yellow, {}); }, "lit"},
        {4837, 9, 15, 8, P, [](Canvas& c) { lamp(c, paint::green, {}); }, "lit"},
        {4848, 9, 15, 8, P, [](Canvas& c) { lamp(c, paint::red, {}); }, "lit"},
        {4853, 15, 10, 8, P, [](Canvas& c) { lamp(c, paint::red, {}); }, "lit"},
    };
    return table;
}

}  // namespace art

namespace art {

const PreviewTable& jetgauges_previews() {
    static const PreviewTable table{
        {"ITE_2", 200, 200, {{4352, 0, 0}, {4357, 0, 0}},
         {{4373, 99, 99, 36, 6, turns_of({0, 50, 100}, [](double v) { return v * 3.132 - 43.2; })},
          {4368, 99, 99, 36, 6, turns_of({100, 53, 0}, [](double v) { return v * 3.132 - 43.2; })}},
         {}},
        {"UPRT_2_12", 200, 200, {{4352, 0, 0}, {4405, 0, 0}},
         {{4421, 99, 99, 36, 6, turns_of({0, 0.5, 1}, [](double v) { return v * 250 + 125; })},
          {4416, 99, 99, 36, 6, turns_of({1, 0.53, 0}, [](double v) { return v * 250 + 125; })}},
         {{4448, 81, 81}}},
        {"ITG_1_Eng1", 226, 226, {{4544, 0, 0}, {4549, 0, 0}},
         {{4560, 112, 110, 0, 5, turns_at_points(itg_pivot, itg_points)}}, {{4565, 0, 0}}},
        {"AUASP_Pelmo", 232, 232, {{4464, 0, 0}, {4469, 0, 0}},
         {{4480, 116, 116, 128, 128, {-aoa_marker_turn_deg}},
          {4485, 116, 116, 9, 9, turns_of({0, 9.5, 15}, aoa_angle)},
          {4533, 116, 116, 9, 9, turns_of({-1, 1, 3}, load_factor_angle)}},
         {{4496, 0, 0}, {4517, 0, 0}}},
        {"EUP_R", 229, 228, {{4576, 0, 0}, {4581, 0, 0}, {4613, 0, 0}},
         {{4592, 115, 32, 128, 128, {0}},
          {4640, 116, 180, 12, 13, turns_of({-35, 0, 35}, [](double x) { return x - 90; })}},
         {{4624, 99, 125}}},
        {"RTMS_1", 250, 272, {{4672, 0, 0}, {4677, 0, 0}},
         {{4709, 125, 121, 7, 6, turns_of({0, 600, 1200}, [](double f) { return f * 0.24 + 126; })}}, {}},
        {"EMI_3R_Eng1", 215, 215, {{4736, 0, 0}, {4741, 0, 0}},
         {{4752, 53, 136, 0, 3, turns_of({0, 5, 10}, [](double x) { return 70 - x * 12; })},
          {4752, 159, 136, 0, 3, turns_of({-50, 50, 150}, [](double t) { return t * 0.6 + 140; })},
          {4773, 106, 89, 21, 6, turns_of({0, 50, 100}, [](double x) { return x * 2.7 - 225; })}},
         {{4757, 0, 0}, {4768, 0, 0}}},
    };
    return table;
}

// The generator finds this module's pictures by its folder's name.
const RegisterModuleArt registration("jetgauges", {jetgauges_pictures, jetgauges_previews});

}  // namespace art
