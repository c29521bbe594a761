/*
 * Turns the sounds handed to add() into WAVE files and a list of plays. clips_ and heard_ grow
 * together, so one index serves both.
 */
#include "sound_track.h"

#include <algorithm>

#include "bench/riff.h"
#include "output.h"

namespace gaugebench {

void SoundTrack::add(const PlayedSound& sound) {
    if (!sound.playable()) return;
    std::size_t clip = 0;
    while (clip < clips_.size() &&
           !(clips_[clip].name == sound.what && heard_[clip].channels == sound.channels &&
             heard_[clip].sample_rate == sound.sample_rate && heard_[clip].bits == sound.bits &&
             heard_[clip].samples == sound.samples))
        ++clip;
    // No match leaves clip at the old size, the new entry's index: after two clips, the third is
    // sound-3.wav.
    if (clip == clips_.size()) {
        const std::string name = "sound-" + std::to_string(clip + 1) + ".wav";
        write_file(dir_ / name, bench::wave_file(sound));
        clips_.push_back({prefix_ + name, sound.what});
        heard_.push_back(sound);
    }
    plays_.push_back({std::max(0.0, sound.at_s), clip, sound.volume});
}

}  // namespace gaugebench
