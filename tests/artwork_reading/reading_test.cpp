// A pilot reads a dial by where the needle's tip, or the card under the
// index, stands among the painted numerals. For every calibrated or
// callback-driven dial, the module is driven through the bench host to the
// value of each numeral the artwork painted, and the needle's direction
// (its drawn direction turned by the host's angle) must pass through that
// numeral's mark; a card's mark for the value must stand under the index.
// The marks come from the generator's own records of what it drew, the
// angles from the module's tables and callbacks: a mirrored card, a
// reversed scale or a numeral in the wrong place fails.
// The records are written by the native generator into the native build
// tree; the win32 programs have none to read.
#ifndef _WIN32
#include <functional>

#include "needle_dials.h"

namespace bench::testing {
namespace {

constexpr double mark_tolerance_deg = 1.5;

TEST(ReadingCheck, EveryNeedleStandsOnEachPaintedNumeralAtItsValue) {
    REQUIRE_BUILT_ROWS(needle_dials);
    for (const NeedleDial& dial : needle_dials) {
        if (!module_built(dial.module)) continue;
        SCOPED_TRACE(std::string(dial.module) + "!" + dial.gauge + " needle " + std::to_string(dial.needle));
        const auto drawn = drawn_pictures(dial.module);
        InstalledDial installed(dial);
        Host& host = installed.host;
        GaugeInstance& gauge = *installed.gauge;
        const ElementState& needle = *installed.needle;
        const DrawnPicture& needle_picture = drawn.at(dial.needle);
        ASSERT_TRUE(needle_picture.needle) << "the needle bitmap records no direction";
        const double pivot_x = needle.element->position.x, pivot_y = needle.element->position.y;
        const auto around = scales_around(scales_on(gauge, drawn), pivot_x, pivot_y);
        ASSERT_GT(around.size(), dial.nth_scale) << "no painted scale around the needle's pivot";
        const PlacedScale* read = &around[dial.nth_scale];
        // The numerals; on a dial without any (a turn indicator), its main
        // marks.
        bool any_numeral = false;
        for (const DrawnMark& mark : read->scale->marks) any_numeral = any_numeral || !mark.label.empty();
        int numerals = 0;
        for (const DrawnMark& mark : read->scale->marks) {
            if (any_numeral && mark.label.empty()) continue;
            if (mark.value < dial.lowest || mark.value > dial.highest) continue;
            ++numerals;
            dial.drive(host, mark.value);
            host.frame(updates_to_settle);
            const double pointing = needle_picture.needle_direction_deg + needle.needle_angle;
            const double to_mark = angle_deg(pivot_x, pivot_y, read->left + mark.x, read->top + mark.y);
            EXPECT_NEAR(turn_between(to_mark, pointing), 0, mark_tolerance_deg)
                << "at the numeral \"" << mark.label << "\" (" << mark.value << ") of picture " << read->picture
                << ": the needle points " << pointing << "°, the mark stands at " << to_mark << "°";
        }
        EXPECT_GE(numerals, 2) << "a dial needs marks to be read";
    }
}

// Dials that carry their own numerals and turn as needles under a fixed
// window: at each value, the numeral for it must stand at the window.
struct WindowDial {
    const char* module;
    const char* gauge;
    std::uint32_t dial;         // the dial's bitmap
    std::size_t nth = 0;        // among needles of the same bitmap
    std::function<void(Host&)> setup;
    std::function<void(Host&, GaugeInstance&, const ElementState& dial, double value)> drive;
    double window_deg;          // where the window stands from the pivot, clockwise from +x
};

// An "ADF" dial stepped by clicking one spot until the dial's own turn,
// degrees_per_step a step, shows the value; the hundreds run round from 12
// to 2, so at most a turn of clicks reaches any of them.
std::function<void(Host&, GaugeInstance&, const ElementState&, double)> adf_step_until(std::pair<int, int> spot,
                                                                                      double degrees_per_step) {
    return [=](Host& host, GaugeInstance& panel, const ElementState& dial, double value) {
        for (int i = 0; i < 12 && std::lround(dial.value / degrees_per_step) != std::lround(value); ++i) {
            host.click(panel, spot.first, spot.second);
            host.frame();
        }
    };
}
// A tens dial: down to its stop at 0, then up a step a click.
std::function<void(Host&, GaugeInstance&, const ElementState&, double)> adf_tens(std::pair<int, int> down,
                                                                                std::pair<int, int> up) {
    return [=](Host& host, GaugeInstance& panel, const ElementState&, double value) {
        for (int i = 0; i < 9; ++i) host.click(panel, down.first, down.second);
        for (int i = 0; i < static_cast<int>(value + 0.5); ++i) host.click(panel, up.first, up.second);
    };
}

constexpr double window_at_top = -90, window_at_bottom = 90;

const WindowDial window_dials[] = {
    {"navcompass", "ADF", 13589, 0, nullptr, adf_step_until({180, 190}, 25), window_at_top},
    {"navcompass", "ADF", 13589, 1, nullptr, adf_step_until({365, 190}, 25), window_at_top},
    {"navcompass", "ADF", 13605, 0, nullptr, adf_tens({140, 215}, {140, 160}), window_at_top},
    {"navcompass", "ADF", 13605, 1, nullptr, adf_tens({325, 215}, {325, 160}), window_at_top},
    // "Visinomjer": the pressure set in millimetres of mercury shows at the
    // window at the bottom of the face.
    {"toral_mainpanel", "Visinomjer", 2500, 0, nullptr,
     [](Host& host, GaugeInstance&, const ElementState&, double mm) {
         host.aircraft().set(token::kohlsman_inhg, mm / 25.4);
     },
     window_at_bottom},
};

TEST(ReadingCheck, EveryDialTurnedUnderAWindowShowsEachNumeralThereAtItsValue) {
    REQUIRE_BUILT_ROWS(window_dials);
    for (const WindowDial& dial : window_dials) {
        if (!module_built(dial.module)) continue;
        SCOPED_TRACE(std::string(dial.module) + "!" + dial.gauge + " dial " + std::to_string(dial.dial) + " #" +
                     std::to_string(dial.nth));
        const auto drawn = drawn_pictures(dial.module);
        Host host;
        host.hold_time(true);
        LoadedModule& module = host.load(module_path(dial.module));
        if (dial.setup) dial.setup(host);
        GaugeInstance& gauge = host.install(module, dial.gauge);
        host.frame();
        const ElementState& element = gauge.element_with_bitmap(dial.dial, dial.nth);
        const DrawnPicture& picture = drawn.at(dial.dial);
        ASSERT_FALSE(picture.scales.empty()) << "the dial records no numerals";
        int numerals = 0;
        // A dial may carry its numerals in more than one row.
        for (const DrawnScale& scale : picture.scales) {
            for (const DrawnMark& mark : scale.marks) {
                if (mark.label.empty()) continue;
                ++numerals;
                dial.drive(host, gauge, element, mark.value);
                host.frame(updates_to_settle);
                // The needle turns its picture clockwise by its angle about the pivot.
                const double on_screen = angle_deg(scale.pivot_x, scale.pivot_y, mark.x, mark.y) + element.needle_angle;
                EXPECT_NEAR(turn_between(dial.window_deg, on_screen), 0, mark_tolerance_deg)
                    << "at the numeral \"" << mark.label << "\" (" << mark.value << "): it stands "
                    << turn_between(dial.window_deg, on_screen) << "° clockwise of the window";
            }
        }
        EXPECT_GE(numerals, 2);
    }
}

// Cards the host turns (sprites): the texture turns counterclockwise by
// the element's rotation about the texture's centre; the index is at the
// top of the window.
struct CardDial {
    const char* module;
    const char* gauge;
    std::uint32_t card;
    std::function<void(Host&, GaugeInstance&)> setup;
    std::function<void(Host&, GaugeInstance&, double value)> drive;
    double index_deg;  // where the reading is taken, clockwise from +x
};

constexpr double index_at_top = -90;

const CardDial card_dials[] = {
    // "GMK": powered, the gyro started at 0 and slaved to a magnetic
    // heading equal to the aircraft's, the card reads the heading.
    {"navcompass", "GMK", 9285,
     [](Host& host, GaugeInstance&) {
         host.aircraft().set(token::battery_master, 1);
         host.aircraft().set(token::bus_volts, 27);
     },
     [](Host& host, GaugeInstance&, double heading) {
         host.aircraft().set(token::heading_deg, heading);
         host.aircraft().set(token::magnetic_heading_deg, heading);
     },
     index_at_top},
    // "PultGMK": the latitude knob, down to its stop at 0 and up a degree a
    // click, brings the set latitude under the index.
    {"navcompass", "PultGMK", 14085, nullptr,
     [](Host& host, GaugeInstance& gauge, double latitude) {
         for (int i = 0; i < 100; ++i) host.click(gauge, 110, 90);
         for (int i = 0; i < static_cast<int>(latitude + 0.5); ++i) host.click(gauge, 150, 90);
     },
     index_at_top},
};

TEST(ReadingCheck, EveryTurningCardBringsEachNumeralUnderTheIndexAtItsValue) {
    REQUIRE_BUILT_ROWS(card_dials);
    for (const CardDial& dial : card_dials) {
        if (!module_built(dial.module)) continue;
        SCOPED_TRACE(std::string(dial.module) + "!" + dial.gauge + " card " + std::to_string(dial.card));
        const auto drawn = drawn_pictures(dial.module);
        Host host;
        host.hold_time(true);
        host.aircraft().set(token_clock_second, 0);
        LoadedModule& module = host.load(module_path(dial.module));
        GaugeInstance& gauge = host.install(module, dial.gauge);
        if (dial.setup) dial.setup(host, gauge);
        const ElementState& card = gauge.element_with_bitmap(dial.card);
        const DrawnPicture& picture = drawn.at(dial.card);
        ASSERT_EQ(picture.scales.size(), 1u);
        const DrawnScale& scale = picture.scales.front();
        int numerals = 0;
        for (const DrawnMark& mark : scale.marks) {
            if (mark.label.empty()) continue;
            ++numerals;
            dial.drive(host, gauge, mark.value);
            host.frame(3);
            const double on_card = angle_deg(scale.pivot_x, scale.pivot_y, mark.x, mark.y);
            const double on_screen = on_card - card.sprite_rotation_deg;
            EXPECT_NEAR(turn_between(dial.index_deg, on_screen), 0, mark_tolerance_deg)
                << "at the numeral \"" << mark.label << "\" (" << mark.value << "): it stands "
                << turn_between(dial.index_deg, on_screen) << "° clockwise of the index";
        }
        EXPECT_GE(numerals, 2);
    }
}

}  // namespace
}  // namespace bench::testing
#endif
