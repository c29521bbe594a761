// "Panel_Radio-Kompasa": the direction finder's control panel. Two
// three-digit displays, channel 1 above and channel 2 below, each keep the
// frequency they last read as their channel's preset. The click areas
// beside each display step the simulator's one direction-finder frequency
// by 100, 10 or 1; the group clicked decides which display re-reads it.
#include <cstdio>

#include "veska.h"

namespace veska {

constinit ModuleState shared{};

namespace {

constexpr std::uint32_t display_red = 0x0000FF;
constexpr std::uint32_t display_black = 0x000000;
constexpr std::uint32_t display_highlight = 0x5C5C5C;
constexpr std::uint32_t display_digits = 3;
constexpr std::uint32_t single_line_centred = DT_SINGLELINE_FLAG | DT_VCENTER_FLAG | DT_CENTER_FLAG;

// The frequency as the simulator keeps it: one decimal digit per four bits.
MODULE_VAR adf_frequency_var = gauge::token_var(token::adf_frequency_bcd);

struct FrequencyDigits {
    FLOAT64 hundreds = 0;
    std::int32_t tens = 0;
    std::int32_t units = 0;
};

// The panel's displays: when each re-reads the frequency, and what it shows.
struct RadioCompassPanelState {
    // Set by every click so that the display of the group clicked re-reads
    // the frequency; the channel 1 display clears it when it has.
    std::int32_t decode_request = 1;
    // Set once a display has read the frequency; a click in its group clears it.
    std::int32_t channel_1_latch = 0;
    std::int32_t channel_2_latch = 0;
    FrequencyDigits channel_1_digits{};
    FrequencyDigits channel_2_digits{};
    std::int32_t channel_1_shown_value = 0;
    std::int32_t channel_2_shown_value = 0;
};
constinit RadioCompassPanelState panel{};

// Hundreds are every bit above the low byte, tens and units the low
// byte's two four-bit groups: 0x344 reads 3, 4, 4. Any word decodes at
// once, also those that hold no three-digit frequency.
void read_frequency(std::uint32_t& preset, FrequencyDigits& digits, std::int32_t& latch) {
    gauge::panels().lookup_var(&adf_frequency_var);
    const std::uint32_t word = adf_frequency_var.var_value.u;
    preset = word;
    digits.hundreds = static_cast<FLOAT64>(word >> 8);
    digits.tens = static_cast<std::int32_t>((word >> 4) & 0xF);
    digits.units = static_cast<std::int32_t>(word & 0xF);
    latch = 1;
}

// The text never runs past the host's buffer: a number wider than the
// display shows its leading digits.
FLOAT64 show_frequency(ELEMENT_STRING_RECORD* display, const FrequencyDigits& digits, std::int32_t& shown_value) {
    shown_value = gauge::trunc_to_int(100 * digits.hundreds + 10 * digits.tens + digits.units);
    std::snprintf(display->string, display->max_string_length + 1, "%3d", static_cast<int>(shown_value));
    return shown_value;
}

FLOAT64 FSAPI channel_2_display_update(ELEMENT_STRING_RECORD* display) {
    if (panel.channel_2_latch == 0 && panel.decode_request == 1)
        read_frequency(shared.channel_2_preset, panel.channel_2_digits, panel.channel_2_latch);
    return show_frequency(display, panel.channel_2_digits, panel.channel_2_shown_value);
}

FLOAT64 FSAPI channel_1_display_update(ELEMENT_STRING_RECORD* display) {
    if (panel.channel_1_latch == 0 && panel.decode_request == 1) {
        read_frequency(shared.channel_1_preset, panel.channel_1_digits, panel.channel_1_latch);
        panel.decode_request = 0;
    }
    return show_frequency(display, panel.channel_1_digits, panel.channel_1_shown_value);
}

// A click steps the simulator's frequency, then asks its group's display
// to read it again.
template <std::uint32_t Key, std::int32_t RadioCompassPanelState::*ChannelLatch>
std::int32_t FSAPI step_frequency(PIXPOINT*, std::uint32_t) {
    gauge::send_key_event(Key, 0);
    panel.*ChannelLatch = 0;
    panel.decode_request = 1;
    return 1;
}

extern ELEMENT_STRING_RECORD channel_2_display;
extern ELEMENT_STRING_RECORD channel_1_display;

ELEMENT_STATIC_IMAGE_RECORD radio_compass_face = gauge::static_image({
    .gauge = &radio_compass_panel_gauge, .bitmap = 1160, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<channel_2_display>});

ELEMENT_STRING_RECORD channel_2_display = gauge::string_element({
    .gauge = &radio_compass_panel_gauge, .position = {120, 300}, .flags = image::bright,
    .next = gauge::children<channel_1_display>, .box_width = 263, .box_height = 67,
    .fg_color = display_red, .bg_color = display_black, .hilite_color = display_highlight,
    .draw_text_flags = single_line_centred, .max_chars = display_digits, .update = channel_2_display_update});

ELEMENT_STRING_RECORD channel_1_display = gauge::string_element({
    .gauge = &radio_compass_panel_gauge, .position = {120, 112}, .flags = image::bright,
    .box_width = 263, .box_height = 67, .fg_color = display_red, .bg_color = display_black,
    .hilite_color = display_highlight, .draw_text_flags = single_line_centred, .max_chars = display_digits,
    .update = channel_1_display_update});

MOUSERECT radio_compass_mouse[] = {
    gauge::mouse_parent(),
    // Channel 2, beside the lower display.
    gauge::mouse_child({112, 259, 93, 74}, CURSOR_RIGHTARROW, MOUSE_LEFTSINGLE,
                       step_frequency<key::adf_100_inc, &RadioCompassPanelState::channel_2_latch>),
    gauge::mouse_child({112, 333, 93, 74}, CURSOR_LEFTARROW, MOUSE_LEFTSINGLE,
                       step_frequency<key::adf_100_dec, &RadioCompassPanelState::channel_2_latch>),
    gauge::mouse_child({205, 259, 93, 74}, CURSOR_RIGHTARROW, MOUSE_LEFTSINGLE,
                       step_frequency<key::adf_10_inc, &RadioCompassPanelState::channel_2_latch>),
    gauge::mouse_child({205, 333, 93, 74}, CURSOR_LEFTARROW, MOUSE_LEFTSINGLE,
                       step_frequency<key::adf_10_dec, &RadioCompassPanelState::channel_2_latch>),
    gauge::mouse_child({298, 259, 93, 74}, CURSOR_RIGHTARROW, MOUSE_LEFTSINGLE,
                       step_frequency<key::adf_1_inc, &RadioCompassPanelState::channel_2_latch>),
    gauge::mouse_child({298, 333, 93, 74}, CURSOR_LEFTARROW, MOUSE_LEFTSINGLE,
                       step_frequency<key::adf_1_dec, &RadioCompassPanelState::channel_2_latch>),
    // Channel 1, beside the upper display.
    gauge::mouse_child({112, 66, 93, 77}, CURSOR_RIGHTARROW, MOUSE_LEFTSINGLE,
                       step_frequency<key::adf_100_inc, &RadioCompassPanelState::channel_1_latch>),
    gauge::mouse_child({112, 143, 93, 77}, CURSOR_LEFTARROW, MOUSE_LEFTSINGLE,
                       step_frequency<key::adf_100_dec, &RadioCompassPanelState::channel_1_latch>),
    gauge::mouse_child({205, 66, 93, 77}, CURSOR_RIGHTARROW, MOUSE_LEFTSINGLE,
                       step_frequency<key::adf_10_inc, &RadioCompassPanelState::channel_1_latch>),
    gauge::mouse_child({205, 143, 93, 77}, CURSOR_LEFTARROW, MOUSE_LEFTSINGLE,
                       step_frequency<key::adf_10_dec, &RadioCompassPanelState::channel_1_latch>),
    gauge::mouse_child({298, 66, 93, 77}, CURSOR_RIGHTARROW, MOUSE_LEFTSINGLE,
                       step_frequency<key::adf_1_inc, &RadioCompassPanelState::channel_1_latch>),
    gauge::mouse_child({298, 143, 93, 77}, CURSOR_LEFTARROW, MOUSE_LEFTSINGLE,
                       step_frequency<key::adf_1_dec, &RadioCompassPanelState::channel_1_latch>),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

}  // namespace

GAUGEHDR radio_compass_panel_gauge = gauge::gauge_header({
    .name = "Panel_Radio-Kompasa", .elements = gauge::children<radio_compass_face>, .mouse = radio_compass_mouse});

}  // namespace veska
