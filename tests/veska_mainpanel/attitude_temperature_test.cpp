// The Veska's module linkage, small attitude indicator and twin
// temperature gauge, through the bench host.
#include <algorithm>

#include "veska_test.h"

namespace bench::testing {
namespace {

// Checks the Veska module's gauge list and element trees, then drives its small attitude indicator
// and twin temperature gauge with aircraft readings. Bank and pitch feed the attitude indicator,
// while two other readings combine into one temperature that moves four needles. Readings are set
// first and a frame is run before any angle is checked. The angles are compared unwrapped, so
// whole turns count.
TEST_F(VeskaPanel, LinkageListsTheFourteenGaugesInPanelOrder) {
    const std::vector<std::string> expected = {
        "Umjetni_Horizont_Mali",   "Temperature",           "Kompas",
        "Panel_Radio-Kompasa",     "Voltmetar_Akumulatora", "Voltmetar_Generatora",
        "Ampermetar_Akumulatora",  "Ampermetar_Generatora_1", "Ampermetar_Generatora_2",
        "Electrical_Panel",        "Acumulator_Switch",     "Generator_1_Switch",
        "Fuel",                    "Kut_Snosa"};
    std::vector<std::string> listed;
    // The pointers are checked before any install in this test; the trace names the gauge whose
    // header fails.
    for (GAUGEHDR* g : module.gauges()) {
        SCOPED_TRACE(g->gauge_name);
        EXPECT_EQ(g->gauge_header_version, 0x320u);
        EXPECT_EQ(g->size_x_mm, 100u);
        EXPECT_EQ(g->size_y_mm, 0u);
        EXPECT_EQ(g->gauge_callback, nullptr);
        EXPECT_EQ(g->query_routine, nullptr);
        EXPECT_EQ(g->install_routine, nullptr);
        EXPECT_EQ(g->initialize_routine, nullptr);
        EXPECT_EQ(g->update_routine, nullptr);
        EXPECT_EQ(g->generate_routine, nullptr);
        EXPECT_EQ(g->draw_routine, nullptr);
        EXPECT_EQ(g->kill_routine, nullptr);
        EXPECT_EQ(g->user_data, 0u);
        listed.push_back(g->gauge_name);
    }
    // The order of the list is part of the check, not just the names in it.
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(module.linkage()->module_version, 0x800u);
}

TEST_F(VeskaPanel, EveryElementTreeIsAChain) {
    for (GAUGEHDR* g : module.gauges()) {
        GaugeInstance& gauge = install(g->gauge_name);
        // Depth equal to index means that each element hangs below the one before it. A second
        // child under the same parent would repeat a depth and fail.
        for (std::size_t i = 0; i < gauge.elements().size(); ++i)
            EXPECT_EQ(gauge.element(i).depth, static_cast<int>(i)) << g->gauge_name << " element " << i;
    }
}

TEST_F(VeskaPanel, BankPointerStopsAtThirtyEachWay) {
    auto& gauge = install("Umjetni_Horizont_Mali");
    // The pointer follows the bank one to one, as 12.5 shows, and both exact limits are included
    // so that the stop cannot sit short of 30.
    const std::pair<double, double> cases[] = {{45, 30}, {-45, -30}, {12.5, 12.5}, {30, 30}, {-30, -30}, {0, 0}};
    for (const auto& [bank, pointer] : cases) {
        host.aircraft().set(token::bank_deg, bank);
        host.frame();
        EXPECT_DOUBLE_EQ(gauge.element_with_bitmap(1040).needle_angle, pointer) << bank;
    }
}

TEST_F(VeskaPanel, HorizonPictureMovesWithPitchAndTurnsAgainstBank) {
    auto& gauge = install("Umjetni_Horizont_Mali");
    host.aircraft().set(token::pitch_deg, 4);
    host.aircraft().set(token::bank_deg, 50);
    host.frame();
    const ElementState& horizon = gauge.element_with_bitmap(1020);
    EXPECT_DOUBLE_EQ(horizon.sprite_shift_x, 0);
    // A pitch of 4 degrees gives 20, so the picture moves 5 for each degree.
    EXPECT_DOUBLE_EQ(horizon.sprite_shift_y, 20);
    // The picture turns with the full bank, past the pointer's stop.
    EXPECT_DOUBLE_EQ(horizon.sprite_rotation_deg, -50);
    // One bank reading drives both parts with different signs and limits: at 50 the picture turns
    // to -50, while the pointer stops at 30.
    EXPECT_DOUBLE_EQ(gauge.element_with_bitmap(1040).needle_angle, 30);
}

// The mouse entry carries a tooltip and a help id but no click action, so even a click in the
// middle of the dial returns no value and sends no key.
TEST_F(VeskaPanel, AttitudeIndicatorHasItsTooltipAndHelpButNoClicks) {
    auto& gauge = install("Umjetni_Horizont_Mali");
    host.frame();
    EXPECT_EQ(host.tooltip(gauge), "Artifitial Horizont");
    EXPECT_EQ(gauge.header()->mouse_rect[0].help_id, 0xAB0Du);
    EXPECT_EQ(host.click(gauge, 256, 256), std::nullopt);
    EXPECT_TRUE(sent_keys().empty());
}

TEST_F(VeskaPanel, AttitudeFailureRecordLeavesTheInstrumentWorking) {
    auto& gauge = install("Umjetni_Horizont_Mali");
    for (const ElementState& s : gauge.elements()) {
        // Leaves the test before the records are read through a null pointer.
        ASSERT_NE(s.element->failure_records, nullptr) << s.bitmap();
        EXPECT_EQ(s.element->failure_records[0].key, 8u);
        EXPECT_EQ(s.element->failure_records[0].action, 0u);
        // A record with key 0 ends the list, so the attitude failure is the only one each element
        // names.
        EXPECT_EQ(s.element->failure_records[1].key, 0u);
    }
    host.aircraft().set_failure(gauge::failure_key::attitude_indicator, true);
    host.aircraft().set(token::bank_deg, 10);
    // This frame at 10 degrees gives a frozen pointer something to hold; it would then miss the 20
    // expected below.
    host.frame();
    host.aircraft().set(token::bank_deg, 20);
    host.frame();
    EXPECT_DOUBLE_EQ(gauge.element_with_bitmap(1040).needle_angle, 20);
}

struct TemperatureCase {
    double reading;  // token variable 558
    double factor;   // token variable 136
    // Expected temperature in degrees Celsius, from 0 up to the dial's end at 1200.
    double temperature_c;
};

// The temperature depends on both readings, and a negative value in either one gives 0. In the
// second case a factor of 1000 times 0.0061035 is 6.1035 percent, and that share of 2600 is
// 158.691.
TEST_F(VeskaPanel, TemperatureNeedlesOnBothSidesShowTheComputedTemperature) {
    auto& gauge = install("Temperature");
    const TemperatureCase cases[] = {
        {0, 0, 0},
        {10, 1000, 2600 * 6.1035 / 100},  // 158.691 °C
        {100, 2000, 1200},                // far above the dial
        {-10, 1000, 0},                   // negative
        {10, -1000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reading);
        host.aircraft().set(token::collective, c.reading);
        host.aircraft().set(token::rotor_speed_frac16384, c.factor);
        host.frame();
        // Main and fine needles take their angles from this one value, so they reach the end of
        // the scale together.
        const double t = std::min(c.temperature_c, 1200.0);
        // The main needles cover 1200 degrees in 270 degrees of arc, from -135 to 135, which makes
        // 0.225 per degree; 158.691 stands at about -99.29.
        for (std::uint32_t main : {1060u, 1080u})
            EXPECT_NEAR(gauge.element_with_bitmap(main).needle_angle, t * 0.225 - 135, 1e-9) << main;
        // The fine needles make one turn for every 100 degrees, hence 3.6 per degree; 158.691
        // gives about 391.29, more than a turn past the start at -180.
        for (std::uint32_t fine : {1070u, 1090u})
            EXPECT_NEAR(gauge.element_with_bitmap(fine).needle_angle, t * 3.6 - 180, 1e-9) << fine;
    }
}

TEST_F(VeskaPanel, TemperatureDialEndsAndFineNeedleTurns) {
    auto& gauge = install("Temperature");
    // No reading has been set yet, and the needles must stand at the zero end after the first
    // frame.
    host.frame();
    EXPECT_DOUBLE_EQ(gauge.element_with_bitmap(1060).needle_angle, -135);
    EXPECT_DOUBLE_EQ(gauge.element_with_bitmap(1070).needle_angle, -180);
    host.aircraft().set(token::collective, 1000);
    host.aircraft().set(token::rotor_speed_frac16384, 1000);
    host.frame();
    EXPECT_DOUBLE_EQ(gauge.element_with_bitmap(1060).needle_angle, 135);
    // At the stop of 1200 the fine needle has made twelve turns: 12 times 360 is 4320, less 180 is
    // 4140. The angle is not reduced to a single turn.
    EXPECT_DOUBLE_EQ(gauge.element_with_bitmap(1070).needle_angle, 4140);
    EXPECT_DOUBLE_EQ(gauge.element_with_bitmap(1080).needle_angle, 135);
    EXPECT_DOUBLE_EQ(gauge.element_with_bitmap(1090).needle_angle, 4140);
}

TEST_F(VeskaPanel, TemperatureGaugeHasHelpButNoTooltipOrClicks) {
    auto& gauge = install("Temperature");
    EXPECT_EQ(gauge.header()->mouse_rect[0].help_id, 0xAB1Du);
    EXPECT_EQ(host.tooltip(gauge), std::nullopt);
    EXPECT_EQ(host.click(gauge, 139, 232), std::nullopt);
    // These elements have no failure list at all, which differs from a list that holds only its
    // end record.
    for (const ElementState& s : gauge.elements()) EXPECT_EQ(s.element->failure_records, nullptr);
}

}  // namespace
}  // namespace bench::testing
