// A run's videos and its sound file, encoded by ffmpeg as the run goes.
// Each window of a panel has a video of its own, at the window's own size
// under a bar with the time and the scenario's current note, piped as raw
// YUV frames; ffmpeg encodes H.264 in MP4 for browsers, at settings for
// flat pictures that mostly stand still.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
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
    // encoding; the partial file is the output. With `frame_size`, the
    // input is frames of that many bytes, passed by pass_frame.
    void start(const std::vector<std::string>& input, const std::vector<std::string>& encoding,
               std::size_t frame_size = 0);
    bool started() const { return pid_ > 0; }
    void write(const void* data, std::size_t size);
    // A frame of the frame size from page-aligned memory, which must stay as
    // it is until the next frame has been passed. Where the pipe holds no
    // more than a frame, its pages are handed to the pipe itself (vmsplice)
    // rather than copied into it: once the next frame is in, the pipe
    // holds none of this one's.
    void pass_frame(const void* data);
    // Waits for ffmpeg and renames the file into place.
    void finish();
    const std::filesystem::path& path() const { return path_; }

private:
    // Why ffmpeg did not write the file, from its exit status.
    std::string failure(int status, int write_error) const;
    void send(const void* data, std::size_t size, bool by_reference);
    std::filesystem::path path_, partial_;
    pid_t pid_ = -1;  // -1 not started, 0 finished
    int pipe_ = -1;
    std::size_t frame_size_ = 0;
    bool by_reference_ = false;
};

// What changed in a window's picture since a video's last frame: the areas
// painted again (at even places and sizes within the frame, as the
// encoder's colour format halves both) and their pixels, copied from the
// picture the flight's thread goes on drawing.
struct WindowChanges {
    int width = 0, height = 0;  // of the window's picture
    std::vector<bench::render::Area> areas;
    std::vector<std::uint32_t> pixels;  // each area's in turn, row by row, cairo's opaque ARGB32
    bool empty() const { return areas.empty(); }
};

// The areas of `picture` (cairo's opaque ARGB32) out to whole 2 x 2 blocks
// within its frame, with their pixels.
WindowChanges changes_of(const bench::render::Image& picture, const std::vector<bench::render::Area>& areas);

// A video frame as the encoder takes it: planar YUV 4:2:0 of a window's
// picture (at even sizes: an odd last column or row is left out) under a
// bar with a caption. It is kept in two buffers that take turns, each
// brought up to date from the other where that one changed, so that the
// encoder can read one while the next is painted.
class VideoFrame {
public:
    VideoFrame(int picture_width, int picture_height);
    // The next frame: the last one with `changes` painted in (the window's
    // picture must be of the size the frame was made for), under `caption`.
    void next(const WindowChanges& changes, const std::string& caption);
    // The frame as last made (page-aligned), and its size in bytes.
    const unsigned char* data() const { return buffers_[current_].get(); }
    std::size_t size() const { return size_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // The bar above the picture, in pixels.
    static constexpr int bar_height = 28;

private:
    struct Free {
        void operator()(unsigned char* p) const;
    };
    void convert(const unsigned char* pixels, std::ptrdiff_t stride, const bench::render::Area& at);
    int width_, height_;
    std::size_t size_;
    std::unique_ptr<unsigned char, Free> buffers_[2];
    int current_ = 0;
    std::vector<bench::render::Area> last_changed_;  // in the current buffer, since the other
    std::string caption_;
    int caption_reach_ = 0;  // how far the caption's ink reaches across the bar
    bool captioned_ = false;
    static constexpr double caption_left = 8;
    bench::render::Image bar_;
};

// One window's video. The window is kept drawn between frames and painted
// again only where a gauge changed; only those places are converted into
// the frame, and a frame where nothing but the caption changed is the last
// one again under the new caption. Every frame goes to the encoder, so the
// video's time stays the flight's; x264 skips what did not change at
// little cost.
class WindowVideo {
public:
    WindowVideo(std::filesystem::path path, double frames_per_second, const bench::PanelWindow& window);

    // On the flight's thread: what changed in the window as the panel
    // shows it now since the last call (the whole window at the first).
    WindowChanges changes(bench::render::Compositor& compositor, const bench::InstalledPanel& panel);
    // On one other thread, in the flight's order: the next frame, the last
    // one with `changes` painted in, under `caption`.
    void add(const WindowChanges& changes, const std::string& caption);
    void finish() { encoder_.finish(); }
    int frames() const { return frames_; }
    int width() const { return frame_ ? frame_->width() : 0; }
    const bench::PanelWindow& window() const { return window_; }
    const std::filesystem::path& path() const { return encoder_.path(); }

    // The encoder's settings after its input's.
    static const std::vector<std::string>& encoding();

private:
    // The frame outlives the encoder, which may still read it.
    std::unique_ptr<VideoFrame> frame_;
    FfmpegPipe encoder_;
    double fps_;
    const bench::PanelWindow& window_;
    bench::render::KeptWindow kept_;  // on the flight's thread
    int frames_ = 0;
};

}  // namespace gaugebench
