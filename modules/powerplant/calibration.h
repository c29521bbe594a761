// The calibration tables of the Toral power plant's instruments: for each
// value, the pixel of the gauge's background the needle tip points at. The
// needle records use them, and the module's artwork (art.cpp) lays the dial
// marks on the same points, so a scale and its needle cannot drift apart.
// The module's tests keep their own copy of the points on purpose: they
// check these.
#pragma once

#include "gauge/builders.h"

namespace powerplant {

// "ITG-1K_L" and "ITG-1K_R", gas temperature (degrees Celsius)
inline NONLINEARITY gas_temperature_dial[] = {
    gauge::point(0, 28, 160),   gauge::point(200, 24, 153),  gauge::point(300, 18, 110),
    gauge::point(400, 24, 80),  gauge::point(500, 54, 34),   gauge::point(600, 72, 18),
    gauge::point(700, 135, 18), gauge::point(800, 174, 38),  gauge::point(900, 202, 78),
    gauge::point(1000, 208, 120), gauge::point(1100, 202, 154),
};

// "USHV-1K", rotor blade pitch (the scale's own units, 0 to 1)
inline NONLINEARITY rotor_pitch_dial[] = {
    gauge::point(0.0, 20, 132),  gauge::point(0.2, 29, 70),   gauge::point(0.33, 56, 35),
    gauge::point(0.47, 76, 20),  gauge::point(0.6, 131, 20),  gauge::point(0.73, 169, 38),
    gauge::point(0.87, 198, 71), gauge::point(1.0, 207, 131),
};

// "ITE-1" and "ITE-2", revolutions (percent)
inline NONLINEARITY revolutions_dial[] = {
    gauge::point(0, 174, 52),  gauge::point(10, 199, 94), gauge::point(20, 196, 142), gauge::point(40, 124, 200),
    gauge::point(60, 40, 163), gauge::point(70, 24, 119), gauge::point(80, 33, 72),   gauge::point(90, 66, 38),
    gauge::point(95, 88, 26),  gauge::point(100, 113, 22), gauge::point(110, 158, 36),
};

}  // namespace powerplant
