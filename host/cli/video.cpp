/*
 * Turns pictures of panel windows into an MP4 by composing each frame in memory and streaming it
 * to an ffmpeg child process. Window pictures go through panel_frame, which shrinks them into one
 * captioned image, and VideoWriter::add converts that image to planar YUV and writes it down a
 * pipe. The child starts on the first add, because raw video needs its size given up front. Output
 * collects under a partial name until finish has seen ffmpeg exit cleanly and renames it. The sign
 * and value of pid_ carry the writer's state between add, finish and the destructor.
 */
#include "video.h"

#include <cairo.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "bench/format.h"

namespace fs = std::filesystem;
using namespace bench;

namespace gaugebench {

namespace {

// The picture at half its size, each pixel the mean of the four it covers
// (bilinear sampling at exactly one half lands between them).
render::Image halved(const render::Image& picture) {
    // Odd sizes round up, so 5 pixels become 3 and the last column is kept. It samples past the
    // picture's edge, where the PAD extend below repeats the edge pixels instead of blending in
    // transparency.
    render::Image half((picture.width() + 1) / 2, (picture.height() + 1) / 2);
    cairo_t* cr = cairo_create(half.surface());
    cairo_scale(cr, 0.5, 0.5);
    cairo_set_source_surface(cr, picture.surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    return half;
}

}  // namespace

std::vector<render::Image> window_pictures(render::Compositor& compositor, const InstalledPanel& panel,
                                           const std::vector<const PanelWindow*>& windows) {
    std::vector<render::Image> pictures;
    for (const PanelWindow* w : windows) pictures.push_back(compositor.draw_window(panel, *w, render::Lighting::day));
    return pictures;
}

// The pictures are taken by value because the shrinking below replaces them in place.
render::Image panel_frame(std::vector<render::Image> pictures, const std::string& caption, int max_width) {
    int width = 0, height = 0;
    const int gap = 4, bar = 28;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        width += pictures[i].width() + (i > 0 ? gap : 0);
        height = std::max(height, pictures[i].height());
    }
    // Pictures are only ever shrunk: a row of 2560 with a limit of 1280 gives 0.5, a narrower row
    // stays at 1.
    const double scale = width > max_width ? static_cast<double>(max_width) / width : 1.0;
    // Even sizes: the encoder's colour format halves both.
    const int out_w = std::max(2, static_cast<int>(width * scale) / 2 * 2);
    // Rounds up to even, so no row is cut: a scaled height of 301 plus the bar's 28 gives 330, and
    // 300 gives 328.
    const int out_h = (static_cast<int>(height * scale) + bar + 1) / 2 * 2;
    render::Image frame(out_w, out_h);
    cairo_t* cr = cairo_create(frame.surface());
    cairo_set_source_rgb(cr, 0.08, 0.08, 0.09);
    cairo_paint(cr);
    // Each window shrunk by halves, averaging, while it must shrink to less
    // than half, then bilinearly the rest of the way: as smooth as cairo's
    // GOOD filter and a tenth of its time (a frame of the Toral panel's four
    // windows, 3622 pixels wide, took 35 ms so).
    double x = 0;
    for (render::Image& p : pictures) {
        // Taken before the halving changes p, since x advances in unscaled pixels.
        const int full_width = p.width();
        // What remains of the scale after each halving: 0.2 becomes 0.4, then 0.8, which the final
        // draw applies. A picture already one pixel wide or high is halved no further.
        double left = scale;
        while (left < 0.5 && p.width() > 1 && p.height() > 1) {
            p = halved(p);
            left *= 2;
        }
        cairo_save(cr);
        cairo_translate(cr, x * scale, bar);
        cairo_scale(cr, left, left);
        cairo_set_source_surface(cr, p.surface(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), left < 1 ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
        x += full_width + gap;
    }
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 15);
    cairo_set_source_rgb(cr, 1, 0.85, 0.4);
    cairo_move_to(cr, 8, 20);
    cairo_show_text(cr, caption.c_str());
    // Cairo keeps the first error in the context, so this one check covers the drawing calls on
    // it. It must be read before the context is destroyed.
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(std::string("drawing a video frame: ") + cairo_status_to_string(status));
    return frame;
}

// For out.mp4 the partial file is out.partial-PID.mp4 in the same folder, which keeps the final
// rename within one directory and separates concurrent processes.
VideoWriter::VideoWriter(fs::path path, double frames_per_second)
    : path_(std::move(path)), partial_(path_.parent_path() / (path_.stem().string() + ".partial-" + std::to_string(::getpid()) + path_.extension().string())),
      fps_(frames_per_second) {}

// Closing the pipe first gives ffmpeg its end of input, so the wait can return. A pid_ of 0 means
// finish already renamed the file; otherwise the partial file is removed, and a failure to do so
// is ignored.
VideoWriter::~VideoWriter() {
    if (pipe_ >= 0) ::close(pipe_);
    if (pid_ > 0) {
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    std::error_code ec;
    if (pid_ != 0) fs::remove(partial_, ec);
}

void VideoWriter::start(int width, int height) {
    width_ = width;
    height_ = height;
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error(std::string("cannot start ffmpeg: ") + std::strerror(errno));
    // These strings are built before the fork, so the child only has to pass their pointers to
    // exec.
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string rate = number_text(fps_);
    const std::string out = partial_.string();
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error(std::string("cannot start ffmpeg: ") + std::strerror(errno));
    if (pid_ == 0) {
        ::dup2(fds[0], 0);
        ::close(fds[0]);
        ::close(fds[1]);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        ::execlp("ffmpeg", "ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-s",
                 size.c_str(), "-r", rate.c_str(), "-i", "-", "-an", "-c:v", "libx264", "-preset", "veryfast", "-crf", "26",
                 "-movflags", "+faststart", "-f", "mp4", out.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[0]);
    pipe_ = fds[1];
    // A frame or so in the pipe at once (the system may allow less).
    ::fcntl(pipe_, F_SETPIPE_SZ, 1 << 20);
}

namespace {

// BGRA (cairo's opaque ARGB32 on this little-endian machine) to planar
// YUV 4:2:0 as the encoder stores it: BT.601 at studio range, the colour
// of each 2 x 2 block its pixels' mean. Done here, the pipe carries 1.5
// bytes a pixel instead of 4, and ffmpeg has no conversion to make.
void to_yuv420(const unsigned char* data, int stride, int width, int height, std::vector<unsigned char>& out) {
    const std::size_t luma = static_cast<std::size_t>(width) * height;
    const int cw = width / 2, ch = height / 2;
    // One luma byte a pixel plus two quarter-size planes: 4 x 2 pixels take 8 + 2 + 2 = 12 bytes.
    // Width and height must be even, as panel_frame makes them.
    out.resize(luma + 2 * static_cast<std::size_t>(cw) * ch);
    unsigned char* y_plane = out.data();
    unsigned char* u_plane = y_plane + luma;
    unsigned char* v_plane = u_plane + static_cast<std::size_t>(cw) * ch;
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        unsigned char* to = y_plane + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            const int b = row[4 * x], g = row[4 * x + 1], r = row[4 * x + 2];
            // The 128 rounds the shift. Black gives 16 and white (56100 + 128) >> 8 = 219, plus 16
            // = 235.
            to[x] = static_cast<unsigned char>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
        }
    }
    for (int y = 0; y < ch; ++y) {
        const unsigned char* top = data + static_cast<std::ptrdiff_t>(2 * y) * stride;
        const unsigned char* bottom = top + stride;
        for (int x = 0; x < cw; ++x) {
            const unsigned char* a = top + 8 * x;
            const unsigned char* c = bottom + 8 * x;
            // Two neighbouring pixels from each of two rows, 8 bytes a block.
            const int b = a[0] + a[4] + c[0] + c[4], g = a[1] + a[5] + c[1] + c[5], r = a[2] + a[6] + c[2] + c[6];
            // The sums are four times the mean: shifted by 10, not 8.
            u_plane[static_cast<std::size_t>(y) * cw + x] = static_cast<unsigned char>(((-38 * r - 74 * g + 112 * b + 512) >> 10) + 128);
            // In both formulas the weights sum to zero, so any grey gives 128. Full blue sums to
            // 1020 and gives U = 112 + 128 = 240.
            v_plane[static_cast<std::size_t>(y) * cw + x] = static_cast<unsigned char>(((112 * r - 94 * g - 18 * b + 512) >> 10) + 128);
        }
    }
}

}  // namespace

void VideoWriter::add(const render::Image& frame) {
    if (pid_ < 0) start(frame.width(), frame.height());
    // Raw video has no frame headers: ffmpeg cuts the stream by size alone, so one odd frame would
    // shift all that follow.
    if (frame.width() != width_ || frame.height() != height_) throw std::logic_error("video frames of different sizes");
    // Cairo requires a flush before its pixels are read directly.
    cairo_surface_flush(frame.surface());
    to_yuv420(cairo_image_surface_get_data(frame.surface()), cairo_image_surface_get_stride(frame.surface()), width_, height_,
              frame_buffer_);
    const unsigned char* at = frame_buffer_.data();
    std::size_t left = frame_buffer_.size();
    // A pipe may accept only part of a frame, so the rest is sent in further writes.
    while (left > 0) {
        const ssize_t n = ::write(pipe_, at, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error("cannot write " + path_.string() + ": ffmpeg stopped (" + std::strerror(errno) + ")");
        at += n;
        left -= static_cast<std::size_t>(n);
    }
    ++frames_;
}

void VideoWriter::finish() {
    // With no frame added there is no child, and no file is made.
    if (pid_ < 0) return;
    ::close(pipe_);
    pipe_ = -1;
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // The child is reaped: a negative value keeps the destructor from waiting again but still has
    // it remove the partial file if the rename fails.
    pid_ = -2;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::error_code ec;
        fs::remove(partial_, ec);
        throw std::runtime_error("cannot write " + path_.string() +
                                 (WIFEXITED(status) && WEXITSTATUS(status) == 127
                                      ? ": ffmpeg is not installed (scripts/bootstrap installs it)"
                                      : ": ffmpeg failed (a full disk?)"));
    }
    std::error_code ec;
    fs::rename(partial_, path_, ec);
    if (ec) throw std::runtime_error("cannot write " + path_.string() + ": " + ec.message());
    pid_ = 0;
}

}  // namespace gaugebench
