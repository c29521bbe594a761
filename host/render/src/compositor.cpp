#include "bench/render/compositor.h"

#include <cairo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <pixman.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <stdexcept>

#include "bench/records.h"
#include "bench/render/png.h"
#include "bench/render/text.h"

namespace fs = std::filesystem;

namespace bench::render {

namespace {

constexpr double radians_per_degree = 3.14159265358979323846 / 180.0;
constexpr int largest_bitmap_side = 16384;
// A panel background file is read whole; none the bench draws is larger
// than this (8192 x 2048 pixels of 24 bits, say).
constexpr long long largest_background_bytes = 64ll << 20;

struct Tint {
    double r, g, b;
};
// The cabin at night: a faint blue-grey of what is painted.
constexpr Tint night_dimmed{0.16, 0.17, 0.22};
// The panel lights: a warm, reddish glow of the luminous paint.
constexpr Tint night_panel_lit{0.92, 0.62, 0.45};
// A luminous picture at night: its markings (light paint) glow, while the
// surface they are painted on (dark faces, grey plates, the panel's own
// paint) stays as dark as the unlit cockpit. Between these two brightnesses
// of what is painted a pixel goes over from dimmed to glowing.
constexpr double luminous_paint_from = 0.40;
constexpr double luminous_paint_full = 0.75;

// How much of a luminous picture's pixel glows at night, 0 to 1, by the
// brightness of its paint.
double glow_of(std::uint32_t rgb) {
    const double brightness =
        (0.299 * ((rgb >> 16) & 0xFF) + 0.587 * ((rgb >> 8) & 0xFF) + 0.114 * (rgb & 0xFF)) / 255.0;
    const double t = std::clamp((brightness - luminous_paint_from) / (luminous_paint_full - luminous_paint_from), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}
constexpr std::uint32_t window_without_background = 0x202020;

Light light_of(Lighting lighting, std::uint32_t flags) {
    if (lighting == Lighting::day || (flags & IMAGE_USE_BRIGHT) != 0) return Light::as_painted;
    return (flags & IMAGE_USE_LUMINOUS) != 0 ? Light::panel_lit : Light::dimmed;
}

std::uint32_t read32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t read16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

void check(cairo_status_t status, const char* what) {
    if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error(std::string(what) + ": " + cairo_status_to_string(status));
}

// Every cairo object the compositor makes is owned, so that a step that
// throws (a bitmap that does not decode, a background that cannot be read)
// hands back its context, its groups and their surfaces.
struct ContextRelease {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
struct PatternRelease {
    void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
using Context = std::unique_ptr<cairo_t, ContextRelease>;
using Pattern = std::unique_ptr<cairo_pattern_t, PatternRelease>;

Context context_on(cairo_surface_t* surface) { return Context(cairo_create(surface)); }

// cairo_save for one scope; the matching restore on every way out.
class SavedState {
public:
    explicit SavedState(cairo_t* cr) : cr_(cr) { cairo_save(cr_); }
    ~SavedState() { cairo_restore(cr_); }
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;

private:
    cairo_t* cr_;
};

// What is drawn inside a push_group, owned from its pop.
Pattern pop_group(cairo_t* cr) { return Pattern(cairo_pop_group(cr)); }

// A copy of an opaque bitmap for one use: transparent where pure black
// (image flag 0x1), a mask that is opaque exactly where pure black, and
// tinted for the light.
Image derive(const Image& source, bool transparent_black, bool mask, Light light) {
    const int w = source.width(), h = source.height();
    Image out(w, h);
    // The source is a decoded bitmap, which no cairo drawing has touched.
    cairo_surface_flush(out.surface());
    const unsigned char* in = cairo_image_surface_get_data(source.surface());
    unsigned char* dst = cairo_image_surface_get_data(out.surface());
    const int in_stride = cairo_image_surface_get_stride(source.surface());
    const int out_stride = cairo_image_surface_get_stride(out.surface());
    const Tint tint = light == Light::dimmed ? night_dimmed : light == Light::panel_lit ? night_panel_lit : Tint{1, 1, 1};
    for (int y = 0; y < h; ++y) {
        const auto* src_row = reinterpret_cast<const std::uint32_t*>(in + y * in_stride);
        auto* dst_row = reinterpret_cast<std::uint32_t*>(dst + y * out_stride);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = src_row[x];
            const bool black = (p & 0xFFFFFF) == 0;
            if (mask) {
                dst_row[x] = black ? 0xFF000000u : 0;
                continue;
            }
            if (transparent_black && black) {
                dst_row[x] = 0;
                continue;
            }
            Tint t = tint;
            if (light == Light::panel_lit) {
                const double glow = glow_of(p);
                t = {night_dimmed.r + (night_panel_lit.r - night_dimmed.r) * glow,
                     night_dimmed.g + (night_panel_lit.g - night_dimmed.g) * glow,
                     night_dimmed.b + (night_panel_lit.b - night_dimmed.b) * glow};
            }
            const auto r = static_cast<std::uint32_t>(((p >> 16) & 0xFF) * t.r + 0.5);
            const auto g = static_cast<std::uint32_t>(((p >> 8) & 0xFF) * t.g + 0.5);
            const auto b = static_cast<std::uint32_t>((p & 0xFF) * t.b + 0.5);
            dst_row[x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    }
    cairo_surface_mark_dirty(out.surface());
    return out;
}

// Every pixel of a picture made transparent, as a new picture is. Cleared
// by cairo, which then knows it clear as it knows a new picture, and paints
// over it as over a new one (the first paint onto a clear picture is a copy).
void clear(const Image& picture) {
    Context cr = context_on(picture.surface());
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr.get());
}

void paint_surface(cairo_t* cr, cairo_surface_t* s, double x, double y, cairo_filter_t filter) {
    cairo_set_source_surface(cr, s, x, y);
    cairo_pattern_set_filter(cairo_get_source(cr), filter);
    cairo_paint(cr);
}

// --- a turned bitmap without smoothing ----------------------------------------
//
// A needle or a card turned by any angle and sampled from its nearest pixel
// is painted here pixel for pixel as cairo paints it, but only along the
// rows of the turned bitmap, where cairo's pixman goes over every pixel of
// the box around it. Each step is the one cairo and pixman take: the
// inverse of the drawing's matrix as cairo keeps it, the box it paints,
// pixman's 16.16 transform of that matrix (with cairo's choice of a whole
// pixel offset and its correction about the box's centre), the sample
// point of each pixel's centre stepped along the row, its pixel, and the
// OVER of premultiplied colours.

// A double in 16.16, rounded as cairo rounds it (to nearest, ties to even).
pixman_fixed_t fixed_16_16(double d) {
    union {
        double d;
        std::int32_t i[2];
    } u;
    u.d = d + 103079215104.0;  // 1.5 * 2^36: the 16.16 value lands in the low word
    return u.i[0];
}

bool has_unity_scale(const cairo_matrix_t& m) {
    constexpr double epsilon = 1.0 / 256;
    const double det = m.xx * m.yy - m.xy * m.yx;
    if (std::fabs(det * det - 1.0) < epsilon) {
        if (std::fabs(m.xy) < epsilon && std::fabs(m.yx) < epsilon) return true;
        if (std::fabs(m.xx) < epsilon && std::fabs(m.yy) < epsilon) return true;
    }
    return false;
}

// The bounding box of a rectangle under a matrix, as cairo takes it.
void bounding_box(const cairo_matrix_t& m, double& x1, double& y1, double& x2, double& y2) {
    double qx[4] = {x1, x2, x1, x2}, qy[4] = {y1, y1, y2, y2};
    for (int i = 0; i < 4; ++i) cairo_matrix_transform_point(&m, &qx[i], &qy[i]);
    x1 = x2 = qx[0];
    y1 = y2 = qy[0];
    for (int i = 1; i < 4; ++i) {
        x1 = std::min(x1, qx[i]);
        x2 = std::max(x2, qx[i]);
        y1 = std::min(y1, qy[i]);
        y2 = std::max(y2, qy[i]);
    }
}

// pixman's transform of cairo's pattern matrix `m` (device to bitmap),
// with the whole pixel offset cairo takes out of it, for a paint over the
// box centred on (xc, yc).
void pixman_transform_of(cairo_matrix_t m, double xc, double yc, pixman_transform_t& out, int& x_offset, int& y_offset) {
    x_offset = y_offset = 0;
    if (m.x0 != 0.0 || m.y0 != 0.0) {
        // The offset that leaves the smallest translation in the transform.
        double tx = m.x0, ty = m.y0, norm = std::max(std::fabs(tx), std::fabs(ty));
        for (int i = -1; i < 2; i += 2)
            for (int j = -1; j < 2; j += 2) {
                double den = (m.xx + i) * (m.yy + j) - m.xy * m.yx;
                if (std::fabs(den) < std::numeric_limits<double>::epsilon()) continue;
                double x = m.xy * m.y0 - (m.yy + j) * m.x0;
                double y = m.yx * m.x0 - (m.xx + i) * m.y0;
                den = 1 / den;
                x *= den;
                y *= den;
                const double new_norm = std::max(std::fabs(x), std::fabs(y));
                if (norm > new_norm) {
                    norm = new_norm;
                    tx = x;
                    ty = y;
                }
            }
        tx = std::floor(tx);
        ty = std::floor(ty);
        x_offset = static_cast<int>(-tx);
        y_offset = static_cast<int>(-ty);
        cairo_matrix_translate(&m, tx, ty);
    }
    out = {{{fixed_16_16(m.xx), fixed_16_16(m.xy), fixed_16_16(m.x0)},
            {fixed_16_16(m.yx), fixed_16_16(m.yy), fixed_16_16(m.y0)},
            {0, 0, pixman_fixed_1}}};
    if (has_unity_scale(m)) return;
    cairo_matrix_t inverse = m;
    if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) return;
    // pixman's rounded matrix agrees with cairo's at the box's centre.
    for (int i = 0; i < 5; ++i) {
        pixman_vector_t v{{fixed_16_16(xc), fixed_16_16(yc), pixman_fixed_1}};
        if (!pixman_transform_point_3d(&out, &v)) return;
        double x = pixman_fixed_to_double(v.vector[0]), y = pixman_fixed_to_double(v.vector[1]);
        cairo_matrix_transform_point(&inverse, &x, &y);
        x -= xc;
        y -= yc;
        cairo_matrix_transform_distance(&m, &x, &y);
        const pixman_fixed_t dx = fixed_16_16(x), dy = fixed_16_16(y);
        out.matrix[0][2] -= dx;
        out.matrix[1][2] -= dy;
        if (dx == 0 && dy == 0) return;
    }
}

// `source` painted OVER `target` (no clip, no transform of its own) under
// translate(x, y), rotate(turn_deg) with its pixel (pivot_x, pivot_y) at
// the origin, from the nearest pixel; false (nothing painted) where the
// numbers go beyond what pixman's 16.16 holds, for cairo to paint.
bool paint_turned_nearest(cairo_surface_t* target, cairo_surface_t* source, double x, double y, double turn_deg,
                          double pivot_x, double pivot_y) {
    // The matrices as cairo keeps them: the inverse of the drawing's, and
    // the pattern's (device space to the bitmap's pixels).
    cairo_matrix_t inverse, step, pattern;
    cairo_matrix_init_identity(&inverse);
    cairo_matrix_init_translate(&step, -x, -y);
    cairo_matrix_multiply(&inverse, &inverse, &step);
    cairo_matrix_init_rotate(&step, -(turn_deg * radians_per_degree));
    cairo_matrix_multiply(&inverse, &inverse, &step);
    cairo_matrix_init_translate(&step, pivot_x, pivot_y);
    cairo_matrix_multiply(&pattern, &inverse, &step);

    const int sw = cairo_image_surface_get_width(source), sh = cairo_image_surface_get_height(source);
    const int tw = cairo_image_surface_get_width(target), th = cairo_image_surface_get_height(target);
    // The box painted: the bitmap's under the drawing's matrix, in whole
    // pixels, within the target.
    cairo_matrix_t to_device = pattern;
    if (cairo_matrix_invert(&to_device) != CAIRO_STATUS_SUCCESS) return false;
    double x1 = 0, y1 = 0, x2 = sw, y2 = sh;
    bounding_box(to_device, x1, y1, x2, y2);
    const double bound = 1 << 20;
    if (!(std::fabs(x1) < bound && std::fabs(y1) < bound && std::fabs(x2) < bound && std::fabs(y2) < bound)) return false;
    int bx1 = static_cast<int>(std::floor(x1)), by1 = static_cast<int>(std::floor(y1));
    int bx2 = static_cast<int>(std::ceil(x2)), by2 = static_cast<int>(std::ceil(y2));
    bx1 = std::max(bx1, 0);
    by1 = std::max(by1, 0);
    bx2 = std::min(bx2, tw);
    by2 = std::min(by2, th);
    if (bx1 >= bx2 || by1 >= by2) return true;
    if (std::fabs(pattern.x0) > 30000 || std::fabs(pattern.y0) > 30000) return false;

    pixman_transform_t t;
    int ix = 0, iy = 0;
    pixman_transform_of(pattern, bx1 + (bx2 - bx1) / 2., by1 + (by2 - by1) / 2., t, ix, iy);

    cairo_surface_flush(target);
    cairo_surface_flush(source);
    const unsigned char* src = cairo_image_surface_get_data(source);
    unsigned char* dst = cairo_image_surface_get_data(target);
    const int src_stride = cairo_image_surface_get_stride(source), dst_stride = cairo_image_surface_get_stride(target);
    // A turned walk crosses the bitmap's rows, where reading ahead does not
    // follow: its rows are read in once in their order first.
    {
        std::uint32_t sum = 0;
        const std::size_t bytes = static_cast<std::size_t>(src_stride) * sh;
        for (std::size_t i = 0; i < bytes; i += 64) sum += src[i];
        volatile std::uint32_t read = sum;
        (void)read;
    }
    const pixman_fixed_t ux = t.matrix[0][0], uy = t.matrix[1][0];
    // A sample at 16.16 (fx, fy) takes the pixel ((fx - e) >> 16, (fy - e) >> 16):
    // inside the bitmap for fx in [1, sw << 16] and fy in [1, sh << 16].
    const std::int64_t fx_last = static_cast<std::int64_t>(sw) << 16, fy_last = static_cast<std::int64_t>(sh) << 16;
    // The steps k >= 0 along a row for which `from + k * by` lies in [1, last].
    auto steps_within = [](std::int64_t from, std::int64_t by, std::int64_t last, std::int64_t n, std::int64_t& k0,
                           std::int64_t& k1) {
        if (by == 0) {
            if (from < 1 || from > last) k1 = -1;
            return;
        }
        // k with from + k * by >= 1 and <= last, by exact integer bounds.
        auto ceil_div = [](std::int64_t a, std::int64_t b) {
            const std::int64_t q = a / b;
            return q + ((a % b != 0) && ((a < 0) == (b < 0)) ? 1 : 0);
        };
        auto floor_div = [](std::int64_t a, std::int64_t b) {
            const std::int64_t q = a / b;
            return q - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
        };
        std::int64_t lo, hi;
        if (by > 0) {
            lo = ceil_div(1 - from, by);
            hi = floor_div(last - from, by);
        } else {
            lo = ceil_div(last - from, by);
            hi = floor_div(1 - from, by);
        }
        k0 = std::max(k0, lo);
        k1 = std::min(k1, std::min(hi, n - 1));
    };
    for (int row = by1; row < by2; ++row) {
        pixman_vector_t v{{pixman_int_to_fixed(bx1 + ix) + pixman_fixed_1 / 2, pixman_int_to_fixed(row + iy) + pixman_fixed_1 / 2,
                           pixman_fixed_1}};
        if (!pixman_transform_point_3d(&t, &v)) return false;
        std::int64_t k0 = 0, k1 = bx2 - bx1 - 1;
        steps_within(v.vector[0], ux, fx_last, bx2 - bx1, k0, k1);
        steps_within(v.vector[1], uy, fy_last, bx2 - bx1, k0, k1);
        if (k0 > k1) continue;
        auto* out = reinterpret_cast<std::uint32_t*>(dst + static_cast<std::ptrdiff_t>(row) * dst_stride) + bx1;
        pixman_fixed_t fx = static_cast<pixman_fixed_t>(v.vector[0] + k0 * ux);
        pixman_fixed_t fy = static_cast<pixman_fixed_t>(v.vector[1] + k0 * uy);
        for (std::int64_t k = k0; k <= k1; ++k, fx += ux, fy += uy) {
            const int sx = (fx - pixman_fixed_e) >> 16, sy = (fy - pixman_fixed_e) >> 16;
            const std::uint32_t s =
                reinterpret_cast<const std::uint32_t*>(src + static_cast<std::ptrdiff_t>(sy) * src_stride)[sx];
            const std::uint32_t sa = s >> 24;
            if (sa == 0xFF) {
                out[k] = s;
            } else if (s != 0) {
                // d = s + d * (255 - sa) / 255 per channel, rounded and
                // saturated as pixman's OVER is.
                const std::uint32_t ia = 255 - sa, d = out[k];
                std::uint32_t rb = (d & 0xFF00FF) * ia + 0x800080;
                rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
                std::uint32_t ag = ((d >> 8) & 0xFF00FF) * ia + 0x800080;
                ag = ((ag + ((ag >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
                rb += s & 0xFF00FF;
                ag += (s >> 8) & 0xFF00FF;
                rb |= 0x1000100 - ((rb >> 8) & 0xFF00FF);
                ag |= 0x1000100 - ((ag >> 8) & 0xFF00FF);
                out[k] = (rb & 0xFF00FF) | (ag & 0xFF00FF) << 8;
            }
        }
    }
    cairo_surface_mark_dirty_rectangle(target, bx1, by1, bx2 - bx1, by2 - by1);
    return true;
}

// Whether `cr` paints straight onto its image: no transform, no group.
bool untransformed(cairo_t* cr) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_surface_t* target = cairo_get_target(cr);
    return m.xx == 1 && m.yx == 0 && m.xy == 0 && m.yy == 1 && m.x0 == 0 && m.y0 == 0 &&
           cairo_get_group_target(cr) == target && cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE &&
           cairo_image_surface_get_format(target) == CAIRO_FORMAT_ARGB32;
}

double fraction_between(double value, double minimum, double maximum) {
    if (!(maximum != minimum) || !std::isfinite(value)) return 0;
    return std::clamp((value - minimum) / (maximum - minimum), 0.0, 1.0);
}

double finite_or(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

// Cairo works in 24.8 fixed point: coordinates beyond a few million units
// overflow it, and it reports that as running out of memory. No picture
// the bench draws is larger than largest_bitmap_side, so a shift, an offset
// or a place further out than a few of those shows nothing more than one
// at that bound, and every derived coordinate is held within it.
constexpr double coordinate_bound = 4.0 * largest_bitmap_side;
double bounded(double v) { return std::clamp(finite_or(v, 0), -coordinate_bound, coordinate_bound); }

// A turn in degrees reduced to one turn: a needle at 1e12 degrees is drawn
// where its value points, without losing the rotation's precision.
double one_turn(double degrees) { return std::isfinite(degrees) ? std::fmod(degrees, 360.0) : 0; }

// A sprite texture's scale, as drawn: positive and within what a picture
// of at most largest_bitmap_side can show.
double texture_scale(double s) {
    if (!(s > 0) || !std::isfinite(s)) return 1.0;
    return std::clamp(s, 1.0 / largest_bitmap_side, static_cast<double>(largest_bitmap_side));
}

}  // namespace

// --- Image -------------------------------------------------------------------

Image::Image(int width, int height) : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)) {
    check(cairo_surface_status(surface_), "cannot make an image");
}

Image::~Image() {
    if (surface_ != nullptr) cairo_surface_destroy(surface_);
}

Image& Image::operator=(Image&& other) noexcept {
    if (this != &other) {
        if (surface_ != nullptr) cairo_surface_destroy(surface_);
        surface_ = other.surface_;
        other.surface_ = nullptr;
    }
    return *this;
}

int Image::width() const { return cairo_image_surface_get_width(surface_); }
int Image::height() const { return cairo_image_surface_get_height(surface_); }

std::uint32_t Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width() || y >= height()) return 0;
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const std::uint32_t p =
        reinterpret_cast<const std::uint32_t*>(data + y * cairo_image_surface_get_stride(surface_))[x];
    const std::uint32_t a = p >> 24;
    if (a == 0) return 0;
    auto unmultiply = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
    return a << 24 | unmultiply((p >> 16) & 0xFF) << 16 | unmultiply((p >> 8) & 0xFF) << 8 | unmultiply(p & 0xFF);
}

void Image::write_png(const std::string& path) const { write_png_file(surface_, path); }

bool same_pixels(const Image& a, const Image& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    cairo_surface_flush(a.surface());
    cairo_surface_flush(b.surface());
    const int a_stride = cairo_image_surface_get_stride(a.surface()), b_stride = cairo_image_surface_get_stride(b.surface());
    const unsigned char* pa = cairo_image_surface_get_data(a.surface());
    const unsigned char* pb = cairo_image_surface_get_data(b.surface());
    const auto row_bytes = static_cast<std::size_t>(a.width()) * 4;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(pa + static_cast<std::ptrdiff_t>(y) * a_stride, pb + static_cast<std::ptrdiff_t>(y) * b_stride,
                        row_bytes) != 0)
            return false;
    return true;
}

// --- bitmaps -----------------------------------------------------------------

Image decode_bitmap(const unsigned char* data, std::size_t size) {
    if (data == nullptr || size < 40) throw std::runtime_error("bitmap shorter than its header");
    const std::uint32_t header_size = read32(data);
    const auto width = static_cast<std::int32_t>(read32(data + 4));
    const auto height_field = static_cast<std::int32_t>(read32(data + 8));
    const std::uint16_t bits = read16(data + 14);
    const std::uint32_t compression = read32(data + 16);
    std::uint32_t palette_entries = read32(data + 32);
    if (header_size < 40 || header_size > size) throw std::runtime_error("bitmap header of an unknown size");
    const bool bottom_up = height_field > 0;
    const std::int64_t height = height_field < 0 ? -static_cast<std::int64_t>(height_field) : height_field;
    if (width <= 0 || height <= 0 || width > largest_bitmap_side || height > largest_bitmap_side)
        throw std::runtime_error("bitmap of size " + std::to_string(width) + " x " + std::to_string(height));
    if (compression != 0 || (bits != 8 && bits != 24))
        throw std::runtime_error("bitmap of " + std::to_string(bits) + " bits per pixel or compressed; 8 and 24 bits only");
    if (bits == 8 && palette_entries == 0) palette_entries = 256;
    if (bits == 24) palette_entries = 0;
    if (palette_entries > 256) throw std::runtime_error("bitmap palette of more than 256 colours");
    const std::size_t palette_at = header_size;
    const std::size_t pixels_at = palette_at + static_cast<std::size_t>(palette_entries) * 4;
    const std::size_t stride = ((static_cast<std::size_t>(width) * bits / 8) + 3) & ~std::size_t{3};
    if (pixels_at > size || stride * static_cast<std::size_t>(height) > size - pixels_at)
        throw std::runtime_error("bitmap shorter than its pixels");

    Image image(width, static_cast<int>(height));
    cairo_surface_flush(image.surface());
    unsigned char* out = cairo_image_surface_get_data(image.surface());
    const int out_stride = cairo_image_surface_get_stride(image.surface());
    for (std::int64_t row = 0; row < height; ++row) {
        const std::int64_t y = bottom_up ? height - 1 - row : row;
        const unsigned char* in = data + pixels_at + static_cast<std::size_t>(row) * stride;
        auto* dst = reinterpret_cast<std::uint32_t*>(out + y * out_stride);
        for (std::int32_t x = 0; x < width; ++x) {
            std::uint32_t b, g, r;
            if (bits == 24) {
                b = in[x * 3];
                g = in[x * 3 + 1];
                r = in[x * 3 + 2];
            } else {
                const unsigned index = in[x];
                if (index < palette_entries) {
                    const unsigned char* c = data + palette_at + index * 4;
                    b = c[0];
                    g = c[1];
                    r = c[2];
                } else {
                    b = g = r = 0;
                }
            }
            dst[x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    }
    cairo_surface_mark_dirty(image.surface());
    return image;
}

cairo_surface_t* Compositor::bitmap(const LoadedModule& module, std::uint32_t id, Variant variant, Lighting lighting,
                                    std::uint32_t image_flags) {
    return bitmap(module, {id, variant, variant == Variant::mask ? Light::as_painted : light_of(lighting, image_flags)});
}

// --- the shared pictures ------------------------------------------------------

template <class Key>
BitmapCache::Entry& BitmapCache::entry(std::map<Key, std::unique_ptr<Entry>>& entries, const Key& key) {
    const std::lock_guard<std::mutex> hold(lock_);
    std::unique_ptr<Entry>& e = entries[key];
    if (!e) e = std::make_unique<Entry>();
    return *e;
}

const BitmapCache::Picture& BitmapCache::decoded(const LoadedModule& module, std::uint32_t id) {
    Entry& e = entry(bitmaps_, std::make_tuple(&module, id, -1, 0));
    std::call_once(e.made, [&] {
        const LoadedModule::Resource r = source_ ? source_(module, id) : module.resource("BITMAP", id);
        // A bitmap that does not decode is drawn as absent, with a note.
        if (!r) return;
        try {
            e.picture.image = decode_bitmap(r.data, r.size);
        } catch (const std::runtime_error& failure) {
            e.picture.failure = module.name() + ": BITMAP " + std::to_string(id) + " left out: " + failure.what();
        }
    });
    return e.picture;
}

const BitmapCache::Picture& BitmapCache::bitmap(const LoadedModule& module, const BitmapUse& use) {
    // A bitmap as painted is the decoded one: opaque, nothing to derive.
    if (use.look == Look::plain && use.light == Light::as_painted) return decoded(module, use.id);
    Entry& e = entry(bitmaps_, std::make_tuple(&module, use.id, static_cast<int>(use.look), static_cast<int>(use.light)));
    std::call_once(e.made, [&] {
        const Picture& plain = decoded(module, use.id);
        e.picture.failure = plain.failure;
        if (plain.image)
            e.picture.image = derive(plain.image, use.look == Look::transparent, use.look == Look::mask, use.light);
    });
    return e.picture;
}

const Image& BitmapCache::background(const std::string& file, const std::function<Image()>& decode) {
    Entry& e = entry(backgrounds_, file);
    std::call_once(e.made, [&] { e.picture.image = decode(); });
    return e.picture.image;
}

namespace {

// A surface of one compositor's own over a shared picture's pixels, which
// it only paints from.
Image view_of(const Image& shared) {
    if (!shared) return Image();
    cairo_surface_t* s = cairo_image_surface_create_for_data(cairo_image_surface_get_data(shared.surface()),
                                                             CAIRO_FORMAT_ARGB32, shared.width(), shared.height(),
                                                             cairo_image_surface_get_stride(shared.surface()));
    check(cairo_surface_status(s), "cannot make an image");
    return Image(s);
}

}  // namespace

cairo_surface_t* Compositor::bitmap(const LoadedModule& module, const BitmapUse& use) {
    const auto key = std::make_tuple(&module, use.id, static_cast<int>(use.look), static_cast<int>(use.light));
    auto it = bitmaps_.find(key);
    if (it != bitmaps_.end()) return it->second.surface();
    const BitmapCache::Picture& shared = cache_->bitmap(module, use);
    if (!shared.failure.empty()) note(shared.failure);
    return bitmaps_.emplace(key, view_of(shared.image)).first->second.surface();
}

// --- gauges ------------------------------------------------------------------

std::pair<int, int> Compositor::gauge_size(const GaugeInstance& instance) {
    const auto& elements = instance.elements();
    if (!elements.empty() && elements.front().kind() != ELEMENT_STRING) {
        if (cairo_surface_t* s = bitmap(instance.module(), elements.front().bitmap(), Variant::plain, Lighting::day, 0))
            return {cairo_image_surface_get_width(s), cairo_image_surface_get_height(s)};
    }
    int w = 1, h = 1;
    for (const ElementState& e : elements) {
        const PIXPOINT p = e.element->position;
        if (const auto* s = records::record_of<ELEMENT_STRING_RECORD>(e.element); s != nullptr) {
            w = std::max(w, p.x + s->box_width);
            h = std::max(h, p.y + s->box_height);
        } else if (cairo_surface_t* s = bitmap(instance.module(), e.bitmap(), Variant::plain, Lighting::day, 0)) {
            w = std::max(w, p.x + cairo_image_surface_get_width(s));
            h = std::max(h, p.y + cairo_image_surface_get_height(s));
        }
    }
    return {std::min(w, largest_bitmap_side), std::min(h, largest_bitmap_side)};
}

void Compositor::note(const std::string& what) {
    if (!noted_.insert(what).second) return;
    notes_.push_back(what);
    if (note_sink_) note_sink_(what);
}

Placement Compositor::placement_of(const LoadedModule& module, const ElementState& s, Lighting lighting) {
    Placement p;
    if (s.hidden()) return p;
    const ELEMENT_HEADER* e = s.element;
    const std::uint32_t flags = e->image_flags;
    const Variant look = (flags & IMAGE_USE_TRANSPARENCY) != 0 ? Variant::transparent : Variant::plain;
    const Light light = light_of(lighting, flags);
    p.smooth = (flags & IMAGE_BILINEAR_COLOR) != 0;
    auto picture = [&](std::uint32_t id) {
        p.picture = {id, look, light};
        return bitmap(module, p.picture);
    };
    // A sprite's texture and a strip show only through their mask, the
    // next resource, placed at the element's position.
    auto mask = [&]() {
        p.masked = true;
        p.mask = {e->resource_id + 1, Variant::mask, Light::as_painted};
        p.mask_x = e->position.x;
        p.mask_y = e->position.y;
        return bitmap(module, p.mask);
    };
    // Whether the element shows a picture (a string fills p itself).
    bool shown = false;
    const auto shown_bitmap = [&] {
        const std::uint32_t id = s.shown_bitmap();
        if (id == 0 || picture(id) == nullptr) return;
        p.smooth = false;
        p.x = e->position.x;
        p.y = e->position.y;
        shown = true;
    };
    records::visit(e, records::Overloaded{
        [&](const ELEMENT_STATIC_IMAGE_RECORD&) { shown_bitmap(); },
        [&](const auto& icon) requires records::is_icon<std::remove_reference_t<decltype(icon)>> { shown_bitmap(); },
        [&](const ELEMENT_NEEDLE_RECORD&) {
            if (picture(e->resource_id) == nullptr) return;
            // The needle bitmap points along +x from its pivot; the engine's
            // angle turns it clockwise on the screen. The pivot pixel's
            // centre lies on the background pixel's centre.
            p.x = e->position.x + 0.5;
            p.y = e->position.y + 0.5;
            p.turn_deg = one_turn(s.needle_angle);
            p.pivot_x = e->offset.x + 0.5;
            p.pivot_y = e->offset.y + 0.5;
            shown = true;
        },
        [&](const ELEMENT_SPRITE_RECORD& sp) {
            cairo_surface_t* texture = picture(e->resource_id);
            if (texture == nullptr || mask() == nullptr) return;
            // The element's values move the window, so the picture moves
            // and turns the other way: the host derives where it stands.
            p.x = bounded(finite_or(s.sprite_centre_x, e->offset.x));
            p.y = bounded(finite_or(s.sprite_centre_y, e->offset.y));
            p.turn_deg = one_turn(s.sprite_picture_turn_deg);
            p.scale_x = texture_scale(sp.texture_scale_x);
            p.scale_y = texture_scale(sp.texture_scale_y);
            p.pivot_x = cairo_image_surface_get_width(texture) / 2.0;
            p.pivot_y = cairo_image_surface_get_height(texture) / 2.0;
            shown = true;
        },
        [&](const ELEMENT_MOVING_IMAGE_RECORD& m) {
            cairo_surface_t* strip = picture(e->resource_id);
            cairo_surface_t* window = strip != nullptr ? mask() : nullptr;
            if (window == nullptr) return;
            // At the minimum the strip's start lies under the window's, at
            // the maximum its end under the window's end.
            const double travel_x = cairo_image_surface_get_width(strip) - cairo_image_surface_get_width(window);
            const double travel_y = cairo_image_surface_get_height(strip) - cairo_image_surface_get_height(window);
            const double fx = fraction_between(s.moving_x, m.x.minimum, m.x.maximum);
            const double fy = fraction_between(s.moving_y, m.y.minimum, m.y.maximum);
            p.smooth = false;
            p.x = e->position.x - fx * travel_x;
            p.y = e->position.y - fy * travel_y;
            shown = true;
        },
        [&](const ELEMENT_STRING_RECORD& str) {
            p.kind = Placement::Kind::text;
            TextBox& box = p.box;
            box.x = e->position.x;
            box.y = e->position.y;
            // No string box is drawn larger than the largest canvas.
            box.width = std::min(str.box_width, largest_bitmap_side);
            box.height = std::min(str.box_height, largest_bitmap_side);
            box.foreground = str.fg_color;
            box.background = str.bg_color;
            box.fill_background = !((flags & IMAGE_USE_TRANSPARENCY) != 0 && (str.bg_color & 0xFFFFFF) == 0);
            box.font_face = std::string(str.font_name, strnlen(str.font_name, sizeof str.font_name));
            box.bold = str.font_weight >= 600;
            box.draw_flags = str.draw_text_flags;
            box.max_characters = str.max_string_length;
            p.text = cp1251_to_utf8(s.text);
        },
        [](const auto&) {},  // a kind the bench does not draw
    });
    if (p.kind == Placement::Kind::text) return p;
    if (!shown) return {};
    p.kind = Placement::Kind::bitmap;
    return p;
}

void Compositor::draw_element(cairo_t* cr, const LoadedModule& module, const Placement& p) {
    const SavedState saved(cr);
    if (p.kind == Placement::Kind::text) {
        draw_text(cr, p.box, p.text);
        return;
    }
    if (p.kind != Placement::Kind::bitmap) return;
    cairo_surface_t* b = bitmap(module, p.picture);
    cairo_surface_t* mask = p.masked ? bitmap(module, p.mask) : nullptr;
    if (b == nullptr || (p.masked && mask == nullptr)) return;
    if (!p.masked && !p.smooth && p.turn_deg != 0 && p.scale_x == 1 && p.scale_y == 1 && untransformed(cr) &&
        paint_turned_nearest(cairo_get_target(cr), b, p.x, p.y, p.turn_deg, p.pivot_x, p.pivot_y))
        return;
    if (p.masked) cairo_push_group(cr);
    {
        const SavedState placed(cr);
        cairo_translate(cr, p.x, p.y);
        if (p.turn_deg != 0) cairo_rotate(cr, p.turn_deg * radians_per_degree);
        if (p.scale_x != 1 || p.scale_y != 1) cairo_scale(cr, 1 / p.scale_x, 1 / p.scale_y);
        paint_surface(cr, b, -p.pivot_x, -p.pivot_y, p.smooth ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
    }
    if (!p.masked) return;
    const Pattern group = pop_group(cr);
    cairo_set_source(cr, group.get());
    cairo_mask_surface(cr, mask, p.mask_x, p.mask_y);
}

void Compositor::prepare(const GaugeInstance& instance, Lighting lighting) {
    for (const ElementState& s : instance.elements()) {
        // What fails here is noted when the gauge is drawn.
        try {
            placement_of(instance.module(), s, lighting);
        } catch (const std::exception&) {
        }
    }
}

Image Compositor::draw_gauge(const GaugeInstance& instance, Lighting lighting) {
    Image canvas;
    paint_gauge(instance, lighting, canvas);
    return canvas;
}

void Compositor::paint_gauge(const GaugeInstance& instance, Lighting lighting, Image& canvas) {
    const auto [gw, gh] = gauge_size(instance);
    if (canvas && canvas.width() == gw && canvas.height() == gh)
        clear(canvas);
    else
        canvas = Image(gw, gh);
    Context cr = context_on(canvas.surface());
    const LoadedModule& module = instance.module();

    // An element that cannot be drawn is left out with a note, and the
    // gauge is drawn as far as the rest of it goes. A context cairo has
    // put in an error state draws nothing more, so the next element gets a
    // fresh one on the same canvas.
    int element = 0;
    for (const ElementState& s : instance.elements()) {
        ++element;
        if (s.hidden()) continue;
        std::string failure;
        try {
            draw_element(cr.get(), module, placement_of(module, s, lighting));
            if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) failure = cairo_status_to_string(cairo_status(cr.get()));
        } catch (const std::exception& e) {
            failure = e.what();
        }
        if (failure.empty()) continue;
        note("drawing " + instance.name() + ": element " + std::to_string(element) + " (resource " +
             std::to_string(s.element->resource_id) + ") left out: " + failure);
        if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) cr = context_on(canvas.surface());
    }
    cr.reset();
    cairo_surface_flush(canvas.surface());
}

// --- windows -------------------------------------------------------------------

namespace {

// A window's own background_color=, else the bench's dark grey.
std::uint32_t window_fill(const PanelWindow& window) {
    return window.background_color >= 0 ? static_cast<std::uint32_t>(window.background_color) : window_without_background;
}

// A gauge the bench does not have, where the panel puts it: a see-through box
// with a dashed edge and its module!gauge name, under the gauges the bench
// does draw.
void paint_placeholders(cairo_t* cr, const InstalledPanel& panel, const PanelWindow& window, Lighting lighting) {
    const double dim = lighting == Lighting::night ? 0.45 : 1.0;
    for (const PlaceholderGauge& g : panel.placeholders) {
        if (g.window != &window) continue;
        const PanelGauge& at = *g.placement;
        const double w = std::min<double>(at.width > 0 ? at.width : placeholder_side, largest_bitmap_side);
        const double h = std::min<double>(at.height > 0 ? at.height : w, largest_bitmap_side);
        const SavedState saved(cr);
        cairo_rectangle(cr, at.x + 0.5, at.y + 0.5, std::max(1.0, w - 1), std::max(1.0, h - 1));
        cairo_set_source_rgba(cr, 0.55 * dim, 0.45 * dim, 0.25 * dim, 0.35);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.95 * dim, 0.75 * dim, 0.30 * dim);
        cairo_set_line_width(cr, 1);
        const double dashes[] = {6, 4};
        cairo_set_dash(cr, dashes, 2, 0);
        cairo_stroke(cr);
        cairo_rectangle(cr, at.x, at.y, w, h);
        cairo_clip(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
        // The name on one line where it fits, else module! over gauge,
        // as large as fits the box.
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        std::vector<std::string> lines = {at.module + "!" + at.gauge};
        const double size = std::clamp(h / 6, 6.0, 14.0);
        auto widest = [&](double font) {
            cairo_set_font_size(cr, font);
            double most = 0;
            for (const std::string& l : lines) {
                cairo_text_extents_t te;
                cairo_text_extents(cr, l.c_str(), &te);
                most = std::max(most, te.x_advance);
            }
            return most;
        };
        if (widest(size) > w - 6) lines = {at.module + "!", at.gauge};
        const double font = std::max(6.0, std::min(size, size * (w - 6) / std::max(1.0, widest(size))));
        cairo_set_font_size(cr, font);
        cairo_set_source_rgb(cr, dim, 0.92 * dim, 0.75 * dim);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            cairo_text_extents_t te;
            cairo_text_extents(cr, lines[i].c_str(), &te);
            const double baseline = at.y + h / 2 + font * (0.35 + static_cast<double>(i) - (lines.size() - 1) / 2.0);
            cairo_move_to(cr, at.x + std::max(3.0, (w - te.x_advance) / 2), baseline);
            cairo_show_text(cr, lines[i].c_str());
        }
    }
}

}  // namespace

namespace {

// A window's background file, decoded.
Image read_background(const InstalledPanel& panel, const PanelWindow& window, const fs::path& file) {
    const int line = window.background_line > 0 ? window.background_line : window.line;
    auto fail = [&](const std::string& what) {
        throw PanelConfigError(panel.config->path, line,
                               "[" + window.section + "] background file " + file.string() + " " + what);
    };
    // Only a regular file, and only up to largest_background_bytes: a
    // device would never end and a FIFO would never answer. Opened without
    // waiting, and checked on the opened file, not on its name.
    const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) fail(std::string("cannot be read: ") + std::strerror(errno));
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        fail("is not a regular file");
    }
    if (st.st_size > largest_background_bytes) {
        close(fd);
        fail("is " + std::to_string(st.st_size) + " bytes, larger than the " + std::to_string(largest_background_bytes) +
             " a background may be");
    }
    std::vector<unsigned char> bytes(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    close(fd);
    bytes.resize(got);
    // A .bmp file: the 14-byte file header, then the bitmap as a resource holds it.
    if (bytes.size() < 14 || bytes[0] != 'B' || bytes[1] != 'M')
        throw PanelConfigError(panel.config->path, line, "background " + file.string() + " is not a .bmp file");
    Image image;
    try {
        image = decode_bitmap(bytes.data() + 14, bytes.size() - 14);
    } catch (const std::runtime_error& e) {
        throw PanelConfigError(panel.config->path, line, "background " + file.string() + ": " + e.what());
    }
    return image;
}

}  // namespace

cairo_surface_t* Compositor::window_background(const InstalledPanel& panel, const PanelWindow& window) {
    if (window.background_file.empty()) return nullptr;
    // Found as Windows finds it (any case, either slash); a window whose
    // bitmap is not there is drawn in its background colour, as the panel
    // reader warned.
    const fs::path file = find_panel_file(fs::path(panel.config->path).parent_path().string(), window.background_file);
    if (file.empty()) return nullptr;
    auto it = backgrounds_.find(file.string());
    if (it != backgrounds_.end()) return it->second.surface();
    const Image& shared = cache_->background(file.string(), [&] { return read_background(panel, window, file); });
    return backgrounds_.emplace(file.string(), view_of(shared)).first->second.surface();
}

Image Compositor::draw_window(const InstalledPanel& panel, const PanelWindow& window, Lighting lighting) {
    if (caching_) return draw_window_cached(panel, window, lighting);
    Image canvas(window.width, window.height);
    Context cr = context_on(canvas.surface());
    const double dim = lighting == Lighting::night ? night_dimmed.r : 1.0;
    const std::uint32_t fill = window_fill(window);
    cairo_set_source_rgb(cr.get(), ((fill >> 16) & 0xFF) / 255.0 * dim, ((fill >> 8) & 0xFF) / 255.0 * dim, (fill & 0xFF) / 255.0 * dim);
    cairo_paint(cr.get());
    if (cairo_surface_t* background = window_background(panel, window)) {
        const SavedState saved(cr.get());
        cairo_scale(cr.get(), static_cast<double>(window.width) / cairo_image_surface_get_width(background),
                    static_cast<double>(window.height) / cairo_image_surface_get_height(background));
        paint_surface(cr.get(), background, 0, 0, CAIRO_FILTER_GOOD);
        if (lighting == Lighting::night) {
            cairo_set_source_rgba(cr.get(), 0, 0, 0, 1 - night_dimmed.g);
            cairo_paint(cr.get());
        }
    }
    paint_placeholders(cr.get(), panel, window, lighting);
    for (const PlacedGauge& placed : panel.gauges) {
        if (placed.window != &window) continue;
        Image gauge = draw_gauge(*placed.instance, lighting);
        const double gw = gauge.width(), gh = gauge.height();
        const double w = std::min<double>(placed.placement->width > 0 ? placed.placement->width : gw, coordinate_bound);
        const double h = std::min<double>(placed.placement->height > 0 ? placed.placement->height : w * gh / gw,
                                          coordinate_bound);
        {
            const SavedState saved(cr.get());
            cairo_translate(cr.get(), bounded(placed.placement->x), bounded(placed.placement->y));
            cairo_scale(cr.get(), w / gw, h / gh);
            paint_surface(cr.get(), gauge.surface(), 0, 0, w == gw && h == gh ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
        }
        if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
            note("drawing window " + window.section + ": " + placed.placement->key + " left out: " +
                 cairo_status_to_string(cairo_status(cr.get())));
            cr = context_on(canvas.surface());
        }
    }
    cr.reset();
    cairo_surface_flush(canvas.surface());
    return canvas;
}

// --- cached windows ----------------------------------------------------------
//
// A window is drawn from layers kept between draws: its base (the fill, the
// background file at the window's size, and its first gauge while that did
// not change, typically the panel's own background gauge), then every later
// gauge as a picture at its placed size. A gauge is drawn again only when
// what it shows changed; the result is the picture the uncached path draws.

namespace {

// Where a gauge lands on its window: its top-left corner and its size.
struct Place {
    int x, y;
    double width, height;
};

Place place_of(const PlacedGauge& placed, double gauge_width, double gauge_height) {
    const double w = std::min<double>(placed.placement->width > 0 ? placed.placement->width : gauge_width, largest_bitmap_side);
    const double h = std::min<double>(placed.placement->height > 0 ? placed.placement->height : w * gauge_height / gauge_width,
                                      largest_bitmap_side);
    return {static_cast<int>(bounded(placed.placement->x)), static_cast<int>(bounded(placed.placement->y)), w, h};
}

// Scaling a gauge down by less than half, bilinear sampling looks as
// GOOD's box filter does at a fraction of its cost (6 to 11 ms a gauge);
// by half or more it would skip pixels, and enlarging, GOOD is cheap.
cairo_filter_t scaling_filter(double scale_x, double scale_y) {
    if (scale_x == 1 && scale_y == 1) return CAIRO_FILTER_NEAREST;
    const bool mildly_down = scale_x < 1 && scale_y < 1 && scale_x >= 0.5 && scale_y >= 0.5;
    return mildly_down ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_GOOD;
}

// A picture of a window's size, in memory of its own mapped in large
// pages where the system has them: each pass over a picture of millions
// of pixels then misses the page tables a few times instead of thousands.
Image window_sized(int width, int height) {
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    const std::size_t bytes = static_cast<std::size_t>(stride) * height;
    if (stride <= 0 || bytes < (4u << 20)) return Image(width, height);
    void* pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pixels == MAP_FAILED) return Image(width, height);
    madvise(pixels, bytes, MADV_HUGEPAGE);
    cairo_surface_t* s = cairo_image_surface_create_for_data(static_cast<unsigned char*>(pixels), CAIRO_FORMAT_ARGB32,
                                                             width, height, stride);
    static cairo_user_data_key_t mapping;
    struct Mapping {
        void* at;
        std::size_t bytes;
    };
    auto* m = new Mapping{pixels, bytes};
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(s, &mapping, m, [](void* p) {
            auto* m = static_cast<Mapping*>(p);
            munmap(m->at, m->bytes);
            delete m;
        }) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        munmap(pixels, bytes);
        delete m;
        return Image(width, height);
    }
    return Image(s);
}

// `n` bytes from `from` to `to`. A window's picture is larger than the
// caches: it is written past them, without reading in the lines it
// overwrites first.
void copy_bytes(unsigned char* to, const unsigned char* from, std::size_t n) {
#if defined(__SSE2__)
    if (n >= (1u << 20) && reinterpret_cast<std::uintptr_t>(to) % 16 == 0 &&
        reinterpret_cast<std::uintptr_t>(from) % 16 == 0) {
        const std::size_t whole = n / 64 * 64;
        for (std::size_t i = 0; i < whole; i += 64) {
            const __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(from + i));
            const __m128i b = _mm_load_si128(reinterpret_cast<const __m128i*>(from + i + 16));
            const __m128i c = _mm_load_si128(reinterpret_cast<const __m128i*>(from + i + 32));
            const __m128i d = _mm_load_si128(reinterpret_cast<const __m128i*>(from + i + 48));
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + i), a);
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 16), b);
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 32), c);
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 48), d);
        }
        _mm_sfence();
        std::memcpy(to + whole, from + whole, n - whole);
        return;
    }
#endif
    std::memcpy(to, from, n);
}

// `source` into `out`, a picture of its size.
void copy_into(const Image& source, const Image& out) {
    cairo_surface_flush(source.surface());
    cairo_surface_flush(out.surface());
    const int stride = cairo_image_surface_get_stride(source.surface());
    if (stride == cairo_image_surface_get_stride(out.surface())) {
        copy_bytes(cairo_image_surface_get_data(out.surface()), cairo_image_surface_get_data(source.surface()),
                   static_cast<std::size_t>(stride) * source.height());
        cairo_surface_mark_dirty(out.surface());
    } else {
        Context cr = context_on(out.surface());
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr.get(), source.surface(), 0, 0);
        cairo_paint(cr.get());
    }
}

// The smallest rectangle outside which two pictures of one size have the
// same pixels; empty when they are the same.
Area difference(const Image& a, const Image& b) {
    cairo_surface_flush(a.surface());
    cairo_surface_flush(b.surface());
    const int w = a.width(), h = a.height();
    const int stride_a = cairo_image_surface_get_stride(a.surface()),
              stride_b = cairo_image_surface_get_stride(b.surface());
    const unsigned char* pa = cairo_image_surface_get_data(a.surface());
    const unsigned char* pb = cairo_image_surface_get_data(b.surface());
    int x0 = w, x1 = 0, y0 = h, y1 = 0;
    for (int y = 0; y < h; ++y) {
        const auto* ra = reinterpret_cast<const std::uint32_t*>(pa + static_cast<std::ptrdiff_t>(y) * stride_a);
        const auto* rb = reinterpret_cast<const std::uint32_t*>(pb + static_cast<std::ptrdiff_t>(y) * stride_b);
        if (std::memcmp(ra, rb, static_cast<std::size_t>(w) * 4) == 0) continue;
        int first = 0, last = w - 1;
        while (ra[first] == rb[first]) ++first;
        while (ra[last] == rb[last]) --last;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last + 1);
        y0 = std::min(y0, y);
        y1 = y + 1;
    }
    if (y1 == 0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

void Compositor::appearance_of(const GaugeInstance& instance, Appearance& out) {
    out.values.clear();
    out.text.clear();
    for (const ElementState& s : instance.elements()) {
        const ELEMENT_HEADER* e = s.element;
        out.values.push_back(e->image_flags);
        out.values.push_back(e->position.x);
        out.values.push_back(e->position.y);
        if (s.hidden()) continue;
        records::visit(e, records::Overloaded{
            [&](const ELEMENT_STATIC_IMAGE_RECORD&) { out.values.push_back(s.shown_bitmap()); },
            [&](const auto& icon) requires records::is_icon<std::remove_reference_t<decltype(icon)>> {
                out.values.push_back(s.shown_bitmap());
            },
            [&](const ELEMENT_NEEDLE_RECORD&) { out.values.push_back(s.needle_angle); },
            [&](const ELEMENT_SPRITE_RECORD&) {
                out.values.push_back(s.sprite_centre_x);
                out.values.push_back(s.sprite_centre_y);
                out.values.push_back(s.sprite_picture_turn_deg);
            },
            [&](const ELEMENT_MOVING_IMAGE_RECORD&) {
                out.values.push_back(s.moving_x);
                out.values.push_back(s.moving_y);
            },
            [&](const ELEMENT_STRING_RECORD& str) {
                out.values.push_back(str.fg_color);
                out.values.push_back(str.bg_color);
                out.text += s.text;
                out.text.push_back('\0');
            },
            [](const auto&) {},
        });
    }
}

const Compositor::PlacedPicture& Compositor::placed_picture(const PlacedGauge& placed, Lighting lighting) {
    PlacedPicture& cached = placed_[{placed.instance, static_cast<int>(lighting)}];
    appearance_of(*placed.instance, scratch_);
    if (cached.valid && cached.header == placed.instance->header() && cached.shown == scratch_) return cached;
    std::swap(cached.shown, scratch_);
    cached.header = placed.instance->header();
    ++gauges_drawn_;
    const auto [gw, gh] = gauge_size(*placed.instance);
    const Place at = place_of(placed, gw, gh);
    const int pw = std::clamp(static_cast<int>(std::ceil(at.width)), 1, largest_bitmap_side);
    const int ph = std::clamp(static_cast<int>(std::ceil(at.height)), 1, largest_bitmap_side);
    // Drawn over the version before the last one, which then becomes the
    // last (a gauge drawn once only keeps one picture).
    const bool had = cached.valid && cached.picture && cached.picture.width() == pw && cached.picture.height() == ph;
    Image& to = had ? cached.previous : cached.picture;
    if (at.width == gw && at.height == gh) {
        // At its own size the placed picture is the gauge's, drawn where
        // it is kept.
        paint_gauge(*placed.instance, lighting, to);
    } else {
        paint_gauge(*placed.instance, lighting, cached.canvas);
        if (to && to.width() == pw && to.height() == ph)
            clear(to);
        else
            to = Image(pw, ph);
        Context cr = context_on(to.surface());
        cairo_scale(cr.get(), at.width / gw, at.height / gh);
        paint_surface(cr.get(), cached.canvas.surface(), 0, 0, scaling_filter(at.width / gw, at.height / gh));
        if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
            note("drawing " + placed.instance->name() +
                 " at its place: " + cairo_status_to_string(cairo_status(cr.get())));
    }
    cairo_surface_flush(to.surface());
    cached.previous_in_place = had && cached.x == at.x && cached.y == at.y;
    if (had) std::swap(cached.picture, cached.previous);
    cached.x = at.x;
    cached.y = at.y;
    cached.valid = true;
    ++cached.version;
    return cached;
}

void Compositor::paint_window_background(cairo_t* cr, const InstalledPanel& panel, const PanelWindow& window,
                                         Lighting lighting) {
    const double dim = lighting == Lighting::night ? night_dimmed.r : 1.0;
    const std::uint32_t fill = window_fill(window);
    cairo_set_source_rgb(cr, ((fill >> 16) & 0xFF) / 255.0 * dim, ((fill >> 8) & 0xFF) / 255.0 * dim, (fill & 0xFF) / 255.0 * dim);
    cairo_paint(cr);
    if (cairo_surface_t* background = window_background(panel, window)) {
        const SavedState saved(cr);
        cairo_scale(cr, static_cast<double>(window.width) / cairo_image_surface_get_width(background),
                    static_cast<double>(window.height) / cairo_image_surface_get_height(background));
        paint_surface(cr, background, 0, 0, CAIRO_FILTER_GOOD);
        if (lighting == Lighting::night) {
            cairo_set_source_rgba(cr, 0, 0, 0, 1 - night_dimmed.g);
            cairo_paint(cr);
        }
    }
    paint_placeholders(cr, panel, window, lighting);
}

const Compositor::WindowBase& Compositor::window_layers(const InstalledPanel& panel, const PanelWindow& window,
                                                        Lighting lighting) {
    layers_.clear();
    for (const PlacedGauge& placed : panel.gauges)
        if (placed.window == &window) layers_.push_back(&placed_picture(placed, lighting));

    // The base holds the first gauge's picture it was made with (when that
    // had not changed then); it is made again when that gauge changed.
    WindowBase& base = bases_[{&window, static_cast<int>(lighting)}];
    bool base_valid = base.picture && base.picture.width() == window.width && base.picture.height() == window.height &&
                      base.versions.size() <= layers_.size();
    for (std::size_t i = 0; base_valid && i < base.versions.size(); ++i)
        base_valid = layers_[i]->version == base.versions[i];
    if (!base_valid) {
        // Made aside: a background that cannot be read leaves no base.
        Image picture = window_sized(window.width, window.height);
        std::vector<std::uint64_t> versions;
        Context cr = context_on(picture.surface());
        paint_window_background(cr.get(), panel, window, lighting);
        // Gauges that have been drawn once only have not changed yet; the
        // first (typically the panel's own background) is taken in, the
        // later ones, any of which may change next, are painted over.
        for (const PlacedPicture* p : layers_) {
            if (p->version != 1 || !versions.empty()) break;
            paint_surface(cr.get(), p->picture.surface(), p->x, p->y, CAIRO_FILTER_NEAREST);
            versions.push_back(p->version);
        }
        check(cairo_status(cr.get()), ("drawing window " + window.section).c_str());
        base.picture = std::move(picture);
        base.versions = std::move(versions);
    }
    return base;
}

void Compositor::compose_window(const PanelWindow& window, const WindowBase& base, const Image& out) {
    copy_into(base.picture, out);
    Context cr = context_on(out.surface());
    for (std::size_t i = base.versions.size(); i < layers_.size(); ++i)
        paint_surface(cr.get(), layers_[i]->picture.surface(), layers_[i]->x, layers_[i]->y, CAIRO_FILTER_NEAREST);
    check(cairo_status(cr.get()), ("drawing window " + window.section).c_str());
    cr.reset();
    cairo_surface_flush(out.surface());
}

Image Compositor::draw_window_cached(const InstalledPanel& panel, const PanelWindow& window, Lighting lighting) {
    // A window of gauges is kept up to date where they changed, then copied
    // out; one without any is its base.
    const bool has_gauges = std::any_of(panel.gauges.begin(), panel.gauges.end(),
                                        [&](const PlacedGauge& g) { return g.window == &window; });
    const Image* kept_picture = nullptr;
    if (has_gauges) {
        KeptWindow& kept = kept_[{&window, static_cast<int>(lighting)}];
        update_window(panel, window, lighting, kept);
        kept_picture = &kept.picture();
    } else {
        kept_picture = &window_layers(panel, window, lighting).picture;
    }
    const Image& picture = *kept_picture;
    // The copy goes into a picture this compositor handed out before, once
    // nobody else holds it: its pages are the process's already, where a
    // new picture of a window's size is mapped and faulted in afresh. A
    // caller that keeps the last picture while the next is drawn (to say
    // what changed) has the two take turns.
    const auto free_one = [&](const Image& h) {
        return h.surface() != nullptr && cairo_surface_get_reference_count(h.surface()) == 1 &&
               h.width() == picture.width() && h.height() == picture.height();
    };
    auto into = std::find_if(handed_out_.begin(), handed_out_.end(), free_one);
    if (into == handed_out_.end()) {
        into = handed_out_.begin() + next_handed_out_;
        next_handed_out_ = (next_handed_out_ + 1) % handed_out_.size();
        *into = window_sized(picture.width(), picture.height());
    }
    copy_into(picture, *into);
    return Image(cairo_surface_reference(into->surface()));
}

// --- kept windows ------------------------------------------------------------
//
// Each pixel of a window is its base's with the later gauges that cover it
// painted over in order, each at a whole pixel without smoothing: a pixel
// changes only where a gauge's picture changed (where it was and where it
// is), and painting the base and the gauges again there, clipped, gives
// the pixels a whole draw gives.

namespace {

Area area_of(const Image& picture, int x, int y) {
    return {x, y, picture ? picture.width() : 0, picture ? picture.height() : 0};
}

bool overlap(const Area& a, const Area& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// `a` within a picture of `width` x `height`; empty when outside it.
Area within(const Area& a, int width, int height) {
    const int x0 = std::clamp(a.x, 0, width), y0 = std::clamp(a.y, 0, height);
    const int x1 = std::clamp(a.x + a.width, 0, width), y1 = std::clamp(a.y + a.height, 0, height);
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

void Compositor::update_window(const InstalledPanel& panel, const PanelWindow& window, Lighting lighting,
                               KeptWindow& kept) {
    const WindowBase& base = window_layers(panel, window, lighting);
    const int width = base.picture.width(), height = base.picture.height();
    kept.changed_.clear();
    if (!kept.picture_ || kept.picture_.width() != width || kept.picture_.height() != height ||
        kept.layers_.size() != layers_.size()) {
        Image picture = window_sized(width, height);
        compose_window(window, base, picture);
        kept.picture_ = std::move(picture);
        kept.layers_.clear();
        for (const PlacedPicture* p : layers_) kept.layers_.push_back({p, p->version, area_of(p->picture, p->x, p->y)});
        kept.changed_.push_back({0, 0, width, height});
        return;
    }
    auto add = [&](const Area& a) {
        const Area in = within(a, width, height);
        if (in.width > 0 && in.height > 0) kept.changed_.push_back(in);
    };
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        const PlacedPicture& p = *layers_[i];
        KeptWindow::Layer& was = kept.layers_[i];
        if (was.picture == &p && was.version == p.version) continue;
        const Area now = area_of(p.picture, p.x, p.y);
        if (was.picture == &p && was.version + 1 == p.version && p.previous_in_place) {
            // Drawn again once since: where it differs from the last.
            const Area d = difference(p.previous, p.picture);
            add({p.x + d.x, p.y + d.y, d.width, d.height});
        } else {
            add(was.area);
            if (!(now == was.area)) add(now);
        }
        was = {&p, p.version, now};
    }
    if (kept.changed_.empty()) return;
    Context cr = context_on(kept.picture_.surface());
    for (const Area& a : kept.changed_) {
        const SavedState clipped(cr.get());
        cairo_rectangle(cr.get(), a.x, a.y, a.width, a.height);
        cairo_clip(cr.get());
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
        paint_surface(cr.get(), base.picture.surface(), 0, 0, CAIRO_FILTER_NEAREST);
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_OVER);
        for (std::size_t i = base.versions.size(); i < layers_.size(); ++i)
            if (overlap(a, kept.layers_[i].area))
                paint_surface(cr.get(), layers_[i]->picture.surface(), layers_[i]->x, layers_[i]->y,
                              CAIRO_FILTER_NEAREST);
    }
    check(cairo_status(cr.get()), ("drawing window " + window.section).c_str());
    cr.reset();
    cairo_surface_flush(kept.picture_.surface());
}

}  // namespace bench::render
