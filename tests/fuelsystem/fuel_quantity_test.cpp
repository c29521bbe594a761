// The quantity indicator "SKES-2027", the module it carries, and the
// variable display "Show_Var", through the bench host.
#include <set>
#include <tuple>

#include "fuel_system_test.h"

namespace bench::testing {
namespace {

// Drives the fuel gauges on the bench host and checks what their elements hold after a frame. A
// test sets tanks, supply and controls, runs one or more frames, then reads values, needle angles,
// icon indexes, text or sent keys. The indicator is the source of the readings: the low-fuel
// light, the pump lights and the variable display show fuel and power only while it runs, so tests
// of those readings install it too. The setters give absolute states, so rows of a table can
// follow one another on the same gauges.
class FuelQuantity : public FuelSystemTest {};

TEST_F(FuelQuantity, NineGaugesInLinkageOrderShareTheFirstGaugesLifecycle) {
    // A row's place here is its place in the linkage, so inserting a gauge also shifts the fixed
    // indexes 0, 4 and 8 used further down.
    const std::vector<std::pair<std::string, std::uint32_t>> expected = {
        {"SKES-2027", 300},        {"AZS-SKES-2027", 30},     {"Kran-SKES-2027", 300},
        {"Tablo-300L", 212},       {"Tablo-FuelPump", 470},   {"Switch_Center_Tank", 17},
        {"Switch_Left_Tank", 17},  {"Switch_Right_Tank", 17}, {"Show_Var", 100},
    };
    const std::vector<GAUGEHDR*> gauges = module.gauges();
    // Stops the test on a different count, because the loop below indexes the expected rows by
    // gauge number.
    ASSERT_EQ(gauges.size(), expected.size());
    EXPECT_EQ(module.linkage()->module_version, 0x900u);
    const std::set<std::string> with_callback = {"SKES-2027", "Tablo-FuelPump", "Switch_Right_Tank"};
    for (std::size_t i = 0; i < gauges.size(); ++i) {
        GAUGEHDR* g = gauges[i];
        EXPECT_EQ(g->gauge_name, expected[i].first);
        EXPECT_EQ(g->size_x_mm, expected[i].second) << g->gauge_name;
        EXPECT_EQ(g->size_y_mm, 0u) << g->gauge_name;
        EXPECT_EQ(g->gauge_header_version, 0x320u) << g->gauge_name;
        // Checks both directions: the three gauges in the set must have a callback and the other
        // six must have none.
        EXPECT_EQ(g->gauge_callback != nullptr, with_callback.count(g->gauge_name) == 1) << g->gauge_name;
        EXPECT_EQ(g->query_routine, gauges[0]->query_routine) << g->gauge_name;
        EXPECT_EQ(g->kill_routine, gauges[0]->kill_routine) << g->gauge_name;
        ASSERT_NE(g->update_routine, nullptr) << g->gauge_name;
    }
    // Whichever gauge the host calls it for, a lifecycle routine acts on
    // the quantity indicator's root.
    gauges[8]->install_routine(77);
    // Index 4 is "Tablo-FuelPump" and the install above went through "Show_Var", so neither call
    // uses the indicator's own header, yet both must reach its element list.
    gauges[4]->update_routine();
    const auto& calls = host.element_list_calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].operation, "install");
    EXPECT_EQ(calls[0].argument, 77u);
    EXPECT_EQ(calls[1].operation, "update");
    for (const auto& call : calls) EXPECT_EQ(call.root, gauges[0]->elements_list[0]);
}

TEST_F(FuelQuantity, IndicatorElementsAreDrawnInTheirOrder) {
    GaugeInstance& skes = install("SKES-2027");
    const std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> expected = {
        {ELEMENT_STATIC_IMAGE, 4128, 0x1}, {ELEMENT_ICON, 4130, 0x4003}, {ELEMENT_NEEDLE, 4132, 0x4083},
        {ELEMENT_NEEDLE, 4132, 0x4083},    {ELEMENT_ICON, 4134, 0x3},
    };
    ASSERT_EQ(skes.elements().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& [kind, bitmap, flags] = expected[i];
        EXPECT_EQ(skes.element(i).kind(), kind) << i;
        EXPECT_EQ(skes.element(i).bitmap(), bitmap) << i;
        EXPECT_EQ(skes.element(i).element->image_flags, flags) << i;
        // Depth must equal the index in the list, which makes the list order the drawing order.
        EXPECT_EQ(skes.element(i).depth, static_cast<int>(i)) << i;
    }
    auto* needle = reinterpret_cast<ELEMENT_NEEDLE_RECORD*>(skes.element(total_needle).element);
    EXPECT_EQ(needle->max_degrees_per_tick, 6u);
    // One entry for each dial point, the -10 point below zero included: 13 from -10 to 3000 litres
    // here, 12 from -10 to 1000 for the tank needle.
    EXPECT_EQ(needle->nonlinearity_entries, 13u);
    EXPECT_EQ(reinterpret_cast<ELEMENT_NEEDLE_RECORD*>(skes.element(tank_needle).element)->nonlinearity_entries, 12u);
    host.frame();
    EXPECT_EQ(skes.element(1).icon_image, 0);
    EXPECT_EQ(skes.element(4).icon_image, 0);
}

// One row of conditions and the outcome after a single frame. Tank contents and needle values are
// in litres; -10 is the resting value below the zero mark, expected when the selector is off or
// the indicator has no power.
struct NeedleCase {
    const char* what;
    double supply;
    bool breaker;
    int selector;
    double feed, left, right;
    double total_value;
    double tank_value;  // NAN: not checked (hidden at "total")
    // Also settles the tank needle, which is expected to be hidden exactly when the total needle
    // is shown.
    bool total_hidden;
};

// Selector 0 and 1 show the total needle, 2 to 5 the tank needle. Visibility follows the selector
// alone: with the breaker off at position 3 the total needle stays hidden while both values fall
// to -10. The total is the sum of the tanks, 500 + 400 + 300 = 1200, and it keeps that value while
// hidden. Power needs the breaker on and a supply strictly above 20.
TEST_F(FuelQuantity, SelectorPicksTheNeedleAndWhatItShows) {
    GaugeInstance& skes = install("SKES-2027");
    const NeedleCase cases[] = {
        {"off", 28, true, 0, 500, 400, 300, -10, -10, false},
        {"total", 28, true, 1, 500, 400, 300, 1200, NAN, false},
        {"zero mark", 28, true, 2, 500, 400, 300, 1200, 0, true},
        {"left tank", 28, true, 3, 500, 400, 300, 1200, 400, true},
        {"right tank", 28, true, 4, 500, 400, 300, 1200, 300, true},
        {"feed tank", 28, true, 5, 500, 400, 300, 1200, 500, true},
        {"supply exactly 20", 20, true, 5, 500, 400, 300, -10, -10, true},
        {"supply just above 20", 20.01, true, 1, 500, 400, 300, 1200, NAN, false},
        {"breaker off", 28, false, 3, 500, 400, 300, -10, -10, true},
    };
    for (const NeedleCase& c : cases) {
        SCOPED_TRACE(c.what);
        set_supply(c.supply);
        set_breaker(c.breaker);
        set_selector(c.selector);
        set_tanks_litres(c.feed, c.left, c.right);
        // One frame is enough because the value jumps to its target at once; only the drawn angle
        // is limited in speed.
        host.frame();
        EXPECT_NEAR(skes.element(total_needle).value, c.total_value, 1e-9);
        // A comparison with NAN would fail whatever the needle held, so those rows skip it.
        if (!std::isnan(c.tank_value)) {
            EXPECT_NEAR(skes.element(tank_needle).value, c.tank_value, 1e-9);
        }
        EXPECT_EQ(skes.element(total_needle).hidden(), c.total_hidden);
        EXPECT_EQ(skes.element(tank_needle).hidden(), !c.total_hidden);
        // Only the hidden bit ever changes.
        EXPECT_EQ(skes.element(total_needle).element->image_flags & ~IMAGE_HIDDEN, 0x4083u);
        EXPECT_EQ(skes.element(tank_needle).element->image_flags & ~IMAGE_HIDDEN, 0x4083u);
    }
}

TEST_F(FuelQuantity, NeedleTipsStandOnTheDialPointsAndSweepSixDegreesAFrame) {
    set_supply(28);
    set_breaker(true);
    set_selector(1);
    set_tanks_litres(500, 400, 300);  // 1200 litres in all
    // Installed after the conditions are set, so the first frame puts the needle straight on its
    // point; later changes have to sweep there.
    GaugeInstance& skes = install("SKES-2027");
    host.frame();
    EXPECT_NEAR(normalised_deg(skes.element(total_needle).needle_angle), direction_deg(150, 182, 201, 89), 1e-9);
    // No 800 point: 800 litres lies halfway between the 600 and 1000 points.
    set_tanks_litres(800, 0, 0);
    // Forty frames at 6 degrees each allow 240 degrees, more than this move needs.
    host.frame(40);
    const double a600 = direction_deg(150, 182, 118, 82);
    const double a1000 = direction_deg(150, 182, 178, 80);
    // Interpolation runs over angles, not over dial coordinates: (800 - 600) / (1000 - 600) = 0.5,
    // hence the plain mean. The mean holds because both directions lie on the same side of the
    // 0/360 wrap.
    EXPECT_NEAR(normalised_deg(skes.element(total_needle).needle_angle), (a600 + a1000) / 2, 1e-9);

    // Selector off: the needle sweeps down to the point below the zero mark.
    set_selector(0);
    // Taken raw, not normalised, so that the next frame's step can be compared as a plain
    // difference of 6.
    const double before = skes.element(total_needle).needle_angle;
    host.frame();
    EXPECT_NEAR(skes.element(total_needle).needle_angle, before - 6, 1e-9);
    host.frame(60);
    EXPECT_NEAR(normalised_deg(skes.element(total_needle).needle_angle), direction_deg(150, 182, 51, 197), 1e-9);

    // The tank needle's own table: 700 litres in the left tank.
    set_selector(3);
    set_tanks_litres(0, 700, 0);
    host.frame(60);
    // 700 is a point of the tank dial but not of the total dial, so a needle using the wrong table
    // would miss it.
    EXPECT_NEAR(normalised_deg(skes.element(tank_needle).needle_angle), direction_deg(150, 182, 189, 85), 1e-9);
}

TEST_F(FuelQuantity, LowFuelFlagAtThreeHundredLitresWithOrWithoutPower) {
    install("SKES-2027");
    GaugeInstance& light = install("Tablo-300L");
    // The limit is strict: 299.99 lights the flag with icon 0, and exactly 300 leaves it at -1.
    // The rows with supply 0 give the same answers as those with 28, so power plays no part.
    const std::tuple<double, double, int> cases[] = {
        {28, 300, -1}, {28, 299.99, 0}, {0, 299.99, 0}, {0, 300, -1}, {0, 0, 0}, {28, 3000, -1},
    };
    for (const auto& [supply, feed, lamp] : cases) {
        set_supply(supply);
        // The side tanks stay full at 1000 each, so only the feed tank can light the flag.
        set_tanks_litres(feed, 1000, 1000);
        host.frame();
        EXPECT_EQ(light.element(1).icon_image, lamp) << supply << " " << feed;
    }
    EXPECT_EQ(light.element(1).element->image_flags, 0x7u);
}

TEST_F(FuelQuantity, QuantitiesAreReadInGallonsAndNotClamped) {
    install("SKES-2027");
    // Serves as a window on the litres the indicator has read, one tank on each line.
    GaugeInstance& display = install("Show_Var");
    host.aircraft().set_aircraft_var(aircraft_var::feed_tank_quantity, units::gallon, 0, 100);
    host.aircraft().set_aircraft_var(aircraft_var::left_tank_quantity, units::gallon, 0, -2);
    // The same variable in other units is not what the module reads.
    host.aircraft().set_aircraft_var(aircraft_var::right_tank_quantity, "litre", 0, 999);
    host.frame();
    // 100 gallons times 3.78541 is 378.541 litres; the -2 gallons below become -7.57082 and are
    // not raised to zero. The right tank has no value in gallons, so it reads 0.
    EXPECT_NEAR(display.element(1).value, 378.541, 1e-9);
    EXPECT_NEAR(display.element(2).value, -7.57082, 1e-9);
    EXPECT_NEAR(display.element(3).value, 0, 1e-9);
}

TEST_F(FuelQuantity, InstallSelectsTheFeedOnceAndEveryInstallAgain) {
    install("SKES-2027");
    EXPECT_EQ(sent_keys(), (KeyList{{key::fuel_selector_set, 1}}));
    host.frame(3);
    EXPECT_EQ(sent_keys(), (KeyList{{key::fuel_selector_set, 1}}));
    // A second instance beside the first sends the key again, so the selection belongs to each
    // install and not to the module's first one.
    install("SKES-2027");
    EXPECT_EQ(sent_keys(), (KeyList{{key::fuel_selector_set, 1}, {key::fuel_selector_set, 1}}));
}

TEST_F(FuelQuantity, WithoutTheIndicatorTheOtherGaugesSeeNoFuelAndNoPower) {
    set_supply(28);
    // The feed tank is below 300 litres, so the low-fuel light would be lit if the indicator were
    // running.
    set_tanks_litres(100, 500, 500);
    set_pump("Center", true);
    set_pump("Left", true);
    host.aircraft().set_tick(5000);
    GaugeInstance& display = install("Show_Var");
    GaugeInstance& lights = install("Tablo-FuelPump");
    GaugeInstance& low = install("Tablo-300L");
    host.frame();
    // The first ten characters are the padded label; the rest is the number in five places and the
    // unit sign.
    EXPECT_EQ(display.element(1).text.substr(10), "  0.0\xEB");
    EXPECT_EQ(display.element(2).text.substr(10), "  0.0\xEB");
    EXPECT_EQ(display.element(3).text.substr(10), "  0.0\xEB");
    for (std::size_t light = 1; light <= 3; ++light) EXPECT_EQ(lights.element(light).icon_image, -1) << light;
    // The display shows 0.0 litres, which is below 300, yet the light is dark: it does not simply
    // compare the displayed quantity.
    EXPECT_EQ(low.element(1).icon_image, -1);
    // Once the indicator runs, the same panel comes alive.
    install("SKES-2027");
    host.frame();
    EXPECT_EQ(lights.element(1).icon_image, 0);
    EXPECT_EQ(low.element(1).icon_image, 0);
    EXPECT_EQ(display.element(1).text.substr(10), "100.0\xEB");
}

// --- "Show_Var" ---------------------------------------------------------------------

TEST_F(FuelQuantity, VariableDisplayPrintsTheTanksInCodePage1251CutTo16Characters) {
    install("SKES-2027");
    GaugeInstance& display = install("Show_Var");
    // 1234.5 needs six characters after the ten of the label, which fills all 16 and pushes out
    // the unit sign; 445.5 needs five and leaves room for it.
    set_tanks_litres(445.5, 0, 1234.5);
    host.frame();
    // "Расходный 445.5л", "Левый       0.0л", "Правый    1234.5" (the л cut off).
    EXPECT_EQ(display.element(1).text, "\xD0\xE0\xF1\xF5\xEE\xE4\xED\xFB\xE9 445.5\xEB");
    EXPECT_EQ(display.element(2).text, "\xCB\xE5\xE2\xFB\xE9       0.0\xEB");
    // The space after the last escaped letter matters: a hex escape takes in every hex digit that
    // follows, so a digit placed directly after it would change the character.
    EXPECT_EQ(display.element(3).text, "\xCF\xF0\xE0\xE2\xFB\xE9    1234.5");
    EXPECT_NEAR(display.element(1).value, 445.5, 1e-9);
    // The cut affects the text only; the element's value stays whole.
    EXPECT_NEAR(display.element(3).value, 1234.5, 1e-9);
    for (std::size_t line = 1; line <= 3; ++line) EXPECT_EQ(display.element(line).text.size(), 16u) << line;

    // However large the number, nothing is written past the buffer.
    set_tanks_litres(1e300, -1e300, NAN);
    host.frame();
    for (std::size_t line = 1; line <= 3; ++line) {
        EXPECT_EQ(display.element(line).text.size(), 16u) << line;
        // Sixteen characters and the terminator make 17, and the buffer must keep that size even
        // for numbers of some 300 digits.
        EXPECT_EQ(display.element(line).text_buffer.size(), 17u) << line;
    }
}

// Needs neither the indicator nor a frame, since it reads only the records the gauge is installed
// with.
TEST_F(FuelQuantity, VariableDisplayLayout) {
    GaugeInstance& display = install("Show_Var");
    ASSERT_EQ(display.elements().size(), 4u);
    EXPECT_EQ(display.element(0).bitmap(), 12288u);
    EXPECT_EQ(display.element(0).element->image_flags, 0x1u);
    // The three lines share the origin (1, 1) and the width 200; only the box height tells them
    // apart, growing by 40 from line to line.
    const std::int32_t heights[] = {18, 58, 98};
    for (std::size_t line = 1; line <= 3; ++line) {
        auto* s = reinterpret_cast<ELEMENT_STRING_RECORD*>(display.element(line).element);
        EXPECT_EQ(s->header.resource_id, 0xFFFFFFFFu);
        EXPECT_EQ(s->header.position.x, 1);
        EXPECT_EQ(s->header.position.y, 1);
        EXPECT_EQ(s->header.image_flags, 0x7u);
        EXPECT_EQ(s->box_width, 200);
        EXPECT_EQ(s->box_height, heights[line - 1]);
        EXPECT_EQ(s->fg_color, 0x8DC46Au);
        EXPECT_EQ(s->bg_color, 0u);
        EXPECT_EQ(s->hilite_color, 0x5C5C5Cu);
        EXPECT_STREQ(s->font_name, "Courier New");
        EXPECT_EQ(s->font_weight, 400u);
        EXPECT_EQ(s->font_charset, 1u);
        EXPECT_EQ(s->draw_text_flags, 0x24u);
        // Matches the 16 characters to which the printed lines are cut.
        EXPECT_EQ(s->max_string_length, 16u);
    }
    EXPECT_EQ(display.element(1).depth, 1);
    EXPECT_EQ(display.element(3).depth, 3);
}

}  // namespace
}  // namespace bench::testing
