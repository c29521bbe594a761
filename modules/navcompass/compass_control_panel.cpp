// "PultGMK": the gyromagnetic compass's control panel. The latitude knob
// sets the latitude correction that cancels the gyro's drift, the
// hemisphere switch its sign; the mode switch chooses magnetic correction
// or gyro mode. The spring-loaded test switch drives the card toward 0 or
// 300 degrees with its lamp lit; the spring-loaded course setter slews the
// card by hand in gyro mode or starts a fast alignment in magnetic
// correction. Both springs share one release tick.
#include "navcompass.h"

namespace navcompass {
namespace {

// The control panel's own switches and lamp; the settings the heading model
// reads are in the module state.
struct ControlPanelState {
    std::int32_t hemisphere_switch = 0;  // 0 north, 2 south
    std::int32_t mode_switch = 2;        // 0 magnetic correction, 2 gyro mode
    std::int32_t course_setter = 1;      // 0 left, 1 neutral, 2 right
    std::int32_t test_lamp = image::lamp_dark;
    // The tick after which the test switch and the course setter spring back;
    // the last press of either sets it.
    std::int32_t switch_release_tick = 0;
};
constinit ControlPanelState panel{};

constexpr std::int32_t highest_latitude_deg = 90;
constexpr std::int32_t lowest_latitude_deg = 0;
constexpr FLOAT64 latitude_dial_deg_per_degree = -3.5;
constexpr std::int32_t test_spring_ticks = 12;
constexpr std::int32_t course_setter_spring_ticks = 16;
constexpr FLOAT64 course_setter_step_deg = 1;
constexpr FLOAT64 full_turn_deg = 360;

std::int32_t tick_now() { return gauge::trunc_to_int(gauge::lookup(tick_count_var)); }

// A release tick that many ticks ahead, held at the largest whole number
// rather than running over at the far end of the count.
std::int32_t ticks_from_now(std::int32_t delay) {
    const std::int64_t ahead = static_cast<std::int64_t>(tick_now()) + delay;
    return ahead > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(ahead);
}

std::int32_t FSAPI latitude_up(PIXPOINT*, std::uint32_t) {
    shared.latitude_setting += 1;
    if (shared.latitude_setting > highest_latitude_deg) shared.latitude_setting = highest_latitude_deg;
    return 1;
}

std::int32_t FSAPI latitude_down(PIXPOINT*, std::uint32_t) {
    shared.latitude_setting -= 1;
    if (shared.latitude_setting < lowest_latitude_deg) shared.latitude_setting = lowest_latitude_deg;
    return 1;
}

std::int32_t FSAPI hemisphere_toggle(PIXPOINT*, std::uint32_t) {
    if (panel.hemisphere_switch == 0) {
        panel.hemisphere_switch = 2;
        shared.hemisphere_sign = -1;
    } else {
        panel.hemisphere_switch = 0;
        shared.hemisphere_sign = 1;
    }
    return 1;
}

void hold_test_switch(std::int32_t position) {
    shared.test_switch = position;
    panel.test_lamp = image::lamp_lit;
    panel.switch_release_tick = ticks_from_now(test_spring_ticks);
}

std::int32_t FSAPI test_toward_zero(PIXPOINT*, std::uint32_t) {
    hold_test_switch(0);
    return 1;
}

std::int32_t FSAPI test_toward_300(PIXPOINT*, std::uint32_t) {
    hold_test_switch(2);
    return 1;
}

// Entering magnetic correction starts a fast alignment; going back to gyro
// mode leaves a running one as it is.
std::int32_t FSAPI mode_toggle(PIXPOINT*, std::uint32_t) {
    if (panel.mode_switch != 0) {
        panel.mode_switch = 0;
        shared.magnetic_correction = 1;
        shared.fast_slaving = 1;
    } else {
        panel.mode_switch = 2;
        shared.magnetic_correction = 0;
    }
    return 1;
}

void hold_course_setter(std::int32_t position) {
    panel.course_setter = position;
    panel.switch_release_tick = ticks_from_now(course_setter_spring_ticks);
}

std::int32_t FSAPI course_setter_left(PIXPOINT*, std::uint32_t) {
    hold_course_setter(0);
    if (panel.mode_switch == 0) {
        shared.fast_slaving = 1;
    } else {
        shared.gyro_offset += course_setter_step_deg;
        if (shared.gyro_offset > full_turn_deg) shared.gyro_offset -= full_turn_deg;
    }
    return 1;
}

std::int32_t FSAPI course_setter_right(PIXPOINT*, std::uint32_t) {
    hold_course_setter(2);
    if (panel.mode_switch == 0) {
        shared.fast_slaving = 1;
    } else {
        shared.gyro_offset -= course_setter_step_deg;
        if (shared.gyro_offset < 0) shared.gyro_offset += full_turn_deg;
    }
    return 1;
}

// --- pictures ---
FLOAT64 FSAPI latitude_dial_update(ELEMENT_SPRITE_RECORD*) {
    return shared.latitude_setting * latitude_dial_deg_per_degree;
}

FLOAT64 FSAPI hemisphere_switch_update(ELEMENT_ICON_2BC_RECORD*) { return panel.hemisphere_switch; }

FLOAT64 FSAPI test_switch_update(ELEMENT_ICON_2BC_RECORD*) {
    if (tick_now() > panel.switch_release_tick) {
        shared.test_switch = 1;
        panel.test_lamp = image::lamp_dark;
    }
    return shared.test_switch;
}

FLOAT64 FSAPI mode_switch_update(ELEMENT_ICON_2BC_RECORD*) { return panel.mode_switch; }

FLOAT64 FSAPI course_setter_update(ELEMENT_ICON_2BC_RECORD*) {
    if (tick_now() > panel.switch_release_tick) panel.course_setter = 1;
    return panel.course_setter;
}

FLOAT64 FSAPI test_lamp_update(ELEMENT_ICON_2BC_RECORD*) { return panel.test_lamp; }

extern ELEMENT_SPRITE_RECORD latitude_dial;
extern ELEMENT_ICON_2BC_RECORD panel_cover;
extern ELEMENT_ICON_2BC_RECORD panel_cover_lit;
extern ELEMENT_ICON_2BC_RECORD hemisphere_switch_picture;
extern ELEMENT_ICON_2BC_RECORD test_switch_picture;
extern ELEMENT_ICON_2BC_RECORD mode_switch_picture;
extern ELEMENT_ICON_2BC_RECORD course_setter_picture;
extern ELEMENT_ICON_2BC_RECORD test_lamp_picture;

ELEMENT_STATIC_IMAGE_RECORD panel_background = gauge::static_image({
    .gauge = &compass_panel_gauge, .bitmap = 14080, .position = {0, 0}, .flags = image::erased,
    .next = gauge::children<latitude_dial>});

ELEMENT_SPRITE_RECORD latitude_dial = gauge::sprite({
    .gauge = &compass_panel_gauge, .bitmap = 14085, .position = {82, 41}, .texture_centre = {139, 98},
    .flags = image::luminous_smooth, .next = gauge::children<panel_cover>, .rotation_scale = 1.0,
    .texture_scale_x = 2.0f, .texture_scale_y = 2.0f, .update_rotation = latitude_dial_update});

ELEMENT_ICON_2BC_RECORD panel_cover = gauge::icon_2bc({
    .gauge = &compass_panel_gauge, .bitmap = 14096, .position = {0, 0}, .flags = image::erased,
    .next = gauge::children<panel_cover_lit>});

ELEMENT_ICON_2BC_RECORD panel_cover_lit = gauge::icon_2bc({
    .gauge = &compass_panel_gauge, .bitmap = 14101, .position = {0, 0}, .flags = image::luminous,
    .next = gauge::children<hemisphere_switch_picture>});

ELEMENT_ICON_2BC_RECORD hemisphere_switch_picture = gauge::icon_2bc({
    .gauge = &compass_panel_gauge, .bitmap = 14112, .position = {37, 7}, .flags = image::erased,
    .next = gauge::children<test_switch_picture>, .images = 3, .update = hemisphere_switch_update});

ELEMENT_ICON_2BC_RECORD test_switch_picture = gauge::icon_2bc({
    .gauge = &compass_panel_gauge, .bitmap = 14112, .position = {36, 111}, .flags = image::erased,
    .next = gauge::children<mode_switch_picture>, .images = 3, .update = test_switch_update});

ELEMENT_ICON_2BC_RECORD mode_switch_picture = gauge::icon_2bc({
    .gauge = &compass_panel_gauge, .bitmap = 14112, .position = {201, 9}, .flags = image::erased,
    .next = gauge::children<course_setter_picture>, .images = 3, .update = mode_switch_update});

ELEMENT_ICON_2BC_RECORD course_setter_picture = gauge::icon_2bc({
    .gauge = &compass_panel_gauge, .bitmap = 14112, .position = {202, 113}, .flags = image::erased,
    .next = gauge::children<test_lamp_picture>, .images = 3, .update = course_setter_update});

ELEMENT_ICON_2BC_RECORD test_lamp_picture = gauge::icon_2bc({
    .gauge = &compass_panel_gauge, .bitmap = 14128, .position = {126, 10}, .flags = image::bright,
    .update = test_lamp_update});

MOUSERECT compass_panel_mouse[] = {
    gauge::mouse_parent(),
    gauge::mouse_child({140, 71, 30, 52}, CURSOR_UPARROW, MOUSE_LEFTSINGLE_REPEAT, latitude_up),
    gauge::mouse_child({105, 71, 30, 52}, CURSOR_DOWNARROW, MOUSE_LEFTSINGLE_REPEAT, latitude_down),
    gauge::mouse_child({37, 7, 43, 43}, CURSOR_HAND, MOUSE_LEFTSINGLE, hemisphere_toggle),
    gauge::mouse_child({27, 111, 43, 30}, CURSOR_DOWNARROW, MOUSE_LEFTSINGLE_REPEAT, test_toward_zero),
    gauge::mouse_child({57, 111, 43, 30}, CURSOR_UPARROW, MOUSE_LEFTSINGLE_REPEAT, test_toward_300),
    gauge::mouse_child({201, 9, 43, 43}, CURSOR_HAND, MOUSE_LEFTSINGLE, mode_toggle),
    gauge::mouse_child({191, 113, 43, 30}, CURSOR_DOWNARROW, MOUSE_LEFTSINGLE_REPEAT, course_setter_left),
    gauge::mouse_child({221, 113, 43, 30}, CURSOR_UPARROW, MOUSE_LEFTSINGLE_REPEAT, course_setter_right),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

}  // namespace

GAUGEHDR compass_panel_gauge = gauge::gauge_header({
    .version = header_version, .name = "PultGMK", .elements = gauge::children<panel_background>,
    .mouse = compass_panel_mouse, .width_mm = 180, .callback = idle_gauge_callback, .lifecycle = lifecycle});

}  // namespace navcompass
