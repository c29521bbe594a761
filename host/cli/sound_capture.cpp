#include "sound_capture.h"

#include <string>

#if __has_include("platform/sound_hooks.h")
#include "platform/sound_hooks.h"
#define GAUGEBENCH_DIRECT_SOUND 1
#endif
#if __has_include("platform/fssound_hooks.h")
#include "platform/fssound_hooks.h"
#define GAUGEBENCH_FSSOUND 1
#endif

namespace gaugebench {

SoundCapture::SoundCapture() {
#ifdef GAUGEBENCH_DIRECT_SOUND
    platform::sound_hooks::reset();
    platform::sound_hooks::add_window("MSCFSMAIN");
    platform::sound_hooks::add_window("FS98MAIN");
#endif
#ifdef GAUGEBENCH_FSSOUND
    fssound_hooks_reset();
#endif
}

void SoundCapture::collect([[maybe_unused]] bench::Host& host, [[maybe_unused]] double now_s) {
#ifdef GAUGEBENCH_DIRECT_SOUND
    const auto plays = platform::sound_hooks::plays();
    for (; direct_sound_seen_ < plays.size(); ++direct_sound_seen_) {
        const auto& p = plays[direct_sound_seen_];
        PlayedSound s;
        s.at_s = now_s;
        s.source = "DirectSound buffer " + std::to_string(p.buffer);
        s.channels = p.format.nChannels;
        s.sample_rate = p.format.nSamplesPerSec;
        s.bits = p.format.wBitsPerSample;
        s.samples = p.samples;
        if ((s.bits == 8 || s.bits == 16) && s.channels >= 1 && s.channels <= 2) sounds_.push_back(std::move(s));
    }
#endif
#ifdef GAUGEBENCH_FSSOUND
    const std::uint32_t count = fssound_hooks_play_count();
    for (; fssound_seen_ < count; ++fssound_seen_) {
        const std::uint32_t id = fssound_hooks_played_resource(static_cast<std::uint32_t>(fssound_seen_));
        // The stand-in records the resource id; the samples are the
        // module's own SOUND resource.
        for (const auto& inst : host.instances()) {
            const auto r = inst->module().resource("SOUND", id);
            PlayedSound s;
            if (r && parse_wave(r.data, r.size, s)) {
                s.at_s = now_s;
                s.source = "FSSound, " + inst->module().name() + " sound " + std::to_string(id);
                sounds_.push_back(std::move(s));
                break;
            }
        }
    }
#endif
}

}  // namespace gaugebench
