// The FSSound stand-in: loads a module's "SOUND" resources (RIFF WAVE
// files) by id into handles, "starts" them by recording the start, and
// releases them. Built into the native platform layer and, for the win32
// tests, into a FSSound.dll of its own (platform/win32).
#include <cstring>
#include <deque>
#include <map>
#include <vector>

#include "platform/fssound_hooks.h"

namespace {

struct LoadedSound {
    std::uint32_t resource_id = 0;
    std::uint32_t data_bytes = 0;
};

struct Started {
    std::uint32_t resource_id;
    std::uint32_t data_bytes;
};

struct StandIn {
    // Handles are never reused, so a released handle never reaches
    // another sound; 0 is never a handle.
    std::map<std::uint32_t, LoadedSound> sounds;
    std::uint32_t next_handle = 1;
    std::deque<std::int32_t> load_script;
    std::deque<std::int32_t> start_script;
    std::map<std::uint32_t, std::uint32_t> calls;
    std::vector<Started> started;
    std::vector<std::uint32_t> released;  // resource ids, in release order
    // Where each call found the stack (its frame address), in call order:
    // the same call from the same place arrives at the same depth unless
    // a caller loses track of the stack pointer.
    std::vector<std::uintptr_t> call_frames;
};

StandIn& standin() {
    static StandIn s;
    return s;
}

std::uint32_t read32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t read16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// A playable sound: a RIFF WAVE file with a PCM "fmt " chunk and a "data"
// chunk, every chunk inside the resource. Returns the bytes of samples,
// or nothing.
bool parse_wave(const unsigned char* file, std::uint32_t size, std::uint32_t& data_bytes) {
    if (file == nullptr || size < 12) return false;
    if (std::memcmp(file, "RIFF", 4) != 0 || std::memcmp(file + 8, "WAVE", 4) != 0) return false;
    bool pcm = false;
    std::uint32_t at = 12;
    while (size - at >= 8) {
        const unsigned char* chunk = file + at;
        const std::uint32_t chunk_bytes = read32(chunk + 4);
        if (chunk_bytes > size - at - 8) return false;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (chunk_bytes < 16) return false;
            const std::uint16_t format = read16(chunk + 8);
            const std::uint16_t channels = read16(chunk + 10);
            const std::uint16_t bits = read16(chunk + 22);
            pcm = format == 1 && channels != 0 && (bits == 8 || bits == 16);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!pcm) return false;
            data_bytes = chunk_bytes;
            return true;
        }
        const std::uint32_t step = 8 + chunk_bytes + (chunk_bytes & 1);
        if (step > size - at) return false;
        at += step;
    }
    return false;
}

// The next scripted result, or `own` when none is queued.
std::int32_t scripted(std::deque<std::int32_t>& script, std::int32_t own) {
    if (script.empty()) return own;
    const std::int32_t result = script.front();
    script.pop_front();
    return result;
}

}  // namespace

extern "C" {

// Ordinal 9. Loading over a handle that is still loaded releases it first.
std::int32_t FSSOUND_CALL fssound_load_sound(std::uint32_t* handle, std::uint32_t resource_id, HMODULE module) {
    StandIn& s = standin();
    s.call_frames.push_back(reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)));
    ++s.calls[platform::fssound::load_ordinal];
    if (handle == nullptr) return 0;
    s.sounds.erase(*handle);
    *handle = 0;
    const std::int32_t result = scripted(s.load_script, 1);
    if (result == 0) return 0;

    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(resource_id), "SOUND");
    if (found == nullptr) return 0;
    HGLOBAL loaded = LoadResource(module, found);
    const auto* file = static_cast<const unsigned char*>(LockResource(loaded));
    LoadedSound sound;
    sound.resource_id = resource_id;
    if (!parse_wave(file, static_cast<std::uint32_t>(SizeofResource(module, found)), sound.data_bytes)) return 0;

    *handle = s.next_handle++;
    s.sounds[*handle] = sound;
    return result;
}

// Ordinal 7: a released or unknown handle starts nothing.
std::int32_t FSSOUND_CALL fssound_start_sound(std::uint32_t handle, std::uint32_t) {
    StandIn& s = standin();
    s.call_frames.push_back(reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)));
    ++s.calls[platform::fssound::start_ordinal];
    auto sound = s.sounds.find(handle);
    if (sound == s.sounds.end()) return 0;
    const std::int32_t result = scripted(s.start_script, 1);
    if (result == 0) return 0;
    s.started.push_back({sound->second.resource_id, sound->second.data_bytes});
    return result;
}

// Ordinal 14. The handle keeps its value: it is merely no longer loaded.
void FSSOUND_CALL fssound_release_sound(std::uint32_t* handle) {
    StandIn& s = standin();
    s.call_frames.push_back(reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)));
    ++s.calls[platform::fssound::release_ordinal];
    if (handle == nullptr) return;
    auto sound = s.sounds.find(*handle);
    if (sound == s.sounds.end()) return;
    s.released.push_back(sound->second.resource_id);
    s.sounds.erase(sound);
}

// --- what tests see ----------------------------------------------------------

void fssound_hooks_reset() {
    StandIn& s = standin();
    s.sounds.clear();
    s.load_script.clear();
    s.start_script.clear();
    s.calls.clear();
    s.started.clear();
    s.released.clear();
    s.call_frames.clear();
}

void fssound_hooks_script_load(std::int32_t result) { standin().load_script.push_back(result); }

void fssound_hooks_script_start(std::int32_t result) { standin().start_script.push_back(result); }

std::uint32_t fssound_hooks_call_count(std::uint32_t ordinal) {
    auto it = standin().calls.find(ordinal);
    return it == standin().calls.end() ? 0 : it->second;
}

std::uint32_t fssound_hooks_play_count() { return static_cast<std::uint32_t>(standin().started.size()); }

std::uint32_t fssound_hooks_played_resource(std::uint32_t n) {
    return n < standin().started.size() ? standin().started[n].resource_id : 0;
}

std::uint32_t fssound_hooks_played_data_bytes(std::uint32_t n) {
    return n < standin().started.size() ? standin().started[n].data_bytes : 0;
}

std::uint32_t fssound_hooks_release_count() { return static_cast<std::uint32_t>(standin().released.size()); }

std::uint32_t fssound_hooks_released_resource(std::uint32_t n) {
    return n < standin().released.size() ? standin().released[n] : 0;
}

std::uint32_t fssound_hooks_call_frame(std::uint32_t n) {
    return n < standin().call_frames.size() ? static_cast<std::uint32_t>(standin().call_frames[n]) : 0;
}

void fssound_hooks_record_play(std::uint32_t resource_id, std::uint32_t data_bytes) {
    standin().started.push_back({resource_id, data_bytes});
}

std::uint32_t fssound_hooks_handles_in_use() { return static_cast<std::uint32_t>(standin().sounds.size()); }

}  // extern "C"
