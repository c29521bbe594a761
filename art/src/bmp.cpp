/*
 * Turns an image held top row first into the bytes of an uncompressed Windows bitmap. Both
 * encoders start from the same 54 header bytes, then append the palette if there is one, then the
 * rows from last to first. The header sizes and the padding the encoders add must agree, so a
 * change to one needs the same change in the other.
 */
#include "bmp.h"

namespace art {
namespace {

void put16(std::vector<unsigned char>& out, std::uint32_t v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}

// Low half first, and put16 writes its low byte first, which gives the little-endian order BMP
// needs.
void put32(std::vector<unsigned char>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

std::vector<unsigned char> headers(int width, int height, int bits, std::uint32_t palette_entries) {
    // Rounds the row up to a multiple of four bytes: 5 pixels at 24 bits take 15 bytes, and (15 +
    // 3) & ~3 gives 16.
    const std::uint32_t row = ((width * bits / 8) + 3) & ~3u;
    // With 256 palette entries the pixels start at 14 + 40 + 1024 = 1078.
    const std::uint32_t pixel_offset = 14 + 40 + palette_entries * 4;
    const std::uint32_t image_size = row * height;
    std::vector<unsigned char> out;
    out.push_back('B');
    out.push_back('M');
    put32(out, pixel_offset + image_size);
    put32(out, 0);
    put32(out, pixel_offset);
    put32(out, 40);  // BITMAPINFOHEADER
    put32(out, static_cast<std::uint32_t>(width));
    put32(out, static_cast<std::uint32_t>(height));  // positive: bottom-up
    put16(out, 1);
    put16(out, static_cast<std::uint32_t>(bits));
    put32(out, 0);  // BI_RGB
    put32(out, image_size);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, palette_entries);
    put32(out, 0);
    return out;
}

}  // namespace

std::vector<unsigned char> encode_bmp(const IndexedImage& image) {
    std::vector<unsigned char> out = headers(image.width, image.height, 8, 256);
    // Palette entries are four bytes each, blue first, with a zero reserved byte.
    for (const Rgb& c : image.palette) {
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0);
    }
    // The outer % 4 turns a pad of 4 into 0 when the width is already a multiple of four; a width
    // of 5 gives 3.
    const int pad = (4 - image.width % 4) % 4;
    for (int y = image.height - 1; y >= 0; --y) {
        const std::uint8_t* row = &image.pixels[static_cast<std::size_t>(y) * image.width];
        out.insert(out.end(), row, row + image.width);
        out.insert(out.end(), pad, 0);
    }
    return out;
}

std::vector<unsigned char> encode_bmp(const RgbImage& image) {
    std::vector<unsigned char> out = headers(image.width, image.height, 24, 0);
    const int pad = (4 - (image.width * 3) % 4) % 4;
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgb& c = image.pixels[static_cast<std::size_t>(y) * image.width + x];
            out.push_back(c.b);
            out.push_back(c.g);
            out.push_back(c.r);
        }
        out.insert(out.end(), pad, 0);
    }
    return out;
}

}  // namespace art
