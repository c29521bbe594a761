// Windows BMP files: 8-bit palette or 24-bit, bottom-up rows padded to four
// bytes, with the 14-byte file header that windres expects.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace art {

struct Rgb {
    std::uint8_t r, g, b;
};

// An 8-bit image: one palette index per pixel, top row first.
struct IndexedImage {
    int width = 0;
    int height = 0;
    std::array<Rgb, 256> palette{};
    std::vector<std::uint8_t> pixels;
};

// A 24-bit image, top row first.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;
};

std::vector<unsigned char> encode_bmp(const IndexedImage& image);
std::vector<unsigned char> encode_bmp(const RgbImage& image);

}  // namespace art
