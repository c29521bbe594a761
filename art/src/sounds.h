// The sounds of every module: RIFF WAVE files of exactly the stated format
// and sizes.
#pragma once

#include <string>
#include <vector>

#include "resource_list.h"

namespace art {

std::vector<unsigned char> make_sound(const std::string& module, const SoundResource& sound);

}  // namespace art
