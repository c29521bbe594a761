// What the key events the bench knows do to the simulated aircraft: the
// flight model applies them, in the order they were sent, at the start of
// its next step (the aircraft's store only logs them).
#include <algorithm>

#include "bench/flight.h"
#include "gauge/vocabulary.h"

namespace bench {

namespace {

// Reference pressure steps of the altimeter setting knob, in inches of
// mercury.
constexpr std::uint32_t token_kohlsman_inhg = gauge::token::kohlsman_inhg;
constexpr double kohlsman_step_inhg = 0.01;

// Switches the simulator keeps (their meanings are in the variable table, flight.cpp).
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
    // Never destroyed: a simulation thread still running while the
    // program exits (a viewer's) may look an event up after the statics
    // constructed before this one have gone.
    static const std::vector<KeyEffect>& table = *new const std::vector<KeyEffect>{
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
    static const std::vector<std::pair<std::uint32_t, const KeyEffect*>>& by_id = *new const auto([] {
        std::vector<std::pair<std::uint32_t, const KeyEffect*>> index;
        for (const KeyEffect& effect : key_effects()) index.emplace_back(effect.id, &effect);
        std::stable_sort(index.begin(), index.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return index;
    }());
    auto it = std::lower_bound(by_id.begin(), by_id.end(), id, [](const auto& entry, std::uint32_t key) { return entry.first < key; });
    return it != by_id.end() && it->first == id ? it->second : nullptr;
}

}  // namespace bench
