// The bench's built-in scenario: a short helicopter flight from cold and
// dark to shutdown, with the systems driven through the same key events
// the cockpit's switches send.
#include "bench/scenario.h"

namespace bench {

const std::string& default_flight_json() {
    static const std::string text = R"json({
  "name": "Default flight",
  "description": "Cold and dark, power on, engine start, hover, forward flight, a turn, descent and landing, shutdown.",
  "duration": 372,
  "clock": "09:30:00",
  "snapshots": [
    {"at": 3, "label": "Cold and dark"},
    {"at": 14, "label": "Power on"},
    {"at": 40, "label": "Engine start"},
    {"at": 105, "label": "Hover"},
    {"at": 175, "label": "Forward flight"},
    {"at": 205, "label": "Turn"},
    {"at": 270, "label": "Descent"},
    {"at": 330, "label": "Landed"},
    {"at": 370, "label": "Shutdown"}
  ],
  "events": [
    {"at": 0, "note": "Cold and dark on the pad, heading 045",
     "set": {"altitude_m": 150, "ground_elevation_m": 150, "kohlsman_inhg": 29.92, "heading_deg": 45,
             "latitude_deg": 45.8, "fuel_total_gal": 520, "fuel_feed_tank_gal": 40, "fuel_left_tank_gal": 90,
             "fuel_right_tank_gal": 90, "gear_down": 1, "load_factor_g": 1, "oil_temp_c": 15,
             "adf_frequency_bcd": 837, "adf_station_bearing_deg": 110, "angle_of_attack_deg": 0}},

    {"at": 5, "note": "Battery on", "click": ["powerplant!Battery_Switch", "veska_mainpanel!Acumulator_Switch"], "area": 0,
     "otherwise_key": "0x102C1"},
    {"at": 6, "set": {"avionics_master": 1}},
    {"at": 7, "click": "toral_mainpanel!Prekidac_Radio_Visinomjera", "area": 0, "note": "Radio altimeter on"},
    {"at": 8, "click": "powerplant!AZS_Zapusk", "area": 0, "note": "Start circuit breaker on"},
    {"at": 8.5, "click": "powerplant!AZS_USHV", "area": 0, "note": "Rotor pitch gauge breaker on"},
    {"at": 9, "click": "powerplant!AZS_KTA-5", "area": 0, "note": "Engine speed gauge breaker on"},
    {"at": 9.5, "click": "fuelsystem!AZS-SKES-2027", "area": 0, "note": "Fuel quantity gauge breaker on"},
    {"at": 9.8, "click": "fuelsystem!Kran-SKES-2027", "area": 1, "note": "Quantity selector to the total"},
    {"at": 10, "click": "fuelsystem!Switch_Center_Tank", "area": 0, "note": "Feed tank pump on"},
    {"at": 10.3, "click": "fuelsystem!Switch_Left_Tank", "area": 0, "note": "Left tank pump on"},
    {"at": 10.6, "click": "fuelsystem!Switch_Right_Tank", "area": 0, "note": "Right tank pump on"},
    {"at": 11, "click": "navcompass!ADF", "area": 10, "note": "Direction finder mode selector on"},
    {"at": 11.5, "click": "navcompass!COM_1", "area": 4, "note": "Communication radio on"},
    {"at": 12, "click": "navcompass!COM_1", "area": 1, "note": "Radio frequency up 1 MHz"},
    {"at": 12.5, "click": "navcompass!COM_1", "area": 3, "note": "Radio frequency up 50 kHz"},
    {"at": 12, "click": "veska_mainpanel!Panel_Radio-Kompasa", "area": 6, "note": "Radio compass channel 1 hundreds up"},
    {"at": 12.5, "click": "veska_mainpanel!Panel_Radio-Kompasa", "area": 8, "note": "Radio compass channel 1 tens up"},
    {"at": 13, "click": "veska_mainpanel!Panel_Radio-Kompasa", "area": 10, "note": "Radio compass channel 1 units up"},

    {"at": 13.5, "click": "powerplant!Fire_Kran1", "area": 1, "button": "right", "note": "Engine 1 fuel valve guard open"},
    {"at": 14, "click": "powerplant!Fire_Kran1", "area": 0, "note": "Engine 1 fuel valve open"},
    {"at": 14.5, "click": "powerplant!Fire_Kran2", "area": 1, "button": "right", "note": "Engine 2 fuel valve guard open"},
    {"at": 15, "click": "powerplant!Fire_Kran2", "area": 0, "note": "Engine 2 fuel valve open"},
    {"at": 15.3, "click": "powerplant!STOP_Kran", "area": 0, "note": "Engine 1 stop lever open"},
    {"at": 15.6, "click": "powerplant!STOP_Kran", "area": 1, "note": "Engine 2 stop lever open"},
    {"at": 16, "note": "Fuel on, both engines", "key": "0x101BF"},
    {"at": 16.5, "key": "0x101C4"},
    {"at": 17, "set": {"engine3_fuel_on": 1, "engine4_fuel_on": 1}},
    {"at": 18, "note": "Starter on", "click": "toral_mainpanel!Prekidac_Startera_Motora", "area": 0, "otherwise_key": "0x102B0"},
    {"at": 18, "set": {"engine3_starter_s": 40, "engine4_starter_s": 40}},
    {"at": 19, "click": "powerplant!Panel_Zapuska", "area": 7, "note": "Start mode: full start"},
    {"at": 19.5, "click": "powerplant!Panel_Zapuska", "area": 2, "note": "Engine selector: engine 1"},
    {"at": 20, "click": "powerplant!Panel_Zapuska", "area": 0, "note": "Start button"},
    {"at": 58, "click": "toral_mainpanel!Prekidac_Startera_Motora", "area": 0, "note": "Starter switch off"},
    {"at": 60, "note": "Generator 1 on", "click": ["powerplant!Gen1_Switch", "veska_mainpanel!Generator_1_Switch"], "area": 0,
     "otherwise_key": "0x1033B"},
    {"at": 61, "note": "Generator 2 on", "click": "powerplant!Gen2_Switch", "area": 0, "otherwise_key": "0x1033C"},

    {"at": 75, "note": "Collective up: lift-off", "ramp": {"collective": 0.45}, "over": 10},
    {"at": 85, "ramp": {"altitude_m": 162}, "over": 12},
    {"at": 85, "set": {"vertical_speed_ms": 1.0, "pitch_deg": 2}},
    {"at": 97, "note": "Hover at 12 m", "set": {"vertical_speed_ms": 0, "pitch_deg": 0}},
    {"at": 97, "ramp": {"engine2_lever": 0.6, "engine3_lever": 0.6, "engine4_lever": 0.6}, "over": 20},

    {"at": 110, "note": "Nose down: forward flight and climb", "ramp": {"pitch_deg": -6}, "over": 4},
    {"at": 110, "ramp": {"airspeed_kmh": 190, "forward_speed_kmh": 190}, "over": 50},
    {"at": 112, "ramp": {"collective": 0.7, "angle_of_attack_deg": 4}, "over": 10},
    {"at": 115, "ramp": {"altitude_m": 520}, "over": 60},
    {"at": 115, "set": {"vertical_speed_ms": 6}},
    {"at": 150, "ramp": {"pitch_deg": -2}, "over": 8},
    {"at": 175, "set": {"vertical_speed_ms": 0}},

    {"at": 185, "note": "Right turn to 135", "ramp": {"bank_deg": 25, "sideslip_deg": 1.5, "load_factor_g": 1.1}, "over": 4},
    {"at": 189, "ramp": {"heading_deg": 135}, "over": 30},
    {"at": 219, "ramp": {"bank_deg": 0, "sideslip_deg": 0, "load_factor_g": 1}, "over": 4},

    {"at": 230, "note": "Descent", "ramp": {"collective": 0.35, "angle_of_attack_deg": 1}, "over": 8},
    {"at": 232, "ramp": {"altitude_m": 165}, "over": 75},
    {"at": 232, "set": {"vertical_speed_ms": -4.5}},
    {"at": 240, "ramp": {"airspeed_kmh": 60, "forward_speed_kmh": 60}, "over": 55},
    {"at": 250, "note": "Airspeed indication freezes (pitot failure)", "failure": 6, "active": true},
    {"at": 262, "failure": 6, "active": false, "note": "Pitot failure cleared"},

    {"at": 300, "note": "Flare and landing", "ramp": {"pitch_deg": 6, "airspeed_kmh": 0, "forward_speed_kmh": 0}, "over": 12},
    {"at": 307, "set": {"vertical_speed_ms": -1.5}},
    {"at": 307, "ramp": {"altitude_m": 150}, "over": 10},
    {"at": 317, "set": {"vertical_speed_ms": 0}},
    {"at": 317, "ramp": {"pitch_deg": 0, "collective": 0, "engine2_lever": 0, "engine3_lever": 0, "engine4_lever": 0}, "over": 6},

    {"at": 335, "note": "Engine 1 stop lever closed", "click": "powerplant!STOP_Kran", "area": 0, "otherwise_key": "0x101C3"},
    {"at": 335.5, "note": "Engine 2 stop lever closed", "click": "powerplant!STOP_Kran", "area": 1, "otherwise_key": "0x101C8"},
    {"at": 336, "set": {"engine3_fuel_on": 0, "engine4_fuel_on": 0}},
    {"at": 360, "note": "Generator 1 off", "click": ["powerplant!Gen1_Switch", "veska_mainpanel!Generator_1_Switch"], "area": 0,
     "otherwise_key": "0x1033B"},
    {"at": 360.5, "note": "Generator 2 off", "click": "powerplant!Gen2_Switch", "area": 0, "otherwise_key": "0x1033C"},
    {"at": 362, "note": "Battery off", "click": ["powerplant!Battery_Switch", "veska_mainpanel!Acumulator_Switch"], "area": 0,
     "otherwise_key": "0x102C1"}
  ]
})json";
    return text;
}

}  // namespace bench
