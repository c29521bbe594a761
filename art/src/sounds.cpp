#include "sounds.h"

#include <cmath>
#include <stdexcept>

namespace art {
namespace {

void put16(std::vector<unsigned char>& out, std::uint32_t v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}

void put32(std::vector<unsigned char>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void fourcc(std::vector<unsigned char>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// A short mechanical click: a decaying burst of noise with a low thump.
std::vector<unsigned char> click_samples(const SoundResource& s) {
    const int bytes_per_sample = s.bits / 8;
    const std::uint32_t frames = s.data_bytes / (bytes_per_sample * s.channels);
    std::vector<unsigned char> out;
    out.reserve(s.data_bytes);
    std::uint32_t noise = 0x12345678;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / s.rate;
        noise = noise * 1664525u + 1013904223u;
        const double white = ((noise >> 8) & 0xFFFF) / 32768.0 - 1.0;
        const double v = std::exp(-t * 90.0) * (0.6 * white + 0.4 * std::sin(2 * M_PI * 180 * t));
        for (int c = 0; c < s.channels; ++c) {
            if (bytes_per_sample == 1) {
                out.push_back(static_cast<unsigned char>(128 + std::lround(v * 100)));
            } else {
                put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 20000))));
            }
        }
    }
    out.resize(s.data_bytes, bytes_per_sample == 1 ? 128 : 0);
    return out;
}

}  // namespace

std::vector<unsigned char> make_sound(const std::string&, const SoundResource& s) {
    const std::uint32_t fmt_size = s.fmt18 ? 18 : 16;
    const std::uint32_t fixed = 12 + 8 + fmt_size + (s.fact_chunk ? 12 : 0) + 8 + s.data_bytes;
    if (fixed > s.file_bytes || (fixed < s.file_bytes && s.file_bytes - fixed < 8))
        throw std::runtime_error("sound " + std::to_string(s.id) + ": cannot reach " +
                                 std::to_string(s.file_bytes) + " bytes");
    const int block_align = s.channels * s.bits / 8;
    std::vector<unsigned char> out;
    fourcc(out, "RIFF");
    put32(out, s.file_bytes - 8);
    fourcc(out, "WAVE");
    fourcc(out, "fmt ");
    put32(out, fmt_size);
    put16(out, 1);  // PCM
    put16(out, s.channels);
    put32(out, s.rate);
    put32(out, s.rate * block_align);
    put16(out, block_align);
    put16(out, s.bits);
    if (s.fmt18) put16(out, 0);
    if (s.fact_chunk) {
        fourcc(out, "fact");
        put32(out, 4);
        put32(out, s.data_bytes / block_align);
    }
    if (fixed < s.file_bytes) {  // pad to the stated file size with a junk chunk
        const std::uint32_t pad = s.file_bytes - fixed - 8;
        fourcc(out, "JUNK");
        put32(out, pad);
        out.insert(out.end(), pad, 0);
    }
    fourcc(out, "data");
    put32(out, s.data_bytes);
    const std::vector<unsigned char> samples = click_samples(s);
    out.insert(out.end(), samples.begin(), samples.end());
    return out;
}

}  // namespace art
