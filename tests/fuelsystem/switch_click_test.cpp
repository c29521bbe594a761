// The switch click: the quantity indicator opens the sound device at
// install, plays the module's WAVE resource on the frame after a switch
// moved, and releases it at kill; any failure on the way silences it for
// good and changes nothing else.
//
// Under Wine the click goes through the real DirectSound, which either
// plays or falls silent; what can be seen of it natively is recorded by the
// platform layer, and only there can a step be made to fail.
#include <cstring>

#include "bench/riff.h"
#include "fuel_system_test.h"

#if !defined(_WIN32)
#include "platform/resource_blob.h"
#include "platform/winapi.h"
#endif

namespace bench::testing {
namespace {

class SwitchClick : public FuelSystemTest {
protected:
    // Moves every control of the panel once: five clicks asked for.
    void move_every_control() {
        host.click(control("AZS-SKES-2027"), 5, 30);
        host.click(control("Kran-SKES-2027"), 200, 100);
        host.click(control("Switch_Center_Tank"), 5, 30);
        host.click(control("Switch_Left_Tank"), 5, 30);
        host.click(control("Switch_Right_Tank"), 5, 30);
    }
};

// On both targets: whatever the sound path does, the indicator works and
// its install selects the feed.
TEST_F(SwitchClick, TheIndicatorWorksWhetherOrNotSoundPlays) {
    set_supply(28);
    set_tanks_litres(100, 200, 300);
    for (int round = 0; round < 2; ++round) {
        host.aircraft().clear_key_log();
        GaugeInstance& skes = install("SKES-2027");
        EXPECT_EQ(sent_keys(), (KeyList{{key::fuel_selector_set, 1}}));
        for (int i = 0; i < 3; ++i) {
            move_every_control();
            host.frame();
        }
        set_breaker(true);
        set_selector(1);
        host.frame(2);
        EXPECT_NEAR(skes.element(total_needle).value, 600, 1e-9);
        host.kill(skes);
    }
}

// On both targets, the module file carries the click the player reads: a
// RIFF 'WAVE' of 1380 bytes, an 18-byte 'fmt ' of 8-bit mono PCM at 22050
// Hz, a 'fact' chunk, and 1322 bytes of samples.
TEST_F(SwitchClick, TheModuleCarriesTheClickAsAWaveResource) {
    const LoadedModule::Resource wave = module.resource("WAVE", 12304);
    ASSERT_TRUE(wave);
    ASSERT_EQ(wave.size, 1380u);
    const unsigned char* f = wave.data;
    EXPECT_EQ(std::memcmp(f, "RIFF", 4), 0);
    EXPECT_EQ(read_le32(f + 4), 1372u);
    EXPECT_EQ(std::memcmp(f + 8, "WAVE", 4), 0);
    std::vector<std::string> chunks;
    for (std::size_t at = 12; at + 8 <= wave.size;) {
        const std::string id(reinterpret_cast<const char*>(f + at), 4);
        const std::uint32_t size = read_le32(f + at + 4);
        chunks.push_back(id);
        const unsigned char* body = f + at + 8;
        ASSERT_LE(at + 8 + size, wave.size) << id;
        if (id == "fmt ") {
            EXPECT_EQ(size, 18u);
            EXPECT_EQ(read_le16(body), 1u);            // PCM
            EXPECT_EQ(read_le16(body + 2), 1u);        // mono
            EXPECT_EQ(read_le32(body + 4), 22050u);    // samples a second
            EXPECT_EQ(read_le32(body + 8), 22050u);    // bytes a second
            EXPECT_EQ(read_le16(body + 12), 1u);       // block alignment
            EXPECT_EQ(read_le16(body + 14), 8u);       // bits per sample
            EXPECT_EQ(read_le16(body + 16), 0u);       // no extra format bytes
        }
        if (id == "data") {
            EXPECT_EQ(size, 1322u);
        }
        at += 8 + size + (size & 1u);
    }
    EXPECT_EQ(chunks, (std::vector<std::string>{"fmt ", "fact", "data"}));
}

#if !defined(_WIN32)
namespace hooks = platform::sound_hooks;

constexpr std::uint32_t click_resource = 12304;
constexpr std::size_t click_samples_offset = 58;  // RIFF, 18-byte 'fmt ', 'fact', 'data' headers
constexpr std::size_t click_sample_bytes = 1322;

std::vector<unsigned char> click_samples(const LoadedModule& module) {
    LoadedModule::Resource wave = module.resource("WAVE", click_resource);
    if (!wave || wave.size < click_samples_offset) return {};
    return {wave.data + click_samples_offset, wave.data + wave.size};
}

TEST_F(SwitchClick, OneClickOnTheFrameAfterAnyNumberOfMoves) {
    GaugeInstance& skes = install("SKES-2027");
    LoadedModule::Resource wave = module.resource("WAVE", click_resource);
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave.size, 1380u);
    ASSERT_EQ(click_samples(module).size(), click_sample_bytes);

    host.click(control("AZS-SKES-2027"), 5, 30);
    EXPECT_TRUE(hooks::plays().empty()) << "played before the frame";
    host.frame();
    ASSERT_EQ(hooks::plays().size(), 1u);
    const hooks::PlayRecord play = hooks::plays()[0];
    EXPECT_EQ(play.samples, click_samples(module));
    EXPECT_EQ(play.volume, -1850);
    EXPECT_EQ(play.flags, 0u);
    EXPECT_EQ(play.priority, 0u);
    EXPECT_EQ(play.format.wFormatTag, 1);
    EXPECT_EQ(play.format.nChannels, 1);
    EXPECT_EQ(play.format.nSamplesPerSec, 22050u);
    EXPECT_EQ(play.format.wBitsPerSample, 8);
    EXPECT_EQ(play.format.nBlockAlign, 1);

    host.frame(3);
    EXPECT_EQ(hooks::plays().size(), 1u) << "nothing moved";
    move_every_control();
    move_every_control();
    host.frame();
    EXPECT_EQ(hooks::plays().size(), 2u) << "ten moves, one click";
    // A selector click at its stop moves nothing and asks for no click.
    GaugeInstance& selector = control("Kran-SKES-2027");
    for (int i = 0; i < 6; ++i) host.click(selector, 200, 100);
    host.frame();
    const std::size_t after_moves = hooks::plays().size();
    host.click(selector, 200, 100);
    host.frame();
    EXPECT_EQ(hooks::plays().size(), after_moves);
    (void)skes;
}

// A bench that runs for hours clicks thousands of times: the records keep
// the newest plays, numbered on from the first, and no more.
TEST_F(SwitchClick, ThePlayRecordsKeepTheNewestAndGoOnCounting) {
    install("SKES-2027");
    host.click(control("AZS-SKES-2027"), 5, 30);
    host.frame();
    ASSERT_EQ(hooks::play_count(), 1u);
    const std::size_t extra = 20000;
    for (std::size_t i = 0; i < extra; ++i) {
        hooks::PlayRecord p;
        p.buffer = i;
        p.samples.assign(1000, 0x80);
        hooks::record_play(std::move(p));
    }
    EXPECT_EQ(hooks::play_count(), extra + 1);
    EXPECT_LT(hooks::plays().size(), extra / 2);
    EXPECT_EQ(hooks::first_kept_play(), hooks::play_count() - hooks::plays().size());
    EXPECT_THROW(hooks::play(0), std::out_of_range);
    EXPECT_EQ(hooks::play(extra).buffer, extra - 1);
}

TEST_F(SwitchClick, DeviceAndBufferAsTheClickNeedsThem) {
    const HWND main_window = hooks::add_window("FS98MAIN");
    GaugeInstance& skes = install("SKES-2027");
    ASSERT_EQ(hooks::devices().size(), 1u);
    ASSERT_EQ(hooks::buffers().size(), 1u);
    const hooks::DeviceRecord device = hooks::devices()[0];
    EXPECT_EQ(device.window, main_window);
    EXPECT_EQ(device.level, 1u);
    const hooks::BufferRecord buffer = hooks::buffers()[0];
    EXPECT_EQ(buffer.flags, 0x80E0u);
    EXPECT_EQ(buffer.samples, click_samples(module));
    EXPECT_EQ(buffer.position, 0u);
    // The samples' block and the memory file are given back once the
    // buffer holds the samples.
    EXPECT_EQ(hooks::global_blocks_in_use(), 0u);
    EXPECT_EQ(hooks::open_mmio_files(), 0u);

    host.kill(skes);
    EXPECT_TRUE(hooks::buffers()[0].released);
    EXPECT_TRUE(hooks::devices()[0].released);
}

TEST_F(SwitchClick, HostKindFromTheExecutablesNamePicksTheMainWindowClass) {
    const HWND newer = hooks::add_window("MSCFSMAIN");
    const HWND older = hooks::add_window("FS98MAIN");
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\FS\\CX.exe", "MSCFSMAIN"},          // first character 'C'
        {"C:\\FS\\AB2D.exe", "FS98MAIN"},         // third character '2'
        {"C:\\FS\\ABC2.exe", "MSCFSMAIN"},        // fourth character '2'
        {"C:\\FS\\AB.exe", "FS98MAIN"},           // neither, and short
        {"C:\\FS\\cx.exe", "FS98MAIN"},           // case matters
        {"D:\\CFS2\\fs2002.exe", "FS98MAIN"},    // the directory does not count
        {"D:\\C2\\fs9.exe", "FS98MAIN"},
        {"/opt/sim/C", "MSCFSMAIN"},
        {"C:\\FS\\.exe", "FS98MAIN"},             // no name at all
    };
    for (const auto& [path, window_class] : cases) {
        SCOPED_TRACE(path);
        hooks::set_host_executable(path);
        GaugeInstance& skes = install("SKES-2027");
        ASSERT_FALSE(hooks::window_classes_asked().empty());
        EXPECT_EQ(hooks::window_classes_asked().back(), window_class);
        EXPECT_EQ(hooks::devices().back().window, std::string(window_class) == "MSCFSMAIN" ? newer : older);
        host.kill(skes);
    }
    // A name as long as a path can be: no overrun, and a kind all the same.
    hooks::set_host_executable("C:\\" + std::string(300, 'x') + ".exe");
    install("SKES-2027");
    EXPECT_EQ(hooks::window_classes_asked().back(), "FS98MAIN");
}

// A module of its own in the same host: the click's state starts afresh.
struct Rig {
    LoadedModule& module;
    GaugeInstance& skes;
    GaugeInstance& breaker;
    GaugeInstance& display;
};

class SoundFailure : public SwitchClick {
protected:
    Rig fresh_rig() {
        LoadedModule& m = host.load(module_path("fuelsystem"));
        GaugeInstance& skes = host.install(m, "SKES-2027");
        GaugeInstance& breaker = host.install(m, "AZS-SKES-2027");
        GaugeInstance& display = host.install(m, "Show_Var");
        return {m, skes, breaker, display};
    }

    void remove(Rig& rig) {
        host.kill(rig.display);
        host.kill(rig.breaker);
        host.kill(rig.skes);
    }

    // Clicks and frames: no click is heard.
    void expect_silent(Rig& rig) {
        for (int i = 0; i < 2; ++i) {
            host.click(rig.breaker, 5, 30);
            host.frame();
        }
        EXPECT_TRUE(hooks::plays().empty());
    }

    // Everything but the sound goes on: the install selected the feed and
    // the quantities are read.
    void expect_working(Rig& rig) {
        EXPECT_EQ(sent_keys(), (KeyList{{key::fuel_selector_set, 1}}));
        set_tanks_litres(250, 0, 0);
        host.frame();
        EXPECT_NEAR(rig.display.element(1).value, 250, 1e-9);
        EXPECT_EQ(hooks::global_blocks_in_use(), 0u);
        EXPECT_EQ(hooks::open_mmio_files(), 0u);
    }
};

struct SetUpFailure {
    const char* what;
    hooks::Step step;
    bool device_given_up;  // released at the failure itself
};

TEST_F(SoundFailure, AnyFailingStepOfTheSetUpSilencesTheClickForGood) {
    const SetUpFailure cases[] = {
        {"DirectSoundCreate", hooks::Step::direct_sound_create, false},
        {"cooperative level", hooks::Step::cooperative_level, true},
        {"multimedia file open", hooks::Step::mmio_open, false},
        {"chunk descend", hooks::Step::mmio_descend, false},
        {"multimedia read", hooks::Step::mmio_read, false},
        {"chunk ascend", hooks::Step::mmio_ascend, false},
        {"sample block", hooks::Step::global_alloc, false},
        {"sample block lock", hooks::Step::global_lock, false},
        {"sound buffer", hooks::Step::create_buffer, false},
        {"buffer lock", hooks::Step::buffer_lock, false},
        {"buffer unlock", hooks::Step::buffer_unlock, false},
        {"buffer rewind", hooks::Step::set_position, false},
    };
    for (const SetUpFailure& c : cases) {
        SCOPED_TRACE(c.what);
        hooks::reset();
        hooks::fail(c.step);
        host.aircraft().clear_key_log();
        Rig rig = fresh_rig();
        expect_working(rig);
        expect_silent(rig);
        // Once off, sound stays off: the step works again, a new install
        // loads nothing.
        hooks::fail(c.step, false);
        const std::size_t buffers_before = hooks::buffers().size();
        host.send_service(rig.skes, PANEL_SERVICE_PRE_INSTALL, rig.module.handle());
        EXPECT_EQ(hooks::buffers().size(), buffers_before);
        expect_silent(rig);
        // A buffer the player gave up is released; the device, once sound is
        // off, is left as it is, even at kill.
        for (const hooks::BufferRecord& b : hooks::buffers()) EXPECT_TRUE(b.released);
        remove(rig);
        if (!hooks::devices().empty()) {
            EXPECT_EQ(hooks::devices()[0].released, c.device_given_up);
        }
    }
}

TEST_F(SoundFailure, CooperativeLevelFailingLeavesNoDeviceAndLoadsNothing) {
    hooks::fail(hooks::Step::cooperative_level);
    Rig rig = fresh_rig();
    ASSERT_EQ(hooks::devices().size(), 1u);
    EXPECT_TRUE(hooks::devices()[0].released);
    EXPECT_TRUE(hooks::buffers().empty());
    expect_silent(rig);
}

TEST_F(SoundFailure, AVolumeOrPlayFailureSilencesEveryLaterClick) {
    for (hooks::Step step : {hooks::Step::set_volume, hooks::Step::play}) {
        hooks::reset();
        host.aircraft().clear_key_log();
        Rig rig = fresh_rig();
        host.click(rig.breaker, 5, 30);
        host.frame();
        ASSERT_EQ(hooks::plays().size(), 1u);
        hooks::fail(step);
        host.click(rig.breaker, 5, 30);
        host.frame();
        hooks::fail(step, false);
        host.click(rig.breaker, 5, 30);
        host.frame();
        EXPECT_EQ(hooks::plays().size(), 1u);
        EXPECT_TRUE(hooks::buffers()[0].released);
        remove(rig);
        EXPECT_FALSE(hooks::devices()[0].released);
    }
}

TEST_F(SoundFailure, MissingClickResource) {
    LoadedModule& m = host.load(module_path("fuelsystem"));
    hooks::remove_module_resources(m.handle());
    host.aircraft().clear_key_log();
    GaugeInstance& skes = host.install(m, "SKES-2027");
    GaugeInstance& breaker = host.install(m, "AZS-SKES-2027");
    GaugeInstance& display = host.install(m, "Show_Var");
    Rig rig{m, skes, breaker, display};
    expect_working(rig);
    expect_silent(rig);
    ASSERT_EQ(hooks::devices().size(), 1u);
    EXPECT_TRUE(hooks::buffers().empty());
    remove(rig);
    // Sound is off: the kill releases nothing, not even the device.
    EXPECT_FALSE(hooks::devices()[0].released);
}

TEST_F(SoundFailure, NoDirectSoundLibrary) {
    platform::set_native_library_present("dsound.dll", false);
    Rig rig = fresh_rig();
    expect_working(rig);
    expect_silent(rig);
    EXPECT_TRUE(hooks::devices().empty());
}

TEST_F(SoundFailure, PlayAfterAnotherInstanceReleasedTheBuffer) {
    Rig rig = fresh_rig();
    GaugeInstance& second = host.install(rig.module, "SKES-2027");
    host.kill(second);  // releases what the second install stored in the slots
    host.click(rig.breaker, 5, 30);
    host.frame();
    EXPECT_TRUE(hooks::plays().empty());
    // The first instance goes on reading the tanks.
    set_tanks_litres(80, 0, 0);
    host.frame();
    EXPECT_NEAR(rig.display.element(1).value, 80, 1e-9);
    EXPECT_TRUE(hooks::buffers()[1].released);
    EXPECT_FALSE(hooks::buffers()[0].released);  // overwritten by the second install
}

// --- WAVE resources that are not what they claim ---------------------------------

constexpr std::size_t riff_size_at = 4;
constexpr std::size_t form_type_at = 8;
constexpr std::size_t fmt_id_at = 12;
constexpr std::size_t fmt_size_at = 16;
constexpr std::size_t data_id_at = 38;
constexpr std::size_t data_size_at = 42;

void put32(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t v) { put_le32(&bytes.at(at + 3) - 3, v); }

// A RIFF 'WAVE' file: 18-byte 'fmt ' (16-bit stereo PCM at 11025 Hz), then
// 'data' with the samples.
std::vector<unsigned char> wave_file(const std::vector<unsigned char>& samples) {
    std::vector<unsigned char> f(46 + samples.size());
    std::memcpy(&f[0], "RIFF", 4);
    put32(f, riff_size_at, static_cast<std::uint32_t>(f.size() - 8));
    std::memcpy(&f[form_type_at], "WAVE", 4);
    std::memcpy(&f[fmt_id_at], "fmt ", 4);
    put32(f, fmt_size_at, 18);
    const unsigned char format[18] = {1, 0, 2, 0, 0x11, 0x2B, 0, 0, 0x44, 0xAC, 0, 0, 4, 0, 16, 0, 0, 0};
    std::memcpy(&f[20], format, sizeof format);
    std::memcpy(&f[data_id_at], "data", 4);
    put32(f, data_size_at, static_cast<std::uint32_t>(samples.size()));
    std::memcpy(&f[46], samples.data(), samples.size());
    return f;
}

// A module's resources holding only this WAVE file, at the very end of the
// allocation so that a read past the file's end is a read past the block.
std::vector<unsigned char> resources_with_wave(const std::vector<unsigned char>& wave) {
    platform::ResourceBlobHeader header{};
    std::memcpy(header.magic, platform::resource_blob_magic, 4);
    header.count = 1;
    platform::ResourceBlobEntry entry{};
    std::memcpy(entry.type, "WAVE", 4);
    entry.id = click_resource;
    entry.offset = sizeof header + sizeof entry;
    entry.size = static_cast<std::uint32_t>(wave.size());
    std::vector<unsigned char> blob(sizeof header + sizeof entry);
    std::memcpy(blob.data(), &header, sizeof header);
    std::memcpy(blob.data() + sizeof header, &entry, sizeof entry);
    blob.insert(blob.end(), wave.begin(), wave.end());
    blob.shrink_to_fit();
    return blob;
}

struct BadWave {
    const char* what;
    void (*spoil)(std::vector<unsigned char>&);
};

TEST_F(SoundFailure, AWaveWhoseChunksRunPastItsEndIsAFailedLoad) {
    std::vector<unsigned char> samples(400);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<unsigned char>(i * 7);
    const BadWave cases[] = {
        {"well formed", [](std::vector<unsigned char>&) {}},
        {"data chunk past the end", [](std::vector<unsigned char>& f) { put32(f, data_size_at, 400 + 64); }},
        {"huge data chunk", [](std::vector<unsigned char>& f) { put32(f, data_size_at, 0xFFFFFFF0u); }},
        {"format chunk past the end", [](std::vector<unsigned char>& f) { put32(f, fmt_size_at, 4000); }},
        {"RIFF chunk past the end", [](std::vector<unsigned char>& f) { put32(f, riff_size_at, 0x7FFFFFFF); }},
        {"cut inside the data header", [](std::vector<unsigned char>& f) { f.resize(data_id_at + 6); }},
        {"cut inside the format", [](std::vector<unsigned char>& f) { f.resize(30); }},
        {"no data chunk", [](std::vector<unsigned char>& f) { std::memcpy(&f[data_id_at], "junk", 4); }},
        {"no format chunk", [](std::vector<unsigned char>& f) { std::memcpy(&f[fmt_id_at], "junk", 4); }},
        {"not a WAVE form", [](std::vector<unsigned char>& f) { std::memcpy(&f[form_type_at], "AVI ", 4); }},
    };
    for (const BadWave& c : cases) {
        SCOPED_TRACE(c.what);
        hooks::reset();
        host.aircraft().clear_key_log();
        std::vector<unsigned char> wave = wave_file(samples);
        c.spoil(wave);
        const std::vector<unsigned char> blob = resources_with_wave(wave);
        const std::uint32_t handle = platform::register_module(blob.data());
        Rig rig = fresh_rig();
        // A second install, told to load from the spoilt resources.
        host.send_service(rig.skes, PANEL_SERVICE_PRE_INSTALL, handle);
        const bool good = std::string(c.what) == "well formed";
        host.click(rig.breaker, 5, 30);
        host.frame();
        if (good) {
            ASSERT_EQ(hooks::plays().size(), 1u);
            EXPECT_EQ(hooks::plays()[0].samples, samples);
            EXPECT_EQ(hooks::plays()[0].format.nChannels, 2);
            EXPECT_EQ(hooks::plays()[0].format.nSamplesPerSec, 11025u);
            EXPECT_EQ(hooks::plays()[0].format.wBitsPerSample, 16);
        } else {
            EXPECT_TRUE(hooks::plays().empty());
            EXPECT_EQ(hooks::buffers().size(), 1u) << "a buffer made from a bad resource";
        }
        EXPECT_EQ(hooks::global_blocks_in_use(), 0u);
        EXPECT_EQ(hooks::open_mmio_files(), 0u);
        remove(rig);
        platform::unregister_module(handle);
    }
}

#endif

}  // namespace
}  // namespace bench::testing
