// What the simulated aircraft's variables mean, and the small model that
// keeps them moving between the scenario's settings: engines that spin up
// on the starter and run on fuel, a rotor that follows them, an electrical
// bus fed by the battery and the generators, tanks that drain through the
// feed selection, and the radios' signals.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/aircraft.h"

namespace bench {

// The signal strength the direction finder receives from a beacon in
// range: the module's tuning meter turns 0.067 degrees per unit up to its
// 120 degrees, so a beacon near enough to be flown to reads 100 degrees.
inline constexpr double adf_signal_in_range = 1500;

// The standard atmosphere's sea-level pressure, and the altimeter's:
// the altitude the static pressure of `altitude_m` gives (in air of
// `sea_level_hpa` at sea level) to an altimeter set to `setting_hpa`.
// Near sea level one hPa more on the setting reads about 8.4 m higher.
inline constexpr double standard_pressure_hpa = 1013.25;
inline constexpr double hpa_per_inhg = 33.8639;
double indicated_altitude_m(double altitude_m, double setting_hpa, double sea_level_hpa);

// What a key event the bench knows does to the aircraft.
struct KeyEffect {
    std::uint32_t id;
    const char* name;
    std::function<void(SimulatedAircraft&, std::uint32_t value)> apply;
};

const std::vector<KeyEffect>& key_effects();
// The effect of one key event, null when the bench gives it none.
const KeyEffect* key_effect(std::uint32_t id);

// How long one engagement of an engine's starter turns it, seconds.
inline constexpr double starter_cycle_s = 40;

// Where a variable is listed with its neighbours (the viewer's groups).
namespace variable_group {
inline constexpr const char* time = "Time";
inline constexpr const char* position = "Position";
inline constexpr const char* flight = "Flight";
inline constexpr const char* attitude = "Attitude and heading";
inline constexpr const char* engines = "Engines";
inline constexpr const char* rotor = "Rotor";
inline constexpr const char* controls = "Controls";
inline constexpr const char* fuel = "Fuel";
inline constexpr const char* electrical = "Electrical";
inline constexpr const char* radios = "Radios";
inline constexpr const char* gear = "Gear";
}  // namespace variable_group

// The range a person sets a variable over with a slider, in its unit; a
// step of 0: no slider (typed in).
struct SliderRange {
    double low = 0, high = 0, step = 0;
};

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
    const char* group;       // a variable_group
    SliderRange slider;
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
// the host's frame. It first applies the key events sent since its last
// step (the modules' and the scenario's, in order: key_effects()), then
// steps small subsystem models (engines, rotor, oil, electrical bus, fuel,
// heading and attitude, altimeter, radios), each reading and writing named
// variables it resolved when it first met the aircraft.
class FlightModel {
public:
    FlightModel();
    ~FlightModel();
    FlightModel(FlightModel&&) noexcept;
    FlightModel& operator=(FlightModel&&) noexcept;
    void step(SimulatedAircraft& aircraft, double dt_s);
    // Only the key events sent since the last step (what a step does
    // first): a paused viewer shows a click's effect at once.
    void apply_keys(SimulatedAircraft& aircraft);
    // The speed of an engine (0 to 3), percent.
    double engine_speed_pct(const SimulatedAircraft& aircraft, int engine) const;

    struct Systems;

private:
    void bind(SimulatedAircraft& aircraft);
    std::unique_ptr<Systems> systems_;
    SimulatedAircraft* bound_ = nullptr;
    std::uint64_t keys_applied_ = 0;  // of the aircraft's key_events_total()
};

}  // namespace bench
