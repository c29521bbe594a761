// A listing of every resource a module carries: id, type, byte size and
// format, read back from the resource blob the native build embeds (the
// same bytes the .gau carries as PE resources).
#pragma once

#include <string>
#include <vector>

namespace art {

struct ResourceEntry {
    std::string type;   // "BITMAP", "WAVE", "SOUND"
    unsigned id = 0;
    unsigned bytes = 0;
    std::string format; // "256 x 256, 8-bit palette" / "PCM 16-bit stereo 22050 Hz, 6448 data bytes"
};

// Throws std::runtime_error when the blob is not one.
std::vector<ResourceEntry> read_resource_blob(const std::vector<unsigned char>& blob);
std::string describe_bitmap(const unsigned char* info, unsigned size);  // from its BITMAPINFOHEADER
std::string describe_wave(const unsigned char* riff, unsigned size);    // from its RIFF file

}  // namespace art
