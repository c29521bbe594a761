/*
 * Turns a cairo image surface into PNG data, either in a file or in a byte vector. Both entry
 * points fill a Sink and hand it to the same encoder, whose libpng write callback sends each chunk
 * to whichever target is set. Failures travel two ways: libpng's own errors jump back into the
 * encoder and make it return false, while file write errors are only noted in the Sink for the
 * caller to check afterwards.
 */
#include "bench/render/png.h"

#include <cairo.h>
#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <stdexcept>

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

// When bytes is set it takes precedence and file is not touched.
struct Sink {
    std::FILE* file = nullptr;
    std::vector<unsigned char>* bytes = nullptr;
    bool failed = false;
    int error = 0;
};

void write_bytes(png_structp png, png_bytep data, png_size_t size) {
    auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
    if (sink->bytes != nullptr) {
        sink->bytes->insert(sink->bytes->end(), data, data + size);
    } else if (!sink->failed && std::fwrite(data, 1, size, sink->file) != size) {
        // libpng is not told, so encoding runs on with later chunks dropped. errno is kept here
        // because later calls may overwrite it.
        sink->failed = true;
        sink->error = errno;
    }
}

// Passed so that libpng does not fall back to its default flush, which would treat the Sink
// pointer as a FILE. Closing the file writes out what stdio still buffers.
void flush_bytes(png_structp) {}

// libpng requires that an error handler never return, so control goes to the setjmp in encode.
void on_error(png_structp png, png_const_charp) { longjmp(png_jmpbuf(png), 1); }
void on_warning(png_structp, png_const_charp) {}

// Encodes into the sink; false when libpng gave up.
bool encode(cairo_surface_t* surface, Sink& sink) {
    // Pending drawing must reach the pixel memory before it is read directly.
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    if (data == nullptr || width <= 0 || height <= 0) return false;
    const bool rgb = opaque(data, width, height, stride);
    // Created before setjmp, so a jump back skips no destructor and the buffer is freed on return.
    // Four bytes per pixel suffice for both layouts.
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 4);

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &sink, write_bytes, flush_bytes);
    png_set_compression_level(png, Z_BEST_SPEED);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        convert_row(reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride), row.data(),
                    width, rgb);
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

void write_png_file(cairo_surface_t* surface, const std::string& path) {
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
    Sink sink;
    sink.file = file;
    const bool encoded = encode(surface, sink);
    const bool closed = std::fclose(file) == 0;
    if (!closed && !sink.failed) {
        sink.failed = true;
        sink.error = errno;
    }
    // Tested before the encoder's result, since encode can return true after a failed write.
    if (sink.failed) {
        errno = sink.error;
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(sink.error));
    }
    if (!encoded) throw std::runtime_error("cannot write " + path + ": the PNG encoder failed");
}

std::vector<unsigned char> encode_png(cairo_surface_t* surface) {
    std::vector<unsigned char> bytes;
    Sink sink;
    sink.bytes = &bytes;
    if (!encode(surface, sink)) throw std::runtime_error("the PNG encoder failed");
    return bytes;
}

}  // namespace bench::render
