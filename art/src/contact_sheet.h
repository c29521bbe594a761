// A contact sheet of a module's pictures, for review: every bitmap in a
// grid, scaled to fit its cell, over a checkerboard so transparent (pure
// black) areas show, with its id and size beneath.
#pragma once

#include <string>
#include <vector>

#include "bmp.h"
#include "pictures.h"

namespace art {

struct SheetItem {
    unsigned id;
    int bits;
    RgbImage image;
};

// Each picture is captioned with the state it shows ("on", "off", "lit");
// below the pictures, each preview: the gauge put together from the
// pictures at three readings. Beside the sheet goes <title>_art.json: the
// state of every icon image and the marks of every scale drawn (title is
// the module's name).
void write_contact_sheet(const std::string& title, const std::vector<SheetItem>& items,
                         const PreviewTable& previews, const std::string& png_path);

}  // namespace art
