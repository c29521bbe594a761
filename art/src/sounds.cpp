/*
 * Synthesises a listed sound and wraps it in a RIFF WAVE file. make_sound checks the stated
 * numbers first, because the size arithmetic and samples() divide by them, then writes the chunks
 * in order and appends the PCM data. samples() steps through time frame by frame and asks sample()
 * for each channel's value, which is built from delayed, decaying strikes. The noise generator
 * starts from the same seed for every sound, so its sequence does not depend on sounds made
 * earlier.
 */
#include "sounds.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace art {
namespace {

constexpr double pi = 3.14159265358979323846;

// Low byte first, as RIFF wants: 0x1234 goes out as 34 12. Bits above the sixteenth are dropped.
void put16(std::vector<unsigned char>& out, std::uint32_t v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}

void put32(std::vector<unsigned char>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void fourcc(std::vector<unsigned char>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(tag[i]));
}

// A small deterministic noise source, so every build writes the same bytes.
struct Noise {
    // The seed must not be zero: shifts and XORs would keep it at zero and next() would return -1
    // for ever.
    std::uint32_t state = 0x2545F491;
    double next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The low 16 bits, 0 to 65535, map to -1 up to just under 1.
        return (state & 0xFFFF) / 32768.0 - 1.0;
    }
};

// A struck metal part: a decaying burst of noise with a ring of its own.
double strike(double t, double decay, double ring_hz, double ring_share, double noise) {
    // Callers delay a strike by passing t minus its start. Without this test the envelope would be
    // huge before the start, as exp(-t * decay) grows for negative t.
    if (t < 0) return 0;
    const double envelope = std::exp(-t * decay);
    return envelope * ((1 - ring_share) * noise + ring_share * std::sin(2 * pi * ring_hz * t));
}

// One channel's sample (-1..1) at time t of the given sound.
double sample(SoundKind kind, double t, double length, Noise& noise, int channel) {
    // Drawn once per call, so all strikes of one sample share it and a second channel gets noise
    // of its own. Moving or adding a draw changes every later sample.
    const double n = noise.next();
    const double pan = channel == 0 ? 1.0 : 0.85;
    switch (kind) {
    case SoundKind::switch_click:
        // The toggle snapping over its spring, and the contact bounce after.
        return pan * (0.9 * strike(t, 160, 2300, 0.35, n) + 0.5 * strike(t - 0.012, 220, 3100, 0.3, n) +
                      0.35 * strike(t, 60, 180, 1.0, n));
    case SoundKind::guard_open: {
        // The hinge swinging the guard up (a short scrape that rises), then
        // the guard hitting its stop.
        const double swing = t < 0.45 ? std::sin(pi * t / 0.45) * 0.18 * (0.6 + 0.4 * std::sin(2 * pi * (300 + 500 * t) * t)) * n : 0;
        // Starts 0.47 s in, whatever the listed length, so a shorter sound ends before the stop is
        // heard.
        const double stop = 0.85 * strike(t - 0.47, 45, 1400, 0.4, n) + 0.3 * strike(t - 0.47, 25, 240, 1.0, n);
        return pan * std::clamp(swing + stop, -1.0, 1.0) * (t < length ? 1 : 0);
    }
    case SoundKind::guard_close: {
        // A quick swish, the guard slamming shut over the switch, a rattle.
        const double swish = t < 0.12 ? std::sin(pi * t / 0.12) * 0.15 * n : 0;
        const double slam = 1.0 * strike(t - 0.13, 55, 900, 0.35, n) + 0.4 * strike(t - 0.13, 30, 150, 1.0, n) +
                            0.3 * strike(t - 0.21, 90, 1900, 0.3, n);
        return pan * std::clamp(swish + slam, -1.0, 1.0);
    }
    }
    return 0;
}

std::vector<unsigned char> samples(SoundKind kind, const SoundResource& s) {
    const int bytes_per_sample = s.bits / 8;
    // For 6448 bytes of 16-bit stereo this is 6448 / 4 = 1612 frames, about 73 ms at 22050 Hz.
    const std::uint32_t frames = s.data_bytes / (bytes_per_sample * s.channels);
    const double length = static_cast<double>(frames) / s.rate;
    std::vector<unsigned char> out;
    out.reserve(s.data_bytes);
    Noise noise;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / s.rate;
        // Fade the last 5 ms so the sound ends without a click of its own.
        const double fade = std::min(1.0, (length - t) / 0.005);
        for (int c = 0; c < s.channels; ++c) {
            const double v = std::clamp(sample(kind, t, length, noise, c) * fade, -1.0, 1.0);
            // 8-bit WAVE samples are unsigned around 128, here 8 to 248; 16-bit ones are signed,
            // here within ±30000. Both stay inside their type's range.
            if (bytes_per_sample == 1) out.push_back(static_cast<unsigned char>(128 + std::lround(v * 120)));
            else put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 30000))));
        }
    }
    out.resize(s.data_bytes, bytes_per_sample == 1 ? 128 : 0);
    return out;
}

}  // namespace

// A new kind needs an enumerator, a row here, its name in the message below and a case in
// sample(); without that case it would come out silent.
SoundKind sound_kind(const SoundResource& s) {
    static const std::pair<const char*, SoundKind> kinds[] = {
        {"switch_click", SoundKind::switch_click},
        {"guard_open", SoundKind::guard_open},
        {"guard_close", SoundKind::guard_close},
    };
    for (const auto& [name, kind] : kinds)
        if (s.kind == name) return kind;
    throw std::runtime_error("sound " + std::to_string(s.id) + ": no sound of kind '" + s.kind +
                             "' (switch_click, guard_open, guard_close)");
}

std::vector<unsigned char> make_sound(const SoundResource& s) {
    if (s.bits != 8 && s.bits != 16) throw std::runtime_error("sound " + std::to_string(s.id) + ": bits must be 8 or 16");
    if (s.channels < 1 || s.channels > 2 || s.rate <= 0)
        throw std::runtime_error("sound " + std::to_string(s.id) + ": bad channels or rate");
    const std::uint32_t fmt_size = s.fmt18 ? 18 : 16;
    // RIFF header 12, fmt header 8 and body, optional fact 12, data header 8, then the samples.
    // With fmt18, fact and 1322 data bytes: 12 + 8 + 18 + 12 + 8 + 1322 = 1380.
    const std::uint32_t fixed = 12 + 8 + fmt_size + (s.fact_chunk ? 12 : 0) + 8 + s.data_bytes;
    // A gap of 1 to 7 bytes cannot hold the padding chunk's 8-byte header. With 1044 fixed bytes,
    // 1047 is refused and 1052 gets an empty JUNK chunk.
    if (fixed > s.file_bytes || (fixed < s.file_bytes && s.file_bytes - fixed < 8))
        throw std::runtime_error("sound " + std::to_string(s.id) + ": cannot reach " + std::to_string(s.file_bytes) +
                                 " bytes");
    const int block_align = s.channels * s.bits / 8;
    if (s.data_bytes % block_align != 0)
        throw std::runtime_error("sound " + std::to_string(s.id) + ": data bytes are not whole frames");
    std::vector<unsigned char> out;
    fourcc(out, "RIFF");
    // The RIFF size leaves out its own tag and size field, 8 bytes.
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
    // The data chunk comes after any padding, so the samples are the file's last data_bytes bytes.
    fourcc(out, "data");
    put32(out, s.data_bytes);
    const std::vector<unsigned char> pcm = samples(sound_kind(s), s);
    out.insert(out.end(), pcm.begin(), pcm.end());
    return out;
}

}  // namespace art
