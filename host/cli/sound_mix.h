// The sounds of a run, mixed into one WAV as the run goes: 16-bit mono at
// 22050 Hz, each sound at its moment. Only the sounds still playing are
// held; everything before the newest sound's start is already in the file.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "output.h"

namespace gaugebench {

// One sound a module played, as PCM.
struct PlayedSound {
    double at_s = 0;
    std::string what;    // "guard opens", or where it came from when unnamed
    std::string source;  // "FSSound, powerplant sound 12304" or "DirectSound buffer 2"
    std::uint16_t channels = 1;
    std::uint32_t sample_rate = 22050;
    std::uint16_t bits = 16;  // 8 (unsigned) or 16 (signed)
    std::vector<unsigned char> samples;

    double length_s() const;
};

// Reads the format and samples of a RIFF WAVE file in memory; false when
// it is not one of the PCM kinds the mixer knows.
bool parse_wave(const unsigned char* data, std::size_t size, PlayedSound& out);

class SoundMix {
public:
    static constexpr std::uint32_t rate = 22050;

    explicit SoundMix(std::filesystem::path path) : path_(std::move(path)) {}
    // Sounds come in time order.
    void add(PlayedSound sound);
    // Writes the rest: the file ends half a second after the last sound
    // does (no later than the run). A run that played nothing writes no
    // file; false then.
    bool finish(double duration_s);
    std::size_t played() const { return played_; }

private:
    struct Live {
        PlayedSound sound;
        std::uint64_t start;  // in mix samples
    };
    void mix_until(std::uint64_t sample);

    std::filesystem::path path_;
    std::unique_ptr<OutputFile> file_;
    std::deque<Live> live_;
    std::uint64_t written_ = 0;
    double end_s_ = 0;
    std::size_t played_ = 0;
};

}  // namespace gaugebench
