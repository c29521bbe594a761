// Pictures the host slides or turns behind a window (sprites): the hover
// indicator's four speed bars and the angle-of-attack limit marker. The
// host moves the window by the element's values, so the picture goes the
// other way (DESIGN.md, sprites); a bar painted on the wrong half of its
// texture, or a marker drawn for the opposite turn, shows nothing or stands
// on the wrong numeral. Each is composed here from the generator's own
// bitmaps exactly as the host places them, and held against the marks the
// generator recorded on the face.
// The pictures are written by the native generator into the native build
// tree; the win32 programs have none to read.
#ifndef _WIN32
#include <functional>

#include "artwork_records.h"

namespace bench::testing {
namespace {

struct Pixel {
    double x, y;
};

// The gauge pixels (their centres) where a sprite's texture shows through
// its mask, placed as the host places them: the texture's centre at the
// element's derived centre, turned clockwise on the screen by the picture
// turn, shrunk by the texture scale; the mask (id + 1) at the element's
// position, showing where it is pure black.
std::vector<Pixel> shown_pixels(const ElementState& e, const DrawnBitmap& texture, const DrawnBitmap& mask) {
    const auto* sprite = reinterpret_cast<const ELEMENT_SPRITE_RECORD*>(e.element);
    const double scale_x = sprite->texture_scale_x > 0 ? sprite->texture_scale_x : 1.0;
    const double scale_y = sprite->texture_scale_y > 0 ? sprite->texture_scale_y : 1.0;
    const double turn = e.sprite_picture_turn_deg * 3.14159265358979323846 / 180;
    const double c = std::cos(turn), s = std::sin(turn);
    std::vector<Pixel> out;
    for (int my = 0; my < mask.height; ++my)
        for (int mx = 0; mx < mask.width; ++mx) {
            if (!mask.black(mx, my)) continue;
            const double px = e.element->position.x + mx + 0.5, py = e.element->position.y + my + 0.5;
            const double dx = px - e.sprite_centre_x, dy = py - e.sprite_centre_y;
            const double tx = (c * dx + s * dy) * scale_x + texture.width / 2.0;
            const double ty = (-s * dx + c * dy) * scale_y + texture.height / 2.0;
            if (!texture.black(static_cast<int>(std::floor(tx)), static_cast<int>(std::floor(ty))))
                out.push_back({px, py});
        }
    return out;
}

constexpr double kmh_per_fps = 1.09728;
constexpr double bar_tolerance_px = 1.5;

struct Bar {
    const char* name;
    std::uint32_t texture;
    std::size_t face_scale;  // its marks among the scales recorded on the face
    std::uint32_t token;
    double sign;             // the token's sign for a speed this bar shows
};

const Bar bars[] = {
    {"forward", 4200, 1, token::ground_speed_forward_fps, +1},
    {"rearward", 4210, 2, token::ground_speed_forward_fps, -1},
    {"left", 4220, 3, token::ground_speed_sideways_fps, -1},
    {"right", 4230, 4, token::ground_speed_sideways_fps, +1},
};

TEST(SpriteCheck, EachLowSpeedBarGrowsFromItsStartLineToTheMarkOfItsSpeed) {
    REQUIRE_MODULES("toral_mainpanel");
    const auto drawn = drawn_pictures("toral_mainpanel");
    const DrawnPicture& face = drawn.at(4100);
    for (const Bar& bar : bars) {
        SCOPED_TRACE(std::string("the ") + bar.name + " bar");
        ASSERT_GT(face.scales.size(), bar.face_scale);
        const DrawnScale& marks = face.scales[bar.face_scale];
        const DrawnBitmap texture = drawn_bitmap("toral_mainpanel", bar.texture);
        const DrawnBitmap mask = drawn_bitmap("toral_mainpanel", bar.texture + 1);
        Host host;
        host.hold_time(true);
        LoadedModule& module = host.load(module_path("toral_mainpanel"));
        // The forward bar shows only with an airspeed on the airspeed indicator.
        host.install(module, "Brzinomjer");
        host.aircraft().set(token::indicated_airspeed_kt, 20);
        GaugeInstance& gauge = host.install(module, "Indikator_Malih_Brzina");
        const ElementState& element = gauge.element_with_bitmap(bar.texture);
        host.frame(2);
        EXPECT_TRUE(shown_pixels(element, texture, mask).empty()) << "a bar shows at no speed";
        for (const DrawnMark& mark : marks.marks) {
            host.aircraft().set(bar.token, bar.sign * mark.value / kmh_per_fps);
            host.frame(2);
            const double length = std::hypot(mark.x - marks.pivot_x, mark.y - marks.pivot_y);
            const double ax = (mark.x - marks.pivot_x) / length, ay = (mark.y - marks.pivot_y) / length;
            const auto shown = shown_pixels(element, texture, mask);
            ASSERT_FALSE(shown.empty()) << "nothing shows at " << mark.value << " km/h";
            double nearest = 1e9, farthest = -1e9;
            for (const Pixel& p : shown) {
                const double along = (p.x - marks.pivot_x) * ax + (p.y - marks.pivot_y) * ay;
                nearest = std::min(nearest, along);
                farthest = std::max(farthest, along);
            }
            EXPECT_NEAR(nearest, 0, bar_tolerance_px) << "at " << mark.value << " km/h the bar leaves its start line";
            EXPECT_NEAR(farthest, length, bar_tolerance_px)
                << "at " << mark.value << " km/h the bar ends " << farthest << " px from its start, the mark is "
                << length << " px";
        }
    }
}

// The module's angle-of-attack limit, where "AUASP_Pelmo" turns its marker.
constexpr double aoa_limit_deg = 9.5;

TEST(SpriteCheck, AngleOfAttackLimitMarkerStandsOnTheLimitOfTheScale) {
    REQUIRE_MODULES("jetgauges");
    const auto drawn = drawn_pictures("jetgauges");
    const DrawnScale& aoa = drawn.at(4469).scales.at(0);
    // The limit's place on the scale: between the numerals either side of
    // it, the scale being even.
    const DrawnMark *below = nullptr, *above = nullptr;
    for (const DrawnMark& m : aoa.marks) {
        if (m.value <= aoa_limit_deg && (below == nullptr || m.value > below->value)) below = &m;
        if (m.value >= aoa_limit_deg && (above == nullptr || m.value < above->value)) above = &m;
    }
    ASSERT_TRUE(below != nullptr && above != nullptr && below != above);
    const double from = angle_deg(aoa.pivot_x, aoa.pivot_y, below->x, below->y);
    const double span = turn_between(from, angle_deg(aoa.pivot_x, aoa.pivot_y, above->x, above->y));
    const double limit_at = from + span * (aoa_limit_deg - below->value) / (above->value - below->value);

    Host host;
    host.hold_time(true);
    LoadedModule& module = host.load(module_path("jetgauges"));
    GaugeInstance& gauge = host.install(module, "AUASP_Pelmo");
    host.frame();
    const ElementState& marker = gauge.element_with_bitmap(4480);
    const auto shown =
        shown_pixels(marker, drawn_bitmap("jetgauges", 4480), drawn_bitmap("jetgauges", 4481));
    ASSERT_GT(shown.size(), 20u) << "the marker does not show through its window";
    double sx = 0, sy = 0;
    for (const Pixel& p : shown) {
        sx += p.x;
        sy += p.y;
    }
    const double stands_at = angle_deg(aoa.pivot_x, aoa.pivot_y, sx / shown.size(), sy / shown.size());
    EXPECT_NEAR(turn_between(limit_at, stands_at), 0, 1.5)
        << "the marker stands at " << stands_at << "°, the limit " << aoa_limit_deg << "° at " << limit_at << "°";
}

}  // namespace
}  // namespace bench::testing
#endif
