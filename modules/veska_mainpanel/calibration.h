// The calibration tables of the Veska main panel's instruments: for each
// value, the pixel of the gauge's background the needle tip points at. The
// needle records use them, and the module's artwork (art.cpp) lays the dial
// marks on the same points, so a scale and its needle cannot drift apart.
// The module's tests keep their own copy of the points on purpose: they
// check these.
#pragma once

#include "gauge/builders.h"

namespace veska {

// "Voltmetar_Akumulatora" and "Voltmetar_Generatora", volts
inline NONLINEARITY voltmeter_scale_v[] = {
    gauge::point(0, 51, 203),
    gauge::point(30, 205, 203),
};

// the three ammeters, amperes
inline NONLINEARITY ammeter_scale_a[] = {
    gauge::point(0, 19, 128),
    gauge::point(400, 227, 175),
};

// "Fuel", fuel quantity (litres)
inline NONLINEARITY fuel_scale_litres[] = {
    gauge::point(0, 173, 369),
    gauge::point(1000, 177, 93),
    gauge::point(2000, 436, 227),
};

// "Kut_Snosa", drift angle (degrees, left negative)
inline NONLINEARITY drift_scale_deg[] = {
    gauge::point(-40, 45, 334),
    gauge::point(0, 256, 28),
    gauge::point(40, 465, 234),
};

}  // namespace veska
