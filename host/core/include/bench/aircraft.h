// The simulated aircraft: everything the modules read from the simulator
// and every key event they send to it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "gauge/abi.h"
#include "gauge/vocabulary.h"

namespace bench {

inline constexpr int ticks_per_second = 18;

// Token variables the bench itself keeps moving.
inline constexpr std::uint32_t token_tick_count = gauge::token::tick_count;
inline constexpr std::uint32_t token_clock_hour = gauge::token::clock_hour;
inline constexpr std::uint32_t token_clock_minute = gauge::token::clock_minute;
inline constexpr std::uint32_t token_clock_second = gauge::token::clock_second;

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
inline constexpr std::uint32_t sea_level_pressure_hpa = first + 0x46;  // the air's pressure reduced to sea level
inline constexpr std::uint32_t engine_speed = first + 0x50;    // + engine index: speed, percent
inline constexpr std::uint32_t engine_gas_temp = first + 0x60; // + engine index: gas temperature, degC
inline constexpr std::uint32_t engine_count = 4;
}  // namespace bench_token

struct KeyEvent {
    std::uint32_t id;
    std::uint32_t value;
    std::uint64_t frame;
};

class SimulatedAircraft {
public:
    SimulatedAircraft();
    // Handles point into the aircraft: it stays where it was made.
    SimulatedAircraft(const SimulatedAircraft&) = delete;
    SimulatedAircraft& operator=(const SimulatedAircraft&) = delete;

    // --- token variables: a FLOAT64, or a 32-bit integer in the low half ---
    void set(std::uint32_t token, FLOAT64 value);
    void set_int(std::uint32_t token, std::int32_t value);
    void set_bits(std::uint32_t token, std::uint32_t value);
    FLOAT64 get(std::uint32_t token) const;
    std::uint32_t get_bits(std::uint32_t token) const;
    // Inline for the ids most variables have: the host reads several
    // hundred of them a frame.
    VAR_VALUE raw(std::uint32_t token) const { return token < dense_tokens ? dense_[token] : sparse_raw(token); }
    // The storage of a token variable, stable for the aircraft's life:
    // the model resolves its variables to these once and then reads and
    // writes them without a look-up.
    VAR_VALUE* token_slot(std::uint32_t token);

    // --- aircraft variables, by id, units and index ---
    std::uint32_t units_id(std::string_view units_name);
    std::string units_name(std::uint32_t units_id) const;
    void set_aircraft_var(std::uint32_t id, std::string_view units, std::uint32_t index, FLOAT64 value);
    FLOAT64 aircraft_var(std::uint32_t id, std::uint32_t units_id, std::uint32_t index) const;
    // The storage of an aircraft variable (created at 0), stable for the
    // aircraft's life.
    FLOAT64* aircraft_var_slot(std::uint32_t id, std::string_view units, std::uint32_t index);

    // --- failures by key ---
    void set_failure(std::uint32_t key, bool active);
    bool failure_active(std::uint32_t key) const;
    bool any_failure_active() const { return !failures_.empty(); }

    // --- time: the tick count and the clock, both derived from bench time ---
    void set_tick(std::uint64_t tick);
    std::uint64_t tick() const { return tick_; }
    void set_clock(int hours, int minutes, int seconds);
    double clock_seconds_of_day() const { return clock_seconds_; }
    void advance_one_tick();

    // --- key events ---
    // The live log keeps the most recent events only (at least
    // `key_log_capacity`, at most twice that), so that memory stays bounded
    // over a long flight; the listener sees every event as it happens: the
    // recorder (bench/recorder.h) is the one listener, through which a
    // run's key log and the viewer's page get every event.
    static constexpr std::size_t key_log_capacity = 16384;
    void key_event(std::uint32_t id, std::uint32_t value, std::uint64_t frame);
    const std::vector<KeyEvent>& key_log() const { return key_log_; }
    void clear_key_log() { key_log_.clear(); }
    // Every event since the aircraft was made, including those the live
    // log has let go.
    std::uint64_t key_events_total() const { return key_events_total_; }
    void set_key_listener(std::function<void(const KeyEvent&)> listener) { key_listener_ = std::move(listener); }

private:
    void publish_time();
    VAR_VALUE sparse_raw(std::uint32_t token) const;

    // Token ids below this live in one array; the rest (the bench's own
    // variables, raw ids a scenario names) in a node map, whose values
    // never move.
    static constexpr std::uint32_t dense_tokens = 1024;
    std::array<VAR_VALUE, dense_tokens> dense_{};
    std::unordered_map<std::uint32_t, VAR_VALUE> sparse_;
    std::map<std::string, std::uint32_t, std::less<>> units_;
    std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, FLOAT64> aircraft_vars_;
    std::vector<std::uint32_t> failures_;  // the active failure keys
    std::vector<KeyEvent> key_log_;
    std::uint64_t key_events_total_ = 0;
    std::function<void(const KeyEvent&)> key_listener_;
    std::uint64_t tick_ = 0;
    double clock_seconds_ = 12 * 3600.0;
};

}  // namespace bench
