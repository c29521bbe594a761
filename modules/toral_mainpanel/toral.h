// The Toral helicopter's main instrument panel: the gauge headers Linkage
// lists and the module state that more than one instrument reads.
#pragma once

#include "gauge/abi.h"
#include "gauge/builders.h"
#include "gauge/helpers.h"
#include "gauge/module.h"

namespace toral {

// --- gauge headers, in Linkage order ---
extern GAUGEHDR instrument_panel_gauge;    // "Instrumentalna_Tabla"
extern GAUGEHDR attitude_gauge;            // "Umjetni_Horizont"
extern GAUGEHDR airspeed_gauge;            // "Brzinomjer"
extern GAUGEHDR vertical_speed_gauge;      // "Variometar"
extern GAUGEHDR altimeter_gauge;           // "Visinomjer"

// --- state shared between instruments ---
// Sideslip deflection of the attitude indicator's pendulum, degrees.
extern FLOAT64 horizon_sideslip;
// Airspeed in km/h, 0 to 450, as the airspeed indicator last showed it.
extern FLOAT64 indicated_airspeed_kmh;

// Every element of this panel: drawn with transparency, erased before
// redraw, lit by the panel lights at night.
inline constexpr std::uint32_t panel_image = IMAGE_USE_TRANSPARENCY | IMAGE_USE_ERASE | IMAGE_USE_LUMINOUS;

}  // namespace toral
