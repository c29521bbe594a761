// The simulator's names as the gauges use them: every token variable the
// modules read, every aircraft variable with the units it is read in, and
// every key event the modules send, each named once by what it means.
//
// A token variable's name ends in the unit of its raw value, with the
// scale when the raw value is a scaled whole number: `_m256` is metres
// times 256, `_frac16384` a fraction of full scale times 16384 (16384 is
// 100 %), `_deg10` tenths of a degree. Modules, the bench and the tests
// all use these names; nothing else writes the numbers.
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

// Altimeter reference pressure, one step up or down.
inline constexpr std::uint32_t kohlsman_inc = 0x1015B;
inline constexpr std::uint32_t kohlsman_dec = 0x1015C;

// Electrical switches: each toggles the switch the simulator keeps.
inline constexpr std::uint32_t toggle_master_battery = 0x102C1;
inline constexpr std::uint32_t toggle_generator_1 = 0x102C2;
inline constexpr std::uint32_t toggle_generator_1_switch = 0x1033B;
inline constexpr std::uint32_t toggle_generator_2_switch = 0x1033C;

// Direction finder: one BCD digit up or down, a whole frequency (the
// value), the high-band flag (the value) and the receiver on/off (value).
inline constexpr std::uint32_t adf_100_inc = 0x10070;
inline constexpr std::uint32_t adf_10_inc = 0x10071;
inline constexpr std::uint32_t adf_1_inc = 0x10072;
inline constexpr std::uint32_t adf_100_dec = 0x10082;
inline constexpr std::uint32_t adf_10_dec = 0x10083;
inline constexpr std::uint32_t adf_1_dec = 0x10084;
inline constexpr std::uint32_t adf_set = 0x100B2;
inline constexpr std::uint32_t adf_high_band = 0x101FF;
inline constexpr std::uint32_t adf_output = 0x1013B;

// Communication radio: the frequency (the value, BCD).
inline constexpr std::uint32_t com_radio_set = 0x100AB;

// Fuel: feed selection (the value) and each engine's fuel on and cut-off.
inline constexpr std::uint32_t fuel_selector_set = 0x101AA;
inline constexpr std::uint32_t engine_1_fuel_on = 0x101BF;
inline constexpr std::uint32_t engine_2_fuel_on = 0x101C4;
inline constexpr std::uint32_t engine_1_fuel_cutoff = 0x101C3;
inline constexpr std::uint32_t engine_2_fuel_cutoff = 0x101C8;

// Starters: the starter of every engine not running, and one engine's
// starter engaged and released.
inline constexpr std::uint32_t engine_starter = 0x102B0;
inline constexpr std::uint32_t engine_1_starter_engage = 0x101D3;
inline constexpr std::uint32_t engine_2_starter_engage = 0x101D8;
inline constexpr std::uint32_t engine_1_starter_release = 0x101D7;
inline constexpr std::uint32_t engine_2_starter_release = 0x101DC;

// Every key event above with the simulator's name for it, for logs and
// tables that show events by name.
struct Named {
    std::uint32_t id;
    const char* name;
};

inline constexpr Named names[] = {
    {kohlsman_inc, "KOHLSMAN_INC"},
    {kohlsman_dec, "KOHLSMAN_DEC"},
    {toggle_master_battery, "TOGGLE_MASTER_BATTERY"},
    {toggle_generator_1, "TOGGLE_GENERATOR_1"},
    {toggle_generator_1_switch, "TOGGLE_GENERATOR_1_SWITCH"},
    {toggle_generator_2_switch, "TOGGLE_GENERATOR_2_SWITCH"},
    {adf_100_inc, "ADF_100_INC"},
    {adf_10_inc, "ADF_10_INC"},
    {adf_1_inc, "ADF_1_INC"},
    {adf_100_dec, "ADF_100_DEC"},
    {adf_10_dec, "ADF_10_DEC"},
    {adf_1_dec, "ADF_1_DEC"},
    {adf_set, "ADF_SET"},
    {adf_high_band, "ADF_HIGH_BAND"},
    {adf_output, "ADF_OUTPUT"},
    {com_radio_set, "COM_RADIO_SET"},
    {fuel_selector_set, "FUEL_SELECTOR_SET"},
    {engine_1_fuel_on, "ENGINE_1_FUEL_ON"},
    {engine_2_fuel_on, "ENGINE_2_FUEL_ON"},
    {engine_1_fuel_cutoff, "ENGINE_1_FUEL_CUTOFF"},
    {engine_2_fuel_cutoff, "ENGINE_2_FUEL_CUTOFF"},
    {engine_starter, "ENGINE_STARTER"},
    {engine_1_starter_engage, "ENGINE_1_STARTER_ENGAGE"},
    {engine_2_starter_engage, "ENGINE_2_STARTER_ENGAGE"},
    {engine_1_starter_release, "ENGINE_1_STARTER_RELEASE"},
    {engine_2_starter_release, "ENGINE_2_STARTER_RELEASE"},
};

// The simulator's name of a key event, or null when it is not one above.
constexpr const char* name_of(std::uint32_t id) {
    for (const Named& n : names)
        if (n.id == id) return n.name;
    return nullptr;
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

// The fuel cut-off and fuel-on events by engine index (0 is engine 1).
inline constexpr std::uint32_t engine_fuel_on_of[2] = {engine_1_fuel_on, engine_2_fuel_on};
inline constexpr std::uint32_t engine_fuel_cutoff_of[2] = {engine_1_fuel_cutoff, engine_2_fuel_cutoff};
inline constexpr std::uint32_t engine_starter_engage_of[2] = {engine_1_starter_engage, engine_2_starter_engage};
inline constexpr std::uint32_t engine_starter_release_of[2] = {engine_1_starter_release, engine_2_starter_release};

}  // namespace key

}  // namespace gauge
