// The pictures of every module, drawn at their listed size and depth.
#pragma once

#include <string>
#include <vector>

#include "resource_list.h"

namespace art {

// A whole BMP file (with its 14-byte file header).
std::vector<unsigned char> draw_bitmap(const std::string& module, const BitmapResource& bitmap);

}  // namespace art
