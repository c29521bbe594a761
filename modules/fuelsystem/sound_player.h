// The module's own click player: DirectSound bound to the host simulator's
// main window, playing a WAVE resource of this module. It never reports a
// failure: the first step that fails turns sound off for as long as the
// module stays loaded, and every later request is a quiet no-op.
//
// The caller owns the device and buffer slots and hands their addresses
// in; an empty slot holds nullptr.
#pragma once

#include <cstdint>

#include "platform/sound_api.h"

namespace fuelsystem {

// 1 while sound works; 0 for good after the first failure.
extern std::int32_t sound_enabled;

// Which simulator runs us, from its executable's name: 1 to 4.
std::int32_t host_kind();
// The simulator's main window, or nullptr when there is none.
HWND find_host_window();
// 1 with a device in the slot, 0 (slot empty, sound off) on failure.
std::int32_t sound_open(HWND window, LPDIRECTSOUND* device_slot);
// Loads a WAVE resource of `module` into a new buffer on the slot's
// device: the number of sample bytes (> 0), or 0 on failure or while sound
// is off.
std::uint32_t sound_load_wave(LPDIRECTSOUND* device_slot, LPDIRECTSOUNDBUFFER* buffer_slot, WORD resource_id,
                              HMODULE module);
// Volume in hundredths of a decibel (0 is full volume). 1 on success.
std::int32_t sound_set_volume(LPDIRECTSOUNDBUFFER* buffer_slot, LONG volume);
// Starts the buffer from where it stands (play flags 0: once). 1 on success.
std::int32_t sound_play(LPDIRECTSOUNDBUFFER* buffer_slot, DWORD play_flags);
// Gives up what the slot holds, while sound is on.
void sound_release(LPDIRECTSOUNDBUFFER* buffer_slot);
void sound_release(LPDIRECTSOUND* device_slot);

}  // namespace fuelsystem
