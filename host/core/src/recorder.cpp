/*
 * Records the key events and sounds of a host's modules. The constructor resets the sound hooks
 * and installs a key listener that appends to keys_; sounds are instead fetched by take_sounds(),
 * whose counters remember how far it has read. KeyRuns folds repeated keys into runs. On Windows
 * the sound parts are left out and take_sounds() returns an empty list.
 */
#include "bench/recorder.h"

#include <algorithm>
#include <cstring>

// The recording sound devices are the native platform's (on Windows the
// modules play through Windows' own).
#if __has_include("platform/sound_hooks.h") && !defined(_WIN32)
#include "platform/sound_hooks.h"
#define RECORDER_DIRECT_SOUND 1
#endif
#if __has_include("platform/fssound_hooks.h") && !defined(_WIN32)
#include "platform/fssound_hooks.h"
#define RECORDER_FSSOUND 1
#endif

namespace bench {

Recorder::Recorder(Host& host) : host_(host) {
#ifdef RECORDER_DIRECT_SOUND
    platform::sound_hooks::reset();
    platform::sound_hooks::add_window("MSCFSMAIN");
    platform::sound_hooks::add_window("FS98MAIN");
#endif
#ifdef RECORDER_FSSOUND
    fssound_hooks_reset();
#endif
    host_.aircraft().set_key_listener([this](const KeyEvent& k) {
        const Host::Caller& caller = host_.caller();
        keys_.push_back({k.id, k.value, k.frame, sender_of(caller.gauge), caller.gauge != nullptr && caller.mouse});
        ++keys_total_;
    });
}

// The listener holds this, so it must be taken off before the recorder is gone.
Recorder::~Recorder() { host_.aircraft().set_key_listener(nullptr); }

// Gives each gauge header one string, so that KeyRuns can compare senders by pointer. The recorded
// keys keep these pointers, so senders_ must not move its elements as it grows.
const std::string* Recorder::sender_of(const GaugeInstance* gauge) {
    if (gauge == nullptr) return nullptr;
    const std::string*& name = sender_by_header_[gauge->header()];
    if (name == nullptr) name = &senders_.emplace_back(gauge->module().name() + "!" + gauge->name());
    return name;
}

std::vector<RecordedSound> Recorder::take_sounds() {
    std::vector<RecordedSound> found;
    // One time for the whole batch: the frame of this call, not the frame in which a sound
    // started.
    [[maybe_unused]] const double now_s = static_cast<double>(host_.frame_number()) / ticks_per_second;
#ifdef RECORDER_DIRECT_SOUND
    const std::size_t plays = platform::sound_hooks::play_count();
    if (plays < direct_sounds_seen_) direct_sounds_seen_ = 0;  // the device was reset under us
    // Plays the device no longer keeps (thousands since the last look) are
    // passed over.
    direct_sounds_seen_ = std::max(direct_sounds_seen_, platform::sound_hooks::first_kept_play());
    for (; direct_sounds_seen_ < plays; ++direct_sounds_seen_) {
        const auto& p = platform::sound_hooks::play(direct_sounds_seen_);
        RecordedSound s;
        s.at_s = now_s;
        s.source = "DirectSound buffer " + std::to_string(p.buffer);
        s.channels = p.format.nChannels;
        s.sample_rate = p.format.nSamplesPerSec;
        s.bits = p.format.wBitsPerSample;
        s.volume = static_cast<std::int32_t>(p.volume);
        if (!s.playable()) continue;
        s.samples = p.samples;
        found.push_back(std::move(s));
    }
#endif
#ifdef RECORDER_FSSOUND
    const std::uint32_t starts = fssound_hooks_play_count();
    if (starts < fssounds_seen_) fssounds_seen_ = 0;
    for (; fssounds_seen_ < starts; ++fssounds_seen_) {
        const std::uint32_t id = fssound_hooks_played_resource(static_cast<std::uint32_t>(fssounds_seen_));
        // The stand-in records the resource id; the samples are the
        // module's own SOUND resource.
        for (const auto& inst : host_.instances()) {
            const auto r = inst->module().resource("SOUND", id);
            RecordedSound s;
            // The id alone does not tell which module played it: the first instance whose module
            // has a SOUND resource of that id that parses as a wave is taken, and an id with none
            // is dropped.
            if (r && parse_wave(r.data, r.size, s)) {
                s.at_s = now_s;
                s.source = "FSSound, " + inst->module().name() + " sound " + std::to_string(id);
                found.push_back(std::move(s));
                break;
            }
        }
    }
#endif
    return found;
}

void KeyRuns::add(const RecordedKey& key) {
    for (KeyRun& run : open_) {
        const RecordedKey& k = run.first;
        if (k.id != key.id || k.value != key.value || k.sender != key.sender || k.mouse != key.mouse) continue;
        // A second equal key in the same frame cannot extend this run; it tries the next one or
        // opens its own.
        if (key.frame <= run.last_frame) continue;
        const std::uint64_t gap = key.frame - run.last_frame;
        // The second key sets the period if its gap is at most longest_period; later ones must
        // keep it exactly. Frames 10, 14 and 18 make one run with count 3 and every 4; a key at 23
        // has gap 5 and does not join it.
        if (run.count == 1 ? gap > longest_period : gap != run.every) continue;
        run.every = gap;
        run.last_frame = key.frame;
        ++run.count;
        return;
    }
    open_.push_back({key, key.frame, 1, 0});
}

}  // namespace bench
