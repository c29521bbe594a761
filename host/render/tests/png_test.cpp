// The bench's PNG writer against libpng's reader: every picture reads back
// as the pixels it was made of, and a series of a window's pictures writes
// each one byte for byte as it would be alone.
#include <gtest/gtest.h>
#include <png.h>

#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bench/render/compositor.h"
#include "bench/render/png.h"

namespace bench::render {
namespace {

// A picture of `width` x `height` whose pixel (x, y) is `colour(x, y)`,
// premultiplied 0xAARRGGBB as cairo keeps it.
template <typename Colour>
Image picture(int width, int height, Colour colour) {
    Image image(width, height);
    cairo_surface_flush(image.surface());
    unsigned char* data = cairo_image_surface_get_data(image.surface());
    const int stride = cairo_image_surface_get_stride(image.surface());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) reinterpret_cast<std::uint32_t*>(data + y * stride)[x] = colour(x, y);
    cairo_surface_mark_dirty(image.surface());
    return image;
}

// Panel-like pictures: flat plates, a gradient, a needle-thin line.
std::uint32_t plate(int x, int y) {
    const std::uint32_t v = (x / 7 + y / 5) % 3 == 0 ? 0x30 : static_cast<std::uint32_t>((x * 3 + y) & 0xFF);
    return 0xFF000000u | v << 16 | (v / 2) << 8 | (255 - v);
}
// Premultiplied: colour never above alpha; some pixels fully transparent.
std::uint32_t glass(int x, int y) {
    const std::uint32_t a = static_cast<std::uint32_t>((x * 17 + y * 5) % 256);
    return a << 24 | (a * 3 / 4) << 16 | (a / 3) << 8 | (a * ((x + y) % 2));
}

struct Decoded {
    bool read = false;
    int width = 0, height = 0;
    bool rgba = false;
    std::vector<std::uint32_t> pixels;  // straight 0xAARRGGBB
};

// libpng checks every chunk's CRC and the zlib stream's Adler-32.
Decoded decode(const std::vector<unsigned char>& bytes) {
    Decoded d;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return d;
    d.rgba = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB in a little-endian word
    d.width = static_cast<int>(image.width);
    d.height = static_cast<int>(image.height);
    d.pixels.resize(static_cast<std::size_t>(d.width) * d.height);
    d.read = png_image_finish_read(&image, nullptr, d.pixels.data(), 0, nullptr) != 0;
    return d;
}

void expect_reads_back(const Image& image, const std::vector<unsigned char>& png, bool opaque) {
    const Decoded d = decode(png);
    ASSERT_TRUE(d.read);
    ASSERT_EQ(d.width, image.width());
    ASSERT_EQ(d.height, image.height());
    EXPECT_EQ(d.rgba, !opaque) << "opaque pictures are written as RGB, others as RGBA";
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const std::uint32_t want = image.pixel(x, y), got = d.pixels[static_cast<std::size_t>(y) * d.width + x];
            // A fully transparent pixel has no colour to keep.
            if (want >> 24 == 0 && got >> 24 == 0) continue;
            ASSERT_EQ(got, want) << "at " << x << ", " << y;
        }
}

TEST(Png, EveryPictureReadsBackAsItsPixels) {
    struct Case {
        const char* what;
        int width, height;
        bool opaque;
    };
    const Case cases[] = {
        {"one pixel", 1, 1, true},
        {"one row", 37, 1, true},
        {"exactly one band", 23, png_band_rows, true},
        {"a band and a row", 23, png_band_rows + 1, true},
        {"several bands", 64, 5 * png_band_rows + 3, true},
        {"translucent, several bands", 45, 3 * png_band_rows + 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Image image = c.opaque ? picture(c.width, c.height, plate) : picture(c.width, c.height, glass);
        expect_reads_back(image, encode_png(image.surface()), c.opaque);
    }
}

TEST(Png, ASeriesWritesEachPictureAsItWouldBeAlone) {
    const int w = 50, h = 4 * png_band_rows + 5;
    // A needle that moves from band to band, into the last (short) band,
    // and out of the picture; then another size, translucency, and back.
    auto needle_at = [&](int row) {
        return picture(w, h, [row](int x, int y) { return y == row && x > 10 ? 0xFFFFFFFFu : plate(x, y); });
    };
    std::vector<std::pair<Image, bool>> pictures;  // and whether opaque
    pictures.emplace_back(picture(w, h, plate), true);
    for (int row : {3, 3, png_band_rows + 2, h - 1, h - 2, -1}) pictures.emplace_back(needle_at(row), true);
    pictures.emplace_back(picture(w + 1, h, plate), true);
    pictures.emplace_back(picture(w + 1, h, glass), false);
    pictures.emplace_back(picture(w + 1, h, [](int x, int y) { return x == 4 && y == 9 ? 0x80402010u : glass(x, y); }),
                          false);
    pictures.emplace_back(needle_at(png_band_rows + 2), true);
    // One translucent pixel in one band makes the whole picture RGBA, and
    // the band made opaque again makes it RGB.
    pictures.emplace_back(picture(w, h, [&](int x, int y) { return x == 7 && y == png_band_rows + 2 ? 0x80402010u : plate(x, y); }),
                          false);
    pictures.emplace_back(needle_at(png_band_rows + 2), true);

    PngSeries series;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        SCOPED_TRACE("picture " + std::to_string(i));
        const auto& [image, opaque] = pictures[i];
        const std::vector<unsigned char> alone = encode_png(image.surface());
        const std::vector<unsigned char> in_series = series.encode(image.surface());
        EXPECT_EQ(in_series, alone);
        expect_reads_back(image, in_series, opaque);
    }
}

// A tall window's pictures change many bands at once, which are compressed
// side by side: each reads back as its pixels and is byte for byte the PNG
// of the same picture reached one changed band at a time (each band then
// compressed alone, on the calling thread).
TEST(Png, ManyChangedBandsCompressedSideBySideGiveTheBytesOfOneAtATime) {
    const int w = 61, bands = 40, h = bands * png_band_rows - 3;
    struct Case {
        const char* what;
        std::uint32_t (*start)(int, int);
        std::uint32_t (*colour)(int, int);
        bool opaque;
    };
    const Case cases[] = {
        {"every band", plate, [](int x, int y) { return plate(x + 1, y); }, true},
        {"every third band", plate, [](int x, int y) { return (y / png_band_rows) % 3 == 0 ? plate(x, y + 2) : plate(x, y); }, true},
        {"seven bands", plate, [](int x, int y) { return y / png_band_rows < 7 && x == 9 ? 0xFFFFFFFFu : plate(x, y); }, true},
        {"translucent", glass, [](int x, int y) { return glass(x + 3, y); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Image start = picture(w, h, c.start), target = picture(w, h, c.colour);
        PngSeries at_once, band_by_band;
        at_once.encode(start.surface());
        band_by_band.encode(start.surface());
        const std::vector<unsigned char> png = at_once.encode(target.surface());
        expect_reads_back(target, png, c.opaque);
        std::vector<unsigned char> last;
        for (int b = 1; b <= bands; ++b) {
            const Image partly = picture(w, h, [&](int x, int y) { return y < b * png_band_rows ? c.colour(x, y) : c.start(x, y); });
            last = band_by_band.encode(partly.surface());
        }
        EXPECT_TRUE(last == png) << "the bands compressed side by side differ from one at a time";
        EXPECT_TRUE(encode_png(target.surface()) == png);
    }
}

}  // namespace
}  // namespace bench::render
