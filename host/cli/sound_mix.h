// The sounds of a run, mixed into one file as the run goes: 16-bit mono at
// 22050 Hz, each sound at its moment, compressed losslessly (FLAC) as it
// is mixed, so that minutes of silence between clicks cost next to nothing.
// Only the sounds still playing are held; everything before the newest
// sound's start is already with the encoder.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/recorder.h"
#include "flac_writer.h"

namespace gaugebench {

// One sound a module played, as PCM.
using PlayedSound = bench::RecordedSound;

class SoundMix {
public:
    static constexpr std::uint32_t rate = 22050;

    explicit SoundMix(std::filesystem::path path) : encoder_(std::move(path), rate) {}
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

    FlacWriter encoder_;
    std::deque<Live> live_;
    std::uint64_t written_ = 0;
    double end_s_ = 0;
    std::size_t played_ = 0;
};

}  // namespace gaugebench
