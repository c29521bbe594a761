// BITMAP resources of any bytes: decoded whole, or refused.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "bench/render/compositor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const bench::render::Image image = bench::render::decode_bitmap(data, size);
        // Every pixel of what was decoded is readable.
        (void)image.pixel(image.width() - 1, image.height() - 1);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
