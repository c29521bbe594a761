// The sounds of every module: RIFF WAVE files of exactly the stated format
// and sizes — a switch click, a guard opening and a guard closing.
#pragma once

#include <string>
#include <vector>

#include "resource_list.h"

namespace art {

enum class SoundKind { switch_click, guard_open, guard_close };

// Which sound a module's resource is: powerplant's 12304 opens a guard and
// 12320 closes one; every other sound is the switch click.
SoundKind sound_kind(const std::string& module, const SoundResource& sound);

// Throws std::runtime_error when the stated sizes cannot be met (a file
// smaller than its chunks, or a gap too small for a padding chunk).
std::vector<unsigned char> make_sound(const std::string& module, const SoundResource& sound);

// The sounds the modules carry, in their stated formats.
std::vector<SoundResource> sounds_of(const std::string& module);

}  // namespace art
