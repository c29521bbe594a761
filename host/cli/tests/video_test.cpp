// The run's video frames: a window kept drawn and converted where it
// changed makes the frames a whole conversion of each picture makes, and
// frames handed to the encoder's pipe by reference arrive as they were.
#include <gtest/gtest.h>

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/default_flight.h"
#include "bench/host.h"
#include "bench/panel_config.h"
#include "bench/render/compositor.h"
#include "bench/scenario.h"
#include "font_caches.h"
#include "private_folder.h"
#include "video.h"

namespace fs = std::filesystem;
using namespace bench;

namespace gaugebench {
namespace {

// Each window of the navigation panel (one of them an odd number of
// pixels wide and high) through a stretch of its default flight, with a
// caption that changes length: every frame made from the changes alone is
// the frame made from the whole picture.
TEST(VideoFrames, FromTheChangesAloneAreTheWholePictureConverted) {
    Host host;
    const PanelConfig config = read_panel_config(std::string(GAUGE_PANEL_DIR) + "/navigation/panel.cfg");
    PanelLoader loader(host, GAUGE_MODULE_DIR);
    const InstalledPanel panel = loader.install_available(config);
    ASSERT_FALSE(panel.gauges.empty());
    const Scenario flight = default_flight_for(config.name);
    ScenarioRunner runner(host, flight);
    render::Compositor compositor;
    struct Window {
        std::unique_ptr<WindowVideo> video;
        std::unique_ptr<VideoFrame> kept, whole;
    };
    std::vector<Window> windows;
    for (const PanelWindow& w : panel.config->windows)
        windows.push_back({std::make_unique<WindowVideo>(fs::path("unused.mp4"), 3, w), nullptr, nullptr});
    bool odd = false;
    int frames = 0, changed = 0;
    for (double t = 200; t <= 260; t += 1.0 / 3) {
        runner.run_until(t);
        const std::string caption = "t = " + std::to_string(t).substr(0, frames % 7 + 3) + " s";
        for (Window& w : windows) {
            const WindowChanges changes = w.video->changes(compositor, panel);
            const render::Image picture = compositor.draw_window(panel, w.video->window(), render::Lighting::day);
            if (!w.kept) {
                w.kept = std::make_unique<VideoFrame>(changes.width, changes.height);
                w.whole = std::make_unique<VideoFrame>(changes.width, changes.height);
                odd = odd || picture.width() % 2 == 1 || picture.height() % 2 == 1;
            }
            w.kept->next(changes, caption);
            w.whole->next(changes_of(picture, {{0, 0, picture.width(), picture.height()}}), caption);
            ASSERT_EQ(w.kept->size(), w.whole->size());
            ASSERT_EQ(std::memcmp(w.kept->data(), w.whole->data(), w.kept->size()), 0)
                << w.video->window().section << " at " << t << " s";
            changed += changes.empty() ? 0 : 1;
        }
        ++frames;
    }
    EXPECT_TRUE(odd) << "a window of an odd size";
    EXPECT_GT(changed, frames / 2) << "the flight moves the needles";
}

// Frames of a few sizes (under a page, a few pages, larger than the pipe
// could hold) through an encoder that reads slowly: each arrives as it was
// when passed, though its buffer is written again once the next is in.
TEST(VideoFrames, PassedByReferenceArriveAsTheyWereWhenPassed) {
    PrivateFolder dir("video-test");
    // An ffmpeg that waits, then copies its input to its output file.
    {
        std::ofstream script(dir.path / "ffmpeg");
        script << "#!/bin/sh\nsleep 0.2\nfor last; do :; done\nexec cat > \"$last\"\n";
    }
    fs::permissions(dir.path / "ffmpeg", fs::perms::owner_all);
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    ::setenv("PATH", (dir.path.string() + ":" + path).c_str(), 1);
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    for (const std::size_t size : {std::size_t{3000}, 5 * page + 100, std::size_t{3} << 20}) {
        SCOPED_TRACE(size);
        const fs::path out = dir.path / ("frames-" + std::to_string(size));
        constexpr int frames = 12;
        {
            FfmpegPipe pipe(out);
            pipe.start({}, {}, size);
            std::unique_ptr<unsigned char, decltype(&std::free)> buffers[2] = {
                {static_cast<unsigned char*>(std::aligned_alloc(page, (size + page - 1) / page * page)), &std::free},
                {static_cast<unsigned char*>(std::aligned_alloc(page, (size + page - 1) / page * page)), &std::free}};
            for (int i = 0; i < frames; ++i) {
                unsigned char* frame = buffers[i % 2].get();
                std::memset(frame, 'a' + i, size);
                pipe.pass_frame(frame);
            }
            pipe.finish();
        }
        std::ifstream in(out, std::ios::binary);
        const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_EQ(got.size(), size * frames);
        for (int i = 0; i < frames; ++i)
            EXPECT_EQ(got.find_first_not_of(static_cast<char>('a' + i), size * i),
                      i + 1 < frames ? size * (i + 1) : std::string::npos)
                << "frame " << i;
    }
    ::setenv("PATH", path.c_str(), 1);
}

}  // namespace
}  // namespace gaugebench
