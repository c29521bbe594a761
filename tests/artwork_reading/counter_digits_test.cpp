// A counter's reading is its digits side by side: a pilot reads "127.30"
// only if every digit shows whole and they stand evenly spaced. The drums
// of a counter may overlap (each drawn over the one before it), and its
// fixed digits lie under the drums. Put together from the generator's own
// pictures at the places the module gives its elements: no fixed digit's
// ink may lie under a drum's window, no drum's digits under the window of
// a drum drawn after it, and the digits of each group (the digits between
// decimal points) must stand at one pitch.
// The pictures are written by the native generator into the native build
// tree; the win32 programs have none to read.
#ifndef _WIN32
#include <algorithm>

#include "artwork_records.h"

namespace bench::testing {
namespace {

// Within a pixel of the panel: a digit that far off its place reads as a
// gap in the number.
constexpr double pitch_tolerance = 1.0;

double ink_luma(const std::array<std::uint8_t, 3>& c) { return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]; }
bool ink(const DrawnBitmap& b, int x, int y) { return !b.black(x, y) && ink_luma(b.at(x, y)) > 150; }

struct Span {
    double left = 1e300, right = -1e300;
    double middle() const { return (left + right) / 2; }
};

struct CounterDigits {
    const char* module;
    const char* gauge;
    std::uint32_t fixed;                 // the fixed digits (and points) under the drums
    std::vector<std::uint32_t> drums;    // in drawing order; each with its mask (id + 1)
    std::size_t digits_before_point;     // digits left of the decimal point, fixed ones included
};

const CounterDigits counters[] = {
    // "1" fixed, then the tens, units, tenths and hundredths drums.
    {"navcompass", "COM_1", 13829, {13840, 13845, 13856, 13861}, 3},
};

struct Window {
    int left, top, right, bottom;  // inclusive, in the gauge
    bool holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

TEST(CounterDigits, EveryDigitShowsWholeAndTheDigitsStandAtOnePitch) {
    for (const CounterDigits& counter : counters) {
        SCOPED_TRACE(std::string(counter.module) + "!" + counter.gauge);
        Host host;
        host.hold_time(true);
        GaugeInstance& gauge = host.install(host.load(module_path(counter.module)), counter.gauge);
        host.frame();
        // Each drum's window and the columns its digits' ink takes.
        std::vector<Window> windows;
        std::vector<Span> drum_ink;
        for (std::uint32_t id : counter.drums) {
            const ElementState& e = gauge.element_with_bitmap(id);
            const int x0 = e.element->position.x, y0 = e.element->position.y;
            const DrawnBitmap mask = drawn_bitmap(counter.module, id + 1);
            Window w{1 << 30, 1 << 30, -1, -1};
            for (int y = 0; y < mask.height; ++y)
                for (int x = 0; x < mask.width; ++x)
                    if (mask.black(x, y))
                        w = {std::min(w.left, x0 + x), std::min(w.top, y0 + y), std::max(w.right, x0 + x),
                             std::max(w.bottom, y0 + y)};
            windows.push_back(w);
            const DrawnBitmap strip = drawn_bitmap(counter.module, id);
            Span s;
            for (int y = 0; y < strip.height; ++y)
                for (int x = 0; x < strip.width; ++x)
                    if (ink(strip, x, y)) s = {std::min(s.left, x0 + x + 0.0), std::max(s.right, x0 + x + 1.0)};
            drum_ink.push_back(s);
        }
        // A drum's digits under a drum drawn after it.
        for (std::size_t i = 0; i < counter.drums.size(); ++i)
            for (std::size_t later = i + 1; later < counter.drums.size(); ++later) {
                const Window& over = windows[later];
                const bool covered = drum_ink[i].left < over.right + 1 && drum_ink[i].right > over.left;
                EXPECT_FALSE(covered) << "drum " << counter.drums[later] << " lies over the digits of drum "
                                      << counter.drums[i] << " (columns " << drum_ink[i].left << " to "
                                      << drum_ink[i].right << ")";
            }
        // The fixed picture's ink: none under a drum; its digits are the
        // runs of inked columns at least a digit's height tall (a point is
        // not).
        const ElementState& fixed = gauge.element_with_bitmap(counter.fixed);
        const DrawnBitmap marks = drawn_bitmap(counter.module, counter.fixed);
        const int fx = fixed.element->position.x, fy = fixed.element->position.y;
        std::vector<Span> fixed_digits;
        int run_top = 1 << 30, run_bottom = -1;
        Span run;
        for (int x = 0; x <= marks.width; ++x) {
            bool any = false;
            for (int y = 0; x < marks.width && y < marks.height; ++y) {
                if (!ink(marks, x, y)) continue;
                any = true;
                run_top = std::min(run_top, y), run_bottom = std::max(run_bottom, y);
                for (const Window& w : windows)
                    EXPECT_FALSE(w.holds(fx + x, fy + y))
                        << "picture " << counter.fixed << " paints at (" << fx + x << ", " << fy + y
                        << ") under a drum";
            }
            if (any) {
                run = {std::min(run.left, fx + x + 0.0), fx + x + 1.0};
            } else if (run.right > run.left) {
                if (run_bottom - run_top >= 5) fixed_digits.push_back(run);
                run = {};
                run_top = 1 << 30, run_bottom = -1;
            }
        }
        // All digits left to right, split at the decimal point; one pitch
        // within each group and across the groups.
        std::vector<Span> digits = fixed_digits;
        digits.insert(digits.end(), drum_ink.begin(), drum_ink.end());
        std::sort(digits.begin(), digits.end(), [](const Span& a, const Span& b) { return a.left < b.left; });
        std::vector<double> pitches;
        for (std::size_t i = 1; i < digits.size(); ++i)
            if (i != counter.digits_before_point) pitches.push_back(digits[i].middle() - digits[i - 1].middle());
        ASSERT_FALSE(pitches.empty());
        const auto [low, high] = std::minmax_element(pitches.begin(), pitches.end());
        EXPECT_LE(*high - *low, pitch_tolerance) << "the digits stand " << *low << " to " << *high << " pixels apart";
    }
}

}  // namespace
}  // namespace bench::testing
#endif
