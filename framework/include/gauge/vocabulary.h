// The simulator's names as the gauges use them: every token variable the
// modules read, every aircraft variable with the units it is read in, and
// every key event the modules send, each named once by what it means.
//
// A token variable's name ends in the unit of its raw value, with the
// scale when the raw value is a scaled whole number: `_m256` is metres
// times 256, `_frac16384` a fraction of full scale times 16384 (16384 is
// 100 %), `_deg10` tenths of a degree. Modules, the bench and the tests
// all use these names; nothing else writes the numbers. Key events and
// failures are each written once, in one list that gives both the
// constants and their names.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gauge {

// --- token variables -----------------------------------------------------------
namespace token {

// Time.
inline constexpr std::uint32_t tick_count = 1;     // the host's running tick count, 18 a second
inline constexpr std::uint32_t clock_hour = 3;     // the simulator clock's hours
inline constexpr std::uint32_t clock_minute = 4;   // its minutes
inline constexpr std::uint32_t clock_second = 5;   // its seconds

// Position and altitude.
inline constexpr std::uint32_t ground_elevation_m256 = 2;  // ground elevation below the aircraft, 1/256 m
inline constexpr std::uint32_t latitude_m = 71;            // latitude as metres north of the equator
inline constexpr std::uint32_t altitude_m = 73;            // altitude above sea level (the radio altimeter's source)
inline constexpr std::uint32_t indicated_altitude_m = 74;  // barometric altimeter's altitude
inline constexpr std::uint32_t kohlsman_inhg = 76;         // altimeter reference pressure, inches of mercury

// Speeds.
inline constexpr std::uint32_t indicated_airspeed_kt = 61;      // indicated airspeed, units of 1.85436 km/h
inline constexpr std::uint32_t vertical_speed_ms256 = 65;       // vertical speed, 1/256 m/s, up positive
inline constexpr std::uint32_t ground_speed_forward_fps = 551;  // ground speed along the nose, ft/s, forward positive
inline constexpr std::uint32_t ground_speed_sideways_fps = 552; // ground speed across the nose, ft/s, right positive
inline constexpr std::uint32_t vertical_speed_fps = 553;        // vertical speed, ft/s, up positive

// Attitude, turn and heading.
inline constexpr std::uint32_t sideslip_deg10 = 69;  // sideslip (ball deflection), 1/10 degree, right positive
// Turn rate: one degree a second is 5 * 57.296 units (the turn needle's
// 5 degrees of deflection per degree a second, in 1/57.296 degree).
inline constexpr std::uint32_t turn_rate = 70;
inline constexpr std::uint32_t pitch_deg = 78;             // pitch attitude, nose down positive
inline constexpr std::uint32_t bank_deg = 80;              // bank attitude, left wing down positive
inline constexpr std::uint32_t magnetic_heading_deg = 81;  // magnetic heading
inline constexpr std::uint32_t heading_deg = 86;           // heading, 0 to 360
inline constexpr std::uint32_t load_factor_g620 = 351;     // load factor, 620 per g
inline constexpr std::uint32_t angle_of_attack_rad = 789;  // angle of attack, radians

// Radios.
inline constexpr std::uint32_t adf_frequency_bcd = 16;  // direction finder frequency, four BCD digits (kHz), integer
// Direction finder signal strength; above 10 a beacon is received.
inline constexpr std::uint32_t adf_signal = 20;
inline constexpr std::uint32_t adf_bearing_deg = 39;    // direction finder relative bearing, clockwise from the nose

// Rotor and engines. On the helicopters engine 1's lever is the collective.
inline constexpr std::uint32_t rotor_speed_frac16384 = 136;      // rotor speed, 16384 = 100 %
inline constexpr std::uint32_t engine_1_gas_temp_c16384 = 155;   // engine 1 gas temperature, 1/16384 degC
inline constexpr std::uint32_t engine_2_gas_temp_c16384 = 190;   // engine 2 gas temperature, 1/16384 degC
inline constexpr std::uint32_t engine_1_speed_frac16384 = 161;   // engine 1 speed, 16384 = 100 %
inline constexpr std::uint32_t engine_2_speed_frac16384 = 196;   // engine 2 speed, 16384 = 100 %
inline constexpr std::uint32_t engine_1_lever = 558;             // engine 1 throttle lever, 0 to 1
inline constexpr std::uint32_t collective = engine_1_lever;      // collective pitch lever, 0 to 1
inline constexpr std::uint32_t engine_2_lever = 568;             // engine 2 throttle lever, 0 to 1
inline constexpr std::uint32_t engine_3_lever = 578;             // engine 3 throttle lever, 0 to 1
inline constexpr std::uint32_t engine_4_lever = 588;             // engine 4 throttle lever, 0 to 1
inline constexpr std::uint32_t engine_1_oil_temp_rankine = 561;  // engine 1 oil temperature, degrees Rankine
inline constexpr std::uint32_t engine_1_oil_pressure_kgf2048 = 562;   // engine 1 oil pressure, 1/2048 kgf/cm2
inline constexpr std::uint32_t engine_1_fuel_pressure_kgf2048 = 899;  // engine 1 fuel pressure, 1/2048 kgf/cm2
inline constexpr std::uint32_t engine_1_speed_pct = 627;         // engine 1 speed, percent
inline constexpr std::uint32_t engine_2_speed_pct = 646;         // engine 2 speed, percent
inline constexpr std::uint32_t engine_3_speed_pct = 665;         // engine 3 speed, percent
inline constexpr std::uint32_t engine_4_speed_pct = 684;         // engine 4 speed, percent
inline constexpr std::uint32_t engine_1_gas_temp_rankine = 631;  // engine 1 gas temperature, degrees Rankine
inline constexpr std::uint32_t engine_1_fuel_flow_pph = 638;     // engine 1 fuel flow, pounds per hour
inline constexpr std::uint32_t engine_2_fuel_flow_pph = 657;     // engine 2 fuel flow, pounds per hour
inline constexpr std::uint32_t engine_3_fuel_flow_pph = 676;     // engine 3 fuel flow, pounds per hour
inline constexpr std::uint32_t engine_4_fuel_flow_pph = 695;     // engine 4 fuel flow, pounds per hour

// Landing gear: 16383 down and locked, 0 up and locked.
inline constexpr std::uint32_t gear_centre_position_frac16383 = 332;
inline constexpr std::uint32_t gear_left_position_frac16383 = 333;
inline constexpr std::uint32_t gear_right_position_frac16383 = 334;

// Fuel.
inline constexpr std::uint32_t fuel_total_gal = 386;  // fuel quantity of the helicopter's tanks, US gallons

// Electrical system.
inline constexpr std::uint32_t avionics_master = 363;    // avionics master switch, 0/1
inline constexpr std::uint32_t battery_master = 364;     // battery master switch, 0/1
inline constexpr std::uint32_t generator_1_switch = 565; // generator 1 switch, 0/1
inline constexpr std::uint32_t generator_2_switch = 575; // generator 2 switch, 0/1
inline constexpr std::uint32_t battery_load_a = 750;     // battery current, amperes, discharge positive
inline constexpr std::uint32_t battery_volts = 752;      // battery voltage
inline constexpr std::uint32_t bus_volts = 753;          // the electrical supply: main bus voltage
inline constexpr std::uint32_t generator_volts = 761;    // generator voltage
inline constexpr std::uint32_t generator_load_a = 762;   // total generator current, amperes

// The per-engine variables by engine index (0 is engine 1).
inline constexpr std::uint32_t engine_speed_pct_of[4] = {engine_1_speed_pct, engine_2_speed_pct,
                                                         engine_3_speed_pct, engine_4_speed_pct};
inline constexpr std::uint32_t engine_fuel_flow_pph_of[4] = {engine_1_fuel_flow_pph, engine_2_fuel_flow_pph,
                                                             engine_3_fuel_flow_pph, engine_4_fuel_flow_pph};
inline constexpr std::uint32_t engine_lever_of[4] = {engine_1_lever, engine_2_lever, engine_3_lever,
                                                     engine_4_lever};
inline constexpr std::uint32_t engine_speed_frac16384_of[2] = {engine_1_speed_frac16384, engine_2_speed_frac16384};
inline constexpr std::uint32_t engine_gas_temp_c16384_of[2] = {engine_1_gas_temp_c16384, engine_2_gas_temp_c16384};
inline constexpr std::uint32_t generator_switch_of[2] = {generator_1_switch, generator_2_switch};

}  // namespace token

// --- aircraft variables and their units ------------------------------------------
namespace aircraft_var {
inline constexpr std::uint32_t feed_tank_quantity = 350;   // feed (centre) tank quantity
inline constexpr std::uint32_t left_tank_quantity = 379;   // left tank quantity
inline constexpr std::uint32_t right_tank_quantity = 382;  // right tank quantity
}  // namespace aircraft_var

namespace units {
inline constexpr const char* gallon = "gallon";  // US gallons; the tank quantities are read in it
}  // namespace units

// --- key events ------------------------------------------------------------------
namespace key {

// Every key event the modules send, once: the constant's name is the
// event's name in lower case (the simulator writes it in upper case,
// KOHLSMAN_INC), then its id.
#define GAUGE_KEY_EVENTS(X)                                                                                 \
    /* Altimeter reference pressure, one step up or down. */                                            \
    X(kohlsman_inc, 0x1015B)                                                                            \
    X(kohlsman_dec, 0x1015C)                                                                            \
    /* Electrical switches: each toggles the switch the simulator keeps. */                             \
    X(toggle_master_battery, 0x102C1)                                                                   \
    X(toggle_generator_1, 0x102C2)                                                                      \
    X(toggle_generator_1_switch, 0x1033B)                                                               \
    X(toggle_generator_2_switch, 0x1033C)                                                               \
    /* Direction finder: one BCD digit up or down, a whole frequency (the value), the high-band flag    \
       (the value) and the receiver on/off (the value). */                                              \
    X(adf_100_inc, 0x10070)                                                                             \
    X(adf_10_inc, 0x10071)                                                                              \
    X(adf_1_inc, 0x10072)                                                                               \
    X(adf_100_dec, 0x10082)                                                                             \
    X(adf_10_dec, 0x10083)                                                                              \
    X(adf_1_dec, 0x10084)                                                                               \
    X(adf_set, 0x100B2)                                                                                 \
    X(adf_high_band, 0x101FF)                                                                           \
    X(adf_output, 0x1013B)                                                                              \
    /* Communication radio: the frequency (the value, BCD). */                                          \
    X(com_radio_set, 0x100AB)                                                                           \
    /* Fuel: feed selection (the value) and each engine's fuel on and cut-off. */                       \
    X(fuel_selector_set, 0x101AA)                                                                       \
    X(engine_1_fuel_on, 0x101BF)                                                                        \
    X(engine_2_fuel_on, 0x101C4)                                                                        \
    X(engine_1_fuel_cutoff, 0x101C3)                                                                    \
    X(engine_2_fuel_cutoff, 0x101C8)                                                                    \
    /* Starters: the starter of every engine not running, and one engine's starter engaged and         \
       released. */                                                                                     \
    X(engine_starter, 0x102B0)                                                                          \
    X(engine_1_starter_engage, 0x101D3)                                                                 \
    X(engine_2_starter_engage, 0x101D8)                                                                 \
    X(engine_1_starter_release, 0x101D7)                                                                \
    X(engine_2_starter_release, 0x101DC)

#define GAUGE_KEY_CONSTANT(name, id) inline constexpr std::uint32_t name = id;
GAUGE_KEY_EVENTS(GAUGE_KEY_CONSTANT)
#undef GAUGE_KEY_CONSTANT

// A name of the list above as the simulator writes it: upper case.
struct SimulatorName {
    char text[32] = {};
    constexpr explicit SimulatorName(const char* lower) {
        for (std::size_t i = 0; lower[i] != '\0' && i + 1 < sizeof text; ++i)
            text[i] = lower[i] >= 'a' && lower[i] <= 'z' ? static_cast<char>(lower[i] - 'a' + 'A') : lower[i];
    }
};

struct Named {
    std::uint32_t id;
    const char* name;            // as this code names it: "engine_1_fuel_cutoff"
    SimulatorName simulator;     // as the simulator names it: "ENGINE_1_FUEL_CUTOFF"
};

#define GAUGE_KEY_NAMED(name, id) Named{id, #name, SimulatorName(#name)},
inline constexpr Named names[] = {GAUGE_KEY_EVENTS(GAUGE_KEY_NAMED)};
#undef GAUGE_KEY_NAMED

// The simulator's name of a key event, or null when it is not one above.
constexpr const char* name_of(std::uint32_t id) {
    for (const Named& n : names)
        if (n.id == id) return n.simulator.text;
    return nullptr;
}

// The id of a key event named either way ("engine_1_fuel_cutoff" or
// "ENGINE_1_FUEL_CUTOFF"), or 0 when no event above has the name.
constexpr std::uint32_t id_of(const char* name) {
    for (const Named& n : names) {
        std::size_t i = 0;
        while (name[i] != '\0' && (name[i] == n.name[i] || name[i] == n.simulator.text[i])) ++i;
        if (name[i] == '\0' && n.name[i] == '\0') return n.id;
    }
    return 0;
}

namespace detail {
constexpr bool ids_unique() {
    for (std::size_t i = 0; i < sizeof names / sizeof names[0]; ++i)
        for (std::size_t j = i + 1; j < sizeof names / sizeof names[0]; ++j)
            if (names[i].id == names[j].id) return false;
    return true;
}
}  // namespace detail
static_assert(detail::ids_unique(), "a key event named twice");
static_assert(id_of("engine_1_fuel_cutoff") == engine_1_fuel_cutoff && id_of("KOHLSMAN_DEC") == kohlsman_dec);

// The fuel cut-off and fuel-on events by engine index (0 is engine 1).
inline constexpr std::uint32_t engine_fuel_on_of[2] = {engine_1_fuel_on, engine_2_fuel_on};
inline constexpr std::uint32_t engine_fuel_cutoff_of[2] = {engine_1_fuel_cutoff, engine_2_fuel_cutoff};
inline constexpr std::uint32_t engine_starter_engage_of[2] = {engine_1_starter_engage, engine_2_starter_engage};
inline constexpr std::uint32_t engine_starter_release_of[2] = {engine_1_starter_release, engine_2_starter_release};

}  // namespace key

// --- failures --------------------------------------------------------------------
// The simulator's failures the modules' elements react to, by key, each
// named by the system it fails (what the instruments keyed to it show).
namespace failure_key {

#define GAUGE_FAILURES(X)                                                                                  \
    X(adf_receiver, 5)        /* direction-finder receiver (its right frequency needle freezes) */      \
    X(pitot, 6)               /* pitot-static system: airspeed and vertical speed freeze */             \
    X(attitude_indicator, 8)  /* attitude indicators */                                                 \
    X(communication_radio, 9) /* communication radio */                                                 \
    X(direction_finder, 13)   /* direction finder (its tuning meter freezes) */                         \
    X(tachometer, 20)         /* tachometers (on the navigation set the tuning meter, the radio drum) */ \
    X(compass, 21)            /* compass (on the navigation set the right frequency needle freezes) */

#define GAUGE_FAILURE_CONSTANT(name, key) inline constexpr std::uint32_t name = key;
GAUGE_FAILURES(GAUGE_FAILURE_CONSTANT)
#undef GAUGE_FAILURE_CONSTANT

struct Named {
    std::uint32_t key;
    const char* name;
};

#define GAUGE_FAILURE_NAMED(name, key) Named{key, #name},
inline constexpr Named names[] = {GAUGE_FAILURES(GAUGE_FAILURE_NAMED)};
#undef GAUGE_FAILURE_NAMED

// The name of a failure key, or null when it is not one above.
constexpr const char* name_of(std::uint32_t key) {
    for (const Named& n : names)
        if (n.key == key) return n.name;
    return nullptr;
}

// The key of a named failure, or 0 when none above has the name.
constexpr std::uint32_t key_of(const char* name) {
    for (const Named& n : names) {
        std::size_t i = 0;
        while (name[i] != '\0' && name[i] == n.name[i]) ++i;
        if (name[i] == '\0' && n.name[i] == '\0') return n.key;
    }
    return 0;
}

}  // namespace failure_key

}  // namespace gauge
