// The simulated aircraft: everything the modules read from the simulator
// and every key event they send to it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "gauge/abi.h"

namespace bench {

inline constexpr int ticks_per_second = 18;

// Token variables the bench itself keeps moving.
inline constexpr std::uint32_t token_tick_count = 1;
inline constexpr std::uint32_t token_clock_hour = 3;
inline constexpr std::uint32_t token_clock_minute = 4;
inline constexpr std::uint32_t token_clock_second = 5;

struct KeyEvent {
    std::uint32_t id;
    std::uint32_t value;
    std::uint64_t frame;
};

class SimulatedAircraft {
public:
    SimulatedAircraft();

    // --- token variables: a FLOAT64, or a 32-bit integer in the low half ---
    void set(std::uint32_t token, FLOAT64 value);
    void set_int(std::uint32_t token, std::int32_t value);
    void set_bits(std::uint32_t token, std::uint32_t value);
    FLOAT64 get(std::uint32_t token) const;
    std::uint32_t get_bits(std::uint32_t token) const;
    VAR_VALUE raw(std::uint32_t token) const;

    // --- aircraft variables, by id, units and index ---
    std::uint32_t units_id(const std::string& units_name);
    std::string units_name(std::uint32_t units_id) const;
    void set_aircraft_var(std::uint32_t id, const std::string& units, std::uint32_t index, FLOAT64 value);
    FLOAT64 aircraft_var(std::uint32_t id, std::uint32_t units_id, std::uint32_t index) const;

    // --- failures by key ---
    void set_failure(std::uint32_t key, bool active);
    bool failure_active(std::uint32_t key) const;

    // --- time: the tick count and the clock, both derived from bench time ---
    void set_tick(std::uint64_t tick);
    std::uint64_t tick() const { return tick_; }
    void set_clock(int hours, int minutes, int seconds);
    double clock_seconds_of_day() const { return clock_seconds_; }
    void advance_one_tick();

    // --- key events ---
    void key_event(std::uint32_t id, std::uint32_t value, std::uint64_t frame);
    const std::vector<KeyEvent>& key_log() const { return key_log_; }
    void clear_key_log() { key_log_.clear(); }

private:
    void publish_time();

    std::map<std::uint32_t, VAR_VALUE> tokens_;
    std::map<std::string, std::uint32_t> units_;
    std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, FLOAT64> aircraft_vars_;
    std::set<std::uint32_t> failures_;
    std::vector<KeyEvent> key_log_;
    std::uint64_t tick_ = 0;
    double clock_seconds_ = 12 * 3600.0;
};

// What a key event the bench knows does to the aircraft.
struct KeyEffect {
    std::uint32_t id;
    const char* name;
    std::function<void(SimulatedAircraft&, std::uint32_t value)> apply;
};

const std::vector<KeyEffect>& key_effects();

}  // namespace bench
