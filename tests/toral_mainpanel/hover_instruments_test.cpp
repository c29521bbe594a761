// The Toral's rotor pitch, low-speed and turn indicators, through the
// bench host; two of them reuse what the flight instruments store.
#include <cmath>
#include <limits>

#include "bench_test.h"

namespace bench::testing {
namespace {

class HoverInstruments : public ModuleTest {
protected:
    HoverInstruments() : ModuleTest("toral_mainpanel") {}

    // Token variable 61 that makes the airspeed indicator show `kmh`.
    static double airspeed_reading(double kmh) { return kmh / 1.85436; }
};

TEST_F(HoverInstruments, RotorPitchBetweenOneAndFifteenDegrees) {
    auto& gauge = install("Napadni_Kut_Rotora");
    const std::pair<double, double> cases[] = {{0, 1}, {0.5, 7.5}, {2, 15}, {-1, 1}, {0.05, 1}};
    for (const auto& [reading, degrees] : cases) {
        host.aircraft().set(token::collective, reading);
        host.frame();
        EXPECT_DOUBLE_EQ(gauge.element_with_bitmap(4000).value, degrees) << reading;
    }
    EXPECT_EQ(host.tooltip(gauge), std::nullopt);
}

struct BarCase {
    double reading;      // token variable 551 or 552
    double airspeed_kmh;
    double first_bar;    // forward bar, or sideways bar 4220
    double second_bar;   // rearward bar, or sideways bar 4230
};

TEST_F(HoverInstruments, ForeAftBarsSplitOneSignedSpeed) {
    auto& airspeed = install("Brzinomjer");
    auto& gauge = install("Indikator_Malih_Brzina");
    const BarCase cases[] = {
        {20, 30, 21.9456, 0},
        {20, 0, 0, 0},             // no airspeed: the forward bar stays empty
        {20, 0.09, 0, 0},
        {20, 0.11, 21.9456, 0},
        {-30, 30, 0, -25},         // -32.9184 backwards, to the rear stop
        {-10, 30, 0, -10.9728},
        {60, 30, 50, 0},           // 65.8368 ahead, to the forward stop
        {0, 30, 0, 0},
    };
    for (const auto& c : cases) {
        host.aircraft().set(token::indicated_airspeed_kt, airspeed_reading(c.airspeed_kmh));
        host.aircraft().set(token::ground_speed_forward_fps, c.reading);
        host.frame();
        ASSERT_NEAR(airspeed.element(1).value, c.airspeed_kmh, 1e-9);
        auto& forward = gauge.element_with_bitmap(4200);
        auto& rearward = gauge.element_with_bitmap(4210);
        EXPECT_NEAR(forward.sprite_y_value, c.first_bar, 1e-9) << c.reading << " at " << c.airspeed_kmh;
        EXPECT_NEAR(rearward.sprite_y_value, c.second_bar, 1e-9) << c.reading << " at " << c.airspeed_kmh;
        EXPECT_NEAR(forward.sprite_shift_y, c.first_bar * 3.6, 1e-9);
        EXPECT_NEAR(rearward.sprite_shift_y, c.second_bar * 3.6, 1e-9);
        EXPECT_EQ(forward.sprite_shift_x, 0);
        EXPECT_EQ(forward.sprite_rotation_deg, 0);
    }
}

TEST_F(HoverInstruments, SidewaysBarsSplitOneSignedSpeed) {
    auto& gauge = install("Indikator_Malih_Brzina");
    const BarCase cases[] = {
        {10, 0, 0, 10.9728},
        {-10, 0, -10.9728, 0},
        {30, 0, 0, 25},
        {-30, 0, -25, 0},
        {0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        host.aircraft().set(token::ground_speed_sideways_fps, c.reading);
        host.frame();
        auto& one_side = gauge.element_with_bitmap(4220);
        auto& other_side = gauge.element_with_bitmap(4230);
        EXPECT_NEAR(one_side.sprite_x_value, c.first_bar, 1e-9) << c.reading;
        EXPECT_NEAR(other_side.sprite_x_value, c.second_bar, 1e-9) << c.reading;
        EXPECT_NEAR(one_side.sprite_shift_x, c.first_bar * -3.6, 1e-9);
        EXPECT_NEAR(other_side.sprite_shift_x, c.second_bar * -3.6, 1e-9);
        EXPECT_EQ(one_side.sprite_shift_y, 0);
    }
}

TEST_F(HoverInstruments, LowSpeedForwardBarStaysEmptyWithoutTheAirspeedIndicator) {
    auto& gauge = install("Indikator_Malih_Brzina");
    host.aircraft().set(token::indicated_airspeed_kt, airspeed_reading(100));  // read by nobody
    host.aircraft().set(token::ground_speed_forward_fps, 20);
    host.frame();
    EXPECT_EQ(gauge.element_with_bitmap(4200).sprite_y_value, 0);
    EXPECT_EQ(gauge.element_with_bitmap(4210).sprite_y_value, 0);
}

TEST_F(HoverInstruments, LowSpeedVerticalNeedleWithinTenMetresPerSecond) {
    auto& gauge = install("Indikator_Malih_Brzina");
    const std::pair<double, double> cases[] = {{-50, -10}, {10, 3.048}, {50, 10}, {0, 0}};
    for (const auto& [reading, ms] : cases) {
        host.aircraft().set(token::vertical_speed_fps, reading);
        host.frame();
        EXPECT_NEAR(gauge.element_with_bitmap(4400).value, ms, 1e-12) << reading;
    }
}

TEST_F(HoverInstruments, TurnNeedleWithinFortyFive) {
    auto& gauge = install("Kutna_Brzina_Skretanja");
    const std::pair<double, double> cases[] = {{2578.32, 45}, {5000, 45}, {-5000, -45}, {572.96, 10}, {0, 0}};
    for (const auto& [reading, turn] : cases) {
        host.aircraft().set(token::turn_rate, reading);
        host.frame();
        EXPECT_NEAR(gauge.element_with_bitmap(4530).value, turn, 1e-9) << reading;
    }
    // At the stop the needle stands on the end mark.
    host.aircraft().set(token::turn_rate, 5000);
    host.frame();
    const double end_mark = std::atan2(132.0 - 400, 382.0 - 256) * 57.29577951308232;
    EXPECT_NEAR(gauge.element_with_bitmap(4530).needle_angle, end_mark, 1e-9);
}

// The pendulum repeats the sideslip the attitude indicator stored at its
// last refresh: 0 before it ever runs, and its last value once it is gone.
TEST_F(HoverInstruments, TurnPendulumRepeatsTheAttitudeIndicatorsSideslip) {
    auto& turn = install("Kutna_Brzina_Skretanja");
    host.aircraft().set(token::sideslip_deg10, -200);
    host.frame();
    EXPECT_EQ(turn.element_with_bitmap(4510).value, 0);

    auto& attitude = install("Umjetni_Horizont");
    host.frame();  // the turn indicator refreshes before the attitude indicator
    EXPECT_EQ(turn.element_with_bitmap(4510).value, 0);
    host.frame();
    EXPECT_NEAR(turn.element_with_bitmap(4510).value, 12.7, 1e-12);
    EXPECT_NEAR(turn.element_with_bitmap(4510).needle_angle, 12.7, 1e-12);  // no table: degrees

    host.kill(attitude);
    host.aircraft().set(token::sideslip_deg10, 50);
    host.frame();
    EXPECT_NEAR(turn.element_with_bitmap(4510).value, 12.7, 1e-12);
}

}  // namespace
}  // namespace bench::testing
