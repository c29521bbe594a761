/*
 * Converts between named flight values in everyday units and the raw numbers held in the simulated
 * aircraft's slots. One table gives, per row, a name, the slot it lives in and the scale, offset
 * and encoding of its raw form; a name may have several rows, one per slot that shows the same
 * quantity. A lookup by name yields the rows, a handle binds one row to its slot in the aircraft's
 * store, and reads and writes then convert through that handle. Writing a name goes to all its
 * rows, while a read through a row uses that row alone.
 */
#include "bench/flight.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "gauge/helpers.h"
#include "gauge/vocabulary.h"

namespace bench {

namespace {

using K = SimVariable::Kind;
using E = SimVariable::Encoding;
namespace G = variable_group;
namespace T = gauge::token;
namespace A = gauge::aircraft_var;

// One ft/s is 1.09728 km/h, so a speed in km/h is multiplied by the inverse: 36 km/h becomes about
// 32.81 ft/s.
constexpr double ft_per_s_per_kmh = 1 / 1.09728;
// Goes together with the offset below: both use 0.556, so that raw = (degC + 273) / 0.556.
// Changing the factor in one alone would bend the whole scale.
constexpr double rankine_per_celsius = 1 / 0.556;
// The raw value at 0 degC, about 491.0. With the slope above, 100 degC becomes 373 / 0.556, about
// 670.9.
constexpr double rankine_at_0_celsius = 273 / 0.556;
// 163.84 raw per percent, so 50 % is stored as 8192 and 100 % as 16384.
constexpr double raw_per_percent_16k = 16384 / 100.0;

}  // namespace

// Each row means raw = value * raw per unit + offset, and reading divides by raw per unit, so that
// column must not be 0. Rows sharing a name are written in table order, and two names may reach
// one slot: altitude_m also writes the indicated altitude's token and heading_deg the magnetic
// heading's, so whichever name is set last wins there. Rows marked bcd also carry the integer
// flag; their offset applies to the decimal number before its digits are packed, so 123.45 MHz
// gives 12345 - 10000 = 2345, stored as 0x2345.
const std::vector<SimVariable>& sim_variables() {
    // Never destroyed, as the key effects' table: a simulation thread may
    // outlast the statics at exit.
    static const std::vector<SimVariable>& table = *new const std::vector<SimVariable>{
        // name, kind, id, units, raw per unit, offset, integer, unit, meaning, group, slider (low, high, step)
        {"tick", K::token, T::tick_count, "", 1, 0, false, "ticks", "the host's running tick count, 18 a second (the bench's clock)", G::time, {}},
        {"clock_hour", K::token, T::clock_hour, "", 1, 0, false, "h", "clock hours (the bench's clock)", G::time, {}},
        {"clock_minute", K::token, T::clock_minute, "", 1, 0, false, "min", "clock minutes (the bench's clock)", G::time, {}},
        {"clock_second", K::token, T::clock_second, "", 1, 0, false, "s", "clock seconds (the bench's clock)", G::time, {}},
        {"ground_elevation_m", K::token, T::ground_elevation_m256, "", 256, 0, false, "m", "ground elevation below the aircraft, 1/256 m", G::flight, {0, 6000, 1}},
        {"adf_frequency_khz", K::token, T::adf_frequency_bcd, "", 1, 0, true, "kHz", "direction-finder frequency; the module reads its four BCD digits (345 kHz as 0x0345)", G::radios, {}, E::bcd},
        {"adf_signal", K::token, T::adf_signal, "", 1, 0, false, "", "direction-finder signal strength, 0 to about 1800 (0.067 degrees of the tuning meter each, 120 at full scale); above 10 the beacon is received; the model gives a beacon in range adf_signal_in_range", G::radios, {0, 1800, 10}},
        {"adf_bearing_deg", K::token, T::adf_bearing_deg, "", 1, 0, false, "deg", "direction-finder relative bearing of the beacon, 0 to 360 clockwise from the nose", G::radios, {0, 360, 1}},
        {"airspeed_kmh", K::token, T::indicated_airspeed_kt, "", 1 / 1.85436, 0, false, "km/h", "indicated airspeed (knots-like reading unit of 1.85436 km/h)", G::flight, {0, 400, 1}},
        {"vertical_speed_ms", K::token, T::vertical_speed_ms256, "", 256, 0, false, "m/s", "vertical speed, 1/256 m/s, climbing positive", G::flight, {-30, 30, 0.1}},
        {"vertical_speed_ms", K::token, T::vertical_speed_fps, "", 1 / 0.3048, 0, false, "m/s", "vertical speed in ft/s, climbing positive", G::flight, {-30, 30, 0.1}},
        {"sideslip_deg", K::token, T::sideslip_deg10, "", 10, 0, false, "deg", "sideslip (ball deflection), tenths of a degree, ball right positive; no simulator sign settles it: chosen so that both balls and the pendulum move right", G::attitude, {-45, 45, 0.5}},
        {"turn_rate_dps", K::token, T::turn_rate, "", 5 * 57.296, 0, false, "deg/s", "turn rate; one degree a second deflects the turn needle 5 degrees; right (clockwise) positive, as headings grow; the model derives it from the heading", G::attitude, {-10, 10, 0.1}},
        {"latitude_deg", K::token, T::latitude_m, "", 111130, 0, false, "deg", "latitude, metres north of the equator", G::position, {-90, 90, 0.1}},
        {"altitude_m", K::token, T::altitude_m, "", 1, 0, false, "m", "altitude above sea level (the radio altimeter's source; the barometric altimeters read indicated_altitude_m, which the model derives from it)", G::flight, {0, 6000, 1}},
        {"altitude_m", K::token, T::indicated_altitude_m, "", 1, 0, false, "m", "the barometric altimeters' altitude as set with altitude_m alone (a gauge drawn without the model); the model then makes it the altitude for the pressure set, indicated_altitude_m", G::flight, {0, 6000, 1}},
        {"kohlsman_inhg", K::token, T::kohlsman_inhg, "", 1, 0, false, "inHg", "altimeter reference pressure; the reference keys step it 0.01", G::flight, {28, 31, 0.01}},
        {"indicated_altitude_m", K::token, T::indicated_altitude_m, "", 1, 0, false, "m", "barometric altimeter's altitude: the altitude the static pressure gives with the reference pressure set (the model computes it from altitude_m, kohlsman_inhg and sea_level_pressure_hpa, about 8.4 m per hPa near sea level)", G::flight, {0, 6000, 1}},
        {"sea_level_pressure_hpa", K::token, bench_token::sea_level_pressure_hpa, "", 1, 0, false, "hPa", "bench: the day's air pressure reduced to sea level (standard 1013.25; 0 is taken as standard)", G::flight, {950, 1060, 0.25}},
        {"pitch_deg", K::token, T::pitch_deg, "", 1, 0, false, "deg", "pitch attitude, nose down positive (the simulator's sign): a climb attitude is negative", G::attitude, {-45, 45, 0.5}},
        {"bank_deg", K::token, T::bank_deg, "", 1, 0, false, "deg", "bank attitude, left wing down positive (the simulator's sign): a right bank is negative", G::attitude, {-90, 90, 0.5}},
        {"magnetic_heading_deg", K::token, T::magnetic_heading_deg, "", 1, 0, false, "deg", "magnetic heading, 0 to 360 clockwise from north", G::attitude, {0, 360, 1}},
        {"heading_deg", K::token, T::heading_deg, "", 1, 0, false, "deg", "heading, 0 to 360 clockwise from north", G::attitude, {0, 360, 1}},
        {"heading_deg", K::token, T::magnetic_heading_deg, "", 1, 0, false, "deg", "magnetic heading (no variation on the bench)", G::attitude, {0, 360, 1}},
        {"rotor_rpm_pct", K::token, T::rotor_speed_frac16384, "", raw_per_percent_16k, 0, false, "%", "rotor speed, 16384 = 100 %", G::rotor, {0, 110, 0.5}},
        {"engine1_gas_temp_c", K::token, T::engine_1_gas_temp_c16384, "", 16384, 0, false, "degC", "engine 1 gas temperature, 1/16384 degC", G::engines, {-50, 900, 1}},
        {"engine2_gas_temp_c", K::token, T::engine_2_gas_temp_c16384, "", 16384, 0, false, "degC", "engine 2 gas temperature, 1/16384 degC", G::engines, {-50, 900, 1}},
        {"engine1_gas_temp_c", K::token, T::engine_1_gas_temp_rankine, "", rankine_per_celsius, rankine_at_0_celsius, false, "degC", "engine 1 gas temperature in degrees Rankine", G::engines, {-50, 900, 1}},
        {"engine1_speed_pct", K::token, T::engine_1_speed_frac16384, "", raw_per_percent_16k, 0, false, "%", "engine 1 speed, 16384 = 100 %", G::engines, {0, 110, 0.5}},
        {"engine2_speed_pct", K::token, T::engine_2_speed_frac16384, "", raw_per_percent_16k, 0, false, "%", "engine 2 speed, 16384 = 100 %", G::engines, {0, 110, 0.5}},
        {"engine1_speed_pct", K::token, T::engine_1_speed_pct, "", 1, 0, false, "%", "engine 1 speed in percent", G::engines, {0, 110, 0.5}},
        {"engine2_speed_pct", K::token, T::engine_2_speed_pct, "", 1, 0, false, "%", "engine 2 speed in percent", G::engines, {0, 110, 0.5}},
        {"engine3_speed_pct", K::token, T::engine_3_speed_pct, "", 1, 0, false, "%", "engine 3 speed in percent", G::engines, {0, 110, 0.5}},
        {"engine4_speed_pct", K::token, T::engine_4_speed_pct, "", 1, 0, false, "%", "engine 4 speed in percent", G::engines, {0, 110, 0.5}},
        {"engine1_fuel_flow_pph", K::token, T::engine_1_fuel_flow_pph, "", 1, 0, false, "lb/h", "engine 1 fuel flow, pounds per hour", G::engines, {0, 10000, 10}},
        {"engine2_fuel_flow_pph", K::token, T::engine_2_fuel_flow_pph, "", 1, 0, false, "lb/h", "engine 2 fuel flow, pounds per hour", G::engines, {0, 10000, 10}},
        {"engine3_fuel_flow_pph", K::token, T::engine_3_fuel_flow_pph, "", 1, 0, false, "lb/h", "engine 3 fuel flow, pounds per hour", G::engines, {0, 10000, 10}},
        {"engine4_fuel_flow_pph", K::token, T::engine_4_fuel_flow_pph, "", 1, 0, false, "lb/h", "engine 4 fuel flow, pounds per hour", G::engines, {0, 10000, 10}},
        {"gear_down", K::token, T::gear_centre_position_frac16383, "", 16383, 0, false, "0..1", "centre gear position, 16383 down, 0 up", G::gear, {0, 1, 0.01}},
        {"gear_down", K::token, T::gear_left_position_frac16383, "", 16383, 0, false, "0..1", "left gear position", G::gear, {0, 1, 0.01}},
        {"gear_down", K::token, T::gear_right_position_frac16383, "", 16383, 0, false, "0..1", "right gear position", G::gear, {0, 1, 0.01}},
        {"load_factor_g", K::token, T::load_factor_g620, "", 620, 0, false, "g", "load factor, 620 per g", G::attitude, {-2, 4, 0.05}},
        {"avionics_master", K::token, T::avionics_master, "", 1, 0, false, "0/1", "avionics master switch", G::electrical, {0, 1, 1}},
        {"battery_master", K::token, T::battery_master, "", 1, 0, false, "0/1", "battery master switch; the battery keys toggle it", G::electrical, {0, 1, 1}},
        {"fuel_total_gal", K::token, T::fuel_total_gal, "", 1, 0, false, "gal", "fuel quantity of all tanks, US gallons: the model keeps it the sum of the feed, left and right tanks", G::fuel, {0, 1000, 1}},
        {"forward_speed_kmh", K::token, T::ground_speed_forward_fps, "", ft_per_s_per_kmh, 0, false, "km/h", "ground speed along the nose, ft/s, forward positive", G::flight, {0, 400, 1}},
        {"sideways_speed_kmh", K::token, T::ground_speed_sideways_fps, "", ft_per_s_per_kmh, 0, false, "km/h", "ground speed across the nose, ft/s, right positive", G::flight, {-100, 100, 1}},
        {"collective", K::token, T::collective, "", 1, 0, false, "0..1", "collective pitch lever (engine 1 lever on the four-engine aircraft)", G::controls, {0, 1, 0.01}},
        {"engine2_lever", K::token, T::engine_2_lever, "", 1, 0, false, "0..1", "engine 2 throttle lever", G::engines, {0, 1, 0.01}},
        {"engine3_lever", K::token, T::engine_3_lever, "", 1, 0, false, "0..1", "engine 3 throttle lever", G::engines, {0, 1, 0.01}},
        {"engine4_lever", K::token, T::engine_4_lever, "", 1, 0, false, "0..1", "engine 4 throttle lever", G::engines, {0, 1, 0.01}},
        {"oil_temp_c", K::token, T::engine_1_oil_temp_rankine, "", rankine_per_celsius, rankine_at_0_celsius, false, "degC", "engine 1 oil temperature in degrees Rankine", G::engines, {-50, 900, 1}},
        {"oil_pressure_kgf", K::token, T::engine_1_oil_pressure_kgf2048, "", 2048, 0, false, "kgf/cm2", "engine 1 oil pressure, 1/2048 kgf/cm2", G::engines, {0, 10, 0.05}},
        {"fuel_pressure_kgf", K::token, T::engine_1_fuel_pressure_kgf2048, "", 2048, 0, false, "kgf/cm2", "engine 1 fuel pressure, 1/2048 kgf/cm2", G::engines, {0, 10, 0.05}},
        {"generator1_switch", K::token, T::generator_1_switch, "", 1, 0, false, "0/1", "generator 1 switch; its keys toggle it", G::electrical, {0, 1, 1}},
        {"generator2_switch", K::token, T::generator_2_switch, "", 1, 0, false, "0/1", "generator 2 switch; its key toggles it", G::electrical, {0, 1, 1}},
        {"battery_load_a", K::token, T::battery_load_a, "", 1, 0, false, "A", "battery current, discharge positive", G::electrical, {-200, 400, 1}},
        {"battery_volts", K::token, T::battery_volts, "", 1, 0, false, "V", "battery voltage", G::electrical, {0, 32, 0.1}},
        {"bus_volts", K::token, T::bus_volts, "", 1, 0, false, "V", "electrical supply (main bus voltage)", G::electrical, {0, 32, 0.1}},
        {"generator_volts", K::token, T::generator_volts, "", 1, 0, false, "V", "generator voltage", G::electrical, {0, 32, 0.1}},
        {"generator_load_a", K::token, T::generator_load_a, "", 1, 0, false, "A", "total generator current", G::electrical, {-200, 400, 1}},
        {"angle_of_attack_deg", K::token, T::angle_of_attack_rad, "", 1 / 57.29578, 0, false, "deg", "angle of attack in radians", G::attitude, {-20, 30, 0.5}},
        {"fuel_feed_tank_gal", K::aircraft, A::feed_tank_quantity, gauge::units::gallon, 1, 0, false, "gal", "feed (centre) tank quantity", G::fuel, {0, 1000, 1}},
        {"fuel_left_tank_gal", K::aircraft, A::left_tank_quantity, gauge::units::gallon, 1, 0, false, "gal", "left tank quantity", G::fuel, {0, 1000, 1}},
        {"fuel_right_tank_gal", K::aircraft, A::right_tank_quantity, gauge::units::gallon, 1, 0, false, "gal", "right tank quantity", G::fuel, {0, 1000, 1}},
        {"adf_on", K::token, bench_token::adf_on, "", 1, 0, false, "0/1", "bench: direction-finder receiver on (its on/off key)", G::radios, {0, 1, 1}},
        {"adf_station_bearing_deg", K::token, bench_token::adf_station_bearing, "", 1, 0, false, "deg", "bench: bearing to the beacon the flight flies to, clockwise from north", G::radios, {0, 360, 1}},
        {"rotorcraft", K::token, bench_token::rotorcraft, "", 1, 0, false, "0/1", "bench: 1 when both engines are governed by the collective (helicopters)", G::rotor, {0, 1, 1}},
        {"feed_selection", K::token, bench_token::feed_selection, "", 1, 0, false, "", "bench: the fuel-feed key's last value: 0 off, 1 or 17 all tanks, 2 left, 3 right, 6 feed tank", G::fuel, {}},
        {"com_frequency_mhz", K::token, bench_token::com_frequency_bcd, "", 100, -10000, true, "MHz", "bench: the communication radio's frequency; its key sends the four BCD digits after the 1 (123.45 MHz as 0x2345)", G::radios, {}, E::bcd},
        {"engine1_fuel_on", K::token, bench_token::engine_fuel_on + 0, "", 1, 0, false, "0/1", "bench: engine 1 fuel valve", G::engines, {0, 1, 1}},
        {"engine2_fuel_on", K::token, bench_token::engine_fuel_on + 1, "", 1, 0, false, "0/1", "bench: engine 2 fuel valve", G::engines, {0, 1, 1}},
        {"engine3_fuel_on", K::token, bench_token::engine_fuel_on + 2, "", 1, 0, false, "0/1", "bench: engine 3 fuel valve", G::engines, {0, 1, 1}},
        {"engine4_fuel_on", K::token, bench_token::engine_fuel_on + 3, "", 1, 0, false, "0/1", "bench: engine 4 fuel valve", G::engines, {0, 1, 1}},
        {"engine1_starter_s", K::token, bench_token::engine_starter_s + 0, "", 1, 0, false, "s", "bench: engine 1 starter time left", G::engines, {}},
        {"engine2_starter_s", K::token, bench_token::engine_starter_s + 1, "", 1, 0, false, "s", "bench: engine 2 starter time left", G::engines, {}},
        {"engine3_starter_s", K::token, bench_token::engine_starter_s + 2, "", 1, 0, false, "s", "bench: engine 3 starter time left", G::engines, {}},
        {"engine4_starter_s", K::token, bench_token::engine_starter_s + 3, "", 1, 0, false, "s", "bench: engine 4 starter time left", G::engines, {}},
    };
    // The table is built once, on the first call, and stays in place until the process ends, so
    // references and pointers to its rows remain valid.
    return table;
}

// Returns copies of the rows in table order, or an empty list when the name is unknown or a
// "token:" number is malformed. It does not throw; callers decide what an empty list means:
// NamedVariable refuses it, set_variable writes nothing.
std::vector<SimVariable> find_variable(const std::string& name) {
    std::vector<SimVariable> rows;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. A name with "token:" further in falls through to the table.
    if (name.rfind("token:", 0) == 0) {
        char* end = nullptr;
        const std::string digits = name.substr(6);
        // Base 0 lets the prefix choose the radix: "token:16", "token:0x10" and "token:020" all
        // name token 16. A leading zero therefore means octal.
        const unsigned long id = std::strtoul(digits.c_str(), &end, 0);
        // The whole text after the colon must be a number, so "token:12x" is refused because
        // parsing stops at the x. Id 0 is refused too, which also covers text with no digits at
        // all, for which strtoul returns 0.
        if (digits.empty() || end == nullptr || *end != '\0' || id == 0 || id > 0xFFFFFFFFul) return rows;
        // Scale 1 and offset 0 pass the number through unchanged, and with neither the integer
        // flag nor an encoding the slot is treated as a double. A token that holds BCD digits is
        // therefore not decoded when reached this way; its named row does that.
        rows.push_back({"token", K::token, static_cast<std::uint32_t>(id), "", 1, 0, false, "", "raw token variable", G::flight, {}});
        return rows;
    }
    // The scan does not stop at the first match, because a name can have several rows: gear_down
    // has three, one for each leg.
    for (const SimVariable& v : sim_variables())
        if (name == v.name) rows.push_back(v);
    return rows;
}

// Packs decimal digits into nibbles, lowest digit in the lowest nibble: 345 gives 5, then 4 << 4,
// then 3 << 8, which is 0x345. Zero gives 0. At most eight digits fit; the shift limit drops the
// higher ones, so 123456789 becomes 0x23456789, and it keeps the shift below the width of the
// word.
std::uint32_t to_bcd(std::uint32_t number) {
    std::uint32_t digits = 0;
    for (int shift = 0; number != 0 && shift < 32; shift += 4, number /= 10) digits |= (number % 10) << shift;
    return digits;
}

// Reads nibbles from the highest down, so leading zeros add nothing and 0x0345 becomes 345. A
// nibble above 9 is folded into a decimal digit by the remainder (0x3F gives 3 and 5, so 35),
// which keeps the result at 99999999 or less, within 32 bits.
std::uint32_t from_bcd(std::uint32_t digits) {
    std::uint32_t number = 0;
    for (int shift = 28; shift >= 0; shift -= 4) number = number * 10 + ((digits >> shift) & 0xF) % 10;
    return number;
}

// Finds the slot once, so that later reads and writes skip the lookup. Binding an aircraft
// variable that has no slot yet creates it, at 0, and registers its units name if that is new. The
// handle keeps a pointer into the aircraft's store, so the aircraft must outlive it.
VariableHandle::VariableHandle(SimulatedAircraft& aircraft, const SimVariable& row)
    : raw_per_unit_(row.raw_per_unit), raw_offset_(row.raw_offset), integer_(row.integer), encoding_(row.encoding) {
    // Exactly one of the two pointers is set here, and get() and set() choose the path by testing
    // aircraft_ first. Aircraft variables are taken at index 0.
    if (row.kind == K::aircraft) aircraft_ = aircraft.aircraft_var_slot(row.id, row.units_name, 0);
    else token_ = aircraft.token_slot(row.id);
}

// Undoes set(): fetches the raw number in the form the row says the slot holds, then removes the
// offset and the scale. A handle bound to no slot reads 0.
double VariableHandle::get() const {
    double raw;
    // Aircraft variables are plain doubles, so encoding and integer flag do not matter for them.
    // For tokens the BCD test has to come before the integer test, since the BCD rows set both:
    // read as a plain integer, 0x0345 would come out as 837 instead of 345.
    if (aircraft_ != nullptr) raw = *aircraft_;
    else if (token_ == nullptr) return 0;
    else if (encoding_ == E::bcd) raw = from_bcd(token_->u);
    else if (integer_) raw = token_->u;
    else raw = token_->n;
    // The offset still applies to a slot nobody has written: a raw 0 reads as -273 degC in a
    // Rankine row, and as 100 MHz for the communication radio, (0 + 10000) / 100.
    return (raw - raw_offset_) / raw_per_unit_;
}

// Const because only the slot pointed at changes, not the handle. The slider limits in the table
// are not applied here, so a value outside them is stored as given.
void VariableHandle::set(double value) const {
    const double raw = value * raw_per_unit_ + raw_offset_;
    if (aircraft_ != nullptr) {
        *aircraft_ = raw;
        // Returns before the token path, as aircraft variables have no integer or BCD form.
        return;
    }
    // A handle bound to no slot ignores the write, matching the 0 that get() returns for it.
    if (token_ == nullptr) return;
    // The value is built from zero and stored whole, so nothing of the slot's previous content is
    // mixed into the new one.
    VAR_VALUE v{};
    // Rounded before the conversion to an integer, because a decimal frequency times 100 may land
    // a hair below the whole number: 2344.9999 must become 2345, not 2344, or the last digit of
    // the radio would be one short.
    if (encoding_ == E::bcd) v.raw = to_bcd(gauge::trunc_to_uint(std::round(raw)));
    else if (integer_) v.raw = gauge::trunc_to_uint(raw);
    else v.n = raw;
    *token_ = v;
}

// Binds every row of the name at construction, so the table is searched only once, and the handles
// stand in table order. "token:" names work here too.
NamedVariable::NamedVariable(SimulatedAircraft& aircraft, const std::string& name) {
    for (const SimVariable& row : find_variable(name)) rows_.emplace_back(aircraft, row);
    // An unknown name, or a malformed "token:" number, fails at once here instead of leaving an
    // object whose writes would reach nothing.
    if (rows_.empty()) throw std::logic_error("the bench's variable table has no \"" + name + "\"");
}

// Gives one value to all the rows, each converting it for its own slot: engine1_gas_temp_c at 100
// stores 1638400 in one token and about 670.9 in the other. The rows should come from one name,
// since they all receive the same number. Slots are looked up again on each call; a NamedVariable
// avoids that for repeated use.
void set_variable(SimulatedAircraft& aircraft, const std::vector<SimVariable>& rows, double value) {
    for (const SimVariable& v : rows) VariableHandle(aircraft, v).set(value);
}

// Reads the one row given, not the others of its name. The aircraft is not const because binding
// the handle may create the slot, so even a read can add an entry to its store.
double get_variable(SimulatedAircraft& aircraft, const SimVariable& v) { return VariableHandle(aircraft, v).get(); }

}  // namespace bench
