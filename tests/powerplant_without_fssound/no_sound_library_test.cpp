// powerplant with no FSSound.dll anywhere on the search path: the module
// loads, its gauges work, and its switches are silent. (The stand-in
// FSSound.dll that the powerplant suite loads lives off the search path.)
#include <algorithm>

#include "bench_test.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include "platform/fssound_hooks.h"
#endif

namespace bench::testing {
namespace {

bool powerplant_built() {
    const auto modules = built_modules();
    return std::find(modules.begin(), modules.end(), "powerplant") != modules.end();
}

// The module is loaded in SetUp, not in the constructor as ModuleTest does, because the skip and
// the hiding of the library have to come before the load.
class NoSoundLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip leaves SetUp here with module still null; the test body then does not run, but
        // TearDown does.
        if (!powerplant_built()) GTEST_SKIP() << "powerplant is not built here";
#if !defined(_WIN32)
        platform::set_native_library_present("FSSound.dll", false);
        fssound_hooks_reset();
#endif
        module = &host.load(module_path("powerplant"));
        host.hold_time(true);
    }
    void TearDown() override {
#if !defined(_WIN32)
        // The setting outlives the fixture, so it is put back for whatever runs later in the same
        // process.
        platform::set_native_library_present("FSSound.dll", true);
#endif
    }

    bool sound_library_loaded() const {
#if defined(_WIN32)
        return GetModuleHandleA("FSSound.dll") != nullptr;
#else
        // Here the library counts as loaded once one of these three entries has been called, which
        // is why SetUp resets the counts.
        return fssound_hooks_call_count(9) + fssound_hooks_call_count(7) + fssound_hooks_call_count(14) != 0;
#endif
    }

    Host host;
    LoadedModule* module = nullptr;
};

TEST_F(NoSoundLibrary, EveryGaugeInstallsAndWorksSilently) {
    ASSERT_FALSE(sound_library_loaded());
    std::map<std::string, GaugeInstance*> gauges;
    // The map is keyed by name, so two gauges sharing a name would collapse into one entry and
    // miss the count of 16.
    for (GAUGEHDR* g : module->gauges()) gauges[g->gauge_name] = &host.install(*module, g->gauge_name);
    EXPECT_EQ(gauges.size(), 16u);

    host.aircraft().set(token::bus_volts, 27.9);
    // The variable carries degrees times 16384, so 13107200 must read as 800 on the needle.
    host.aircraft().set(token::engine_1_gas_temp_c16384, 800 * 16384.0);
    host.frame();
    EXPECT_EQ(gauges["Show_Var"]->element(1).text, "\xC7\xED.=    27");
    EXPECT_DOUBLE_EQ(gauges["ITG-1K_L"]->element_with_bitmap(4240).value, 800);

    // The start panel runs a full start of engine 1, with every click silent.
    GaugeInstance& panel = *gauges["Panel_Zapuska"];
    host.click(*gauges["AZS_Zapusk"], 10, 10);
    host.click(panel, 45, 265);   // mode: full start
    host.click(panel, 90, 175);   // engine 1
    // Both levers and both valves are opened, each valve's guard first, because a closed one would
    // add its cut-off to the keys expected below.
    host.click(*gauges["STOP_Kran"], 60, 70);
    host.click(*gauges["STOP_Kran"], 140, 75);
    host.click(*gauges["Fire_Kran1"], 50, 30, MouseButton::right);
    host.click(*gauges["Fire_Kran1"], 50, 150);
    host.click(*gauges["Fire_Kran2"], 50, 30, MouseButton::right);
    host.click(*gauges["Fire_Kran2"], 50, 150);
    host.aircraft().set_tick(1000);
    host.click(panel, 120, 230);  // start
    host.aircraft().set_tick(1100);
    // The log is cleared after the clicks, so the list holds just what the frame 100 ticks after
    // the start sends.
    host.aircraft().clear_key_log();
    host.frame();
    std::vector<std::uint32_t> keys;
    for (const KeyEvent& k : host.key_events()) keys.push_back(k.id);
    EXPECT_EQ(keys, (std::vector<std::uint32_t>{key::engine_1_fuel_on, key::engine_1_starter_engage}));
    EXPECT_EQ(panel.element(4).icon_image, 0);

    host.aircraft().clear_key_log();
    host.click(*gauges["Battery_Switch"], 10, 10);
    ASSERT_EQ(host.key_events().size(), 1u);
    EXPECT_EQ(host.key_events()[0].id, key::toggle_master_battery);

    host.kill(panel);
    // Asked again after the panel is killed, so that installing, clicking, drawing and removal are
    // all covered.
    EXPECT_FALSE(sound_library_loaded());
}

}  // namespace
}  // namespace bench::testing
