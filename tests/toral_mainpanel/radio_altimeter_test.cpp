// The Toral's radio altimeter and its power switch, through the bench host.
#include <cmath>

#include "bench_test.h"

namespace bench::testing {
namespace {

// Shared ground for the altimeter tests: it loads the module and feeds the three inputs the
// reading depends on. The tests run a frame after set_heights before they look at the needle or
// the tooltip.
class RadioAltimeter : public ModuleTest {
protected:
    RadioAltimeter() : ModuleTest("toral_mainpanel") {}

    void set_heights(double altitude_m, double ground_units, double bank_deg) {
        host.aircraft().set(token::altitude_m, altitude_m);
        // The ground elevation is in 1/256 m while the altitude is in metres, so 5120 units are 20
        // m and an altitude of 120 leaves 100 m to show.
        host.aircraft().set(token::ground_elevation_m256, ground_units);
        host.aircraft().set(token::bank_deg, bank_deg);
    }
};

struct HeightCase {
    double altitude_m;
    double ground_units;  // 1/256 m
    double bank_deg;
    double shown_m;
    const char* tooltip;
};

// The switch is installed but not clicked, so this also fixes that the altimeter is off after
// loading. The row with bank 31 matters: with the power on it would drive the needle to 300, so
// the power has to win over the bank rule.
TEST_F(RadioAltimeter, SwitchedOffReadsZeroWhateverTheHeight) {
    auto& altimeter = install("Radio_Visinomjer");
    auto& power = install("Prekidac_Radio_Visinomjera");
    const HeightCase cases[] = {
        {120, 5120, 10, 0, "Radio Alt: 0 m"},
        {120, 5120, 31, 0, "Radio Alt: 0 m"},
        {1000, 0, 0, 0, "Radio Alt: 0 m"},
    };
    for (const auto& c : cases) {
        set_heights(c.altitude_m, c.ground_units, c.bank_deg);
        host.frame();
        EXPECT_EQ(altimeter.element_with_bitmap(2700).value, 0) << c.altitude_m << " bank " << c.bank_deg;
        EXPECT_EQ(host.tooltip(altimeter), c.tooltip);
    }
    EXPECT_EQ(power.element_with_bitmap(2901).shown_bitmap(), 2901u);
}

// The height is altitude minus ground, held between 0 and 300. The last row gives 35.5 - 1280 /
// 256 = 30.5 on the needle, while the tooltip shows whole metres, 30.
TEST_F(RadioAltimeter, SwitchedOnShowsHeightAboveGroundWithinTheScale) {
    auto& altimeter = install("Radio_Visinomjer");
    auto& power = install("Prekidac_Radio_Visinomjera");
    // An assertion, because with the power still off the rows below would read 0 and fail for the
    // wrong reason.
    ASSERT_EQ(host.click(power, 76, 128), 1);
    const HeightCase cases[] = {
        {120, 5120, 10, 100, "Radio Alt: 100 m"},
        {120, 5120, 31, 300, "Radio Alt: 300 m"},    // banked too far: end of scale
        {120, 5120, -31, 300, "Radio Alt: 300 m"},
        {120, 5120, 30, 100, "Radio Alt: 100 m"},    // exactly 30 still reads
        {120, 5120, -30, 100, "Radio Alt: 100 m"},
        {10, 5120, 0, 0, "Radio Alt: 0 m"},          // ground above the altitude
        {1000, 0, 0, 300, "Radio Alt: 300 m"},
        {35.5, 1280, 0, 30.5, "Radio Alt: 30 m"},
    };
    for (const auto& c : cases) {
        set_heights(c.altitude_m, c.ground_units, c.bank_deg);
        host.frame();
        EXPECT_DOUBLE_EQ(altimeter.element_with_bitmap(2700).value, c.shown_m)
            << c.altitude_m << " bank " << c.bank_deg;
        EXPECT_EQ(host.tooltip(altimeter), c.tooltip);
    }
}

TEST_F(RadioAltimeter, NeedleStandsOnTheDialMarks) {
    auto& altimeter = install("Radio_Visinomjer");
    auto& power = install("Prekidac_Radio_Visinomjera");
    host.click(power, 0, 0);
    const double pivot_x = 193, pivot_y = 176;
    // Angle from the pivot to a point on the dial picture, in degrees. Picture y grows downwards,
    // so the angle grows clockwise.
    auto mark = [&](double x, double y) { return std::atan2(y - pivot_y, x - pivot_x) * 57.29577951308232; };
    // The scale runs clockwise from the top: 0 m, then 50 m down on the right.
    const std::pair<double, double> cases[] = {{0, mark(188, 45)}, {50, mark(249, 295)},
                                               {300, mark(98, 87) + 360}};
    // With ground and bank at 0 the altitude is the height itself. The 300 m mark lies up and to
    // the left, where atan2 gives about -137; the needle gets there by turning on clockwise, hence
    // the added 360, about 223.
    for (const auto& [height, angle] : cases) {
        set_heights(height, 0, 0);
        host.frame();
        EXPECT_NEAR(altimeter.element_with_bitmap(2700).needle_angle, angle, 1e-6) << height;
    }
}

TEST_F(RadioAltimeter, PowerSwitchTogglesOnEachClickAndShowsItsLever) {
    auto& altimeter = install("Radio_Visinomjer");
    auto& power = install("Prekidac_Radio_Visinomjera");
    EXPECT_EQ(host.tooltip(power), "Radio Altimeter Switch");
    set_heights(120, 5120, 0);
    const std::pair<std::uint32_t, double> after_click[] = {{2902, 100}, {2901, 0}, {2902, 100}};
    for (const auto& [lever, shown_m] : after_click) {
        // The far corner of the switch picture still counts as a hit; one pixel further right, at
        // 152, no click area answers.
        EXPECT_EQ(host.click(power, 151, 255), 1);
        host.frame();
        EXPECT_EQ(power.element(1).shown_bitmap(), lever);
        EXPECT_DOUBLE_EQ(altimeter.element_with_bitmap(2700).value, shown_m);
    }
    EXPECT_EQ(host.click(power, 152, 10), std::nullopt);  // beside the switch
    // The switch works inside the module alone and sends the simulator no key.
    EXPECT_TRUE(sent_keys().empty());
}

// A panel may show the switch twice: both are the one switch.
TEST_F(RadioAltimeter, EveryCopyOfTheSwitchWorksTheOneAltimeter) {
    auto& altimeter = install("Radio_Visinomjer");
    auto& power = install("Prekidac_Radio_Visinomjera");
    auto& second_power = install("Prekidac_Radio_Visinomjera", 1);
    host.set_window_visible(1, true);
    set_heights(120, 5120, 0);
    // The click goes to the second copy, yet both levers and the needle must follow, so the on/off
    // state cannot be kept per copy.
    host.click(second_power, 10, 10);
    host.frame();
    EXPECT_EQ(power.element(1).shown_bitmap(), 2902u);
    EXPECT_EQ(second_power.element(1).shown_bitmap(), 2902u);
    EXPECT_DOUBLE_EQ(altimeter.element_with_bitmap(2700).value, 100);
}

}  // namespace
}  // namespace bench::testing
