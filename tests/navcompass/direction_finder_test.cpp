// The automatic direction finder: the "ADF" panel, the "AdfExtKey" channel
// key, and the direction-finder stage that runs in the compass gauge's
// pre-update pass.
#include <algorithm>

#include "navcompass_test.h"

namespace bench::testing {
namespace {


class DirectionFinder : public NavcompassTest {
protected:
    DirectionFinder() { power_on(); }

    // The panel first, so that its codes are ready when the compass's pass
    // sends them.
    void install_set() {
        adf_panel = &install("ADF");
        gmk = &install("GMK");
    }

    // The three keys the last pass sent.
    KeyList last_pass_keys() const {
        const KeyList all = sent_keys();
        return all.size() < 3 ? all : KeyList(all.end() - 3, all.end());
    }

    double meter() { return adf_panel->element(adf::meter).value; }
    double dial(std::size_t row) { return adf_panel->element(row).value; }
    int picture(std::size_t row) { return adf_panel->element(row).icon_image; }
    double bearing() { return needle_bearing(*gmk); }

    GaugeInstance* adf_panel = nullptr;
    GaugeInstance* gmk = nullptr;
};

TEST_F(DirectionFinder, UntilThePanelPreparesThemTheStageSendsTheInitialCodes) {
    auto& compass = install("GMK");
    host.frame();
    EXPECT_EQ(sent_keys(), (KeyList{{key::adf_output, 0}, {key::adf_set, 0x200}, {key::adf_high_band, 0}}));
    auto& adf_panel = install("ADF");
    auto& key = install("AdfExtKey");
    host.frame();  // the compass's pass runs before the panel's callback
    EXPECT_EQ(last_pass_keys(), (KeyList{{key::adf_output, 0}, {key::adf_set, 0x200}, {key::adf_high_band, 0}}));
    host.frame();
    EXPECT_EQ(last_pass_keys(), (KeyList{{key::adf_output, 0}, {key::adf_set, 0x414}, {key::adf_high_band, 0}}));
    click(key, click::channel_key);
    host.frame();
    EXPECT_EQ(last_pass_keys(), (KeyList{{key::adf_output, 0}, {key::adf_set, 0x456}, {key::adf_high_band, 0}}));
    EXPECT_EQ(sent_keys().size(), 4 * 3u);  // three keys a pass, every pass
    (void)compass;
    (void)adf_panel;
}

TEST_F(DirectionFinder, ModeZeroIsOffButTheFrequencyIsStillSent) {
    install_set();
    host.aircraft().set(token::adf_signal, 50);
    host.aircraft().set(token::adf_bearing_deg, 90);
    click(*adf_panel, click::output_switch);  // output on
    for (int i = 0; i < 6; ++i) {
        ticks(1);
        EXPECT_EQ(last_pass_keys(), (KeyList{{key::adf_output, 0}, {key::adf_set, 0x414}, {key::adf_high_band, 0}}));
        EXPECT_DOUBLE_EQ(meter(), -150);
        EXPECT_EQ(picture(adf::left_lamp), -1);
        EXPECT_EQ(picture(adf::right_lamp), -1);
        EXPECT_EQ(adf_panel->element(adf::left_lamp).shown_bitmap(), 0u);
    }
    // The loop switch turns nothing with the receiver off.
    press(*adf_panel, click::loop_right);
    ticks(9);
    host.release();
    EXPECT_DOUBLE_EQ(bearing(), 27);
    EXPECT_DOUBLE_EQ(dial(adf::mode_knob), 0);
}

TEST_F(DirectionFinder, DialsTuneTheCodesAndStopAtTheirEnds) {
    install_set();
    struct Step {
        Point where;
        int clicks;
        std::uint32_t code, high_flag;
    };
    // The right set, 414 kHz at load, is in use.
    const Step steps[] = {
        {click::right_hundreds_up, 6, 0x014, 0x100},  // 1014
        {click::right_tens_up, 1, 0x024, 0x100},
        {click::right_units_up, 1, 0x025, 0x100},     // 1025 kHz
        {click::right_hundreds_up, 2, 0x225, 0x100},  // 1225, at 12
        {click::right_hundreds_up, 1, 0x225, 0},      // round to 2: 225
        {click::right_tens_up, 12, 0x295, 0},         // stops at 9
        {click::right_units_down, 9, 0x290, 0},       // stops at 0
        {click::right_tens_down, 12, 0x200, 0},
        {click::right_units_up, 12, 0x209, 0},
    };
    for (const Step& s : steps) {
        clicks(*adf_panel, s.where, s.clicks);
        host.frame(2);
        EXPECT_EQ(last_pass_keys(),
                  (KeyList{{key::adf_output, 0}, {key::adf_set, s.code}, {key::adf_high_band, s.high_flag}}))
            << std::hex << s.code;
    }
    EXPECT_DOUBLE_EQ(dial(adf::right_hundreds), 2 * 25);
    EXPECT_DOUBLE_EQ(dial(adf::right_tens), 0);
    EXPECT_DOUBLE_EQ(dial(adf::right_units), 9 * 30);
    // The left set's dials, shown but not sent while the right set is in use.
    clicks(*adf_panel, click::left_tens_up, 2);
    clicks(*adf_panel, click::left_units_down, 1);
    clicks(*adf_panel, click::left_hundreds_up, 1);
    host.frame();
    EXPECT_DOUBLE_EQ(dial(adf::left_hundreds), 5 * 25);
    EXPECT_DOUBLE_EQ(dial(adf::left_tens), 7 * 30);
    EXPECT_DOUBLE_EQ(adf_panel->element(11).value, 7 * 30);  // the tens knob over the dial
    EXPECT_DOUBLE_EQ(dial(adf::left_units), 5 * 30);
    EXPECT_EQ(last_pass_keys()[1], (std::pair<std::uint32_t, std::uint32_t>{key::adf_set, 0x209}));
}

TEST_F(DirectionFinder, ModeSwitchStopsAt0And3AndServiceFourteenTurnsTheReceiverOff) {
    install_set();
    clicks(*adf_panel, click::mode_up, 5);
    host.frame();
    EXPECT_DOUBLE_EQ(dial(adf::mode_knob), 90);
    clicks(*adf_panel, click::mode_down, 5);
    host.frame();
    EXPECT_DOUBLE_EQ(dial(adf::mode_knob), 0);
    click(*adf_panel, click::mode_up);
    host.frame(2);
    EXPECT_EQ(picture(adf::right_lamp), 0);
    host.send_service(*adf_panel, PANEL_SERVICE_CONNECT_TO_WINDOW);
    host.frame(2);
    EXPECT_DOUBLE_EQ(dial(adf::mode_knob), 0);
    EXPECT_EQ(picture(adf::right_lamp), -1);
}

TEST_F(DirectionFinder, LampsShowTheSetInUseWhileTheReceiverHasPower) {
    install_set();
    auto& key = install("AdfExtKey");
    click(*adf_panel, click::mode_up);
    host.frame(2);
    EXPECT_EQ(picture(adf::left_lamp), -1);
    EXPECT_EQ(picture(adf::right_lamp), 0);
    EXPECT_EQ(adf_panel->element(adf::right_lamp).shown_bitmap(), 13669u);
    EXPECT_EQ(key.element(2).icon_image, 2);
    EXPECT_EQ(key.element(3).icon_image, 2);
    EXPECT_EQ(click(key, click::channel_key), 1);
    host.frame();
    EXPECT_EQ(picture(adf::left_lamp), 0);
    EXPECT_EQ(picture(adf::right_lamp), -1);
    EXPECT_EQ(key.element(2).icon_image, 0);
    power_off();
    host.frame(2);
    EXPECT_EQ(picture(adf::left_lamp), -1);
    EXPECT_EQ(picture(adf::right_lamp), -1);
}

struct SignalCase {
    double strength;
    std::uint32_t output;
};

std::ostream& operator<<(std::ostream& out, const SignalCase& c) { return out << "signal " << c.strength; }

class OutputKey : public DirectionFinder, public ::testing::WithParamInterface<SignalCase> {};

// With the output switch at 0 the receiver's output goes on while it is on,
// powered and hears a station above strength 10.
TEST_P(OutputKey, SignalAboveTenTurnsTheOutputOn) {
    install_set();
    click(*adf_panel, click::mode_up);
    click(*adf_panel, click::output_switch);
    host.aircraft().set(token::adf_signal, GetParam().strength);
    host.frame(2);
    EXPECT_EQ(last_pass_keys()[0], (std::pair<std::uint32_t, std::uint32_t>{key::adf_output, GetParam().output}));
    EXPECT_EQ(picture(adf::output_switch), 0);
    // At 2 the output key is always sent with 0.
    click(*adf_panel, click::output_switch);
    host.frame();
    EXPECT_EQ(last_pass_keys()[0], (std::pair<std::uint32_t, std::uint32_t>{key::adf_output, 0}));
    EXPECT_EQ(picture(adf::output_switch), 2);
    EXPECT_EQ(adf_panel->element(adf::output_switch + 1).icon_image, 2);
}

INSTANTIATE_TEST_SUITE_P(Strengths, OutputKey,
                         ::testing::Values(SignalCase{10.0, 0}, SignalCase{10.001, 1}, SignalCase{50, 1},
                                           SignalCase{0, 0}, SignalCase{-5, 0}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST_F(DirectionFinder, OutputKeyNeedsPower) {
    install_set();
    click(*adf_panel, click::mode_up);
    click(*adf_panel, click::output_switch);
    host.aircraft().set(token::adf_signal, 50);
    host.frame(2);
    ASSERT_EQ(last_pass_keys()[0].second, 1u);
    power_off();
    host.frame();
    EXPECT_EQ(last_pass_keys()[0].second, 0u);
}

struct SlewCase {
    double station_bearing;
    double settles_at;
};

std::ostream& operator<<(std::ostream& out, const SlewCase& c) { return out << "station at " << c.station_bearing; }

class Tracking : public DirectionFinder, public ::testing::WithParamInterface<SlewCase> {};

// Automatic tracking: the needle turns toward the station four degrees a
// firing (every second tick) until the error is under 8, then half the
// whole-degree error a firing, and stands still once under a degree.
TEST_P(Tracking, NeedleSlewsFourDegreesAFiringThenHalvesTheError) {
    install_set();
    click(*adf_panel, click::mode_up);
    host.aircraft().set(token::adf_signal, 40);
    host.aircraft().set(token::adf_bearing_deg, GetParam().station_bearing);
    host.refresh(*gmk);
    std::vector<double> moves;
    double previous = bearing();
    for (int i = 0; i < 120; ++i) {
        ticks(1);
        if (bearing() != previous) moves.push_back(std::fabs(turn_between(previous, bearing())));
        if (i % 2 == 1 && i > 4 && moves.size() < 10) {
            EXPECT_NE(bearing(), previous) << "tick " << i;
        }
        previous = bearing();
    }
    ASSERT_GE(moves.size(), 4u);
    for (std::size_t i = 0; i + 4 < moves.size(); ++i) EXPECT_DOUBLE_EQ(moves[i], 4) << "move " << i;
    EXPECT_DOUBLE_EQ(previous, GetParam().settles_at);
    EXPECT_DOUBLE_EQ(moves.back(), 0.5);
}

INSTANTIATE_TEST_SUITE_P(Stations, Tracking,
                         ::testing::Values(SlewCase{127, 126.5}, SlewCase{-73, -72.5}, SlewCase{250, -109.5},
                                           // up through 180, where the needle's bearing wraps once
                                           SlewCase{-160, -160.5}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST_F(DirectionFinder, NeedleHoldsWithoutTrackingModeOrPower) {
    install_set();
    host.aircraft().set(token::adf_signal, 40);
    host.aircraft().set(token::adf_bearing_deg, 127);
    clicks(*adf_panel, click::mode_up, 2);  // reception without bearing
    ticks(20);
    EXPECT_DOUBLE_EQ(bearing(), 27);
    click(*adf_panel, click::mode_down);  // tracking, but unpowered
    power_off();
    ticks(20);
    EXPECT_DOUBLE_EQ(bearing(), 27);
    power_on();
    ticks(4);
    EXPECT_GT(bearing(), 27);
}

TEST_F(DirectionFinder, HeldLoopSwitchTurnsTheNeedleAndStopsTrackingUntilTwelveTicksAfter) {
    install_set();
    click(*adf_panel, click::mode_up);
    host.aircraft().set(token::adf_signal, 40);
    host.aircraft().set(token::adf_bearing_deg, 27);  // on the station
    host.refresh(*gmk);
    ticks(4);
    ASSERT_DOUBLE_EQ(bearing(), 27);
    press(*adf_panel, click::loop_right);
    ticks(9);  // the press and three repeats, a degree each
    EXPECT_EQ(picture(adf::loop_switch), 2);
    const std::uint64_t last_repeat = host.aircraft().tick();
    host.release();
    EXPECT_DOUBLE_EQ(bearing(), 31);
    while (host.aircraft().tick() < last_repeat + 12) {
        ticks(1);
        EXPECT_EQ(picture(adf::loop_switch), 2);
        EXPECT_DOUBLE_EQ(bearing(), 31);
    }
    ticks(1);
    EXPECT_EQ(picture(adf::loop_switch), 1);
    EXPECT_EQ(adf_panel->element(adf::loop_switch + 1).icon_image, 1);
    ticks(2);
    EXPECT_DOUBLE_EQ(bearing(), 29);  // tracking again: half the error
    // The left area turns it back, a degree a press, and wraps below -180.
    clicks(*adf_panel, click::loop_left, 2);
    host.refresh(*gmk);
    EXPECT_DOUBLE_EQ(bearing(), 27);
    host.refresh(*adf_panel);
    EXPECT_EQ(picture(adf::loop_switch), 0);
}

TEST_F(DirectionFinder, LoopSwitchWrapsTheNeedleOnceAtHalfATurn) {
    install_set();
    clicks(*adf_panel, click::mode_up, 3);  // manual loop
    host.frame();
    clicks(*adf_panel, click::loop_right, 154);  // 27 + 154 = 181: past half a turn
    host.refresh(*gmk);
    EXPECT_DOUBLE_EQ(bearing(), -179);
    clicks(*adf_panel, click::loop_left, 2);  // -181 wraps to 179
    host.refresh(*gmk);
    EXPECT_DOUBLE_EQ(bearing(), 179);
}

TEST_F(DirectionFinder, MeterReadsTheSignalTimesTheGainAndTheNoiseWithoutAStation) {
    install_set();
    click(*adf_panel, click::mode_up);
    host.aircraft().set(token::adf_signal, 40);
    host.frame(2);
    EXPECT_NEAR(meter(), 0.067 * 40 - 150, 1e-12);
    host.aircraft().set(token::adf_signal, 1e6);
    host.frame();
    EXPECT_DOUBLE_EQ(meter(), 120 - 150);  // full scale
}

// On the manual loop the gain falls to 0 with the needle on the station:
// the meter shows only the noise without a signal, and 0 with one.
TEST_F(DirectionFinder, ManualLoopOnTheStationsBearingShowsOnlyTheNoise) {
    install_set();
    clicks(*adf_panel, click::mode_up, 3);
    host.aircraft().set(token::adf_bearing_deg, 27);
    host.refresh(*gmk);
    host.aircraft().set_tick(1008);  // a multiple of 4: arm, then fire
    host.aircraft().set(token::adf_signal, 5);
    host.frame(3);
    EXPECT_DOUBLE_EQ(meter(), -150 + (9 - 1008 % 7 + 1008 % 3));
    host.aircraft().set(token::adf_signal, 40);
    host.frame();
    EXPECT_DOUBLE_EQ(meter(), -150);
    // Off the station the gain rises with the error: 20 degrees.
    host.aircraft().set(token::adf_bearing_deg, 47);
    host.frame(3);
    EXPECT_NEAR(meter(), 0.067 * 40 * std::pow(20 / 200.0, 0.4) - 150, 1e-12);
}

TEST_F(DirectionFinder, WithoutAStationTheTrackingNeedleWanders) {
    install_set();
    click(*adf_panel, click::mode_up);
    host.aircraft().set(token::adf_signal, 0);
    std::vector<double> seen;
    for (int i = 0; i < 200; ++i) {
        ticks(1);
        seen.push_back(bearing());
    }
    std::sort(seen.begin(), seen.end());
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    EXPECT_GT(seen.size(), 10u);  // a move every fourth tick
    EXPECT_LT(std::fabs(seen.back() - 27), 60);
    EXPECT_LT(std::fabs(seen.front() - 27), 60);
}

struct WanderCase {
    const char* what;
    int mode_clicks;
    double signal;
    std::uint64_t tick;  // a multiple of 4: the wander divider arms, then fires
    double move;
};

std::ostream& operator<<(std::ostream& out, const WanderCase& c) { return out << c.what; }

class Wander : public DirectionFinder, public ::testing::WithParamInterface<WanderCase> {};

// The needle wanders by the slow sum of sines of the count divided by 10,
// 330, 2000 and 2700, only in automatic tracking and only without a
// station; with the station on the needle's bearing nothing else moves it.
TEST_P(Wander, TrackingNeedleWithoutAStationWandersByTheSumOfSines) {
    const WanderCase& c = GetParam();
    host.aircraft().set_tick(c.tick);
    install_set();
    clicks(*adf_panel, click::mode_up, c.mode_clicks);
    host.aircraft().set(token::adf_signal, c.signal);
    host.aircraft().set(token::adf_bearing_deg, 27);
    host.frame();  // arms
    host.refresh(*gmk);
    const double before = bearing();
    host.frame();  // fires
    EXPECT_NEAR(bearing() - before, c.move, 1e-12);
    host.frame(3);  // the same count: nothing more
    EXPECT_NEAR(bearing() - before, c.move, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, Wander,
    ::testing::Values(
        // Every quotient 0: only the two small constants remain.
        WanderCase{"tracking, count 4", 1, 0, 4, 0.05 * 0.5 - 0.05 * 0.4},
        WanderCase{"tracking, count 40000", 1, 0, 40000,
                   (std::sin(4000.0) + 0.05) * 0.5 + (std::sin(121.0) - 0.05) * 0.4 + std::sin(20.0) * 0.3 +
                       std::sin(14.0) * 0.3},
        WanderCase{"tracking, signal of 10 is none", 1, 10, 4, 0.05 * 0.5 - 0.05 * 0.4},
        WanderCase{"tracking with a station", 1, 40, 40000, 0},
        WanderCase{"reception without bearing", 2, 0, 40000, 0},
        WanderCase{"manual loop", 3, 0, 40000, 0}),
    [](const auto& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace bench::testing
