// The calibration tables of the Toral main panel's instruments: for each
// value, the pixel of the gauge's background the needle tip points at. The
// needle records use them, and the module's artwork (art.cpp) lays the dial
// marks on the same points, so a scale and its needle cannot drift apart.
// The module's tests keep their own copy of the points on purpose: they
// check these.
#pragma once

#include "gauge/builders.h"

namespace toral {

// "Brzinomjer", airspeed (km/h)
inline NONLINEARITY airspeed_scale[] = {
    gauge::point(0, 125, 28),
    gauge::point(250, 121, 210),
    gauge::point(450, 105, 27),
};

// "Variometar", vertical speed (m/s); both ends meet at one mark
inline NONLINEARITY vertical_speed_scale[] = {
    gauge::point(-30, 210, 113), gauge::point(-20, 184, 171), gauge::point(-10, 97, 204),
    gauge::point(-5, 44, 176),   gauge::point(0, 26, 114),    gauge::point(5, 53, 52),
    gauge::point(10, 110, 22),   gauge::point(20, 195, 54),   gauge::point(30, 210, 113),
};

// "Visinomjer", the reference pressure dial (mm Hg)
inline NONLINEARITY pressure_dial_scale[] = {
    gauge::point(715, 130, 220),
    gauge::point(760, 228, 122),
    gauge::point(805, 130, 24),
};

// "Radio_Visinomjer", height above the ground (m)
inline NONLINEARITY radio_altitude_scale[] = {
    gauge::point(0, 188, 45),    gauge::point(10, 258, 63),   gauge::point(20, 309, 116),
    gauge::point(30, 325, 185),  gauge::point(40, 302, 251),  gauge::point(50, 249, 295),
    gauge::point(100, 180, 303), gauge::point(150, 116, 275), gauge::point(200, 73, 217),
    gauge::point(250, 66, 147),  gauge::point(300, 98, 87),
};

// "Brojac_Okretaja_Motora", both engine needles (percent)
inline NONLINEARITY engine_speed_scale[] = {
    gauge::point(0, 184, 54),  gauge::point(20, 199, 147), gauge::point(40, 121, 199),
    gauge::point(60, 38, 157), gauge::point(80, 35, 65),   gauge::point(100, 116, 22),
};

// "Brojac_Okretaja_Rotora", the rotor needle (percent), on the same dial face
inline NONLINEARITY rotor_speed_scale[] = {
    gauge::point(0, 184, 54),  gauge::point(20, 199, 147), gauge::point(40, 121, 199),
    gauge::point(60, 38, 157), gauge::point(80, 35, 65),   gauge::point(100, 116, 22),
};

// "Napadni_Kut_Rotora", blade pitch (degrees)
inline NONLINEARITY pitch_scale[] = {
    gauge::point(1, 39, 145),
    gauge::point(15, 233, 140),
};

// "Indikator_Malih_Brzina", the vertical speed needle (m/s)
inline NONLINEARITY low_speed_vertical_speed_scale[] = {
    gauge::point(-10, 135, 409), gauge::point(-5, 91, 356), gauge::point(0, 67, 291),
    gauge::point(5, 66, 221),    gauge::point(10, 88, 155),
};

// "Kutna_Brzina_Skretanja", rate of turn
inline NONLINEARITY turn_scale[] = {
    gauge::point(-45, 132, 128),
    gauge::point(0, 259, 101),
    gauge::point(45, 382, 132),
};

// "Fuel", fuel quantity (litres)
inline NONLINEARITY fuel_scale[] = {
    gauge::point(0, 36, 162),     gauge::point(400, 64, 70),    gauge::point(800, 106, 49),
    gauge::point(1200, 141, 47),  gauge::point(1600, 170, 54),  gauge::point(2000, 194, 70),
    gauge::point(2400, 216, 99),
};

}  // namespace toral
