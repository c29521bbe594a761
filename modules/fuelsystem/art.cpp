// Pictures of the twin-engine aircraft's fuel system: the quantity
// indicator with its selector and breaker, the warning lights and the pump
// switches.
#include <algorithm>
#include <cmath>

#include "calibration.h"
#include "kit.h"
#include "module_calibration.h"
#include "pictures.h"

namespace art {
namespace {

constexpr auto P = CanvasKind::picture;

std::string whole(double v) { return number(v); }

// --- quantity indicator "SKES-2027" -----------------------------------------

const Pt quantity_pivot{150, 182};
// Total needle: the outer scale, up to 3000 litres.
const std::vector<CalPoint> total_points = calibration_points(fuelsystem::total_scale);
// Tank needle: the inner scale, up to 1000 litres.
const std::vector<CalPoint> tank_points = calibration_points(fuelsystem::tank_scale);

void quantity_case(Canvas& c) {
    fill_all(c, paint::bezel);
    round_face(c, {150, 150}, 148, 138);
    for (Pt p : {Pt{10, 10}, Pt{290, 10}, Pt{10, 290}, Pt{290, 290}}) screw(c.cr(), p, 5);
}

// The two scales share one arc of calibration points: a thin base line
// runs along it, the total's marks stand outward of it with their numerals
// outside, the tank's hang inward with theirs inside, each scale in its
// own paint and named in that paint below the pivot.
const Colour total_ink = paint::luminous;
const Colour tank_ink{0.98, 0.84, 0.40};  // pale yellow luminous paint

void quantity_scales(Canvas& c) {
    cairo_t* cr = c.cr();
    const ScaleGeometry total = calibrated(quantity_pivot, total_points);
    const ScaleGeometry tank = calibrated(quantity_pivot, tank_points);
    // The base line through the points of both scales, in the order they
    // stand round the dial: dim, so that it never reads as a mark.
    std::vector<std::pair<double, Pt>> along;
    for (const auto& [g, points] : {std::pair{&total, &total_points}, std::pair{&tank, &tank_points}})
        for (const CalPoint& p : *points)
            if (p.value >= 0) along.push_back({g->angle(p.value), {p.x, p.y}});
    std::sort(along.begin(), along.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    cairo_new_path(cr);
    for (const auto& [angle, at] : along) cairo_line_to(cr, at.x, at.y);
    cairo_set_line_width(cr, 1.0);
    set(cr, {0.36, 0.40, 0.32});
    cairo_stroke(cr);

    ScaleStyle outer = luminous_style(15, 12, 6);
    outer.colour = total_ink;
    outer.outward = true;
    outer.label_inset = 11;
    outer.label_clearance = 3;
    outer.major_width = 2.6;
    // 2500 and 3000 stand 13 px apart: only the scale's end is numbered there.
    scale(cr, total, {0, 200, 400, 600, 800, 1000, 1200, 1400, 1600, 1800, 2000, 2500, 3000}, steps(0, 3000, 100),
          [](double v) {
              const int h = static_cast<int>(v) / 100;
              return (h <= 16 && h % 2 == 0) || h == 20 || h == 30 ? whole(h) : std::string();
          },
          outer);
    ScaleStyle inner = luminous_style(12, 10, 5);
    inner.colour = tank_ink;
    inner.label_inset = 8;
    inner.label_clearance = 3;
    inner.major_width = 2.0;
    inner.minor_width = 1.1;
    scale(cr, tank, steps(0, 1000, 100), steps(0, 1000, 50),
          [](double v) { return static_cast<int>(v) % 200 == 0 ? whole(v / 100) : std::string(); }, inner);
    // The key to the scales, below the pivot where no needle goes.
    text(cr, {104, 222}, "СУММА", 12, total_ink, Align::centre, true);
    text(cr, {196, 222}, "БАК", 12, tank_ink, Align::centre, true);
    text(cr, {150, 244}, "ТОПЛИВО ×100 л", 12, paint::marking, Align::centre, true);
    text(cr, {150, 262}, "СКЭС-2027", 10, paint::marking, Align::centre, true);
}

void quantity_needle(Canvas& c) {
    needle(c, {0, 7}, Dir::right, {.width = 7, .tip_colour = paint::needle_orange});
}

// The cap over both needles' pivot: a dark collar and a domed cap lit
// from the top left.
void pivot_cap(Canvas& c) {
    cairo_t* cr = c.cr();
    const Pt centre{44, 44};
    disc(cr, centre, 22, paint::bezel);
    lit_dome(cr, centre, 16, 16, 5, {0.62, 0.63, 0.64}, {0.24, 0.25, 0.26});
}

// --- selector "Kran-SKES-2027" ----------------------------------------------

const Pt selector_centre{150, 150};
const char* const selector_labels[] = {"ВЫКЛ.", "СУММА", "Д", "Пл", "Ппр", "РАСХ."};
// Six positions from left to right over the top, 50° apart.
double selector_angle(int position) { return -90 - 125 + position * 50.0; }

void selector_plate(Canvas& c) {
    plate(c, paint::panel, 6);
    disc(c.cr(), selector_centre, 62, paint::panel_dark);
}

void selector_labels_picture(Canvas& c) {
    cairo_t* cr = c.cr();
    for (int k = 0; k < 6; ++k) {
        const double a = selector_angle(k) * M_PI / 180, size = k == 2 ? 22 : k == 3 || k == 4 ? 17 : 16;
        // Each word's near edge stands clear of its mark: the wide words at
        // the sides go out by half their width.
        const double r =
            86 + text_width(cr, selector_labels[k], size, true) / 2 * std::fabs(std::cos(a)) + 8 * std::fabs(std::sin(a));
        text(cr, {selector_centre.x + std::cos(a) * r, selector_centre.y + std::sin(a) * r}, selector_labels[k], size,
             paint::luminous, Align::centre, true);
        line(c.cr(), {selector_centre.x + std::cos(a) * 70, selector_centre.y + std::sin(a) * 70},
             {selector_centre.x + std::cos(a) * 80, selector_centre.y + std::sin(a) * 80}, 3, paint::luminous);
    }
    text(c.cr(), {150, 270}, "ТОПЛИВОМЕР", 14, paint::luminous, Align::centre, true);
}

void selector_knob(Canvas& c, int position, bool luminous) {
    cairo_t* cr = c.cr();
    cairo_save(cr);
    cairo_translate(cr, selector_centre.x, selector_centre.y);
    cairo_rotate(cr, (selector_angle(position) + 90) * M_PI / 180);
    if (!luminous) {
        // A round base and the bar across it, both lit from the top left
        // (the light stays put as the knob turns).
        cairo_save(cr);
        cairo_rotate(cr, -(selector_angle(position) + 90) * M_PI / 180);
        cairo_pattern_t* base = cairo_pattern_create_radial(-18, -18, 4, 0, 0, 58);
        cairo_pattern_add_color_stop_rgb(base, 0, 0.56, 0.57, 0.58);
        cairo_pattern_add_color_stop_rgb(base, 1, 0.32, 0.33, 0.34);
        cairo_new_path(cr);
        cairo_arc(cr, 0, 0, 58, 0, 2 * M_PI);
        cairo_set_source(cr, base);
        cairo_fill(cr);
        cairo_pattern_destroy(base);
        cairo_restore(cr);
        rounded_rect(cr, -16, -64, 32, 128, 10, paint::bezel);
        rounded_rect(cr, -13, -61, 26, 122, 8, {0.24, 0.25, 0.26});
    }
    cairo_new_path(cr);
    cairo_move_to(cr, 0, -66);
    cairo_line_to(cr, -7, -48);
    cairo_line_to(cr, 7, -48);
    cairo_close_path(cr);
    set(cr, luminous ? paint::luminous : paint::marking);
    cairo_fill(cr);
    cairo_restore(cr);
}

// --- breaker, lights and pump switches --------------------------------------

void breaker_plate(Canvas& c) {
    plate(c, paint::panel, 0);
    text(c.cr(), {15, 8}, "АЗС", 8, paint::marking, Align::centre, true);
    text(c.cr(), {15, 58}, "СКЭС", 8, paint::marking, Align::centre, true, 28);
}

void breaker_lever(Canvas& c, bool on) {
    rect(c.cr(), 8, 16, 14, 34, paint::face);
    rect(c.cr(), 9, on ? 17.0 : 33.0, 12, 16, on ? paint::marking : paint::metal_dark);
}

void warning_board(Canvas& c, const std::vector<std::tuple<Pt, Pt, std::vector<std::string>>>& lamps) {
    plate(c, paint::panel_dark, 5);
    for (const auto& [at, size, label] : lamps) {
        rect(c.cr(), at.x - 3, at.y - 3, size.x + 6, size.y + 6, paint::bezel);
        lamp_dark(c.cr(), at.x, at.y, size.x, size.y, label, 12);
    }
}

const std::vector<std::string> low_fuel_label{"ОСТАЛОСЬ", "ТОПЛИВА", "300", "ЛИТРОВ"};
const std::vector<std::string> feed_label{"РАСХОД", "БАКА"};
const std::vector<std::string> left_label{"ЛЕВЫЙ", "БАК", "НЕ", "РАБОТ."};
const std::vector<std::string> right_label{"ПРАВЫЙ", "БАК", "НЕ", "РАБОТ."};

void lit(Canvas& c, Colour light, const std::vector<std::string>& label) {
    lamp_lit(c.cr(), 0, 0, c.width(), c.height(), light, label, 12);
}

void pump_switch_plate(Canvas& c) {
    plate(c, paint::panel, 0);
    // As large as the narrow plate allows: above the knob's up position.
    text(c.cr(), {8.5, 6}, "ВКЛ", 8, paint::marking, Align::centre, true, 16);
}

void pump_lever(Canvas& c, bool up) { toggle(c.cr(), {8.5, 34}, 20, 6, up); }

void variable_panel(Canvas& c) {
    fill_all(c, {0.06, 0.07, 0.06});
    frame(c.cr(), 0, 0, 200, 60, 1, paint::bezel_light);
}

}  // namespace

const PictureTable& fuelsystem_pictures() {
    static const PictureTable table{
        {4112, 30, 65, 8, P, breaker_plate},
        {4114, 30, 65, 8, P, lying_on(breaker_plate, [](Canvas& c) { breaker_lever(c, false); }), "off"},
        {4115, 30, 65, 8, P, lying_on(breaker_plate, [](Canvas& c) { breaker_lever(c, true); }), "on"},
        {4128, 300, 300, 8, P, quantity_case},
        {4130, 300, 300, 8, P, lying_on(quantity_case, quantity_scales)},
        {4132, 103, 14, 8, P, quantity_needle},
        {4134, 88, 88, 8, P, pivot_cap},
        {4144, 300, 300, 8, P, selector_plate},
        {4146, 300, 300, 8, P, lying_on(selector_plate, selector_labels_picture)},
        {4148, 300, 300, 8, P, lying_on(selector_plate, [](Canvas& c) { selector_knob(c, 0, false); }), "at ВЫКЛ."},
        {4149, 300, 300, 8, P, lying_on(selector_plate, [](Canvas& c) { selector_knob(c, 1, false); }), "at СУММА"},
        {4150, 300, 300, 8, P, lying_on(selector_plate, [](Canvas& c) { selector_knob(c, 2, false); }), "at Д"},
        {4151, 300, 300, 8, P, lying_on(selector_plate, [](Canvas& c) { selector_knob(c, 3, false); }), "at Пл"},
        {4152, 300, 300, 8, P, lying_on(selector_plate, [](Canvas& c) { selector_knob(c, 4, false); }), "at Ппр"},
        {4153, 300, 300, 8, P, lying_on(selector_plate, [](Canvas& c) { selector_knob(c, 5, false); }), "at РАСХ."},
        {4161, 300, 300, 8, P, lying_on([](Canvas& c) { selector_plate(c); selector_knob(c, 0, false); },
                  [](Canvas& c) { selector_knob(c, 0, true); }), "at ВЫКЛ."},
        {4162, 300, 300, 8, P, lying_on([](Canvas& c) { selector_plate(c); selector_knob(c, 1, false); },
                  [](Canvas& c) { selector_knob(c, 1, true); }), "at СУММА"},
        {4163, 300, 300, 8, P, lying_on([](Canvas& c) { selector_plate(c); selector_knob(c, 2, false); },
                  [](Canvas& c) { selector_knob(c, 2, true); }), "at Д"},
        {4164, 300, 300, 8, P, lying_on([](Canvas& c) { selector_plate(c); selector_knob(c, 3, false); },
                  [](Canvas& c) { selector_knob(c, 3, true); }), "at Пл"},
        {4165, 300, 300, 8, P, lying_on([](Canvas& c) { selector_plate(c); selector_knob(c, 4, false); },
                  [](Canvas& c) { selector_knob(c, 4, true); }), "at Ппр"},
        {4166, 300, 300, 8, P, lying_on([](Canvas& c) { selector_plate(c); selector_knob(c, 5, false); },
                  [](Canvas& c) { selector_knob(c, 5, true); }), "at РАСХ."},
        {4176, 212, 135, 8, P, [](Canvas& c) { warning_board(c, {{{50, 14}, {109, 109}, low_fuel_label}}); }},
        {4178, 109, 109, 8, P, [](Canvas& c) { lit(c, paint::red, low_fuel_label); }, "lit"},
        {4181, 17, 65, 8, P, pump_switch_plate},
        {4183, 17, 65, 8, P, lying_on(pump_switch_plate, [](Canvas& c) { pump_lever(c, false); }), "off"},
        {4184, 17, 65, 8, P, lying_on(pump_switch_plate, [](Canvas& c) { pump_lever(c, true); }), "on"},
        {4192, 470, 136, 8, P, [](Canvas& c) {
             warning_board(c, {{{45, 12}, {110, 110}, feed_label},
                               {{178, 12}, {109, 110}, left_label},
                               {{313, 12}, {110, 110}, right_label}});
         }},
        {4194, 110, 110, 8, P, [](Canvas& c) { lit(c, paint::green, feed_label); }, "lit"},
        {4196, 109, 110, 8, P, [](Canvas& c) { lit(c, paint::yellow, left_label); }, "lit"},
        {4198, 110, 110, 8, P, [](Canvas& c) { lit(c, paint::yellow, right_label); }, "lit"},
        {12288, 200, 60, 8, P, variable_panel},
    };
    return table;
}

}  // namespace art

namespace art {

const PreviewTable& fuelsystem_previews() {
    static const PreviewTable table{
        {"SKES-2027 total", 300, 300, {{4128, 0, 0}, {4130, 0, 0}},
         {{4132, 150, 182, 0, 7, turns_at_points(quantity_pivot, total_points)}}, {{4134, 106, 138}}},
        {"SKES-2027 tank", 300, 300, {{4128, 0, 0}, {4130, 0, 0}},
         {{4132, 150, 182, 0, 7, turns_at_points(quantity_pivot, tank_points)}}, {{4134, 106, 138}}},
        {"Kran-SKES-2027", 300, 300, {{4144, 0, 0}, {4146, 0, 0}, {4150, 0, 0}, {4163, 0, 0}}, {}, {}},
        {"Tablo-FuelPump", 470, 136, {{4192, 0, 0}, {4194, 45, 12}, {4198, 313, 12}}, {}, {}},
    };
    return table;
}

// The generator finds this module's pictures by its folder's name.
const RegisterModuleArt registration("fuelsystem", {fuelsystem_pictures, fuelsystem_previews});

}  // namespace art
