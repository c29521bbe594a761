// The switch sounds through FSSound: loaded when a start panel installs,
// released when it is killed, played by every control, reloaded once when
// a start fails, silenced when a load fails.
#include <map>

#include "powerplant_test.h"

#if !defined(_WIN32)
#include "platform/winapi.h"
#endif

namespace bench::testing {
namespace {

constexpr std::uint32_t ordinal_load = 9;
constexpr std::uint32_t ordinal_start = 7;
constexpr std::uint32_t ordinal_release = 14;

using Sounds = std::vector<std::uint32_t>;

class SwitchSounds : public Powerplant {
protected:
    // A breaker to click: every click asks for the switch click.
    GaugeInstance& breaker() {
        if (breaker_ == nullptr) breaker_ = &install("AZS_KTA-5");
        return *breaker_;
    }
    void click_breaker() { EXPECT_EQ(host.click(breaker(), 10, 10), 0); }
    std::uint32_t calls(std::uint32_t ordinal) const { return fssound().call_count(ordinal); }

    GaugeInstance* breaker_ = nullptr;
};

TEST_F(SwitchSounds, NeverInstalledThePanelPlaysNothing) {
    auto& valve = install("Fire_Kran1");
    auto& levers = install("STOP_Kran");
    auto& battery = install("Battery_Switch");
    click_breaker();
    host.click(valve, 50, 30, MouseButton::right);
    host.click(valve, 50, 150);
    host.click(levers, 60, 70);
    host.click(battery, 10, 10);
    host.frame();
    EXPECT_EQ(breaker().element(1).shown_bitmap(), 4130u) << "the controls work all the same";
    EXPECT_EQ(valve.element(1).shown_bitmap(), 4721u);
    EXPECT_TRUE(fssound().played().empty());
    EXPECT_EQ(calls(ordinal_load) + calls(ordinal_start) + calls(ordinal_release), 0u);
}

TEST_F(SwitchSounds, InstallLoadsTheThreeSoundsAndEachControlPlaysItsOwn) {
    auto& panel = install("Panel_Zapuska");
    EXPECT_EQ(calls(ordinal_load), 3u);
    EXPECT_EQ(fssound().handles_in_use(), 3u);
    auto& valve = install("Fire_Kran1");
    auto& levers = install("STOP_Kran");
    click_breaker();
    host.click(valve, 50, 30, MouseButton::right);
    host.click(valve, 50, 30, MouseButton::right);
    host.click(levers, 140, 75);
    click(panel, selector_left);
    click(panel, window_area);
    host.click(levers, 130, 8);
    EXPECT_EQ(fssound().played(),
              (Sounds{switch_click, cover_open, cover_close, cover_close, switch_click, switch_click, switch_click}));
    // Each is the module's own resource, samples and all.
    EXPECT_EQ(fssound().played_data_bytes(0), 6448u);
    EXPECT_EQ(fssound().played_data_bytes(1), 61312u);
    EXPECT_EQ(fssound().played_data_bytes(2), 57220u);
    EXPECT_EQ(module.resource("SOUND", switch_click).size, 6572u);
    EXPECT_EQ(module.resource("SOUND", cover_open).size, 61424u);
    EXPECT_EQ(module.resource("SOUND", cover_close).size, 57332u);
}

// Every area of the module, clicked once in this order, with the sound it
// asks for: the switch click for breakers, switches, buttons and window
// areas, the guard sounds for the guards, the closing sound for the stop
// levers, and nothing for a valve under its closed guard.
TEST_F(SwitchSounds, EveryAreaPlaysItsOwnSound) {
    struct Case {
        const char* gauge;
        int x, y;
        MouseButton button;
        Sounds sounds;
    };
    const Case cases[] = {
        {"AZS_USHV", 20, 50, MouseButton::left, {switch_click}},
        {"AZS_KTA-5", 20, 50, MouseButton::left, {switch_click}},
        {"AZS_Zapusk", 20, 50, MouseButton::left, {switch_click}},
        {"Panel_Zapuska", start_button.x, start_button.y, MouseButton::left, {switch_click}},
        {"Panel_Zapuska", abort_button.x, abort_button.y, MouseButton::left, {switch_click}},
        {"Panel_Zapuska", selector_left.x, selector_left.y, MouseButton::left, {switch_click}},
        {"Panel_Zapuska", selector_middle.x, selector_middle.y, MouseButton::left, {switch_click}},
        {"Panel_Zapuska", selector_right.x, selector_right.y, MouseButton::left, {switch_click}},
        {"Panel_Zapuska", mode_top.x, mode_top.y, MouseButton::left, {switch_click}},
        {"Panel_Zapuska", mode_middle.x, mode_middle.y, MouseButton::left, {switch_click}},
        {"Panel_Zapuska", mode_bottom.x, mode_bottom.y, MouseButton::left, {switch_click}},
        {"Panel_Zapuska", window_area.x, window_area.y, MouseButton::left, {switch_click}},
        {"Fire_Kran1", 50, 150, MouseButton::left, {}},
        {"Fire_Kran1", 50, 30, MouseButton::right, {cover_open}},
        {"Fire_Kran1", 50, 150, MouseButton::left, {switch_click}},
        {"Fire_Kran1", 50, 30, MouseButton::right, {cover_close}},
        {"Fire_Kran2", 50, 150, MouseButton::left, {}},
        {"Fire_Kran2", 50, 30, MouseButton::right, {cover_open}},
        {"Fire_Kran2", 50, 150, MouseButton::left, {switch_click}},
        {"Fire_Kran2", 50, 30, MouseButton::right, {cover_close}},
        {"STOP_Kran", 60, 70, MouseButton::left, {cover_close}},
        {"STOP_Kran", 140, 75, MouseButton::left, {cover_close}},
        {"STOP_Kran", 130, 8, MouseButton::left, {switch_click}},
        {"Battery_Switch", 20, 50, MouseButton::left, {switch_click}},
        {"Gen1_Switch", 20, 50, MouseButton::left, {switch_click}},
        {"Gen2_Switch", 20, 50, MouseButton::left, {switch_click}},
    };
    std::map<std::string, GaugeInstance*> gauges = {{"Panel_Zapuska", &install("Panel_Zapuska")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.gauge << " at " << c.x << "," << c.y);
        if (gauges.count(c.gauge) == 0) gauges[c.gauge] = &install(c.gauge);
        const Sounds before = fssound().played();
        EXPECT_EQ(host.click(*gauges[c.gauge], c.x, c.y, c.button), 0);
        const Sounds after = fssound().played();
        EXPECT_EQ(Sounds(after.begin() + static_cast<std::ptrdiff_t>(before.size()), after.end()), c.sounds);
    }
}

TEST_F(SwitchSounds, HeldStartButtonClicksOnEveryRepeat) {
    auto& panel = install("Panel_Zapuska");
    host.press(panel, start_button.x, start_button.y);
    host.frame(9);
    host.release();
    EXPECT_EQ(fssound().played(), (Sounds{switch_click, switch_click, switch_click, switch_click}));
}

TEST_F(SwitchSounds, KillReleasesAndTheNextClickReloads) {
    auto& panel = install("Panel_Zapuska");
    host.kill(panel);
    EXPECT_EQ(calls(ordinal_release), 3u);
    EXPECT_EQ(fssound().released(), (Sounds{switch_click, cover_open, cover_close})) << "in the install's order";
    EXPECT_EQ(fssound().handles_in_use(), 0u);
    // The released handle starts nothing; the sound is reloaded and played.
    click_breaker();
    EXPECT_EQ(fssound().played(), Sounds{switch_click});
    EXPECT_EQ(calls(ordinal_start), 2u);
    EXPECT_EQ(calls(ordinal_load), 4u);
    EXPECT_EQ(fssound().handles_in_use(), 1u);
    click_breaker();
    EXPECT_EQ(fssound().played(), (Sounds{switch_click, switch_click}));
    EXPECT_EQ(calls(ordinal_load), 4u);

    // A second install loads every record again over its handle.
    install("Panel_Zapuska");
    EXPECT_EQ(calls(ordinal_load), 7u);
    EXPECT_EQ(fssound().handles_in_use(), 3u);
}

// A start that fails reloads once; what the reload returns decides.
TEST_F(SwitchSounds, FailedStartReloadsOnce) {
    struct Case {
        const char* what;
        std::int32_t reload;
        Sounds first_click;   // played by the click whose start fails
        Sounds second_click;  // played by the click after it
    };
    const Case cases[] = {
        {"reload ready", 1, {switch_click}, {switch_click}},
        {"reload gives 2: no second start, still usable", 2, {}, {switch_click}},
        {"reload fails: silent until the next install", 0, {}, {}},
    };
    auto& levers = install("STOP_Kran");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fssound().reset();
        auto& panel = install("Panel_Zapuska");
        const std::uint32_t loads = calls(ordinal_load);
        const std::uint32_t starts = calls(ordinal_start);
        fssound().script_start(0);
        fssound().script_load(c.reload);
        click_breaker();
        EXPECT_EQ(fssound().played(), c.first_click);
        EXPECT_EQ(calls(ordinal_load) - loads, 1u);
        EXPECT_EQ(calls(ordinal_start) - starts, c.reload == 1 ? 2u : 1u);

        const Sounds before = fssound().played();
        const std::uint32_t calls_before = calls(ordinal_start) + calls(ordinal_load);
        click_breaker();
        Sounds expected = before;
        expected.insert(expected.end(), c.second_click.begin(), c.second_click.end());
        EXPECT_EQ(fssound().played(), expected);
        if (c.reload == 0) {
            EXPECT_EQ(calls(ordinal_start) + calls(ordinal_load), calls_before) << "a silenced sound makes no calls";
        }
        // The other sounds are untouched.
        host.click(levers, 60, 70);
        ASSERT_FALSE(fssound().played().empty());
        EXPECT_EQ(fssound().played().back(), cover_close);
        host.kill(panel);
    }
    // A new install brings the silenced sound back.
    fssound().reset();
    install("Panel_Zapuska");
    click_breaker();
    EXPECT_EQ(fssound().played(), Sounds{switch_click});
    EXPECT_EQ(calls(ordinal_start), 1u);
}

TEST_F(SwitchSounds, SoundThatFailsToLoadAtInstallStaysSilent) {
    fssound().script_load(0);  // the first of the three: the switch click
    install("Panel_Zapuska");
    auto& valve = install("Fire_Kran1");
    click_breaker();
    click_breaker();
    host.click(valve, 50, 30, MouseButton::right);
    EXPECT_EQ(fssound().played(), Sounds{cover_open});
    EXPECT_EQ(calls(ordinal_load), 3u);
    host.frame();
    EXPECT_EQ(breaker().element(1).shown_bitmap(), 4129u) << "two clicks: off again";
}

// The install loads the switch click, the guard opening and the guard
// closing in that order: a failing n-th load silences the n-th sound only.
TEST_F(SwitchSounds, InstallLoadsInRecordOrder) {
    const Sounds order = {switch_click, cover_open, cover_close};
    for (std::size_t failing = 0; failing < order.size(); ++failing) {
        SCOPED_TRACE(failing);
        fssound().reset();
        for (std::size_t n = 0; n < order.size(); ++n) fssound().script_load(n == failing ? 0 : 1);
        auto& panel = install("Panel_Zapuska");
        auto& valve = install("Fire_Kran1");
        click_breaker();                                  // switch click
        host.click(valve, 50, 30, MouseButton::right);    // guard opens
        host.click(valve, 50, 30, MouseButton::right);    // guard closes
        Sounds expected;
        for (std::size_t n = 0; n < order.size(); ++n)
            if (n != failing) expected.push_back(order[n]);
        EXPECT_EQ(fssound().played(), expected);
        host.kill(valve);
        host.kill(panel);
    }
}

#if !defined(_WIN32)
// Natively the stand-in library can be taken away, or offered without one
// of its routines: the gauges work, silently. (Under Wine the same holds
// for a module with no FSSound.dll at all: powerplant_without_fssound.)
class WithoutFssound : public SwitchSounds {
protected:
    ~WithoutFssound() override {
        platform::set_native_library_present("FSSound.dll", true);
        for (std::uint32_t ordinal : {ordinal_load, ordinal_start, ordinal_release})
            fssound_hooks_withhold_ordinal(ordinal, 0);
    }

    void expect_silent_but_working() {
        auto& panel = ready_start_panel(mode_bottom, selector_left);
        click_breaker();
        host.aircraft().set_tick(0);
        click(panel, start_button);
        EXPECT_EQ(frame_at(100), (KeyList{{key::engine_1_fuel_on, 0}, {key::engine_1_starter_engage, 0}}));
        EXPECT_EQ(breaker().element(1).shown_bitmap(), 4130u);
        host.kill(panel);
        click_breaker();
        EXPECT_TRUE(fssound().played().empty());
        EXPECT_EQ(calls(ordinal_load) + calls(ordinal_start) + calls(ordinal_release), 0u);
    }
};

TEST_F(WithoutFssound, MissingLibrarySilencesTheSwitches) {
    platform::set_native_library_present("FSSound.dll", false);
    expect_silent_but_working();
}

TEST_F(WithoutFssound, LibraryWithoutOneRoutineCountsAsNone) {
    for (std::uint32_t ordinal : {ordinal_load, ordinal_start, ordinal_release}) {
        SCOPED_TRACE(ordinal);
        // A module copy of its own looks the library up afresh.
        fssound_hooks_withhold_ordinal(ordinal, 1);
        LoadedModule& copy = host.load(module_path("powerplant"));
        host.install(copy, "Panel_Zapuska");
        auto& breaker = host.install(copy, "AZS_KTA-5");
        host.click(breaker, 10, 10);
        host.frame();
        EXPECT_EQ(breaker.element(1).shown_bitmap(), 4130u);
        EXPECT_TRUE(fssound().played().empty());
        EXPECT_EQ(calls(ordinal_load), 0u) << "nothing loaded that could not be released";
        fssound_hooks_withhold_ordinal(ordinal, 0);
    }
}
#endif

}  // namespace
}  // namespace bench::testing
