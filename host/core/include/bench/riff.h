// The RIFF WAVE files the bench reads and writes: the PCM sounds the
// modules carry and play, the viewer's sounds for the page and a run's
// mix. Little-endian fields, as RIFF and the bitmap formats lay them out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

inline std::uint16_t read_le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
inline std::uint32_t read_le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline void put_le16(unsigned char* p, std::uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
inline void put_le32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// PCM samples and their format: 8-bit (unsigned) or 16-bit (signed),
// one or two channels, interleaved.
struct Wave {
    std::uint16_t channels = 1;
    std::uint32_t sample_rate = 22050;
    std::uint16_t bits = 16;
    std::vector<unsigned char> samples;

    // Whole frames (a sample of every channel) over the rate.
    double length_s() const;
    // A format the bench can play back and mix.
    bool playable() const;
};

// Reads the format and the samples of a RIFF WAVE file in memory; false
// when it is not PCM of a playable kind or a chunk runs past the end.
bool parse_wave(const unsigned char* data, std::size_t size, Wave& out);

// The 44-byte header of a PCM WAVE file of `data_bytes` sample bytes.
inline constexpr std::size_t wave_header_size = 44;
void put_wave_header(unsigned char* header, std::uint16_t channels, std::uint32_t sample_rate, std::uint16_t bits,
                     std::uint32_t data_bytes);

// A whole WAVE file of the samples.
std::string wave_file(const Wave& wave);

}  // namespace bench
