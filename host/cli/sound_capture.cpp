#include "sound_capture.h"

#include <string>
#include <vector>

#include "module_sounds.h"

#if __has_include("platform/sound_hooks.h")
#include "platform/sound_hooks.h"
#define GAUGEBENCH_DIRECT_SOUND 1
#endif
#if __has_include("platform/fssound_hooks.h")
#include "platform/fssound_hooks.h"
#define GAUGEBENCH_FSSOUND 1
#endif

namespace gaugebench {

namespace {

// What each sound the modules carry is, for the report: every module's
// sounds as its resources.list names them.
struct SoundName {
    const char* module;
    const char* type;
    std::uint32_t id;
    const char* what;
};

std::vector<SoundName> sound_names() {
    std::vector<SoundName> names;
#define GAUGE_MODULE_SOUNDS(module) \
    for (const auto& s : module##_resources::sounds) names.push_back({#module, s.type, s.id, s.what});
    GAUGE_FOR_EACH_MODULE(GAUGE_MODULE_SOUNDS)
#undef GAUGE_MODULE_SOUNDS
    return names;
}

}  // namespace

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

std::string SoundCapture::name_of(bench::Host& host, const PlayedSound& sound) {
    if (!known_loaded_) {
        known_loaded_ = true;
        for (const SoundName& n : sound_names()) {
            for (const auto& inst : host.instances()) {
                if (inst->module().name() != n.module) continue;
                const auto r = inst->module().resource(n.type, n.id);
                PlayedSound s;
                if (r && parse_wave(r.data, r.size, s)) known_.push_back({n.what, std::move(s.samples)});
                break;
            }
        }
    }
    for (const Known& k : known_)
        if (k.samples == sound.samples) return k.what;
    return "";
}

std::vector<PlayedSound> SoundCapture::collect([[maybe_unused]] bench::Host& host, [[maybe_unused]] double now_s) {
    std::vector<PlayedSound> found;
#ifdef GAUGEBENCH_DIRECT_SOUND
    for (const std::size_t count = platform::sound_hooks::play_count(); direct_sound_seen_ < count; ++direct_sound_seen_) {
        const auto& p = platform::sound_hooks::play(direct_sound_seen_);
        PlayedSound s;
        s.at_s = now_s;
        s.source = "DirectSound buffer " + std::to_string(p.buffer);
        s.channels = p.format.nChannels;
        s.sample_rate = p.format.nSamplesPerSec;
        s.bits = p.format.wBitsPerSample;
        s.samples = p.samples;
        if ((s.bits == 8 || s.bits == 16) && s.channels >= 1 && s.channels <= 2) found.push_back(std::move(s));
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
                found.push_back(std::move(s));
                break;
            }
        }
    }
#endif
    for (PlayedSound& s : found) {
        s.what = name_of(host, s);
        if (s.what.empty()) s.what = s.source;
    }
    return found;
}

}  // namespace gaugebench
