// The pictures of every module, drawn at their listed size and depth from
// per-module tables (modules/<module>/art.cpp), each entry one bitmap resource.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bmp.h"
#include "canvas.h"
#include "resource_list.h"

namespace art {

using Painter = std::function<void(Canvas&)>;

// One bitmap of a module: its id, size and depth as the gauges use it, and
// how to paint it. Coordinates inside a painter are the bitmap's pixels.
struct Picture {
    std::uint32_t id;
    int width, height, bits;
    CanvasKind kind;
    Painter paint;
};
using PictureTable = std::vector<Picture>;

// A gauge put together for review on the contact sheet: its pictures at
// their places, and each needle drawn once per value it is shown at.
struct PreviewLayer {
    std::uint32_t id;
    double x, y;
};
struct PreviewNeedle {
    std::uint32_t id;
    double pivot_x, pivot_y;                   // in the gauge
    double bitmap_pivot_x, bitmap_pivot_y;     // in the needle bitmap
    std::vector<double> turns_deg;             // clockwise from the orientation it is drawn in
};
struct Preview {
    std::string name;
    int width, height;
    std::vector<PreviewLayer> under;
    std::vector<PreviewNeedle> needles;
    std::vector<PreviewLayer> over;
};
using PreviewTable = std::vector<Preview>;
const PreviewTable& previews_of(const std::string& module);

// The table of a module; empty for a module that has none.
const PictureTable& pictures_of(const std::string& module);
// The modules that registered a drawing table, by name.
const std::vector<std::string>& modules_with_pictures();

// A module's drawing table (modules/<module>/art.cpp) registers itself with a
// RegisterModuleArt object at namespace scope, so the generator needs no list
// of modules: whatever is linked in is found by name.
struct ModuleArt {
    const PictureTable& (*pictures)();
    const PreviewTable& (*previews)();  // null: the module has no previews
};
struct RegisterModuleArt {
    RegisterModuleArt(const char* module, ModuleArt art);
};

// The finished picture of one resource, as the bitmap will hold it (an 8-bit
// picture already reduced to its palette). An id the module's table lacks
// gets a plain framed picture of the listed size, so a new resource never
// breaks the build.
struct DrawnBitmap {
    RgbImage shown;                    // what the bitmap shows, for previews
    std::vector<unsigned char> file;   // the whole BMP file (with its 14-byte file header)
    bool from_table = false;
};
DrawnBitmap draw_bitmap(const std::string& module, const BitmapResource& bitmap);

}  // namespace art
