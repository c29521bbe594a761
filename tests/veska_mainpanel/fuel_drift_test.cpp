// The Veska's fuel gauge and drift-angle indicator, through the bench host.
#include "veska_test.h"

namespace bench::testing {
namespace {


// Checks the fuel gauge's litres and slow needle, then the drift indicator's angle and needle
// stops. In both gauges the reading and the needle can differ: value and tooltip follow the
// variables at the next frame, while the fuel needle moves in limited steps and the drift needle
// halts at the outer dial marks. Expected angles come from the pixels of the dial marks about the
// pivot, with full turns added so that they grow clockwise along the dial. A gallon counts as
// 3.785 litres.
TEST_F(VeskaPanel, FuelGaugeShowsLitres) {
    auto& gauge = install("Fuel");
    const std::tuple<double, double, const char*> cases[] = {
        {100, 378.5, "Fuel Quantity: 378 l"},
        {0, 0, "Fuel Quantity: 0 l"},
        {600, 2271, "Fuel Quantity: 2271 l"},
    };
    for (const auto& [gallons, litres, text] : cases) {
        host.aircraft().set(token::fuel_total_gal, gallons);
        host.frame();
        EXPECT_NEAR(gauge.element(1).value, litres, 1e-9) << gallons;
        EXPECT_EQ(host.tooltip(gauge), text);
    }
}

// The needle goes from about 122.8 degrees at empty to 358.7 at 2000 litres, some 235.9 in all: 26
// steps of 9 and a last one of about 1.9 make 27 updates.
TEST_F(VeskaPanel, FuelNeedleTravelsAtMostNineDegreesPerUpdate) {
    auto& gauge = install("Fuel");
    auto& needle = gauge.element(1);
    host.frame();
    const double empty = angle_to(262, 231, 173, 369);
    EXPECT_NEAR(needle.needle_angle, empty, 1e-9);
    double full = angle_to(262, 231, 436, 227);
    while (full < empty) full += 360;
    host.aircraft().set(token::fuel_total_gal, 2000 / 3.785);
    int updates = 0;
    // The limit of 100 ends the loop if the needle never arrives, and the count below then fails.
    for (double previous = needle.needle_angle; std::abs(needle.needle_angle - full) > 1e-9 && updates < 100; ++updates) {
        host.frame();
        EXPECT_LE(needle.needle_angle - previous, 9 + 1e-9);
        EXPECT_GT(needle.needle_angle, previous);
        previous = needle.needle_angle;
    }
    EXPECT_EQ(updates, static_cast<int>(std::ceil((full - empty) / 9)));
    // The reading itself is there at once.
    EXPECT_EQ(host.tooltip(gauge), "Fuel Quantity: 2000 l");
}

TEST_F(VeskaPanel, FuelNeedleSettlesOnEachDialMark) {
    auto& gauge = install("Fuel");
    struct Mark {
        double litres;
        double x, y;
    };
    const Mark marks[] = {{0, 173, 369}, {1000, 177, 93}, {2000, 436, 227}};
    // Enough updates at 9 degrees each to cross the whole dial.
    constexpr int updates_to_settle = 45;
    // Low enough that the first mark gets no extra turn; each later mark is unwrapped from the one
    // before it.
    double previous = -360;
    for (const Mark& m : marks) {
        SCOPED_TRACE(m.litres);
        // Angles unwrap clockwise from the first mark.
        double expected = angle_to(262, 231, m.x, m.y);
        while (expected < previous) expected += 360;
        previous = expected;
        host.aircraft().set(token::fuel_total_gal, m.litres / 3.785);
        host.frame(updates_to_settle);
        EXPECT_NEAR(gauge.element(1).needle_angle, expected, 1e-6);
    }
}

struct DriftCase {
    double forward, sideways;
    double drift_deg;
    const char* tooltip;
};

// The angle is atan2 of sideways over forward, times 57.296, held within 50 either way. Flying
// straight back gives +180 and stops at 50, but the least negative sideways speed flips it to -50;
// with both speeds 0 the angle is 0.
TEST_F(VeskaPanel, DriftAngleFromTheVelocityComponentsWithinFifty) {
    auto& gauge = install("Kut_Snosa");
    const DriftCase cases[] = {
        {100, 0, 0, "Drift Angle: 0 deg"},
        {100, 100, 45.0002, "Drift Angle: 45 deg"},
        {100, -100, -45.0002, "Drift Angle: -45 deg"},
        {0, 100, 50, "Drift Angle: 50 deg"},     // 90.0003 before the stop
        {-100, 0, 50, "Drift Angle: 50 deg"},    // 180.0007
        {-100, -1, -50, "Drift Angle: -50 deg"},
        {0, 0, 0, "Drift Angle: 0 deg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tooltip);
        host.aircraft().set(token::ground_speed_forward_fps, c.forward);
        host.aircraft().set(token::ground_speed_sideways_fps, c.sideways);
        host.frame();
        // Tight enough to pin the factor: 57.296 turns a quarter of pi into 45.00017, while an
        // exact conversion gives 45 and misses 45.0002 by more than 1e-4.
        EXPECT_NEAR(gauge.element(1).value, c.drift_deg, 1e-4);
        EXPECT_EQ(host.tooltip(gauge), c.tooltip);
    }
}

// The halves of the dial are unequal: -40 lies at about 159.7 degrees, 0 at 270 and 40 at 354. A
// drift of 20 is thus halfway along the right half, at 312, and 50 stays on the 40 mark.
TEST_F(VeskaPanel, DriftNeedleStandsOnTheDialMarksAndStopsAtTheEnds) {
    auto& gauge = install("Kut_Snosa");
    const double left = angle_to(256, 256, 45, 334);
    double centre = angle_to(256, 256, 256, 28);
    while (centre < left) centre += 360;
    double right = angle_to(256, 256, 465, 234);
    while (right < centre) right += 360;
    // Must be the gauge's own rounded factor, so that it cancels out. With the exact one, 20 would
    // read about 20.00008 and the needle would miss the 1e-6 tolerance.
    const double degrees_per_radian = 57.296;
    const std::pair<double, double> cases[] = {
        {-40, left}, {0, centre}, {40, right}, {50, right}, {-50, left}, {20, (centre + right) / 2}};
    for (const auto& [drift, angle] : cases) {
        host.aircraft().set(token::ground_speed_forward_fps, std::cos(drift / degrees_per_radian));
        host.aircraft().set(token::ground_speed_sideways_fps, std::sin(drift / degrees_per_radian));
        host.frame();
        EXPECT_NEAR(gauge.element(1).needle_angle, angle, 1e-6) << drift;
    }
}

TEST_F(VeskaPanel, FuelAndDriftGaugesHaveNoClickAreas) {
    for (const char* name : {"Fuel", "Kut_Snosa"}) {
        auto& gauge = install(name);
        EXPECT_EQ(host.click(gauge, 256, 256), std::nullopt) << name;
        // These three entries are there without any click area, so a fourth would mean that one
        // was added.
        EXPECT_EQ(gauge.mouse_areas().size(), 3u) << name;  // parent, tooltip, end of parent
    }
}

}  // namespace
}  // namespace bench::testing
