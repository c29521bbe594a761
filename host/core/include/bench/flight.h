// What the simulated aircraft's variables mean, and the small model that
// keeps them moving between the scenario's settings: engines that spin up
// on the starter and run on fuel, a rotor that follows them, an electrical
// bus fed by the battery and the generators, tanks that drain through the
// feed selection, and the radios' signals.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/aircraft.h"

namespace bench {

// Variables the bench keeps for its own model. Modules never read them;
// key events and the scenario write them.
namespace bench_token {
inline constexpr std::uint32_t first = 0x7F000000;
inline constexpr std::uint32_t engine_fuel_on = first + 0x10;   // + engine index 0..3, 0/1
inline constexpr std::uint32_t engine_starter_s = first + 0x20; // + engine index: starter time left, s
inline constexpr std::uint32_t engine_running = first + 0x30;   // + engine index, 0/1
inline constexpr std::uint32_t feed_selection = first + 0x40;   // last fuel-feed key value: 0 off, 1 or 17 all tanks, 2 left, 3 right, 6 feed tank
inline constexpr std::uint32_t com_frequency_bcd = first + 0x41;
inline constexpr std::uint32_t adf_on = first + 0x42;           // the receiver's on/off key
inline constexpr std::uint32_t adf_high_band = first + 0x43;
inline constexpr std::uint32_t adf_station_bearing = first + 0x44;  // true bearing to the tuned beacon, degrees
inline constexpr std::uint32_t rotorcraft = first + 0x45;      // 1: both engines governed by the collective
inline constexpr std::uint32_t engine_speed = first + 0x50;    // + engine index: speed, percent
inline constexpr std::uint32_t engine_gas_temp = first + 0x60; // + engine index: gas temperature, degC
inline constexpr std::uint32_t engine_count = 4;
}  // namespace bench_token

// How long one engagement of an engine's starter turns it, seconds.
inline constexpr double starter_cycle_s = 40;

// One simulator variable as the bench gives it meaning: the scenario names
// it in `unit`; the module reads raw = value * raw_per_unit + raw_offset
// (for a BCD row, those digits of the whole number). Several rows may share
// a name when the simulator publishes one quantity under several variables.
struct SimVariable {
    const char* name;
    enum class Kind { token, aircraft } kind;
    std::uint32_t id;
    const char* units_name;  // aircraft variables: the units the module asks for
    double raw_per_unit;
    double raw_offset;
    bool integer;            // delivered as a 32-bit integer in the low half
    const char* unit;
    const char* meaning;     // with the sign: which way is positive
    enum class Encoding { linear, bcd } encoding = Encoding::linear;  // bcd: integer rows only
};

// The one table of every variable the modules read.
const std::vector<SimVariable>& sim_variables();
// The rows of a name, empty when unknown. "token:N" names token N raw.
std::vector<SimVariable> find_variable(const std::string& name);

void set_variable(SimulatedAircraft& aircraft, const std::vector<SimVariable>& rows, double value);
double get_variable(SimulatedAircraft& aircraft, const SimVariable& row);

// One row resolved to where the aircraft keeps it: reading or writing it
// is a conversion and a load or store, no look-up.
class VariableHandle {
public:
    VariableHandle() = default;
    VariableHandle(SimulatedAircraft& aircraft, const SimVariable& row);
    double get() const;
    void set(double value) const;

private:
    VAR_VALUE* token_ = nullptr;
    FLOAT64* aircraft_ = nullptr;
    double raw_per_unit_ = 1, raw_offset_ = 0;
    bool integer_ = false;
    SimVariable::Encoding encoding_ = SimVariable::Encoding::linear;
};

// Every row of one name: `set` writes them all, `get` reads the first.
// Resolved once, when the model binds to an aircraft.
class NamedVariable {
public:
    NamedVariable() = default;
    // Throws std::logic_error for a name the table does not have.
    NamedVariable(SimulatedAircraft& aircraft, const std::string& name);
    double get() const { return rows_.front().get(); }
    void set(double value) const {
        for (const VariableHandle& row : rows_) row.set(value);
    }

private:
    std::vector<VariableHandle> rows_;
};

// BCD digits of a whole number (345 -> 0x345) and back.
std::uint32_t to_bcd(std::uint32_t number);
std::uint32_t from_bcd(std::uint32_t digits);

// The model: one call per frame, after the scenario's settings and before
// the host's frame. It is made of small subsystem models (engines, rotor,
// oil, electrical bus, fuel, heading and attitude, radios), each reading
// and writing named variables it resolved when it first met the aircraft.
class FlightModel {
public:
    FlightModel();
    ~FlightModel();
    FlightModel(FlightModel&&) noexcept;
    FlightModel& operator=(FlightModel&&) noexcept;
    void step(SimulatedAircraft& aircraft, double dt_s);
    // The speed of an engine (0 to 3), percent.
    double engine_speed_pct(const SimulatedAircraft& aircraft, int engine) const;

    struct Systems;

private:
    std::unique_ptr<Systems> systems_;
    SimulatedAircraft* bound_ = nullptr;
};

}  // namespace bench
