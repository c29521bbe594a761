// The bench's built-in flights. Signs are the simulator's: bank positive
// with the left wing down (a right bank is negative), pitch positive with
// the nose down (a climb attitude is negative), headings clockwise from
// north, vertical speed positive climbing.
#include "bench/default_flight.h"

#include <algorithm>

namespace bench {

namespace {

// Cold and dark on the pad to shutdown: start, hover, transition, cruise,
// turns both ways, descent, landing; each failure the instruments know,
// one at a time.
const char* const helicopter_flight = R"json({
  "name": "Helicopter flight",
  "description": "Cold and dark, power on, engine start, hover, transition, cruise, right and left turns, failures, descent, landing, shutdown.",
  "duration": 430,
  "clock": "09:30:00",
  "snapshots": [
    {"at": 3, "label": "Cold and dark"},
    {"at": 14, "label": "Power on"},
    {"at": 40, "label": "Engine start"},
    {"at": 105, "label": "Hover"},
    {"at": 122, "label": "Transition"},
    {"at": 180, "label": "Cruise"},
    {"at": 205, "label": "Right turn"},
    {"at": 235, "label": "Left turn"},
    {"at": 255, "label": "Pitot failure (airspeed and vertical speed frozen)"},
    {"at": 268, "label": "Tachometer failure (engine and rotor pitch readings at zero)"},
    {"at": 277, "label": "Attitude indicator failure"},
    {"at": 320, "label": "Descent"},
    {"at": 385, "label": "Landed"},
    {"at": 428, "label": "Shutdown"}
  ],
  "events": [
    {"at": 0, "note": "Cold and dark on the pad, heading 045",
     "set": {"rotorcraft": 1, "altitude_m": 150, "ground_elevation_m": 150, "kohlsman_inhg": 29.92, "heading_deg": 45,
             "latitude_deg": 45.8, "fuel_feed_tank_gal": 100, "fuel_left_tank_gal": 210, "fuel_right_tank_gal": 210,
             "gear_down": 1, "load_factor_g": 1, "oil_temp_c": 15, "adf_frequency_khz": 345,
             "adf_station_bearing_deg": 110, "angle_of_attack_deg": 0}},

    {"at": 5, "note": "Battery on", "click": ["powerplant!Battery_Switch", "veska_mainpanel!Acumulator_Switch"], "area": 0,
     "otherwise_key": "0x102C1"},
    {"at": 6, "set": {"avionics_master": 1}},
    {"at": 7, "click": "toral_mainpanel!Prekidac_Radio_Visinomjera", "area": 0, "note": "Radio altimeter on"},
    {"at": 8, "click": "powerplant!AZS_Zapusk", "area": 0, "note": "Start circuit breaker on"},
    {"at": 8.5, "click": "powerplant!AZS_USHV", "area": 0, "note": "Rotor pitch gauge breaker on"},
    {"at": 9, "click": "powerplant!AZS_KTA-5", "area": 0, "note": "Engine speed gauge breaker on"},
    {"at": 10.0, "click": "veska_mainpanel!Panel_Radio-Kompasa", "area": 6, "note": "Radio compass channel 1 to the beacon's 345 kHz"},
    {"at": 10.2, "click": "veska_mainpanel!Panel_Radio-Kompasa", "area": 6},
    {"at": 10.4, "click": "veska_mainpanel!Panel_Radio-Kompasa", "area": 6},
    {"at": 10.6, "click": "veska_mainpanel!Panel_Radio-Kompasa", "area": 8},
    {"at": 10.8, "click": "veska_mainpanel!Panel_Radio-Kompasa", "area": 8},
    {"at": 11.0, "click": "veska_mainpanel!Panel_Radio-Kompasa", "area": 8},
    {"at": 11.2, "click": "veska_mainpanel!Panel_Radio-Kompasa", "area": 8},
    {"at": 11.4, "click": "veska_mainpanel!Panel_Radio-Kompasa", "area": 10},
    {"at": 11.6, "click": "veska_mainpanel!Panel_Radio-Kompasa", "area": 10},
    {"at": 11.8, "click": "veska_mainpanel!Panel_Radio-Kompasa", "area": 10},
    {"at": 12.0, "click": "veska_mainpanel!Panel_Radio-Kompasa", "area": 10},
    {"at": 12.2, "click": "veska_mainpanel!Panel_Radio-Kompasa", "area": 10},

    {"at": 13.5, "click": "powerplant!Fire_Kran1", "area": 1, "button": "right", "note": "Engine 1 fuel valve guard open"},
    {"at": 14, "click": "powerplant!Fire_Kran1", "area": 0, "note": "Engine 1 fuel valve open"},
    {"at": 14.5, "click": "powerplant!Fire_Kran2", "area": 1, "button": "right", "note": "Engine 2 fuel valve guard open"},
    {"at": 15, "click": "powerplant!Fire_Kran2", "area": 0, "note": "Engine 2 fuel valve open"},
    {"at": 15.3, "click": "powerplant!STOP_Kran", "area": 0, "note": "Engine 1 stop lever open"},
    {"at": 15.6, "click": "powerplant!STOP_Kran", "area": 1, "note": "Engine 2 stop lever open"},
    {"at": 16, "note": "Fuel on, both engines", "key": "0x101BF"},
    {"at": 16.5, "key": "0x101C4"},
    {"at": 18, "note": "Starter on", "click": "toral_mainpanel!Prekidac_Startera_Motora", "area": 0, "otherwise_key": "0x102B0"},
    {"at": 19, "click": "powerplant!Panel_Zapuska", "area": 7, "note": "Start mode: full start"},
    {"at": 19.5, "click": "powerplant!Panel_Zapuska", "area": 2, "note": "Engine selector: engine 1"},
    {"at": 20, "click": "powerplant!Panel_Zapuska", "area": 0, "note": "Start button"},
    {"at": 58, "click": "toral_mainpanel!Prekidac_Startera_Motora", "area": 0, "note": "Starter switch off"},
    {"at": 60, "note": "Generator 1 on", "click": ["powerplant!Gen1_Switch", "veska_mainpanel!Generator_1_Switch"], "area": 0,
     "otherwise_key": "0x1033B"},
    {"at": 61, "note": "Generator 2 on", "click": "powerplant!Gen2_Switch", "area": 0, "otherwise_key": "0x1033C"},

    {"at": 75, "note": "Collective up: lift-off", "ramp": {"collective": 0.45}, "over": 10},
    {"at": 85, "ramp": {"altitude_m": 162}, "over": 12},
    {"at": 85, "set": {"vertical_speed_ms": 1.0, "pitch_deg": -2}},
    {"at": 97, "note": "Hover at 12 m", "set": {"vertical_speed_ms": 0, "pitch_deg": 0}},

    {"at": 110, "note": "Nose down: transition to forward flight", "ramp": {"pitch_deg": 6}, "over": 4},
    {"at": 110, "ramp": {"airspeed_kmh": 100, "forward_speed_kmh": 100}, "over": 15},
    {"at": 112, "ramp": {"collective": 0.7, "angle_of_attack_deg": 4}, "over": 10},
    {"at": 125, "note": "Climb to cruise", "ramp": {"airspeed_kmh": 200, "forward_speed_kmh": 200}, "over": 30},
    {"at": 125, "ramp": {"altitude_m": 520}, "over": 50},
    {"at": 125, "set": {"vertical_speed_ms": 7.4}},
    {"at": 150, "ramp": {"pitch_deg": 2}, "over": 8},
    {"at": 175, "note": "Level cruise", "set": {"vertical_speed_ms": 0}},

    {"at": 185, "note": "Right turn to 135", "ramp": {"bank_deg": -25, "sideslip_deg": 1.5, "load_factor_g": 1.1}, "over": 4},
    {"at": 189, "ramp": {"heading_deg": 135}, "over": 30},
    {"at": 219, "ramp": {"bank_deg": 0, "sideslip_deg": 0, "load_factor_g": 1}, "over": 4},
    {"at": 225, "note": "Left turn to 090", "ramp": {"bank_deg": 20, "sideslip_deg": -1.0, "load_factor_g": 1.06}, "over": 4},
    {"at": 229, "ramp": {"heading_deg": 90}, "over": 15},
    {"at": 244, "ramp": {"bank_deg": 0, "sideslip_deg": 0, "load_factor_g": 1}, "over": 4},

    {"at": 250, "note": "Pitot failure: airspeed and vertical speed freeze", "failure": 6, "active": true},
    {"at": 251, "ramp": {"airspeed_kmh": 180}, "over": 6},
    {"at": 262, "failure": 6, "active": false, "note": "Pitot failure cleared"},
    {"at": 265, "note": "Tachometer failure", "failure": 20, "active": true},
    {"at": 271, "failure": 20, "active": false, "note": "Tachometer failure cleared"},
    {"at": 274, "note": "Attitude indicator failure", "failure": 8, "active": true},
    {"at": 280, "failure": 8, "active": false, "note": "Attitude indicator failure cleared"},

    {"at": 285, "note": "Descent", "ramp": {"collective": 0.35, "angle_of_attack_deg": 1, "pitch_deg": 0}, "over": 8},
    {"at": 287, "ramp": {"altitude_m": 165}, "over": 70},
    {"at": 287, "set": {"vertical_speed_ms": -5.1}},
    {"at": 295, "ramp": {"airspeed_kmh": 60, "forward_speed_kmh": 60}, "over": 55},

    {"at": 357, "note": "Flare and landing", "ramp": {"pitch_deg": -6, "airspeed_kmh": 0, "forward_speed_kmh": 0}, "over": 12},
    {"at": 357, "set": {"vertical_speed_ms": -1.5}},
    {"at": 357, "ramp": {"altitude_m": 150}, "over": 10},
    {"at": 367, "set": {"vertical_speed_ms": 0}},
    {"at": 369, "ramp": {"pitch_deg": 0, "collective": 0}, "over": 6},

    {"at": 390, "note": "Engine 1 stop lever closed", "click": "powerplant!STOP_Kran", "area": 0, "otherwise_key": "0x101C3"},
    {"at": 390.5, "note": "Engine 2 stop lever closed", "click": "powerplant!STOP_Kran", "area": 1, "otherwise_key": "0x101C8"},
    {"at": 415, "note": "Generator 1 off", "click": ["powerplant!Gen1_Switch", "veska_mainpanel!Generator_1_Switch"], "area": 0,
     "otherwise_key": "0x1033B"},
    {"at": 415.5, "note": "Generator 2 off", "click": "powerplant!Gen2_Switch", "area": 0, "otherwise_key": "0x1033C"},
    {"at": 417, "note": "Battery off", "click": ["powerplant!Battery_Switch", "veska_mainpanel!Acumulator_Switch"], "area": 0,
     "otherwise_key": "0x102C1"}
  ]
})json";

// The four-engine jet: start, taxi, take-off, climb, cruise, a right turn,
// descent, landing. Its instruments list no failures.
const char* const jet_flight = R"json({
  "name": "Jet flight",
  "description": "Power on, four engines started, taxi, take-off, climb, cruise, a right turn, descent, approach and landing.",
  "duration": 540,
  "clock": "14:10:00",
  "snapshots": [
    {"at": 3, "label": "Parked, power on"},
    {"at": 50, "label": "Engines started"},
    {"at": 75, "label": "Taxi"},
    {"at": 112, "label": "Take-off roll"},
    {"at": 122, "label": "Lift-off"},
    {"at": 170, "label": "Climb"},
    {"at": 270, "label": "Cruise"},
    {"at": 300, "label": "Right turn"},
    {"at": 380, "label": "Descent"},
    {"at": 470, "label": "Approach, gear down"},
    {"at": 510, "label": "Touchdown"},
    {"at": 535, "label": "Landed"}
  ],
  "events": [
    {"at": 0, "note": "Parked, heading 270, battery on",
     "set": {"rotorcraft": 0, "battery_master": 1, "avionics_master": 1, "altitude_m": 100, "ground_elevation_m": 100,
             "kohlsman_inhg": 29.92, "heading_deg": 270, "latitude_deg": 50.1, "gear_down": 1, "load_factor_g": 1,
             "fuel_feed_tank_gal": 2000, "fuel_left_tank_gal": 3000, "fuel_right_tank_gal": 3000, "oil_temp_c": 15,
             "angle_of_attack_deg": 0, "adf_frequency_khz": 415, "adf_station_bearing_deg": 30}},
    {"at": 5, "note": "Fuel on, all engines", "key": "0x101BF"},
    {"at": 5.2, "key": "0x101C4"},
    {"at": 5.4, "set": {"engine3_fuel_on": 1, "engine4_fuel_on": 1}},
    {"at": 6, "note": "Starters engaged", "key": "0x102B0"},
    {"at": 6, "set": {"engine3_starter_s": 40, "engine4_starter_s": 40}},
    {"at": 48, "note": "Generators on", "key": "0x1033B"},
    {"at": 48.5, "key": "0x1033C"},

    {"at": 60, "note": "Taxi out, turning onto the runway heading 300",
     "ramp": {"collective": 0.15, "engine2_lever": 0.15, "engine3_lever": 0.15, "engine4_lever": 0.15, "forward_speed_kmh": 30,
              "airspeed_kmh": 30}, "over": 6},
    {"at": 66, "ramp": {"heading_deg": 300}, "over": 20},
    {"at": 88, "ramp": {"forward_speed_kmh": 0, "airspeed_kmh": 0}, "over": 4},

    {"at": 95, "note": "Take-off thrust", "ramp": {"collective": 1, "engine2_lever": 1, "engine3_lever": 1, "engine4_lever": 1}, "over": 5},
    {"at": 98, "ramp": {"airspeed_kmh": 290, "forward_speed_kmh": 290}, "over": 20},
    {"at": 116, "note": "Rotate and lift off", "ramp": {"pitch_deg": -8, "angle_of_attack_deg": 8, "load_factor_g": 1.2}, "over": 3},
    {"at": 119, "set": {"vertical_speed_ms": 18.5}},
    {"at": 119, "ramp": {"altitude_m": 2500, "load_factor_g": 1}, "over": 130},
    {"at": 125, "note": "Gear up", "ramp": {"gear_down": 0}, "over": 8},

    {"at": 135, "note": "Climb thrust", "ramp": {"collective": 0.9, "engine2_lever": 0.9, "engine3_lever": 0.9, "engine4_lever": 0.9,
                                               "airspeed_kmh": 480, "forward_speed_kmh": 480, "pitch_deg": -6, "angle_of_attack_deg": 5}, "over": 30},
    {"at": 249, "note": "Level cruise", "set": {"vertical_speed_ms": 0}},
    {"at": 250, "ramp": {"pitch_deg": -2, "angle_of_attack_deg": 3}, "over": 10},
    {"at": 250, "ramp": {"collective": 0.75, "engine2_lever": 0.75, "engine3_lever": 0.75, "engine4_lever": 0.75,
                         "airspeed_kmh": 600, "forward_speed_kmh": 600}, "over": 15},

    {"at": 280, "note": "Right turn to 030", "ramp": {"bank_deg": -30, "sideslip_deg": 1, "load_factor_g": 1.15}, "over": 4},
    {"at": 284, "ramp": {"heading_deg": 390}, "over": 36},
    {"at": 320, "ramp": {"bank_deg": 0, "sideslip_deg": 0, "load_factor_g": 1}, "over": 4},

    {"at": 360, "note": "Descent", "ramp": {"collective": 0.3, "engine2_lever": 0.3, "engine3_lever": 0.3, "engine4_lever": 0.3,
                                          "pitch_deg": 2, "angle_of_attack_deg": 2, "airspeed_kmh": 380, "forward_speed_kmh": 380}, "over": 10},
    {"at": 362, "set": {"vertical_speed_ms": -20}},
    {"at": 362, "ramp": {"altitude_m": 400}, "over": 105},
    {"at": 460, "note": "Gear down", "ramp": {"gear_down": 1}, "over": 8},
    {"at": 467, "note": "Final approach", "set": {"vertical_speed_ms": -4}},
    {"at": 467, "ramp": {"altitude_m": 100, "airspeed_kmh": 270, "forward_speed_kmh": 270, "pitch_deg": -2, "angle_of_attack_deg": 6,
                         "collective": 0.45, "engine2_lever": 0.45, "engine3_lever": 0.45, "engine4_lever": 0.45}, "over": 40},
    {"at": 505, "note": "Flare", "ramp": {"pitch_deg": -5}, "over": 2},
    {"at": 507, "note": "Touchdown, idle thrust", "set": {"vertical_speed_ms": 0, "altitude_m": 100}},
    {"at": 507, "ramp": {"pitch_deg": 0, "angle_of_attack_deg": 0, "collective": 0, "engine2_lever": 0, "engine3_lever": 0,
                         "engine4_lever": 0}, "over": 4},
    {"at": 509, "ramp": {"airspeed_kmh": 20, "forward_speed_kmh": 20}, "over": 25}
  ]
})json";

// The twin with its fuel panel and navigation set: power, pumps and radios
// on, start, taxi, take-off, climb, cruise, a right turn, each failure of
// the navigation set in turn, descent, landing.
const char* const twin_flight = R"json({
  "name": "Twin flight",
  "description": "Power, fuel pumps and radios on, both engines started, taxi, take-off, climb, cruise, a right turn, navigation failures, descent and landing.",
  "duration": 600,
  "clock": "11:00:00",
  "snapshots": [
    {"at": 3, "label": "Parked, cold"},
    {"at": 18, "label": "Power, pumps and radios on"},
    {"at": 55, "label": "Engines started"},
    {"at": 72, "label": "Taxi"},
    {"at": 100, "label": "Take-off"},
    {"at": 150, "label": "Climb"},
    {"at": 245, "label": "Cruise"},
    {"at": 268, "label": "Right turn"},
    {"at": 290, "label": "Direction finder failure (needle frozen)"},
    {"at": 298, "label": "Direction finder receiver failure"},
    {"at": 306, "label": "Radio failure"},
    {"at": 314, "label": "Compass failure (card frozen)"},
    {"at": 322, "label": "Compass failure, second"},
    {"at": 400, "label": "Descent"},
    {"at": 548, "label": "Landing"},
    {"at": 595, "label": "Landed"}
  ],
  "events": [
    {"at": 0, "note": "Parked, heading 180",
     "set": {"rotorcraft": 0, "altitude_m": 200, "ground_elevation_m": 200, "kohlsman_inhg": 29.92, "heading_deg": 180,
             "latitude_deg": 48.2, "gear_down": 1, "load_factor_g": 1, "fuel_feed_tank_gal": 100, "fuel_left_tank_gal": 120,
             "fuel_right_tank_gal": 120, "oil_temp_c": 15, "angle_of_attack_deg": 0, "adf_frequency_khz": 414,
             "adf_station_bearing_deg": 200}},
    {"at": 4, "note": "Battery on", "key": "0x102C1"},
    {"at": 4.5, "set": {"avionics_master": 1}},
    {"at": 6, "click": "fuelsystem!AZS-SKES-2027", "area": 0, "note": "Fuel quantity gauge breaker on"},
    {"at": 6.5, "click": "fuelsystem!Kran-SKES-2027", "area": 1, "note": "Quantity selector to the total"},
    {"at": 7, "click": "fuelsystem!Switch_Center_Tank", "area": 0, "note": "Feed tank pump on"},
    {"at": 7.3, "click": "fuelsystem!Switch_Left_Tank", "area": 0, "note": "Left tank pump on"},
    {"at": 7.6, "click": "fuelsystem!Switch_Right_Tank", "area": 0, "note": "Right tank pump on"},
    {"at": 9, "click": "navcompass!ADF", "area": 10, "note": "Direction finder to tracking, on its right set's 414 kHz beacon"},
    {"at": 9.5, "click": "navcompass!ADF", "area": 12, "note": "Direction finder output on"},
    {"at": 10, "click": "navcompass!COM_1", "area": 4, "note": "Communication radio on"},
    {"at": 10.5, "click": "navcompass!COM_1", "area": 1, "note": "Radio frequency up 1 MHz"},
    {"at": 11, "click": "navcompass!COM_1", "area": 3, "note": "Radio frequency up 50 kHz"},

    {"at": 20, "note": "Fuel on, both engines", "key": "0x101BF"},
    {"at": 20.5, "key": "0x101C4"},
    {"at": 21, "note": "Starter", "key": "0x102B0"},
    {"at": 52, "note": "Generators on", "key": "0x1033B"},
    {"at": 52.5, "key": "0x1033C"},

    {"at": 60, "note": "Taxi, turning onto the runway heading 220",
     "ramp": {"collective": 0.15, "engine2_lever": 0.15, "forward_speed_kmh": 25, "airspeed_kmh": 25}, "over": 5},
    {"at": 65, "ramp": {"heading_deg": 220}, "over": 15},
    {"at": 80, "ramp": {"forward_speed_kmh": 0, "airspeed_kmh": 0}, "over": 3},

    {"at": 85, "note": "Take-off power", "ramp": {"collective": 1, "engine2_lever": 1}, "over": 4},
    {"at": 87, "ramp": {"airspeed_kmh": 190, "forward_speed_kmh": 190}, "over": 14},
    {"at": 98, "note": "Rotate and lift off", "ramp": {"pitch_deg": -7, "angle_of_attack_deg": 7}, "over": 3},
    {"at": 101, "set": {"vertical_speed_ms": 8}},
    {"at": 101, "ramp": {"altitude_m": 1200}, "over": 125},
    {"at": 226, "note": "Level at 1200 m", "set": {"vertical_speed_ms": 0}},
    {"at": 106, "note": "Gear up", "ramp": {"gear_down": 0}, "over": 6},
    {"at": 115, "note": "Climb power", "ramp": {"collective": 0.85, "engine2_lever": 0.85, "airspeed_kmh": 280,
                                               "forward_speed_kmh": 280, "pitch_deg": -5, "angle_of_attack_deg": 5}, "over": 20},
    {"at": 225, "note": "Cruise power", "ramp": {"collective": 0.7, "engine2_lever": 0.7, "pitch_deg": -1, "angle_of_attack_deg": 2,
                                                "airspeed_kmh": 340, "forward_speed_kmh": 340}, "over": 12},

    {"at": 250, "note": "Right turn to 310", "ramp": {"bank_deg": -25, "sideslip_deg": 1, "load_factor_g": 1.1}, "over": 4},
    {"at": 254, "ramp": {"heading_deg": 310}, "over": 26},
    {"at": 280, "ramp": {"bank_deg": 0, "sideslip_deg": 0, "load_factor_g": 1}, "over": 4},

    {"at": 286, "note": "Direction finder failure", "failure": 13, "active": true},
    {"at": 292, "failure": 13, "active": false},
    {"at": 294, "note": "Direction finder receiver failure", "failure": 5, "active": true},
    {"at": 300, "failure": 5, "active": false},
    {"at": 302, "note": "Radio failure", "failure": 9, "active": true},
    {"at": 308, "failure": 9, "active": false},
    {"at": 310, "note": "Compass failure", "failure": 20, "active": true},
    {"at": 311, "ramp": {"heading_deg": 300}, "over": 4},
    {"at": 316, "failure": 20, "active": false},
    {"at": 318, "note": "Second compass failure", "failure": 21, "active": true},
    {"at": 319, "ramp": {"heading_deg": 310}, "over": 4},
    {"at": 324, "failure": 21, "active": false},

    {"at": 330, "note": "Descent", "ramp": {"collective": 0.35, "engine2_lever": 0.35, "pitch_deg": 2, "angle_of_attack_deg": 1,
                                          "airspeed_kmh": 260, "forward_speed_kmh": 260}, "over": 10},
    {"at": 332, "set": {"vertical_speed_ms": -4.7}},
    {"at": 332, "ramp": {"altitude_m": 260}, "over": 200},
    {"at": 520, "note": "Gear down", "ramp": {"gear_down": 1}, "over": 6},
    {"at": 532, "note": "Final approach", "set": {"vertical_speed_ms": -3}},
    {"at": 532, "ramp": {"altitude_m": 200, "airspeed_kmh": 170, "forward_speed_kmh": 170, "pitch_deg": -3}, "over": 20},
    {"at": 552, "note": "Touchdown", "set": {"vertical_speed_ms": 0, "altitude_m": 200}},
    {"at": 552, "ramp": {"pitch_deg": 0, "angle_of_attack_deg": 0, "collective": 0, "engine2_lever": 0}, "over": 4},
    {"at": 554, "ramp": {"airspeed_kmh": 15, "forward_speed_kmh": 15}, "over": 25}
  ]
})json";

// One row ties an aircraft to the panels that fly its built-in scenario. The members are plain
// pointers to string literals and to the arrays below, which last as long as the program, so a row
// owns nothing, has nothing to free, and the whole table is set up from constants before any code
// runs.
struct AircraftFlight {
    // The name flight_of compares with and aircraft_of_panel hands back; it also ends up in the
    // source text that default_flight_for builds. It must not be null, because comparing a
    // std::string with a null pointer is undefined.
    const char* aircraft;
    // Points at the first entry of a separate array, so rows can have lists of different lengths.
    // No count is stored: the closing null is the one thing that ends the loop in flight_of, and a
    // list without it would be read past its end.
    const char* const* panels;  // null-terminated
    const char* json;
};

// Two panels share the helicopter flight, so its steps name gauges of both. The battery step at 5
// s, for example, lists powerplant!Battery_Switch first and veska_mainpanel!Acumulator_Switch
// second, with key event 0x102C1 to fall back on. The entries here are panel names, not the module
// names used in those clicks: "veska" is found, "veska_mainpanel" is not.
const char* const helicopter_panels[] = {"toral", "veska", nullptr};
// The one panel has the same name as its aircraft, so a search for "jet" already succeeds on the
// aircraft name and does not reach this list. Searches for names further down the table, such as
// "fuel", do walk through it and rely on its null to move on to the next row.
const char* const jet_panels[] = {"jet", nullptr};
const char* const twin_panels[] = {"fuel", "navigation", nullptr};

// The order of the rows matters. default_flight_json turns a row's position into an index into its
// own list of texts, and position 0 is also what an unknown name falls back to, so the helicopter
// has to stay first. A new flight needs a row here, a text at the same position in that list, and
// its name in default_flight_aircraft; a fourth row alone would give index 3 into a list of three.
const AircraftFlight flights[] = {
    {"helicopter", helicopter_panels, helicopter_flight},
    {"jet", jet_panels, jet_flight},
    {"twin", twin_panels, twin_flight},
};

// Finds the row for either kind of name by going through the table in order, trying the row's
// aircraft first and then its panels. Matching is exact, with case and the full length counting,
// so "Jet" finds nothing. "navigation" fails against the helicopter and jet rows, then against
// "twin" and "fuel", and matches the last entry of the third row. The pointer returned refers to
// the table itself and stays valid for the whole run.
const AircraftFlight* flight_of(const std::string& name) {
    // The loop variable has to be a reference. The function returns its address, and
    // default_flight_json subtracts the start of the table from that address; with a copy, the
    // pointer would refer to a local that is gone after the return.
    for (const AircraftFlight& f : flights) {
        // Because name is a std::string, this compares characters rather than addresses. Testing
        // the aircraft before the panels means an aircraft's own name is accepted wherever a panel
        // name is, which default_flight_json() relies on when it passes "helicopter".
        if (name == f.aircraft) return &f;
        // The null test comes before the body uses *p, so the end marker itself is not compared
        // with the name. For the helicopter row p stops at "toral", then "veska", then leaves the
        // loop at the null, and the search goes on with the jet row.
        for (const char* const* p = f.panels; *p != nullptr; ++p)
            if (name == *p) return &f;
    }
    // Unknown names, the empty string among them, end up here. The search leaves it to its callers
    // to decide what that means: aircraft_of_panel answers with an empty string, while
    // default_flight_json picks the helicopter's text.
    return nullptr;
}

}  // namespace

// The aircraft names that have a built-in flight, in the order of the flights table. The list is
// written out by hand, so it has to be kept in step with the table: each name here is expected to
// come back unchanged from aircraft_of_panel, as "twin" does.
const std::vector<std::string>& default_flight_aircraft() {
    // Built on the first call and kept from then on, with the language making sure that concurrent
    // first calls build it once. That is why a reference can be returned: callers may hold on to
    // it, and later calls give the same vector without allocating.
    static const std::vector<std::string> names = {"helicopter", "jet", "twin"};
    return names;
}

// Maps a panel to the aircraft it belongs to: "veska" gives "helicopter" and "fuel" gives "twin".
// An aircraft's own name maps to itself, so callers need not know which kind they hold. An unknown
// name gives an empty string instead of the helicopter, which lets a caller tell a real match from
// the fallback that default_flight_json applies.
std::string aircraft_of_panel(const std::string& panel_or_aircraft) {
    const AircraftFlight* f = flight_of(panel_or_aircraft);
    // The null test has to come before f->aircraft is read. An empty result cannot be mistaken for
    // a match, because no row has an empty aircraft name. The literal is copied into the returned
    // string, so the caller owns the result.
    return f == nullptr ? std::string() : f->aircraft;
}

// Gives the scenario text for an aircraft or one of its panels, and the helicopter's for a name
// that is not in the table, so there is a text to return for any input. The caller gets a
// reference to a string kept for the rest of the run and pays for no copy of the long JSON.
const std::string& default_flight_json(const std::string& panel_or_aircraft) {
    // The literals are copied once into strings because the function returns a reference to a
    // std::string; converting a literal at each return would leave that reference pointing at a
    // destroyed temporary. The order must be that of the rows in flights, since the index used
    // below is a row's position there.
    static const std::vector<std::string> texts = {helicopter_flight, jet_flight, twin_flight};
    const AircraftFlight* f = flight_of(panel_or_aircraft);
    // Subtracting the start of the table turns the row pointer into its position, which works
    // because flight_of returns addresses inside that same array. For "navigation" the row is the
    // third, so the difference is 2 and the twin's text is returned; "jet" gives 1. A null f must
    // not reach the subtraction, so it is replaced by 0, the helicopter. The difference is signed
    // but cannot be negative here, so the cast keeps its value.
    return texts[f == nullptr ? 0 : static_cast<std::size_t>(f - flights)];
}

// Parses the chosen text anew on each call and returns a Scenario of the caller's own, which can
// be changed without touching the built-in one. A ScenarioRunner keeps a reference to its
// scenario, not a copy, so store the result in a variable that outlives the runner instead of
// passing the call straight to its constructor.
Scenario default_flight_for(const std::string& panel_or_aircraft) {
    // This second lookup exists for the label, since the text alone does not say which aircraft it
    // was chosen for. Both lookups go through flight_of, so they agree on the row. Empty here
    // means the name is unknown, the same case in which default_flight_json returns the
    // helicopter's text.
    const std::string aircraft = aircraft_of_panel(panel_or_aircraft);
    // The second argument becomes the scenario's source, so "fuel" is reported as "default flight
    // (twin)" and an unknown name as "default flight (helicopter)", matching the text really used.
    // The parentheses around the conditional are needed: + binds tighter than ?:, so without them
    // the literal plus the bool would become the condition, a pointer that is not null, and the
    // label would be plain "helicopter" for every aircraft.
    return parse_scenario(default_flight_json(panel_or_aircraft),
                          "default flight (" + (aircraft.empty() ? std::string("helicopter") : aircraft) + ")");
}

// The flight a scenario-less command flies when no panel says otherwise.
const std::string& default_flight_json() { return default_flight_json("helicopter"); }

}  // namespace bench
