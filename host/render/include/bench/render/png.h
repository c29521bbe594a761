// PNG files of the compositor's images, written for speed: the bench writes
// a picture of every window at every snapshot, so encoding must not cost
// more than drawing. zlib's fastest level and no row filters; opaque
// images as RGB, others as straight RGBA (the pixels cairo would write).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace bench::render {

// Writes an ARGB32 image surface to a PNG file; throws std::runtime_error
// naming the file (and errno's reason) when it cannot.
void write_png_file(cairo_surface_t* surface, const std::string& path);

// The same PNG in memory (the viewer sends it over the wire).
std::vector<unsigned char> encode_png(cairo_surface_t* surface);

}  // namespace bench::render
