#include "bench/aircraft.h"

#include <algorithm>
#include <cmath>

#include "bench/flight.h"

namespace bench {

namespace {

// Units the bench knows, in the order get_units_enum numbers them.
const char* const known_units[] = {"number", "gallon", "pound", "degrees", "feet", "knots", "percent"};

// Reference pressure steps of the altimeter setting knob, in inches of
// mercury (token variable 76 holds the setting in inHg).
constexpr std::uint32_t token_kohlsman_inhg = 76;
constexpr double kohlsman_step_inhg = 0.01;

// Switches the simulator keeps (their meanings are in flight.cpp's table).
constexpr std::uint32_t token_battery_master = 364;
constexpr std::uint32_t token_generator1_switch = 565;
constexpr std::uint32_t token_generator2_switch = 575;
constexpr std::uint32_t token_adf_frequency_bcd = 16;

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
    static const std::vector<KeyEffect> table = {
        {0x1015B, "KOHLSMAN_INC",
         [](SimulatedAircraft& a, std::uint32_t) { a.set(token_kohlsman_inhg, a.get(token_kohlsman_inhg) + kohlsman_step_inhg); }},
        {0x1015C, "KOHLSMAN_DEC",
         [](SimulatedAircraft& a, std::uint32_t) { a.set(token_kohlsman_inhg, a.get(token_kohlsman_inhg) - kohlsman_step_inhg); }},
        // Electrical switches: each click flips the switch the simulator keeps.
        {0x102C1, "TOGGLE_MASTER_BATTERY", [](SimulatedAircraft& a, std::uint32_t) { toggle(a, token_battery_master); }},
        {0x102C2, "TOGGLE_GENERATOR_1", [](SimulatedAircraft& a, std::uint32_t) { toggle(a, token_generator1_switch); }},
        {0x1033B, "TOGGLE_GENERATOR_1_SWITCH", [](SimulatedAircraft& a, std::uint32_t) { toggle(a, token_generator1_switch); }},
        {0x1033C, "TOGGLE_GENERATOR_2_SWITCH", [](SimulatedAircraft& a, std::uint32_t) { toggle(a, token_generator2_switch); }},
        // Direction finder: digit steps and whole frequencies, on token 16.
        {0x10070, "ADF_100_INC", [](SimulatedAircraft& a, std::uint32_t) { step_adf_digit(a, 2, +1); }},
        {0x10071, "ADF_10_INC", [](SimulatedAircraft& a, std::uint32_t) { step_adf_digit(a, 1, +1); }},
        {0x10072, "ADF_1_INC", [](SimulatedAircraft& a, std::uint32_t) { step_adf_digit(a, 0, +1); }},
        {0x10082, "ADF_100_DEC", [](SimulatedAircraft& a, std::uint32_t) { step_adf_digit(a, 2, -1); }},
        {0x10083, "ADF_10_DEC", [](SimulatedAircraft& a, std::uint32_t) { step_adf_digit(a, 1, -1); }},
        {0x10084, "ADF_1_DEC", [](SimulatedAircraft& a, std::uint32_t) { step_adf_digit(a, 0, -1); }},
        {0x100B2, "ADF_SET", [](SimulatedAircraft& a, std::uint32_t v) { a.set_bits(token_adf_frequency_bcd, v); }},
        {0x101FF, "ADF_HIGH_BAND", [](SimulatedAircraft& a, std::uint32_t v) { a.set(bench_token::adf_high_band, v); }},
        {0x1013B, "ADF_OUTPUT", [](SimulatedAircraft& a, std::uint32_t v) { a.set(bench_token::adf_on, v != 0 ? 1 : 0); }},
        // Communication radio.
        {0x100AB, "COM_RADIO_SET", [](SimulatedAircraft& a, std::uint32_t v) { a.set_bits(bench_token::com_frequency_bcd, v); }},
        // Fuel: feed selection, and each engine's fuel on and cut-off.
        {0x101AA, "FUEL_SELECTOR_SET", [](SimulatedAircraft& a, std::uint32_t v) { a.set(bench_token::feed_selection, v); }},
        {0x101BF, "ENGINE_1_FUEL_ON", [](SimulatedAircraft& a, std::uint32_t) { a.set(bench_token::engine_fuel_on + 0, 1); }},
        {0x101C4, "ENGINE_2_FUEL_ON", [](SimulatedAircraft& a, std::uint32_t) { a.set(bench_token::engine_fuel_on + 1, 1); }},
        {0x101C3, "ENGINE_1_FUEL_CUTOFF", [](SimulatedAircraft& a, std::uint32_t) { a.set(bench_token::engine_fuel_on + 0, 0); }},
        {0x101C8, "ENGINE_2_FUEL_CUTOFF", [](SimulatedAircraft& a, std::uint32_t) { a.set(bench_token::engine_fuel_on + 1, 0); }},
        // Starter: spins up every engine that is not running; the start
        // panel's cycle engages and releases one engine's starter.
        {0x102B0, "ENGINE_STARTER", [](SimulatedAircraft& a, std::uint32_t) {
             for (std::uint32_t e = 0; e < 2; ++e)
                 if (a.get(bench_token::engine_running + e) == 0) a.set(bench_token::engine_starter_s + e, starter_cycle_s);
         }},
        {0x101D3, "ENGINE_1_STARTER_ENGAGE", [](SimulatedAircraft& a, std::uint32_t) { a.set(bench_token::engine_starter_s + 0, starter_cycle_s); }},
        {0x101D8, "ENGINE_2_STARTER_ENGAGE", [](SimulatedAircraft& a, std::uint32_t) { a.set(bench_token::engine_starter_s + 1, starter_cycle_s); }},
        {0x101D7, "ENGINE_1_STARTER_RELEASE", [](SimulatedAircraft& a, std::uint32_t) { a.set(bench_token::engine_starter_s + 0, 0); }},
        {0x101DC, "ENGINE_2_STARTER_RELEASE", [](SimulatedAircraft& a, std::uint32_t) { a.set(bench_token::engine_starter_s + 1, 0); }},
    };
    return table;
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

VAR_VALUE SimulatedAircraft::raw(std::uint32_t token) const {
    if (token < dense_tokens) return dense_[token];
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
    for (const KeyEffect& effect : key_effects())
        if (effect.id == id) effect.apply(*this, value);
}

}  // namespace bench
