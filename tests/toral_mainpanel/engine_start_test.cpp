// The Toral's start panel, engine selector, starter switch and the engine
// and rotor tachometers, through the bench host.
#include <cmath>

#include "bench_test.h"

namespace bench::testing {
namespace {

// Clicks the Toral's engine switches and feeds one rotor speed reading, then checks lever
// pictures, sent keys and tachometer needles. A click or a new reading is followed by a frame
// before an element is inspected, because the checks look at what the refresh leaves behind. The
// test framework builds a new fixture for each test, so nothing carries over between tests, while
// the sent keys pile up across the clicks inside one test.
class EngineStart : public ModuleTest {
protected:
    EngineStart() : ModuleTest("toral_mainpanel") {}
};


// The switch toggles between 3801 and 3802, and only the move to 3802 sends a key. The expected
// key lists are cumulative, so the second row repeats the first row's single key to show that
// switching off added nothing.
TEST_F(EngineStart, StarterEngagesEachTimeItIsSwitchedOn) {
    auto& starter = install("Prekidac_Startera_Motora");
    EXPECT_EQ(host.tooltip(starter), "Engine Starter Switch");
    host.frame();
    EXPECT_EQ(starter.element(1).shown_bitmap(), 3801u);
    // On, off, on: two starts, nothing when switching off.
    const std::pair<std::uint32_t, KeyList> after_click[] = {
        {3802, {{key::engine_starter, 0}}},
        {3801, {{key::engine_starter, 0}}},
        {3802, {{key::engine_starter, 0}, {key::engine_starter, 0}}},
    };
    for (const auto& [lever, keys] : after_click) {
        EXPECT_EQ(host.click(starter, 127, 113), 1);
        host.frame();
        EXPECT_EQ(starter.element(1).shown_bitmap(), lever);
        EXPECT_EQ(sent_keys(), keys);
    }
    // A click that hits no mouse area returns no value and must leave the two keys already sent as
    // they were.
    EXPECT_EQ(host.click(starter, 128, 50), std::nullopt);
    EXPECT_EQ(sent_keys().size(), 2u);
}

// The starter is installed as well so that a selector click reaching the wrong switch would show
// up as a changed starter lever.
TEST_F(EngineStart, EngineSelectorOnlyMovesItsLever) {
    auto& selector = install("Prekidac_Odabira_Motora");
    auto& starter = install("Prekidac_Startera_Motora");
    EXPECT_EQ(host.tooltip(selector), "Left/Right Engine Switch");
    for (std::uint32_t lever : {3601u, 3600u, 3601u}) {
        EXPECT_EQ(host.click(selector, 10, 68), 1);
        host.frame();
        EXPECT_EQ(selector.element(1).shown_bitmap(), lever);
        EXPECT_EQ(starter.element(1).shown_bitmap(), 3801u);
    }
    // The clicks at y 68 are accepted and y 69 is not, which pins this edge of the mouse area.
    EXPECT_EQ(host.click(selector, 10, 69), std::nullopt);
    EXPECT_TRUE(sent_keys().empty());
}

// Angle of a dial mark about the tachometers' common pivot.
double tachometer_mark(double x, double y) { return std::atan2(y - 112, x - 113) * 57.29577951308232; }

// The value is the reading times 0.0061035, so 8192 gives 49.999872. It is not held at 100, since
// 20000 gives 122.07, but the angle is. Keep 20000 as the last case, because the check after the
// loop needs the needles past full speed.
TEST_F(EngineStart, AllThreeTachometerNeedlesFollowOneSpeed) {
    auto& engines = install("Brojac_Okretaja_Motora");
    auto& rotor = install("Brojac_Okretaja_Rotora");
    const std::pair<double, double> cases[] = {
        {8192, 49.999872}, {16384, 99.999744}, {0, 0}, {20000, 122.07}};
    for (const auto& [reading, percent] : cases) {
        host.aircraft().set(token::rotor_speed_frac16384, reading);
        host.frame();
        EXPECT_NEAR(engines.element_with_bitmap(3100).value, percent, 1e-9) << reading;
        EXPECT_NEAR(engines.element_with_bitmap(3200).value, percent, 1e-9) << reading;
        EXPECT_NEAR(rotor.element_with_bitmap(3400).value, percent, 1e-9) << reading;
        EXPECT_DOUBLE_EQ(engines.element_with_bitmap(3100).needle_angle,
                         engines.element_with_bitmap(3200).needle_angle);
        EXPECT_DOUBLE_EQ(rotor.element_with_bitmap(3400).needle_angle,
                         engines.element_with_bitmap(3100).needle_angle);
    }
    // Beyond full speed the needles stand on the 100 mark (unwrapped past 0).
    EXPECT_NEAR(rotor.element_with_bitmap(3400).needle_angle, tachometer_mark(116, 22) + 360, 1e-9);
    host.aircraft().set(token::rotor_speed_frac16384, 0);
    host.frame();
    EXPECT_NEAR(rotor.element_with_bitmap(3400).needle_angle, tachometer_mark(184, 54), 1e-9);
}

TEST_F(EngineStart, TachometersCarryAnEmptyFailureList) {
    auto& engines = install("Brojac_Okretaja_Motora");
    // With all listed failures set before the first reading, two different readings would expose a
    // needle frozen at its start or at 4096.
    for (const auto& failure : gauge::failure_key::names) host.aircraft().set_failure(failure.key, true);
    for (const double reading : {4096.0, 8192.0}) {
        host.aircraft().set(token::rotor_speed_frac16384, reading);
        host.frame();
        EXPECT_NEAR(engines.element_with_bitmap(3200).value, reading * 0.0061035, 1e-9);
    }
    for (const ElementState& s : engines.elements()) {
        // The list must exist and yet end at its first record, whose key is 0. The assertion
        // leaves the test before a null list could be read.
        ASSERT_NE(s.element->failure_records, nullptr) << s.bitmap();
        EXPECT_EQ(s.element->failure_records[0].key, 0u) << s.bitmap();
    }
}

TEST_F(EngineStart, FixedPicturesHaveNoMouseAction) {
    const std::pair<const char*, std::uint32_t> pictures[] = {{"Panel_Startera", 1150},
                                                              {"Prekidac_Zapusk_Prokrut", 3700}};
    for (const auto& [name, bitmap] : pictures) {
        auto& gauge = install(name);
        host.frame();
        // Leaves the test on a wrong element count, before element 0 is read.
        ASSERT_EQ(gauge.elements().size(), 1u) << name;
        EXPECT_EQ(gauge.element(0).shown_bitmap(), bitmap) << name;
        EXPECT_EQ(host.tooltip(gauge), std::nullopt) << name;
        EXPECT_EQ(host.click(gauge, 10, 10), std::nullopt) << name;
    }
    EXPECT_TRUE(sent_keys().empty());
}

}  // namespace
}  // namespace bench::testing
