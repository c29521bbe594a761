#include "sound_track.h"

#include <algorithm>

#include "bench/riff.h"
#include "output.h"

namespace gaugebench {

void SoundTrack::add(const PlayedSound& sound) {
    if (!sound.playable()) return;
    const auto same = [&](const PlayedSound& h) {
        return h.what == sound.what && h.channels == sound.channels && h.sample_rate == sound.sample_rate &&
               h.bits == sound.bits && h.samples == sound.samples;
    };
    auto known = std::find_if(heard_.begin(), heard_.end(), same);
    if (known == heard_.end()) {
        const std::string name = "sound-" + std::to_string(clips_.size() + 1) + ".wav";
        write_file(dir_ / name, bench::wave_file(sound));
        clips_.push_back({prefix_ + name, sound.what});
        heard_.push_back(sound);
        known = heard_.end() - 1;
    }
    plays_.push_back({std::max(0.0, sound.at_s), static_cast<std::size_t>(known - heard_.begin()), sound.volume});
}

}  // namespace gaugebench
