// The Toral's compass, fuel gauge and clock with its chronograph, through
// the bench host.
#include "bench_test.h"

namespace bench::testing {
namespace {

class CompassFuelClock : public ModuleTest {
protected:
    CompassFuelClock() : ModuleTest("toral_mainpanel") {}

    // The chronograph's hands, in drawing order: hours, minutes, seconds.
    struct Chronograph {
        double hours, minutes, seconds;
    };
    Chronograph chronograph(GaugeInstance& clock) {
        return {clock.element_with_bitmap(4804).value, clock.element_with_bitmap(4805, 0).value,
                clock.element_with_bitmap(4805, 1).value};
    }
    void press_chrono_button(GaugeInstance& clock) { ASSERT_EQ(host.click(clock, 385, 275), 1); }
};

// Points inside the course knob's two halves.
constexpr int knob_right_x = 100, knob_left_x = 30, knob_y = 400;

TEST_F(CompassFuelClock, CardTurnsAgainstTheHeadingAndCarriesTheCoursePointer) {
    auto& compass = install("Kompas");
    const std::tuple<double, double, double> cases[] = {
        {0, -90, -89},
        {0.5, -90.5, -89},   // -89.5 toward zero
        {90, -180, -179},
        {359.7, -449.7, -448},
    };
    for (const auto& [heading, card, pointer] : cases) {
        host.aircraft().set(token::heading_deg, heading);
        host.frame();
        EXPECT_DOUBLE_EQ(compass.element_with_bitmap(4620).value, card) << heading;
        EXPECT_DOUBLE_EQ(compass.element_with_bitmap(4630).value, pointer) << heading;
    }
    EXPECT_EQ(host.tooltip(compass), std::nullopt);
}

TEST_F(CompassFuelClock, CourseKnobStepsOneDegreePerDrag) {
    auto& compass = install("Kompas");
    host.aircraft().set(token::heading_deg, 0);
    auto pointer = [&] {
        host.frame();
        return compass.element_with_bitmap(4630).value;
    };
    EXPECT_EQ(host.press(compass, knob_right_x, knob_y), std::nullopt);  // a press alone sets nothing
    for (int i = 0; i < 3; ++i) EXPECT_EQ(host.drag(compass, knob_right_x, knob_y), 1);
    host.release();
    EXPECT_EQ(pointer(), -86);  // course 1 + 3

    host.press(compass, knob_left_x, knob_y);
    for (int i = 0; i < 10; ++i) host.drag(compass, knob_left_x, knob_y);
    host.release();
    EXPECT_EQ(pointer(), -96);  // course -6: no stop at 0

    // Moves without the button down and moves beside the knob set nothing.
    EXPECT_EQ(host.drag(compass, knob_right_x, knob_y), std::nullopt);
    host.press(compass, knob_right_x, knob_y);
    EXPECT_EQ(host.drag(compass, 140, knob_y), std::nullopt);
    EXPECT_EQ(host.drag(compass, knob_right_x, 320), std::nullopt);
    host.release();
    EXPECT_EQ(pointer(), -96);
    // A single click is no drag.
    EXPECT_EQ(host.click(compass, knob_right_x, knob_y), std::nullopt);
    EXPECT_EQ(pointer(), -96);
}

TEST_F(CompassFuelClock, FuelInLitresWithTheNeedleMovingNineDegreesAnUpdate) {
    auto& fuel = install("Fuel");
    host.aircraft().set(token::fuel_total_gal, 100);
    host.frame();
    auto& needle = fuel.element_with_bitmap(4710);
    EXPECT_NEAR(needle.value, 378.5, 1e-9);
    EXPECT_EQ(host.tooltip(fuel), "Fuel Quantity: 378 l");
    const double before = needle.needle_angle;
    host.aircraft().set(token::fuel_total_gal, 2400 / 3.785);
    host.frame();
    EXPECT_NEAR(needle.value, 2400, 1e-9);
    EXPECT_EQ(host.tooltip(fuel), "Fuel Quantity: 2400 l");
    EXPECT_NEAR(needle.needle_angle - before, 9, 1e-9);
}

TEST_F(CompassFuelClock, ClockHandsShowTheTime) {
    auto& clock = install("Clock");
    host.aircraft().set_clock(10, 30, 15);
    host.frame();
    EXPECT_DOUBLE_EQ(clock.element_with_bitmap(4801).value, 315);
    EXPECT_DOUBLE_EQ(clock.element_with_bitmap(4802).value, 180);
    EXPECT_DOUBLE_EQ(clock.element_with_bitmap(4803).value, 90);
    EXPECT_DOUBLE_EQ(clock.element_with_bitmap(4803).needle_angle, 90);
    // A jump of the second hand is drawn at most 18 degrees an update.
    host.aircraft().set_clock(10, 30, 45);
    host.frame();
    EXPECT_DOUBLE_EQ(clock.element_with_bitmap(4803).value, 270);
    EXPECT_DOUBLE_EQ(clock.element_with_bitmap(4803).needle_angle, 108);
    EXPECT_EQ(host.tooltip(clock), std::nullopt);
}

TEST_F(CompassFuelClock, ChronographRunsStopsResetsAndRunsAgain) {
    auto& clock = install("Clock");
    host.aircraft().set_clock(10, 30, 15);
    host.frame();  // runs from its first refresh
    Chronograph c = chronograph(clock);
    EXPECT_EQ(c.hours, 0);
    EXPECT_EQ(c.minutes, 0);
    EXPECT_EQ(c.seconds, 0);

    // 50 s later: the seconds hand reads -120, the 20 s mark of its 30 s dial.
    host.aircraft().set_clock(10, 31, 5);
    host.frame();
    c = chronograph(clock);
    EXPECT_NEAR(c.hours, 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(c.minutes, 6);
    EXPECT_DOUBLE_EQ(c.seconds, -120);

    press_chrono_button(clock);  // stop: the hands hold
    host.aircraft().set_clock(11, 45, 40);
    host.frame(3);
    c = chronograph(clock);
    EXPECT_NEAR(c.hours, 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(c.minutes, 6);
    EXPECT_DOUBLE_EQ(c.seconds, -120);

    press_chrono_button(clock);  // reset: back to 0, and they stay there
    host.frame();
    host.aircraft().set_clock(11, 50, 0);
    host.frame();
    c = chronograph(clock);
    EXPECT_EQ(c.hours, 0);
    EXPECT_EQ(c.minutes, 0);
    EXPECT_EQ(c.seconds, 0);

    press_chrono_button(clock);  // run: counts from 0 with a fresh start
    host.frame();
    c = chronograph(clock);
    EXPECT_EQ(c.hours, 0);
    EXPECT_EQ(c.minutes, 0);
    EXPECT_EQ(c.seconds, 0);
    host.aircraft().set_clock(11, 52, 10);
    host.frame();
    c = chronograph(clock);
    EXPECT_NEAR(c.hours, 1, 1e-9);
    EXPECT_DOUBLE_EQ(c.minutes, 12);
    EXPECT_DOUBLE_EQ(c.seconds, 120);
    // The time of day is untouched by the button.
    EXPECT_DOUBLE_EQ(clock.element_with_bitmap(4802).value, 312);
}

TEST_F(CompassFuelClock, ChronographButtonIsOnlyTheButton) {
    auto& clock = install("Clock");
    host.aircraft().set_clock(10, 30, 15);
    host.frame();
    EXPECT_EQ(host.click(clock, 349, 275), std::nullopt);
    EXPECT_EQ(host.click(clock, 385, 318), std::nullopt);
    host.aircraft().set_clock(10, 30, 25);
    host.frame();
    EXPECT_DOUBLE_EQ(chronograph(clock).seconds, 120);  // still running
    EXPECT_TRUE(sent_keys().empty());
}

// Across a wrap of the clock the chronograph reads the right angle modulo
// a full turn.
TEST_F(CompassFuelClock, ChronographAcrossMidnight) {
    auto& clock = install("Clock");
    host.aircraft().set_clock(23, 59, 50);
    host.frame();
    host.aircraft().set_clock(0, 0, 10);
    host.frame();
    const Chronograph c = chronograph(clock);
    EXPECT_NEAR(std::fmod(c.seconds + 720, 360), 240, 1e-9);   // 20 s on the 30 s dial
    EXPECT_NEAR(std::fmod(c.minutes + 720, 360), 6, 1e-9);     // one minute
    EXPECT_NEAR(std::fmod(c.hours + 1440, 360), 0.5, 1e-9);
}

}  // namespace
}  // namespace bench::testing
