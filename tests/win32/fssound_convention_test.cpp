// The power plant's FSSound calls under the library's either calling
// convention. This program runs once against the __stdcall stand-in and,
// with the power plant's whole suite, against the __cdecl one. A caller
// that took the wrong convention for granted would leave the stack pointer
// off by the arguments' size after each call: the next call from the same
// routine would then arrive deeper (or shallower) in the stack.
#include <windows.h>

#include <stdexcept>

#include "powerplant_test.h"

namespace bench::testing {
namespace {

std::uint32_t call_frame(std::uint32_t n) {
    using Hook = std::uint32_t (*)(std::uint32_t);
    static const Hook hook = [] {
        fssound();  // loads the stand-in beside this program
        using any_routine = void (*)();
        auto h = reinterpret_cast<Hook>(reinterpret_cast<any_routine>(
            GetProcAddress(GetModuleHandleA("FSSound.dll"), "fssound_hooks_call_frame")));
        if (h == nullptr) throw std::runtime_error("FSSound stand-in without fssound_hooks_call_frame");
        return h;
    }();
    return hook(n);
}

constexpr std::uint32_t ordinal_load = 9, ordinal_start = 7, ordinal_release = 14;

class FssoundConvention : public Powerplant {};

TEST_F(FssoundConvention, EveryCallLeavesTheStackWhereItWas) {
    auto& battery = install("Battery_Switch");
    set_supply(27);
    host.frame();

    // The three sounds load one after another from one routine.
    auto& panel = install("Panel_Zapuska");
    ASSERT_EQ(fssound().call_count(ordinal_load), 3u);
    EXPECT_EQ(call_frame(1), call_frame(0));
    EXPECT_EQ(call_frame(2), call_frame(0));

    // A start that fails is followed by a reload and a second start from
    // the same routine, at the same depth.
    fssound().script_start(0);
    EXPECT_EQ(host.click(battery, 48, 112), 0);
    ASSERT_EQ(fssound().call_count(ordinal_start), 2u);
    ASSERT_EQ(fssound().call_count(ordinal_load), 4u);
    EXPECT_EQ(call_frame(5), call_frame(3));
    EXPECT_EQ(fssound().played(), std::vector<std::uint32_t>{switch_click});

    // Many clicks: every one plays, and each arrives where the first did.
    const std::uint32_t first_click = 6;
    for (int n = 0; n < 200; ++n) EXPECT_EQ(host.click(battery, 48, 112), 0);
    EXPECT_EQ(fssound().play_count(), 201u);
    for (std::uint32_t n = 1; n < 200; ++n)
        ASSERT_EQ(call_frame(first_click + n), call_frame(first_click)) << "click " << n;

    // The three releases at kill, from one routine.
    fssound().reset();
    host.kill(panel);
    ASSERT_EQ(fssound().call_count(ordinal_release), 3u);
    EXPECT_EQ(call_frame(1), call_frame(0));
    EXPECT_EQ(call_frame(2), call_frame(0));
}

}  // namespace
}  // namespace bench::testing
