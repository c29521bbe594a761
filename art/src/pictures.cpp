/*
 * Finds a module's drawing table and turns one requested bitmap at a time into BMP bytes and an
 * RGB image to show. Modules enter a registry through RegisterModuleArt objects; draw_bitmap
 * paints the entry with the matching id, or a plain panel when there is none. What the painters
 * record on the way is kept per module, so drawn_records has nothing to give until draw_bitmap has
 * run.
 */
#include "pictures.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "kit.h"

namespace art {
namespace {

const PictureTable no_pictures;
std::map<std::string, std::vector<PictureRecord>> records;

// A plain framed panel of the right size, for a resource no table draws.
void plain_picture(Canvas& c) {
    plate(c, {0.18, 0.20, 0.23});
    // The border is 2 pixels wide but never wider than the shorter side: a 40 by 1 bitmap gets 1.
    frame(c.cr(), 0, 0, c.width(), c.height(), std::min(2, std::min(c.width(), c.height())), {0.70, 0.70, 0.66});
}

}  // namespace

namespace {

// Filled before main by the modules' registrations; a function-local static
// so that it exists whichever registration runs first.
std::map<std::string, ModuleArt>& registry() {
    static std::map<std::string, ModuleArt> modules;
    return modules;
}

}  // namespace

RegisterModuleArt::RegisterModuleArt(const char* module, ModuleArt art) {
    // emplace keeps the first table and reports the second. An exception thrown before main would
    // find no handler, hence the message and abort.
    if (!registry().emplace(module, art).second) {
        std::fprintf(stderr, "gauge_art: two drawing tables for module %s\n", module);
        std::abort();
    }
}

const std::vector<std::string>& modules_with_pictures() {
    // Built once, on the first call, in the map's sorted order; a module registered later would be
    // missing from it.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& [name, art] : registry()) out.push_back(name);
        return out;
    }();
    return names;
}

const PictureTable& pictures_of(const std::string& module) {
    const auto found = registry().find(module);
    return found != registry().end() ? found->second.pictures() : no_pictures;
}

const PreviewTable& previews_of(const std::string& module) {
    static const PreviewTable none;
    const auto found = registry().find(module);
    // A module may leave previews null, but not pictures, which pictures_of calls unchecked.
    return found != registry().end() && found->second.previews != nullptr ? found->second.previews() : none;
}

Painter lying_on(Painter beneath, Painter paint) {
    return [beneath = std::move(beneath), paint = std::move(paint)](Canvas& c) {
        Canvas under(c.width(), c.height());
        // Recorded, the marks and texts beneath would count as this picture's own.
        unrecorded([&] { beneath(under); });
        c.lie_on(under.to_rgb());
        paint(c);
    };
}

std::vector<double> reversed(std::vector<double> turns) {
    std::reverse(turns.begin(), turns.end());
    return turns;
}

Painter stacked(std::vector<Painter> layers) {
    return [layers = std::move(layers)](Canvas& c) {
        for (const Painter& layer : layers) layer(c);
    };
}

// Indexing creates an empty list for an unknown module. Later drawing appends to the same list and
// may move its elements.
const std::vector<PictureRecord>& drawn_records(const std::string& module) { return records[module]; }

DrawnBitmap draw_bitmap(const std::string& module, const BitmapResource& b) {
    const Picture* picture = nullptr;
    for (const Picture& p : pictures_of(module))
        if (p.id == b.id) picture = &p;
    DrawnBitmap out;
    // The size comes from the resource list, the kind from the table.
    Canvas canvas(b.width, b.height, picture != nullptr ? picture->kind : CanvasKind::picture);
    if (picture != nullptr) {
        begin_recording();
        picture->paint(canvas);
        Recording drawn = end_recording();
        if (canvas.kind() == CanvasKind::picture)
            records[module].push_back({b.id, b.width, b.height, picture->state, std::move(drawn.scales), drawn.needle,
                                       std::move(drawn.texts), std::move(drawn.numerals)});
        out.from_table = true;
    } else {
        plain_picture(canvas);
    }
    RgbImage rgb = canvas.to_rgb();
    if (b.bits == 24) {
        out.file = encode_bmp(rgb);
        out.shown = std::move(rgb);
    } else {
        const IndexedImage indexed = quantise(rgb);
        out.file = encode_bmp(indexed);
        // Expanded from the indexed image, so it shows the reduced colours the file holds.
        out.shown = expand(indexed);
    }
    return out;
}

}  // namespace art
