// What the artwork suites share: the header fields of a module's BITMAP
// resources, and the chunks of a RIFF file such as a SOUND resource.
#pragma once

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bench_test.h"

namespace bench::testing {

// A little-endian field at a byte offset, whatever its alignment.
template <typename T>
T field(const unsigned char* data, std::size_t offset) {
    T v;
    std::memcpy(&v, data + offset, sizeof v);
    return v;
}

struct BitmapInfo {
    std::int32_t width;
    std::int32_t height;  // rows, whichever way up they are stored
    std::uint16_t bit_count;
};

// A BITMAP resource starts at its BITMAPINFOHEADER. Fails the test, and
// gives nothing, when the module has no such bitmap or too short a one.
inline std::optional<BitmapInfo> bitmap_info(const LoadedModule& module, std::uint32_t id) {
    const LoadedModule::Resource r = module.resource("BITMAP", id);
    EXPECT_TRUE(r) << "no BITMAP " << id;
    if (!r) return std::nullopt;
    EXPECT_GE(r.size, 16u);
    if (r.size < 16) return std::nullopt;
    return BitmapInfo{field<std::int32_t>(r.data, 4), std::abs(field<std::int32_t>(r.data, 8)),
                      field<std::uint16_t>(r.data, 14)};
}

// The bitmap is there, at this size and, unless none is given, this
// colour depth.
inline void expect_bitmap(const LoadedModule& module, std::uint32_t id, std::int32_t width, std::int32_t height,
                          std::optional<std::uint16_t> bit_count = std::nullopt) {
    const std::optional<BitmapInfo> info = bitmap_info(module, id);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, width);
    EXPECT_EQ(info->height, height);
    if (bit_count) {
        EXPECT_EQ(info->bit_count, *bit_count);
    }
}

struct RiffChunk {
    std::string id;       // four characters, "fmt " or "data" say
    std::uint32_t at;     // where its contents start
    std::uint32_t bytes;  // its size as written, which may run past the file
};

// The chunks of a RIFF file after its twelve-byte header, in order; each
// starts at an even offset after the one before.
inline std::vector<RiffChunk> riff_chunks(const LoadedModule::Resource& r) {
    std::vector<RiffChunk> chunks;
    for (std::uint32_t at = 12; at + 8 <= r.size;) {
        const std::uint32_t bytes = field<std::uint32_t>(r.data, at + 4);
        chunks.push_back({std::string(reinterpret_cast<const char*>(r.data + at), 4), at + 8, bytes});
        at += 8 + bytes + (bytes & 1);
    }
    return chunks;
}

}  // namespace bench::testing
