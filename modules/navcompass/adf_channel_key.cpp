// "AdfExtKey": the direction finder's channel key, a separate key that
// selects the left or the right frequency set of the "ADF" panel.
#include "navcompass.h"

namespace navcompass {
namespace {

// The key's state: its picture, 2 with the right set selected, 0 with the
// left.
struct ChannelKeyState {
    // The value doubles as the picture index, so it steps between 0 and 2 and skips the middle
    // picture, 1. From the initial 2, the first click gives 0 and sets shared.adf_channel to 0.
    std::int32_t channel_key_position = 2;
};
constinit ChannelKeyState key_state{};

// Moves the picture and shared.adf_channel together: 0 pairs with channel 0, 2 with channel 1.
// Changing one without the other would make the key show the wrong set.
std::int32_t FSAPI channel_key_toggle(PIXPOINT*, std::uint32_t) {
    if (key_state.channel_key_position == 0) {
        key_state.channel_key_position = 2;
        shared.adf_channel = 1;
    } else {
        key_state.channel_key_position = 0;
        shared.adf_channel = 0;
    }
    return 1;
}

// Serves both the key and its luminous layer, so the two always pick the same position.
FLOAT64 FSAPI channel_key_update(ELEMENT_ICON_2BC_RECORD*) { return key_state.channel_key_position; }

// Declared ahead because each record names its successor, which is defined further down.
extern ELEMENT_ICON_2BC_RECORD key_plate_lit;
extern ELEMENT_ICON_2BC_RECORD channel_key;
extern ELEMENT_ICON_2BC_RECORD channel_key_lit;

ELEMENT_STATIC_IMAGE_RECORD key_plate = gauge::static_image({
    .gauge = &adf_channel_key_gauge, .bitmap = 9872, .position = {0, 0}, .flags = image::erased,
    .next = gauge::children<key_plate_lit>});

ELEMENT_ICON_2BC_RECORD key_plate_lit = gauge::icon_2bc({
    .gauge = &adf_channel_key_gauge, .bitmap = 9877, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<channel_key>});

// Three consecutive bitmaps, 9882 to 9884, are left, middle and right: position 2 shows 9884.
ELEMENT_ICON_2BC_RECORD channel_key = gauge::icon_2bc({
    .gauge = &adf_channel_key_gauge, .bitmap = 9882, .position = {17, 7}, .flags = image::erased,
    .next = gauge::children<channel_key_lit>, .images = 3, .update = channel_key_update});

ELEMENT_ICON_2BC_RECORD channel_key_lit = gauge::icon_2bc({
    .gauge = &adf_channel_key_gauge, .bitmap = 9893, .position = {17, 7}, .flags = image::luminous,
    .images = 3, .update = channel_key_update});

// The click area covers the whole 68 by 30 plate, so a click on either side flips the key.
MOUSERECT channel_key_mouse[] = {
    gauge::mouse_parent(),
    gauge::mouse_child({0, 0, 68, 30}, CURSOR_HAND, MOUSE_LEFTSINGLE, channel_key_toggle),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

}  // namespace

GAUGEHDR adf_channel_key_gauge = gauge::gauge_header({
    .version = header_version, .name = "AdfExtKey", .elements = gauge::children<key_plate>,
    .mouse = channel_key_mouse, .width_mm = 68, .callback = idle_gauge_callback, .lifecycle = lifecycle});

}  // namespace navcompass
