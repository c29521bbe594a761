// "Clock": the panel clock with hour, minute and second hands, and a
// chronograph (an elapsed-time sub-dial with hour and minute hands, and a
// 30-second sub-dial) worked by one button: run, stop, reset, run again.
#include "toral.h"

namespace toral {
namespace {

constexpr std::uint32_t hand_max_deg_per_update = 18;
constexpr FLOAT64 minutes_per_hour = 60;
constexpr FLOAT64 hour_hand_deg_per_hour = 30;
constexpr FLOAT64 minute_hand_deg_per_minute = 6;
constexpr FLOAT64 second_hand_deg_per_second = 6;
constexpr FLOAT64 chrono_hours_deg_per_hour = 30;
constexpr FLOAT64 chrono_minutes_deg_per_minute = 6;
constexpr FLOAT64 chrono_seconds_deg_per_second = 12;  // one turn in 30 seconds

// The clock face is not erased before redraw; the main hands turn smoothly.

enum : std::uint32_t { chrono_running = 0, chrono_stopped = 1, chrono_reset = 2 };

// One chronograph hand: whether it has taken its start, the clock reading
// it counts from, and the angle it shows.
struct chrono_hand_state {
    std::int32_t started;
    FLOAT64 base_time;
    FLOAT64 stored_angle;
};

// The chronograph: its mode and its three hands.
struct ClockState {
    std::uint32_t chrono_mode = chrono_running;
    chrono_hand_state chrono_hours_hand = {0, 0, 0};
    chrono_hand_state chrono_minutes_hand = {0, 0, 0};
    chrono_hand_state chrono_seconds_hand = {0, 0, 0};
};
constinit ClockState clock_state{};

MODULE_VAR clock_hours_var = gauge::token_var(token::clock_hour);
MODULE_VAR clock_minutes_var = gauge::token_var(token::clock_minute);
MODULE_VAR clock_seconds_var = gauge::token_var(token::clock_second);

// Running, a hand shows the time elapsed since it took its start; stopped,
// it holds; reset, it returns to 0 once and stays there until run again.
FLOAT64 chrono_hand_angle(chrono_hand_state& hand, FLOAT64 time, FLOAT64 deg_per_unit) {
    switch (clock_state.chrono_mode) {
    case chrono_running:
        if (hand.started == 0) {
            hand.started = 1;
            hand.stored_angle = 0;
            hand.base_time = time;
        }
        hand.stored_angle = (time - hand.base_time) * deg_per_unit;
        break;
    case chrono_stopped:
        break;
    default:  // reset
        if (hand.started == 0) {
            hand.started = 1;
            hand.stored_angle = 0;
        }
        break;
    }
    return hand.stored_angle;
}

FLOAT64 FSAPI chrono_hours_update(ELEMENT_NEEDLE_RECORD*) {
    const FLOAT64 hours = gauge::lookup(clock_hours_var);
    const FLOAT64 minutes = gauge::lookup(clock_minutes_var);
    return chrono_hand_angle(clock_state.chrono_hours_hand, hours + minutes / minutes_per_hour,
                             chrono_hours_deg_per_hour);
}

FLOAT64 FSAPI chrono_minutes_update(ELEMENT_NEEDLE_RECORD*) {
    return chrono_hand_angle(clock_state.chrono_minutes_hand, gauge::lookup(clock_minutes_var),
                             chrono_minutes_deg_per_minute);
}

FLOAT64 FSAPI chrono_seconds_update(ELEMENT_NEEDLE_RECORD*) {
    return chrono_hand_angle(clock_state.chrono_seconds_hand, gauge::lookup(clock_seconds_var),
                             chrono_seconds_deg_per_second);
}

FLOAT64 FSAPI hour_hand_update(ELEMENT_NEEDLE_RECORD*) {
    const FLOAT64 hours = gauge::lookup(clock_hours_var);
    const FLOAT64 minutes = gauge::lookup(clock_minutes_var);
    return (minutes / minutes_per_hour + hours) * hour_hand_deg_per_hour;
}

FLOAT64 FSAPI minute_hand_update(ELEMENT_NEEDLE_RECORD*) {
    return gauge::lookup(clock_minutes_var) * minute_hand_deg_per_minute;
}

FLOAT64 FSAPI second_hand_update(ELEMENT_NEEDLE_RECORD*) {
    return gauge::lookup(clock_seconds_var) * second_hand_deg_per_second;
}

void clear_chrono_starts() {
    clock_state.chrono_hours_hand.started = 0;
    clock_state.chrono_minutes_hand.started = 0;
    clock_state.chrono_seconds_hand.started = 0;
}

// Run -> stop -> reset -> run. Reset and run both make every hand take a
// fresh start at its next refresh.
std::int32_t FSAPI chrono_button_click(PIXPOINT*, std::uint32_t) {
    if (clock_state.chrono_mode == chrono_running) {
        clock_state.chrono_mode = chrono_stopped;
    } else if (clock_state.chrono_mode == chrono_stopped) {
        clock_state.chrono_mode = chrono_reset;
        clear_chrono_starts();
    } else {
        clock_state.chrono_mode = chrono_running;
        clear_chrono_starts();
    }
    return 1;
}

extern ELEMENT_NEEDLE_RECORD chrono_hours_needle;
extern ELEMENT_NEEDLE_RECORD chrono_minutes_needle;
extern ELEMENT_NEEDLE_RECORD chrono_seconds_needle;
extern ELEMENT_NEEDLE_RECORD hour_hand;
extern ELEMENT_NEEDLE_RECORD minute_hand;
extern ELEMENT_NEEDLE_RECORD second_hand;

// Every hand is drawn pointing up: its value is its clockwise turn.
ELEMENT_STATIC_IMAGE_RECORD clock_face = gauge::static_image({
    .gauge = &clock_gauge, .bitmap = 4800, .position = {0, 0}, .flags = image::luminous_unerased,
    .next = gauge::children<chrono_hours_needle>});

ELEMENT_NEEDLE_RECORD chrono_hours_needle = gauge::needle({
    .gauge = &clock_gauge, .bitmap = 4804, .pivot = {197, 109}, .pivot_in_bitmap = {10, 48},
    .flags = image::luminous, .next = gauge::children<chrono_minutes_needle>,
    .max_degrees_per_tick = hand_max_deg_per_update, .update = chrono_hours_update});

ELEMENT_NEEDLE_RECORD chrono_minutes_needle = gauge::needle({
    .gauge = &clock_gauge, .bitmap = 4805, .pivot = {197, 109}, .pivot_in_bitmap = {9, 63},
    .flags = image::luminous, .next = gauge::children<chrono_seconds_needle>,
    .max_degrees_per_tick = hand_max_deg_per_update, .update = chrono_minutes_update});

ELEMENT_NEEDLE_RECORD chrono_seconds_needle = gauge::needle({
    .gauge = &clock_gauge, .bitmap = 4805, .pivot = {198, 258}, .pivot_in_bitmap = {8, 57},
    .flags = image::luminous, .next = gauge::children<hour_hand>,
    .max_degrees_per_tick = hand_max_deg_per_update, .update = chrono_seconds_update});

ELEMENT_NEEDLE_RECORD hour_hand = gauge::needle({
    .gauge = &clock_gauge, .bitmap = 4801, .pivot = {199, 184}, .pivot_in_bitmap = {16, 125},
    .flags = image::luminous_smooth, .next = gauge::children<minute_hand>,
    .max_degrees_per_tick = hand_max_deg_per_update, .update = hour_hand_update});

ELEMENT_NEEDLE_RECORD minute_hand = gauge::needle({
    .gauge = &clock_gauge, .bitmap = 4802, .pivot = {199, 184}, .pivot_in_bitmap = {8, 152},
    .flags = image::luminous_smooth, .next = gauge::children<second_hand>,
    .max_degrees_per_tick = hand_max_deg_per_update, .update = minute_hand_update});

ELEMENT_NEEDLE_RECORD second_hand = gauge::needle({
    .gauge = &clock_gauge, .bitmap = 4803, .pivot = {199, 184}, .pivot_in_bitmap = {16, 148},
    .flags = image::luminous_smooth, .max_degrees_per_tick = hand_max_deg_per_update,
    .update = second_hand_update});

MOUSERECT clock_mouse[] = {
    gauge::mouse_parent(),
    gauge::mouse_child({350, 233, 72, 85}, CURSOR_HAND, MOUSE_LEFTSINGLE, chrono_button_click),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

}  // namespace

GAUGEHDR clock_gauge = gauge::gauge_header({
    .name = "Clock", .elements = gauge::children<clock_face>, .mouse = clock_mouse});

}  // namespace toral
