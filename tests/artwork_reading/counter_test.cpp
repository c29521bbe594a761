// A counter's digits are read through its frame: the fixed digits painted
// on the counter's face and the moving drums' windows must all stand inside
// the frame laid over them, or a pilot reads a digit that seems to belong to
// nothing. Each counter is put together from the generator's own bitmaps at
// the places the module gives its elements.
// The pictures are written by the native generator into the native build
// tree; the win32 programs have none to read.
#ifndef _WIN32
#include "artwork_records.h"

namespace bench::testing {
namespace {

double luma(const std::array<std::uint8_t, 3>& c) { return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]; }

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive
    void add(int x, int y) {
        left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
    }
    bool holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// The opening of a frame drawn alone on a transparent picture: from the
// middle of its painted extent outwards to the first painted pixel on
// each side.
Box opening_of(const DrawnBitmap& frame) {
    Box painted;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            if (!frame.black(x, y)) painted.add(x, y);
    const int cx = (painted.left + painted.right) / 2, cy = (painted.top + painted.bottom) / 2;
    Box open;
    int x = cx, y = cy;
    while (x > painted.left && frame.black(x - 1, cy)) --x;
    open.left = x;
    for (x = cx; x < painted.right && frame.black(x + 1, cy);) ++x;
    open.right = x;
    while (y > painted.top && frame.black(cx, y - 1)) --y;
    open.top = y;
    for (y = cy; y < painted.bottom && frame.black(cx, y + 1);) ++y;
    open.bottom = y;
    return open;
}

struct Counter {
    const char* module;
    const char* gauge;
    std::uint32_t frame;      // the frame over the counter, drawn at (0, 0) of the gauge
    std::uint32_t face;       // the background with the counter's dark face
    std::vector<std::uint32_t> fixed_digits;  // pictures of painted digits laid over the face
    std::vector<std::uint32_t> drums;         // moving drums, each with its mask (id + 1)
};

const Counter counters[] = {
    {"navcompass", "COM_1", 13904, 13824, {13829}, {13840, 13845, 13856, 13861}},
};

TEST(CounterCheck, EveryDigitOfACounterStandsInsideItsFrame) {
    REQUIRE_BUILT_ROWS(counters);
    for (const Counter& counter : counters) {
        if (!module_built(counter.module)) continue;
        SCOPED_TRACE(std::string(counter.module) + "!" + counter.gauge);
        Host host;
        host.hold_time(true);
        LoadedModule& module = host.load(module_path(counter.module));
        GaugeInstance& gauge = host.install(module, counter.gauge);
        host.frame();
        const Box open = opening_of(drawn_bitmap(counter.module, counter.frame));
        // The counter's face: the dark pixels of the background joined to the
        // middle of the opening; every bright pixel among them is a digit.
        const DrawnBitmap face = drawn_bitmap(counter.module, counter.face);
        Box dark;
        std::vector<std::pair<int, int>> todo{{(open.left + open.right) / 2, (open.top + open.bottom) / 2}};
        std::vector<bool> seen(static_cast<std::size_t>(face.width) * face.height);
        while (!todo.empty()) {
            const auto [x, y] = todo.back();
            todo.pop_back();
            if (x < 0 || y < 0 || x >= face.width || y >= face.height) continue;
            const std::size_t at = static_cast<std::size_t>(y) * face.width + x;
            if (seen[at] || luma(face.at(x, y)) > 60) continue;
            seen[at] = true;
            dark.add(x, y);
            for (auto [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}})
                todo.push_back({x + dx, y + dy});
        }
        for (int y = dark.top; y <= dark.bottom; ++y) {
            for (int x = dark.left; x <= dark.right; ++x) {
                if (luma(face.at(x, y)) > 150) {
                    EXPECT_TRUE(open.holds(x, y)) << "a digit painted on the face at (" << x << ", " << y
                                                  << ") stands outside the frame";
                }
            }
        }
        for (std::uint32_t id : counter.fixed_digits) {
            const ElementState& e = gauge.element_with_bitmap(id);
            const DrawnBitmap digits = drawn_bitmap(counter.module, id);
            for (int y = 0; y < digits.height; ++y)
                for (int x = 0; x < digits.width; ++x) {
                    if (digits.black(x, y) || luma(digits.at(x, y)) <= 150) continue;
                    const int gx = e.element->position.x + x, gy = e.element->position.y + y;
                    EXPECT_TRUE(open.holds(gx, gy)) << "picture " << id << " paints a digit at (" << gx << ", "
                                                    << gy << "), outside the frame";
                }
        }
        for (std::uint32_t id : counter.drums) {
            const ElementState& e = gauge.element_with_bitmap(id);
            const DrawnBitmap mask = drawn_bitmap(counter.module, id + 1);
            Box window;
            for (int y = 0; y < mask.height; ++y)
                for (int x = 0; x < mask.width; ++x)
                    if (mask.black(x, y)) window.add(e.element->position.x + x, e.element->position.y + y);
            EXPECT_TRUE(open.holds(window.left, window.top) && open.holds(window.right, window.bottom))
                << "drum " << id << " shows at (" << window.left << ", " << window.top << ")-(" << window.right
                << ", " << window.bottom << "), the frame opens at (" << open.left << ", " << open.top << ")-("
                << open.right << ", " << open.bottom << ")";
        }
    }
}

}  // namespace
}  // namespace bench::testing
#endif
