// The native sound layer as tests and the bench see it: what was played,
// the devices and buffers modules made, and switches that make a step of
// the Windows, multimedia or DirectSound path fail.
//
// Native build only: on win32 the path is Windows' own.
#pragma once

#if !defined(_WIN32)

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sound_api.h"

namespace platform::sound_hooks {

// Steps of the sound path that a test can make fail.
enum class Step {
    direct_sound_create,  // DirectSoundCreate
    cooperative_level,    // IDirectSound::SetCooperativeLevel
    create_buffer,        // IDirectSound::CreateSoundBuffer
    buffer_lock,          // IDirectSoundBuffer::Lock
    buffer_unlock,        // IDirectSoundBuffer::Unlock
    set_position,         // IDirectSoundBuffer::SetCurrentPosition
    set_volume,           // IDirectSoundBuffer::SetVolume
    play,                 // IDirectSoundBuffer::Play
    mmio_open,            // mmioOpenA
    mmio_descend,         // mmioDescend
    mmio_read,            // mmioRead
    mmio_ascend,          // mmioAscend
    global_alloc,         // GlobalAlloc
    global_lock,          // GlobalLock
};

// Back to the defaults: no step fails, the host executable is the running
// program, no windows exist, and nothing is recorded.
void reset();

void fail(Step step, bool failing = true);

// The full path GetModuleFileNameA reports for the host executable.
void set_host_executable(const std::string& path);

// Creates a window of a class for FindWindowA to find; returns its handle.
HWND add_window(const std::string& class_name);
// Every class name FindWindowA was asked for, in order.
std::vector<std::string> window_classes_asked();

// Takes every resource of a registered module away, as if the module file
// carried none: FindResourceA finds nothing under that handle from now on.
void remove_module_resources(std::uint32_t module_handle);

// Blocks from GlobalAlloc not yet given back with GlobalFree.
std::size_t global_blocks_in_use();
// Multimedia files opened and not yet closed.
std::size_t open_mmio_files();

struct DeviceRecord {
    bool cooperative_level_set = false;
    HWND window = nullptr;
    DWORD level = 0;
    bool released = false;
};

struct BufferRecord {
    std::size_t device = 0;   // index into devices()
    DWORD flags = 0;          // DSBCAPS_*
    WAVEFORMATEX format{};
    std::vector<unsigned char> samples;
    LONG volume = 0;
    DWORD position = 0;
    bool released = false;
};

// One Play call: what was in the buffer and how it was asked to play.
struct PlayRecord {
    std::size_t buffer = 0;   // index into buffers()
    WAVEFORMATEX format{};
    std::vector<unsigned char> samples;
    LONG volume = 0;          // hundredths of a decibel, 0 is full volume
    DWORD priority = 0;
    DWORD flags = 0;          // DSBPLAY_*
};

// Since the last reset; of the plays, the newest few thousand.
std::vector<DeviceRecord> devices();
std::vector<BufferRecord> buffers();
std::vector<PlayRecord> plays();
// One play by its number since the last reset, without copying the others:
// a recorder that looks every frame reads only what is new. Plays before
// first_kept_play() are no longer kept. Valid until the next play.
std::size_t play_count();
std::size_t first_kept_play();
const PlayRecord& play(std::size_t index);
// A play made on another DirectSound (a shipped module's, on Windows' own
// under the gauge runner), recorded among these as it happened.
void record_play(PlayRecord play);

}  // namespace platform::sound_hooks

#endif
