// The engine start panel "Panel_Zapuska" and its breaker "AZS_Zapusk":
// the supply flag, the timed full start and short cycle, the switches that
// end them, the abort button, the button lights and the panel window area.
#include "powerplant_test.h"

namespace bench::testing {
namespace {

using StartPanel = Powerplant;

// What every frame at ticks from..to after the press sends, and whether
// the light AUTOMATIC ON is lit.
struct Window {
    std::uint64_t from, to;
    KeyList keys;
    bool lit;
};

class Timeline : public StartPanel {
protected:
    void run(std::uint64_t press, const std::vector<Window>& windows, GaugeInstance& panel) {
        for (const Window& w : windows) {
            for (std::uint64_t d = w.from; d <= w.to; ++d) {
                ASSERT_EQ(frame_at(press + d), w.keys) << "at " << d << " ticks after the press";
                ASSERT_EQ(automatic_on_lit(panel), w.lit) << "at " << d << " ticks after the press";
            }
        }
    }
};

TEST_F(Timeline, FullStartOfEngine1PressedAtTick1000) {
    auto& panel = ready_start_panel(mode_bottom, selector_left);
    host.aircraft().set_tick(1000);
    click(panel, start_button);
    EXPECT_TRUE(sent_keys().empty());
    run(1000,
        {
            {0, 80, {}, true},
            {81, 650, {{key::engine_1_fuel_on, 0}, {key::engine_1_starter_engage, 0}}, true},
            {651, 755,
             {{key::engine_1_fuel_on, 0}, {key::engine_1_starter_engage, 0}, {key::engine_1_starter_release, 0}}, true},
            {756, 760, {}, false},
        },
        panel);
    // Ended: going back in time does not bring the run back.
    EXPECT_EQ(frame_at(1100), KeyList{});
    EXPECT_FALSE(automatic_on_lit(panel));
}

TEST_F(Timeline, ShortCycleOfEngine2PressedAtTick0) {
    auto& panel = ready_start_panel(mode_top, selector_right);
    host.aircraft().set_tick(0);
    click(panel, start_button);
    run(0,
        {
            {0, 170, {}, true},
            {171, 449, {{key::engine_2_fuel_on, 0}}, true},
            {450, 539, {{key::engine_2_fuel_cutoff, 0}, {key::engine_2_starter_release, 0}}, true},
            {540, 545, {}, false},
        },
        panel);
}

TEST_F(Timeline, FullStartOfEngine2AndShortCycleOfEngine1SendTheirOwnEngines) {
    auto& panel = ready_start_panel(mode_bottom, selector_right);
    host.aircraft().set_tick(0);
    click(panel, start_button);
    run(0,
        {{700, 700,
          {{key::engine_2_fuel_on, 0}, {key::engine_2_starter_engage, 0}, {key::engine_2_starter_release, 0}}, true}},
        panel);
    // Mode to the centre ends it; then up to short cycle and engine 1.
    click(panel, mode_top);
    EXPECT_EQ(frame_at(701), KeyList{});
    click(panel, mode_top);
    click(panel, selector_middle);
    click(panel, selector_left);
    host.aircraft().set_tick(2000);
    click(panel, start_button);
    run(2000,
        {
            {200, 200, {{key::engine_1_fuel_on, 0}}, true},
            {500, 500, {{key::engine_1_fuel_cutoff, 0}, {key::engine_1_starter_release, 0}}, true},
        },
        panel);
}

TEST_F(StartPanel, SupplyMustStandAbove17) {
    const std::pair<double, bool> cases[] = {{17.0, false}, {17.01, true}, {0, false}, {27, true}};
    auto& panel = ready_start_panel(mode_bottom, selector_left);
    auto& pitch = install("USHV-1K");
    auto& pitch_breaker = install("AZS_USHV");
    host.click(pitch_breaker, 20, 50);
    host.aircraft().set(token::collective, 0.6);
    for (const auto& [supply, powered] : cases) {
        SCOPED_TRACE(supply);
        set_supply(supply);
        host.frame();
        EXPECT_DOUBLE_EQ(pitch.element_with_bitmap(4400).value, powered ? 0.6 : 0.0);
        // A press is accepted only with the supply up.
        click(panel, start_button);
        host.frame();
        EXPECT_EQ(automatic_on_lit(panel), powered);
        click(panel, abort_button);
        host.frame();
    }
}

TEST_F(StartPanel, PressIsIgnoredWithoutBreakerOrWhileRunning) {
    auto& panel = ready_start_panel(mode_bottom, selector_left);
    host.click(*start_breaker, 20, 50);  // breaker off
    host.aircraft().set_tick(100);
    click(panel, start_button);
    EXPECT_EQ(frame_at(100), KeyList{});
    EXPECT_FALSE(automatic_on_lit(panel));
    EXPECT_EQ(panel.element(start_light).icon_image, 0) << "the button lights all the same";

    host.click(*start_breaker, 20, 50);  // breaker on
    click(panel, start_button);
    host.aircraft().set_tick(600);
    click(panel, start_button);  // during the run: the marks stay those of tick 100
    EXPECT_EQ(
        frame_at(855),
        (KeyList{{key::engine_1_fuel_on, 0}, {key::engine_1_starter_engage, 0}, {key::engine_1_starter_release, 0}}));
    EXPECT_EQ(frame_at(856), KeyList{});
    EXPECT_FALSE(automatic_on_lit(panel));
}

TEST_F(StartPanel, EngineSelectorInTheCentreEndsTheSequence) {
    // Pressed with the selector centred: the run starts, and the light's
    // next update ends it without a key event. The stop levers, refreshed
    // before the light, hold back their cut-off for that one update of a
    // short-cycle run.
    auto& levers = install("STOP_Kran");
    auto& panel = ready_start_panel(mode_top, selector_left);
    click(panel, selector_middle);
    host.frame();
    host.aircraft().clear_key_log();
    click(panel, start_button);
    EXPECT_EQ(frame_at(10), KeyList{});
    EXPECT_FALSE(automatic_on_lit(panel));
    EXPECT_EQ(frame_at(11), (KeyList{{key::engine_1_fuel_cutoff, 0}, {key::engine_2_fuel_cutoff, 0}}));
    EXPECT_EQ(levers.element(1).icon_image, 0);

    // Moved to the centre during a run: ended at once; back again does
    // not resume it.
    click(panel, selector_left);
    host.aircraft().set_tick(1000);
    click(panel, start_button);
    host.frame();
    EXPECT_TRUE(automatic_on_lit(panel));
    click(panel, selector_middle);
    EXPECT_EQ(frame_at(1200), KeyList{}) << "a live short cycle would open the fuel here";
    EXPECT_FALSE(automatic_on_lit(panel));
    click(panel, selector_left);
    EXPECT_EQ(frame_at(1201), (KeyList{{key::engine_1_fuel_cutoff, 0}, {key::engine_2_fuel_cutoff, 0}}));
    EXPECT_FALSE(automatic_on_lit(panel));
}

TEST_F(StartPanel, AbortCutsTheSelectedEngineOnce) {
    auto& panel = ready_start_panel(mode_bottom, selector_right);
    host.aircraft().set_tick(0);
    click(panel, start_button);
    EXPECT_EQ(frame_at(100), (KeyList{{key::engine_2_fuel_on, 0}, {key::engine_2_starter_engage, 0}}));
    host.aircraft().clear_key_log();
    EXPECT_EQ(click(panel, abort_button), 0);
    EXPECT_EQ(sent_keys(), (KeyList{{key::engine_2_fuel_cutoff, 0}}));
    EXPECT_EQ(frame_at(101), KeyList{});
    EXPECT_FALSE(automatic_on_lit(panel));
    // Nothing runs: the abort sends nothing.
    host.aircraft().clear_key_log();
    click(panel, abort_button);
    EXPECT_TRUE(sent_keys().empty());
}

// The abort cuts the engine the selector points at when it is pressed,
// and none while the selector stands in the centre.
TEST_F(StartPanel, AbortCutsTheEngineTheSelectorPointsAt) {
    struct Case {
        const char* what;
        std::vector<Point> selector_clicks;  // after the start press
        KeyList abort_keys;
    };
    const Case cases[] = {
        {"engine 1", {}, {{key::engine_1_fuel_cutoff, 0}}},
        {"moved to the centre", {selector_right}, {}},
        {"moved on to engine 2", {selector_right, selector_right}, {{key::engine_2_fuel_cutoff, 0}}},
    };
    auto& panel = ready_start_panel(mode_bottom, selector_left);
    std::uint64_t tick = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        click(panel, selector_middle);
        click(panel, selector_left);
        host.aircraft().set_tick(tick);
        click(panel, start_button);  // accepted: nothing runs
        for (const Point& p : c.selector_clicks) click(panel, p);
        host.aircraft().clear_key_log();
        EXPECT_EQ(click(panel, abort_button), 0);
        EXPECT_EQ(sent_keys(), c.abort_keys);
        EXPECT_EQ(frame_at(tick + 100), KeyList{}) << "the run is over";
        EXPECT_FALSE(automatic_on_lit(panel));
        tick += 1000;
    }
}

// A lever that reaches its other end between two updates of the light
// carries the run on under that end's rules, from the same press.
TEST_F(StartPanel, LeverAtTheOtherEndBetweenUpdatesCarriesTheRunOn) {
    auto& panel = ready_start_panel(mode_bottom, selector_left);
    host.aircraft().set_tick(0);
    click(panel, start_button);
    EXPECT_EQ(frame_at(100), (KeyList{{key::engine_1_fuel_on, 0}, {key::engine_1_starter_engage, 0}}));
    // Mode to short cycle: its fuel window runs from the same press.
    click(panel, mode_top);
    click(panel, mode_top);
    EXPECT_EQ(frame_at(200), (KeyList{{key::engine_1_fuel_on, 0}}));
    // Engine selector to engine 2.
    click(panel, selector_right);
    click(panel, selector_right);
    EXPECT_EQ(frame_at(460), (KeyList{{key::engine_2_fuel_cutoff, 0}, {key::engine_2_starter_release, 0}}));
    EXPECT_TRUE(automatic_on_lit(panel));
    // Back to full start past the short cycle's end: the full start's
    // windows still hold.
    click(panel, mode_bottom);
    click(panel, mode_bottom);
    EXPECT_EQ(
        frame_at(700),
        (KeyList{{key::engine_2_fuel_on, 0}, {key::engine_2_starter_engage, 0}, {key::engine_2_starter_release, 0}}));
    EXPECT_EQ(frame_at(756), KeyList{});
    EXPECT_FALSE(automatic_on_lit(panel));
}

// As loaded: both switches centred (the levers painted on the panel), both
// button lights and the light AUTOMATIC ON dark, every breaker, valve,
// guard and stop lever off or closed.
TEST_F(StartPanel, ModuleLoadsCentredDarkAndClosed) {
    auto& panel = install("Panel_Zapuska");
    set_supply(27);
    frame_at(0);
    for (std::size_t light : {start_light, abort_light, automatic_on_light, selector_lever, mode_lever})
        EXPECT_EQ(panel.element(light).icon_image, -1) << "element " << light;
    const std::pair<const char*, std::uint32_t> closed[] = {
        {"AZS_Zapusk", 4129}, {"AZS_USHV", 4129}, {"AZS_KTA-5", 4129},
        {"Fire_Kran1", 4720}, {"Fire_Kran2", 4720}, {"STOP_Kran", 4864},
    };
    for (const auto& [name, first_frame] : closed) {
        auto& gauge = install(name);
        frame_at(0);
        for (std::size_t i = 1; i < gauge.elements().size(); ++i) {
            EXPECT_EQ(gauge.element(i).icon_image, 0) << name << " element " << i;
        }
        EXPECT_EQ(gauge.element(1).shown_bitmap(), first_frame) << name;
    }
    // Nothing runs: a breaker-on press is the first that starts anything.
    EXPECT_EQ(frame_at(1000), (KeyList{{key::engine_1_fuel_cutoff, 0},
                                       {key::engine_2_fuel_cutoff, 0},
                                       {key::engine_1_fuel_cutoff, 0},
                                       {key::engine_2_fuel_cutoff, 0}}))
        << "the closed valves and stop levers, nothing from the start panel";
}

TEST_F(StartPanel, ThreePositionSwitchesStepThroughTheCentre) {
    auto& panel = install("Panel_Zapuska");
    // Icon image: 0 one end, 1 the other, -1 the centre painted on the panel.
    const std::pair<Point, int> mode_clicks[] = {
        {mode_top, 0}, {mode_top, 0}, {mode_bottom, -1}, {mode_bottom, 1}, {mode_bottom, 1},
        {mode_top, -1}, {mode_bottom, 1}, {mode_middle, -1}, {mode_middle, -1},
    };
    for (const auto& [point, image] : mode_clicks) {
        EXPECT_EQ(click(panel, point), 0);
        host.frame();
        EXPECT_EQ(panel.element(mode_lever).icon_image, image) << point.x << "," << point.y;
    }
    const std::pair<Point, int> selector_clicks[] = {
        {selector_left, 0}, {selector_left, 0}, {selector_right, -1}, {selector_right, 1},
        {selector_middle, -1}, {selector_right, 1}, {selector_left, -1},
    };
    for (const auto& [point, image] : selector_clicks) {
        EXPECT_EQ(click(panel, point), 0);
        host.frame();
        EXPECT_EQ(panel.element(selector_lever).icon_image, image) << point.x << "," << point.y;
    }
    EXPECT_EQ(panel.element(selector_lever).shown_bitmap(), 0u);
    EXPECT_TRUE(sent_keys().empty());
}

TEST_F(StartPanel, ButtonLightsStayLitTenTicksAndWhileHeld) {
    auto& panel = install("Panel_Zapuska");
    host.aircraft().set_tick(100);
    click(panel, start_button);
    click(panel, abort_button);
    for (std::uint64_t tick : {100u, 105u, 110u}) {
        frame_at(tick);
        EXPECT_EQ(panel.element(start_light).shown_bitmap(), 4624u) << tick;
        EXPECT_EQ(panel.element(abort_light).shown_bitmap(), 4640u) << tick;
    }
    frame_at(111);
    EXPECT_EQ(panel.element(start_light).icon_image, -1);
    EXPECT_EQ(panel.element(abort_light).icon_image, -1);

    // Held down, the button repeats every three ticks and stays lit.
    host.hold_time(false);
    host.press(panel, start_button.x, start_button.y);
    host.frame(30);
    EXPECT_EQ(panel.element(start_light).icon_image, 0);
    host.release();
    host.frame(11);
    EXPECT_EQ(panel.element(start_light).icon_image, -1);
}

TEST_F(StartPanel, WindowAreaTogglesThePanelWindowAndTheStopPanelClosesIt) {
    auto& panel = install("Panel_Zapuska");
    auto& levers = install("STOP_Kran");
    EXPECT_FALSE(host.window_visible(start_panel_window));
    EXPECT_EQ(click(panel, window_area), 0);
    EXPECT_TRUE(host.window_visible(start_panel_window));
    click(panel, window_area);
    EXPECT_FALSE(host.window_visible(start_panel_window));
    click(panel, window_area);
    EXPECT_EQ(host.click(levers, 130, 8), 0);
    EXPECT_FALSE(host.window_visible(start_panel_window));
    host.click(levers, 130, 8);
    EXPECT_FALSE(host.window_visible(start_panel_window));
}

TEST_F(StartPanel, BreakerTogglesBothLevers) {
    auto& breaker = install("AZS_Zapusk");
    for (std::uint32_t lever : {4130u, 4129u, 4130u}) {
        EXPECT_EQ(host.click(breaker, 48, 112), 0);
        host.frame();
        EXPECT_EQ(breaker.element(1).shown_bitmap(), lever);
        EXPECT_EQ(breaker.element(2).shown_bitmap(), lever + 16);
    }
    EXPECT_EQ(host.click(breaker, 20, 113), std::nullopt);
}

TEST_F(StartPanel, WithoutTheStartPanelTheModuleStaysUnpowered) {
    auto& pitch = install("USHV-1K");
    auto& pitch_breaker = install("AZS_USHV");
    auto& temperature = install("ITG-1K_L");
    host.click(pitch_breaker, 20, 50);
    set_supply(27);
    host.aircraft().set(token::collective, 0.6);
    host.aircraft().set(token::engine_1_gas_temp_c16384, 500 * 16384.0);
    host.frame();
    EXPECT_EQ(pitch.element_with_bitmap(4400).value, 0);
    EXPECT_DOUBLE_EQ(temperature.element_with_bitmap(4240).value, 500);

    // Once a panel has updated, the supply flag stays as it left it.
    auto& panel = install("Panel_Zapuska");
    host.frame(2);  // the pitch indicator updates before the panel's light
    EXPECT_DOUBLE_EQ(pitch.element_with_bitmap(4400).value, 0.6);
    host.kill(panel);
    set_supply(0);
    host.frame();
    EXPECT_DOUBLE_EQ(pitch.element_with_bitmap(4400).value, 0.6);
}

TEST_F(StartPanel, StartStateSurvivesKillAndInstall) {
    auto& panel = ready_start_panel(mode_bottom, selector_left);
    host.aircraft().set_tick(0);
    click(panel, start_button);
    host.kill(panel);
    auto& again = install("Panel_Zapuska");
    EXPECT_EQ(
        frame_at(700),
        (KeyList{{key::engine_1_fuel_on, 0}, {key::engine_1_starter_engage, 0}, {key::engine_1_starter_release, 0}}));
    EXPECT_TRUE(automatic_on_lit(again));
    EXPECT_EQ(again.element(mode_lever).icon_image, 1);
    EXPECT_EQ(again.element(selector_lever).icon_image, 0);
}

}  // namespace
}  // namespace bench::testing
