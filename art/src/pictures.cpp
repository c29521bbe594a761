#include "pictures.h"

#include "bmp.h"

namespace art {

// A plain framed panel of the right size: dark paint is never pure black,
// which the host treats as transparent.
std::vector<unsigned char> draw_bitmap(const std::string&, const BitmapResource& b) {
    const Rgb frame{180, 180, 170};
    const Rgb fill{46, 52, 58};
    auto colour_at = [&](int x, int y) {
        const bool edge = x < 2 || y < 2 || x >= b.width - 2 || y >= b.height - 2;
        return edge ? frame : fill;
    };
    if (b.bits == 24) {
        RgbImage image{b.width, b.height, {}};
        image.pixels.resize(static_cast<std::size_t>(b.width) * b.height);
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x) image.pixels[static_cast<std::size_t>(y) * b.width + x] = colour_at(x, y);
        return encode_bmp(image);
    }
    IndexedImage image;
    image.width = b.width;
    image.height = b.height;
    image.palette[1] = fill;
    image.palette[2] = frame;
    image.pixels.resize(static_cast<std::size_t>(b.width) * b.height);
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            const bool edge = x < 2 || y < 2 || x >= b.width - 2 || y >= b.height - 2;
            image.pixels[static_cast<std::size_t>(y) * b.width + x] = edge ? 2 : 1;
        }
    return encode_bmp(image);
}

}  // namespace art
