// The Toral's power plant: engine start panel, engine instruments, fuel
// valves, stop levers and electrical switches. The gauge headers Linkage
// lists, and the module state that more than one instrument reads.
#pragma once

#include <cstdint>

#include "gauge/gauge.h"

namespace powerplant {

namespace token = gauge::token;
namespace key = gauge::key;
namespace image = gauge::image;

// --- gauge headers, in Linkage order ---
extern GAUGEHDR gas_temperature_left_gauge;   // "ITG-1K_L"
extern GAUGEHDR gas_temperature_right_gauge;  // "ITG-1K_R"
extern GAUGEHDR rotor_pitch_gauge;            // "USHV-1K"
extern GAUGEHDR rotor_pitch_breaker_gauge;    // "AZS_USHV"
extern GAUGEHDR single_revolutions_gauge;     // "ITE-1"
extern GAUGEHDR twin_revolutions_gauge;       // "ITE-2"
extern GAUGEHDR supply_display_gauge;         // "Show_Var"
extern GAUGEHDR start_breaker_gauge;          // "AZS_Zapusk"
extern GAUGEHDR fire_valve_1_gauge;           // "Fire_Kran1"
extern GAUGEHDR fire_valve_2_gauge;           // "Fire_Kran2"
extern GAUGEHDR start_panel_gauge;            // "Panel_Zapuska"
extern GAUGEHDR stop_levers_gauge;            // "STOP_Kran"
extern GAUGEHDR battery_switch_gauge;         // "Battery_Switch"
extern GAUGEHDR generator_1_switch_gauge;     // "Gen1_Switch"
extern GAUGEHDR generator_2_switch_gauge;     // "Gen2_Switch"
extern GAUGEHDR revolutions_breaker_gauge;    // "AZS_KTA-5"

// Every gauge of the module runs through the first gauge's lifecycle.
inline constexpr gauge::LifecycleRoutines lifecycle = gauge::shared_lifecycle_routines<&gas_temperature_left_gauge>();

// The state the gauges share: the start panel owns it, the engine
// instruments and the stop levers read it.
struct ModuleState {
    // 1 when the electrical supply is up, as the AUTOMATIC ON light's last
    // update found it.
    std::int32_t supply_on = 0;
    // A start sequence is running.
    std::int32_t start_running = 0;
    // Start-mode switch: 1 full start, 0 short cycle, -1 centre.
    FLOAT64 start_mode_switch = -1;
};
extern ModuleState shared;
inline constexpr FLOAT64 full_start_mode = 1;

// --- switch sounds ---
struct sound_record;
extern sound_record switch_click_sound;  // switches, breakers, buttons
extern sound_record cover_open_sound;    // a valve guard opening
extern sound_record cover_close_sound;   // a valve guard closing, the stop levers
void play_sound(sound_record& sound);
// Loads the three sounds from the module's resources, and releases them.
void load_switch_sounds(std::uint32_t module_handle);
void release_switch_sounds();

}  // namespace powerplant
