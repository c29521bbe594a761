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
#include "bench/render/signature.h"

namespace fs = std::filesystem;
using namespace bench;

namespace gaugebench {

FfmpegPipe::FfmpegPipe(fs::path path)
    : path_(std::move(path)),
      partial_(path_.parent_path() / (path_.stem().string() + ".partial-" + std::to_string(::getpid()) + path_.extension().string())) {}

FfmpegPipe::~FfmpegPipe() {
    if (pipe_ >= 0) ::close(pipe_);
    if (pid_ > 0) {
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    std::error_code ec;
    if (pid_ != 0) fs::remove(partial_, ec);
}

void FfmpegPipe::start(const std::vector<std::string>& input, const std::vector<std::string>& encoding) {
    std::vector<std::string> args = {"ffmpeg", "-nostdin", "-loglevel", "error", "-y"};
    args.insert(args.end(), input.begin(), input.end());
    args.insert(args.end(), {"-i", "-"});
    args.insert(args.end(), encoding.begin(), encoding.end());
    args.push_back(partial_.string());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Close-on-exec: another encoder started later must not hold this
    // one's pipe open, or this one would never see its input end.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error(std::string("cannot start ffmpeg: ") + std::strerror(errno));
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
        ::execvp("ffmpeg", argv.data());
        ::_exit(127);
    }
    ::close(fds[0]);
    pipe_ = fds[1];
    // A frame or so in the pipe at once (the system may allow less).
    ::fcntl(pipe_, F_SETPIPE_SZ, 1 << 20);
}

void FfmpegPipe::write(const void* data, std::size_t size) {
    const auto* at = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(pipe_, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // ffmpeg has gone: its exit says why.
            const int error = errno;
            ::close(pipe_);
            pipe_ = -1;
            int status = 0;
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            pid_ = -2;
            std::error_code ec;
            fs::remove(partial_, ec);
            throw std::runtime_error(failure(status, error));
        }
        at += n;
        size -= static_cast<std::size_t>(n);
    }
}

std::string FfmpegPipe::failure(int status, int write_error) const {
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        return "cannot write " + path_.filename().string() + ": ffmpeg is not installed (scripts/bootstrap installs it)";
    if (write_error != 0 && !(WIFEXITED(status) && WEXITSTATUS(status) != 0))
        return "cannot write " + path_.string() + ": ffmpeg stopped (" + std::strerror(write_error) + ")";
    return "cannot write " + path_.string() + ": ffmpeg failed (a full disk?)";
}

void FfmpegPipe::finish() {
    if (pid_ <= 0) return;
    ::close(pipe_);
    pipe_ = -1;
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -2;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::error_code ec;
        fs::remove(partial_, ec);
        throw std::runtime_error(failure(status, 0));
    }
    std::error_code ec;
    fs::rename(partial_, path_, ec);
    if (ec) throw std::runtime_error("cannot write " + path_.string() + ": " + ec.message());
    pid_ = 0;
}

namespace {

// BGRA rows (cairo's opaque ARGB32 on this little-endian machine) into
// planar YUV 4:2:0 as the encoder stores it, from the frame's row
// `first_row` (even) on: BT.601 at studio range, the colour of each 2 x 2
// block its pixels' mean. Done here, the pipe carries 1.5 bytes a pixel
// instead of 4, and ffmpeg has no conversion to make. `rows` is even and
// `width` the frame's (even, at most the source's).
void to_yuv420(const unsigned char* data, int stride, int width, int rows, int frame_height, int first_row,
               std::vector<unsigned char>& out) {
    const std::size_t luma = static_cast<std::size_t>(width) * frame_height;
    const int cw = width / 2;
    unsigned char* y_plane = out.data();
    unsigned char* u_plane = y_plane + luma;
    unsigned char* v_plane = u_plane + luma / 4;
    for (int y = 0; y < rows; ++y) {
        const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        unsigned char* to = y_plane + static_cast<std::size_t>(first_row + y) * width;
        for (int x = 0; x < width; ++x) {
            const int b = row[4 * x], g = row[4 * x + 1], r = row[4 * x + 2];
            to[x] = static_cast<unsigned char>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
        }
    }
    for (int y = 0; y < rows / 2; ++y) {
        const unsigned char* top = data + static_cast<std::ptrdiff_t>(2 * y) * stride;
        const unsigned char* bottom = top + stride;
        const std::size_t at = static_cast<std::size_t>(first_row / 2 + y) * cw;
        for (int x = 0; x < cw; ++x) {
            const unsigned char* a = top + 8 * x;
            const unsigned char* c = bottom + 8 * x;
            const int b = a[0] + a[4] + c[0] + c[4], g = a[1] + a[5] + c[1] + c[5], r = a[2] + a[6] + c[2] + c[6];
            // The sums are four times the mean: shifted by 10, not 8.
            u_plane[at + x] = static_cast<unsigned char>(((-38 * r - 74 * g + 112 * b + 512) >> 10) + 128);
            v_plane[at + x] = static_cast<unsigned char>(((112 * r - 94 * g - 18 * b + 512) >> 10) + 128);
        }
    }
}

void convert(const render::Image& image, int width, int rows, int frame_height, int first_row, std::vector<unsigned char>& out) {
    cairo_surface_flush(image.surface());
    to_yuv420(cairo_image_surface_get_data(image.surface()), cairo_image_surface_get_stride(image.surface()), width, rows,
              frame_height, first_row, out);
}

}  // namespace

WindowVideo::WindowVideo(fs::path path, double frames_per_second, const PanelWindow& window)
    : encoder_(std::move(path)), fps_(frames_per_second), window_(window) {}

render::Image WindowVideo::picture(render::Compositor& compositor, const InstalledPanel& panel) {
    scratch_.clear();
    for (const PlacedGauge& g : panel.gauges)
        if (g.window == &window_) render::append_signature(scratch_, *g.instance);
    if (drawn_ && scratch_ == shown_) return {};
    shown_.swap(scratch_);
    drawn_ = true;
    return compositor.draw_window(panel, window_, render::Lighting::day);
}

void WindowVideo::start(int picture_width, int picture_height) {
    // Even sizes: the encoder's colour format halves both; an odd last
    // column or row of the window is left out.
    width_ = std::max(2, picture_width / 2 * 2);
    height_ = bar_height + std::max(2, picture_height / 2 * 2);
    frame_buffer_.assign(static_cast<std::size_t>(width_) * height_ * 3 / 2, 0);
    // Flat instrument pictures: the animation tuning keeps their edges and
    // large still areas; a fast preset, since most of a frame repeats.
    encoder_.start({"-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", std::to_string(width_) + "x" + std::to_string(height_), "-r",
                    number_text(fps_)},
                   {"-an", "-c:v", "libx264", "-preset", "ultrafast", "-tune", "animation", "-crf", "24", "-threads", "2", "-movflags",
                    "+faststart", "-f", "mp4"});
}

void WindowVideo::add(render::Image picture, const std::string& caption) {
    if (!encoder_.started()) {
        if (!picture) throw std::logic_error("a window's first video frame needs its picture");
        start(picture.width(), picture.height());
    }
    if (picture) {
        if (picture.width() < width_ || picture.height() < height_ - bar_height)
            throw std::logic_error("video frames of different sizes");
        convert(picture, width_, height_ - bar_height, height_, bar_height, frame_buffer_);
    }
    if (caption != caption_ || frames_ == 0) {
        caption_ = caption;
        render::Image bar(width_, bar_height);
        cairo_t* cr = cairo_create(bar.surface());
        cairo_set_source_rgb(cr, 0.08, 0.08, 0.09);
        cairo_paint(cr);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, 15);
        cairo_set_source_rgb(cr, 1, 0.85, 0.4);
        cairo_move_to(cr, 8, 20);
        cairo_show_text(cr, caption.c_str());
        const cairo_status_t status = cairo_status(cr);
        cairo_destroy(cr);
        if (status != CAIRO_STATUS_SUCCESS)
            throw std::runtime_error(std::string("drawing a video frame: ") + cairo_status_to_string(status));
        convert(bar, width_, bar_height, height_, 0, frame_buffer_);
    }
    encoder_.write(frame_buffer_.data(), frame_buffer_.size());
    ++frames_;
}

}  // namespace gaugebench
