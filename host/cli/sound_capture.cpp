/*
 * Names recorded sounds by comparing their sample bytes with the wave resources of the loaded
 * modules. collect empties the recorder and passes each sound to name_of, whose first call builds
 * a table that later calls only search.
 */
#include "sound_capture.h"

#include <string>
#include <vector>

#include "module_sounds.h"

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

std::string SoundCapture::name_of(bench::Host& host, const PlayedSound& sound) {
    if (!known_loaded_) {
        // Set before the search, so the table is built once, from the instances the host has at
        // that moment; a module loaded later adds no names.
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
    // All bytes must match, and the first match wins if two resources hold identical samples.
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
