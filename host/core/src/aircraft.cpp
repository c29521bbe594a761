#include "bench/aircraft.h"

#include <algorithm>
#include <cmath>

#include "gauge/vocabulary.h"

namespace bench {

namespace {

// Units the bench knows, in the order get_units_enum numbers them.
const char* const known_units[] = {"number", "gallon", "pound", "degrees", "feet", "knots", "percent"};

}  // namespace

SimulatedAircraft::SimulatedAircraft() {
    for (const char* name : known_units) units_id(name);
    // The fuel selector starts on all tanks and the direction finder's
    // receiver on, as a panel without those switches flies.
    set(bench_token::feed_selection, 1);
    set(bench_token::adf_on, 1);
    publish_time();
}

VAR_VALUE* SimulatedAircraft::token_slot(std::uint32_t token) {
    if (token < dense_tokens) return &dense_[token];
    return &sparse_[token];
}

void SimulatedAircraft::set(std::uint32_t token, FLOAT64 value) {
    VAR_VALUE v{};
    v.n = value;
    *token_slot(token) = v;
}

void SimulatedAircraft::set_int(std::uint32_t token, std::int32_t value) {
    set_bits(token, static_cast<std::uint32_t>(value));
}

void SimulatedAircraft::set_bits(std::uint32_t token, std::uint32_t value) {
    VAR_VALUE v{};
    v.raw = value;
    *token_slot(token) = v;
}

VAR_VALUE SimulatedAircraft::sparse_raw(std::uint32_t token) const {
    auto it = sparse_.find(token);
    if (it == sparse_.end()) {
        VAR_VALUE zero{};
        return zero;
    }
    return it->second;
}

FLOAT64 SimulatedAircraft::get(std::uint32_t token) const { return raw(token).n; }

std::uint32_t SimulatedAircraft::get_bits(std::uint32_t token) const { return raw(token).u; }

std::uint32_t SimulatedAircraft::units_id(std::string_view units_name) {
    auto it = units_.find(units_name);
    if (it != units_.end()) return it->second;
    const auto id = static_cast<std::uint32_t>(units_.size() + 1);
    units_.emplace(std::string(units_name), id);
    return id;
}

std::string SimulatedAircraft::units_name(std::uint32_t id) const {
    for (const auto& [name, value] : units_)
        if (value == id) return name;
    return {};
}

void SimulatedAircraft::set_aircraft_var(std::uint32_t id, std::string_view units, std::uint32_t index,
                                         FLOAT64 value) {
    *aircraft_var_slot(id, units, index) = value;
}

FLOAT64* SimulatedAircraft::aircraft_var_slot(std::uint32_t id, std::string_view units, std::uint32_t index) {
    return &aircraft_vars_[{id, units_id(units), index}];
}

FLOAT64 SimulatedAircraft::aircraft_var(std::uint32_t id, std::uint32_t units, std::uint32_t index) const {
    auto it = aircraft_vars_.find({id, units, index});
    return it == aircraft_vars_.end() ? 0.0 : it->second;
}

void SimulatedAircraft::set_failure(std::uint32_t key, bool active) {
    auto it = std::find(failures_.begin(), failures_.end(), key);
    if (active && it == failures_.end()) failures_.push_back(key);
    if (!active && it != failures_.end()) failures_.erase(it);
}

bool SimulatedAircraft::failure_active(std::uint32_t key) const {
    return std::find(failures_.begin(), failures_.end(), key) != failures_.end();
}

void SimulatedAircraft::set_tick(std::uint64_t tick) {
    tick_ = tick;
    publish_time();
}

void SimulatedAircraft::set_clock(int hours, int minutes, int seconds) {
    clock_seconds_ = hours * 3600.0 + minutes * 60.0 + seconds;
    publish_time();
}

void SimulatedAircraft::advance_one_tick() {
    ++tick_;
    clock_seconds_ += 1.0 / ticks_per_second;
    if (clock_seconds_ >= 24 * 3600.0) clock_seconds_ -= 24 * 3600.0;
    publish_time();
}

// The tick count and the clock's whole hours, minutes and seconds.
void SimulatedAircraft::publish_time() {
    auto put = [this](std::uint32_t token, FLOAT64 value) {
        VAR_VALUE v{};
        v.n = value;
        dense_[token] = v;
    };
    put(token_tick_count, static_cast<FLOAT64>(tick_));
    // A hair over the exact sum keeps 1/18-second steps from landing a
    // whole second short through rounding.
    const auto whole = static_cast<long>(std::floor(clock_seconds_ + 1e-6));
    put(token_clock_hour, static_cast<FLOAT64>(whole / 3600));
    put(token_clock_minute, static_cast<FLOAT64>((whole / 60) % 60));
    put(token_clock_second, static_cast<FLOAT64>(whole % 60));
}

void SimulatedAircraft::key_event(std::uint32_t id, std::uint32_t value, std::uint64_t frame) {
    // The live log holds room for twice its capacity; when full, the older
    // half goes, in place, so that a long flight neither grows it nor
    // allocates.
    if (key_log_.capacity() < 2 * key_log_capacity) key_log_.reserve(2 * key_log_capacity);
    if (key_log_.size() >= 2 * key_log_capacity)
        key_log_.erase(key_log_.begin(), key_log_.begin() + static_cast<std::ptrdiff_t>(key_log_capacity));
    const KeyEvent event{id, value, frame};
    key_log_.push_back(event);
    ++key_events_total_;
    if (key_listener_) key_listener_(event);
}

}  // namespace bench
