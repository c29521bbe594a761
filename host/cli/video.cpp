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

render::Image panel_frame(render::Compositor& compositor, const InstalledPanel& panel,
                          const std::vector<const PanelWindow*>& windows, const std::string& caption, int max_width) {
    std::vector<render::Image> pictures;
    int width = 0, height = 0;
    const int gap = 4, bar = 28;
    for (const PanelWindow* w : windows) {
        pictures.push_back(compositor.draw_window(panel, *w, render::Lighting::day));
        width += pictures.back().width() + (pictures.size() > 1 ? gap : 0);
        height = std::max(height, pictures.back().height());
    }
    const double scale = width > max_width ? static_cast<double>(max_width) / width : 1.0;
    // Even sizes: the encoder's colour format halves both.
    const int out_w = std::max(2, static_cast<int>(width * scale) / 2 * 2);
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
        const int full_width = p.width();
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
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(std::string("drawing a video frame: ") + cairo_status_to_string(status));
    return frame;
}

VideoWriter::VideoWriter(fs::path path, double frames_per_second)
    : path_(std::move(path)), partial_(path_.parent_path() / (path_.stem().string() + ".partial-" + std::to_string(::getpid()) + path_.extension().string())),
      fps_(frames_per_second) {}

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
        // Cairo's ARGB32 is BGRA in memory on this little-endian machine.
        ::execlp("ffmpeg", "ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "bgra", "-s",
                 size.c_str(), "-r", rate.c_str(), "-i", "-", "-an", "-c:v", "libx264", "-preset", "veryfast", "-crf", "26",
                 "-pix_fmt", "yuv420p", "-movflags", "+faststart", "-f", "mp4", out.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[0]);
    pipe_ = fds[1];
}

void VideoWriter::add(const render::Image& frame) {
    if (pid_ < 0) start(frame.width(), frame.height());
    if (frame.width() != width_ || frame.height() != height_) throw std::logic_error("video frames of different sizes");
    cairo_surface_flush(frame.surface());
    const unsigned char* data = cairo_image_surface_get_data(frame.surface());
    const int stride = cairo_image_surface_get_stride(frame.surface());
    for (int y = 0; y < height_; ++y) {
        const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        std::size_t left = static_cast<std::size_t>(width_) * 4;
        while (left > 0) {
            const ssize_t n = ::write(pipe_, row, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) throw std::runtime_error("cannot write " + path_.string() + ": ffmpeg stopped (" + std::strerror(errno) + ")");
            row += n;
            left -= static_cast<std::size_t>(n);
        }
    }
    ++frames_;
}

void VideoWriter::finish() {
    if (pid_ < 0) return;
    ::close(pipe_);
    pipe_ = -1;
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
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
