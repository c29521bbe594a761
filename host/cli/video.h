// A run's videos and its sound file, encoded by ffmpeg as the run goes.
// Each window of a panel has a video of its own, at the window's own size
// under a bar with the time and the scenario's current note, piped as raw
// YUV frames; ffmpeg encodes H.264 in MP4 for browsers, tuned for flat
// pictures.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/panel_config.h"
#include "bench/render/compositor.h"

namespace gaugebench {

// ffmpeg as a child that reads what is piped to it and writes `path`
// (under a temporary name until finish()).
class FfmpegPipe {
public:
    explicit FfmpegPipe(std::filesystem::path path);
    ~FfmpegPipe();
    FfmpegPipe(const FfmpegPipe&) = delete;
    FfmpegPipe& operator=(const FfmpegPipe&) = delete;

    // The arguments that describe the input ("-f", "s16le", ...) and the
    // encoding; the partial file is the output.
    void start(const std::vector<std::string>& input, const std::vector<std::string>& encoding);
    bool started() const { return pid_ > 0; }
    void write(const void* data, std::size_t size);
    // Waits for ffmpeg and renames the file into place.
    void finish();
    const std::filesystem::path& path() const { return path_; }

private:
    // Why ffmpeg did not write the file, from its exit status.
    std::string failure(int status, int write_error) const;
    std::filesystem::path path_, partial_;
    pid_t pid_ = -1;  // -1 not started, 0 finished
    int pipe_ = -1;
};

// One window's video. A frame whose gauges show what they showed in the
// one before is not drawn again, and one under the same caption too is not
// converted again: the encoder gets the same frame, which costs it next to
// nothing, and the video's time stays the flight's.
class WindowVideo {
public:
    WindowVideo(std::filesystem::path path, double frames_per_second, const bench::PanelWindow& window);

    // On the flight's thread: the window as the panel shows it now, or no
    // image when its gauges show what they showed at the last call.
    bench::render::Image picture(bench::render::Compositor& compositor, const bench::InstalledPanel& panel);
    // On one other thread, in the flight's order: the next frame, of
    // `picture` (no image: the last one again) under `caption`.
    void add(bench::render::Image picture, const std::string& caption);
    void finish() { encoder_.finish(); }
    int frames() const { return frames_; }
    int width() const { return width_; }
    const bench::PanelWindow& window() const { return window_; }
    const std::filesystem::path& path() const { return encoder_.path(); }

    // The bar above the picture, in pixels.
    static constexpr int bar_height = 28;

private:
    void start(int picture_width, int picture_height);
    FfmpegPipe encoder_;
    double fps_;
    const bench::PanelWindow& window_;
    int width_ = 0, height_ = 0, frames_ = 0;
    bool drawn_ = false;
    std::string shown_, scratch_;  // what the window's gauges showed at the last picture
    std::string caption_;          // of the last frame
    std::vector<unsigned char> frame_buffer_;  // the frame as the encoder takes it
};

}  // namespace gaugebench
