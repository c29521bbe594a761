// What the navigation set's suites share: a fresh copy of the module, the
// power and time the compass runs on, and where each gauge shows its
// values.
#pragma once

#include <cmath>

#include "bench_test.h"

namespace bench::testing {

// Where the navigation set's readings sit in each gauge's drawing order.
namespace gmk {
inline constexpr std::size_t card = 1;
inline constexpr std::size_t course_pointer = 4;
inline constexpr std::size_t bearing_needle = 5;
}  // namespace gmk

namespace pult {
inline constexpr std::size_t latitude_dial = 1;
inline constexpr std::size_t hemisphere_switch = 4;
inline constexpr std::size_t test_switch = 5;
inline constexpr std::size_t mode_switch = 6;
inline constexpr std::size_t course_setter = 7;
inline constexpr std::size_t test_lamp = 8;
}  // namespace pult

namespace adf {
inline constexpr std::size_t left_hundreds = 2;
inline constexpr std::size_t left_tens = 3;
inline constexpr std::size_t right_hundreds = 4;
inline constexpr std::size_t right_tens = 5;
inline constexpr std::size_t meter = 6;
inline constexpr std::size_t left_units = 9;
inline constexpr std::size_t right_units = 10;
inline constexpr std::size_t mode_knob = 13;
inline constexpr std::size_t loop_switch = 14;
inline constexpr std::size_t output_switch = 16;
inline constexpr std::size_t left_lamp = 18;
inline constexpr std::size_t right_lamp = 19;
}  // namespace adf

// Click points, in each panel's background pixels.
namespace click {
inline constexpr Point gmk_centre{75, 75};
inline constexpr Point course_down{8, 130};
inline constexpr Point course_up{24, 130};

inline constexpr Point latitude_up{150, 90};
inline constexpr Point latitude_down{110, 90};
inline constexpr Point hemisphere{50, 20};
inline constexpr Point test_toward_zero{30, 120};
inline constexpr Point test_toward_300{80, 120};
inline constexpr Point mode{215, 25};
inline constexpr Point course_setter_left{195, 120};
inline constexpr Point course_setter_right{245, 120};

inline constexpr Point left_tens_up{130, 150};
inline constexpr Point left_tens_down{130, 200};
inline constexpr Point left_hundreds_up{170, 180};
inline constexpr Point left_units_up{55, 180};
inline constexpr Point left_units_down{20, 180};
inline constexpr Point right_tens_up{315, 150};
inline constexpr Point right_tens_down{315, 200};
inline constexpr Point right_hundreds_up{355, 180};
inline constexpr Point right_units_up{240, 180};
inline constexpr Point right_units_down{205, 180};
inline constexpr Point mode_up{240, 50};
inline constexpr Point mode_down{210, 50};
inline constexpr Point loop_left{280, 25};
inline constexpr Point loop_right{305, 25};
inline constexpr Point output_switch{20, 90};

inline constexpr Point channel_key{30, 15};

inline constexpr Point whole_mhz_down{35, 50};
inline constexpr Point whole_mhz_up{55, 50};
inline constexpr Point fraction_down{140, 50};
inline constexpr Point fraction_up{160, 50};
inline constexpr Point panel_switch{120, 75};
}  // namespace click

inline constexpr double metres_per_degree_latitude = 111130.0;

// Slack for headings that stop "less than a degree above" a reference: the
// card and the error it stops on may round apart in the last bit (the
// win32 build computes in the x87's wider registers).
inline constexpr double rounding = 1e-9;

// The angle from a to b the short way, in (-180, 180].
inline double turn_between(double a, double b) {
    double d = std::fmod(b - a, 360.0);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

class NavcompassTest : public ModuleTest {
protected:
    NavcompassTest() : ModuleTest("navcompass") { host.aircraft().set_tick(start_tick); }

    void power_on() {
        host.aircraft().set(token::battery_master, 1);
        host.aircraft().set(token::avionics_master, 0);
        host.aircraft().set(token::bus_volts, 27);
    }
    void power_off() { host.aircraft().set(token::battery_master, 0); }

    static double card(GaugeInstance& gmk) { return gmk.element(gmk::card).value; }
    static double course_pointer(GaugeInstance& gmk) { return gmk.element(gmk::course_pointer).value; }
    // The needle bitmap is drawn a quarter turn back from the bearing.
    static double needle_bearing(GaugeInstance& gmk) { return gmk.element(gmk::bearing_needle).value + 90; }

    // An even count: the slaving divider, which starts a count out of
    // step, does nothing there until the count moves on.
    static constexpr std::uint64_t start_tick = 1000;
};

}  // namespace bench::testing
