// "COM_1": the communication radio's control panel. Two knobs set the
// frequency from 118.00 to 136.95 MHz in steps of 1 MHz and 50 kHz, four
// digit drums show it, and every change is sent to the simulator as a
// four-digit BCD code, 0 while the set has no power. The two-position
// switch on the panel changes only its own picture.
#include "navcompass.h"

namespace navcompass {
namespace {

// The radio's state: its frequency, the digits its drums show, its switch.
struct ComRadioState {
    // The frequency, 127.30 MHz at start: whole megahertz less 100, and
    // hundredths of a megahertz.
    std::uint32_t whole_mhz = 27;
    // Signed, because fraction_down subtracts before it checks the lower end: 0 becomes -5 for a
    // moment, which an unsigned field would turn into a huge number.
    std::int32_t fraction = 30;
    // The digits are derived from the two numbers above. Code that changes whole_mhz or fraction
    // must split it again before sending, or the drums and the code sent keep the old frequency.
    std::uint32_t tens_digit = 2;
    std::uint32_t units_digit = 7;
    std::uint32_t tenths_digit = 3;
    std::int32_t hundredths_digit = 0;
    std::int32_t panel_switch = 1;
};
constinit ComRadioState radio{};

// These leave out the leading 1 of 118 and 136 MHz. Every value between them has two digits, which
// is what the tens and units drums can show.
constexpr std::uint32_t lowest_whole_mhz = 18, highest_whole_mhz = 36;
// The upper end is a multiple of the step, so a clamped value stays on the 50 kHz grid.
constexpr std::int32_t lowest_fraction = 0, highest_fraction = 95, fraction_step = 5;
constexpr FLOAT64 last_drum_digit = 9;

// The units must be found first, because the tens are worked out from what is left: 27 gives 7,
// then (27 - 7) % 100 / 10 = 2.
void split_whole_mhz() {
    radio.units_digit = radio.whole_mhz % 10;
    radio.tens_digit = ((radio.whole_mhz - radio.units_digit) % 100) / 10;
}

// Works like split_whole_mhz: 95 gives 5 hundredths and 9 tenths. The fraction has to be clamped
// before this runs, since the remainder of a negative number is negative.
void split_fraction() {
    radio.hundredths_digit = radio.fraction % 10;
    radio.tenths_digit = (static_cast<std::uint32_t>(radio.fraction - radio.hundredths_digit) % 100) / 10;
}

// The four digits after the leading 1, one per four bits.
void send_frequency() {
    // 127.30 MHz gives 2 * 4096 + 7 * 256 + 3 * 16 + 0 = 10032, which is 0x2730. Each digit must
    // stay within 0 to 9, or it spills into its neighbour's meaning.
    const std::uint32_t code = radio.tens_digit * 4096 + radio.units_digit * 256 + radio.tenths_digit * 16 +
                               static_cast<std::uint32_t>(radio.hundredths_digit);
    // Power acts as a factor, so nav_power has to be exactly 0 or 1; another value would send a
    // different frequency.
    gauge::send_key_event(key::com_radio_set, code * static_cast<std::uint32_t>(shared.nav_power));
}

void FSAPI com_radio_callback(GAUGEHDR*, std::int32_t service_id, std::uint32_t) {
    if (service_id == PANEL_SERVICE_PRE_INITIALIZE) {
        // Both splits come before the send, so that the first code matches the starting frequency
        // even if the default digits are edited out of step with it.
        split_whole_mhz();
        split_fraction();
        send_frequency();
    }
}

std::int32_t FSAPI whole_mhz_down(PIXPOINT*, std::uint32_t) {
    // The test comes before the subtraction because the value is unsigned. At 18 the knob stays
    // put, but the same code is still sent again.
    radio.whole_mhz = radio.whole_mhz > lowest_whole_mhz ? radio.whole_mhz - 1 : lowest_whole_mhz;
    split_whole_mhz();
    send_frequency();
    return 1;
}

std::int32_t FSAPI whole_mhz_up(PIXPOINT*, std::uint32_t) {
    // Stops at 36 rather than running round to 18.
    radio.whole_mhz = radio.whole_mhz < highest_whole_mhz ? radio.whole_mhz + 1 : highest_whole_mhz;
    split_whole_mhz();
    send_frequency();
    return 1;
}

std::int32_t FSAPI fraction_down(PIXPOINT*, std::uint32_t) {
    // The two knobs are independent: at 127.00 this stays at 127.00 and borrows nothing from the
    // megahertz.
    radio.fraction -= fraction_step;
    if (radio.fraction < lowest_fraction) radio.fraction = lowest_fraction;
    split_fraction();
    send_frequency();
    return 1;
}

std::int32_t FSAPI fraction_up(PIXPOINT*, std::uint32_t) {
    // Likewise nothing is carried upward: 127.95 becomes 128.00 only through the other knob.
    radio.fraction += fraction_step;
    if (radio.fraction > highest_fraction) radio.fraction = highest_fraction;
    split_fraction();
    send_frequency();
    return 1;
}

std::int32_t FSAPI panel_switch_toggle(PIXPOINT*, std::uint32_t) {
    radio.panel_switch = radio.panel_switch == 0 ? 1 : 0;
    return 1;
}

// The drums show digit 9 at the start of their travel and 0 at its end.
FLOAT64 FSAPI drum_column(ELEMENT_MOVING_IMAGE_RECORD*) { return 0.0; }

// The parameter is auto because the digit fields differ in type: three are unsigned and the
// hundredths digit is signed. Digit 7 gives position 2, digit 0 gives 9.
template <auto Digit>
FLOAT64 FSAPI drum_digit(ELEMENT_MOVING_IMAGE_RECORD*) {
    return last_drum_digit - static_cast<FLOAT64>(radio.*Digit);
}

FLOAT64 FSAPI panel_switch_update(ELEMENT_ICON_2BC_RECORD*) { return radio.panel_switch; }

FAILURE_RECORD drum_failures[] = {
    gauge::failure(20, FAIL_ACTION_FREEZE), gauge::failure(9, FAIL_ACTION_NONE), gauge::end_of_failures()};

// Each record names its successor before that successor is defined, so all but the first need a
// declaration here.
extern ELEMENT_ICON_2BC_RECORD display_window;
extern ELEMENT_MOVING_IMAGE_RECORD hundredths_drum;
extern ELEMENT_MOVING_IMAGE_RECORD tenths_drum;
extern ELEMENT_MOVING_IMAGE_RECORD units_drum;
extern ELEMENT_MOVING_IMAGE_RECORD tens_drum;
extern ELEMENT_ICON_2BC_RECORD panel_cover;
extern ELEMENT_ICON_2BC_RECORD panel_switch_picture;

ELEMENT_STATIC_IMAGE_RECORD com_background = gauge::static_image({
    .gauge = &com_radio_gauge, .bitmap = 13824, .position = {0, 0}, .flags = image::erased,
    .next = gauge::children<display_window>});

ELEMENT_ICON_2BC_RECORD display_window = gauge::icon_2bc({
    .gauge = &com_radio_gauge, .bitmap = 13829, .position = {77, 23}, .flags = image::luminous,
    .next = gauge::children<hundredths_drum>});

// The y range of 0 to 9 must match what drum_digit returns. Of the four drums, this one alone
// carries the failure list.
ELEMENT_MOVING_IMAGE_RECORD hundredths_drum = gauge::moving_image({
    .gauge = &com_radio_gauge, .bitmap = 13840, .position = {114, 6}, .flags = image::luminous,
    .failures = drum_failures, .next = gauge::children<tenths_drum>, .x_min = 0, .x_max = 1, .y_min = 0,
    .y_max = 9, .update_x = drum_column, .update_y = drum_digit<&ComRadioState::hundredths_digit>});

ELEMENT_MOVING_IMAGE_RECORD tenths_drum = gauge::moving_image({
    .gauge = &com_radio_gauge, .bitmap = 13845, .position = {105, 6}, .flags = image::luminous,
    .next = gauge::children<units_drum>, .x_min = 0, .x_max = 1, .y_min = 0, .y_max = 9,
    .update_x = drum_column, .update_y = drum_digit<&ComRadioState::tenths_digit>});

ELEMENT_MOVING_IMAGE_RECORD units_drum = gauge::moving_image({
    .gauge = &com_radio_gauge, .bitmap = 13856, .position = {91, 6}, .flags = image::luminous,
    .next = gauge::children<tens_drum>, .x_min = 0, .x_max = 1, .y_min = 0, .y_max = 9,
    .update_x = drum_column, .update_y = drum_digit<&ComRadioState::units_digit>});

ELEMENT_MOVING_IMAGE_RECORD tens_drum = gauge::moving_image({
    .gauge = &com_radio_gauge, .bitmap = 13861, .position = {81, 6}, .flags = image::luminous,
    .next = gauge::children<panel_cover>, .x_min = 0, .x_max = 1, .y_min = 0, .y_max = 9,
    .update_x = drum_column, .update_y = drum_digit<&ComRadioState::tens_digit>});

ELEMENT_ICON_2BC_RECORD panel_cover = gauge::icon_2bc({
    .gauge = &com_radio_gauge, .bitmap = 13904, .position = {0, 0}, .flags = image::erased,
    .next = gauge::children<panel_switch_picture>});

ELEMENT_ICON_2BC_RECORD panel_switch_picture = gauge::icon_2bc({
    .gauge = &com_radio_gauge, .bitmap = 13920, .position = {116, 57}, .flags = image::erased, .images = 2,
    .update = panel_switch_update});

// The frequency areas repeat while the button is held; the switch takes single clicks, since
// repeats would flip it back and forth.
MOUSERECT com_radio_mouse[] = {
    gauge::mouse_parent(),
    gauge::mouse_child({28, 38, 20, 35}, CURSOR_DOWNARROW, MOUSE_LEFTSINGLE_REPEAT, whole_mhz_down),
    gauge::mouse_child({48, 38, 20, 35}, CURSOR_UPARROW, MOUSE_LEFTSINGLE_REPEAT, whole_mhz_up),
    gauge::mouse_child({136, 38, 20, 35}, CURSOR_DOWNARROW, MOUSE_LEFTSINGLE_REPEAT, fraction_down),
    gauge::mouse_child({156, 38, 20, 35}, CURSOR_UPARROW, MOUSE_LEFTSINGLE_REPEAT, fraction_up),
    gauge::mouse_child({116, 57, 17, 35}, CURSOR_HAND, MOUSE_LEFTSINGLE, panel_switch_toggle),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

}  // namespace

// Only the background is named here; the other pictures are reached through the chain of next
// links, so a record left out of the chain is not part of the gauge.
GAUGEHDR com_radio_gauge = gauge::gauge_header({
    .version = header_version, .name = "COM_1", .elements = gauge::children<com_background>,
    .mouse = com_radio_mouse, .width_mm = 200, .callback = com_radio_callback, .lifecycle = lifecycle});

}  // namespace navcompass
