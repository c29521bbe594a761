// The modules as the simulator treats them when an aircraft is changed
// and when a panel shows one gauge in two windows: loaded, installed, run,
// killed and unloaded over and over with the process's memory and handles
// flat; every reload starting from the module's initial state; and two
// instances of one gauge sharing the module's state.
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "bench_test.h"
#include "fssound_probe.h"

namespace bench::testing {
namespace {

struct ProcessUse {
    std::size_t private_bytes;
    DWORD handles;
};

// Handles of this process. Wine answers GetProcessHandleCount with 0, so
// the count is taken by asking, value by value, which of the process's own
// handles are open (handle values are multiples of four, the lowest free
// one handed out first, so the open ones lie close together). The system's
// list of every process's handles (NtQuerySystemInformation) is not asked:
// Wine's server, walking that list, runs past the end of the table of a
// process that has no handle yet (one starting at that moment) and
// crashes, and every program under it then hangs.
DWORD handle_count() {
    DWORD handles = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &handles) && handles != 0) return handles;
    constexpr std::uintptr_t unused_values_past_the_last = 4096;
    DWORD flags = 0;
    for (std::uintptr_t value = 4, unused = 0; unused < unused_values_past_the_last; value += 4) {
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) {
            ++handles;
            unused = 0;
        } else {
            ++unused;
        }
    }
    return handles;
}

// Committed private memory: PrivateUsage, or under Wine, which leaves it
// 0, the page-file usage that stands for the same.
ProcessUse process_use() {
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory);
    const std::size_t private_bytes = memory.PrivateUsage != 0 ? memory.PrivateUsage : memory.PagefileUsage;
    return {private_bytes, handle_count()};
}

// Everything a host sees of a gauge after a frame, one line per element,
// then its tooltip.
std::string what_the_host_sees(Host& host, GaugeInstance& gauge) {
    std::ostringstream out;
    out.precision(17);
    out << gauge.name() << "\n";
    for (const ElementState& e : gauge.elements())
        out << "  " << e.kind() << " value " << e.value << " angle " << e.needle_angle << " icon " << e.icon_image
            << " sprite " << e.sprite_shift_x << "," << e.sprite_shift_y << "," << e.sprite_rotation_deg << " moving "
            << e.moving_x << "," << e.moving_y << " hidden " << e.hidden() << " text '" << e.text << "'\n";
    out << "  tooltip '" << host.tooltip(gauge).value_or("(none)") << "'\n";
    return out.str();
}

// One aircraft change: the module loaded (the file itself, as the
// simulator loads it), every gauge installed, a few frames run, then
// every gauge killed and the module unloaded. With `disturb`, every mouse
// area of every gauge is clicked with both buttons and time moves on, so
// that a module keeping anything across the unload would show it on the
// next load. Returns what the host saw after the first frame.
std::string aircraft_change(const std::string& module_name, bool disturb) {
    Host host;
    LoadedModule& module = host.load(module_path(module_name), LoadMode::shared);
    std::vector<GaugeInstance*> gauges;
    for (GAUGEHDR* header : module.gauges()) gauges.push_back(&host.install(module, header->gauge_name));
    host.frame();
    std::string first_frame;
    for (GaugeInstance* gauge : gauges) first_frame += what_the_host_sees(host, *gauge);
    for (const KeyEvent& k : host.key_events()) first_frame += "key " + std::to_string(k.id) + " " + std::to_string(k.value) + "\n";
    if (disturb) {
        host.aircraft().set(753, 27);  // supply on, where a module reads it
        for (GaugeInstance* gauge : gauges)
            for (const MouseArea& area : gauge->mouse_areas()) {
                const MOUSERECT* r = area.record;
                if (r->rect_type != MOUSE_RECT_CHILD) continue;
                host.click(*gauge, r->x + r->width / 2, r->y + r->height / 2, MouseButton::left);
                host.click(*gauge, r->x + r->width / 2, r->y + r->height / 2, MouseButton::right);
            }
        host.frame(20);
    }
    for (GaugeInstance* gauge : gauges) host.kill(*gauge);
    if (module_name == "powerplant") {
        // Every sound the start panel loaded is released at its kill; the
        // stand-in's own record of plays is cleared so that it stays flat.
        EXPECT_EQ(fssound().handles_in_use(), 0u) << "sounds left loaded";
        fssound().reset();
    }
    return first_frame;
}

// The simulator's process has the system's multimedia and DirectSound
// libraries loaded for good, so a module that imports or loads them never
// unloads them with itself. Wine's multimedia library, loaded and unloaded
// with every cycle, would leave a dozen handles behind each time.
class ReloadCycles : public ::testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite() {
        LoadLibraryA("winmm.dll");
        LoadLibraryA("dsound.dll");
    }
};

// Aircraft changes a run counts after its warm-up: GAUGE_RELOAD_CYCLES
// (ctest sets it: a hundred in make test, a thousand in make soak), or a
// thousand when it is not set.
int cycles() {
    constexpr long longest = 1000000;
    const char* text = std::getenv("GAUGE_RELOAD_CYCLES");
    if (text == nullptr || *text == '\0') return 1000;
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || n < 1 || n > longest) {
        ADD_FAILURE() << "GAUGE_RELOAD_CYCLES is '" << text << "', not a count from 1 to " << longest;
        return 0;
    }
    return static_cast<int>(n);
}
// Every tenth aircraft change clicks everything first, and the load after
// it must start afresh all the same.
constexpr int disturbed_every = 10;
constexpr int warm_up_cycles = 30;
// Allocator and loader noise; a leak of one handle a cycle would be well
// past these over a hundred cycles, and one of a few hundred bytes a cycle
// over a thousand.
constexpr std::size_t allowed_growth_bytes = 512 * 1024;
constexpr DWORD allowed_growth_handles = 8;

TEST_P(ReloadCycles, MemoryAndHandlesStayFlatAndEveryLoadStartsAfresh) {
    const std::string& module = GetParam();
    if (module == "powerplant") fssound().reset();  // the stand-in, where the module finds it
    const std::string initial = aircraft_change(module, true);
    for (int n = 1; n < warm_up_cycles; ++n) aircraft_change(module, n % disturbed_every == 0);
    const int count = cycles();
    const ProcessUse before = process_use();
    for (int n = 0; n < count; ++n) {
        const std::string seen = aircraft_change(module, n % disturbed_every == 0);
        if (seen != initial) {
            ADD_FAILURE() << "load " << n + warm_up_cycles << " of " << module
                          << " did not start from the initial state:\n--- first load\n"
                          << initial << "--- this load\n" << seen;
            break;
        }
    }
    const ProcessUse after = process_use();
    std::printf("%s: %d cycles, private bytes %zu -> %zu, handles %lu -> %lu\n", module.c_str(), count,
                before.private_bytes, after.private_bytes, static_cast<unsigned long>(before.handles),
                static_cast<unsigned long>(after.handles));
    EXPECT_LE(after.private_bytes, before.private_bytes + allowed_growth_bytes) << module;
    EXPECT_LE(after.handles, before.handles + allowed_growth_handles) << module;
}

// A gauge a panel shows in two windows: its state is the module's, so a
// click on one instance shows on the other from the next frame on, and
// both derive the same from every element.
TEST_P(ReloadCycles, TwoInstancesOfAGaugeShareTheModuleState) {
    const std::string& module_name = GetParam();
    if (module_name == "powerplant") fssound().reset();
    Host host;
    LoadedModule& module = host.load(module_path(module_name), LoadMode::shared);
    host.aircraft().set(753, 27);
    // The gauge that carries the module-wide work goes first, once.
    const std::vector<GAUGEHDR*> headers = module.gauges();
    host.install(module, headers.front()->gauge_name);
    for (GAUGEHDR* header : headers) {
        SCOPED_TRACE(header->gauge_name);
        GaugeInstance& first = host.install(module, header->gauge_name, 0);
        GaugeInstance& second = host.install(module, header->gauge_name, 0);
        host.frame();
        EXPECT_EQ(what_the_host_sees(host, second), what_the_host_sees(host, first));
        for (const MouseArea& area : first.mouse_areas()) {
            const MOUSERECT* r = area.record;
            if (r->rect_type != MOUSE_RECT_CHILD) continue;
            host.click(first, r->x + r->width / 2, r->y + r->height / 2, MouseButton::left);
            host.frame();
            EXPECT_EQ(what_the_host_sees(host, second), what_the_host_sees(host, first)) << "after a click of area " << area.index;
        }
        host.kill(second);
        host.kill(first);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryModule, ReloadCycles, ::testing::ValuesIn(built_modules()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace bench::testing
