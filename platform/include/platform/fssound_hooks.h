// FSSound, the simulator's sound library, as far as gauges use it, and the
// stand-in of our own that tests and the bench load in its place.
//
// A gauge reaches the library at run time: LoadLibraryA("FSSound.dll") and
// GetProcAddress by ordinal. The three routines:
//   9   load a "SOUND" resource of a module by id into *handle; 1 when the
//       sound is ready, 0 when it is not;
//   7   start a loaded sound once; nonzero when it started, 0 when not;
//   14  release *handle. A released handle is safe to pass to 7, which then
//       starts nothing and returns 0.
//
// The stand-in (platform/native/fssound*.cpp; on win32 the FSSound.dll that
// platform/win32 builds for the tests) keeps every loaded sound in a table
// of its own, starts nothing audible, and records what it was asked to
// play. Tests script its results and read the record: natively through the
// functions below, under Wine through the same functions exported by name
// from the stand-in DLL (fssound_hooks_NAME, the C calling convention).
#pragma once

#include <cstdint>

#include "platform/winapi.h"

// The convention the routines are declared with (a stand-in may be built
// with another: the module's calls work under either).
#if !defined(FSSOUND_CALL)
#if defined(_WIN32) && !defined(_WIN64)
#define FSSOUND_CALL __stdcall
#else
#define FSSOUND_CALL
#endif
#endif

namespace platform::fssound {

inline constexpr const char* library_file = "FSSound.dll";

inline constexpr WORD load_ordinal = 9;
inline constexpr WORD start_ordinal = 7;
inline constexpr WORD release_ordinal = 14;

using LoadSound = std::int32_t(FSSOUND_CALL*)(std::uint32_t* handle, std::uint32_t resource_id, HMODULE module);
using StartSound = std::int32_t(FSSOUND_CALL*)(std::uint32_t handle, std::uint32_t flags);
using ReleaseSound = void(FSSOUND_CALL*)(std::uint32_t* handle);

}  // namespace platform::fssound

// What the stand-in offers tests: plain C routines of 32-bit values, so
// that a win32 test reaches the same set by name.
extern "C" {
// Forgets every script, call and play, and releases every loaded sound.
void fssound_hooks_reset();
// Queues the result of a later call of ordinal 9 (load) or 7 (start), in
// call order. A scripted 0 makes that call fail (a load leaves the handle
// 0, a start plays nothing); any other value lets the call do its work and
// return that value. Once the queue is empty the stand-in answers by
// itself. A start of a released handle takes nothing from the queue.
void fssound_hooks_script_load(std::int32_t result);
void fssound_hooks_script_start(std::int32_t result);
// Calls made of one ordinal since the last reset.
std::uint32_t fssound_hooks_call_count(std::uint32_t ordinal);
// Sounds started since the last reset; the resource id of the n-th, and
// the bytes of samples (its "data" chunk) it carried.
std::uint32_t fssound_hooks_play_count();
std::uint32_t fssound_hooks_played_resource(std::uint32_t n);
std::uint32_t fssound_hooks_played_data_bytes(std::uint32_t n);
// Loaded sounds released since the last reset, and the resource id of the
// n-th (a release of a handle not loaded is not counted here).
std::uint32_t fssound_hooks_release_count();
std::uint32_t fssound_hooks_released_resource(std::uint32_t n);
// The stack depth (low 32 bits of the frame address) at which the n-th
// call of any ordinal since the last reset arrived.
std::uint32_t fssound_hooks_call_frame(std::uint32_t n);
// Loaded sounds not yet released.
std::uint32_t fssound_hooks_handles_in_use();
// Adds a start to the record that happened elsewhere: the bench running a
// .gau in the gauge runner reports the sounds that module started there.
void fssound_hooks_record_play(std::uint32_t resource_id, std::uint32_t data_bytes);
// Native build only: takes one ordinal out of the stand-in library (an
// incomplete FSSound.dll) or puts it back.
void fssound_hooks_withhold_ordinal(std::uint32_t ordinal, int withheld);
}
