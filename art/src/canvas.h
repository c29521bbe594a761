// A picture being drawn: a cairo surface of the bitmap's exact size, and its
// conversion to the pixels a gauge bitmap holds. Where nothing was painted the
// picture is transparent, which the host sees as pure black (0, 0, 0); opaque
// paint never comes out pure black, however dark it is.
#pragma once

#include <cairo.h>

#include <optional>
#include <vector>

#include "bmp.h"

namespace art {

enum class CanvasKind {
    picture,  // colours; unpainted areas are transparent
    mask,     // black where the moving bitmap shows, white elsewhere
};

class Canvas {
public:
    Canvas(int width, int height, CanvasKind kind = CanvasKind::picture);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_; }
    int width() const { return width_; }
    int height() const { return height_; }
    CanvasKind kind() const { return kind_; }

    // What the picture lies on in the gauge (a face under its markings):
    // paint that only partly covers a pixel of it is blended with it, so
    // edges come out smooth instead of cut at half cover.
    void lie_on(RgbImage beneath) { beneath_ = std::move(beneath); }

    // The finished picture in 24-bit colour, top row first: transparent
    // pixels pure black, opaque dark paint lifted just above black; a mask
    // comes out strictly black and white. Over what it lies on, any pixel
    // touched by paint is opaque, its colour blended with the one beneath;
    // elsewhere a pixel is opaque where paint covers at least half of it.
    RgbImage to_rgb() const;

private:
    int width_;
    int height_;
    CanvasKind kind_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
    std::optional<RgbImage> beneath_;
};

// Reduces a 24-bit picture to 256 colours: index 0 is pure black (the
// transparent colour) and only pure black pixels use it; the other 255
// entries are the picture's most common colours, none of them pure black.
IndexedImage quantise(const RgbImage& image);

// The colours an 8-bit picture really shows, for previews.
RgbImage expand(const IndexedImage& image);

}  // namespace art
