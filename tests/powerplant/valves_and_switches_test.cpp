// Guarded fire valves, stop levers, the battery and generator switches and
// the supply display.
#include "powerplant_test.h"

namespace bench::testing {
namespace {

using ValvesAndSwitches = Powerplant;

constexpr Point valve_switch{50, 150};
constexpr Point valve_guard{50, 30};
constexpr Point stop_lever_1{60, 70};
constexpr Point stop_lever_2{140, 75};

// Both valves start closed. The second frame expects the same two keys as the first, so a closed
// valve repeats its cut-off at each update rather than sending it once when it closes.
TEST_F(ValvesAndSwitches, ClosedValvesCutTheirEngineOnEveryUpdate) {
    auto& valve_1 = install("Fire_Kran1");
    auto& valve_2 = install("Fire_Kran2");
    EXPECT_EQ(frame_at(0), (KeyList{{key::engine_1_fuel_cutoff, 0}, {key::engine_2_fuel_cutoff, 0}}));
    EXPECT_EQ(frame_at(1), (KeyList{{key::engine_1_fuel_cutoff, 0}, {key::engine_2_fuel_cutoff, 0}}));
    // Element 1 is the switch, 4720 closed and 4721 open; element 2 is the guard, 4736 closed and
    // 4737 open. Both valves use the same numbers.
    EXPECT_EQ(valve_1.element(1).shown_bitmap(), 4720u);
    EXPECT_EQ(valve_2.element(2).shown_bitmap(), 4736u);
}

// The switch area takes a click even under the closed guard, so the result is 0 and not nullopt;
// whether anything moved shows in the keys, pictures and sounds.
TEST_F(ValvesAndSwitches, ValveSwitchMovesOnlyUnderAnOpenGuard) {
    install("Panel_Zapuska");  // the sounds
    auto& valve = install("Fire_Kran2");
    host.frame();
    // The reset follows the install and the first frame, so the played lists below count from the
    // first click.
    fssound().reset();

    // Guard closed: the left click does nothing, not even a click.
    EXPECT_EQ(click(valve, valve_switch), 0);
    EXPECT_EQ(frame_at(1), (KeyList{{key::engine_2_fuel_cutoff, 0}}));
    EXPECT_TRUE(fssound().played().empty());

    // Right click on the guard opens it; the switch then toggles.
    EXPECT_EQ(click(valve, valve_guard, MouseButton::right), 0);
    EXPECT_EQ(click(valve, valve_guard), std::nullopt) << "the guard takes only the right button";
    click(valve, valve_switch);
    // An open valve sends no key of its own; the cut-off just stops coming.
    EXPECT_EQ(frame_at(2), KeyList{});
    EXPECT_EQ(valve.element(1).shown_bitmap(), 4721u);
    EXPECT_EQ(valve.element(2).shown_bitmap(), 4737u);
    // The list grows from the reset on, so it also shows that the refused left click on the guard
    // made no sound.
    EXPECT_EQ(fssound().played(), (std::vector<std::uint32_t>{cover_open, switch_click}));

    // Closing the guard leaves the valve open.
    click(valve, valve_guard, MouseButton::right);
    EXPECT_EQ(frame_at(3), KeyList{});
    EXPECT_EQ(valve.element(1).shown_bitmap(), 4721u);
    EXPECT_EQ(valve.element(2).shown_bitmap(), 4736u);
    click(valve, valve_switch);
    EXPECT_EQ(frame_at(4), KeyList{});
    // The last entry is the cover closing: the click under the closed guard added no second
    // switch_click.
    EXPECT_EQ(fssound().played(), (std::vector<std::uint32_t>{cover_open, switch_click, cover_close}));

    // Open the guard again and close the valve: the cut-off returns.
    click(valve, valve_guard, MouseButton::right);
    click(valve, valve_switch);
    EXPECT_EQ(frame_at(5), (KeyList{{key::engine_2_fuel_cutoff, 0}}));
}

// Both levers start closed. Opening lever 2 first leaves engine 1's cut-off alone in the list,
// which shows that the levers act separately.
TEST_F(ValvesAndSwitches, StopLeversCutTheirEngineExceptDuringAShortCycle) {
    auto& levers = install("STOP_Kran");
    EXPECT_EQ(frame_at(0), (KeyList{{key::engine_1_fuel_cutoff, 0}, {key::engine_2_fuel_cutoff, 0}}));
    EXPECT_EQ(click(levers, stop_lever_2), 0);
    EXPECT_EQ(frame_at(1), (KeyList{{key::engine_1_fuel_cutoff, 0}}));
    EXPECT_EQ(levers.element(2).shown_bitmap(), 4881u);
    click(levers, stop_lever_1);
    EXPECT_EQ(frame_at(2), KeyList{});
    EXPECT_EQ(levers.element(1).shown_bitmap(), 4865u);
    click(levers, stop_lever_1);
    click(levers, stop_lever_2);
    EXPECT_EQ(frame_at(3), (KeyList{{key::engine_1_fuel_cutoff, 0}, {key::engine_2_fuel_cutoff, 0}}));
}

TEST_F(ValvesAndSwitches, ClosedStopLeverDuringAFullStartCutsAlongsideTheSequence) {
    auto& levers = install("STOP_Kran");
    auto& panel = ready_start_panel(mode_bottom, selector_left);
    // With lever 2 open, a lever's cut-off in the lists below can come from lever 1 alone, the
    // lever of the engine being started.
    click(levers, stop_lever_2);
    // The clock stands at 0 when the start button is clicked, so the frame numbers below are also
    // ticks since the start.
    host.aircraft().set_tick(0);
    click(panel, start_button);
    EXPECT_EQ(frame_at(100),
              (KeyList{{key::engine_1_fuel_cutoff, 0}, {key::engine_1_fuel_on, 0}, {key::engine_1_starter_engage, 0}}));
    EXPECT_EQ(frame_at(101),
              (KeyList{{key::engine_1_fuel_cutoff, 0}, {key::engine_1_fuel_on, 0}, {key::engine_1_starter_engage, 0}}));
}

TEST_F(ValvesAndSwitches, ClosedStopLeverHoldsBackWhileAShortCycleRuns) {
    auto& levers = install("STOP_Kran");
    auto& panel = ready_start_panel(mode_top, selector_left);
    click(levers, stop_lever_2);
    host.aircraft().set_tick(0);
    click(panel, start_button);
    EXPECT_EQ(frame_at(100), KeyList{});
    EXPECT_EQ(frame_at(200), (KeyList{{key::engine_1_fuel_on, 0}}));
    // This cut-off belongs to the cycle itself, sent with the starter release; the lever is still
    // held back and adds no second one.
    EXPECT_EQ(frame_at(500), (KeyList{{key::engine_1_fuel_cutoff, 0}, {key::engine_1_starter_release, 0}}));
    // The lever's update comes before the light's: the run ends at 540,
    // and the lever cuts from the update after.
    EXPECT_EQ(frame_at(540), KeyList{});
    EXPECT_EQ(frame_at(541), (KeyList{{key::engine_1_fuel_cutoff, 0}}));
}

TEST_F(ValvesAndSwitches, ElectricalSwitchesDrawTheSimulatorsStateAndSendTheirKey) {
    install("Panel_Zapuska");
    struct Case {
        const char* gauge;
        std::uint32_t token;
        std::uint32_t key;
    };
    const Case cases[] = {{"Battery_Switch", token::battery_master, key::toggle_master_battery},
                          {"Gen1_Switch", token::generator_1_switch, key::toggle_generator_1_switch},
                          {"Gen2_Switch", token::generator_2_switch, key::toggle_generator_2_switch}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gauge);
        auto& sw = install(c.gauge);
        // Starting from 0 gives the click a known state, and both logs are emptied after the frame
        // so that they hold the click's effects alone.
        host.aircraft().set(c.token, 0);
        host.frame();
        fssound().reset();
        host.aircraft().clear_key_log();
        EXPECT_EQ(host.click(sw, 48, 112), 0);
        EXPECT_EQ(sent_keys(), (KeyList{{c.key, 0}}));
        EXPECT_EQ(fssound().played(), std::vector<std::uint32_t>{switch_click});
        // The picture is whatever the simulator made of the key.
        host.frame();
        // Either picture passes, provided it agrees with the variable: 4129 for zero, 4130
        // otherwise.
        EXPECT_EQ(sw.element(1).shown_bitmap(), host.aircraft().get(c.token) == 0 ? 4129u : 4130u);
        // Going 1, 0, 1 covers a change in both directions, whatever state the click left behind.
        // For 1 the pictures are 4129 + 1 = 4130 and 4145 + 1 = 4146.
        for (const double state : {1.0, 0.0, 1.0}) {
            host.aircraft().set(c.token, state);
            host.frame();
            EXPECT_EQ(sw.element(1).shown_bitmap(), 4129u + static_cast<std::uint32_t>(state));
            EXPECT_EQ(sw.element(2).shown_bitmap(), 4145u + static_cast<std::uint32_t>(state));
        }
        host.kill(sw);
    }
}

TEST_F(ValvesAndSwitches, SupplyDisplayPrintsTheWholeSupplyValue) {
    auto& display = install("Show_Var");
    // "Зн.=" in code page 1251, then the number right-aligned in six.
    const std::string value = "\xC7\xED.=";
    // Fractions are dropped toward zero, so 27.9 prints 27 and -3.5 prints -3. The text stops at
    // 11 characters, four of prefix and seven of number: 10000000 loses its last digit, and -1e12,
    // held at the 32-bit minimum -2147483648, shows as -214748. NaN prints 0.
    const std::pair<double, std::string> cases[] = {
        {27.9, value + "    27"},     {-3.5, value + "    -3"},      {0, value + "     0"},
        {999999, value + "999999"},   {10000000, value + "1000000"}, {-1e12, value + "-214748"},
        {std::nan(""), value + "     0"},
    };
    for (const auto& [supply, text] : cases) {
        set_supply(supply);
        host.frame();
        const ElementState& s = display.element(1);
        EXPECT_EQ(s.text, text) << supply;
        EXPECT_LE(s.text.size(), 11u);
        // NaN compares unequal even to itself, so its value is not compared. For the others the
        // element keeps the unrounded number, 27.9 beside the printed 27.
        if (!std::isnan(supply)) {
            EXPECT_EQ(s.value, supply);
        }
    }
}

}  // namespace
}  // namespace bench::testing
