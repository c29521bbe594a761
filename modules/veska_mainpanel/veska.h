// The Veska helicopter's main instrument panel: the gauge headers Linkage
// lists and the module state that more than one gauge reads.
#pragma once

#include <cstdint>

#include "gauge/gauge.h"

namespace veska {

namespace token = gauge::token;
namespace key = gauge::key;
namespace image = gauge::image;

// --- gauge headers, in Linkage order ---
extern GAUGEHDR attitude_gauge;              // "Umjetni_Horizont_Mali"
extern GAUGEHDR temperature_gauge;           // "Temperature"
extern GAUGEHDR compass_gauge;               // "Kompas"
extern GAUGEHDR radio_compass_panel_gauge;   // "Panel_Radio-Kompasa"
extern GAUGEHDR battery_voltmeter_gauge;     // "Voltmetar_Akumulatora"
extern GAUGEHDR generator_voltmeter_gauge;   // "Voltmetar_Generatora"
extern GAUGEHDR battery_ammeter_gauge;       // "Ampermetar_Akumulatora"
extern GAUGEHDR generator_1_ammeter_gauge;   // "Ampermetar_Generatora_1"
extern GAUGEHDR generator_2_ammeter_gauge;   // "Ampermetar_Generatora_2"
extern GAUGEHDR electrical_panel_gauge;      // "Electrical_Panel"
extern GAUGEHDR battery_switch_gauge;        // "Acumulator_Switch"
extern GAUGEHDR generator_1_switch_gauge;    // "Generator_1_Switch"
extern GAUGEHDR fuel_gauge;                  // "Fuel"
extern GAUGEHDR drift_angle_gauge;           // "Kut_Snosa"

// The state the compass and the radio-compass panel share.
struct ModuleState {
    // The direction-finder frequency word (one decimal digit per four bits)
    // each channel display last read; the compass's channel switch tunes the
    // direction finder to the selected channel's preset.
    std::uint32_t channel_1_preset = 0;
    std::uint32_t channel_2_preset = 0;
};
extern ModuleState shared;

// Switching mode of the panel's knob, label and lever icons, handed to the
// host as is.
inline constexpr std::uint32_t switch_icon_mode = 3;

}  // namespace veska
