/*
 * Turns finished cairo drawings into 24-bit pixels and converts those to and from 256 colours. A
 * canvas owns one surface and the context that paints on it; to_rgb reads the surface's
 * premultiplied words and settles each pixel as transparent or opaque, quantise builds a palette
 * from the result, and expand looks the indices up again. In pictures pure black is reserved for
 * transparency, so to_rgb and quantise both lift dark paint to the same floor.
 */
#include "canvas.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <stdexcept>

namespace art {
namespace {

// The darkest opaque paint: anything darker would read as transparent.
constexpr std::uint8_t darkest_paint = 8;

}  // namespace

Canvas::Canvas(int width, int height, CanvasKind kind)
    : width_(width), height_(height), kind_(kind),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {
    // cairo_create hands back a context even for a failed surface, so a single check after both
    // are made is enough.
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot create a cairo surface");
    // A mask starts opaque white with black as the current source, so whatever is painted without
    // choosing a colour becomes window.
    if (kind_ == CanvasKind::mask) {
        cairo_set_source_rgb(cr_, 1, 1, 1);
        cairo_paint(cr_);
        cairo_set_source_rgb(cr_, 0, 0, 0);
    }
}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

RgbImage Canvas::to_rgb() const {
    cairo_surface_flush(surface_);
    // Both pictures are read with the same pixel index below, so their sizes must match exactly.
    if (beneath_ && (beneath_->width != width_ || beneath_->height != height_))
        throw std::runtime_error("a picture lies on one of another size");
    RgbImage out{width_, height_, {}};
    out.pixels.resize(static_cast<std::size_t>(width_) * height_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    for (int y = 0; y < height_; ++y) {
        // ARGB32 pixels are native-endian words, so the shifts find the channels on either byte
        // order; rows lie stride bytes apart, which need not be width times four.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < width_; ++x) {
            const std::uint32_t argb = row[x];
            const unsigned a = argb >> 24;
            Rgb c{0, 0, 0};
            if (kind_ == CanvasKind::mask) {
                // Premultiplied over white: dark means the window.
                const unsigned luma = ((argb >> 16) & 0xFF) * 3 + ((argb >> 8) & 0xFF) * 5 + (argb & 0xFF) * 2;
                // The weights add up to 10, so the threshold is a grey of 128: 128 gives 1280 and
                // turns white, 127 gives 1270 and turns black.
                c = (a >= 128 && luma >= 1280) ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
            } else {
                const std::size_t at = static_cast<std::size_t>(y) * width_ + x;
                const Rgb below = beneath_ ? beneath_->pixels[at] : Rgb{0, 0, 0};
                // Pure black beneath is itself transparent, so there the half-cover rule applies.
                const bool on_paint = below.r != 0 || below.g != 0 || below.b != 0;
                const bool opaque = (a > 0 && on_paint) || a >= 128;
                if (a > 0 && on_paint) {
                    // Premultiplied paint over the opaque pixel beneath.
                    auto over = [a](unsigned v, unsigned under) {
                        // For a = 64, v = 50 and under = 200 this is 50 + (200 * 191 + 127) / 255
                        // = 50 + 150 = 200.
                        return static_cast<std::uint8_t>(std::min(255u, v + (under * (255 - a) + 127) / 255));
                    };
                    c = {over((argb >> 16) & 0xFF, below.r), over((argb >> 8) & 0xFF, below.g), over(argb & 0xFF, below.b)};
                } else if (a >= 128) {
                    // Undoes the premultiplication with rounding: v = 64 at a = 128 gives (16320 +
                    // 64) / 128 = 128.
                    auto unmul = [a](unsigned v) { return static_cast<std::uint8_t>(std::min(255u, (v * 255 + a / 2) / a)); };
                    c = {unmul((argb >> 16) & 0xFF), unmul((argb >> 8) & 0xFF), unmul(argb & 0xFF)};
                }
                if (opaque && c.r < darkest_paint && c.g < darkest_paint && c.b < darkest_paint)
                    c = {darkest_paint, darkest_paint, darkest_paint};
            }
            out.pixels[static_cast<std::size_t>(y) * width_ + x] = c;
        }
    }
    return out;
}

IndexedImage quantise(const RgbImage& image) {
    // Popularity on 5-bit channels: these pictures are a few flat paints
    // with anti-aliased edges, which the most common 255 bins hold well.
    auto bin_of = [](const Rgb& c) { return (c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3); };
    struct Bin {
        std::uint64_t count = 0, r = 0, g = 0, b = 0;
    };
    // One bin for each 5-bit triple, 32 * 32 * 32; (200, 100, 50) falls in 25 * 1024 + 12 * 32 + 6
    // = 25990.
    std::vector<Bin> bins(32768);
    bool any_black = false;
    for (const Rgb& c : image.pixels) {
        if (c.r == 0 && c.g == 0 && c.b == 0) {
            any_black = true;
            continue;
        }
        Bin& bin = bins[bin_of(c)];
        ++bin.count;
        bin.r += c.r;
        bin.g += c.g;
        bin.b += c.b;
    }
    (void)any_black;
    std::vector<int> used;
    for (int i = 0; i < 32768; ++i)
        if (bins[i].count != 0) used.push_back(i);
    std::vector<int> order = used;
    std::sort(order.begin(), order.end(), [&](int a, int b) { return bins[a].count > bins[b].count; });

    IndexedImage out;
    out.width = image.width;
    out.height = image.height;
    out.palette[0] = {0, 0, 0};
    const int entries = static_cast<int>(std::min<std::size_t>(255, order.size()));
    for (int i = 0; i < entries; ++i) {
        const Bin& bin = bins[order[i]];
        // The mean of the bin's real colours, not its centre, so a flat paint alone in its bin
        // keeps its exact value.
        Rgb c{static_cast<std::uint8_t>(bin.r / bin.count), static_cast<std::uint8_t>(bin.g / bin.count),
              static_cast<std::uint8_t>(bin.b / bin.count)};
        if (c.r < darkest_paint && c.g < darkest_paint && c.b < darkest_paint) c = {darkest_paint, darkest_paint, darkest_paint};
        out.palette[i + 1] = c;
    }
    for (int i = entries + 1; i < 256; ++i) out.palette[i] = {darkest_paint, darkest_paint, darkest_paint};

    std::vector<std::uint8_t> index_of_bin(32768, 0);
    // Bins beyond the 255 most common borrow the nearest entry, measured from the bin's centre: a
    // 5-bit channel of 25 stands for 204.
    for (int bin : used) {
        const int r = (bin >> 10 & 31) * 8 + 4, g = (bin >> 5 & 31) * 8 + 4, b = (bin & 31) * 8 + 4;
        int best = 1;
        long best_distance = -1;
        for (int i = 1; i <= std::max(entries, 1); ++i) {
            const Rgb& p = out.palette[i];
            // Squared distance weighted 3, 4 and 2, so a difference in green counts most.
            const long d = 3L * (p.r - r) * (p.r - r) + 4L * (p.g - g) * (p.g - g) + 2L * (p.b - b) * (p.b - b);
            if (best_distance < 0 || d < best_distance) {
                best_distance = d;
                best = i;
            }
        }
        index_of_bin[bin] = static_cast<std::uint8_t>(best);
    }
    out.pixels.resize(image.pixels.size());
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        const Rgb& c = image.pixels[i];
        out.pixels[i] = (c.r == 0 && c.g == 0 && c.b == 0) ? 0 : index_of_bin[bin_of(c)];
    }
    return out;
}

RgbImage expand(const IndexedImage& image) {
    RgbImage out{image.width, image.height, {}};
    out.pixels.reserve(image.pixels.size());
    for (std::uint8_t i : image.pixels) out.pixels.push_back(image.palette[i]);
    return out;
}

}  // namespace art
