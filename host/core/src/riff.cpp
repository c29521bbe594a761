/*
 * Reads PCM sound out of RIFF/WAVE bytes in memory and builds such bytes again. parse_wave walks
 * the chunks to fill a Wave, refusing formats that playable() does not accept. In the other
 * direction wave_file puts the header from put_wave_header in front of the raw samples.
 */
#include "bench/riff.h"

#include <cstring>

namespace bench {

double Wave::length_s() const {
    // Two channels of 16 bits make 4-byte frames, so 176400 bytes at 44100 Hz last 1 s. An
    // incomplete last frame is not counted.
    const std::size_t frame_bytes = static_cast<std::size_t>(channels) * bits / 8;
    if (frame_bytes == 0 || sample_rate == 0) return 0;
    return static_cast<double>(samples.size() / frame_bytes) / sample_rate;
}

bool Wave::playable() const {
    return channels >= 1 && channels <= 2 && (bits == 8 || bits == 16) && sample_rate >= 1000 && sample_rate <= 192000;
}

bool parse_wave(const unsigned char* data, std::size_t size, Wave& out) {
    if (data == nullptr || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return false;
    bool have_format = false;
    std::size_t at = 12;
    while (at + 8 <= size) {
        const std::uint32_t length = read_le32(data + at + 4);
        const std::size_t body = at + 8;
        // Compared with the bytes left, because a sum of offset and length could wrap. The loop
        // condition keeps size - body from going below zero.
        if (length > size - body) return false;
        if (std::memcmp(data + at, "fmt ", 4) == 0 && length >= 16) {
            const std::uint16_t tag = read_le16(data + body);
            out.channels = read_le16(data + body + 2);
            out.sample_rate = read_le32(data + body + 4);
            out.bits = read_le16(data + body + 14);
            if (tag != 1 || !out.playable()) return false;
            // A data chunk met before this point is stepped over like an unknown one.
            have_format = true;
        } else if (std::memcmp(data + at, "data", 4) == 0 && have_format) {
            out.samples.assign(data + body, data + body + length);
            return true;
        }
        // Chunks start on even offsets: a 5-byte body at 20 is followed by a pad byte, and the
        // next chunk starts at 26.
        at = body + length + (length & 1);
    }
    return false;
}

void put_wave_header(unsigned char* h, std::uint16_t channels, std::uint32_t sample_rate, std::uint16_t bits,
                     std::uint32_t data_bytes) {
    const std::uint16_t block = static_cast<std::uint16_t>(channels * bits / 8);
    std::memcpy(h, "RIFF", 4);
    // The RIFF length leaves out its own first 8 bytes: 44 header bytes less 8 give 36.
    put_le32(h + 4, 36 + data_bytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put_le32(h + 16, 16);
    put_le16(h + 20, 1);  // PCM
    put_le16(h + 22, channels);
    put_le32(h + 24, sample_rate);
    put_le32(h + 28, sample_rate * block);
    put_le16(h + 32, block);
    put_le16(h + 34, bits);
    std::memcpy(h + 36, "data", 4);
    put_le32(h + 40, data_bytes);
}

std::string wave_file(const Wave& wave) {
    unsigned char header[wave_header_size];
    put_wave_header(header, wave.channels, wave.sample_rate, wave.bits, static_cast<std::uint32_t>(wave.samples.size()));
    std::string out(reinterpret_cast<const char*>(header), sizeof header);
    out.append(reinterpret_cast<const char*>(wave.samples.data()), wave.samples.size());
    return out;
}

}  // namespace bench
