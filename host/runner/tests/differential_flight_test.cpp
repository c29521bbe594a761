// The panel's default flight flown twice: once with the native
// builds of the modules, once with the shipped .gau files run by the
// gauge runner under Wine. Frame by frame, every gauge's every element
// must derive the same value, needle angle, image, sprite and strip
// positions, visibility and text, every tooltip must read the same, and
// the same key events and sounds must come out (FSSound's, and
// DirectSound's with what each buffer held). The native flight runs in a
// child process (one bench host a process) and streams what it saw.
//
//   test_differential_flight PANEL.cfg NATIVE_GAUGE_DIR SHIPPED_GAUGE_DIR
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/default_flight.h"
#include "bench/panel_config.h"
#include "bench/remote_protocol.h"
#include "bench/scenario.h"
#include "platform/fssound_hooks.h"
#include "platform/sound_hooks.h"

namespace bench {
namespace {

// Set by main() before the tests run, since a TEST body takes no arguments. The forked child gets
// its own copy of all three, so both flights read the same panel file and differ only in the
// folder they load from.
std::string panel_file, native_dir, shipped_dir;

using remote::Kind;
using remote::Reader;
using remote::Writer;

// What one frame showed, in a form both flights write alike.
struct Seen {
    // How many key events, FSSound plays and DirectSound plays earlier frames have already
    // written. The hosts and hooks only hand out running totals, so these are the positions from
    // which the next frame goes on.
    std::size_t keys = 0;
    std::uint32_t sounds = 0;
    std::size_t plays = 0;
};

// Writes values without field names or tags, so the order here is a contract with compare(), which
// must read the same types in the same order. A field added on one side alone shifts everything
// after it. Also moves the positions in `seen` forward, so it must run once a frame.
void describe_frame(Host& host, Seen& seen, Writer& w) {
    w.u32(static_cast<std::uint32_t>(host.instances().size()));
    for (const auto& instance : host.instances()) {
        // Gauges are matched by position and then by this name, so both flights must also hold
        // them in the same order.
        w.str(instance->module().name() + "!" + instance->name());
        w.u32(static_cast<std::uint32_t>(instance->elements().size()));
        for (const ElementState& e : instance->elements()) {
            w.u32(e.kind());
            w.f64(e.value);
            w.f64(e.needle_angle);
            w.i32(e.icon_image);
            w.f64(e.sprite_shift_x);
            w.f64(e.sprite_shift_y);
            w.f64(e.sprite_rotation_deg);
            w.f64(e.moving_x);
            w.f64(e.moving_y);
            w.u32(e.hidden());
            w.str(e.text);
        }
        const std::optional<std::string> tip = host.tooltip(*instance);
        // A gauge without a tooltip still fills its slot, which keeps the stream aligned and tells
        // a missing tip from an empty one.
        w.str(tip.value_or("(no tooltip)"));
    }
    const auto& keys = host.key_events();
    // Only the events since the last frame go out, count first. With 5 already sent and 7 in the
    // list, this writes 2 and then the events at 5 and 6, leaving seen.keys at 7.
    w.u32(static_cast<std::uint32_t>(keys.size() - seen.keys));
    for (; seen.keys < keys.size(); ++seen.keys) {
        w.u32(keys[seen.keys].id);
        w.u32(keys[seen.keys].value);
    }
    // The count is taken once, so the number written and the number of entries that follow cannot
    // disagree.
    const std::uint32_t sounds = fssound_hooks_play_count();
    w.u32(sounds - seen.sounds);
    for (; seen.sounds < sounds; ++seen.sounds) w.u32(fssound_hooks_played_resource(seen.sounds));
    const std::size_t plays = platform::sound_hooks::play_count();
    w.u32(static_cast<std::uint32_t>(plays - seen.plays));
    for (; seen.plays < plays; ++seen.plays) {
        const platform::sound_hooks::PlayRecord& p = platform::sound_hooks::play(seen.plays);
        w.u32(p.format.wFormatTag);
        w.u32(p.format.nChannels);
        w.u32(p.format.nSamplesPerSec);
        w.u32(p.format.wBitsPerSample);
        w.i32(p.volume);
        w.u32(p.priority);
        w.u32(p.flags);
        // The whole buffer goes into the stream, so a play counts as the same only if its samples
        // match byte for byte.
        w.bytes(p.samples.data(), p.samples.size());
    }
}

// Flies the default flight over the panel with the modules of one folder;
// `frame` receives each frame's description.
template <typename PerFrame>
void fly(const std::string& module_dir, PerFrame frame) {
    Host host;
    // Seen starts from zero, so the play counters have to start from zero as well, before any
    // module is loaded.
    fssound_hooks_reset();
    // The simulator's windows, which the DirectSound players look for (the
    // gauge runner has its own).
    platform::sound_hooks::reset();
    platform::sound_hooks::add_window("MSCFSMAIN");
    platform::sound_hooks::add_window("FS98MAIN");
    PanelLoader loader(host, module_dir);
    const PanelConfig config = read_panel_config(panel_file);
    // Not used again by name, but it lives until the flight is over and is destroyed before the
    // loader and the host, which were declared earlier.
    InstalledPanel panel = loader.install(config);
    // The panel's own aircraft's flight, as `gaugebench run` flies it: its
    // clicks reach this panel's switches.
    const Scenario scenario = default_flight_for(config.name);
    ScenarioRunner runner(host, scenario);
    Seen seen;
    runner.run_until(scenario.duration_s, [&] {
        // A fresh message for each frame, opened by the frame number so that compare() can tell
        // whether the two flights are still in step.
        Writer w(Kind::reply);
        w.u64(runner.frames());
        describe_frame(host, seen, w);
        frame(w);
    });
}

bool same_double(double a, double b) {
    // NaN is unequal even to itself, so two gauges that both derive NaN need this case to count as
    // alike.
    if (a == b || (std::isnan(a) && std::isnan(b))) return true;
    // The last bits of a double: library maths may round apart there.
    return std::fabs(a - b) <= 1e-12 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// Compares one frame; returns false at the first difference, naming it.
bool compare(Reader& native, Reader& shipped, std::string& difference) {
    char text[512];
    native.kind();
    shipped.kind();
    const std::uint64_t frame = native.u64();
    // The comma makes this one statement: the message is stored first, then false is returned. The
    // returns below work the same way.
    if (shipped.u64() != frame) return difference = "the flights lost step", false;
    const std::uint32_t instances = native.u32();
    if (shipped.u32() != instances) return difference = "the panels hold different gauges", false;
    // Indexed like a[] and b[] below. The icon image is not among them: it is an integer, written
    // between the needle angle and sprite x, and is compared exactly.
    static const char* names[] = {"value", "needle angle", "sprite x", "sprite y", "sprite rotation", "strip x", "strip y"};
    for (std::uint32_t g = 0; g < instances; ++g) {
        const std::string gauge = native.str();
        if (shipped.str() != gauge) return difference = "the panels hold different gauges", false;
        const std::uint32_t elements = native.u32();
        if (shipped.u32() != elements) return difference = gauge + ": different element trees", false;
        for (std::uint32_t e = 0; e < elements; ++e) {
            const std::uint32_t kind = native.u32();
            // Read only to stay aligned. The native kind serves to name the element in messages;
            // the two kinds are not compared.
            shipped.u32();
            double a[7], b[7];
            std::int32_t icon_a, icon_b;
            a[0] = native.f64();
            b[0] = shipped.f64();
            a[1] = native.f64();
            b[1] = shipped.f64();
            icon_a = native.i32();
            icon_b = shipped.i32();
            for (int k = 2; k < 7; ++k) {
                a[k] = native.f64();
                b[k] = shipped.f64();
            }
            const std::uint32_t hidden_a = native.u32(), hidden_b = shipped.u32();
            const std::string text_a = native.str(), text_b = shipped.str();
            auto where = [&](const char* what) {
                std::snprintf(text, sizeof text, "frame %llu (%.2f s), %s, element %u (kind %u): %s",
                              static_cast<unsigned long long>(frame), static_cast<double>(frame) / ticks_per_second,
                              gauge.c_str(), e, kind, what);
                return std::string(text);
            };
            for (int k = 0; k < 7; ++k)
                if (!same_double(a[k], b[k])) {
                    std::snprintf(text, sizeof text, " native %.17g, shipped %.17g", a[k], b[k]);
                    return difference = where(names[k]) + text, false;
                }
            if (icon_a != icon_b)
                return difference = where("image") + " native " + std::to_string(icon_a) + ", shipped " + std::to_string(icon_b), false;
            if (hidden_a != hidden_b)
                return difference = where("hidden") + " native " + std::to_string(hidden_a) + ", shipped " + std::to_string(hidden_b), false;
            if (text_a != text_b) return difference = where("text") + " native '" + text_a + "', shipped '" + text_b + "'", false;
        }
        const std::string tip_a = native.str(), tip_b = shipped.str();
        if (tip_a != tip_b)
            return difference = "frame " + std::to_string(frame) + ", " + gauge + ": tooltip native '" + tip_a + "', shipped '" + tip_b + "'", false;
    }
    for (const char* what : {"key events", "sounds"}) {
        const std::uint32_t n = native.u32(), m = shipped.u32();
        std::vector<std::uint32_t> x, y;
        // A key event is two words, id and value, and an FSSound play is one, the resource. Two
        // key events are thus read as four words.
        const int words = std::string(what) == "key events" ? 2 : 1;
        for (std::uint32_t k = 0; k < n * words; ++k) x.push_back(native.u32());
        for (std::uint32_t k = 0; k < m * words; ++k) y.push_back(shipped.u32());
        // Comparing whole lists covers the count, the order and the values at once, and lets the
        // message show everything both sides sent in this frame.
        if (x != y) {
            auto list = [](const std::vector<std::uint32_t>& v) {
                std::string s;
                for (std::uint32_t u : v) s += " " + std::to_string(u);
                return s.empty() ? std::string(" none") : s;
            };
            return difference = "frame " + std::to_string(frame) + ": " + what + " native" + list(x) + ", shipped" + list(y), false;
        }
    }
    // DirectSound plays: format, volume, priority, flags, then the samples.
    const std::uint32_t plays = native.u32(), shipped_plays = shipped.u32();
    // Checked before any play is read, because the loop below runs on the native count for both
    // readers.
    if (plays != shipped_plays)
        return difference = "frame " + std::to_string(frame) + ": DirectSound plays native " + std::to_string(plays) +
                            ", shipped " + std::to_string(shipped_plays), false;
    // In the order describe_frame() writes them; the names also set how many words are read before
    // the samples.
    static const char* play_fields[] = {"format tag", "channels", "sample rate", "bits", "volume", "priority", "flags"};
    for (std::uint32_t p = 0; p < plays; ++p) {
        for (const char* field : play_fields) {
            const std::uint32_t a = native.u32(), b = shipped.u32();
            if (a != b)
                return difference = "frame " + std::to_string(frame) + ": DirectSound play " + std::to_string(p) + " " + field +
                                    " native " + std::to_string(a) + ", shipped " + std::to_string(b), false;
        }
        const std::vector<unsigned char> a = native.bytes(), b = shipped.bytes();
        if (a != b)
            return difference = "frame " + std::to_string(frame) + ": DirectSound play " + std::to_string(p) + " samples differ (native " +
                                std::to_string(a.size()) + " bytes, shipped " + std::to_string(b.size()) + ")", false;
    }
    return true;
}

// A pipe may hand over a large frame in pieces, so this goes on until all n bytes are in. Returns
// false on an error or when the writer has closed its end first; for n of 0 it returns true
// without reading.
bool read_exactly(int fd, void* to, std::size_t n) {
    auto* p = static_cast<unsigned char*>(to);
    while (n > 0) {
        const ssize_t got = read(fd, p, n);
        if (got <= 0) return false;
        p += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

TEST(DifferentialFlight, ShippedModulesShowWhatTheNativeOnesShowFrameByFrame) {
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    const auto started = std::chrono::steady_clock::now();
    // Forked before either flight makes a Host, so each process has its own host and its own sound
    // counters.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipe_fds[0]);
        fly(native_dir, [&](const Writer& w) {
            // Each frame goes out as a four-byte length and then its data, as a pipe keeps no
            // message boundaries. Writing blocks while the pipe is full, so the native flight can
            // run ahead only by what the pipe holds.
            const std::uint32_t length = static_cast<std::uint32_t>(w.data().size());
            if (write(pipe_fds[1], &length, 4) != 4 ||
                write(pipe_fds[1], w.data().data(), length) != static_cast<ssize_t>(length))
                _exit(1);
        });
        close(pipe_fds[1]);
        // Leaves at once, so the child neither returns into the test framework nor reports a test
        // result of its own.
        _exit(0);
    }
    // The parent has to give up its copy of the write end. Otherwise a child that died early would
    // never show as end of file, and read_exactly() would wait for ever.
    close(pipe_fds[1]);
    std::string difference;
    std::uint64_t frames = 0;
    fly(shipped_dir, [&](const Writer& w) {
        // Only the first difference is kept. The shipped flight still flies to its end, but no
        // more frames are read or counted.
        if (!difference.empty()) return;
        std::uint32_t length = 0;
        if (!read_exactly(pipe_fds[0], &length, 4)) {
            difference = "the native flight ended early";
            return;
        }
        std::vector<unsigned char> data(length);
        if (!read_exactly(pipe_fds[0], data.data(), length)) {
            difference = "the native flight ended early";
            return;
        }
        Reader native(std::move(data));
        Reader shipped(w.data());
        // The result is not needed here: a non-empty `difference` says the same and stops the
        // comparing from the next frame on.
        compare(native, shipped, difference);
        ++frames;
    });
    // Must come before waitpid(). After a difference the child may be blocked on a full pipe, and
    // closing the read end makes its write fail, so that it ends instead of leaving both processes
    // waiting.
    close(pipe_fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The sound counts are this process's own, so they are those of the shipped flight.
    std::printf("%s: %llu frames compared in %.1f s (sounds: %u by FSSound, %zu by DirectSound)\n", panel_file.c_str(),
                static_cast<unsigned long long>(frames), seconds, fssound_hooks_play_count(), platform::sound_hooks::play_count());
    EXPECT_EQ(difference, "");
    // Fails for a child that reported a failed write as well as for one ended by a signal. A child
    // cut off by the close above also lands here, so after a mismatch the difference is the
    // message to read first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the native flight failed";
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Counted after InitGoogleTest has taken out its own flags, so options such as --gtest_filter
    // can be given along with the three paths.
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s PANEL.cfg NATIVE_GAUGE_DIR SHIPPED_GAUGE_DIR\n", argv[0]);
        return 2;
    }
    bench::panel_file = argv[1];
    bench::native_dir = argv[2];
    bench::shipped_dir = argv[3];
    return RUN_ALL_TESTS();
}
