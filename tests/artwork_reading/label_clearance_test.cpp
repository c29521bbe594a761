// A face's words (its title, units, the names of its scales) must stay
// readable wherever the needles stand. Each needle the reading check
// drives is driven again, through the bench host, over its whole travel
// from its lowest to its highest numeral in small steps; at every step the
// pointer as drawn (every painted pixel of the needle bitmap from the pivot
// to the tip, turned by the host's angle) must lie clear of the box of every
// text the generator painted on the gauge's other pictures. A scale's own
// numerals are not among them: a needle covers the numeral it reads.
// The records are written by the native generator into the native build
// tree; the win32 programs have none to read.
#ifndef _WIN32
#include <algorithm>
#include <sstream>

#include "needle_dials.h"

namespace bench::testing {
namespace {

// Steps over a dial's travel: a few tenths of a degree to a few degrees of
// needle turn, finer than any label is wide.
constexpr int steps_over_travel = 240;

// The pointer's painted pixels, about the pivot in the bitmap: the needle's
// body, shadow and hub from the pivot out to its tip.
struct PointerPixel {
    double along, across;  // from the pivot, along the drawn direction and clockwise of it
};

std::vector<PointerPixel> pointer_pixels(const std::string& module, const DrawnPicture& needle) {
    const DrawnBitmap bitmap = drawn_bitmap(module, needle.id);
    const double a = needle.needle_direction_deg * M_PI / 180;
    std::vector<PointerPixel> out;
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x) {
            if (bitmap.black(x, y)) continue;
            const double dx = x + 0.5 - needle.needle_pivot_x, dy = y + 0.5 - needle.needle_pivot_y;
            const double along = dx * std::cos(a) + dy * std::sin(a);
            const double across = -dx * std::sin(a) + dy * std::cos(a);
            if (along >= 0) out.push_back({along, across});
        }
    return out;
}

// A text on the gauge, in the gauge's pixels.
struct PlacedText {
    std::uint32_t picture;
    const DrawnText* text;
    double left, top, right, bottom;
};

std::vector<PlacedText> texts_on(const GaugeInstance& gauge, const std::map<std::uint32_t, DrawnPicture>& drawn) {
    std::vector<PlacedText> out;
    for (const ElementState& e : gauge.elements()) {
        if (e.kind() != ELEMENT_STATIC_IMAGE && e.kind() != ELEMENT_ICON) continue;
        if (e.hidden()) continue;
        const std::uint32_t shown = e.kind() == ELEMENT_ICON ? e.shown_bitmap() : e.bitmap();
        auto it = drawn.find(shown);
        if (it == drawn.end()) continue;
        const double x = e.element->position.x, y = e.element->position.y;
        for (const DrawnText& t : it->second.texts)
            out.push_back({shown, &t, x + t.left, y + t.top, x + t.right, y + t.bottom});
    }
    return out;
}

// Turns the host has settled the needle at: it moves no more from one
// update to the next (or has had the updates to cross its whole dial).
void settle(Host& host, const ElementState& needle) {
    for (int i = 0; i < updates_to_settle; ++i) {
        const double before = needle.needle_angle;
        host.frame();
        if (i > 0 && needle.needle_angle == before) return;
    }
}

struct Crossing {
    double first, last;
};

TEST(LabelClearance, NoNeedleCrossesAFaceLabelAnywhereOnItsTravel) {
    REQUIRE_BUILT_ROWS(needle_dials);
    for (const NeedleDial& dial : needle_dials) {
        if (!module_built(dial.module)) continue;
        const std::string name = std::string(dial.module) + "!" + dial.gauge + " needle " + std::to_string(dial.needle);
        SCOPED_TRACE(name);
        const auto drawn = drawn_pictures(dial.module);
        InstalledDial installed(dial);
        Host& host = installed.host;
        GaugeInstance& gauge = *installed.gauge;
        const ElementState& needle = *installed.needle;
        const DrawnPicture& needle_picture = drawn.at(dial.needle);
        ASSERT_TRUE(needle_picture.needle) << "the needle bitmap records no direction";
        const std::vector<PointerPixel> pointer = pointer_pixels(dial.module, needle_picture);
        ASSERT_FALSE(pointer.empty()) << "the needle bitmap paints no pointer";
        const double pivot_x = needle.element->position.x, pivot_y = needle.element->position.y;

        const auto around = scales_around(scales_on(gauge, drawn), pivot_x, pivot_y);
        ASSERT_GT(around.size(), dial.nth_scale) << "no painted scale around the needle's pivot";
        double lowest = 1e300, highest = -1e300;
        for (const DrawnMark& mark : around[dial.nth_scale].scale->marks) {
            if (mark.value < dial.lowest || mark.value > dial.highest) continue;
            lowest = std::min(lowest, mark.value);
            highest = std::max(highest, mark.value);
        }
        ASSERT_LT(lowest, highest) << "the needle's scale has no travel";

        // Each label crossed, with the first and last value at which it is.
        std::map<const DrawnText*, Crossing> crossed;
        std::map<const DrawnText*, std::uint32_t> on_picture;
        for (int step = 0; step <= steps_over_travel; ++step) {
            const double value = lowest + (highest - lowest) * step / steps_over_travel;
            dial.drive(host, value);
            settle(host, needle);
            const double a = (needle_picture.needle_direction_deg + needle.needle_angle) * M_PI / 180;
            const double c = std::cos(a), s = std::sin(a);
            for (const PlacedText& label : texts_on(gauge, drawn)) {
                const bool over = std::any_of(pointer.begin(), pointer.end(), [&](const PointerPixel& p) {
                    const double x = pivot_x + p.along * c - p.across * s, y = pivot_y + p.along * s + p.across * c;
                    return x > label.left && x < label.right && y > label.top && y < label.bottom;
                });
                if (!over) continue;
                auto [at, fresh] = crossed.try_emplace(label.text, Crossing{value, value});
                at->second.last = value;
                on_picture[label.text] = label.picture;
            }
        }
        for (const auto& [label, values] : crossed) {
            std::ostringstream where;
            where << values.first;
            if (values.last != values.first) where << " to " << values.last;
            ADD_FAILURE() << name << " crosses the label \"" << label->text << "\" of picture " << on_picture[label]
                          << " at " << where.str();
        }
    }
}

}  // namespace
}  // namespace bench::testing
#endif
