#include "video.h"

#include <cairo.h>
#include <fcntl.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "bench/format.h"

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

void FfmpegPipe::start(const std::vector<std::string>& input, const std::vector<std::string>& encoding,
                       std::size_t frame_size) {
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
    frame_size_ = frame_size;
    constexpr std::size_t most = 1 << 20;
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    if (frame_size == 0) {
        // A frame or so in the pipe at once (the system may allow less).
        ::fcntl(pipe_, F_SETPIPE_SZ, static_cast<int>(most));
        return;
    }
    // Frames pass by reference when the pipe holds no more pages than a
    // frame covers (each page of a frame takes a place in the pipe of its
    // own): as large a pipe as that allows, up to a megabyte.
    const std::size_t frame_pages = (frame_size + page - 1) / page;
    std::size_t pages = 1;
    while (pages * 2 <= frame_pages && pages * 2 * page <= most) pages *= 2;
    ::fcntl(pipe_, F_SETPIPE_SZ, static_cast<int>(pages * page));
    const int holds = ::fcntl(pipe_, F_GETPIPE_SZ);
    by_reference_ = holds > 0 && static_cast<std::size_t>(holds) / page <= frame_pages;
}

void FfmpegPipe::pass_frame(const void* data) { send(data, frame_size_, by_reference_); }

void FfmpegPipe::write(const void* data, std::size_t size) { send(data, size, false); }

void FfmpegPipe::send(const void* data, std::size_t size, bool by_reference) {
    const auto* at = static_cast<const unsigned char*>(data);
    while (size > 0) {
        ssize_t n;
        if (by_reference) {
            iovec pages{const_cast<unsigned char*>(at), size};
            n = ::vmsplice(pipe_, &pages, 1, 0);
            // A system without it: copied from here on.
            if (n < 0 && (errno == ENOSYS || errno == EINVAL)) {
                by_reference = by_reference_ = false;
                continue;
            }
        } else {
            n = ::write(pipe_, at, size);
        }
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

// A rectangle of BGRA pixels (cairo's opaque ARGB32 on this little-endian
// machine) into planar YUV 4:2:0 as the encoder stores it, at (x, y) of a
// frame `frame_width` wide and `frame_height` high: BT.601 at studio range,
// the colour of each 2 x 2 block its pixels' mean. Done here, the pipe
// carries 1.5 bytes a pixel instead of 4, and ffmpeg has no conversion to
// make. x, y, width and height are even and within the frame.
void to_yuv420(const unsigned char* data, std::ptrdiff_t stride, int x, int y, int width, int height, int frame_width,
               int frame_height, unsigned char* out) {
    const std::size_t luma = static_cast<std::size_t>(frame_width) * frame_height;
    const int cw = frame_width / 2;
    unsigned char* y_plane = out;
    unsigned char* u_plane = y_plane + luma;
    unsigned char* v_plane = u_plane + luma / 4;
    for (int row = 0; row < height; ++row) {
        const unsigned char* from = data + row * stride;
        unsigned char* to = y_plane + static_cast<std::size_t>(y + row) * frame_width + x;
        for (int i = 0; i < width; ++i) {
            const int b = from[4 * i], g = from[4 * i + 1], r = from[4 * i + 2];
            to[i] = static_cast<unsigned char>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
        }
    }
    for (int row = 0; row < height / 2; ++row) {
        const unsigned char* top = data + 2 * row * stride;
        const unsigned char* bottom = top + stride;
        const std::size_t at = static_cast<std::size_t>(y / 2 + row) * cw + x / 2;
        for (int i = 0; i < width / 2; ++i) {
            const unsigned char* a = top + 8 * i;
            const unsigned char* c = bottom + 8 * i;
            const int b = a[0] + a[4] + c[0] + c[4], g = a[1] + a[5] + c[1] + c[5], r = a[2] + a[6] + c[2] + c[6];
            // The sums are four times the mean: shifted by 10, not 8.
            u_plane[at + i] = static_cast<unsigned char>(((-38 * r - 74 * g + 112 * b + 512) >> 10) + 128);
            v_plane[at + i] = static_cast<unsigned char>(((112 * r - 94 * g - 18 * b + 512) >> 10) + 128);
        }
    }
}

// The frame's size for a picture: even (an odd last column or row of the
// window is left out), and at least 2 x 2.
int even_side(int picture_side) { return std::max(2, picture_side / 2 * 2); }

}  // namespace

WindowChanges changes_of(const render::Image& picture, const std::vector<render::Area>& areas) {
    WindowChanges out;
    out.width = picture.width();
    out.height = picture.height();
    const int frame_width = even_side(out.width), frame_height = even_side(out.height);
    cairo_surface_flush(picture.surface());
    const unsigned char* data = cairo_image_surface_get_data(picture.surface());
    const int stride = cairo_image_surface_get_stride(picture.surface());
    for (const render::Area& a : areas) {
        const int x0 = std::max(0, a.x / 2 * 2), y0 = std::max(0, a.y / 2 * 2);
        const int x1 = std::min(frame_width, (a.x + a.width + 1) / 2 * 2),
                  y1 = std::min(frame_height, (a.y + a.height + 1) / 2 * 2);
        if (x1 <= x0 || y1 <= y0) continue;
        out.areas.push_back({x0, y0, x1 - x0, y1 - y0});
        // A frame larger than the picture (a window 1 pixel wide or high)
        // repeats its last column and row.
        const int copied = std::min(x1, out.width) - x0;
        for (int y = y0; y < y1; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(
                data + static_cast<std::ptrdiff_t>(std::min(y, out.height - 1)) * stride);
            out.pixels.insert(out.pixels.end(), row + x0, row + x0 + copied);
            out.pixels.insert(out.pixels.end(), static_cast<std::size_t>(x1 - x0 - copied), row[out.width - 1]);
        }
    }
    return out;
}

// --- the frame -------------------------------------------------------------------

void VideoFrame::Free::operator()(unsigned char* p) const { std::free(p); }

VideoFrame::VideoFrame(int picture_width, int picture_height)
    : width_(even_side(picture_width)),
      height_(bar_height + even_side(picture_height)),
      size_(static_cast<std::size_t>(width_) * height_ * 3 / 2),
      bar_(width_, bar_height) {
    // Page-aligned, so that the encoder's pipe can take the pages themselves.
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    for (auto& buffer : buffers_) {
        void* p = nullptr;
        if (::posix_memalign(&p, page, size_) != 0) throw std::bad_alloc();
        buffer.reset(static_cast<unsigned char*>(p));
        std::memset(p, 0, size_);
    }
}

void VideoFrame::convert(const unsigned char* pixels, std::ptrdiff_t stride, const render::Area& at) {
    to_yuv420(pixels, stride, at.x, at.y, at.width, at.height, width_, height_, buffers_[current_].get());
    last_changed_.push_back(at);
}

void VideoFrame::next(const WindowChanges& changes, const std::string& caption) {
    if (even_side(changes.width) != width_ || bar_height + even_side(changes.height) != height_)
        throw std::logic_error("video frames of different sizes");
    // The other buffer holds the frame before the last one: brought up to
    // the last where that one changed, it becomes the current one.
    const unsigned char* last = buffers_[current_].get();
    current_ = 1 - current_;
    unsigned char* frame = buffers_[current_].get();
    const std::size_t luma = static_cast<std::size_t>(width_) * height_;
    for (const render::Area& a : last_changed_) {
        for (int y = a.y; y < a.y + a.height; ++y) {
            const std::size_t at = static_cast<std::size_t>(y) * width_ + a.x;
            std::memcpy(frame + at, last + at, static_cast<std::size_t>(a.width));
        }
        for (int y = a.y / 2; y < (a.y + a.height) / 2; ++y)
            for (const std::size_t plane : {luma, luma + luma / 4}) {
                const std::size_t at = plane + static_cast<std::size_t>(y) * (width_ / 2) + a.x / 2;
                std::memcpy(frame + at, last + at, static_cast<std::size_t>(a.width / 2));
            }
    }
    last_changed_.clear();
    const std::uint32_t* pixels = changes.pixels.data();
    for (const render::Area& a : changes.areas) {
        convert(reinterpret_cast<const unsigned char*>(pixels), static_cast<std::ptrdiff_t>(a.width) * 4,
                {a.x, bar_height + a.y, a.width, a.height});
        pixels += static_cast<std::size_t>(a.width) * a.height;
    }
    if (captioned_ && caption == caption_) return;
    cairo_t* cr = cairo_create(bar_.surface());
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 15);
    // The bar again only as far as the longer of the two captions reaches
    // (its ink, with a pixel to spare for the smoothing), whole at first.
    cairo_text_extents_t ink;
    cairo_text_extents(cr, caption.c_str(), &ink);
    const int reach = static_cast<int>(std::ceil(caption_left + std::max(0.0, ink.x_bearing + ink.width))) + 2;
    const int painted = captioned_ ? std::min(width_, (std::max(reach, caption_reach_) + 1) / 2 * 2) : width_;
    caption_reach_ = reach;
    caption_ = caption;
    captioned_ = true;
    cairo_rectangle(cr, 0, 0, painted, bar_height);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 0.08, 0.08, 0.09);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 1, 0.85, 0.4);
    cairo_move_to(cr, caption_left, 20);
    cairo_show_text(cr, caption.c_str());
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(std::string("drawing a video frame: ") + cairo_status_to_string(status));
    cairo_surface_flush(bar_.surface());
    convert(cairo_image_surface_get_data(bar_.surface()), cairo_image_surface_get_stride(bar_.surface()),
            {0, 0, painted, bar_height});
}

// --- the video -------------------------------------------------------------------

WindowVideo::WindowVideo(fs::path path, double frames_per_second, const PanelWindow& window)
    : encoder_(std::move(path)), fps_(frames_per_second), window_(window) {}

WindowChanges WindowVideo::changes(render::Compositor& compositor, const InstalledPanel& panel) {
    compositor.update_window(panel, window_, render::Lighting::day, kept_);
    return changes_of(kept_.picture(), kept_.changed());
}

const std::vector<std::string>& WindowVideo::encoding() {
    // A fixed quantiser spares x264 the look-ahead its rate control makes
    // of every frame, most of its time on pictures this still; at 16 the
    // markings' edges and lettering read as in the pictures (55 to 58 dB). No B-frames (the animation
    // tuning would add two): they cost a third more for a few per cent of
    // the file. One thread: a panel has an encoder a window, and the panels
    // fly side by side.
    static const std::vector<std::string> settings = {"-an",        "-c:v", "libx264",  "-preset", "ultrafast",
                                                      "-qp",        "16",   "-threads", "1",       "-movflags",
                                                      "+faststart", "-f",   "mp4"};
    return settings;
}

void WindowVideo::add(const WindowChanges& changes, const std::string& caption) {
    if (!frame_) {
        if (changes.empty()) throw std::logic_error("a window's first video frame needs its picture");
        frame_ = std::make_unique<VideoFrame>(changes.width, changes.height);
        encoder_.start(
            {"-f", "rawvideo", "-pix_fmt", "yuv420p", "-s",
             std::to_string(frame_->width()) + "x" + std::to_string(frame_->height()), "-r", number_text(fps_)},
            encoding(), frame_->size());
    }
    frame_->next(changes, caption);
    encoder_.pass_frame(frame_->data());
    ++frames_;
}

}  // namespace gaugebench
