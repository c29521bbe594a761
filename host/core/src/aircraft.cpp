#include "bench/aircraft.h"

#include <cmath>

namespace bench {

namespace {

// Units the bench knows, in the order get_units_enum numbers them.
const char* const known_units[] = {"number", "gallon", "pound", "degrees", "feet", "knots", "percent"};

// Reference pressure steps of the altimeter setting knob, in inches of
// mercury (token variable 76 holds the setting in inHg).
constexpr std::uint32_t token_kohlsman_inhg = 76;
constexpr double kohlsman_step_inhg = 0.01;

}  // namespace

// One table for every key event the bench gives an effect to; events not
// listed are only logged.
const std::vector<KeyEffect>& key_effects() {
    static const std::vector<KeyEffect> table = {
        {0x1015B, "KOHLSMAN_INC",
         [](SimulatedAircraft& a, std::uint32_t) { a.set(token_kohlsman_inhg, a.get(token_kohlsman_inhg) + kohlsman_step_inhg); }},
        {0x1015C, "KOHLSMAN_DEC",
         [](SimulatedAircraft& a, std::uint32_t) { a.set(token_kohlsman_inhg, a.get(token_kohlsman_inhg) - kohlsman_step_inhg); }},
    };
    return table;
}

SimulatedAircraft::SimulatedAircraft() {
    for (const char* name : known_units) units_id(name);
    publish_time();
}

void SimulatedAircraft::set(std::uint32_t token, FLOAT64 value) {
    VAR_VALUE v{};
    v.n = value;
    tokens_[token] = v;
}

void SimulatedAircraft::set_int(std::uint32_t token, std::int32_t value) {
    set_bits(token, static_cast<std::uint32_t>(value));
}

void SimulatedAircraft::set_bits(std::uint32_t token, std::uint32_t value) {
    VAR_VALUE v{};
    v.raw = value;
    tokens_[token] = v;
}

VAR_VALUE SimulatedAircraft::raw(std::uint32_t token) const {
    auto it = tokens_.find(token);
    if (it == tokens_.end()) {
        VAR_VALUE zero{};
        return zero;
    }
    return it->second;
}

FLOAT64 SimulatedAircraft::get(std::uint32_t token) const { return raw(token).n; }

std::uint32_t SimulatedAircraft::get_bits(std::uint32_t token) const { return raw(token).u; }

std::uint32_t SimulatedAircraft::units_id(const std::string& units_name) {
    auto it = units_.find(units_name);
    if (it != units_.end()) return it->second;
    const auto id = static_cast<std::uint32_t>(units_.size() + 1);
    units_[units_name] = id;
    return id;
}

std::string SimulatedAircraft::units_name(std::uint32_t id) const {
    for (const auto& [name, value] : units_)
        if (value == id) return name;
    return {};
}

void SimulatedAircraft::set_aircraft_var(std::uint32_t id, const std::string& units, std::uint32_t index,
                                         FLOAT64 value) {
    aircraft_vars_[{id, units_id(units), index}] = value;
}

FLOAT64 SimulatedAircraft::aircraft_var(std::uint32_t id, std::uint32_t units, std::uint32_t index) const {
    auto it = aircraft_vars_.find({id, units, index});
    return it == aircraft_vars_.end() ? 0.0 : it->second;
}

void SimulatedAircraft::set_failure(std::uint32_t key, bool active) {
    if (active) failures_.insert(key);
    else failures_.erase(key);
}

bool SimulatedAircraft::failure_active(std::uint32_t key) const { return failures_.count(key) != 0; }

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
    set(token_tick_count, static_cast<FLOAT64>(tick_));
    // A hair over the exact sum keeps 1/18-second steps from landing a
    // whole second short through rounding.
    const auto whole = static_cast<long>(std::floor(clock_seconds_ + 1e-6));
    set(token_clock_hour, static_cast<FLOAT64>(whole / 3600));
    set(token_clock_minute, static_cast<FLOAT64>((whole / 60) % 60));
    set(token_clock_second, static_cast<FLOAT64>(whole % 60));
}

void SimulatedAircraft::key_event(std::uint32_t id, std::uint32_t value, std::uint64_t frame) {
    key_log_.push_back({id, value, frame});
    for (const KeyEffect& effect : key_effects())
        if (effect.id == id) effect.apply(*this, value);
}

}  // namespace bench
