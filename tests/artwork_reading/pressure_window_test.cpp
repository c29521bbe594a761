// The altimeter's pressure window ("Visinomjer"): the knob sets the
// reference pressure anywhere from 715 to 805 mm Hg, and at every setting
// the window must show a numeral a pilot reads it by. The dial turns as a
// needle under the face's window; at each setting the gauge is put
// together from the generator's own pictures (the dial turned by the
// host's angle about its pivot, the face over it) and:
// - the numeral of the setting's own turn nearest to it (within half the
//   step between numerals) stands whole in the window: its ink and the
//   ticks beside it fall on the face's opening;
// - every numeral in the window reads where it stands: its place from the
//   index is the host's turn between the setting and the numeral's value.
//   The dial turns one and a half times over the knob's range, so a
//   numeral a whole turn away may stand at the same place (no picture that
//   turns as one can tell the two turns apart); it must then be on a row
//   of its own, apart from the row the setting is read on.
// A dial that wraps (780 shows "720" alone) or a window that shows no
// numeral (716, 775) fails.
// The pictures are written by the native generator into the native build
// tree; the win32 programs have none to read.
#ifndef _WIN32
#include <set>

#include "artwork_records.h"

namespace bench::testing {
namespace {

constexpr std::uint32_t dial_picture = 2500, face_picture = 2200;
constexpr double lowest_mm = 715, highest_mm = 805;
// The knob steps the setting a hundredth of an inch of mercury a click.
constexpr double mm_per_click = 0.254;
constexpr double window_deg = 90;  // the index at the bottom of the window
constexpr double tolerance_deg = 1.5;
// How far a numeral's ink reaches to either side of its mark, at the
// dial's inner row: the sector the whole numeral is looked for in.
constexpr double numeral_half_sector_deg = 15;

double luma(const std::array<std::uint8_t, 3>& c) { return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]; }

struct RowMark {
    std::size_t row;
    DrawnMark mark;
};

struct PressureWindow : ::testing::Test {
    std::map<std::uint32_t, DrawnPicture> drawn = drawn_pictures("toral_mainpanel");
    DrawnBitmap dial = drawn_bitmap("toral_mainpanel", dial_picture);
    DrawnBitmap face = drawn_bitmap("toral_mainpanel", face_picture);
    Host host;
    GaugeInstance* gauge = nullptr;
    const ElementState* element = nullptr;
    double pivot_x = 0, pivot_y = 0;        // in the gauge
    double in_dial_x = 0, in_dial_y = 0;    // in the dial's picture
    std::vector<RowMark> numerals;

    void SetUp() override {
        host.hold_time(true);
        gauge = &host.install(host.load(module_path("toral_mainpanel")), "Visinomjer");
        element = &gauge->element_with_bitmap(dial_picture);
        pivot_x = element->element->position.x, pivot_y = element->element->position.y;
        in_dial_x = element->element->offset.x, in_dial_y = element->element->offset.y;
        const auto& rows = drawn.at(dial_picture).scales;
        for (std::size_t row = 0; row < rows.size(); ++row)
            for (const DrawnMark& m : rows[row].marks)
                if (!m.label.empty()) numerals.push_back({row, m});
    }
    double dial_angle_at(double mm) {
        host.aircraft().set(token::kohlsman_inhg, mm / 25.4);
        host.frame();
        return element->needle_angle;
    }
    // A point of the dial's picture on the screen, the dial turned.
    std::pair<double, double> on_screen(double x, double y, double turn_deg) const {
        const double a = turn_deg * M_PI / 180, dx = x - in_dial_x, dy = y - in_dial_y;
        return {pivot_x + dx * std::cos(a) - dy * std::sin(a), pivot_y + dx * std::sin(a) + dy * std::cos(a)};
    }
    bool open(std::pair<double, double> p) const {
        return face.black(static_cast<int>(std::floor(p.first)), static_cast<int>(std::floor(p.second)));
    }
    double direction_in_dial(double x, double y) const { return angle_deg(in_dial_x, in_dial_y, x, y); }
    // The dial's painted ink (numerals and ticks) in a sector about a mark.
    std::vector<std::pair<int, int>> ink_about(const DrawnMark& m) const {
        std::vector<std::pair<int, int>> out;
        const double towards = direction_in_dial(m.x, m.y);
        for (int y = 0; y < dial.height; ++y)
            for (int x = 0; x < dial.width; ++x)
                if (luma(dial.at(x, y)) > 110 &&
                    std::fabs(turn_between(towards, direction_in_dial(x + 0.5, y + 0.5))) <= numeral_half_sector_deg)
                    out.emplace_back(x, y);
        return out;
    }
};

TEST_F(PressureWindow, EverySettingOfTheKnobReadsOnANumeralInTheWindow) {
    ASSERT_GE(numerals.size(), 2u);
    // Each numeral's own turn of the dial, and its ink.
    std::vector<double> turn_at;
    std::vector<std::vector<std::pair<int, int>>> ink;
    for (const RowMark& n : numerals) {
        turn_at.push_back(dial_angle_at(n.mark.value));
        ink.push_back(ink_about(n.mark));
        ASSERT_FALSE(ink.back().empty()) << "numeral " << n.mark.label << " paints nothing";
    }
    std::set<double> labelled;
    for (const RowMark& n : numerals) labelled.insert(n.mark.value);
    double step = 1e300;
    for (auto it = std::next(labelled.begin()); it != labelled.end(); ++it) step = std::min(step, *it - *std::prev(it));

    const int clicks = static_cast<int>(std::floor((highest_mm - lowest_mm) / mm_per_click));
    for (int click = 0; click <= clicks; ++click) {
        const double mm = lowest_mm + click * mm_per_click;
        SCOPED_TRACE("at " + std::to_string(mm) + " mm Hg");
        const double turn = dial_angle_at(mm);
        std::set<std::size_t> rows_read;
        bool read_whole = false;
        for (std::size_t i = 0; i < numerals.size(); ++i) {
            const DrawnMark& m = numerals[i].mark;
            if (!open(on_screen(m.x, m.y, turn))) continue;
            // In the window: it stands where the host's turn between the
            // setting and its value puts it.
            const double from_index = turn_between(window_deg, direction_in_dial(m.x, m.y) + turn);
            const double turn_between_values = turn - turn_at[i];
            EXPECT_NEAR(turn_between(turn_between_values, from_index), 0, tolerance_deg)
                << "numeral " << m.label << " stands " << from_index << "° from the index";
            if (std::fabs(turn_between_values) > 180) continue;  // another turn's numeral
            rows_read.insert(numerals[i].row);
            if (std::fabs(m.value - mm) > step / 2 + 1e-9) continue;
            bool whole = true;
            for (auto [x, y] : ink[i]) whole = whole && open(on_screen(x + 0.5, y + 0.5, turn));
            read_whole = read_whole || whole;
        }
        EXPECT_TRUE(read_whole) << "no numeral within " << step / 2 << " mm stands whole in the window";
        // Another turn's numerals in the window stand on rows of their own.
        for (std::size_t i = 0; i < numerals.size(); ++i) {
            const DrawnMark& m = numerals[i].mark;
            if (!open(on_screen(m.x, m.y, turn)) || std::fabs(turn - turn_at[i]) <= 180) continue;
            EXPECT_EQ(rows_read.count(numerals[i].row), 0u)
                << "numeral " << m.label << ", a turn away, stands on the row the setting is read on";
        }
    }
}

}  // namespace
}  // namespace bench::testing
#endif
