// A video of a panel over a run: the compositor's pictures of its windows,
// side by side under a bar with the time and the scenario's current note,
// piped as raw YUV frames to ffmpeg, which encodes H.264 in MP4 for
// browsers.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/panel_config.h"
#include "bench/render/compositor.h"

namespace gaugebench {

// The pictures of a panel's windows (those with gauges), by day.
std::vector<bench::render::Image> window_pictures(bench::render::Compositor& compositor, const bench::InstalledPanel& panel,
                                                  const std::vector<const bench::PanelWindow*>& windows);

// Those pictures side by side under a bar that reads `caption`, scaled to
// at most `max_width` pixels wide (needs no host: it may run on another
// thread than the flight).
bench::render::Image panel_frame(std::vector<bench::render::Image> pictures, const std::string& caption, int max_width);

class VideoWriter {
public:
    VideoWriter(std::filesystem::path path, double frames_per_second);
    ~VideoWriter();
    VideoWriter(const VideoWriter&) = delete;
    VideoWriter& operator=(const VideoWriter&) = delete;

    // Every frame has the first frame's size.
    void add(const bench::render::Image& frame);
    // Waits for ffmpeg and renames the file into place.
    void finish();
    int frames() const { return frames_; }

private:
    void start(int width, int height);
    std::filesystem::path path_, partial_;
    double fps_;
    int width_ = 0, height_ = 0, frames_ = 0;
    pid_t pid_ = -1;
    int pipe_ = -1;
    std::vector<unsigned char> frame_buffer_;  // the frame as the encoder takes it
};

}  // namespace gaugebench
