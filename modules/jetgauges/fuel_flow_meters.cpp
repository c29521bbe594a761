// "RTMS_1" to "RTMS_4": the fuel flow meters of engines 1 to 4. Each shows
// its engine's fuel flow in kg/h and counts the fuel left in kg on three
// drums. The crew sets the counter with four click areas; the meter itself
// lowers it every six seconds by six seconds' worth of the flow it shows.
// The four meters are alike but for their engine and the numbers their
// start value comes from, and each keeps its own state.
#include "jetgauges.h"

namespace jetgauges {
namespace {

constexpr FLOAT64 kg_per_lb = 0.453592;

// The needle turns 0.24 degrees per kg/h from 126 degrees at no flow and
// stops at the end of the scale, 1230 kg/h.
constexpr FLOAT64 needle_deg_at_no_flow = 126;
constexpr FLOAT64 needle_deg_per_kgh = 0.24;
constexpr FLOAT64 scale_end_kgh = 1230;

// Six seconds as a fraction of an hour: the fuel burned per step is
// flow (kg/h) times this.
constexpr FLOAT64 hours_per_integration_step = 0.001667;
constexpr std::uint32_t seconds_per_integration_step = 6;

// The drums show the counter in tenths of a kilogram: a drum turns once
// per 1000 of its input, one digit per 100, and the drum to its left rolls
// on to the next digit during the last tenth of its turn.
constexpr FLOAT64 drum_input_per_kg = 10;
constexpr std::uint32_t drum_input_per_turn = 1000;
constexpr std::uint32_t drum_roll_begins = 900;
constexpr FLOAT64 drum_range_min = 0;
constexpr FLOAT64 drum_range_max = 1000;

constexpr std::int32_t counter_step_small_kg = 1;
constexpr std::int32_t counter_step_large_kg = 100;

// What sets one meter apart: its engine's fuel flow token variable (lb/h)
// and the numbers its counter's start value is made from.
struct MeterEngine {
    std::uint32_t flow_token;
    std::uint32_t start_modulus;
    std::uint32_t start_multiplier;
};

// The state of one meter, shared by every instance of its gauge.
struct FuelFlowMeterState {
    FLOAT64 fuel_counter_kg = 1235.0;
    FLOAT64 flow_kgh = 0;
    // The six-second cycle: its phase offset and armed flag.
    gauge::tick_divider integration_cycle{seconds_per_integration_step, 0, false};
    std::uint32_t drum_input = 0;
    std::uint32_t hundreds_value = 0;
    std::uint32_t thousands_value = 0;
};

FuelFlowMeterState engine_1_meter;
FuelFlowMeterState engine_2_meter;
FuelFlowMeterState engine_3_meter;
FuelFlowMeterState engine_4_meter;

// The callbacks and records of one meter: an instance of this template per
// gauge, so each meter has its own routines acting on its own state.
template <GAUGEHDR& Gauge, FuelFlowMeterState& State, MeterEngine Engine>
struct FuelFlowMeter {
    // Service 14: the counter starts from the tick count at connection.
    static void take_start_value() {
        const std::uint32_t tick = gauge::trunc_to_uint(gauge::lookup(tick_count_var));
        State.fuel_counter_kg = static_cast<FLOAT64>((tick % Engine.start_modulus) * Engine.start_multiplier);
    }

    // Service 6: hand the drums this frame's counter, then once every six
    // seconds take off the fuel burned at the flow the needle last showed.
    static void integrate() {
        const std::uint32_t second = gauge::trunc_to_uint(gauge::lookup(clock_second_var));
        State.drum_input = gauge::trunc_to_uint(State.fuel_counter_kg * drum_input_per_kg);
        if (State.integration_cycle.step(second) != gauge::tick_divider::step_result::fired) return;
        State.fuel_counter_kg -= State.flow_kgh * hours_per_integration_step;
        if (State.fuel_counter_kg < 0) State.fuel_counter_kg = 0;
    }

    static void FSAPI gauge_callback(GAUGEHDR*, std::int32_t service_id, std::uint32_t) {
        switch (service_id) {
        case PANEL_SERVICE_CONNECT_TO_WINDOW: take_start_value(); break;
        case PANEL_SERVICE_PRE_UPDATE: integrate(); break;
        default: break;
        }
    }

    static FLOAT64 FSAPI flow_update(ELEMENT_NEEDLE_RECORD* needle) {
        State.flow_kgh = needle->source_var.var_value.n * kg_per_lb;
        const FLOAT64 on_scale = gauge::clamp_between(State.flow_kgh, 0, scale_end_kgh);
        return on_scale * needle_deg_per_kgh + needle_deg_at_no_flow;
    }

    // Drawn first of the three: works out all three drums from the input.
    static FLOAT64 FSAPI tens_drum_update(ELEMENT_MOVING_IMAGE_RECORD*) {
        const std::uint32_t input = State.drum_input;
        const std::uint32_t tens = input % drum_input_per_turn;
        std::uint32_t hundreds = (input % 10000 - tens) / 10;
        if (tens > drum_roll_begins) hundreds += tens - drum_roll_begins;
        std::uint32_t thousands = (input % 100000 - input % 10000) / 100;
        if (hundreds > drum_roll_begins) thousands += hundreds - drum_roll_begins;
        State.hundreds_value = hundreds;
        State.thousands_value = thousands;
        return tens;
    }

    static FLOAT64 FSAPI hundreds_drum_update(ELEMENT_MOVING_IMAGE_RECORD*) { return State.hundreds_value; }
    static FLOAT64 FSAPI thousands_drum_update(ELEMENT_MOVING_IMAGE_RECORD*) { return State.thousands_value; }

    // A click never takes the counter below empty.
    template <std::int32_t StepKg>
    static std::int32_t FSAPI adjust_counter(PIXPOINT*, std::uint32_t) {
        State.fuel_counter_kg += StepKg;
        if (State.fuel_counter_kg < 0) State.fuel_counter_kg = 0;
        return 1;
    }

    // --- records, from the needle (drawn last) back to the background:
    // each names the element drawn after it, so that one comes first.
    // Each list is spelled out: clang crashes on gauge::children<> of a
    // member of this template while the template is being defined ---

    static inline ELEMENT_NEEDLE_RECORD flow_needle = gauge::needle({
        .gauge = &Gauge, .bitmap = 4709, .pivot = {125, 121}, .pivot_in_bitmap = {7, 6}, .flags = image::luminous_smooth,
        .source = Engine.flow_token, .update = flow_update});
    static inline ELEMENT_HEADER* flow_needle_list[] = {&flow_needle.header, nullptr};

    static inline ELEMENT_MOVING_IMAGE_RECORD thousands_drum = gauge::moving_image({
        .gauge = &Gauge, .bitmap = 4704, .position = {83, 154}, .flags = image::luminous,
        .next = flow_needle_list, .y_min = drum_range_min, .y_max = drum_range_max,
        .update_y = thousands_drum_update});
    static inline ELEMENT_HEADER* thousands_drum_list[] = {&thousands_drum.header, nullptr};

    static inline ELEMENT_MOVING_IMAGE_RECORD hundreds_drum = gauge::moving_image({
        .gauge = &Gauge, .bitmap = 4693, .position = {111, 154}, .flags = image::luminous,
        .next = thousands_drum_list, .y_min = drum_range_min, .y_max = drum_range_max,
        .update_y = hundreds_drum_update});
    static inline ELEMENT_HEADER* hundreds_drum_list[] = {&hundreds_drum.header, nullptr};

    static inline ELEMENT_MOVING_IMAGE_RECORD tens_drum = gauge::moving_image({
        .gauge = &Gauge, .bitmap = 4688, .position = {139, 154}, .flags = image::luminous,
        .next = hundreds_drum_list, .y_min = drum_range_min, .y_max = drum_range_max,
        .update_y = tens_drum_update});
    static inline ELEMENT_HEADER* tens_drum_list[] = {&tens_drum.header, nullptr};

    static inline ELEMENT_ICON_RECORD dial = gauge::icon({
        .gauge = &Gauge, .bitmap = 4677, .position = {0, 0}, .flags = image::luminous,
        .next = tens_drum_list});
    static inline ELEMENT_HEADER* dial_list[] = {&dial.header, nullptr};

    static inline ELEMENT_STATIC_IMAGE_RECORD background = gauge::static_image({
        .gauge = &Gauge, .bitmap = 4672, .position = {0, 0}, .flags = image::erased, .next = dial_list});
    static inline ELEMENT_HEADER* background_list[] = {&background.header, nullptr};

    static inline MOUSERECT mouse[] = {
        gauge::mouse_parent(),
        gauge::mouse_child({87, 179, 38, 19}, CURSOR_DOWNARROW, MOUSE_LEFTSINGLE_REPEAT,
                           adjust_counter<-counter_step_large_kg>),
        gauge::mouse_child({88, 205, 37, 45}, CURSOR_DOWNARROW, MOUSE_LEFTSINGLE_REPEAT,
                           adjust_counter<-counter_step_small_kg>),
        gauge::mouse_child({125, 205, 37, 45}, CURSOR_UPARROW, MOUSE_LEFTSINGLE_REPEAT,
                           adjust_counter<counter_step_small_kg>),
        gauge::mouse_child({125, 179, 38, 19}, CURSOR_UPARROW, MOUSE_LEFTSINGLE_REPEAT,
                           adjust_counter<counter_step_large_kg>),
        gauge::mouse_end_parent(),
        gauge::mouse_end(),
    };

    static constexpr GAUGEHDR header(const char* name) {
        return gauge::gauge_header({.name = name, .elements = background_list, .mouse = mouse,
                                    .callback = gauge_callback, .lifecycle = lifecycle});
    }
};

using Engine1Meter = FuelFlowMeter<fuel_flow_1_gauge, engine_1_meter, MeterEngine{token::engine_1_fuel_flow_pph, 1234, 1}>;
using Engine2Meter = FuelFlowMeter<fuel_flow_2_gauge, engine_2_meter, MeterEngine{token::engine_2_fuel_flow_pph, 593, 2}>;
using Engine3Meter = FuelFlowMeter<fuel_flow_3_gauge, engine_3_meter, MeterEngine{token::engine_3_fuel_flow_pph, 387, 3}>;
using Engine4Meter = FuelFlowMeter<fuel_flow_4_gauge, engine_4_meter, MeterEngine{token::engine_4_fuel_flow_pph, 287, 4}>;

}  // namespace

GAUGEHDR fuel_flow_1_gauge = Engine1Meter::header("RTMS_1");
GAUGEHDR fuel_flow_2_gauge = Engine2Meter::header("RTMS_2");
GAUGEHDR fuel_flow_3_gauge = Engine3Meter::header("RTMS_3");
GAUGEHDR fuel_flow_4_gauge = Engine4Meter::header("RTMS_4");

}  // namespace jetgauges
