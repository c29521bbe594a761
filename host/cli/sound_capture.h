// The sounds modules play during a run, as the recorder took them, named
// by what they are.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "bench/host.h"
#include "sound_track.h"

namespace gaugebench {

class SoundCapture {
public:
    // The sounds started since the last call, each read once.
    std::vector<PlayedSound> collect(bench::Host& host, bench::Recorder& recorder);

private:
    std::string name_of(bench::Host& host, const PlayedSound& sound);
    bool known_loaded_ = false;
    struct Known {
        std::string what;
        std::vector<unsigned char> samples;
    };
    std::vector<Known> known_;  // the named sounds of the loaded modules
};

}  // namespace gaugebench
