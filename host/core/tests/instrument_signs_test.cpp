// The bench aircraft flown into a right and a left bank, a climb and a
// descent, right and left turns and round the compass, with the
// simulator's signs (bank positive with the left wing down, pitch positive
// with the nose down, headings clockwise from north, vertical speed
// positive climbing): every attitude, turn, vertical-speed and heading
// instrument moves, through the element values the host derives, the way
// a pilot expects. The fuel system and the power plant carry none of
// these instruments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "bench/default_flight.h"
#include "bench/flight.h"
#include "bench/scenario.h"
#include "bench_test.h"

namespace bench::testing {
namespace {

// The short turn from a to b, degrees in (-180, 180].
double turn(double a, double b) {
    double d = std::fmod(b - a, 360.0);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

// Two turns that are the same direction on the dial, to within `within`.
::testing::AssertionResult same_turn(double actual, double expected, double within) {
    if (std::fabs(turn(expected, actual)) <= within) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "turned " << actual << ", expected " << expected;
}

struct Attitude {
    double bank_deg = 0;            // left wing down positive
    double pitch_deg = 0;           // nose down positive
    double heading_deg = 90;
    double turn_dps = 0;            // heading change, clockwise positive
    double vertical_speed_ms = 0;   // climbing positive
    double sideslip_deg = 0;        // ball right positive
    double sideways_speed_kmh = 0;  // right positive
    double forward_speed_kmh = 0;
};

constexpr Attitude level{};
constexpr Attitude right_bank{.bank_deg = -20};
constexpr Attitude left_bank{.bank_deg = 20};
constexpr Attitude climb{.pitch_deg = -5, .vertical_speed_ms = 4};
constexpr Attitude descent{.pitch_deg = 5, .vertical_speed_ms = -4};
constexpr Attitude right_turn{.bank_deg = -20, .turn_dps = 3, .sideslip_deg = 1};
constexpr Attitude left_turn{.bank_deg = 20, .turn_dps = -3, .sideslip_deg = -1};

// One module in a bench host, its gauges driven by the flight model from
// the attitudes above.
class InstrumentSigns : public ::testing::Test {
protected:
    bool load(const std::string& name) {
        const auto built = built_modules();
        if (std::find(built.begin(), built.end(), name) == built.end()) return false;
        module = &host.load(module_path(name));
        set("battery_master", 1);
        set("avionics_master", 1);
        return true;
    }
    GaugeInstance& install(const char* gauge) { return host.install(*module, gauge); }

    void set(const char* name, double value) { set_variable(host.aircraft(), find_variable(name), value); }
    double get(const char* name) { return get_variable(host.aircraft(), find_variable(name).front()); }

    // Holds an attitude for a few seconds of frames (the model derives the
    // turn rate from the heading's change).
    void fly(const Attitude& s, double seconds = 4) {
        const double dt = 1.0 / ticks_per_second;
        double heading = s.heading_deg - s.turn_dps * seconds;
        for (int i = 0; i < static_cast<int>(seconds * ticks_per_second); ++i) {
            heading += s.turn_dps * dt;
            set("bank_deg", s.bank_deg);
            set("pitch_deg", s.pitch_deg);
            set("heading_deg", heading);
            set("vertical_speed_ms", s.vertical_speed_ms);
            set("sideslip_deg", s.sideslip_deg);
            set("sideways_speed_kmh", s.sideways_speed_kmh);
            set("forward_speed_kmh", s.forward_speed_kmh);
            model.step(host.aircraft(), dt);
            host.frame();
        }
    }

    // The needle angle of an element after flying an attitude.
    double needle_at(GaugeInstance& g, std::uint32_t bitmap, const Attitude& s) {
        fly(s);
        return g.element_with_bitmap(bitmap).needle_angle;
    }

    Host host;
    LoadedModule* module = nullptr;
    FlightModel model;
};

#define LOAD_OR_SKIP(name) \
    if (!load(name)) GTEST_SKIP() << name " is not built"

TEST_F(InstrumentSigns, ToralAttitudeTurnVerticalSpeedAndCompass) {
    LOAD_OR_SKIP("toral_mainpanel");
    GaugeInstance& attitude = install("Umjetni_Horizont");
    GaugeInstance& turn_indicator = install("Kutna_Brzina_Skretanja");
    GaugeInstance& variometer = install("Variometar");
    GaugeInstance& low_speed = install("Indikator_Malih_Brzina");
    GaugeInstance& compass = install("Kompas");
    constexpr std::uint32_t aircraft_symbol = 1500, horizon_card = 1300, turn_needle = 4530, pendulum = 4510;
    constexpr std::uint32_t vsi_needle = 2000, low_speed_vs_needle = 4400, compass_card = 4620;

    // The aircraft symbol banks with the aircraft: clockwise in a right bank.
    const double symbol_level = needle_at(attitude, aircraft_symbol, level);
    EXPECT_NEAR(needle_at(attitude, aircraft_symbol, right_bank) - symbol_level, 20, 0.5);
    EXPECT_NEAR(needle_at(attitude, aircraft_symbol, left_bank) - symbol_level, -20, 0.5);
    // Nose up, the horizon card goes down behind the symbol; nose down, up.
    fly(level);
    const double card_level_y = attitude.element_with_bitmap(horizon_card).sprite_centre_y;
    fly(climb);
    EXPECT_GT(attitude.element_with_bitmap(horizon_card).sprite_centre_y, card_level_y + 20);
    fly(descent);
    EXPECT_LT(attitude.element_with_bitmap(horizon_card).sprite_centre_y, card_level_y - 20);

    // The turn needle leans into the turn; the pendulum swings with the ball.
    const double turn_level = needle_at(turn_indicator, turn_needle, level);
    const double pendulum_level = turn_indicator.element_with_bitmap(pendulum).needle_angle;
    EXPECT_GT(needle_at(turn_indicator, turn_needle, right_turn), turn_level + 5);
    EXPECT_LT(turn_indicator.element_with_bitmap(pendulum).needle_angle, pendulum_level);  // hangs from the top: tip right
    EXPECT_LT(needle_at(turn_indicator, turn_needle, left_turn), turn_level - 5);

    // Both vertical speed needles turn up (clockwise from the zero at nine
    // o'clock) in a climb and down in a descent.
    for (const auto& [gauge, needle] : {std::pair{&variometer, vsi_needle}, std::pair{&low_speed, low_speed_vs_needle}}) {
        const double zero = needle_at(*gauge, needle, level);
        EXPECT_GT(needle_at(*gauge, needle, climb), zero + 5) << gauge->name();
        EXPECT_LT(needle_at(*gauge, needle, descent), zero - 5) << gauge->name();
    }

    // The card turns counterclockwise as the heading grows, so the heading
    // under the lubber line reads right all the way round.
    const double card_north = needle_at(compass, compass_card, Attitude{.heading_deg = 0});
    for (double heading : {45.0, 90.0, 180.0, 270.0, 315.0}) {
        EXPECT_TRUE(same_turn(needle_at(compass, compass_card, Attitude{.heading_deg = heading}) - card_north, -heading, 0.5))
            << heading;
    }
}

TEST_F(InstrumentSigns, ToralLowSpeedBarsShowForwardAndSidewaysSpeed) {
    LOAD_OR_SKIP("toral_mainpanel");
    install("Brzinomjer");  // the forward bar shows only with an airspeed
    set("airspeed_kmh", 20);
    GaugeInstance& low_speed = install("Indikator_Malih_Brzina");
    constexpr std::uint32_t forward_bar = 4200, right_bar = 4220, left_bar = 4230;
    fly(level);
    const double forward_y = low_speed.element_with_bitmap(forward_bar).sprite_centre_y;
    const double right_x = low_speed.element_with_bitmap(right_bar).sprite_centre_x;
    const double left_x = low_speed.element_with_bitmap(left_bar).sprite_centre_x;
    fly(Attitude{.sideways_speed_kmh = 10, .forward_speed_kmh = 20});
    EXPECT_LT(low_speed.element_with_bitmap(forward_bar).sprite_centre_y, forward_y - 10);  // the bar grows up
    const double moved_x = low_speed.element_with_bitmap(right_bar).sprite_centre_x - right_x +
                           low_speed.element_with_bitmap(left_bar).sprite_centre_x - left_x;
    EXPECT_GT(moved_x, 10);  // a bar grows to the right
}

TEST_F(InstrumentSigns, VeskaHorizonBankPointerCompassAndDrift) {
    LOAD_OR_SKIP("veska_mainpanel");
    GaugeInstance& attitude = install("Umjetni_Horizont_Mali");
    GaugeInstance& compass = install("Kompas");
    GaugeInstance& drift = install("Kut_Snosa");
    constexpr std::uint32_t horizon = 1020, bank_pointer = 1040, compass_card = 1120, adf_pointer = 1154;
    constexpr std::uint32_t drift_needle = 1360;

    fly(level);
    const double pointer_level = attitude.element_with_bitmap(bank_pointer).needle_angle;
    const double horizon_level = attitude.element_with_bitmap(horizon).sprite_picture_turn_deg;
    const double horizon_level_y = attitude.element_with_bitmap(horizon).sprite_centre_y;
    // In a right bank the horizon turns counterclockwise on the screen, and
    // the bank pointer with it; in a left bank both turn clockwise.
    for (const Attitude& s : {right_bank, left_bank}) {
        fly(s);
        const double horizon_turn = attitude.element_with_bitmap(horizon).sprite_picture_turn_deg - horizon_level;
        const double pointer_turn = attitude.element_with_bitmap(bank_pointer).needle_angle - pointer_level;
        EXPECT_NEAR(horizon_turn, s.bank_deg, 0.5);
        EXPECT_NEAR(pointer_turn, horizon_turn, 0.5);
    }
    fly(climb);
    EXPECT_GT(attitude.element_with_bitmap(horizon).sprite_centre_y, horizon_level_y + 20);
    fly(descent);
    EXPECT_LT(attitude.element_with_bitmap(horizon).sprite_centre_y, horizon_level_y - 20);

    // The card turns counterclockwise as the heading grows; the direction
    // finder's pointer stands at the beacon's bearing from the nose.
    set("adf_station_bearing_deg", 120);
    const double card_north = needle_at(compass, compass_card, Attitude{.heading_deg = 0});
    for (double heading : {30.0, 90.0, 200.0, 300.0}) {
        fly(Attitude{.heading_deg = heading});
        EXPECT_TRUE(same_turn(compass.element_with_bitmap(compass_card).needle_angle - card_north, -heading, 0.5)) << heading;
        // The pointer is drawn pointing right: up is -90.
        EXPECT_TRUE(same_turn(compass.element_with_bitmap(adf_pointer).needle_angle + 90, 120 - heading, 0.5)) << heading;
    }

    // Drifting right, the needle turns right of its zero at the top.
    const double drift_zero = needle_at(drift, drift_needle, Attitude{.forward_speed_kmh = 100});
    EXPECT_GT(needle_at(drift, drift_needle, Attitude{.sideways_speed_kmh = 20, .forward_speed_kmh = 100}), drift_zero + 5);
    EXPECT_LT(needle_at(drift, drift_needle, Attitude{.sideways_speed_kmh = -20, .forward_speed_kmh = 100}), drift_zero - 5);
}

TEST_F(InstrumentSigns, NavcompassCardTurnsAgainstTheHeading) {
    LOAD_OR_SKIP("navcompass");
    GaugeInstance& gmk = install("GMK");
    constexpr std::uint32_t card = 9285;
    fly(Attitude{.heading_deg = 0});
    const double card_north = gmk.element_with_bitmap(card).sprite_picture_turn_deg;
    for (double heading : {45.0, 90.0, 180.0, 270.0}) {
        fly(Attitude{.heading_deg = heading});
        // The picture turns counterclockwise (negative on the screen) by the
        // heading, less the gyro's slow drift.
        EXPECT_TRUE(same_turn(gmk.element_with_bitmap(card).sprite_picture_turn_deg - card_north, -heading, 1.0)) << heading;
    }
}

// The twin's default flight sets the navigation set up as a crew does
// (power, the compass to magnetic correction, which aligns the card, the
// direction finder to tracking): from then on the compass card shows the
// aircraft's heading through the taxi, the climb and the turns, and with
// the beacon received the tuning meter stands well up its scale.
TEST(NavigationSetInTheDefaultFlight, TheCardShowsTheHeadingAndTheMeterTheBeacon) {
    const auto built = built_modules();
    if (std::find(built.begin(), built.end(), "navcompass") == built.end()) GTEST_SKIP() << "navcompass is not built";
    Host host;
    LoadedModule& navcompass = host.load(module_path("navcompass"));
    GaugeInstance& gmk = host.install(navcompass, "GMK");
    host.install(navcompass, "PultGMK");
    GaugeInstance& adf = host.install(navcompass, "ADF");
    const Scenario flight = default_flight_for("navigation");
    ScenarioRunner runner(host, flight);
    constexpr std::uint32_t card = 9285, tuning_meter = 13621;
    // The meter turns 0.067 degrees per unit of signal from 150 degrees
    // left of its zero, at most 120.
    const double meter_with_beacon = std::min(120.0, 0.067 * adf_signal_in_range) - 150;
    for (const double t : {30.0, 70.0, 150.0, 200.0, 262.0, 270.0, 350.0, 500.0}) {
        runner.run_until(t);
        SCOPED_TRACE(::testing::Message() << "t = " << t << " s, heading " << host.aircraft().get(token::heading_deg));
        EXPECT_TRUE(same_turn(gmk.element_with_bitmap(card).value, host.aircraft().get(token::heading_deg), 1.0))
            << "card " << gmk.element_with_bitmap(card).value;
        EXPECT_NEAR(adf.element_with_bitmap(tuning_meter).needle_angle, meter_with_beacon, 1.0);
    }
}

TEST_F(InstrumentSigns, JetTurnNeedleAndBall) {
    LOAD_OR_SKIP("jetgauges");
    GaugeInstance& turn_indicator = install("EUP_R");
    constexpr std::uint32_t turn_needle = 4640, ball = 4592;
    const double upright = needle_at(turn_indicator, turn_needle, level);
    const double ball_level_x = turn_indicator.element_with_bitmap(ball).sprite_centre_x;
    EXPECT_GT(needle_at(turn_indicator, turn_needle, right_turn), upright + 0.5);
    EXPECT_GT(turn_indicator.element_with_bitmap(ball).sprite_centre_x, ball_level_x + 2);  // the ball goes right
    EXPECT_LT(needle_at(turn_indicator, turn_needle, left_turn), upright - 0.5);
    EXPECT_LT(turn_indicator.element_with_bitmap(ball).sprite_centre_x, ball_level_x - 2);
}

}  // namespace
}  // namespace bench::testing
