#include "bench/flight.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gauge/helpers.h"

namespace bench {

namespace {

using K = SimVariable::Kind;

constexpr double ft_per_s_per_kmh = 1 / 1.09728;
constexpr double rankine_per_celsius = 1 / 0.556;
constexpr double rankine_at_0_celsius = 273 / 0.556;
constexpr double raw_per_percent_16k = 16384 / 100.0;

// Engines: the starter turns an engine up to light-off speed; with fuel on
// it lights and runs up to its governed speed, which the collective raises.
constexpr double starter_speed_pct = 25;
constexpr double light_off_speed_pct = 14;
constexpr double idle_speed_pct = 72;
constexpr double governed_range_pct = 26;   // idle to full collective
constexpr double spool_up_pct_per_s = 4.5;
constexpr double starter_pct_per_s = 2.5;
constexpr double spool_down_pct_per_s = 3.0;
constexpr double ambient_c = 15;
constexpr double idle_gas_temp_c = 520;
constexpr double start_peak_gas_temp_c = 760;
constexpr double gas_temp_per_pct_above_idle = 7.0;
constexpr double gas_temp_rate_c_per_s = 60;
constexpr double fuel_gal_per_s_at_full = 0.06;
constexpr double fuel_flow_pph_at_full = 2400;  // what the jet's flow meters read

// Electrical bus: the battery gives its voltage; a generator of a running
// engine above 60 % takes over at its higher voltage and charges it.
constexpr double battery_volts = 24.0;
constexpr double generator_volts = 28.5;
constexpr double generator_on_speed_pct = 60;
constexpr double battery_discharge_a = 45;
constexpr double battery_charge_a = 12;
constexpr double generator_load_a = 90;

// The beacon's signal strength the receiver reports when on and tuned.
constexpr double adf_signal_strength = 60;

}  // namespace

const std::vector<SimVariable>& sim_variables() {
    static const std::vector<SimVariable> table = {
        // name, kind, id, units, raw per unit, offset, integer, unit, meaning
        {"tick", K::token, 1, "", 1, 0, false, "ticks", "the host's running tick count, 18 a second (the bench's clock)"},
        {"clock_hour", K::token, 3, "", 1, 0, false, "h", "clock hours (the bench's clock)"},
        {"clock_minute", K::token, 4, "", 1, 0, false, "min", "clock minutes (the bench's clock)"},
        {"clock_second", K::token, 5, "", 1, 0, false, "s", "clock seconds (the bench's clock)"},
        {"ground_elevation_m", K::token, 2, "", 256, 0, false, "m", "ground elevation below the aircraft, 1/256 m"},
        {"adf_frequency_bcd", K::token, 16, "", 1, 0, true, "BCD", "direction-finder frequency, four BCD digits (kHz)"},
        {"adf_signal", K::token, 20, "", 1, 0, false, "", "direction-finder signal strength; above 10 the beacon is received"},
        {"adf_bearing_deg", K::token, 39, "", 1, 0, false, "deg", "direction-finder relative bearing, clockwise from the nose"},
        {"airspeed_kmh", K::token, 61, "", 1 / 1.85436, 0, false, "km/h", "indicated airspeed (knots-like reading unit of 1.85436 km/h)"},
        {"vertical_speed_ms", K::token, 65, "", 256, 0, false, "m/s", "vertical speed, 1/256 m/s, up positive"},
        {"vertical_speed_ms", K::token, 553, "", 1 / 0.3048, 0, false, "m/s", "vertical speed in ft/s, up positive"},
        {"sideslip_deg", K::token, 69, "", 10, 0, false, "deg", "sideslip (ball deflection), tenths of a degree, right positive"},
        {"turn_rate_dps", K::token, 70, "", 5 * 57.296, 0, false, "deg/s", "turn rate; one degree a second deflects the turn needle 5 degrees; right positive"},
        {"latitude_deg", K::token, 71, "", 111130, 0, false, "deg", "latitude, metres north of the equator"},
        {"altitude_m", K::token, 73, "", 1, 0, false, "m", "altitude above sea level (radio altimeter source)"},
        {"altitude_m", K::token, 74, "", 1, 0, false, "m", "altitude above sea level (barometric altimeter)"},
        {"kohlsman_inhg", K::token, 76, "", 1, 0, false, "inHg", "altimeter reference pressure; the reference keys step it 0.01"},
        {"pitch_deg", K::token, 78, "", 1, 0, false, "deg", "pitch attitude, nose up positive"},
        {"bank_deg", K::token, 80, "", 1, 0, false, "deg", "bank attitude, right wing down positive"},
        {"magnetic_heading_deg", K::token, 81, "", 1, 0, false, "deg", "magnetic heading"},
        {"heading_deg", K::token, 86, "", 1, 0, false, "deg", "heading, 0 to 360"},
        {"heading_deg", K::token, 81, "", 1, 0, false, "deg", "magnetic heading (no variation on the bench)"},
        {"rotor_rpm_pct", K::token, 136, "", raw_per_percent_16k, 0, false, "%", "rotor speed, 16384 = 100 %"},
        {"engine1_gas_temp_c", K::token, 155, "", 16384, 0, false, "degC", "engine 1 gas temperature, 1/16384 degC"},
        {"engine2_gas_temp_c", K::token, 190, "", 16384, 0, false, "degC", "engine 2 gas temperature, 1/16384 degC"},
        {"engine1_gas_temp_c", K::token, 631, "", rankine_per_celsius, rankine_at_0_celsius, false, "degC", "engine 1 gas temperature in degrees Rankine"},
        {"engine1_speed_pct", K::token, 161, "", raw_per_percent_16k, 0, false, "%", "engine 1 speed, 16384 = 100 %"},
        {"engine2_speed_pct", K::token, 196, "", raw_per_percent_16k, 0, false, "%", "engine 2 speed, 16384 = 100 %"},
        {"engine1_speed_pct", K::token, 627, "", 1, 0, false, "%", "engine 1 speed in percent"},
        {"engine2_speed_pct", K::token, 646, "", 1, 0, false, "%", "engine 2 speed in percent"},
        {"engine3_speed_pct", K::token, 665, "", 1, 0, false, "%", "engine 3 speed in percent"},
        {"engine4_speed_pct", K::token, 684, "", 1, 0, false, "%", "engine 4 speed in percent"},
        {"engine1_fuel_flow_pph", K::token, 638, "", 1, 0, false, "lb/h", "engine 1 fuel flow, pounds per hour"},
        {"engine2_fuel_flow_pph", K::token, 657, "", 1, 0, false, "lb/h", "engine 2 fuel flow, pounds per hour"},
        {"engine3_fuel_flow_pph", K::token, 676, "", 1, 0, false, "lb/h", "engine 3 fuel flow, pounds per hour"},
        {"engine4_fuel_flow_pph", K::token, 695, "", 1, 0, false, "lb/h", "engine 4 fuel flow, pounds per hour"},
        {"gear_down", K::token, 332, "", 16383, 0, false, "0..1", "centre gear position, 16383 down, 0 up"},
        {"gear_down", K::token, 333, "", 16383, 0, false, "0..1", "left gear position"},
        {"gear_down", K::token, 334, "", 16383, 0, false, "0..1", "right gear position"},
        {"load_factor_g", K::token, 351, "", 620, 0, false, "g", "load factor, 620 per g"},
        {"avionics_master", K::token, 363, "", 1, 0, false, "0/1", "avionics master switch"},
        {"battery_master", K::token, 364, "", 1, 0, false, "0/1", "battery master switch; the battery keys toggle it"},
        {"fuel_total_gal", K::token, 386, "", 1, 0, false, "gal", "fuel quantity of the helicopter's tanks, US gallons"},
        {"forward_speed_kmh", K::token, 551, "", ft_per_s_per_kmh, 0, false, "km/h", "ground speed along the nose, ft/s, forward positive"},
        {"sideways_speed_kmh", K::token, 552, "", ft_per_s_per_kmh, 0, false, "km/h", "ground speed across the nose, ft/s, right positive"},
        {"collective", K::token, 558, "", 1, 0, false, "0..1", "collective pitch lever (engine 1 lever on the four-engine aircraft)"},
        {"engine2_lever", K::token, 568, "", 1, 0, false, "0..1", "engine 2 throttle lever"},
        {"engine3_lever", K::token, 578, "", 1, 0, false, "0..1", "engine 3 throttle lever"},
        {"engine4_lever", K::token, 588, "", 1, 0, false, "0..1", "engine 4 throttle lever"},
        {"oil_temp_c", K::token, 561, "", rankine_per_celsius, rankine_at_0_celsius, false, "degC", "engine 1 oil temperature in degrees Rankine"},
        {"oil_pressure_kgf", K::token, 562, "", 2048, 0, false, "kgf/cm2", "engine 1 oil pressure, 1/2048 kgf/cm2"},
        {"fuel_pressure_kgf", K::token, 899, "", 2048, 0, false, "kgf/cm2", "engine 1 fuel pressure, 1/2048 kgf/cm2"},
        {"generator1_switch", K::token, 565, "", 1, 0, false, "0/1", "generator 1 switch; its keys toggle it"},
        {"generator2_switch", K::token, 575, "", 1, 0, false, "0/1", "generator 2 switch; its key toggles it"},
        {"battery_load_a", K::token, 750, "", 1, 0, false, "A", "battery current, discharge positive"},
        {"battery_volts", K::token, 752, "", 1, 0, false, "V", "battery voltage"},
        {"bus_volts", K::token, 753, "", 1, 0, false, "V", "electrical supply (main bus voltage)"},
        {"generator_volts", K::token, 761, "", 1, 0, false, "V", "generator voltage"},
        {"generator_load_a", K::token, 762, "", 1, 0, false, "A", "total generator current"},
        {"angle_of_attack_deg", K::token, 789, "", 1 / 57.29578, 0, false, "deg", "angle of attack in radians"},
        {"fuel_feed_tank_gal", K::aircraft, 350, "gallon", 1, 0, false, "gal", "feed (centre) tank quantity"},
        {"fuel_left_tank_gal", K::aircraft, 379, "gallon", 1, 0, false, "gal", "left tank quantity"},
        {"fuel_right_tank_gal", K::aircraft, 382, "gallon", 1, 0, false, "gal", "right tank quantity"},
        {"adf_on", K::token, bench_token::adf_on, "", 1, 0, false, "0/1", "bench: direction-finder receiver on (its on/off key)"},
        {"adf_station_bearing_deg", K::token, bench_token::adf_station_bearing, "", 1, 0, false, "deg", "bench: true bearing to the tuned beacon"},
        {"feed_selection", K::token, bench_token::feed_selection, "", 1, 0, false, "", "bench: the fuel-feed key's last value"},
        {"com_frequency_bcd", K::token, bench_token::com_frequency_bcd, "", 1, 0, true, "BCD", "bench: the communication radio's frequency"},
        {"engine1_fuel_on", K::token, bench_token::engine_fuel_on + 0, "", 1, 0, false, "0/1", "bench: engine 1 fuel valve"},
        {"engine2_fuel_on", K::token, bench_token::engine_fuel_on + 1, "", 1, 0, false, "0/1", "bench: engine 2 fuel valve"},
        {"engine3_fuel_on", K::token, bench_token::engine_fuel_on + 2, "", 1, 0, false, "0/1", "bench: engine 3 fuel valve"},
        {"engine4_fuel_on", K::token, bench_token::engine_fuel_on + 3, "", 1, 0, false, "0/1", "bench: engine 4 fuel valve"},
        {"engine1_starter_s", K::token, bench_token::engine_starter_s + 0, "", 1, 0, false, "s", "bench: engine 1 starter time left"},
        {"engine2_starter_s", K::token, bench_token::engine_starter_s + 1, "", 1, 0, false, "s", "bench: engine 2 starter time left"},
        {"engine3_starter_s", K::token, bench_token::engine_starter_s + 2, "", 1, 0, false, "s", "bench: engine 3 starter time left"},
        {"engine4_starter_s", K::token, bench_token::engine_starter_s + 3, "", 1, 0, false, "s", "bench: engine 4 starter time left"},
    };
    return table;
}

std::vector<SimVariable> find_variable(const std::string& name) {
    std::vector<SimVariable> rows;
    if (name.rfind("token:", 0) == 0) {
        char* end = nullptr;
        const std::string digits = name.substr(6);
        const unsigned long id = std::strtoul(digits.c_str(), &end, 0);
        if (digits.empty() || end == nullptr || *end != '\0' || id == 0 || id > 0xFFFFFFFFul) return rows;
        rows.push_back({"token", K::token, static_cast<std::uint32_t>(id), "", 1, 0, false, "", "raw token variable"});
        return rows;
    }
    for (const SimVariable& v : sim_variables())
        if (name == v.name) rows.push_back(v);
    return rows;
}

void set_variable(SimulatedAircraft& aircraft, const std::vector<SimVariable>& rows, double value) {
    for (const SimVariable& v : rows) {
        const double raw = value * v.raw_per_unit + v.raw_offset;
        if (v.kind == K::aircraft) aircraft.set_aircraft_var(v.id, v.units_name, 0, raw);
        else if (v.integer) aircraft.set_bits(v.id, gauge::trunc_to_uint(raw));
        else aircraft.set(v.id, raw);
    }
}

double get_variable(SimulatedAircraft& aircraft, const SimVariable& v) {
    double raw;
    if (v.kind == K::aircraft) raw = aircraft.aircraft_var(v.id, aircraft.units_id(v.units_name), 0);
    else if (v.integer) raw = aircraft.get_bits(v.id);
    else raw = aircraft.get(v.id);
    return (raw - v.raw_offset) / v.raw_per_unit;
}

// --- the model ----------------------------------------------------------------

namespace {

constexpr std::uint32_t engine_speed_token(int e) { return bench_token::first + 0x50 + static_cast<std::uint32_t>(e); }
constexpr std::uint32_t engine_gas_temp_token(int e) { return bench_token::first + 0x60 + static_cast<std::uint32_t>(e); }

double approach(double value, double target, double rate) {
    if (value < target) return std::min(target, value + rate);
    return std::max(target, value - rate);
}

void set_named(SimulatedAircraft& a, const char* name, double value) { set_variable(a, find_variable(name), value); }

double get_named(SimulatedAircraft& a, const char* name) { return get_variable(a, find_variable(name).front()); }

}  // namespace

double FlightModel::engine_speed_pct(const SimulatedAircraft& a, int engine) const {
    return a.get(engine_speed_token(engine));
}

void FlightModel::step(SimulatedAircraft& a, double dt) {
    const double collective = gauge::clamp_between(a.get(558), 0, 1);
    double fuel_used_gal = 0;
    double best_speed = 0;
    double generators_online = 0;

    for (int e = 0; e < static_cast<int>(bench_token::engine_count); ++e) {
        const bool fuel = a.get(bench_token::engine_fuel_on + e) != 0;
        double starter = a.get(bench_token::engine_starter_s + e);
        bool running = a.get(bench_token::engine_running + e) != 0;
        double speed = a.get(engine_speed_token(e));
        double gas_c = a.get(engine_gas_temp_token(e));
        if (gas_c == 0) gas_c = ambient_c;

        if (!fuel) running = false;
        if (fuel && starter > 0 && speed >= light_off_speed_pct) running = true;
        const double lever = e == 0 ? collective : gauge::clamp_between(a.get(558 + 10 * static_cast<std::uint32_t>(e)), 0, 1);
        double target_speed = 0, target_gas = ambient_c;
        if (running) {
            target_speed = idle_speed_pct + governed_range_pct * (e == 0 || e == 1 ? collective : lever);
            target_gas = speed < idle_speed_pct - 5 ? start_peak_gas_temp_c
                                                    : idle_gas_temp_c + gas_temp_per_pct_above_idle * (speed - idle_speed_pct);
            speed = approach(speed, target_speed, spool_up_pct_per_s * dt);
            fuel_used_gal += fuel_gal_per_s_at_full * speed / 100 * dt;
        } else if (starter > 0) {
            speed = approach(speed, starter_speed_pct, starter_pct_per_s * dt);
        } else {
            speed = approach(speed, 0, spool_down_pct_per_s * dt);
        }
        gas_c = approach(gas_c, target_gas, gas_temp_rate_c_per_s * dt);
        starter = std::max(0.0, starter - dt);
        if (running && speed > idle_speed_pct - 2) starter = 0;  // the start cycle ends at idle

        a.set(bench_token::engine_starter_s + e, starter);
        a.set(bench_token::engine_running + e, running ? 1 : 0);
        a.set(engine_speed_token(e), speed);
        a.set(engine_gas_temp_token(e), gas_c);
        const std::string n = std::to_string(e + 1);
        set_variable(a, find_variable("engine" + n + "_speed_pct"), speed);
        set_variable(a, find_variable("engine" + n + "_fuel_flow_pph"), running ? fuel_flow_pph_at_full * speed / 100 : 0);
        if (e < 2) set_variable(a, find_variable("engine" + n + "_gas_temp_c"), gas_c);
        if (e < 2) best_speed = std::max(best_speed, speed);
        const char* gen_switch = e == 0 ? "generator1_switch" : "generator2_switch";
        if (e < 2 && running && speed > generator_on_speed_pct && get_named(a, gen_switch) != 0) generators_online += 1;
    }

    // The rotor is driven through a freewheel by the faster engine.
    const double rotor = get_named(a, "rotor_rpm_pct");
    set_named(a, "rotor_rpm_pct", approach(rotor, best_speed * 0.97, 6 * dt));

    // Engine 1 oil and fuel: pressure with speed, temperature slowly.
    const double speed1 = a.get(engine_speed_token(0));
    set_named(a, "oil_pressure_kgf", speed1 / 100 * 4.5);
    set_named(a, "fuel_pressure_kgf", speed1 / 100 * 60);
    set_named(a, "oil_temp_c", approach(get_named(a, "oil_temp_c"), speed1 > 10 ? 20 + speed1 * 0.7 : ambient_c, 0.8 * dt));

    // Electrical bus.
    const bool battery = a.get(364) != 0;
    const double bus = generators_online > 0 ? generator_volts : battery ? battery_volts : 0;
    set_named(a, "battery_volts", battery ? battery_volts : 0);
    set_named(a, "generator_volts", generators_online > 0 ? generator_volts : 0);
    set_named(a, "bus_volts", bus);
    set_named(a, "battery_load_a", !battery ? 0 : generators_online > 0 ? -battery_charge_a : battery_discharge_a);
    set_named(a, "generator_load_a", generators_online * generator_load_a / 2);

    // Fuel: the helicopter's tanks, and the twin's through its feed selection.
    set_named(a, "fuel_total_gal", std::max(0.0, get_named(a, "fuel_total_gal") - fuel_used_gal));
    const double selection = a.get(bench_token::feed_selection);
    if (selection == 6) {
        set_named(a, "fuel_feed_tank_gal", std::max(0.0, get_named(a, "fuel_feed_tank_gal") - fuel_used_gal));
    } else if (selection == 17) {
        set_named(a, "fuel_left_tank_gal", std::max(0.0, get_named(a, "fuel_left_tank_gal") - fuel_used_gal / 2));
        set_named(a, "fuel_right_tank_gal", std::max(0.0, get_named(a, "fuel_right_tank_gal") - fuel_used_gal / 2));
    }

    // Turn rate from the heading's change; the direction finder's bearing
    // from the beacon's.
    double heading = std::fmod(get_named(a, "heading_deg"), 360.0);
    if (heading < 0) heading += 360;
    set_named(a, "heading_deg", heading);
    if (previous_heading_ >= 0 && dt > 0) {
        const double change = gauge::wrap_180(heading - previous_heading_);
        turn_rate_dps_ += (change / dt - turn_rate_dps_) * std::min(1.0, dt * 2);
    }
    previous_heading_ = heading;
    set_named(a, "turn_rate_dps", turn_rate_dps_);
    const bool adf = a.get(bench_token::adf_on) != 0 && bus > 20;
    set_named(a, "adf_signal", adf ? adf_signal_strength : 0);
    double bearing = std::fmod(a.get(bench_token::adf_station_bearing) - heading + 720.0, 360.0);
    set_named(a, "adf_bearing_deg", adf ? bearing : 90);
}

}  // namespace bench
