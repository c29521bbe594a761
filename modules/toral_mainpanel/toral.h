// The Toral helicopter's main instrument panel: the gauge headers Linkage
// lists and the module state that more than one instrument reads.
#pragma once

#include "gauge/gauge.h"

namespace toral {

namespace token = gauge::token;
namespace key = gauge::key;
namespace image = gauge::image;

// --- gauge headers, in Linkage order ---
extern GAUGEHDR instrument_panel_gauge;        // "Instrumentalna_Tabla"
extern GAUGEHDR start_panel_gauge;             // "Panel_Startera"
extern GAUGEHDR attitude_gauge;                // "Umjetni_Horizont"
extern GAUGEHDR airspeed_gauge;                // "Brzinomjer"
extern GAUGEHDR vertical_speed_gauge;          // "Variometar"
extern GAUGEHDR altimeter_gauge;               // "Visinomjer"
extern GAUGEHDR radio_altimeter_gauge;         // "Radio_Visinomjer"
extern GAUGEHDR radio_altimeter_switch_gauge;  // "Prekidac_Radio_Visinomjera"
extern GAUGEHDR engine_tachometer_gauge;       // "Brojac_Okretaja_Motora"
extern GAUGEHDR rotor_tachometer_gauge;        // "Brojac_Okretaja_Rotora"
extern GAUGEHDR engine_select_gauge;           // "Prekidac_Odabira_Motora"
extern GAUGEHDR start_mode_switch_gauge;       // "Prekidac_Zapusk_Prokrut"
extern GAUGEHDR starter_switch_gauge;          // "Prekidac_Startera_Motora"
extern GAUGEHDR rotor_pitch_gauge;             // "Napadni_Kut_Rotora"
extern GAUGEHDR low_speed_gauge;               // "Indikator_Malih_Brzina"
extern GAUGEHDR turn_indicator_gauge;          // "Kutna_Brzina_Skretanja"
extern GAUGEHDR compass_gauge;                 // "Kompas"
extern GAUGEHDR fuel_gauge;                    // "Fuel"
extern GAUGEHDR clock_gauge;                   // "Clock"

// The values two instruments compute and others reuse: the turn
// indicator's pendulum shows the attitude indicator's sideslip, the
// low-speed indicator's forward bar gates on the airspeed.
struct ModuleState {
    // Sideslip deflection of the attitude indicator's pendulum, degrees.
    FLOAT64 horizon_sideslip = 0;
    // Airspeed in km/h, 0 to 450, as the airspeed indicator last showed it.
    FLOAT64 indicated_airspeed_kmh = 0;
};
extern ModuleState shared;

// Switching mode of the panel's lever switch icons, handed to the host as is.
inline constexpr std::uint32_t switch_icon_mode = 3;

}  // namespace toral
