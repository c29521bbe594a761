// The sounds modules play during a run, from the native platform's
// recording sound device and the FSSound stand-in, stamped with the run
// time at which they started and named by what they are.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "bench/host.h"
#include "sound_mix.h"

namespace gaugebench {

class SoundCapture {
public:
    // Clears what an earlier run recorded and gives the modules' sound
    // players the simulator windows they look for.
    SoundCapture();
    // The sounds started since the last call, each read once.
    std::vector<PlayedSound> collect(bench::Host& host, double now_s);

private:
    std::string name_of(bench::Host& host, const PlayedSound& sound);
    std::size_t direct_sound_seen_ = 0;
    std::size_t fssound_seen_ = 0;
    bool known_loaded_ = false;
    struct Known {
        std::string what;
        std::vector<unsigned char> samples;
    };
    std::vector<Known> known_;  // the named sounds of the loaded modules
};

}  // namespace gaugebench
