#include "sound_capture.h"

#include <string>

namespace gaugebench {

namespace {

// What each sound the modules carry is, for the report.
struct SoundName {
    const char* module;
    const char* type;
    std::uint32_t id;
    const char* what;
};
const SoundName sound_names[] = {
    {"powerplant", "SOUND", 12288, "power plant switch click"},
    {"powerplant", "SOUND", 12304, "guard opens"},
    {"powerplant", "SOUND", 12320, "guard closes"},
    {"fuelsystem", "WAVE", 12304, "fuel panel switch click"},
};

}  // namespace

std::string SoundCapture::name_of(bench::Host& host, const PlayedSound& sound) {
    if (!known_loaded_) {
        known_loaded_ = true;
        for (const SoundName& n : sound_names) {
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

std::vector<PlayedSound> SoundCapture::collect(bench::Host& host, bench::Recorder& recorder) {
    std::vector<PlayedSound> found = recorder.take_sounds();
    for (PlayedSound& s : found) {
        s.what = name_of(host, s);
        if (s.what.empty()) s.what = s.source;
    }
    return found;
}

}  // namespace gaugebench
