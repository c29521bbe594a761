// "ADF": the automatic direction finder's control panel, and the direction
// finder's stage of the compass gauge's pre-update pass. Two frequency sets
// (left and right) are tuned with hundreds, tens and units dials; the mode
// switch selects off, automatic tracking, reception without bearing or the
// manual loop; the spring-loaded loop switch turns the bearing needle by
// hand; the output switch passes the receiver's output on; the tuning meter
// reads the signal and two lamps show which set is in use. The stage moves
// the bearing needle of "GMK", works the meter and tunes the simulator's
// direction finder with three key events on every pass.
#include <cmath>

#include "navcompass.h"

namespace navcompass {

namespace {

// The direction finder's state: its panel's settings and what its stage keeps.
struct DirectionFinderState {
    // --- panel state ---
    std::uint32_t adf_mode = 0;  // 0 off, 1 tracking, 2 reception, 3 manual loop
    // The hundreds run from 2 to 12, so this one dial also carries the thousand: 12 stands for
    // 1200 kHz. Tens and units are single digits.
    std::uint32_t left_hundreds = 4;
    std::uint32_t left_tens = 5;
    std::uint32_t left_units = 6;  // 456 kHz
    std::uint32_t right_hundreds = 4;
    std::uint32_t right_tens = 1;
    std::uint32_t right_units = 4;  // 414 kHz
    // Codes as sent until the panel's callback first prepares them.
    std::uint32_t left_code = 0x1C8;
    // The callback replaces both codes on its first pre-update call; dials at 4, 1, 4 then give
    // 0x414.
    std::uint32_t right_code = 0x200;
    // Either 0 or high_band_flag, prepared together with the code of the same set, so the pair
    // always describes one frequency.
    std::uint32_t left_high_flag = 0;
    std::uint32_t right_high_flag = 0;
    // Two positions numbered 0 and 2, because the value is also the index into a strip of three
    // pictures.
    std::int32_t output_switch = 2;  // 0 passes the output on
    std::int32_t loop_switch = 1;    // 0 turning left, 1 neutral, 2 turning right
    // Tick after which the loop switch springs back. It is kept in floating point, like the tick
    // reading it is compared with.
    FLOAT64 loop_release_tick = 0;
    // 0 while the loop switch is held. It blocks both the slew toward the station and the wander,
    // so neither works against the hand.
    std::int32_t tracking_enabled = 1;

    // --- receiver state the stage keeps ---
    std::int32_t receiver_on = 0;
    // Refreshed at the end of the stage and read near its start, so a change of mode reaches the
    // needle's slew one pass later.
    std::int32_t tracking_mode = 1;
    // The slew reads the value of the pass before, while the meter and the output event use the
    // fresh one.
    std::int32_t signal_present = 1;
    std::int32_t no_signal = 1;
    // 1 except on the manual loop, where it is (error / 200) to the power 0.4: an error of 20
    // degrees gives about 0.4, an error of 180 about 0.96, and 0 gives 0.
    FLOAT64 meter_gain = 1.0;
    FLOAT64 meter_noise = 0;
    FLOAT64 meter_angle = 0;
    FLOAT64 bearing_error = 0;
    // Keeps its last value when the error is exactly 0, which does no harm because the step is
    // then 0 too.
    std::int32_t slew_direction = 0;
    FLOAT64 slew_step = 0;
    // Slew and wander have a divider each, so that they keep their own pace although both are fed
    // the same tick reading.
    gauge::tick_divider slew_divider{2, 0, false};
    gauge::tick_divider wander_divider{4, 0, false};
};
constinit DirectionFinderState finder{};

MODULE_VAR signal_strength_var = gauge::token_var(token::adf_signal);

constexpr std::uint32_t highest_digit = 9;
// Eleven positions, covering 200 to 1299 kHz together with the other two dials.
constexpr std::uint32_t lowest_hundreds = 2, highest_hundreds = 12;
constexpr std::uint32_t highest_mode = 3;
constexpr std::uint32_t high_band_flag = 0x100;

// With a gain of one half, the limit takes over once the error exceeds 8 degrees.
constexpr FLOAT64 slew_limit_deg = 4.0;
constexpr FLOAT64 slew_gain = 0.5;
constexpr FLOAT64 signal_threshold = 10.0;
constexpr FLOAT64 meter_per_signal = 0.067;
// Largest deflection in degrees from the zero position, so the pointer moves between -150 and -30.
constexpr FLOAT64 meter_full_scale = 120;
constexpr FLOAT64 meter_zero_deg = -150;
// Must be longer than the gap between two mouse repeats, or the switch would spring back while it
// is being held.
constexpr FLOAT64 loop_spring_ticks = 12.0;

// The frequency in kHz without its thousands digit, one BCD digit per four
// bits, and the flag that adds the thousand.
void prepare_code(std::uint32_t hundreds, std::uint32_t tens, std::uint32_t units, std::uint32_t& code,
                  std::uint32_t& high_flag) {
    // 1256 kHz has hundreds = 12: 2 * 256 + 5 * 16 + 6 is 0x256, and the flag supplies the missing
    // thousand. Tens and units must be at most 9, which the dials ensure.
    code = (hundreds % 10) * 256 + tens * 16 + units;
    high_flag = hundreds > 9 ? high_band_flag : 0;
}

// The codes are rebuilt from the dials on each pre-update call, so the dial handlers need only
// change a digit.
void FSAPI adf_panel_callback(GAUGEHDR*, std::int32_t service_id, std::uint32_t) {
    if (service_id == PANEL_SERVICE_PRE_UPDATE) {
        prepare_code(finder.left_hundreds, finder.left_tens, finder.left_units, finder.left_code,
                     finder.left_high_flag);
        prepare_code(finder.right_hundreds, finder.right_tens, finder.right_units, finder.right_code,
                     finder.right_high_flag);
    }
    // Connecting to a window switches the set off. The stage then clears receiver_on on its next
    // run.
    if (service_id == PANEL_SERVICE_CONNECT_TO_WINDOW) finder.adf_mode = 0;
}

// The slow sum of sines a needle without a station wanders under.
FLOAT64 wander_deg(std::int32_t tick) {
    // The division is between whole numbers, so each sine moves in steps of one radian and holds
    // its value for a full period: with period 10, ticks 20 to 29 all give sin(2). A whole cycle
    // therefore takes about 6.3 periods.
    const auto wave = [tick](std::int32_t period) { return std::sin(static_cast<FLOAT64>(tick / period)); };
    // The weights keep the sum within about 1.5 degrees either way. At tick 0 all sines are 0 and
    // the result is 0.005.
    return (wave(10) + 0.05) * 0.5 + (wave(330) - 0.05) * 0.4 + wave(2000) * 0.3 + wave(2700) * 0.3;
}

}  // namespace

// One pass of the receiver. The order matters: the needle and the meter work with the receiver
// flags, gain and noise left by the pass before, and these are refreshed only after the key events
// have gone out. Moving the refresh up would make mode changes act a pass earlier. It stands
// outside the unnamed namespace so that other source files can call it.
void run_direction_finder_stage() {
    // Bearing error, the short way round; the needle closes half of it a
    // step, at most four degrees.
    finder.bearing_error = gauge::wrap_180(gauge::wrap_360(shared.adf_bearing_input - shared.adf_needle_bearing));
    // With an input of 350 and the needle at 10, the error is -20 and the needle turns down
    // through 0 instead of the long way up.
    if (finder.bearing_error < 0) finder.slew_direction = -1;
    else if (finder.bearing_error > 0) finder.slew_direction = 1;
    // Dropping the fraction makes an error below one degree count as 0, so the needle comes to
    // rest there and does not hunt around the station. An error of 7.9 counts as 7 and gives a
    // step of 3.5; one of 20 would give 10 and is held to 4.
    const FLOAT64 error_deg = std::fabs(static_cast<FLOAT64>(gauge::trunc_to_int(finder.bearing_error)));
    finder.slew_step = std::fmin(error_deg * slew_gain, slew_limit_deg);

    // Read once, so that both dividers and the wander work from the same tick.
    const FLOAT64 tick_reading = gauge::lookup(tick_count_var);
    // The divider stands first in the condition so that it is stepped on every pass. Behind one of
    // the other tests, short-circuit evaluation would skip it while the needle is idle and change
    // its pace.
    if (finder.slew_divider.step(gauge::trunc_to_uint(tick_reading)) == gauge::tick_divider::step_result::fired &&
        shared.nav_power == 1 && finder.tracking_mode == 1 && finder.signal_present == 1 &&
        finder.tracking_enabled == 1)
        shared.adf_needle_bearing =
            gauge::wrap_180(shared.adf_needle_bearing + finder.slew_direction * finder.slew_step);

    const FLOAT64 signal = gauge::lookup(signal_strength_var);
    // A signal of exactly 10 still counts as none.
    finder.signal_present = signal > signal_threshold ? 1 : 0;
    finder.no_signal = 1 - finder.signal_present;

    // The signal part and the noise part both vanish without power. Noise is added only when there
    // is no usable signal, so a weak signal shows its small reading plus a flutter. A signal of
    // 100 at gain 1 gives 6.7 degrees.
    FLOAT64 meter = meter_per_signal * signal * finder.meter_gain * shared.nav_power +
                    shared.nav_power * finder.meter_noise * finder.no_signal * finder.receiver_on;
    if (meter > meter_full_scale) meter = meter_full_scale;
    // Tests the mode itself and not receiver_on, which still holds the previous pass's value here;
    // the meter therefore drops in the same pass the set is switched off.
    if (finder.adf_mode == 0) meter = 0;
    finder.meter_angle = meter + meter_zero_deg;

    const std::int32_t output_on = finder.output_switch == 0 ? 1 : 0;
    // Each factor is 0 or 1, so the product is 1 only if the switch, the receiver, the power and
    // the signal all agree. The event goes out on every pass, also with 0, which is how the output
    // is turned off again.
    gauge::send_key_event(key::adf_output, static_cast<std::uint32_t>(output_on * finder.receiver_on *
                                                                      shared.nav_power * finder.signal_present));
    // The code and its flag must come from the same set, or the thousand of one frequency would be
    // joined to the digits of the other.
    if (shared.adf_channel == 0) {
        gauge::send_key_event(key::adf_set, finder.left_code);
        gauge::send_key_event(key::adf_high_band, finder.left_high_flag);
    } else {
        gauge::send_key_event(key::adf_set, finder.right_code);
        gauge::send_key_event(key::adf_high_band, finder.right_high_flag);
    }

    // From here on the flags are prepared for the next pass.
    finder.receiver_on = finder.adf_mode != 0 ? 1 : 0;
    finder.tracking_mode = finder.adf_mode == 1 ? 1 : 0;
    // On the manual loop the meter falls toward the station's bearing.
    finder.meter_gain = finder.adf_mode == 3 ? std::pow(error_deg / 200.0, 0.4) : 1.0;

    if (finder.wander_divider.step(gauge::trunc_to_uint(tick_reading)) == gauge::tick_divider::step_result::fired) {
        const std::int32_t tick = gauge::trunc_to_int(tick_reading);
        // The flags multiply the wander to 0 when a signal is present, the loop switch is held,
        // the receiver is off or power is missing.
        if (finder.adf_mode == 1)
            shared.adf_needle_bearing +=
                wander_deg(tick) * finder.tracking_enabled * finder.no_signal * finder.receiver_on * shared.nav_power;
        // A cheap flutter built from the tick: for ticks from 0 up it lies between 3 and 11, for
        // example 9 - 6 + 2 = 5 at tick 20. It is renewed in every mode, but the meter uses it
        // only without a signal.
        finder.meter_noise = 9 - (tick % 7) + (tick % 3);
    }
}

namespace {

// --- dials: tens, units and mode stop at their ends; hundreds run from
// 12 round to 2 ---
template <std::uint32_t DirectionFinderState::*Dial, std::uint32_t Highest>
std::int32_t FSAPI dial_up(PIXPOINT*, std::uint32_t) {
    // Tested before adding, so the dial never passes its highest position, not even between two
    // statements.
    if (finder.*Dial < Highest) finder.*Dial += 1;
    return 1;
}

// Needs no limit parameter, because all dials that use it end at 0. The test also keeps the
// unsigned value from wrapping round to a huge number.
template <std::uint32_t DirectionFinderState::*Dial>
std::int32_t FSAPI dial_down(PIXPOINT*, std::uint32_t) {
    if (finder.*Dial > 0) finder.*Dial -= 1;
    return 1;
}

// The hundreds turn one way only, so the step from 12 back to 2 is what makes the lower settings
// reachable again.
template <std::uint32_t DirectionFinderState::*Hundreds>
std::int32_t FSAPI hundreds_up(PIXPOINT*, std::uint32_t) {
    finder.*Hundreds += 1;
    if (finder.*Hundreds > highest_hundreds) finder.*Hundreds = lowest_hundreds;
    return 1;
}

// The loop switch turns the needle a degree a repeat while the receiver is
// on, and stops the tracking until it springs back.
void hold_loop_switch(std::int32_t position) {
    // Each mouse repeat moves the release tick on, so the switch stays over for as long as the
    // button is held and for 12 ticks afterwards.
    finder.loop_release_tick = gauge::lookup(tick_count_var) + loop_spring_ticks;
    finder.loop_switch = position;
    finder.tracking_enabled = 0;
}

std::int32_t FSAPI loop_left(PIXPOINT*, std::uint32_t) {
    hold_loop_switch(0);
    // The step is the product of two flags: one degree with power and a running receiver,
    // otherwise 0. The switch itself moves in either case.
    shared.adf_needle_bearing -= shared.nav_power * finder.receiver_on;
    // One correction is enough for a step of one degree: -180 becomes -181 and then 179.
    if (shared.adf_needle_bearing < -180) shared.adf_needle_bearing += 360;
    return 1;
}

std::int32_t FSAPI loop_right(PIXPOINT*, std::uint32_t) {
    hold_loop_switch(2);
    shared.adf_needle_bearing += shared.nav_power * finder.receiver_on;
    // The mirror of loop_left: 180 becomes 181 and then -179.
    if (shared.adf_needle_bearing > 180) shared.adf_needle_bearing -= 360;
    return 1;
}

std::int32_t FSAPI output_switch_toggle(PIXPOINT*, std::uint32_t) {
    finder.output_switch = finder.output_switch == 0 ? 2 : 0;
    return 1;
}

// --- pictures ---
template <std::uint32_t DirectionFinderState::*Dial, int DegreesPerStep>
FLOAT64 FSAPI dial_angle(ELEMENT_NEEDLE_RECORD*) {
    // Hundreds at 4 give 100 degrees, units at 6 give 180, and the mode knob at 3 gives 90.
    return static_cast<FLOAT64>(finder.*Dial) * DegreesPerStep;
}

FLOAT64 FSAPI meter_update(ELEMENT_NEEDLE_RECORD*) { return finder.meter_angle; }

// The spring is released here, when the picture is updated, so tracking comes back only through
// this function. Two pictures share it; the second call finds the switch already released and
// changes nothing.
FLOAT64 FSAPI loop_switch_update(ELEMENT_ICON_2BC_RECORD*) {
    if (gauge::lookup(tick_count_var) > finder.loop_release_tick) {
        finder.loop_switch = 1;
        finder.tracking_enabled = 1;
    }
    return finder.loop_switch;
}

FLOAT64 FSAPI output_switch_update(ELEMENT_ICON_2BC_RECORD*) { return finder.output_switch; }

// A set's lamp is lit while that set is in use and the receiver has power.
template <std::int32_t Channel>
FLOAT64 FSAPI channel_lamp_update(ELEMENT_ICON_2BC_RECORD*) {
    // Gives 0 for a lit lamp and -1 for a dark one, so the result is a picture index and not an
    // on/off flag.
    const std::int32_t lit = shared.adf_channel == Channel ? finder.receiver_on * shared.nav_power : 0;
    return lit - 1;
}

// The hundreds use 50 to 300 degrees of the turn, so the step from 12 to 2 swings the dial from
// 300 back to 50.
constexpr int hundreds_deg_per_step = 25;
constexpr int digit_deg_per_step = 30;
// Limits how fast the pointer follows: a full swing of 120 degrees takes at least 12 ticks.
constexpr std::uint32_t meter_deg_per_tick = 10;

FAILURE_RECORD right_hundreds_failures[] = {
    gauge::failure(21, FAIL_ACTION_FREEZE), gauge::failure(5, FAIL_ACTION_FREEZE), gauge::end_of_failures()};
FAILURE_RECORD meter_failures[] = {
    gauge::failure(20, FAIL_ACTION_FREEZE), gauge::failure(13, FAIL_ACTION_FREEZE), gauge::end_of_failures()};

extern ELEMENT_ICON_2BC_RECORD dial_plate;
extern ELEMENT_NEEDLE_RECORD left_hundreds_dial;
extern ELEMENT_NEEDLE_RECORD left_tens_dial;
extern ELEMENT_NEEDLE_RECORD right_hundreds_dial;
extern ELEMENT_NEEDLE_RECORD right_tens_dial;
extern ELEMENT_NEEDLE_RECORD tuning_meter;
extern ELEMENT_ICON_2BC_RECORD panel_cover;
extern ELEMENT_ICON_2BC_RECORD panel_cover_lit;
extern ELEMENT_NEEDLE_RECORD left_units_dial;
extern ELEMENT_NEEDLE_RECORD right_units_dial;
extern ELEMENT_NEEDLE_RECORD left_tens_knob;
extern ELEMENT_NEEDLE_RECORD right_tens_knob;
extern ELEMENT_NEEDLE_RECORD mode_knob;
extern ELEMENT_ICON_2BC_RECORD loop_switch_picture;
extern ELEMENT_ICON_2BC_RECORD loop_switch_picture_lit;
extern ELEMENT_ICON_2BC_RECORD output_switch_picture;
extern ELEMENT_ICON_2BC_RECORD output_switch_picture_lit;
extern ELEMENT_ICON_2BC_RECORD left_channel_lamp;
extern ELEMENT_ICON_2BC_RECORD right_channel_lamp;

ELEMENT_STATIC_IMAGE_RECORD adf_background = gauge::static_image({
    .gauge = &adf_panel_gauge, .bitmap = 13568, .position = {0, 0}, .flags = image::erased,
    .next = gauge::children<dial_plate>});

ELEMENT_ICON_2BC_RECORD dial_plate = gauge::icon_2bc({
    .gauge = &adf_panel_gauge, .bitmap = 13573, .position = {95, 14}, .flags = image::luminous,
    .next = gauge::children<left_hundreds_dial>});

// Hundreds and tens dials of a set share one pivot and so turn as concentric rings. The right set
// repeats this layout with the same bitmaps at its own pivot.
ELEMENT_NEEDLE_RECORD left_hundreds_dial = gauge::needle({
    .gauge = &adf_panel_gauge, .bitmap = 13589, .pivot = {139, 189}, .pivot_in_bitmap = {56, 56},
    .flags = image::luminous_smooth, .next = gauge::children<left_tens_dial>,
    .update = dial_angle<&DirectionFinderState::left_hundreds, hundreds_deg_per_step>});

ELEMENT_NEEDLE_RECORD left_tens_dial = gauge::needle({
    .gauge = &adf_panel_gauge, .bitmap = 13605, .pivot = {139, 189}, .pivot_in_bitmap = {41, 41},
    .flags = image::luminous_smooth, .next = gauge::children<right_hundreds_dial>,
    .update = dial_angle<&DirectionFinderState::left_tens, digit_deg_per_step>});

ELEMENT_NEEDLE_RECORD right_hundreds_dial = gauge::needle({
    .gauge = &adf_panel_gauge, .bitmap = 13589, .pivot = {324, 189}, .pivot_in_bitmap = {56, 56},
    .flags = image::luminous_smooth, .failures = right_hundreds_failures, .next = gauge::children<right_tens_dial>,
    .update = dial_angle<&DirectionFinderState::right_hundreds, hundreds_deg_per_step>});

ELEMENT_NEEDLE_RECORD right_tens_dial = gauge::needle({
    .gauge = &adf_panel_gauge, .bitmap = 13605, .pivot = {324, 189}, .pivot_in_bitmap = {41, 41},
    .flags = image::luminous_smooth, .next = gauge::children<tuning_meter>,
    .update = dial_angle<&DirectionFinderState::right_tens, digit_deg_per_step>});

ELEMENT_NEEDLE_RECORD tuning_meter = gauge::needle({
    .gauge = &adf_panel_gauge, .bitmap = 13621, .pivot = {130, 55}, .pivot_in_bitmap = {0, 5},
    .flags = image::luminous_smooth, .failures = meter_failures, .next = gauge::children<panel_cover>,
    .max_degrees_per_tick = meter_deg_per_tick, .update = meter_update});

// The place in the chain sets the drawing order: the dials and the meter come before the cover and
// lie beneath it, while the units dials, knobs, switches and lamps come after it.
ELEMENT_ICON_2BC_RECORD panel_cover = gauge::icon_2bc({
    .gauge = &adf_panel_gauge, .bitmap = 13637, .position = {0, 0}, .flags = image::erased,
    .next = gauge::children<panel_cover_lit>});

ELEMENT_ICON_2BC_RECORD panel_cover_lit = gauge::icon_2bc({
    .gauge = &adf_panel_gauge, .bitmap = 13653, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<left_units_dial>});

ELEMENT_NEEDLE_RECORD left_units_dial = gauge::needle({
    .gauge = &adf_panel_gauge, .bitmap = 13680, .pivot = {46, 189}, .pivot_in_bitmap = {16, 2},
    .flags = image::luminous_smooth, .next = gauge::children<right_units_dial>,
    .update = dial_angle<&DirectionFinderState::left_units, digit_deg_per_step>});

ELEMENT_NEEDLE_RECORD right_units_dial = gauge::needle({
    .gauge = &adf_panel_gauge, .bitmap = 13680, .pivot = {231, 189}, .pivot_in_bitmap = {16, 2},
    .flags = image::luminous_smooth, .next = gauge::children<left_tens_knob>,
    .update = dial_angle<&DirectionFinderState::right_units, digit_deg_per_step>});

// Uses the same angle function as the tens dial, so knob and dial turn together.
ELEMENT_NEEDLE_RECORD left_tens_knob = gauge::needle({
    .gauge = &adf_panel_gauge, .bitmap = 13696, .pivot = {139, 189}, .pivot_in_bitmap = {39, 39},
    .flags = image::erased_smooth, .next = gauge::children<right_tens_knob>,
    .update = dial_angle<&DirectionFinderState::left_tens, digit_deg_per_step>});

ELEMENT_NEEDLE_RECORD right_tens_knob = gauge::needle({
    .gauge = &adf_panel_gauge, .bitmap = 13696, .pivot = {324, 189}, .pivot_in_bitmap = {39, 39},
    .flags = image::erased_smooth, .next = gauge::children<mode_knob>,
    .update = dial_angle<&DirectionFinderState::right_tens, digit_deg_per_step>});

ELEMENT_NEEDLE_RECORD mode_knob = gauge::needle({
    .gauge = &adf_panel_gauge, .bitmap = 13712, .pivot = {231, 64}, .pivot_in_bitmap = {23, 23},
    .flags = image::erased_smooth, .next = gauge::children<loop_switch_picture>,
    .update = dial_angle<&DirectionFinderState::adf_mode, digit_deg_per_step>});

ELEMENT_ICON_2BC_RECORD loop_switch_picture = gauge::icon_2bc({
    .gauge = &adf_panel_gauge, .bitmap = 9882, .position = {282, 21}, .flags = image::erased,
    .next = gauge::children<loop_switch_picture_lit>, .images = 3, .update = loop_switch_update});

// The luminous copy sits at the same position and uses the same update function as the plain one,
// so the two always show the same switch position.
ELEMENT_ICON_2BC_RECORD loop_switch_picture_lit = gauge::icon_2bc({
    .gauge = &adf_panel_gauge, .bitmap = 9893, .position = {282, 21}, .flags = image::luminous,
    .next = gauge::children<output_switch_picture>, .images = 3, .update = loop_switch_update});

ELEMENT_ICON_2BC_RECORD output_switch_picture = gauge::icon_2bc({
    .gauge = &adf_panel_gauge, .bitmap = 8976, .position = {16, 82}, .flags = image::erased,
    .next = gauge::children<output_switch_picture_lit>, .images = 3, .update = output_switch_update});

ELEMENT_ICON_2BC_RECORD output_switch_picture_lit = gauge::icon_2bc({
    .gauge = &adf_panel_gauge, .bitmap = 9008, .position = {16, 82}, .flags = image::luminous,
    .next = gauge::children<left_channel_lamp>, .images = 3, .update = output_switch_update});

ELEMENT_ICON_2BC_RECORD left_channel_lamp = gauge::icon_2bc({
    .gauge = &adf_panel_gauge, .bitmap = 13669, .position = {45, 131}, .flags = image::bright,
    .next = gauge::children<right_channel_lamp>, .update = channel_lamp_update<0>});

ELEMENT_ICON_2BC_RECORD right_channel_lamp = gauge::icon_2bc({
    .gauge = &adf_panel_gauge, .bitmap = 13669, .position = {230, 131}, .flags = image::bright,
    .update = channel_lamp_update<1>});

// Only the loop switch repeats while held, since it turns the needle degree by degree; a dial
// moves one position per click. Each set has a single hundreds area because there is no downward
// step.
MOUSERECT adf_panel_mouse[] = {
    gauge::mouse_parent(),
    gauge::mouse_child({125, 145, 30, 40}, CURSOR_UPARROW, MOUSE_LEFTSINGLE,
                       dial_up<&DirectionFinderState::left_tens, highest_digit>),
    gauge::mouse_child({125, 195, 30, 40}, CURSOR_DOWNARROW, MOUSE_LEFTSINGLE,
                       dial_down<&DirectionFinderState::left_tens>),
    gauge::mouse_child({165, 170, 30, 40}, CURSOR_UPARROW, MOUSE_LEFTSINGLE,
                       hundreds_up<&DirectionFinderState::left_hundreds>),
    gauge::mouse_child({48, 170, 30, 90}, CURSOR_UPARROW, MOUSE_LEFTSINGLE,
                       dial_up<&DirectionFinderState::left_units, highest_digit>),
    gauge::mouse_child({15, 170, 30, 90}, CURSOR_DOWNARROW, MOUSE_LEFTSINGLE,
                       dial_down<&DirectionFinderState::left_units>),
    gauge::mouse_child({310, 145, 30, 40}, CURSOR_UPARROW, MOUSE_LEFTSINGLE,
                       dial_up<&DirectionFinderState::right_tens, highest_digit>),
    gauge::mouse_child({310, 195, 30, 40}, CURSOR_DOWNARROW, MOUSE_LEFTSINGLE,
                       dial_down<&DirectionFinderState::right_tens>),
    gauge::mouse_child({350, 170, 30, 40}, CURSOR_UPARROW, MOUSE_LEFTSINGLE,
                       hundreds_up<&DirectionFinderState::right_hundreds>),
    gauge::mouse_child({233, 170, 30, 90}, CURSOR_UPARROW, MOUSE_LEFTSINGLE,
                       dial_up<&DirectionFinderState::right_units, highest_digit>),
    gauge::mouse_child({200, 170, 30, 90}, CURSOR_DOWNARROW, MOUSE_LEFTSINGLE,
                       dial_down<&DirectionFinderState::right_units>),
    gauge::mouse_child({233, 44, 30, 40}, CURSOR_UPARROW, MOUSE_LEFTSINGLE,
                       dial_up<&DirectionFinderState::adf_mode, highest_mode>),
    gauge::mouse_child({203, 44, 30, 40}, CURSOR_DOWNARROW, MOUSE_LEFTSINGLE,
                       dial_down<&DirectionFinderState::adf_mode>),
    gauge::mouse_child({274, 20, 25, 18}, CURSOR_DOWNARROW, MOUSE_LEFTSINGLE_REPEAT, loop_left),
    gauge::mouse_child({299, 20, 25, 18}, CURSOR_UPARROW, MOUSE_LEFTSINGLE_REPEAT, loop_right),
    gauge::mouse_child({16, 82, 16, 34}, CURSOR_HAND, MOUSE_LEFTSINGLE, output_switch_toggle),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

}  // namespace

// The callback prepares codes and resets the mode; the receiver's own work is done in
// run_direction_finder_stage, which this header does not refer to.
GAUGEHDR adf_panel_gauge = gauge::gauge_header({
    .version = header_version, .name = "ADF", .elements = gauge::children<adf_background>,
    .mouse = adf_panel_mouse, .width_mm = 300, .callback = adf_panel_callback, .lifecycle = lifecycle});

}  // namespace navcompass
