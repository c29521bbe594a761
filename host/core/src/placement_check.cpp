/*
 * Finds gauges that stick out of their window or cover part of one another, and describes them as
 * text without changing anything. Each window is handled on its own: its gauges become boxes,
 * those of unknown size are passed over, those outside are reported once and dropped, and the rest
 * are compared in a sweep along x. A size missing from the panel file comes from a callback; for
 * an installed panel that callback reads the bitmap of the gauge's first element.
 */
#include "bench/placement_check.h"
#include "bench/placement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "bench/host.h"

namespace bench {

namespace {

struct Box {
    const PanelGauge* gauge;
    std::size_t order;  // drawing order within the window
    long x, y, w, h;
    // Right and bottom are the first positions past the box: x 0 and w 10 give 10, so a box
    // starting at 10 touches this one without overlapping it.
    long right() const { return x + w; }
    long bottom() const { return y + h; }
    // Shared edges count as inside, so two boxes of the same place and size hold each other.
    bool holds(const Box& o) const { return o.x >= x && o.y >= y && o.right() <= right() && o.bottom() <= bottom(); }
};

std::string describe(const PanelGauge& g) { return g.key + " (" + g.module + "!" + g.gauge + ")"; }

std::string where(const PanelConfig& config, const PanelGauge& g) {
    return config.path + ":" + std::to_string(g.line) + ": ";
}

std::string size_text(long w, long h) { return std::to_string(w) + "x" + std::to_string(h); }

// Puts a little-endian number together byte by byte, which works at any alignment. The casts come
// before the shifts so that the top byte does not overflow an int.
std::uint32_t read32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

std::pair<int, int> gauge_picture_size(const GaugeInstance& instance) {
    // A pair of zeros means that the size is not known; callers test for it.
    if (instance.elements().empty()) return {0, 0};
    const auto bitmap = instance.module().resource("BITMAP", instance.elements().front().bitmap());
    // A device-independent bitmap: its header's width, and its height
    // (negative for a top-down picture).
    if (!bitmap || bitmap.size < 12) return {0, 0};
    // Width and height fill bytes 4 to 11 of the header, hence the minimum of 12 bytes above.
    const auto width = static_cast<std::int32_t>(read32(bitmap.data + 4));
    const auto height = static_cast<std::int32_t>(read32(bitmap.data + 8));
    // INT32_MIN has no positive counterpart, so abs could not return it. A height of -240 passes
    // and becomes 240.
    if (width <= 0 || height == 0 || height == INT32_MIN) return {0, 0};
    return {width, std::abs(height)};
}

std::vector<std::string> placement_warnings(const PanelConfig& config, const GaugeSizeOf& size_of) {
    std::vector<std::string> warnings;
    for (const PanelWindow& window : config.windows) {
        std::vector<Box> boxes;
        for (std::size_t i = 0; i < window.gauges.size(); ++i) {
            const PanelGauge& g = window.gauges[i];
            std::pair<int, int> own{0, 0};
            // The callback is asked when at least one side is missing. It may be an empty
            // function, and then such a gauge is passed over.
            if (g.width <= 0 || g.height <= 0) {
                if (size_of) own = size_of(window, g);
                if (own.first <= 0 || own.second <= 0) continue;  // unknown: nothing to check
            }
            const PlacedRect r = placed_rect(g, own.first, own.second);
            const long w = std::lround(r.width), h = std::lround(r.height);
            const Box box{&g, i, g.x, g.y, w, h};
            // A window without a size cannot be checked. Touching the edge is allowed: x 300 and
            // width 100 end at 400, which fits a window 400 wide.
            const bool outside = window.width > 0 && window.height > 0 &&
                                 (box.x < 0 || box.y < 0 || box.right() > window.width || box.bottom() > window.height);
            if (outside) {
                warnings.push_back(where(config, g) + describe(g) + " at " + std::to_string(g.x) + "," +
                                   std::to_string(g.y) + " size " + size_text(w, h) + " lies outside its window " +
                                   window.section + " (" + size_text(window.width, window.height) + ")");
                continue;  // reported once, for that
            }
            boxes.push_back(box);
        }
        // Overlaps, by a sweep along x so that a crowded window stays cheap.
        std::vector<const Box*> by_left;
        // The pointers are taken after boxes is complete, since adding to it could move its
        // elements.
        for (const Box& b : boxes) by_left.push_back(&b);
        std::sort(by_left.begin(), by_left.end(), [](const Box* a, const Box* b) { return a->x < b->x; });
        std::vector<std::pair<std::size_t, std::string>> found;
        for (std::size_t i = 0; i < by_left.size(); ++i) {
            // The boxes are sorted by left edge, so the first one that starts at or past this
            // right edge ends the search. With a right edge of 50 and left edges 20, 45 and 60,
            // two boxes are compared.
            for (std::size_t j = i + 1; j < by_left.size() && by_left[j]->x < by_left[i]->right(); ++j) {
                const Box* a = by_left[i];
                const Box* b = by_left[j];
                // Boxes that share just an edge from top to bottom do not overlap: 40 against 40
                // is passed over.
                if (std::max(a->y, b->y) >= std::min(a->bottom(), b->bottom())) continue;
                if (b->x >= a->right()) continue;
                // The earlier gauge of the file lies underneath. A later gauge that covers an
                // earlier one completely is still reported, because the test below asks only
                // whether the lower one holds the upper.
                const Box* under = a->order < b->order ? a : b;
                const Box* over = a->order < b->order ? b : a;
                if (under->holds(*over)) continue;  // a plate or background under what it carries
                found.emplace_back(over->order, where(config, *over->gauge) + describe(*over->gauge) + " overlaps " +
                                                    describe(*under->gauge) + " (line " +
                                                    std::to_string(under->gauge->line) + ")");
            }
        }
        // The sweep finds pairs by position; sorting by the upper gauge puts the warnings back in
        // file order, and the stable sort keeps several warnings for one gauge in the order found.
        std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& f : found) warnings.push_back(std::move(f.second));
    }
    return warnings;
}

std::vector<std::string> placement_warnings(const InstalledPanel& panel) {
    // Gauges are matched by address. That works because the panel's gauges point into the same
    // config that is checked here.
    return placement_warnings(*panel.config, [&panel](const PanelWindow& w, const PanelGauge& g) {
        for (const PlacedGauge& placed : panel.gauges)
            if (placed.window == &w && placed.placement == &g && placed.instance != nullptr)
                return gauge_picture_size(*placed.instance);
        // A gauge that was left out of the install has no instance, so its size stays unknown.
        return std::pair<int, int>{0, 0};
    });
}

}  // namespace bench
