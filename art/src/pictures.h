// The pictures of every module, drawn at their listed size and depth from
// per-module tables (modules/<module>/art.cpp), each entry one bitmap resource.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bmp.h"
#include "canvas.h"
#include "kit.h"
#include "resource_list.h"

namespace art {

using Painter = std::function<void(Canvas&)>;

// A picture painted over another in the gauge (markings over their face, a
// lever over its plate): its paint's edges are blended with what the
// picture beneath shows there, so numerals and arcs come out smooth, while
// wherever nothing is painted the picture stays see-through.
Painter lying_on(Painter beneath, Painter paint);
// Pictures painted one over the other, as the gauge shows them.
Painter stacked(std::vector<Painter> layers);

// One bitmap of a module: its id, size and depth as the gauges use it, and
// how to paint it. Coordinates inside a painter are the bitmap's pixels.
struct Picture {
    std::uint32_t id;
    int width, height, bits;
    CanvasKind kind;
    Painter paint;
    // For one image of an icon: the state of the instrument it shows, in a
    // pilot's words ("on", "off", "lit", "dark", "open", ...); empty for a
    // picture that is not one of several images.
    std::string state = {};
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
// A card the host turns (a sprite): its texture shrunk by scale, centred at
// (x, y) in the gauge, turned counterclockwise by each turn, seen through a
// round window.
struct PreviewCard {
    std::uint32_t id;
    double x, y, scale, window_radius;
    std::vector<double> turns_ccw_deg;
};
// The sheet shows each gauge at three readings: every needle (and card) at
// the first, middle and last of the values it is previewed at.
struct Preview {
    std::string name;
    int width, height;
    std::vector<PreviewLayer> under;
    std::vector<PreviewNeedle> needles;
    std::vector<PreviewLayer> over;
    std::vector<PreviewCard> cards = {};  // drawn over the under layers, beneath the needles
};
using PreviewTable = std::vector<Preview>;
// Turns in the other order: a second needle previewed at the other end of
// the dial from the first.
std::vector<double> reversed(std::vector<double> turns);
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

// What each picture drawn so far shows: the state an icon image stands for
// and the marks of every scale painted on it, for the reading and state
// checks (written beside the contact sheet as <module>_art.json).
struct PictureRecord {
    std::uint32_t id;
    int width, height;
    std::string state;
    std::vector<ScaleRecord> scales;
    NeedleRecord needle;
    std::vector<TextRecord> texts;
    std::vector<NumeralInk> numerals;
};
const std::vector<PictureRecord>& drawn_records(const std::string& module);

}  // namespace art
