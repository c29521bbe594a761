// The compass control panel "PultGMK" and the external heading display
// "GMK_Ext": the knobs and switches that set the heading model, the two
// spring-loaded controls sharing one release tick, and the two scales.
#include "navcompass_test.h"

namespace bench::testing {
namespace {

class CompassControlPanel : public NavcompassTest {
protected:
    CompassControlPanel() {
        power_on();
        host.aircraft().set_clock(12, 0, 1);  // start offset 6, no drift step
        host.aircraft().set(token::heading_deg, 94);
        host.aircraft().set(token::magnetic_heading_deg, 100);
    }
    double latitude_dial(GaugeInstance& pult) { return pult.element(pult::latitude_dial).value; }
    int picture(GaugeInstance& pult, std::size_t row) { return pult.element(row).icon_image; }
};

TEST_F(CompassControlPanel, LatitudeKnobStopsAt0And90) {
    auto& pult = install("PultGMK");
    host.frame();
    EXPECT_DOUBLE_EQ(latitude_dial(pult), -30 * 3.5);
    clicks(pult, click::latitude_up, 59);
    host.frame();
    EXPECT_DOUBLE_EQ(latitude_dial(pult), -89 * 3.5);
    // Held: one degree on the press and on every repeat, then the stop.
    press(pult, click::latitude_up);
    host.frame(9);
    host.release();
    EXPECT_DOUBLE_EQ(latitude_dial(pult), -315);
    clicks(pult, click::latitude_down, 89);
    host.frame();
    EXPECT_DOUBLE_EQ(latitude_dial(pult), -3.5);
    clicks(pult, click::latitude_down, 2);
    host.frame();
    EXPECT_DOUBLE_EQ(latitude_dial(pult), 0);
}

TEST_F(CompassControlPanel, SwitchesStartInGyroModeNorthAndNeutral) {
    auto& pult = install("PultGMK");
    host.frame();
    EXPECT_EQ(picture(pult, pult::hemisphere_switch), 0);
    EXPECT_EQ(picture(pult, pult::test_switch), 1);
    EXPECT_EQ(picture(pult, pult::mode_switch), 2);
    EXPECT_EQ(picture(pult, pult::course_setter), 1);
    EXPECT_EQ(picture(pult, pult::test_lamp), -1);
    EXPECT_EQ(pult.element(pult::test_lamp).shown_bitmap(), 0u);
    for (Point p : {click::hemisphere, click::mode}) EXPECT_EQ(click(pult, p), 1);
    host.frame();
    EXPECT_EQ(picture(pult, pult::hemisphere_switch), 2);
    EXPECT_EQ(picture(pult, pult::mode_switch), 0);
    for (Point p : {click::hemisphere, click::mode}) click(pult, p);
    host.frame();
    EXPECT_EQ(picture(pult, pult::hemisphere_switch), 0);
    EXPECT_EQ(picture(pult, pult::mode_switch), 2);
}

// The card at 100 on the magnetic heading; the switch held toward 300
// gives an error of 160: the card runs down through 0 and stops within a
// degree above 300.
TEST_F(CompassControlPanel, TestSwitchRunsTheCardTo300AndLightsTheLamp) {
    auto& gmk = install("GMK");
    auto& pult = install("PultGMK");
    host.refresh(gmk);
    ticks(4);
    ASSERT_DOUBLE_EQ(card(gmk), 100);
    press(pult, click::test_toward_300);
    bool passed_zero = false;
    double previous = card(gmk);
    for (int i = 0; i < 150; ++i) {
        ticks(1);
        EXPECT_EQ(picture(pult, pult::test_switch), 2);
        EXPECT_EQ(picture(pult, pult::test_lamp), 0);
        const double turn = turn_between(previous, card(gmk));
        EXPECT_LE(turn, 0) << "tick " << i;
        EXPECT_GE(turn, -1.5 - 1e-9) << "tick " << i;
        if (card(gmk) > 250 && previous < 50) passed_zero = true;
        previous = card(gmk);
    }
    host.release();
    EXPECT_TRUE(passed_zero);
    EXPECT_GE(card(gmk), 300);
    EXPECT_LT(card(gmk), 301 + rounding);
    // Released, the switch springs back and the lamp goes out; in gyro
    // mode the card stays where the test left it.
    ticks(20);
    EXPECT_EQ(picture(pult, pult::test_switch), 1);
    EXPECT_EQ(picture(pult, pult::test_lamp), -1);
    EXPECT_DOUBLE_EQ(card(gmk), previous);
}

// The pass takes its reference before it measures the error: the first
// pass after a test press already turns an aligned card a full step.
TEST_F(CompassControlPanel, TestPressTurnsTheCardOnTheVeryNextPass) {
    auto& gmk = install("GMK");
    auto& pult = install("PultGMK");
    host.refresh(gmk);
    ticks(4);  // aligned on the magnetic heading: the first alignment is over
    ASSERT_DOUBLE_EQ(card(gmk), 100);
    click(pult, click::test_toward_300);
    ticks(1);
    EXPECT_NEAR(card(gmk), 98.5, 1e-9);
}

TEST_F(CompassControlPanel, TestSwitchTowardZeroRunsTheCardToZero) {
    auto& gmk = install("GMK");
    auto& pult = install("PultGMK");
    host.refresh(gmk);
    press(pult, click::test_toward_zero);
    ticks(120);
    host.release();
    const double above_zero = turn_between(0, card(gmk));
    EXPECT_GE(above_zero, 0);
    EXPECT_LT(above_zero, 1 + rounding);
}

// The lamp lights with the press and goes out on the first refresh after
// the release tick, 12 ticks on.
TEST_F(CompassControlPanel, TestSwitchSpringsBackTwelveTicksAfterThePress) {
    auto& pult = install("PultGMK");
    EXPECT_EQ(click(pult, click::test_toward_zero), 1);
    host.refresh(pult);
    EXPECT_EQ(picture(pult, pult::test_switch), 0);
    EXPECT_EQ(picture(pult, pult::test_lamp), 0);
    EXPECT_EQ(pult.element(pult::test_lamp).shown_bitmap(), 14128u);
    ticks(12);
    EXPECT_EQ(picture(pult, pult::test_switch), 0);
    EXPECT_EQ(picture(pult, pult::test_lamp), 0);
    ticks(1);
    EXPECT_EQ(picture(pult, pult::test_switch), 1);
    EXPECT_EQ(picture(pult, pult::test_lamp), -1);
}

TEST_F(CompassControlPanel, CourseSetterPressKeepsTheTestSwitchDeflectedUntilItsOwnRelease) {
    auto& pult = install("PultGMK");
    click(pult, click::test_toward_300);
    ticks(5);
    click(pult, click::course_setter_right);  // release tick now 21 after the test press
    ticks(1);
    EXPECT_EQ(picture(pult, pult::course_setter), 2);
    ticks(10);  // 16 after the test press: its own spring would have let go
    EXPECT_EQ(picture(pult, pult::test_switch), 2);
    EXPECT_EQ(picture(pult, pult::test_lamp), 0);
    ticks(5);  // 21 after: still held
    EXPECT_EQ(picture(pult, pult::test_switch), 2);
    EXPECT_EQ(picture(pult, pult::course_setter), 2);
    ticks(1);
    EXPECT_EQ(picture(pult, pult::test_switch), 1);
    EXPECT_EQ(picture(pult, pult::course_setter), 1);
    EXPECT_EQ(picture(pult, pult::test_lamp), -1);
}

// The release tick is a signed count: a press a few ticks before the
// count passes 0 holds until 12 (test switch) or 16 (course setter) ticks
// on, as anywhere else on the count.
TEST_F(CompassControlPanel, SpringsHoldAcrossACountPassingZero) {
    auto& pult = install("PultGMK");
    const struct {
        Point area;
        std::size_t row;
        int deflected;
        int spring_ticks;
    } cases[] = {{click::test_toward_300, pult::test_switch, 2, 12},
                 {click::course_setter_right, pult::course_setter, 2, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spring_ticks);
        host.aircraft().set(token::tick_count, -5);
        click(pult, c.area);
        for (int t = -5; t <= -5 + c.spring_ticks; ++t) {
            host.aircraft().set(token::tick_count, t);
            host.refresh(pult);
            EXPECT_EQ(picture(pult, c.row), c.deflected) << "tick " << t;
        }
        host.aircraft().set(token::tick_count, -5 + c.spring_ticks + 1);
        host.refresh(pult);
        EXPECT_EQ(picture(pult, c.row), 1);
    }
}

// Far out at the end of the count the release tick stays a whole number.
TEST_F(CompassControlPanel, SpringsPressedAtTheEndOfTheTickCountStillDeflect) {
    auto& pult = install("PultGMK");
    host.aircraft().set_tick(2147483647 - 5);
    click(pult, click::test_toward_zero);
    click(pult, click::course_setter_left);
    host.frame();
    EXPECT_EQ(picture(pult, pult::test_switch), 0);
    EXPECT_EQ(picture(pult, pult::course_setter), 0);
    EXPECT_EQ(picture(pult, pult::test_lamp), 0);
}

// In gyro mode the course setter turns the gyro offset a degree a press:
// the left area up, the right area down, each wrapped once.
TEST_F(CompassControlPanel, CourseSetterInGyroModeSlewsTheOffset) {
    host.aircraft().set(token::heading_deg, 0);
    auto& gmk = install("GMK");
    auto& pult = install("PultGMK");
    const struct {
        int seconds;  // the start offset is six times this
        Point area;
        double card;
    } cases[] = {{60, click::course_setter_left, 1}, {0, click::course_setter_right, 359},
                 {10, click::course_setter_left, 61}, {10, click::course_setter_right, 59}};
    for (const auto& c : cases) {
        host.aircraft().set(token::clock_second, c.seconds);
        host.send_service(gmk, PANEL_SERVICE_CONNECT_TO_WINDOW);
        EXPECT_EQ(click(pult, c.area), 1);
        host.refresh(gmk);
        EXPECT_DOUBLE_EQ(card(gmk), c.card) << c.seconds;
    }
}

// Magnetic correction: the setter leaves the offset alone and starts a
// fast alignment instead of the slow creep.
TEST_F(CompassControlPanel, CourseSetterInMagneticCorrectionStartsAFastAlignment) {
    auto& gmk = install("GMK");
    auto& pult = install("PultGMK");
    click(pult, click::mode);
    ticks(20);
    ASSERT_NEAR(card(gmk), 100, 1);  // aligned; from now on only the creep
    const double aligned = card(gmk);
    host.aircraft().set(token::magnetic_heading_deg, 120);
    ticks(20);
    const double creeping = card(gmk);
    EXPECT_NEAR(creeping - aligned, 0.1, 0.011);
    click(pult, click::course_setter_left);
    host.refresh(gmk);
    EXPECT_DOUBLE_EQ(card(gmk), creeping);
    ticks(20);
    const double above = turn_between(120, card(gmk));
    EXPECT_GE(above, 0);
    EXPECT_LT(above, 1 + rounding);
}

TEST_F(CompassControlPanel, LeavingMagneticCorrectionLetsARunningAlignmentFinish) {
    auto& gmk = install("GMK");
    auto& pult = install("PultGMK");
    ticks(20);  // the first alignment: the card on the magnetic heading
    ASSERT_NEAR(card(gmk), 100, 1);
    host.aircraft().set(token::magnetic_heading_deg, 160);
    ticks(10);
    EXPECT_DOUBLE_EQ(turn_between(card(gmk), 100), 0);  // gyro mode: the card holds
    click(pult, click::mode);                        // magnetic correction: fast alignment
    ticks(4);
    click(pult, click::mode);  // back to gyro mode while it runs
    ticks(60);
    const double above = turn_between(160, card(gmk));
    EXPECT_GE(above, 0);
    EXPECT_LT(above, 1 + rounding);
}

TEST_F(CompassControlPanel, ExternalDisplayShowsTheCardAndTheCourseFromTheIndicator) {
    auto& ext = install("GMK_Ext");
    host.frame();
    EXPECT_DOUBLE_EQ(ext.element(1).moving_x, 0);   // card heading at load
    EXPECT_DOUBLE_EQ(ext.element(2).moving_x, 89);  // course pointer 1.0 at load
    EXPECT_DOUBLE_EQ(ext.element(1).moving_y, 1);
    EXPECT_DOUBLE_EQ(ext.element(2).moving_y, 1);
    auto& gmk = install("GMK");
    host.refresh(gmk);  // card 100, course 90: the pointer stands at 350
    host.refresh(ext);
    EXPECT_DOUBLE_EQ(ext.element(1).moving_x, 100);
    EXPECT_DOUBLE_EQ(ext.element(2).moving_x, 100);
    EXPECT_EQ(host.click(ext, 100, 40), std::nullopt);
}

}  // namespace
}  // namespace bench::testing
