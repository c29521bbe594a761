// The angle-of-attack and load-factor indicator and the turn indicator,
// through the bench host.
#include "jetgauges_test.h"

namespace bench::testing {
namespace {

// Drives two instruments frame by frame and compares needle angles, lamp state and sprite movement
// with tables that run past both ends of each scale. One installed gauge serves all the rows of a
// table, so every row sets the inputs it depends on before the frame. This constant is rounded on
// purpose of matching: with the exact factor, 10 degrees would give a needle about 1e-6 degrees
// off, outside the 1e-9 tolerance.
constexpr double module_degrees_per_radian = 57.29578;

// The needle columns follow 90 + 12 x degrees, held between -1 and 15 degrees, and 45 x (1 - load
// factor), held between -1 and 3. So 9.5 degrees gives 204, -5 stops at 78, and a load factor of 4
// stops at -90.
struct PelmoCase {
    double angle_of_attack_deg;
    double load_factor_reading;  // load factor x 620
    double aoa_needle;
    double load_factor_needle;
    bool warning;
};

// Each case is one frame: the lamp judges the readings the needles took in
// that same frame, and a reading at its limit does not light it.
TEST_F(JetGauges, PelmoNeedlesStopAtTheScaleEndsAndTheLampLightsAboveALimit) {
    auto& gauge = install("AUASP_Pelmo");
    const PelmoCase cases[] = {
        {0, 620, 90, 0, false},
        {9.5, 0, 204, 45, false},
        {10, 0, 210, 45, true},
        {0, 1488, 90, -63, false},   // 2.4
        {0, 1550, 90, -67.5, true},  // 2.5
        {20, 0, 270, 45, true},      // the needle stops at 15, the lamp reads 20
        {-5, 0, 78, 45, false},
        {0, 2480, 90, -90, true},    // 4
        {0, -1240, 90, 90, false},   // -2
        {10, 1550, 210, -67.5, true},
        {9.5, 1488, 204, -63, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.angle_of_attack_deg << " deg, " << c.load_factor_reading);
        host.aircraft().set(token::angle_of_attack_rad, c.angle_of_attack_deg / module_degrees_per_radian);
        host.aircraft().set(token::load_factor_g620, c.load_factor_reading);
        host.frame();
        EXPECT_NEAR(gauge.element_with_bitmap(4485).needle_angle, c.aoa_needle, 1e-9);
        EXPECT_NEAR(gauge.element_with_bitmap(4533).needle_angle, c.load_factor_needle, 1e-9);
        // The lamp uses readings without the needle stops. Lit rows stand between unlit ones, so
        // it must also go out again.
        EXPECT_EQ(lit(gauge.element_with_bitmap(4528)), c.warning);
    }
}

TEST_F(JetGauges, PelmoLimitMarkerStandsStill) {
    auto& gauge = install("AUASP_Pelmo");
    // The angle of attack moves the other needle of this gauge, which makes it the input most
    // likely to disturb the marker.
    for (double aoa_rad : {0.0, 0.3, -0.1}) {
        host.aircraft().set(token::angle_of_attack_rad, aoa_rad);
        host.frame();
        const ElementState& marker = gauge.element_with_bitmap(4480);
        // The callback supplies -66, and the record's rotation scale of -1 turns it into the drawn
        // 66.
        EXPECT_DOUBLE_EQ(marker.sprite_rotation_value, -66);
        EXPECT_DOUBLE_EQ(marker.sprite_rotation_deg, 66);
        EXPECT_EQ(marker.sprite_shift_x, 0);
        EXPECT_EQ(marker.sprite_shift_y, 0);
    }
}

// The shift is half the reading and the tilt 0.151515 of it, both held from 80 onwards: 100 still
// gives 40 and 80 x 0.151515 = 12.1212.
struct BallCase {
    double sideslip;
    double shift_value;
    double tilt_deg;
};

TEST_F(JetGauges, TurnIndicatorBallSlidesAndTiltsWithinItsWindow) {
    auto& gauge = install("EUP_R");
    const BallCase cases[] = {
        {0, 0, 0},
        {30, 15, 30 * 0.151515},
        {80, 40, 80 * 0.151515},
        {100, 40, 12.1212},
        {-100, -40, -12.1212},
    };
    for (const auto& c : cases) {
        host.aircraft().set(token::sideslip_deg10, c.sideslip);
        host.frame();
        const ElementState& ball = gauge.element_with_bitmap(4592);
        EXPECT_NEAR(ball.sprite_x_value, c.shift_value, 1e-9) << c.sideslip;
        // The ball moves against the sideslip reading.
        EXPECT_NEAR(ball.sprite_shift_x, -c.shift_value, 1e-9) << c.sideslip;
        EXPECT_NEAR(ball.sprite_rotation_deg, c.tilt_deg, 1e-9) << c.sideslip;
        EXPECT_EQ(ball.sprite_shift_y, 0);
    }
}

TEST_F(JetGauges, TurnNeedleStopsThirtyFiveDegreesEachSide) {
    auto& gauge = install("EUP_R");
    // The needle rests at -90 and turns 0.0245 degrees per unit: 1000 adds 24.5, while 2000 would
    // add 49 and is cut to 35.
    const std::pair<double, double> cases[] = {
        {0, -90}, {1000, -65.5}, {2000, -55}, {-1000, -114.5}, {-2000, -125},
    };
    for (const auto& [turn_rate, angle] : cases) {
        host.aircraft().set(token::turn_rate, turn_rate);
        host.frame();
        EXPECT_NEAR(gauge.element_with_bitmap(4640).needle_angle, angle, 1e-9) << turn_rate;
    }
}

}  // namespace
}  // namespace bench::testing
