// A contact sheet of a module's pictures, for review: every bitmap in a
// grid, scaled to fit its cell, over a checkerboard so transparent (pure
// black) areas show, with its id and size beneath.
#pragma once

#include <string>
#include <vector>

#include "bmp.h"

namespace art {

struct SheetItem {
    unsigned id;
    int bits;
    RgbImage image;
};

void write_contact_sheet(const std::string& title, const std::vector<SheetItem>& items, const std::string& png_path);

}  // namespace art
