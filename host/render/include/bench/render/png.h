// PNG files of the compositor's images, written for speed: the bench writes
// a picture of every window at every snapshot, so encoding must not cost
// more than drawing. Opaque images as RGB, others as straight RGBA (the
// pixels cairo would write); no row filters, zlib's fastest level, and the
// rows deflated in bands of `png_band_rows`, each band on its own (no match
// reaches back into an earlier band) and ended on a byte boundary: one
// standard zlib stream in one IDAT chunk, which any decoder reads. A band
// so compresses to the same bytes wherever it stands, which lets a PngSeries
// keep the bands of a window's last picture and not compress again those
// whose pixels did not change.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace bench::render {

constexpr int png_band_rows = 16;

// Writes an ARGB32 image surface to a PNG file; throws std::runtime_error
// naming the file (and errno's reason) when it cannot.
void write_png_file(cairo_surface_t* surface, const std::string& path);

// The same PNG in memory (the viewer sends it over the wire).
std::vector<unsigned char> encode_png(cairo_surface_t* surface);

class Deflater;

// The pictures of one window, one after another: each PNG is byte for byte
// what encode_png makes of it, and only the bands that differ from the
// picture before are compressed (many of them on a few threads at once).
// One thread at a time calls encode.
class PngSeries {
public:
    PngSeries();
    ~PngSeries();
    PngSeries(const PngSeries&) = delete;
    PngSeries& operator=(const PngSeries&) = delete;

    std::vector<unsigned char> encode(cairo_surface_t* surface);

    struct Band {
        std::vector<unsigned char> deflated;
        std::uint32_t adler = 1;  // of the band's rows as PNG rows
        std::size_t size = 0;     // their bytes
        bool opaque = true;       // its pixels are
    };

private:
    // A picture encoded alone keeps nothing for the next.
    friend std::vector<unsigned char> encode_png(cairo_surface_t* surface);
    bool alone_ = false;
    int width_ = 0, height_ = 0;
    bool rgb_ = false;
    std::vector<unsigned char> pixels_;  // the last picture's ARGB rows, unpadded
    std::vector<Band> bands_;
    // What each thread compressing bands keeps between pictures.
    struct Worker;
    std::vector<std::unique_ptr<Worker>> workers_;
};

}  // namespace bench::render
