// The calibration tables of the four-engine aircraft's gauges: for each
// value, the pixel of the gauge's background the needle tip points at. The
// needle records use them, and the module's artwork (art.cpp) lays the dial
// marks on the same points, so a scale and its needle cannot drift apart.
// The module's tests keep their own copy of the points on purpose: they
// check these.
#pragma once

#include "gauge/builders.h"

namespace jetgauges {

// "ITG_1_Eng1", gas temperature (degrees Celsius)
inline NONLINEARITY temperature_scale[] = {
    gauge::point(0, 91, 201),    gauge::point(200, 28, 150),   gauge::point(400, 28, 70),
    gauge::point(600, 91, 19),   gauge::point(800, 172, 39),   gauge::point(1000, 205, 119),
    gauge::point(1100, 196, 150),
};

}  // namespace jetgauges
