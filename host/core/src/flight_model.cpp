// The simulated aircraft's model: small subsystems, each reading its inputs
// and writing its outputs through variables resolved once, when the model
// first meets the aircraft. One step is a few dozen loads, sums and stores:
// no name is looked up and nothing is allocated.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "bench/flight.h"
#include "gauge/helpers.h"

namespace bench {

namespace {

// Engines: the starter turns an engine up to light-off speed; with fuel on
// it lights and runs up to the speed its lever (the collective on a
// helicopter) asks for.
constexpr double starter_speed_pct = 25;
constexpr double light_off_speed_pct = 14;
constexpr double idle_speed_pct = 72;
constexpr double governed_range_pct = 26;  // idle to full lever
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

// Rotor: driven through the free turbines, held by the governor at its
// rated speed once an engine runs above the governing speed.
constexpr double rotor_governed_pct = 95;
constexpr double governing_engine_speed_pct = 80;
constexpr double rotor_rate_pct_per_s = 6;

// Oil and fuel pressure rise with engine speed; oil warms slowly.
constexpr double oil_pressure_kgf_at_full = 4.5;
constexpr double fuel_pressure_kgf_at_full = 60;
constexpr double oil_warm_c_per_pct = 0.7;
constexpr double oil_rate_c_per_s = 0.8;

// Electrical bus: the battery gives its voltage; a generator of a running
// engine above 60 % takes over at its higher voltage and charges it. The
// starter needs the bus.
constexpr double battery_volts = 24.0;
constexpr double generator_volts = 28.5;
constexpr double generator_on_speed_pct = 60;
constexpr double battery_discharge_a = 45;
constexpr double battery_charge_a = 12;
constexpr double generator_load_a = 90;
constexpr double powered_bus_volts = 20;

// The bearing needles rest at a quarter turn without a signal.
constexpr double adf_bearing_without_signal_deg = 90;

// The standard atmosphere's troposphere: temperature at sea level, lapse
// rate, and the exponent of its pressure law.
constexpr double standard_temperature_k = 288.15;
constexpr double lapse_rate_k_per_m = 0.0065;
constexpr double pressure_exponent = 5.25588;
// An altimeter's setting window, and the pressures air has reached at sea level.
constexpr double lowest_setting_inhg = 27.5, highest_setting_inhg = 31.5;
constexpr double lowest_sea_level_hpa = 870, highest_sea_level_hpa = 1085;
constexpr double standard_setting_inhg = 29.92;

// Feed selections the fuel-feed key sends.
constexpr int feed_off = 0;
constexpr int feed_all = 1;
constexpr int feed_left = 2;
constexpr int feed_right = 3;
constexpr int feed_tank_only = 6;
constexpr int feed_all_tanks = 17;

double approach(double value, double target, double rate) {
    if (value < target) return std::min(target, value + rate);
    return std::max(target, value - rate);
}

// A token the bench keeps for itself, raw.
VariableHandle raw_token(SimulatedAircraft& a, std::uint32_t id) {
    return VariableHandle(a, SimVariable{"", SimVariable::Kind::token, id, "", 1, 0, false, "", "", variable_group::flight, {}});
}

std::string engine_name(int e, const char* what) { return "engine" + std::to_string(e + 1) + what; }

}  // namespace

// --- electrical bus -----------------------------------------------------------
// in: battery switch, generator switches, engines 1 and 2 running and speed
// out: battery, generator and bus voltages, battery and generator current
struct ElectricalBus {
    NamedVariable battery_switch, generator_switch[2];
    NamedVariable battery_volts_out, generator_volts_out, bus_volts_out, battery_load_out, generator_load_out;
    double bus_volts = 0;

    explicit ElectricalBus(SimulatedAircraft& a)
        : battery_switch(a, "battery_master"),
          generator_switch{{a, "generator1_switch"}, {a, "generator2_switch"}},
          battery_volts_out(a, "battery_volts"), generator_volts_out(a, "generator_volts"),
          bus_volts_out(a, "bus_volts"), battery_load_out(a, "battery_load_a"), generator_load_out(a, "generator_load_a") {}

    void step(const std::array<bool, 2>& engine_running, const std::array<double, 2>& engine_speed_pct) {
        const bool battery = battery_switch.get() != 0;
        int generators_online = 0;
        for (int e = 0; e < 2; ++e)
            if (engine_running[e] && engine_speed_pct[e] > generator_on_speed_pct && generator_switch[e].get() != 0)
                ++generators_online;
        bus_volts = generators_online > 0 ? generator_volts : battery ? battery_volts : 0;
        battery_volts_out.set(battery ? battery_volts : 0);
        generator_volts_out.set(generators_online > 0 ? generator_volts : 0);
        bus_volts_out.set(bus_volts);
        battery_load_out.set(!battery ? 0 : generators_online > 0 ? -battery_charge_a : battery_discharge_a);
        generator_load_out.set(generators_online * generator_load_a / 2);
    }
    bool powered() const { return bus_volts > powered_bus_volts; }
};

// --- fuel ------------------------------------------------------------------------
// in: the feed selection, the fuel the engines burnt this step
// out: the three tanks drained by the selection, the total as their sum,
//      whether the selection can feed the engines
struct FuelSystem {
    VariableHandle selection;
    NamedVariable feed_tank, left_tank, right_tank, total;

    explicit FuelSystem(SimulatedAircraft& a)
        : selection(raw_token(a, bench_token::feed_selection)), feed_tank(a, "fuel_feed_tank_gal"),
          left_tank(a, "fuel_left_tank_gal"), right_tank(a, "fuel_right_tank_gal"), total(a, "fuel_total_gal") {}

    // The tanks the selection draws from: feed, left, right.
    std::array<bool, 3> selected() const {
        switch (gauge::trunc_to_int(selection.get())) {
        case feed_off: return {false, false, false};
        case feed_left: return {false, true, false};
        case feed_right: return {false, false, true};
        case feed_tank_only: return {true, false, false};
        case feed_all:
        case feed_all_tanks:
        default: return {true, true, true};
        }
    }

    bool can_feed() const {
        const auto s = selected();
        return (s[0] && feed_tank.get() > 0) || (s[1] && left_tank.get() > 0) || (s[2] && right_tank.get() > 0);
    }

    // Each selected tank that still holds fuel gives its share.
    void step(double burnt_gal) {
        const auto s = selected();
        NamedVariable* tanks[3] = {&feed_tank, &left_tank, &right_tank};
        int feeding = 0;
        for (int t = 0; t < 3; ++t)
            if (s[t] && tanks[t]->get() > 0) ++feeding;
        for (int t = 0; t < 3 && feeding > 0; ++t)
            if (s[t] && tanks[t]->get() > 0) tanks[t]->set(std::max(0.0, tanks[t]->get() - burnt_gal / feeding));
        total.set(feed_tank.get() + left_tank.get() + right_tank.get());
    }
};

// --- one engine ----------------------------------------------------------------------
// in: fuel valve, starter time left, lever, bus power, fuel feed
// out: running, speed, gas temperature, fuel flow, the fuel it burnt
struct Engine {
    int index;
    NamedVariable fuel_valve, starter_s, lever;
    VariableHandle running_state, speed_state, gas_state;
    NamedVariable speed_out, fuel_flow_out;
    NamedVariable gas_temp_out;  // engines 1 and 2 only
    bool has_gas_gauge;
    bool running = false;
    double speed_pct = 0;

    Engine(SimulatedAircraft& a, int e)
        : index(e), fuel_valve(a, engine_name(e, "_fuel_on")), starter_s(a, engine_name(e, "_starter_s")),
          lever(a, e == 0 ? "collective" : engine_name(e, "_lever")),
          running_state(raw_token(a, bench_token::engine_running + static_cast<std::uint32_t>(e))),
          speed_state(raw_token(a, bench_token::engine_speed + static_cast<std::uint32_t>(e))),
          gas_state(raw_token(a, bench_token::engine_gas_temp + static_cast<std::uint32_t>(e))),
          speed_out(a, engine_name(e, "_speed_pct")), fuel_flow_out(a, engine_name(e, "_fuel_flow_pph")),
          has_gas_gauge(e < 2) {
        if (has_gas_gauge) gas_temp_out = NamedVariable(a, engine_name(e, "_gas_temp_c"));
    }

    // Returns the fuel burnt, gallons.
    double step(double dt, bool powered, bool fed, double lever_position) {
        const bool fuel = fuel_valve.get() != 0 && fed;
        double starter = starter_s.get();
        running = running_state.get() != 0;
        speed_pct = speed_state.get();
        double gas_c = gas_state.get();
        if (gas_c == 0) gas_c = ambient_c;
        const bool cranking = starter > 0 && powered;

        if (!fuel) running = false;
        if (fuel && cranking && speed_pct >= light_off_speed_pct) running = true;
        double target_gas = ambient_c, burnt = 0;
        if (running) {
            const double target = idle_speed_pct + governed_range_pct * gauge::clamp_between(lever_position, 0, 1);
            target_gas = speed_pct < idle_speed_pct - 5 ? start_peak_gas_temp_c
                                                        : idle_gas_temp_c + gas_temp_per_pct_above_idle * (speed_pct - idle_speed_pct);
            speed_pct = approach(speed_pct, target, spool_up_pct_per_s * dt);
            burnt = fuel_gal_per_s_at_full * speed_pct / 100 * dt;
        } else if (cranking) {
            speed_pct = approach(speed_pct, starter_speed_pct, starter_pct_per_s * dt);
        } else {
            speed_pct = approach(speed_pct, 0, spool_down_pct_per_s * dt);
        }
        gas_c = approach(gas_c, target_gas, gas_temp_rate_c_per_s * dt);
        starter = std::max(0.0, starter - dt);
        if (running && speed_pct > idle_speed_pct - 2) starter = 0;  // the start cycle ends at idle

        starter_s.set(starter);
        running_state.set(running ? 1 : 0);
        speed_state.set(speed_pct);
        gas_state.set(gas_c);
        speed_out.set(speed_pct);
        fuel_flow_out.set(running ? fuel_flow_pph_at_full * speed_pct / 100 : 0);
        if (has_gas_gauge) gas_temp_out.set(gas_c);
        return burnt;
    }
};

// --- rotor ----------------------------------------------------------------------------
// in: engines 1 and 2 speed
// out: rotor speed, governed at its rated speed
struct Rotor {
    NamedVariable rotor_speed;
    explicit Rotor(SimulatedAircraft& a) : rotor_speed(a, "rotor_rpm_pct") {}

    void step(double dt, double best_engine_speed_pct) {
        const double target = best_engine_speed_pct >= governing_engine_speed_pct
                                  ? rotor_governed_pct
                                  : rotor_governed_pct * best_engine_speed_pct / governing_engine_speed_pct;
        rotor_speed.set(approach(rotor_speed.get(), target, rotor_rate_pct_per_s * dt));
    }
};

// --- engine 1 oil and fuel pressure ---------------------------------------------------
// in: engine 1 speed
// out: oil pressure and temperature, fuel pressure
struct OilSystem {
    NamedVariable oil_pressure, fuel_pressure, oil_temp;
    explicit OilSystem(SimulatedAircraft& a)
        : oil_pressure(a, "oil_pressure_kgf"), fuel_pressure(a, "fuel_pressure_kgf"), oil_temp(a, "oil_temp_c") {}

    void step(double dt, double speed_pct) {
        oil_pressure.set(speed_pct / 100 * oil_pressure_kgf_at_full);
        fuel_pressure.set(speed_pct / 100 * fuel_pressure_kgf_at_full);
        const double target = speed_pct > 10 ? 20 + speed_pct * oil_warm_c_per_pct : ambient_c;
        oil_temp.set(approach(oil_temp.get(), target, oil_rate_c_per_s * dt));
    }
};

// --- heading and attitude ---------------------------------------------------------------
// in: heading (set by the flight)
// out: heading within 0..360, the turn rate from its change (right positive)
struct HeadingAndTurn {
    NamedVariable heading, turn_rate;
    double previous_heading = -1, turn_rate_dps = 0;
    explicit HeadingAndTurn(SimulatedAircraft& a) : heading(a, "heading_deg"), turn_rate(a, "turn_rate_dps") {}

    double step(double dt) {
        const double h = gauge::wrap_360(heading.get());
        heading.set(h);
        if (previous_heading >= 0 && dt > 0) {
            const double change = gauge::wrap_180(h - previous_heading);
            turn_rate_dps += (change / dt - turn_rate_dps) * std::min(1.0, dt * 2);
        }
        previous_heading = h;
        turn_rate.set(turn_rate_dps);
        return h;
    }
};

// --- altimeter ------------------------------------------------------------------------
// in: altitude, the altimeter setting, the sea-level pressure
// out: the altitude a barometric altimeter indicates
// An unset setting or sea-level pressure (0) starts at standard.
struct Altimeter {
    NamedVariable altitude, setting, sea_level, indicated;
    explicit Altimeter(SimulatedAircraft& a)
        : altitude(a, "altitude_m"), setting(a, "kohlsman_inhg"), sea_level(a, "sea_level_pressure_hpa"),
          indicated(a, "indicated_altitude_m") {
        if (setting.get() == 0) setting.set(standard_setting_inhg);
        if (sea_level.get() == 0) sea_level.set(standard_pressure_hpa);
    }

    void step() {
        const double setting_hpa =
            gauge::clamp_between(setting.get(), lowest_setting_inhg, highest_setting_inhg) * hpa_per_inhg;
        const double sea_level_hpa = gauge::clamp_between(sea_level.get(), lowest_sea_level_hpa, highest_sea_level_hpa);
        indicated.set(indicated_altitude_m(altitude.get(), setting_hpa, sea_level_hpa));
    }
};

// --- radios -------------------------------------------------------------------------------
// in: bus power, the beacon's bearing, heading
// out: the direction finder's signal and relative bearing
// The receiver hears the beacon whenever it has power: its output key only
// passes the output on (a panel sends it from the signal it reads).
struct Radios {
    NamedVariable station_bearing, signal, relative_bearing;
    explicit Radios(SimulatedAircraft& a)
        : station_bearing(a, "adf_station_bearing_deg"), signal(a, "adf_signal"), relative_bearing(a, "adf_bearing_deg") {}

    void step(bool powered, double heading_deg) {
        const bool receiving = powered;
        signal.set(receiving ? adf_signal_in_range : 0);
        relative_bearing.set(receiving ? gauge::wrap_360(station_bearing.get() - heading_deg) : adf_bearing_without_signal_deg);
    }
};

struct FlightModel::Systems {
    NamedVariable collective;
    VariableHandle rotorcraft;
    ElectricalBus bus;
    FuelSystem fuel;
    std::array<Engine, bench_token::engine_count> engines;
    Rotor rotor;
    OilSystem oil;
    HeadingAndTurn heading;
    Altimeter altimeter;
    Radios radios;

    explicit Systems(SimulatedAircraft& a)
        : collective(a, "collective"), rotorcraft(raw_token(a, bench_token::rotorcraft)), bus(a), fuel(a),
          engines{Engine(a, 0), Engine(a, 1), Engine(a, 2), Engine(a, 3)}, rotor(a), oil(a), heading(a), altimeter(a), radios(a) {}

    void step(double dt) {
        bus.step({engines[0].running, engines[1].running}, {engines[0].speed_pct, engines[1].speed_pct});
        const bool fed = fuel.can_feed();
        const bool helicopter = rotorcraft.get() != 0;
        double burnt = 0;
        for (Engine& e : engines) {
            // A helicopter's two engines follow the collective through their
            // governors; otherwise each engine has its own lever.
            const double lever = helicopter && e.index < 2 ? collective.get() : e.lever.get();
            burnt += e.step(dt, bus.powered(), fed, lever);
        }
        // Only a helicopter has a rotor for the engines to drive.
        rotor.step(dt, helicopter ? std::max(engines[0].speed_pct, engines[1].speed_pct) : 0);
        oil.step(dt, engines[0].speed_pct);
        fuel.step(burnt);
        const double h = heading.step(dt);
        altimeter.step();
        radios.step(bus.powered(), h);
    }
};

FlightModel::FlightModel() = default;
FlightModel::~FlightModel() = default;
FlightModel::FlightModel(FlightModel&&) noexcept = default;
FlightModel& FlightModel::operator=(FlightModel&&) noexcept = default;

void FlightModel::bind(SimulatedAircraft& aircraft) {
    if (bound_ == &aircraft) return;
    systems_ = std::make_unique<Systems>(aircraft);
    bound_ = &aircraft;
    keys_applied_ = 0;
}

void FlightModel::apply_keys(SimulatedAircraft& aircraft) {
    bind(aircraft);
    // The events sent since the last step, oldest first (as many as the
    // live log still holds).
    const auto& log = aircraft.key_log();
    const std::uint64_t fresh = aircraft.key_events_total() - keys_applied_;
    const std::size_t first = log.size() - static_cast<std::size_t>(std::min<std::uint64_t>(fresh, log.size()));
    keys_applied_ = aircraft.key_events_total();
    for (std::size_t i = first; i < log.size(); ++i)
        if (const KeyEffect* effect = key_effect(log[i].id)) effect->apply(aircraft, log[i].value);
}

void FlightModel::step(SimulatedAircraft& aircraft, double dt_s) {
    apply_keys(aircraft);
    systems_->step(dt_s);
}

double indicated_altitude_m(double altitude_m, double setting_hpa, double sea_level_hpa) {
    const double base = 1 - lapse_rate_k_per_m * altitude_m / standard_temperature_k;
    const double static_hpa = sea_level_hpa * std::pow(std::max(base, 0.0), pressure_exponent);
    return standard_temperature_k / lapse_rate_k_per_m * (1 - std::pow(static_hpa / setting_hpa, 1 / pressure_exponent));
}

double FlightModel::engine_speed_pct(const SimulatedAircraft& aircraft, int engine) const {
    return aircraft.get(bench_token::engine_speed + static_cast<std::uint32_t>(engine));
}

}  // namespace bench
