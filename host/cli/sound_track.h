// The sounds of a run for its report: each sound the modules played,
// written once as a WAVE file of the samples as they were played, and
// every play's moment and attenuation. The page plays the files at their
// moments (following the panel's video, or on its own), so an hour of the
// same few clicks costs a few bytes a click, not their samples again.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/recorder.h"

namespace gaugebench {

// One sound a module played, as PCM.
using PlayedSound = bench::RecordedSound;

// A sound as the report keeps it: its file, relative to the report, and
// what a listener hears.
struct SoundClip {
    std::string file, name;
};

struct SoundPlay {
    double at_s = 0;
    std::size_t clip = 0;     // in the track's clips
    std::int32_t volume = 0;  // hundredths of a decibel, 0 full and below it negative, as DirectSound sets it
};

class SoundTrack {
public:
    // Clips are written into `dir` as "sound-N.wav" and named to the
    // report as `prefix` followed by that name.
    SoundTrack(std::filesystem::path dir, std::string prefix) : dir_(std::move(dir)), prefix_(std::move(prefix)) {}
    // A sound of the same name, format and samples as one before is the
    // same clip played again.
    void add(const PlayedSound& sound);
    const std::vector<SoundClip>& clips() const { return clips_; }
    const std::vector<SoundPlay>& plays() const { return plays_; }

private:
    std::filesystem::path dir_;
    std::string prefix_;
    std::vector<SoundClip> clips_;
    std::vector<bench::Wave> heard_;  // each clip's samples, to know it again
    std::vector<SoundPlay> plays_;
};

}  // namespace gaugebench
