// The gyromagnetic compass: its heading model, the course knob, the start
// offset, slaving, drift and power, through the "GMK" indicator.
#include <limits>

#include "navcompass_test.h"

namespace bench::testing {
namespace {

class GyroCompass : public NavcompassTest {
protected:
    // A compass on a powered aircraft heading `heading`, magnetic heading
    // `magnetic`, installed with the clock's seconds at `seconds` (which
    // sets the start offset), and its callbacks' readings stored.
    GaugeInstance& powered_compass(double heading, double magnetic, int seconds = 1) {
        power_on();
        host.aircraft().set_clock(12, 0, seconds);
        host.aircraft().set(token::heading_deg, heading);
        host.aircraft().set(token::magnetic_heading_deg, magnetic);
        auto& gmk = install("GMK");
        host.refresh(gmk);
        return gmk;
    }
};

TEST_F(GyroCompass, CourseKnobPassesThrough360And0) {
    auto& gmk = install("GMK");
    host.refresh(gmk);
    EXPECT_DOUBLE_EQ(course_pointer(gmk), 90);  // the set course, over a card at 0
    clicks(gmk, click::course_up, 269);
    const std::pair<Point, double> steps[] = {
        {click::course_up, 360}, {click::course_up, 1}, {click::course_down, 0}, {click::course_down, 359},
        {click::course_down, 358}};
    host.refresh(gmk);
    EXPECT_DOUBLE_EQ(course_pointer(gmk), 359);
    for (const auto& [where, course] : steps) {
        EXPECT_EQ(click(gmk, where), 1);
        host.refresh(gmk);
        EXPECT_DOUBLE_EQ(course_pointer(gmk), course);
    }
}

TEST_F(GyroCompass, CourseKnobRepeatsWhileHeld) {
    auto& gmk = install("GMK");
    press(gmk, click::course_down);
    ticks(9);  // the press and three repeats
    host.release();
    ticks(9);
    EXPECT_DOUBLE_EQ(course_pointer(gmk), 86);
}

TEST_F(GyroCompass, StartOffsetIsSixDegreesPerClockSecond) {
    auto& gmk = install("GMK");
    const std::pair<double, double> cases[] = {{0, 0}, {59, 354}, {60, 360}, {61, 0}, {59.9, 354}, {1e10, 0}};
    for (const auto& [seconds, offset] : cases) {
        host.aircraft().set(token::clock_second, seconds);
        host.send_service(gmk, PANEL_SERVICE_CONNECT_TO_WINDOW);
        host.refresh(gmk);  // heading 0: the card shows the offset itself
        EXPECT_DOUBLE_EQ(card(gmk), offset) << seconds;
    }
}

// Headings are wrapped by one turn at most, with strict comparisons: a
// reading far out of range stays out by what is left, and exactly 360
// stays 360. The course pointer wraps the same way.
TEST_F(GyroCompass, CardAndCoursePointerWrapByOneTurnOnly) {
    const struct {
        double heading;
        int seconds;  // start offset six times this
        double card, course_pointer;
    } cases[] = {{800, 0, 440, 10},      {-400, 0, -40, 130},  {360, 0, 360, 90},
                 {-0.5, 0, 359.5, 90.5}, {300, 60, 300, 150}, {0, 60, 360, 90}};
    power_on();
    auto& gmk = install("GMK");
    for (const auto& c : cases) {
        host.aircraft().set(token::clock_second, c.seconds);
        host.send_service(gmk, PANEL_SERVICE_CONNECT_TO_WINDOW);
        host.aircraft().set(token::heading_deg, c.heading);
        host.refresh(gmk);
        EXPECT_DOUBLE_EQ(card(gmk), c.card) << c.heading;
        EXPECT_DOUBLE_EQ(course_pointer(gmk), c.course_pointer) << c.heading;
    }
}

// Drift: the earth's rotation, 15 degrees an hour times the sine of the
// latitude, less the correction the panel's latitude knob sets (30 north).
TEST_F(GyroCompass, DriftDividerArmsAtTheFirstMultipleAndFiresOnTheNextSighting) {
    auto& gmk = powered_compass(0, 0, 5);
    const double drift = -std::sin(30 / 57.3) * 0.025;  // at the equator
    // Tick held still: the slaving divider does nothing meanwhile.
    const std::pair<int, bool> seconds_and_fired[] = {
        {5, false},  {6, false},  {6, true},  {6, false}, {7, false}, {9, false}, {12, true},
        {13, false}, {15, false}, {18, true}, {24, false}, {27, false}, {30, true}, {30, false}};
    double expected = card(gmk);
    for (const auto& [seconds, fired] : seconds_and_fired) {
        host.aircraft().set_clock(12, 0, seconds);
        host.frame();
        if (fired) expected += drift;
        EXPECT_NEAR(card(gmk), expected, 1e-12) << "at second " << seconds;
    }
}

// The divider takes its count as an unsigned 32-bit number: a seconds
// reading of -4 is 2^32 - 4, a multiple of 6, and -1 is not.
TEST_F(GyroCompass, DriftDividerTakesItsCountAsUnsigned) {
    auto& gmk = powered_compass(0, 0, 5);
    const double drift = -std::sin(30 / 57.3) * 0.025;
    const std::pair<double, bool> seconds_and_fired[] = {{-1, false}, {-1, false}, {-4, false}, {-4, true}};
    double expected = card(gmk);
    for (const auto& [seconds, fired] : seconds_and_fired) {
        host.aircraft().set(token::clock_second, seconds);
        host.frame();
        if (fired) expected += drift;
        EXPECT_NEAR(card(gmk), expected, 1e-12) << "at second " << seconds;
    }
}

// Each pass takes the latitude before it steps the drift: the step that
// fires on the pass where the aircraft reaches the set latitude cancels.
TEST_F(GyroCompass, DriftStepUsesTheLatitudeOfItsOwnPass) {
    auto& gmk = powered_compass(0, 0, 5);
    host.aircraft().set_clock(12, 0, 6);
    host.frame();  // arms, at the equator
    const double before = card(gmk);
    host.aircraft().set(token::latitude_m, 30 * metres_per_degree_latitude);
    host.frame();  // fires, at 30 north, the set latitude
    EXPECT_NEAR(card(gmk), before, 1e-12);
}

struct DriftCase {
    const char* what;
    double latitude_deg;
    bool south;
    double drift_per_step;
};

std::ostream& operator<<(std::ostream& out, const DriftCase& c) { return out << c.what; }

class DriftCorrection : public GyroCompass, public ::testing::WithParamInterface<DriftCase> {};

TEST_P(DriftCorrection, LatitudeCorrectionCancelsTheDriftOrDoublesItInTheWrongHemisphere) {
    const DriftCase& c = GetParam();
    host.aircraft().set(token::latitude_m, c.latitude_deg * metres_per_degree_latitude);
    auto& gmk = powered_compass(0, 0, 1);
    auto& pult = install("PultGMK");
    if (c.south) click(pult, click::hemisphere);
    host.frame();
    const double before = card(gmk);
    host.aircraft().set_clock(12, 0, 6);
    host.frame(2);  // arm, then fire
    EXPECT_NEAR(card(gmk) - before, c.drift_per_step, 1e-12);
}

const double rate_at_30_north = std::sin(30 / 57.3) * 0.025;

INSTANTIATE_TEST_SUITE_P(
    Latitudes, DriftCorrection,
    ::testing::Values(DriftCase{"set to the aircraft's latitude", 30, false, 0},
                      DriftCase{"south switch at 30 north", 30, true, 2 * rate_at_30_north},
                      DriftCase{"at the equator", 0, false, -rate_at_30_north}),
    [](const auto& info) { return std::to_string(info.index); });

// Slaving step A runs on even counts, step B on odd ones. With an error of
// 4 degrees A takes 0.3 of it and B half of it, both at most 1.5.
TEST_F(GyroCompass, SlavingStepsAlternateFromTheirInitialState) {
    auto& gmk = powered_compass(0, 56, 10);  // offset 60: the card 4 above
    ASSERT_DOUBLE_EQ(card(gmk), 60);
    host.frame();  // count 1000, even, but the divider starts out of step
    EXPECT_DOUBLE_EQ(card(gmk), 60);
    const double expected[] = {58.5, 58.5 - 0.6, 57.9, 57.9 - 0.3, 57.6, 57.6 - 0.3};
    for (double after : expected) {
        ticks(1);
        EXPECT_NEAR(card(gmk), after, 1e-9) << "tick " << host.aircraft().tick();
        host.frame();  // a second pass at the same count does nothing more
        EXPECT_NEAR(card(gmk), after, 1e-9) << "tick " << host.aircraft().tick();
    }
}

struct AlignmentCase {
    double heading;    // with the offset at 180 and the magnetic heading 0
    double direction;  // -1: the card turns down, +1: up
};

std::ostream& operator<<(std::ostream& out, const AlignmentCase& c) { return out << "heading " << c.heading; }

class AlignmentDirection : public GyroCompass, public ::testing::WithParamInterface<AlignmentCase> {};

// Down while the truncated error is at most 180, up from 181.
TEST_P(AlignmentDirection, FastAlignmentTakesTheShortWayByWholeDegrees) {
    host.aircraft().set_tick(start_tick + 1);  // odd: step B, 1.5 degrees
    auto& gmk = powered_compass(GetParam().heading, 0, 30);
    const double before = card(gmk);
    host.frame();
    EXPECT_NEAR(turn_between(before, card(gmk)), 1.5 * GetParam().direction, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Errors, AlignmentDirection,
                         ::testing::Values(AlignmentCase{0.0, -1}, AlignmentCase{0.5, -1}, AlignmentCase{0.99, -1},
                                           AlignmentCase{1.0, +1}, AlignmentCase{1.5, +1}),
                         [](const auto& info) { return std::to_string(info.index); });

struct StopCase {
    double magnetic;
    double heading;  // the card starts 60 degrees further on
};

std::ostream& operator<<(std::ostream& out, const StopCase& c) { return out << "magnetic " << c.magnetic << ", heading " << c.heading; }

class AlignmentStop : public GyroCompass, public ::testing::WithParamInterface<StopCase> {};

TEST_P(AlignmentStop, FastAlignmentStopsWithinADegreeAboveTheReference) {
    const StopCase& c = GetParam();
    auto& gmk = powered_compass(c.heading, c.magnetic, 10);
    double previous = card(gmk);
    for (int i = 0; i < 400; ++i) {
        ticks(1);
        EXPECT_LE(std::fabs(turn_between(previous, card(gmk))), 1.5 + 1e-9) << "tick " << i;
        previous = card(gmk);
    }
    const double above = turn_between(c.magnetic, previous);
    EXPECT_GE(above, 0);
    EXPECT_LT(above, 1 + rounding);
    // Alignment over, gyro mode: the card stands still.
    ticks(50);
    EXPECT_DOUBLE_EQ(card(gmk), previous);
}

INSTANTIATE_TEST_SUITE_P(Starts, AlignmentStop,
                         ::testing::Values(StopCase{56, 0}, StopCase{100, 0}, StopCase{300, 150}, StopCase{10, 330},
                                           StopCase{60, 0}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST_F(GyroCompass, MagneticCorrectionFollowsTheMagneticHeadingAndDithersAHundredthAboutIt) {
    auto& gmk = powered_compass(40, 50);
    auto& pult = install("PultGMK");
    click(pult, click::mode);  // magnetic correction
    ticks(400);
    double low = 1e9, high = -1e9;
    for (int i = 0; i < 40; ++i) {
        ticks(1);
        low = std::fmin(low, turn_between(50, card(gmk)));
        high = std::fmax(high, turn_between(50, card(gmk)));
    }
    EXPECT_LT(low, 0);
    EXPECT_GE(high, 0);
    EXPECT_GE(low, -0.01 - 1e-9);
    EXPECT_LE(high, 0.01 + 1e-9);
    EXPECT_GE(high - low, 0.01 - 1e-9);
    // Without fast alignment the card creeps after a new magnetic heading,
    // a hundredth of a degree every second tick.
    host.aircraft().set(token::magnetic_heading_deg, 50.5);
    const double start = card(gmk);
    ticks(20);
    EXPECT_NEAR(card(gmk) - start, 0.1, 0.011);
}

TEST_F(GyroCompass, GyroModeWithoutAlignmentOnlyDrifts) {
    auto& gmk = powered_compass(40, 40, 1);  // card at 46, 6 above
    ticks(40);                               // the first alignment runs
    const double aligned = card(gmk);
    EXPECT_NEAR(aligned, 40, 1);
    host.aircraft().set(token::magnetic_heading_deg, 90);
    ticks(40);
    EXPECT_DOUBLE_EQ(card(gmk), aligned);
}

TEST_F(GyroCompass, PowerLossHoldsTheCardAndItResumesWithoutAJump) {
    auto& gmk = powered_compass(40, 70);
    ticks(10);  // fast alignment under way
    power_off();
    ticks(1);
    const double held = card(gmk);
    for (int i = 1; i <= 30; ++i) {
        host.aircraft().set(token::heading_deg, 40 + 2 * i);  // the aircraft turns on
        ticks(1);
        EXPECT_DOUBLE_EQ(card(gmk), held);
    }
    // Clock seconds across a drift step: the gyro stands still unpowered.
    host.aircraft().set_clock(12, 0, 6);
    ticks(4);
    EXPECT_DOUBLE_EQ(card(gmk), held);
    power_on();
    host.frame();  // the same count: no slaving step on it
    EXPECT_DOUBLE_EQ(card(gmk), held);
    // Powered again, the card turns with the aircraft from where it stood.
    host.aircraft().set(token::heading_deg, 110);
    host.frame();
    EXPECT_NEAR(card(gmk), held + 10, 1e-9);
}

TEST_F(GyroCompass, EitherPowerBusWithALiveSupplyPowersTheSet) {
    struct PowerCase {
        double bus_1, bus_2, supply;
        bool powered;
    };
    const PowerCase cases[] = {
        {1, 0, 27, true}, {0, 1, 27, true}, {0.9, 0.9, 27, false}, {1, 1, 0, false},
        {-1, 1, 27, false}, {1e12, 1e12, 27, true}, {2, 0, 0.001, true}};
    host.aircraft().set_clock(12, 0, 1);  // no drift step
    auto& gmk = install("GMK");
    for (const PowerCase& c : cases) {
        host.aircraft().set(token::battery_master, c.bus_1);
        host.aircraft().set(token::avionics_master, c.bus_2);
        host.aircraft().set(token::bus_volts, c.supply);
        host.aircraft().set(token::heading_deg, 0);
        host.frame();
        const double before = card(gmk);
        // Powered, the card follows the aircraft; unpowered, it holds.
        host.aircraft().set(token::heading_deg, 20);
        host.frame();
        EXPECT_NEAR(turn_between(before, card(gmk)), c.powered ? 20 : 0, 1e-9)
            << c.bus_1 << " " << c.bus_2 << " " << c.supply;
    }
}

TEST_F(GyroCompass, DirectionFinderNeedleShowsTheStoredBearing) {
    auto& gmk = install("GMK");
    host.refresh(gmk);
    EXPECT_DOUBLE_EQ(gmk.element(gmk::bearing_needle).value, 27.0 - 90);
}

// An hour at 18 frames a second: the aircraft turns and climbs in
// latitude, the power drops out twice, the direction finder tracks and
// loses its station, and the controls are worked now and then.
TEST_F(GyroCompass, AnHourOfFlightKeepsEveryAngleFiniteAndTheCardInRange) {
    host.hold_time(false);
    power_on();
    auto& gmk = install("GMK");
    auto& ext = install("GMK_Ext");
    auto& adf_panel = install("ADF");
    auto& pult = install("PultGMK");
    click(adf_panel, click::mode_up);  // automatic tracking
    int bad_frames = 0;
    const int frames = 3600 * ticks_per_second;
    for (int f = 0; f < frames; ++f) {
        const double heading = std::fmod(f * 0.05, 360.0);
        host.aircraft().set(token::heading_deg, heading);
        host.aircraft().set(token::magnetic_heading_deg, std::fmod(heading + 7, 360.0));
        host.aircraft().set(token::latitude_m, 70 * metres_per_degree_latitude * std::sin(f / 9000.0));
        host.aircraft().set(token::adf_signal, (f / 4000) % 2 == 0 ? 25 : 3);
        host.aircraft().set(token::adf_bearing_deg, std::fmod(f * 0.02, 360.0) - 180);
        if (f == 20000 || f == 50000) power_off();
        if (f == 21500 || f == 50300) power_on();
        if (f == 30000) click(pult, click::mode);
        if (f % 7000 == 100) press(pult, f % 14000 == 100 ? click::test_toward_300 : click::test_toward_zero);
        if (f % 7000 == 400) host.release();
        if (f % 9000 == 5000) clicks(pult, click::course_setter_right, 3);
        host.frame();
        const double c = card(gmk);
        const double values[] = {c,
                                 course_pointer(gmk),
                                 needle_bearing(gmk),
                                 adf_panel.element(adf::meter).value,
                                 ext.element(1).moving_x,
                                 ext.element(2).moving_x};
        bool ok = c >= 0 && c <= 360;
        for (double v : values) ok = ok && std::isfinite(v);
        if (!ok && ++bad_frames < 5) ADD_FAILURE() << "frame " << f << ": card " << c;
        if (f % 1000 == 0) host.aircraft().clear_key_log();
    }
    EXPECT_EQ(bad_frames, 0);
}

}  // namespace
}  // namespace bench::testing
