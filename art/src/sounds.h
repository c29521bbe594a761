// The sounds a module lists, synthesised: RIFF WAVE files of exactly the
// listed format and sizes, each of its kind (a switch click, a guard
// opening, a guard closing).
#pragma once

#include <string>
#include <vector>

#include "resource_list.h"

namespace art {

enum class SoundKind { switch_click, guard_open, guard_close };

// What the generator makes of a listed sound: its kind= in resources.list.
// Throws std::runtime_error for a kind it does not know.
SoundKind sound_kind(const SoundResource& sound);

// The sound as a RIFF WAVE file of exactly its listed format and sizes.
// Throws std::runtime_error when the stated sizes cannot be met (a file
// smaller than its chunks, or a gap too small for a padding chunk).
std::vector<unsigned char> make_sound(const SoundResource& sound);

}  // namespace art
