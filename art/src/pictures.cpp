#include "pictures.h"

#include <map>

#include "kit.h"
#include "modules/modules.h"

namespace art {
namespace {

const PictureTable no_pictures;
std::map<std::string, std::vector<PictureRecord>> records;

// A plain framed panel of the right size, for a resource no table draws.
void plain_picture(Canvas& c) {
    plate(c, {0.18, 0.20, 0.23});
    frame(c.cr(), 0, 0, c.width(), c.height(), std::min(2, std::min(c.width(), c.height())), {0.70, 0.70, 0.66});
}

}  // namespace

const std::vector<std::string>& modules_with_pictures() {
    static const std::vector<std::string> names{"toral_mainpanel", "veska_mainpanel", "navcompass",
                                                "jetgauges",       "fuelsystem",      "powerplant"};
    return names;
}

const PictureTable& pictures_of(const std::string& module) {
    if (module == "toral_mainpanel") return toral_mainpanel_pictures();
    if (module == "veska_mainpanel") return veska_mainpanel_pictures();
    if (module == "navcompass") return navcompass_pictures();
    if (module == "jetgauges") return jetgauges_pictures();
    if (module == "fuelsystem") return fuelsystem_pictures();
    if (module == "powerplant") return powerplant_pictures();
    return no_pictures;
}

const PreviewTable& previews_of(const std::string& module) {
    static const PreviewTable none;
    if (module == "toral_mainpanel") return toral_mainpanel_previews();
    if (module == "veska_mainpanel") return veska_mainpanel_previews();
    if (module == "navcompass") return navcompass_previews();
    if (module == "jetgauges") return jetgauges_previews();
    if (module == "fuelsystem") return fuelsystem_previews();
    if (module == "powerplant") return powerplant_previews();
    return none;
}

const std::vector<PictureRecord>& drawn_records(const std::string& module) { return records[module]; }

DrawnBitmap draw_bitmap(const std::string& module, const BitmapResource& b) {
    const Picture* picture = nullptr;
    for (const Picture& p : pictures_of(module))
        if (p.id == b.id) picture = &p;
    DrawnBitmap out;
    Canvas canvas(b.width, b.height, picture != nullptr ? picture->kind : CanvasKind::picture);
    if (picture != nullptr) {
        begin_recording();
        picture->paint(canvas);
        Recording drawn = end_recording();
        if (canvas.kind() == CanvasKind::picture)
            records[module].push_back({b.id, b.width, b.height, picture->state, std::move(drawn.scales), drawn.needle});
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
        out.shown = expand(indexed);
    }
    return out;
}

}  // namespace art
