// What the simulated aircraft's variables mean, and the small model that
// keeps them moving between the scenario's settings: engines that spin up
// on the starter and run on fuel, a rotor that follows them, an electrical
// bus fed by the battery and the generators, tanks that drain through the
// feed selection, and the radios' signals.
#pragma once

#include <cstdint>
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
inline constexpr std::uint32_t feed_selection = first + 0x40;   // last fuel-feed key value: 6 feed tank, 17 wing tanks, 0 none
inline constexpr std::uint32_t com_frequency_bcd = first + 0x41;
inline constexpr std::uint32_t adf_on = first + 0x42;           // the receiver's on/off key
inline constexpr std::uint32_t adf_high_band = first + 0x43;
inline constexpr std::uint32_t adf_station_bearing = first + 0x44;  // true bearing to the tuned beacon, degrees
inline constexpr std::uint32_t engine_count = 4;
}  // namespace bench_token

// How long one engagement of an engine's starter turns it, seconds.
inline constexpr double starter_cycle_s = 40;

// One simulator variable as the bench gives it meaning: the scenario names
// it in `unit`; the module reads raw = value * raw_per_unit + raw_offset.
// Several rows may share a name when the simulator publishes one quantity
// under several variables.
struct SimVariable {
    const char* name;
    enum class Kind { token, aircraft } kind;
    std::uint32_t id;
    const char* units_name;  // aircraft variables: the units the module asks for
    double raw_per_unit;
    double raw_offset;
    bool integer;            // delivered as a 32-bit integer in the low half
    const char* unit;
    const char* meaning;
};

// The one table of every variable the modules read.
const std::vector<SimVariable>& sim_variables();
// The rows of a name, empty when unknown. "token:N" names token N raw.
std::vector<SimVariable> find_variable(const std::string& name);

void set_variable(SimulatedAircraft& aircraft, const std::vector<SimVariable>& rows, double value);
double get_variable(SimulatedAircraft& aircraft, const SimVariable& row);

// The model: one call per frame, after the scenario's settings and before
// the host's frame.
class FlightModel {
public:
    void step(SimulatedAircraft& aircraft, double dt_s);
    // The speed of an engine (0 to 3), percent.
    double engine_speed_pct(const SimulatedAircraft& aircraft, int engine) const;

private:
    double previous_heading_ = -1;
    double turn_rate_dps_ = 0;
};

}  // namespace bench
