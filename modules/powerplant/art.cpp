// Pictures of the Toral power plant: engine start panel, engine
// instruments, fuel valves and electrical switches.
#include <cmath>

#include "calibration.h"
#include "kit.h"
#include "module_calibration.h"
#include "pictures.h"

namespace art {
namespace {

constexpr auto P = CanvasKind::picture;

std::string whole(double v) { return number(v); }

const Pt instrument_pivot{113, 113};

void instrument_case(Canvas& c) {
    fill_all(c, paint::bezel);
    round_face(c, instrument_pivot, 112, 103);
    for (Pt p : {Pt{9, 9}, Pt{217, 9}, Pt{9, 217}, Pt{217, 217}}) screw(c.cr(), p, 4);
}

void instrument_cover(Canvas& c) {
    disc(c.cr(), instrument_pivot, 12, paint::bezel);
    disc(c.cr(), instrument_pivot, 8, paint::metal_dark);
}

ScaleStyle dial_style(double label_size = 15) {
    ScaleStyle s = luminous_style(label_size, 11, 6);
    s.label_inset = label_size * 0.8;
    return s;
}

// --- engine instruments -----------------------------------------------------

const std::vector<CalPoint> gas_temperature_points = calibration_points(powerplant::gas_temperature_dial);
// The rotor pitch value runs 0 to 1 across the dial: degrees / 15.
const std::vector<CalPoint> rotor_pitch_points = calibration_points(powerplant::rotor_pitch_dial);
const std::vector<CalPoint> revolution_points = calibration_points(powerplant::revolutions_dial);

void gas_temperature_face(Canvas& c) {
    scale(c.cr(), calibrated(instrument_pivot, gas_temperature_points), steps(200, 1000, 100),
          steps(200, 1100, 50), [](double t) { return whole(t / 100); }, dial_style());
    // Both below the pivot, between 1100 and 200, where the needle never
    // goes (above the pivot the name lay under the needle at 600 °C).
    text(c.cr(), {113, 150}, "ИТГ", 15, paint::luminous, Align::centre, true);
    text(c.cr(), {113, 170}, "t°C ×100", 13, paint::luminous, Align::centre, true);
}

void rotor_pitch_face(Canvas& c) {
    std::vector<double> majors, minors;
    for (int deg = 1; deg <= 15; ++deg) {
        minors.push_back(deg / 15.0);
        if (deg % 2 == 1) majors.push_back(deg / 15.0);
    }
    scale(c.cr(), calibrated(instrument_pivot, rotor_pitch_points), majors, minors,
          [](double v) { return whole(std::round(v * 15)); }, dial_style());
    text(c.cr(), {113, 150}, "ШАГ ВИНТА", 11, paint::luminous, Align::centre, true);
    text(c.cr(), {113, 166}, "В ГРАДУСАХ", 11, paint::luminous, Align::centre, true);
}

void revolutions_face(Canvas& c) {
    std::vector<double> minors = steps(0, 110, 2);
    minors.push_back(95);  // a calibration point of its own
    scale(c.cr(), calibrated(instrument_pivot, revolution_points), steps(0, 110, 10), minors,
          [](double p) { return static_cast<int>(p) % 20 == 0 ? whole(p) : std::string(); }, dial_style());
    // The needles sweep the whole face but for the narrow gap between 110
    // and 0: the name and unit stand on the case's lower corners (below the
    // pivot they lay under the needles at 40 %).
    text(c.cr(), {40, 210}, "ОБОРОТЫ", 11, paint::luminous, Align::centre, true);
    text(c.cr(), {190, 210}, "%", 13, paint::luminous, Align::centre, true);
}

void instrument_needle(Canvas& c, Pt pivot, double width, const std::string& figure) {
    needle(c, pivot, Dir::right, {.width = width, .hub = std::min(width, 8.0)});
    if (!figure.empty()) text(c.cr(), {pivot.x + 45, pivot.y - 7}, figure, 9, paint::needle, Align::centre, true);
}

// The revolution needles' pivot lies near the bitmap's lower edge: the
// needle's body widens above its axis and narrows to the tip on it. Behind
// the pivot only a short, dark, blunt counterweight, under a cap, so the
// tail never reads as a second pointer. Of the twin needles, engine 1's is
// white with its numbered disc near the pivot, engine 2's orange with its
// disc further out, so that the two never run together.
void revolution_needle(Canvas& c, const std::string& figure) {
    cairo_t* cr = c.cr();
    const Pt pivot{41, 12};
    const bool second = figure == "2";
    const Colour body = second ? paint::needle_orange : paint::needle;
    constexpr double tail = 11;
    rounded_rect(cr, pivot.x - tail, pivot.y - 4.5, tail + 2, 6, 2.5, paint::metal_dark);
    cairo_new_path(cr);
    cairo_move_to(cr, pivot.x, pivot.y - 6);
    cairo_line_to(cr, c.width() - 1.0, pivot.y);
    cairo_line_to(cr, pivot.x, pivot.y + 1.5);
    cairo_close_path(cr);
    set(cr, body);
    cairo_fill(cr);
    // The lower flank a shade darker: a ridge along the axis.
    cairo_new_path(cr);
    cairo_move_to(cr, pivot.x, pivot.y - 1);
    cairo_line_to(cr, c.width() - 1.0, pivot.y);
    cairo_line_to(cr, pivot.x, pivot.y + 1.5);
    cairo_close_path(cr);
    set(cr, {body.r * 0.72, body.g * 0.72, body.b * 0.72});
    cairo_fill(cr);
    disc(cr, pivot, 4.5, paint::bezel);
    disc(cr, pivot, 3.2, paint::metal);
    if (!figure.empty()) {
        const Pt at{second ? 90.0 : 70.0, 8};
        disc(cr, at, 6, paint::shadow);
        disc(cr, at, 5.5, body);
        text(cr, at, figure, 9, paint::face, Align::centre, true);
    }
    record_needle(pivot, 0);
}

// --- breakers and electrical switches ---------------------------------------

// The plate of every breaker and of the battery and generator switches
// alike (they share its picture): it names the lever's two positions, not
// what the lever switches, which would call the battery switch a breaker.
void breaker_plate(Canvas& c) {
    plate(c, paint::panel, 3);
    // Sized to read at the panel's own size.
    text(c.cr(), {23, 15}, "ВКЛ.", 11, paint::marking, Align::centre, true, 38);
    text(c.cr(), {23, 113}, "ВЫКЛ.", 11, paint::marking, Align::centre, true, 38);
}

void breaker_lever(Canvas& c, bool on, bool luminous) {
    if (luminous) {
        disc(c.cr(), {23, on ? 34.0 : 86.0}, 4, paint::luminous);
        return;
    }
    toggle(c.cr(), {23, 60}, 26, 12, on);
}

// --- start panel ------------------------------------------------------------

// The push button that shows and hides the power plant's panel, in the
// upper part of its area (180, 29, 67, 111) with its caption below: a
// square black cap in a dark escutcheon, lit from the top left. It springs back,
// so it has one picture; the panel itself shows whether it is up.
const Pt window_button_centre{213.5, 64};

void window_button(cairo_t* cr) {
    const Pt b = window_button_centre;
    rounded_rect(cr, b.x - 26, b.y - 26, 52, 52, 6, paint::bezel);
    rounded_rect(cr, b.x - 22, b.y - 22, 44, 44, 4, {0.09, 0.10, 0.10});
    // The black cap's edges: light along the top and left, dark along the
    // bottom and right, its face between them.
    rounded_rect(cr, b.x - 17, b.y - 17, 36, 36, 4, {0.03, 0.03, 0.03});
    rounded_rect(cr, b.x - 19, b.y - 19, 36, 36, 4, paint::bezel_light);
    rounded_rect(cr, b.x - 17, b.y - 17, 34, 34, 3, {0.15, 0.16, 0.16});
}

void start_panel(Canvas& c) {
    plate(c, paint::panel, 5);
    cairo_t* cr = c.cr();
    rect(cr, 92, 71, 67, 33, paint::bezel);
    lamp_dark(cr, 95, 74, 61, 27, {"АВТОМАТ", "ВКЛЮЧЕН"}, 7);
    // The lit buttons' dark glass: green for ЗАПУСК, red for СТОП, both
    // unlit until the module shows their lit pictures over them.
    const std::pair<Pt, Colour> buttons[] = {{{123.5, 229.5}, {0.05, 0.14, 0.07}}, {{205.5, 229.5}, {0.18, 0.05, 0.04}}};
    for (const auto& [b, glass] : buttons) {
        disc(cr, b, 29, paint::bezel);
        disc(cr, b, 24, glass);
        disc(cr, {b.x - 7, b.y - 8}, 6, {glass.r + 0.06, glass.g + 0.06, glass.b + 0.06});
    }
    // The levers' centre positions, which show when neither end picture does.
    toggle_horizontal(cr, {123, 174}, 1, 10, true);
    disc(cr, {123, 174}, 5, paint::metal);
    disc(cr, {48, 235}, 11, paint::metal_dark);
    disc(cr, {48, 235}, 5, paint::metal);
    window_button(cr);
}

void start_panel_labels(Canvas& c) {
    cairo_t* cr = c.cr();
    const Colour ink = paint::luminous;
    // Sized to read at the panel's own size, each clear of the lever or
    // button it names at either of its positions.
    text(cr, {126, 18}, "ПАНЕЛЬ ЗАПУСКА", 14, ink, Align::centre, true);
    text(cr, {68, 160}, "ЛЕВ.", 11, ink, Align::centre, true);
    text(cr, {180, 160}, "ПРАВ.", 11, ink, Align::centre, true);
    text(cr, {48, 183}, "ПРОКР.", 10, ink, Align::centre, true);
    text(cr, {48, 282}, "ЗАПУСК", 10, ink, Align::centre, true);
    text(cr, {123, 267}, "ЗАПУСК", 11, ink, Align::centre, true);
    text(cr, {205, 267}, "СТОП", 11, ink, Align::centre, true);
    // The window button's caption, and on its cap the panel it shows: a
    // plate with a row of dials.
    text(cr, {213.5, 105}, "ЩИТОК", 11, ink, Align::centre, true);
    text(cr, {213.5, 120}, "СИЛ. УСТ.", 10, ink, Align::centre, true);
    const Pt b = window_button_centre;
    frame(cr, b.x - 12, b.y - 8, 24, 16, 1.5, ink);
    for (double dx : {-6.0, 0.0, 6.0}) ring(cr, {b.x + dx, b.y - 1.5}, 1.6, 2.8, ink);
    line(cr, {b.x - 8, b.y + 4}, {b.x + 8, b.y + 4}, 1.5, ink);
}

void button_light(Canvas& c, Colour light, const std::string& label) {
    lamp_lit(c.cr(), 3, 3, 49, 49, light, {label}, 8, true);
}

void selector_lever(Canvas& c, bool right) {
    // Covers the centre lever painted on the panel.
    rect(c.cr(), 30, 0, 28, 20, paint::panel);
    toggle_horizontal(c.cr(), {44, 10}, 34, 9, right);
}

void mode_lever(Canvas& c, bool down) {
    rect(c.cr(), 0, 30, 22, 30, paint::panel);
    toggle(c.cr(), {11, 45}, 36, 9, !down);
}

// --- fire valves ------------------------------------------------------------

void valve_panel(Canvas& c) {
    plate(c, paint::panel, 4);
    text(c.cr(), {48.5, 78}, "ПОЖАРНЫЙ", 11, paint::marking, Align::centre, true, 80);
    text(c.cr(), {48.5, 91}, "КРАН", 11, paint::marking, Align::centre, true);
    text(c.cr(), {48.5, 107}, "ОТКР.", 11, paint::marking, Align::centre, true);
    text(c.cr(), {48.5, 212}, "ЗАКР.", 11, paint::marking, Align::centre, true);
}

void valve_switch(Canvas& c, bool up) { toggle(c.cr(), {48.5, 158}, 36, 14, up); }

void valve_guard(Canvas& c, bool open) {
    cairo_t* cr = c.cr();
    const Colour guard{0.78, 0.10, 0.08};
    rect(cr, 16, 58, 65, 8, paint::metal_dark);  // the hinge along the top
    if (open) {
        // Flipped up over the hinge: seen edge-on above it.
        rounded_rect(cr, 14, 6, 69, 50, 6, guard);
        rect(cr, 20, 12, 57, 4, {0.95, 0.55, 0.50});
    } else {
        rounded_rect(cr, 12, 62, 73, 150, 10, guard);
        rect(cr, 18, 70, 61, 6, {0.95, 0.55, 0.50});
        text(cr, {48.5, 140}, "ЗАКР.", 10, paint::marking, Align::centre, true);
    }
}

// --- stop cocks -------------------------------------------------------------

// The two stop cocks: each lever turns about its pivot between open (knob
// up) and closed (knob down). The words stand beside the knobs' two
// places, never under a knob or a lever at either of them.
struct StopLever {
    Pt pivot;
    double length;
};
constexpr StopLever left_stop{{95, 66}, 50}, right_stop{{160, 76}, 40};
constexpr double stop_lever_swing_deg = 35;

Pt stop_knob(const StopLever& lever, bool open) {
    const double a = (open ? -stop_lever_swing_deg : stop_lever_swing_deg) * M_PI / 180;
    return {lever.pivot.x - std::cos(a) * lever.length, lever.pivot.y + std::sin(a) * lever.length};
}

void stop_panel(Canvas& c) {
    plate(c, paint::panel, 0);
    cairo_t* cr = c.cr();
    rect(cr, 96, 0, 72, 17, paint::panel_dark);
    text(cr, {132, 9}, "ЗАКРЫТЬ", 11, paint::marking, Align::centre, true, 68);
    text(cr, {80, 22}, "ЛЕВ.", 12, paint::marking, Align::centre, true);
    text(cr, {150, 30}, "ПРАВ.", 12, paint::marking, Align::centre, true);
    const Pt open = stop_knob(left_stop, true), closed = stop_knob(left_stop, false);
    text(cr, {3, open.y}, "ОТКР.", 11, paint::marking, Align::left, true, 40);
    text(cr, {3, closed.y}, "ЗАКР.", 11, paint::marking, Align::left, true, 40);
}

void stop_lever(Canvas& c, const StopLever& lever, bool open) {
    cairo_t* cr = c.cr();
    const Pt tip = stop_knob(lever, open);
    line(cr, lever.pivot, tip, 8, paint::metal);
    disc(cr, tip, 8, paint::red);
    disc(cr, lever.pivot, 8, paint::metal_dark);
}

void variable_panel(Canvas& c) {
    fill_all(c, {0.06, 0.07, 0.06});
    frame(c.cr(), 0, 0, 120, 20, 1, paint::bezel_light);
}

}  // namespace

const PictureTable& powerplant_pictures() {
    static const PictureTable table{
        {4112, 46, 127, 8, P, breaker_plate},
        {4129, 46, 127, 8, P, lying_on(breaker_plate, [](Canvas& c) { breaker_lever(c, false, false); }), "off"},
        {4130, 46, 127, 8, P, lying_on(breaker_plate, [](Canvas& c) { breaker_lever(c, true, false); }), "on"},
        {4145, 46, 127, 8, P, lying_on([](Canvas& c) { breaker_plate(c); breaker_lever(c, false, false); },
                  [](Canvas& c) { breaker_lever(c, false, true); }), "off"},
        {4146, 46, 127, 8, P, lying_on([](Canvas& c) { breaker_plate(c); breaker_lever(c, true, false); },
                  [](Canvas& c) { breaker_lever(c, true, true); }), "on"},
        {4208, 226, 226, 8, P, instrument_case},
        {4224, 226, 226, 8, P, lying_on(instrument_case, gas_temperature_face)},
        {4240, 94, 10, 8, P, [](Canvas& c) { instrument_needle(c, {0, 5}, 6, ""); }},
        {4352, 226, 226, 8, P, lying_on(stacked({instrument_case, gas_temperature_face}), instrument_cover)},
        {4368, 226, 226, 8, P, instrument_case},
        {4384, 226, 226, 8, P, lying_on(instrument_case, rotor_pitch_face)},
        {4400, 145, 20, 8, P, [](Canvas& c) { instrument_needle(c, {51, 10}, 8, ""); }},
        {4416, 226, 226, 8, P, instrument_case},
        {4432, 226, 226, 8, P, lying_on(instrument_case, revolutions_face)},
        {4448, 126, 14, 8, P, [](Canvas& c) { revolution_needle(c, ""); }},
        {4464, 126, 14, 8, P, [](Canvas& c) { revolution_needle(c, "2"); }},
        {4480, 126, 14, 8, P, [](Canvas& c) { revolution_needle(c, "1"); }},
        {4496, 252, 288, 8, P, start_panel},
        {4608, 252, 288, 8, P, lying_on(start_panel, start_panel_labels)},
        {4624, 55, 55, 8, P, [](Canvas& c) { button_light(c, paint::green, "ЗАПУСК"); }, "lit"},
        {4640, 55, 55, 8, P, [](Canvas& c) { button_light(c, paint::red, "СТОП"); }, "lit"},
        {4656, 61, 27, 8, P, [](Canvas& c) {
             lamp_lit(c.cr(), 0, 0, 61, 27, paint::yellow, {"АВТОМАТ", "ВКЛЮЧЕН"}, 7);
         }, "lit"},
        {4672, 88, 20, 8, P, [](Canvas& c) { selector_lever(c, false); }, "left"},
        {4673, 88, 20, 8, P, [](Canvas& c) { selector_lever(c, true); }, "right"},
        {4688, 22, 89, 8, P, [](Canvas& c) { mode_lever(c, false); }, "up"},
        {4689, 22, 89, 8, P, [](Canvas& c) { mode_lever(c, true); }, "down"},
        {4704, 97, 226, 8, P, valve_panel},
        {4720, 97, 226, 8, P, lying_on(valve_panel, [](Canvas& c) { valve_switch(c, false); }), "closed"},
        {4721, 97, 226, 8, P, lying_on(valve_panel, [](Canvas& c) { valve_switch(c, true); }), "open"},
        {4736, 97, 226, 8, P, [](Canvas& c) { valve_guard(c, false); }, "guard closed"},
        {4737, 97, 226, 8, P, [](Canvas& c) { valve_guard(c, true); }, "guard open"},
        {4752, 168, 104, 8, P, stop_panel},
        {4864, 168, 104, 8, P, lying_on(stop_panel, [](Canvas& c) { stop_lever(c, left_stop, false); }), "closed"},
        {4865, 168, 104, 8, P, lying_on(stop_panel, [](Canvas& c) { stop_lever(c, left_stop, true); }), "open"},
        {4880, 168, 104, 8, P, lying_on(stop_panel, [](Canvas& c) { stop_lever(c, right_stop, false); }), "closed"},
        {4881, 168, 104, 8, P, lying_on(stop_panel, [](Canvas& c) { stop_lever(c, right_stop, true); }), "open"},
        {10640, 120, 20, 8, P, variable_panel},
    };
    return table;
}

}  // namespace art

namespace art {

const PreviewTable& powerplant_previews() {
    static const PreviewTable table{
        {"ITG-1K_L", 226, 226, {{4208, 0, 0}, {4224, 0, 0}},
         {{4240, 113, 113, 0, 5, turns_at_points(instrument_pivot, gas_temperature_points)}}, {{4352, 0, 0}}},
        {"USHV-1K", 226, 226, {{4368, 0, 0}, {4384, 0, 0}},
         {{4400, 113, 113, 51, 10, turns_at_points(instrument_pivot, rotor_pitch_points)}}, {}},
        {"ITE-2", 226, 226, {{4416, 0, 0}, {4432, 0, 0}},
         {{4480, 113, 113, 41, 12, turns_at_points(instrument_pivot, revolution_points)},
          // The second engine's needle at the other end of the dial, then beside the first.
          {4464, 113, 113, 41, 12, reversed(turns_at_points(instrument_pivot, revolution_points))}},
         {}},
        {"Panel_Zapuska", 252, 288,
         {{4496, 0, 0}, {4608, 0, 0}, {4624, 95, 201}, {4656, 95, 74}, {4672, 79, 164}, {4688, 37, 190}}, {}, {}},
        {"Fire_Kran1", 97, 226, {{4704, 0, 0}, {4721, 0, 0}, {4737, 0, 0}}, {}, {}},
    };
    return table;
}

// The generator finds this module's pictures by its folder's name.
const RegisterModuleArt registration("powerplant", {powerplant_pictures, powerplant_previews});

}  // namespace art
