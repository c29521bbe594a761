#include "bench/render/png.h"

#include <cairo.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>

namespace bench::render {

namespace {

bool opaque(const unsigned char* data, int width, int height, int stride) {
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        // ANDing a whole row leaves the top byte at 0xFF only if each pixel has full alpha:
        // 0xFF102030 & 0x80FFFFFF gives 0x80102030, so the row is not opaque.
        std::uint32_t all = 0xFF000000u;
        for (int x = 0; x < width; ++x) all &= row[x];
        if ((all & 0xFF000000u) != 0xFF000000u) return false;
    }
    return true;
}

// Cairo keeps colour premultiplied by alpha, 0xAARRGGBB in a native word;
// PNG wants straight colour, bytes in R G B (A) order.
void convert_row(const std::uint32_t* in, unsigned char* out, int width, bool rgb) {
    if (rgb) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = in[x];
            out[0] = static_cast<unsigned char>(p >> 16);
            out[1] = static_cast<unsigned char>(p >> 8);
            out[2] = static_cast<unsigned char>(p);
            out += 3;
        }
        return;
    }
    for (int x = 0; x < width; ++x) {
        const std::uint32_t p = in[x];
        const std::uint32_t a = p >> 24;
        if (a == 0) {
            std::memset(out, 0, 4);
        } else {
            // Divides the alpha back out, rounding to nearest by adding a / 2. With c = 64 and a =
            // 128 this is (16320 + 64) / 128 = 128. The zero alpha branch above keeps the divisor
            // nonzero.
            auto un = [a](std::uint32_t c) { return static_cast<unsigned char>((c * 255 + a / 2) / a); };
            out[0] = un((p >> 16) & 0xFF);
            out[1] = un((p >> 8) & 0xFF);
            out[2] = un(p & 0xFF);
            out[3] = static_cast<unsigned char>(a);
        }
        out += 4;
    }
}

void put_be32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

// A chunk: its length, type and data, and the CRC of type and data.
void put_chunk(std::vector<unsigned char>& out, const char* type, const unsigned char* data, std::size_t size) {
    put_be32(out, static_cast<std::uint32_t>(size));
    const std::size_t from = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    put_be32(out, static_cast<std::uint32_t>(crc32(0, out.data() + from, static_cast<uInt>(out.size() - from))));
}

}  // namespace

// Deflates a band of rows on its own; the last band of a picture ends the
// stream.
class Deflater {
public:
    Deflater() {
        if (deflateInit2(&z_, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::runtime_error("the PNG encoder failed");
    }
    ~Deflater() { deflateEnd(&z_); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    void band(const std::vector<unsigned char>& rows, bool last, PngSeries::Band& out) {
        deflateReset(&z_);
        out.deflated.resize(deflateBound(&z_, static_cast<uLong>(rows.size())) + 16);
        z_.next_in = const_cast<unsigned char*>(rows.data());
        z_.avail_in = static_cast<uInt>(rows.size());
        std::size_t done = 0;
        for (;;) {
            z_.next_out = out.deflated.data() + done;
            z_.avail_out = static_cast<uInt>(out.deflated.size() - done);
            const int r = deflate(&z_, last ? Z_FINISH : Z_SYNC_FLUSH);
            done = out.deflated.size() - z_.avail_out;
            if (r == Z_STREAM_ERROR) throw std::runtime_error("the PNG encoder failed");
            if (last ? r == Z_STREAM_END : (z_.avail_in == 0 && z_.avail_out > 0)) break;
            out.deflated.resize(out.deflated.size() * 2);
        }
        out.deflated.resize(done);
        out.adler = static_cast<std::uint32_t>(adler32(1, rows.data(), static_cast<uInt>(rows.size())));
        out.size = rows.size();
    }

private:
    z_stream z_{};
};

// A band's rows as PNG rows, being compressed, and the deflater.
struct PngSeries::Worker {
    Deflater deflater;
    std::vector<unsigned char> rows;
};

namespace {

// A picture with this many changed bands or more has them compressed on
// several threads (a window of the size of a large panel changes dozens at
// a moment), each taking at least this many, and no more threads than this.
constexpr std::size_t bands_a_thread = 6;
constexpr std::size_t most_threads = 4;

}  // namespace

PngSeries::PngSeries() = default;
PngSeries::~PngSeries() = default;

std::vector<unsigned char> PngSeries::encode(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    if (data == nullptr || width <= 0 || height <= 0 || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
        throw std::runtime_error("the PNG encoder failed");
    const auto row_pixels = static_cast<std::size_t>(width) * 4;
    // A picture of another size has nothing to share with the last.
    if (width != width_ || height != height_) {
        width_ = width;
        height_ = height;
        bands_.assign(static_cast<std::size_t>((height + png_band_rows - 1) / png_band_rows), Band());
        if (!alone_) pixels_.assign(row_pixels * static_cast<std::size_t>(height), 0);
    }
    std::vector<std::size_t> changed;
    for (std::size_t b = 0; b < bands_.size(); ++b) {
        const int from = static_cast<int>(b) * png_band_rows, to = std::min(height, from + png_band_rows);
        bool same = bands_[b].size != 0;
        for (int y = from; same && y < to; ++y)
            same = std::memcmp(data + static_cast<std::ptrdiff_t>(y) * stride, pixels_.data() + y * row_pixels,
                               row_pixels) == 0;
        if (!same) changed.push_back(b);
    }
    // An opaque picture is written as RGB: a changed band's opacity is
    // found now, the others' stays what it was. Written the other way
    // than the last, every band is compressed again.
    for (std::size_t b : changed) {
        const int from = static_cast<int>(b) * png_band_rows, to = std::min(height, from + png_band_rows);
        bands_[b].opaque = opaque(data + static_cast<std::ptrdiff_t>(from) * stride, width, to - from, stride);
    }
    const bool rgb = std::all_of(bands_.begin(), bands_.end(), [](const Band& band) { return band.opaque; });
    if (rgb != rgb_) {
        rgb_ = rgb;
        changed.resize(bands_.size());
        for (std::size_t b = 0; b < bands_.size(); ++b) changed[b] = b;
    }
    const std::size_t row_bytes =
        1 + static_cast<std::size_t>(width) * (rgb ? 3 : 4);  // a filter byte, then the pixels
    // Each changed band is converted and compressed on its own, by
    // whichever thread takes it next: its rows and its Band are its own,
    // and its bytes are the same whichever thread deflates it.
    std::atomic<std::size_t> next{0};
    auto compress = [&](Worker& w) {
        for (std::size_t i = next++; i < changed.size(); i = next++) {
            const std::size_t b = changed[i];
            const int from = static_cast<int>(b) * png_band_rows, to = std::min(height, from + png_band_rows);
            w.rows.resize(row_bytes * static_cast<std::size_t>(to - from));
            for (int y = from; y < to; ++y) {
                const unsigned char* in = data + static_cast<std::ptrdiff_t>(y) * stride;
                unsigned char* out = w.rows.data() + (y - from) * row_bytes;
                out[0] = 0;  // filter: none
                convert_row(reinterpret_cast<const std::uint32_t*>(in), out + 1, width, rgb);
                if (!alone_) std::memcpy(pixels_.data() + y * row_pixels, in, row_pixels);
            }
            w.deflater.band(w.rows, b + 1 == bands_.size(), bands_[b]);
        }
    };
    const std::size_t threads = std::clamp<std::size_t>(changed.size() / bands_a_thread, 1, most_threads);
    while (workers_.size() < threads) workers_.push_back(std::make_unique<Worker>());
    std::vector<std::exception_ptr> failures(threads);
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < threads; ++t)
        helpers.emplace_back([&, t] {
            try {
                compress(*workers_[t]);
            } catch (...) {
                failures[t] = std::current_exception();
            }
        });
    try {
        compress(*workers_[0]);
    } catch (...) {
        failures[0] = std::current_exception();
    }
    for (std::thread& h : helpers) h.join();
    for (const std::exception_ptr& f : failures)
        if (f) std::rethrow_exception(f);

    std::size_t deflated = 0;
    for (const Band& band : bands_) deflated += band.deflated.size();
    std::vector<unsigned char> png;
    png.reserve(deflated + 64);
    png.insert(png.end(), {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
    std::vector<unsigned char> header;
    put_be32(header, static_cast<std::uint32_t>(width));
    put_be32(header, static_cast<std::uint32_t>(height));
    // 8 bits a channel, RGB (2) or RGBA (6), deflate, no filters adapted, not interlaced.
    header.insert(header.end(), {8, static_cast<unsigned char>(rgb ? 2 : 6), 0, 0, 0});
    put_chunk(png, "IHDR", header.data(), header.size());
    // The zlib stream: its header (deflate, a 32 KiB window, the fastest
    // level), the bands, and the Adler-32 of every row.
    std::vector<unsigned char> stream;
    stream.reserve(deflated + 6);
    stream.insert(stream.end(), {0x78, 0x01});
    uLong adler = 1;
    for (const Band& band : bands_) {
        stream.insert(stream.end(), band.deflated.begin(), band.deflated.end());
        adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.size));
    }
    put_be32(stream, static_cast<std::uint32_t>(adler));
    put_chunk(png, "IDAT", stream.data(), stream.size());
    put_chunk(png, "IEND", nullptr, 0);
    return png;
}

void write_png_file(cairo_surface_t* surface, const std::string& path) {
    std::vector<unsigned char> png;
    try {
        png = encode_png(surface);
    } catch (const std::runtime_error&) {
        throw std::runtime_error("cannot write " + path + ": the PNG encoder failed");
    }
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    int error = written ? 0 : errno;
    if (std::fclose(file) != 0 && error == 0) error = errno != 0 ? errno : EIO;
    if (!written && error == 0) error = EIO;
    if (error != 0) {
        errno = error;
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(error));
    }
}

std::vector<unsigned char> encode_png(cairo_surface_t* surface) {
    PngSeries alone;
    alone.alone_ = true;
    return alone.encode(surface);
}

}  // namespace bench::render
