// The recorder of what the modules did: each key event once, with the
// gauge whose code sent it, past the aircraft's bounded log; the sounds
// each once; key events folded into runs; the WAVE files it reads and
// writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bench/recorder.h"
#include "bench/riff.h"
#include "bench_test.h"

namespace bench::testing {
namespace {

bool built(const std::string& module) {
    const auto modules = built_modules();
    return std::find(modules.begin(), modules.end(), module) != modules.end();
}

// Turns a missing sender into text, so that a failed comparison prints a name and does not follow
// a null pointer.
std::string sender(const RecordedKey& k) { return k.sender != nullptr ? *k.sender : "(none)"; }

TEST(RecorderTest, NamesTheGaugeWhoseUpdateOrClickSentEachKeyAndKeepsThemAll) {
    if (!built("powerplant")) GTEST_SKIP() << "needs the powerplant module, not built";
    Host host;
    // Declared after the host it refers to, so it is destroyed before it.
    Recorder recorder(host);
    LoadedModule& module = host.load(module_path("powerplant"));
    // A fire valve sends its engine's fuel cut-off every frame while it is
    // closed; the battery switch sends its key when clicked.
    GaugeInstance& valve = host.install(module, "Fire_Kran1");
    GaugeInstance& battery = host.install(module, "Battery_Switch");
    // Drops whatever loading and installing sent, leaving only the keys of the next frame.
    recorder.clear_keys();
    host.frame();
    // An empty list would let the loop below pass without checking a thing.
    ASSERT_FALSE(recorder.keys().empty());
    for (const RecordedKey& k : recorder.keys()) {
        EXPECT_EQ(sender(k), "powerplant!Fire_Kran1");
        EXPECT_FALSE(k.mouse);
        EXPECT_EQ(k.frame, host.frame_number());
    }
    recorder.clear_keys();
    host.click(battery, 10, 10);
    // No frame runs between the click and this call, so the valve has no turn to send its own key
    // and exactly two are recorded.
    host.trigger_key_event(key::toggle_generator_1, 0);  // as a scenario's own key step
    ASSERT_EQ(recorder.keys().size(), 2u);
    EXPECT_EQ(recorder.keys()[0].id, key::toggle_master_battery);
    EXPECT_EQ(sender(recorder.keys()[0]), "powerplant!Battery_Switch");
    EXPECT_TRUE(recorder.keys()[0].mouse);
    EXPECT_EQ(recorder.keys()[1].sender, nullptr) << "no gauge's code sent it";
    EXPECT_FALSE(recorder.keys()[1].mouse);

    // Past what the aircraft's own log keeps: the recorder loses none.
    recorder.clear_keys();
    // Read after the clearing and before the next frame, so the difference taken below counts just
    // the keys sent from here on.
    const std::uint64_t total_before = recorder.keys_total();
    // Runs one frame at once and counts its keys. They stay in the recorder, which is why the
    // total below is for frames + 1.
    const std::size_t per_frame = [&] {
        host.frame();
        return recorder.keys().size();
    }();
    // Guards the division that follows.
    ASSERT_GT(per_frame, 0u);
    // Enough frames for about twice what the aircraft's log holds. With a capacity of 100 and 2
    // keys a frame it would be 2 * 100 / 2 + 10 = 110 frames, and 222 keys with the one already
    // run. The 10 more than covers what the division rounds off.
    const int frames = static_cast<int>(2 * SimulatedAircraft::key_log_capacity / per_frame) + 10;
    host.frame(frames);
    EXPECT_EQ(recorder.keys().size(), per_frame * (frames + 1));
    EXPECT_EQ(recorder.keys_total() - total_before, recorder.keys().size());
    EXPECT_LT(host.key_events().size(), recorder.keys().size()) << "the aircraft's log let the oldest go";
    (void)valve;
}

TEST(RecorderTest, TakesEachSoundOnceAtTheFrameItStarted) {
#if defined(_WIN32)
    // Returns from the test here; what follows is still compiled on Windows but does not run.
    GTEST_SKIP() << "on Windows the modules play through Windows' own sound path, which records nothing";
#endif
    if (!built("powerplant")) GTEST_SKIP() << "needs the powerplant module, not built";
    Host host;
    Recorder recorder(host);
    LoadedModule& module = host.load(module_path("powerplant"));
    host.install(module, "Panel_Zapuska");  // loads the switch sounds
    GaugeInstance& breaker = host.install(module, "AZS_KTA-5");
    host.frame(9);
    // Nothing may sound before the click, or the single sound expected below could be another one.
    EXPECT_TRUE(recorder.take_sounds().empty());
    host.click(breaker, 10, 10);
    const std::vector<RecordedSound> sounds = recorder.take_sounds();
    ASSERT_EQ(sounds.size(), 1u);
    // rfind from position 0 can match only at the very start, so this tests for a prefix; what
    // follows it in the name is left open.
    EXPECT_EQ(sounds[0].source.rfind("FSSound, powerplant sound ", 0), 0u) << sounds[0].source;
    // The click comes between frames, after the ninth, and the sound carries that frame's time.
    EXPECT_DOUBLE_EQ(sounds[0].at_s, 9.0 / ticks_per_second);
    EXPECT_TRUE(sounds[0].playable());
    EXPECT_GT(sounds[0].length_s(), 0);
    EXPECT_TRUE(recorder.take_sounds().empty()) << "each sound once";
}

// Events at frames, all of one key from one sender unless a case says
// otherwise, and the runs they fold into.
struct RunCase {
    const char* what;
    // In rising frame order: the loop that feeds them moves forward only and would never reach an
    // event that came too late in the list.
    std::vector<RecordedKey> events;
    // A lone event has no period, so its last number is 0.
    std::vector<std::vector<std::uint64_t>> runs;  // {first frame, last frame, count, every}, in the order they began
};

TEST(KeyRunsTest, FoldsASteadyPeriodAndEndsAtAChangeOrAGap) {
    // Events hold pointers to these names, so both must outlive the runs.
    const std::string a = "m!A", b = "m!B";
    // Here a null sender stands for a, not for an event nobody sent.
    auto at = [&](std::uint64_t frame, std::uint32_t value = 0, const std::string* from = nullptr) {
        return RecordedKey{7, value, frame, from != nullptr ? from : &a, false};
    };
    // Frames 3, 6, 9 give first 3, last 9, count 3, every 3. Two equal events in one frame make
    // two runs side by side, not one with a period of 0. In the case further apart than a second,
    // the second event falls at longest_period + 2, and the 20 written beside it holds only while
    // longest_period is 18.
    const RunCase cases[] = {
        {"every frame", {at(1), at(2), at(3), at(4)}, {{1, 4, 4, 1}}},
        {"every third frame (a held button)", {at(3), at(6), at(9)}, {{3, 9, 3, 3}}},
        {"a gap ends the run", {at(1), at(2), at(3), at(6), at(7)}, {{1, 3, 3, 1}, {6, 7, 2, 1}}},
        {"another value is another run", {at(1), at(2), at(3, 1), at(4, 1)}, {{1, 2, 2, 1}, {3, 4, 2, 1}}},
        {"two senders of one key", {at(1, 0, &a), at(1, 0, &b), at(2, 0, &a), at(2, 0, &b)}, {{1, 2, 2, 1}, {1, 2, 2, 1}}},
        {"twice in a frame", {at(1), at(1), at(2), at(2)}, {{1, 2, 2, 1}, {1, 2, 2, 1}}},
        {"further apart than a second", {at(1), at(1 + KeyRuns::longest_period + 1)}, {{1, 1, 1, 0}, {20, 20, 1, 0}}},
        {"one event", {at(5)}, {{5, 5, 1, 0}}},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.what);
        KeyRuns runs;
        std::vector<std::vector<std::uint64_t>> got;
        std::vector<std::string> senders;
        auto keep = [&](const KeyRun& r) {
            got.push_back({r.first.frame, r.last_frame, r.count, r.every});
            senders.push_back(*r.first.sender);
        };
        // Frame by frame, as a run collects them.
        std::size_t next = 0;
        // Runs well past the last event, at frame 20; an event later than frame 40 would never be
        // added.
        for (std::uint64_t frame = 0; frame <= 40; ++frame) {
            // All events of a frame go in before close_after is called for it, since a run whose
            // next event is due in this very frame would otherwise be ended too soon.
            for (; next < c.events.size() && c.events[next].frame == frame; ++next) runs.add(c.events[next]);
            runs.close_after(frame, keep);
        }
        runs.close_all(keep);
        // Runs are handed over as they end, while the cases list them as they began, so both lists
        // are sorted before they are compared.
        std::sort(got.begin(), got.end());
        std::vector<std::vector<std::uint64_t>> want = c.runs;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
    }
}

TEST(KeyRunsTest, ARunEndsOnceItsNextEventIsOverdue) {
    const std::string a = "m!A";
    KeyRuns runs;
    int closed = 0;
    auto count = [&](const KeyRun&) { ++closed; };
    // Three events one frame apart, so the period is 1 and the next is due at frame 4. None comes,
    // and the run ends when that frame is over.
    for (std::uint64_t f = 1; f <= 3; ++f) runs.add({7, 0, f, &a, false});
    runs.close_after(3, count);
    EXPECT_EQ(closed, 0) << "its next event is due at frame 4";
    runs.close_after(4, count);
    EXPECT_EQ(closed, 1);
}

std::vector<unsigned char> bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(WaveTest, WritesWhatItReadsAndRefusesWhatItCannotPlay) {
    Wave wave;
    wave.channels = 2;
    wave.sample_rate = 11025;
    wave.bits = 16;
    // Two channels of 2 bytes make 4 bytes for each moment of sound, so these 8 bytes last 2 /
    // 11025 of a second.
    wave.samples = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<unsigned char> file = bytes(wave_file(wave));
    ASSERT_EQ(file.size(), wave_header_size + 8);
    // The RIFF size leaves out its own field and the four letters before it: 44 bytes of header
    // less 8, plus the 8 of data.
    EXPECT_EQ(read_le32(file.data() + 4), 36u + 8);
    EXPECT_EQ(read_le32(file.data() + 28), 11025u * 4) << "bytes a second";
    EXPECT_EQ(read_le16(file.data() + 32), 4u) << "block alignment";
    Wave back;
    ASSERT_TRUE(parse_wave(file.data(), file.size(), back));
    EXPECT_EQ(back.channels, 2);
    EXPECT_EQ(back.sample_rate, 11025u);
    EXPECT_EQ(back.bits, 16);
    EXPECT_EQ(back.samples, wave.samples);
    EXPECT_DOUBLE_EQ(back.length_s(), 2.0 / 11025);

    const struct {
        const char* what;
        // Offsets into the 44-byte header: 20 is the format, 22 the channels, 24 the sample rate,
        // 34 the bits and 40 the length of the data, where 9 claims one byte more than the 8 that
        // follow.
        std::size_t at;
        std::vector<unsigned char> put;  // little-endian bytes written at `at`
        std::size_t keep;                // bytes of the file kept
    } bad[] = {
        {"not RIFF", 0, {'R', 'I', 'F', 'X'}, file.size()},
        {"compressed", 20, {2, 0}, file.size()},
        {"three channels", 22, {3, 0}, file.size()},
        {"24-bit", 34, {24, 0}, file.size()},
        {"a rate of 0", 24, {0, 0, 0, 0}, file.size()},
        {"data past the end", 40, {9, 0, 0, 0}, file.size()},
        {"cut inside the header", 0, {}, 30},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.what);
        // Each case spoils its own copy of a file that was just read without trouble, so the one
        // change is what gets it refused.
        std::vector<unsigned char> f = file;
        std::copy(c.put.begin(), c.put.end(), f.begin() + static_cast<std::ptrdiff_t>(c.at));
        // Shortens the file only in the last case, to 30 of its 52 bytes; the others keep their
        // full size.
        f.resize(c.keep);
        Wave out;
        EXPECT_FALSE(parse_wave(f.data(), f.size(), out));
    }
}

}  // namespace
}  // namespace bench::testing
