// A module's resource list: every bitmap and sound it carries, by id.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace art {

struct BitmapResource {
    std::uint32_t id;
    int width;
    int height;
    int bits;  // 8 (palette) or 24
};

struct SoundResource {
    std::string type;          // "WAVE" or "SOUND"
    std::uint32_t id;
    int bits;                  // 8 or 16
    int channels;
    int rate;
    std::uint32_t data_bytes;  // bytes of samples
    std::uint32_t file_bytes;  // whole RIFF file
    bool fact_chunk;           // carries a 'fact' chunk
    bool fmt18;                // 18-byte 'fmt ' chunk (with the extra-size word)
};

struct ResourceList {
    std::vector<BitmapResource> bitmaps;
    std::vector<SoundResource> sounds;
};

// Reads "bitmap ID W H BITS" and "sound TYPE ID BITS CHANNELS RATE DATA FILE
// [fact] [fmt18]" lines; '#' starts a comment. Throws std::runtime_error
// naming the file and line of a bad entry.
ResourceList read_resource_list(const std::string& path);

}  // namespace art
