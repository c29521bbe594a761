// The engine multi-indicator and the gear indicator with its lamp test,
// through the bench host.
#include "jetgauges_test.h"

namespace bench::testing {
namespace {

struct MultiNeedleCase {
    std::uint32_t token;
    std::size_t needle;  // drawing index
    double reading;
    double angle;
};

TEST_F(JetGauges, MultiIndicatorNeedlesStopJustPastTheirScales) {
    auto& gauge = install("EMI_3R_Eng1");
    const std::size_t small_pressure = 2, temperature = 3, large_pressure = 6;
    const MultiNeedleCase cases[] = {
        {token::engine_1_oil_pressure_kgf2048, small_pressure, 10240, 10},  // 5 kgf/cm2
        {token::engine_1_oil_pressure_kgf2048, small_pressure, 0, 70},
        {token::engine_1_oil_pressure_kgf2048, small_pressure, 30000, -62},
        {token::engine_1_oil_pressure_kgf2048, small_pressure, -1000, 71.2},
        {token::engine_1_oil_temp_rankine, temperature, (100 + 273) / 0.556, 200},
        {token::engine_1_oil_temp_rankine, temperature, 0, 107},
        {token::engine_1_oil_temp_rankine, temperature, 1000, 231.8},
        {token::engine_1_fuel_pressure_kgf2048, large_pressure, 102400, -90},  // 50 kgf/cm2
        {token::engine_1_fuel_pressure_kgf2048, large_pressure, 0, -225},
        {token::engine_1_fuel_pressure_kgf2048, large_pressure, 300000, 58.5},
        {token::engine_1_fuel_pressure_kgf2048, large_pressure, -30000, -252},
    };
    for (const auto& c : cases) {
        host.aircraft().set(c.token, c.reading);
        host.frame();
        EXPECT_NEAR(gauge.element(c.needle).needle_angle, c.angle, 1e-9) << c.token << " = " << c.reading;
    }
}

// GearInd, in drawing order: down lamps 2 to 4, up lamps 5 to 7 (left,
// centre, right), warning lamps 8 to 10.
struct Gear {
    const char* name;
    std::uint32_t position_token;
    std::size_t down_lamp;
    std::size_t up_lamp;
};

const Gear gears[] = {{"left", token::gear_left_position_frac16383, 2, 5},
                      {"centre", token::gear_centre_position_frac16383, 3, 6},
                      {"right", token::gear_right_position_frac16383, 4, 7}};
constexpr std::size_t first_warning_lamp = 8;
constexpr std::size_t last_lamp = 10;
constexpr double gear_in_transit = 1000;

class GearIndicator : public JetGauges {
protected:
    GearIndicator() : gauge(install("GearInd")) {
        for (const Gear& g : gears) host.aircraft().set(g.position_token, gear_in_transit);
    }

    bool lamp(std::size_t index) { return lit(gauge.element(index)); }

    GaugeInstance& gauge;
};

TEST_F(GearIndicator, EachGearLightsItsDownOrUpLampOrNeither) {
    const std::tuple<double, bool, bool> positions[] = {
        {16383, true, false}, {16381, true, false}, {16380, false, false}, {1000, false, false},
        {3, false, false},    {2, false, true},     {0, false, true},
    };
    for (const Gear& g : gears) {
        for (const auto& [position, down, up] : positions) {
            SCOPED_TRACE(::testing::Message() << g.name << " at " << position);
            host.aircraft().set(g.position_token, position);
            host.frame();
            EXPECT_EQ(lamp(g.down_lamp), down);
            EXPECT_EQ(lamp(g.up_lamp), up);
            for (const Gear& other : gears) {
                if (&other == &g) continue;
                EXPECT_FALSE(lamp(other.down_lamp)) << other.name;
                EXPECT_FALSE(lamp(other.up_lamp)) << other.name;
            }
            for (std::size_t i = first_warning_lamp; i <= last_lamp; ++i) EXPECT_FALSE(lamp(i)) << i;
        }
        host.aircraft().set(g.position_token, gear_in_transit);
    }
}

// The test runs until the tick passes the click's tick plus 18. The left
// down lamp ends it after showing it once more, so in that frame it alone
// is still lit.
TEST_F(GearIndicator, LampTestLightsEveryLampForEighteenTicks) {
    host.aircraft().set_tick(100);
    EXPECT_EQ(host.click(gauge, 80, 70), 1);
    for (std::uint64_t tick : {100, 110, 118}) {
        frame_at_tick(tick);
        for (std::size_t i = 2; i <= last_lamp; ++i) EXPECT_TRUE(lamp(i)) << "lamp " << i << " at tick " << tick;
    }
    frame_at_tick(119);
    EXPECT_TRUE(lamp(2));
    for (std::size_t i = 3; i <= last_lamp; ++i) EXPECT_FALSE(lamp(i)) << "lamp " << i;
    host.frame();
    for (std::size_t i = 2; i <= last_lamp; ++i) EXPECT_FALSE(lamp(i)) << "lamp " << i;
}

TEST_F(GearIndicator, LampsReturnToTheirGearsAfterTheTest) {
    host.aircraft().set(token::gear_left_position_frac16383, 16383);  // left down
    host.aircraft().set(token::gear_centre_position_frac16383, 0);      // centre up
    host.aircraft().set_tick(50);
    host.click(gauge, 71, 61);
    host.frame();
    for (std::size_t i = 2; i <= last_lamp; ++i) EXPECT_TRUE(lamp(i)) << "lamp " << i;
    host.aircraft().set_tick(69);
    host.frame(2);
    const std::vector<bool> expected = {true, false, false, false, true, false, false, false, false};
    for (std::size_t i = 2; i <= last_lamp; ++i) EXPECT_EQ(lamp(i), expected[i - 2]) << "lamp " << i;
}

// Held down, the button repeats every three frames and each repeat moves
// the end of the test out to the tick of that repeat plus 18.
TEST_F(GearIndicator, HoldingTheButtonKeepsTheTestGoing) {
    host.aircraft().set_tick(100);
    ASSERT_EQ(host.press(gauge, 100, 90), 1);
    host.aircraft().set_tick(110);
    host.frame(3);
    host.release();
    frame_at_tick(125);
    EXPECT_TRUE(lamp(first_warning_lamp));
    frame_at_tick(128);
    EXPECT_TRUE(lamp(first_warning_lamp));
    frame_at_tick(129);
    EXPECT_FALSE(lamp(first_warning_lamp));
}

TEST_F(GearIndicator, OnlyTheButtonStartsTheTest) {
    EXPECT_EQ(host.click(gauge, 70, 70), std::nullopt);   // left of the button
    EXPECT_EQ(host.click(gauge, 107, 96), std::nullopt);  // just past its corner
    host.frame();
    EXPECT_FALSE(lamp(first_warning_lamp));
    EXPECT_EQ(host.hit(gauge, 106, 96, MOUSE_LEFTSINGLE)->record->cursor, CURSOR_HAND);
}

}  // namespace
}  // namespace bench::testing
