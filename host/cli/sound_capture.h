// The sounds modules play during a run, from the native platform's
// recording sound device and the FSSound stand-in, stamped with the run
// time at which they started.
#pragma once

#include <cstddef>
#include <vector>

#include "bench/host.h"
#include "report.h"

namespace gaugebench {

class SoundCapture {
public:
    // Clears what an earlier run recorded and gives the modules' sound
    // players the simulator windows they look for.
    SoundCapture();
    // Picks up the sounds started since the last call.
    void collect(bench::Host& host, double now_s);
    const std::vector<PlayedSound>& sounds() const { return sounds_; }

private:
    std::size_t direct_sound_seen_ = 0;
    std::size_t fssound_seen_ = 0;
    std::vector<PlayedSound> sounds_;
};

}  // namespace gaugebench
