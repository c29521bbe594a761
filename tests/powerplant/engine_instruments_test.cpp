// The engine instruments: gas temperature (no power needed), rotor pitch
// behind its breaker, and the revolution indicators behind the supply and,
// for "ITE-2", its breaker.
#include <cmath>

#include "powerplant_test.h"

namespace bench::testing {
namespace {

// Raw readings are the shown quantity times 16384, so a whole engine speed of 100 percent is 16384
// and 500 degrees is 8192000.
constexpr double token_full_scale = 16384;
constexpr double degrees_per_radian = 57.29577951308232;
constexpr std::uint32_t failure_instruments = gauge::failure_key::tachometer;


// The direction from the dials' common pivot (113, 113) to a dial mark.
double mark_angle(double x, double y) { return std::atan2(y - 113, x - 113) * degrees_per_radian; }

class EngineInstruments : public Powerplant {
protected:
    // Powered through a start panel whose light has updated once.
    void power_up() {
        // The panel has to be installed before the supply is set and the frame run, since that
        // frame is what gives its light an update with 27 on the supply. Tests install their own
        // instruments after this.
        install("Panel_Zapuska");
        set_supply(27);
        host.frame();
    }
    // The speed tokens hold a fraction of full speed, so 50 percent is written as 8192.
    void set_percent(std::uint32_t token, double p) { host.aircraft().set(token, p / 100 * token_full_scale); }
};

TEST_F(EngineInstruments, GasTemperatureReadsWithoutPowerUpTo1200) {
    auto& left = install("ITG-1K_L");
    auto& right = install("ITG-1K_R");
    // The limit itself still reads, but one raw count above it (19660801 against 19660800) drops
    // the reading to 0 instead of holding it at 1200. The 1100 that follows shows that the drop
    // does not latch.
    const std::pair<double, double> cases[] = {
        {500, 500}, {1200, 1200}, {1200 + 1 / token_full_scale, 0}, {1100, 1100}, {0, 0}, {1e6, 0},
    };
    for (const auto& [celsius, shown] : cases) {
        host.aircraft().set(token::engine_1_gas_temp_c16384, celsius * token_full_scale);
        // A steady 300 on the other engine would expose an indicator that reads the wrong side.
        host.aircraft().set(token::engine_2_gas_temp_c16384, 300 * token_full_scale);
        host.frame();
        EXPECT_DOUBLE_EQ(left.element_with_bitmap(4240).value, shown) << celsius;
        EXPECT_DOUBLE_EQ(right.element_with_bitmap(4240).value, 300) << celsius;
    }
}

TEST_F(EngineInstruments, GasTemperatureNeedleStandsOnItsMarksAndMovesOneDegreeAnUpdate) {
    host.aircraft().set(token::engine_2_gas_temp_c16384, 500 * token_full_scale);
    auto& right = install("ITG-1K_R");
    host.frame();
    // The mark's angle comes out of atan2 near -126.75, so a full turn is added to match the
    // needle's 233.25. The first update puts the needle straight on its mark; only later changes
    // are rate limited.
    EXPECT_NEAR(right.element_with_bitmap(4240).needle_angle, mark_angle(54, 34) + 360, 1e-9);
    host.aircraft().set(token::engine_2_gas_temp_c16384, 600 * token_full_scale);
    host.frame();
    EXPECT_NEAR(right.element_with_bitmap(4240).needle_angle, mark_angle(54, 34) + 361, 1e-9);
    // Failures leave the temperature needles alone.
    host.aircraft().set_failure(failure_instruments, true);
    host.frame();
    // The value jumps to the new reading at once while the drawn angle lags behind, so this check
    // does not wait for the needle.
    EXPECT_DOUBLE_EQ(right.element_with_bitmap(4240).value, 600);
}

TEST_F(EngineInstruments, SingleRevolutionsFollowTheSensorCurve) {
    power_up();
    auto& ite1 = install("ITE-1");
    // The nonzero results lie on the parabola -0.0292 p² + 5.9415 p - 204.05: at 50 percent, -73 +
    // 297.075 - 204.05 = 20.025. It peaks near 101.74, which is why 120 percent shows less than
    // 100 does. At 43.7 it is about -0.17, and negative results show as 0.
    const std::pair<double, double> cases[] = {
        {100, 98.1}, {50, 20.025}, {43.7, 0}, {20, 0}, {0, 0}, {120, 88.45}, {101.74, 98.188204},
    };
    for (const auto& [percent, shown] : cases) {
        set_percent(token::engine_1_speed_frac16384, percent);
        host.frame();
        EXPECT_NEAR(ite1.element_with_bitmap(4448).value, shown, 1e-6) << percent;
    }
}

TEST_F(EngineInstruments, TwinRevolutionsNeedTheirBreaker) {
    power_up();
    auto& ite1 = install("ITE-1");
    auto& ite2 = install("ITE-2");
    auto& breaker = install("AZS_KTA-5");
    set_percent(token::engine_2_speed_frac16384, 60);
    set_percent(token::engine_1_speed_frac16384, 100);
    host.frame();
    EXPECT_EQ(ite2.element_with_bitmap(4480).value, 0);
    EXPECT_EQ(ite2.element_with_bitmap(4464).value, 0);
    EXPECT_NEAR(ite1.element_with_bitmap(4448).value, 98.1, 1e-9) << "the same token drives ITE-1";

    EXPECT_EQ(host.click(breaker, 10, 10), 0);
    host.frame();
    // Lever up, unlit: the breaker is closed.
    EXPECT_EQ(breaker.element(1).shown_bitmap(), 4130u);
    EXPECT_DOUBLE_EQ(ite2.element_with_bitmap(4480).value, 60);   // first needle: token 196
    EXPECT_DOUBLE_EQ(ite2.element_with_bitmap(4464).value, 100);  // second needle: token 161
    // Six degrees an update, from the 0 mark to the 60 mark.
    const double from_zero = ite2.element_with_bitmap(4480).needle_angle;
    // The frame run with the breaker open left the needle at the 0 mark, -45 degrees, so one
    // update brings it to -39.
    EXPECT_NEAR(from_zero, mark_angle(174, 52) + 6, 1e-9);
    // The 60 mark is about 190.6 degrees from the 0 mark, or 32 updates at six degrees each, so 40
    // more leave room to settle.
    host.frame(40);
    EXPECT_NEAR(ite2.element_with_bitmap(4480).needle_angle, mark_angle(40, 163), 1e-9);
}

TEST_F(EngineInstruments, RotorPitchNeedsSupplyAndBreaker) {
    power_up();
    auto& pitch = install("USHV-1K");
    auto& breaker = install("AZS_USHV");
    host.aircraft().set(token::collective, 0.47);
    host.frame();
    EXPECT_EQ(pitch.element_with_bitmap(4400).value, 0);
    host.click(breaker, 10, 10);
    host.frame();
    EXPECT_DOUBLE_EQ(pitch.element_with_bitmap(4400).value, 0.47);
    EXPECT_EQ(breaker.element(2).shown_bitmap(), 4146u);
    host.aircraft().set(token::collective, 1.0);
    host.frame();
    EXPECT_DOUBLE_EQ(pitch.element_with_bitmap(4400).value, 1.0);
}

TEST_F(EngineInstruments, WithoutSupplyOnlyTheTemperaturesLive) {
    power_up();
    auto& pitch = install("USHV-1K");
    auto& ite1 = install("ITE-1");
    auto& ite2 = install("ITE-2");
    auto& left = install("ITG-1K_L");
    // Both breakers are closed first, so the zeros below can come only from the supply.
    host.click(install("AZS_USHV"), 10, 10);
    host.click(install("AZS_KTA-5"), 10, 10);
    host.aircraft().set(token::collective, 0.5);
    set_percent(token::engine_1_speed_frac16384, 100);
    set_percent(token::engine_2_speed_frac16384, 90);
    host.aircraft().set(token::engine_1_gas_temp_c16384, 700 * token_full_scale);
    // A low supply, not just a missing one, counts as unpowered.
    set_supply(17);
    host.frame();
    for (auto* needle : {&pitch.element_with_bitmap(4400), &ite1.element_with_bitmap(4448),
                         &ite2.element_with_bitmap(4480), &ite2.element_with_bitmap(4464)})
        EXPECT_EQ(needle->value, 0) << needle->bitmap();
    EXPECT_DOUBLE_EQ(left.element_with_bitmap(4240).value, 700);

    // Power back, then the instruments' failure drives the four powered
    // needles to zero.
    set_supply(27);
    host.frame(2);
    EXPECT_DOUBLE_EQ(ite2.element_with_bitmap(4480).value, 90);
    // Supply and breakers stay on here, which leaves the failure as the only cause of the zeros.
    host.aircraft().set_failure(failure_instruments, true);
    host.frame();
    for (auto* needle : {&pitch.element_with_bitmap(4400), &ite1.element_with_bitmap(4448),
                         &ite2.element_with_bitmap(4480), &ite2.element_with_bitmap(4464)})
        EXPECT_EQ(needle->value, 0) << needle->bitmap();
    EXPECT_DOUBLE_EQ(left.element_with_bitmap(4240).value, 700);
}

}  // namespace
}  // namespace bench::testing
