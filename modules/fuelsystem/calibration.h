// The calibration tables of the fuel system's quantity indicator: for each
// value, the pixel of the gauge's background the needle tip points at. The
// needle records use them, and the module's artwork (art.cpp) lays the dial
// marks on the same points, so a scale and its needle cannot drift apart.
// The module's tests keep their own copy of the points on purpose: they
// check these.
#pragma once

#include "gauge/builders.h"

namespace fuelsystem {

// "SKES-2027", the needle of the three tanks' total (litres)
inline NONLINEARITY total_scale[] = {
    gauge::point(-10, 51, 197),   gauge::point(0, 47, 182),     gauge::point(200, 54, 141),
    gauge::point(400, 87, 94),    gauge::point(600, 118, 82),   gauge::point(1000, 178, 80),
    gauge::point(1200, 201, 89),  gauge::point(1400, 217, 99),  gauge::point(1600, 229, 112),
    gauge::point(1800, 239, 128), gauge::point(2000, 246, 142), gauge::point(2500, 250, 169),
    gauge::point(3000, 251, 182),
};

// "SKES-2027", the needle of the selected tank (litres)
inline NONLINEARITY tank_scale[] = {
    gauge::point(-10, 51, 197), gauge::point(0, 47, 182),   gauge::point(100, 53, 151),
    gauge::point(200, 76, 108), gauge::point(300, 100, 90), gauge::point(400, 124, 81),
    gauge::point(500, 146, 77), gauge::point(600, 170, 79), gauge::point(700, 189, 85),
    gauge::point(800, 205, 93), gauge::point(900, 215, 100), gauge::point(1000, 226, 110),
};

}  // namespace fuelsystem
