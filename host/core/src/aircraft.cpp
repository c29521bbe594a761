#include "bench/aircraft.h"

#include <algorithm>
#include <cmath>

#include "bench/flight.h"
#include "gauge/vocabulary.h"

namespace bench {

namespace {

// Units the bench knows, in the order get_units_enum numbers them.
const char* const known_units[] = {"number", "gallon", "pound", "degrees", "feet", "knots", "percent"};

// Reference pressure steps of the altimeter setting knob, in inches of
// mercury.
constexpr std::uint32_t token_kohlsman_inhg = gauge::token::kohlsman_inhg;
constexpr double kohlsman_step_inhg = 0.01;

// Switches the simulator keeps (their meanings are in flight.cpp's table).
constexpr std::uint32_t token_battery_master = gauge::token::battery_master;
constexpr std::uint32_t token_generator1_switch = gauge::token::generator_1_switch;
constexpr std::uint32_t token_generator2_switch = gauge::token::generator_2_switch;
constexpr std::uint32_t token_adf_frequency_bcd = gauge::token::adf_frequency_bcd;

void toggle(SimulatedAircraft& a, std::uint32_t token) { a.set(token, a.get(token) != 0 ? 0 : 1); }

// One BCD digit of the direction finder's frequency up or down, wrapping
// within the digit as the receiver's knobs do.
void step_adf_digit(SimulatedAircraft& a, int digit, int step) {
    const std::uint32_t code = a.get_bits(token_adf_frequency_bcd);
    const int shift = 4 * digit;
    const int value = static_cast<int>((code >> shift) & 0xF);
    const int next = ((value % 10) + step + 10) % 10;
    a.set_bits(token_adf_frequency_bcd, (code & ~(0xFu << shift)) | (static_cast<std::uint32_t>(next) << shift));
}

}  // namespace

// One table for every key event the bench gives an effect to; events not
// listed are only logged.
const std::vector<KeyEffect>& key_effects() {
    namespace key = gauge::key;
    // Each effect under the simulator's name of its event.
    auto effect = [](std::uint32_t id, void (*apply)(SimulatedAircraft&, std::uint32_t)) {
        return KeyEffect{id, key::name_of(id), apply};
    };
    static const std::vector<KeyEffect> table = {
        effect(key::kohlsman_inc,
         [](SimulatedAircraft& a, std::uint32_t) { a.set(token_kohlsman_inhg, a.get(token_kohlsman_inhg) + kohlsman_step_inhg); }),
        effect(key::kohlsman_dec,
         [](SimulatedAircraft& a, std::uint32_t) { a.set(token_kohlsman_inhg, a.get(token_kohlsman_inhg) - kohlsman_step_inhg); }),
        // Electrical switches: each click flips the switch the simulator keeps.
        effect(key::toggle_master_battery, [](SimulatedAircraft& a, std::uint32_t) { toggle(a, token_battery_master); }),
        effect(key::toggle_generator_1, [](SimulatedAircraft& a, std::uint32_t) { toggle(a, token_generator1_switch); }),
        effect(key::toggle_generator_1_switch, [](SimulatedAircraft& a, std::uint32_t) { toggle(a, token_generator1_switch); }),
        effect(key::toggle_generator_2_switch, [](SimulatedAircraft& a, std::uint32_t) { toggle(a, token_generator2_switch); }),
        // Direction finder: digit steps and whole frequencies, in BCD.
        effect(key::adf_100_inc, [](SimulatedAircraft& a, std::uint32_t) { step_adf_digit(a, 2, +1); }),
        effect(key::adf_10_inc, [](SimulatedAircraft& a, std::uint32_t) { step_adf_digit(a, 1, +1); }),
        effect(key::adf_1_inc, [](SimulatedAircraft& a, std::uint32_t) { step_adf_digit(a, 0, +1); }),
        effect(key::adf_100_dec, [](SimulatedAircraft& a, std::uint32_t) { step_adf_digit(a, 2, -1); }),
        effect(key::adf_10_dec, [](SimulatedAircraft& a, std::uint32_t) { step_adf_digit(a, 1, -1); }),
        effect(key::adf_1_dec, [](SimulatedAircraft& a, std::uint32_t) { step_adf_digit(a, 0, -1); }),
        effect(key::adf_set, [](SimulatedAircraft& a, std::uint32_t v) { a.set_bits(token_adf_frequency_bcd, v); }),
        effect(key::adf_high_band, [](SimulatedAircraft& a, std::uint32_t v) { a.set(bench_token::adf_high_band, v); }),
        effect(key::adf_output, [](SimulatedAircraft& a, std::uint32_t v) { a.set(bench_token::adf_on, v != 0 ? 1 : 0); }),
        // Communication radio.
        effect(key::com_radio_set, [](SimulatedAircraft& a, std::uint32_t v) { a.set_bits(bench_token::com_frequency_bcd, v); }),
        // Fuel: feed selection, and each engine's fuel on and cut-off.
        effect(key::fuel_selector_set, [](SimulatedAircraft& a, std::uint32_t v) { a.set(bench_token::feed_selection, v); }),
        effect(key::engine_1_fuel_on, [](SimulatedAircraft& a, std::uint32_t) { a.set(bench_token::engine_fuel_on + 0, 1); }),
        effect(key::engine_2_fuel_on, [](SimulatedAircraft& a, std::uint32_t) { a.set(bench_token::engine_fuel_on + 1, 1); }),
        effect(key::engine_1_fuel_cutoff, [](SimulatedAircraft& a, std::uint32_t) { a.set(bench_token::engine_fuel_on + 0, 0); }),
        effect(key::engine_2_fuel_cutoff, [](SimulatedAircraft& a, std::uint32_t) { a.set(bench_token::engine_fuel_on + 1, 0); }),
        // Starter: spins up every engine that is not running; the start
        // panel's cycle engages and releases one engine's starter.
        effect(key::engine_starter, [](SimulatedAircraft& a, std::uint32_t) {
             for (std::uint32_t e = 0; e < 2; ++e)
                 if (a.get(bench_token::engine_running + e) == 0) a.set(bench_token::engine_starter_s + e, starter_cycle_s);
         }),
        effect(key::engine_1_starter_engage, [](SimulatedAircraft& a, std::uint32_t) { a.set(bench_token::engine_starter_s + 0, starter_cycle_s); }),
        effect(key::engine_2_starter_engage, [](SimulatedAircraft& a, std::uint32_t) { a.set(bench_token::engine_starter_s + 1, starter_cycle_s); }),
        effect(key::engine_1_starter_release, [](SimulatedAircraft& a, std::uint32_t) { a.set(bench_token::engine_starter_s + 0, 0); }),
        effect(key::engine_2_starter_release, [](SimulatedAircraft& a, std::uint32_t) { a.set(bench_token::engine_starter_s + 1, 0); }),
    };
    return table;
}

// The effect of a key event, found by a binary search over the table's ids
// (modules send several keys every frame).
const KeyEffect* key_effect(std::uint32_t id) {
    static const std::vector<std::pair<std::uint32_t, const KeyEffect*>> by_id = [] {
        std::vector<std::pair<std::uint32_t, const KeyEffect*>> index;
        for (const KeyEffect& effect : key_effects()) index.emplace_back(effect.id, &effect);
        std::stable_sort(index.begin(), index.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return index;
    }();
    auto it = std::lower_bound(by_id.begin(), by_id.end(), id, [](const auto& entry, std::uint32_t key) { return entry.first < key; });
    return it != by_id.end() && it->first == id ? it->second : nullptr;
}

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
    if (const KeyEffect* effect = key_effect(id)) effect->apply(*this, value);
}

}  // namespace bench
