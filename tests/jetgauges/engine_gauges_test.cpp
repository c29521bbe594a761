// The module's linkage and lifecycle, and the engine speed, lever and gas
// temperature gauges, through the bench host.
#include <cmath>
#include <functional>

#include "jetgauges_test.h"

namespace bench::testing {
namespace {

// Works from the module's table down to single elements: first the headers and their shared
// routines, then what a frame does to the needles, and last the rules that hold across the gauges.
// A typical test installs a gauge, writes an aircraft variable, lets the host run a frame and
// reads the element's state. That order matters, because the state read is the one left by the
// last frame or update call. Expected angles are worked out here from plain numbers or dial
// coordinates, so a changed scale in the module shows up as a mismatch.
constexpr double degrees_per_radian = 57.29577951308232;

// The sequence counts, not just the set of names, because the linkage test compares the two lists
// element by element. DisplaysIgnoreClicks walks this list too, so a name added here is held to be
// a pure display unless that test skips it.
const std::vector<std::string> linkage_order = {
    "ITE_2", "UPRT_2_12", "AUASP_Pelmo", "ITG_1_Eng1", "EUP_R", "RTMS_1", "EMI_3R_Eng1",
    "GearInd", "RTMS_2", "RTMS_3", "RTMS_4", "ITE_2_2", "UPRT_2_34"};

// Searching backwards from position 0 can match only at the very start, so this is a prefix test:
// "RTMS_3" gives 0, while "GearInd" gives npos.
bool is_fuel_flow_meter(const std::string& name) { return name.rfind("RTMS_", 0) == 0; }

TEST_F(JetGauges, LinkageListsTheThirteenGaugesInPanelOrder) {
    std::vector<std::string> listed;
    for (GAUGEHDR* g : module.gauges()) listed.push_back(g->gauge_name);
    EXPECT_EQ(listed, linkage_order);
    EXPECT_EQ(module.linkage()->module_version, 0x800u);
    // Thirteen gauges fill indexes 0 to 12, and the null at 13 ends the table.
    EXPECT_EQ(module.linkage()->gauge_table[13], nullptr);
    // One empty routine serves as both module init and deinit.
    EXPECT_EQ(module.linkage()->module_init, module.linkage()->module_deinit);
}

TEST_F(JetGauges, EveryHeaderCarriesTheSameLifecycleRoutines) {
    const GAUGEHDR* first = module.gauges().front();
    // The null checks come first because the loop below only compares for equality: thirteen
    // headers that all held null would otherwise pass.
    ASSERT_NE(first->query_routine, nullptr);
    ASSERT_NE(first->install_routine, nullptr);
    ASSERT_NE(first->initialize_routine, nullptr);
    ASSERT_NE(first->update_routine, nullptr);
    ASSERT_NE(first->generate_routine, nullptr);
    ASSERT_NE(first->draw_routine, nullptr);
    ASSERT_NE(first->kill_routine, nullptr);
    for (GAUGEHDR* g : module.gauges()) {
        SCOPED_TRACE(g->gauge_name);
        EXPECT_EQ(g->gauge_header_version, 0x320u);
        EXPECT_EQ(g->size_x_mm, 100u);
        EXPECT_EQ(g->size_y_mm, 0u);
        EXPECT_EQ(g->user_data, 0u);
        EXPECT_EQ(g->query_routine, first->query_routine);
        EXPECT_EQ(g->install_routine, first->install_routine);
        EXPECT_EQ(g->initialize_routine, first->initialize_routine);
        EXPECT_EQ(g->update_routine, first->update_routine);
        EXPECT_EQ(g->generate_routine, first->generate_routine);
        EXPECT_EQ(g->draw_routine, first->draw_routine);
        EXPECT_EQ(g->kill_routine, first->kill_routine);
    }
}

// Nine gauges share the idle callback; each fuel flow meter has its own.
TEST_F(JetGauges, OnlyTheFuelFlowMetersHaveCallbacksOfTheirOwn) {
    const GAUGE_CALLBACK idle = module.gauge("ITE_2")->gauge_callback;
    ASSERT_NE(idle, nullptr);
    // A set drops duplicates, so its final size of 4 shows that no two meters share a callback;
    // comparing each one with the idle callback alone would not reveal that.
    std::set<GAUGE_CALLBACK> meter_callbacks;
    for (GAUGEHDR* g : module.gauges()) {
        SCOPED_TRACE(g->gauge_name);
        ASSERT_NE(g->gauge_callback, nullptr);
        if (is_fuel_flow_meter(g->gauge_name)) {
            EXPECT_NE(g->gauge_callback, idle);
            meter_callbacks.insert(g->gauge_callback);
        } else {
            EXPECT_EQ(g->gauge_callback, idle);
        }
    }
    EXPECT_EQ(meter_callbacks.size(), 4u);
}

// The routines act on the first gauge's root whichever header they are
// called through.
TEST_F(JetGauges, SharedRoutinesThroughAnotherHeaderActOnTheFirstGauge) {
    // Both gauges are installed so that each has its own root. The calls then go through the last
    // gauge's header, and a routine that used its own gauge would report the wrong root.
    auto& first = install("ITE_2");
    auto& meter = install("RTMS_4");
    GAUGEHDR* h = meter.header();
    // Pairs a call with the record it must leave in the host's list. Routines that take no
    // argument are expected to log 0, while 0x1234 and 77 are arbitrary values that must arrive
    // unchanged.
    const std::pair<std::function<std::int32_t()>, ElementListCall> cases[] = {
        {[h] { return h->query_routine(); }, {"query", first.root(), 0}},
        {[h] { return h->install_routine(0x1234); }, {"install", first.root(), 0x1234}},
        {[h] { return h->initialize_routine(); }, {"initialize", first.root(), 0}},
        {[h] { return h->update_routine(); }, {"update", first.root(), 0}},
        {[h] { return h->generate_routine(77); }, {"generate", first.root(), 77}},
        {[h] { return h->draw_routine(); }, {"plot", first.root(), 0}},
        {[h] { return h->kill_routine(); }, {"kill", first.root(), 0}},
    };
    for (const auto& [call, expected] : cases) {
        EXPECT_EQ(call(), 0) << expected.operation;
        // Calling back() on an empty list is undefined, so the test stops here if the routine
        // reached no host operation.
        ASSERT_FALSE(host.element_list_calls().empty());
        const ElementListCall& made = host.element_list_calls().back();
        EXPECT_EQ(made.operation, expected.operation);
        EXPECT_EQ(made.root, expected.root) << expected.operation;
        EXPECT_EQ(made.argument, expected.argument) << expected.operation;
    }
    // Seven calls for seven routines: each one makes exactly one host call, and the two installs
    // above add none to this list.
    EXPECT_EQ(host.element_list_calls().size(), 7u);
}

TEST_F(JetGauges, SharedUpdateThroughTheLastMeterRefreshesTheSpeedIndicator) {
    auto& first = install("ITE_2");
    auto& meter = install("RTMS_4");
    host.aircraft().set(token::engine_1_speed_pct, 50);
    // Called directly instead of through a frame, so that whatever is refreshed afterwards can
    // only come from this one routine. At 50 percent the needle belongs at 156.6 - 43.2 = 113.4
    // degrees.
    meter.header()->update_routine();
    EXPECT_TRUE(first.element_with_bitmap(4373).refreshed);
    EXPECT_NEAR(first.element_with_bitmap(4373).needle_angle, 50 * 3.132 - 43.2, 1e-9);
    // Element 0 is the head of the meter's own chain; it stays untouched although the call went
    // through the meter's header.
    EXPECT_FALSE(meter.element(0).refreshed);
}

// The token drives the needle named by needle_bitmap; other_needle_bitmap names the one that must
// not move. The reading is in the token's own unit and the angle in degrees.
struct NeedleCase {
    const char* gauge;
    std::uint32_t token;
    std::uint32_t needle_bitmap;
    std::uint32_t other_needle_bitmap;
    double reading;
    double angle;
};

class TwoPointerGauges : public JetGauges, public ::testing::WithParamInterface<NeedleCase> {};

// Each needle follows its own engine and nothing stops it at the scale's
// ends; the gauge's other needle stays where its own engine puts it.
TEST_P(TwoPointerGauges, NeedleFollowsItsOwnEngineWithoutStops) {
    const NeedleCase& c = GetParam();
    auto& gauge = install(c.gauge);
    // This first frame gives both needles an angle from their starting values; without it there
    // would be no drawn position to compare the other needle with.
    host.frame();
    const double other_before = gauge.element_with_bitmap(c.other_needle_bitmap).needle_angle;
    host.aircraft().set(c.token, c.reading);
    host.frame();
    EXPECT_NEAR(gauge.element_with_bitmap(c.needle_bitmap).needle_angle, c.angle, 1e-9);
    // Compared exactly, since the same input put through the same calculation gives the same
    // double.
    EXPECT_EQ(gauge.element_with_bitmap(c.other_needle_bitmap).needle_angle, other_before);
}

// The angle is 3.132 x percent - 43.2, so 100 gives 313.2 - 43.2 = 270. The readings of -10 and
// 120 lie beyond the ends and must continue along the same line, to -74.52 and 332.64.
INSTANTIATE_TEST_SUITE_P(Speed, TwoPointerGauges,
                         ::testing::Values(NeedleCase{"ITE_2", token::engine_1_speed_pct, 4373, 4368, 0, -43.2},
                                           NeedleCase{"ITE_2", token::engine_2_speed_pct, 4368, 4373, 100, 270},
                                           NeedleCase{"ITE_2_2", token::engine_3_speed_pct, 4389, 4384, 120, 332.64},
                                           NeedleCase{"ITE_2_2", token::engine_4_speed_pct, 4384, 4389, -10, -74.52}));

// The angle is 125 + 250 x lever: 0.5 gives 250, and the negative lever of -0.2 still moves the
// needle back to 75.
INSTANTIATE_TEST_SUITE_P(Lever, TwoPointerGauges,
                         ::testing::Values(NeedleCase{"UPRT_2_12", token::engine_1_lever, 4421, 4416, 0, 125},
                                           NeedleCase{"UPRT_2_12", token::engine_2_lever, 4416, 4421, 1, 375},
                                           NeedleCase{"UPRT_2_34", token::engine_3_lever, 4437, 4432, -0.2, 75},
                                           NeedleCase{"UPRT_2_34", token::engine_4_lever, 4432, 4437, 0.5, 250}));

TEST_F(JetGauges, LeverGaugesDrawTheirCapOverTheNeedles) {
    auto& gauge = install("UPRT_2_34");
    host.frame();
    // The count is asserted before indexing. Drawing follows the chain, so index 4 comes after the
    // needles at 2 and 3 and covers their hubs.
    ASSERT_EQ(gauge.elements().size(), 5u);
    EXPECT_EQ(gauge.element(4).shown_bitmap(), 4448u);
    EXPECT_EQ(gauge.element(4).element->position.x, 81);
    EXPECT_EQ(gauge.element(1).shown_bitmap(), 4405u);
}

// Inverts the gauge's conversion, rankine x 0.556 - 273. The rounded constants are needed: with
// 5/9 and 273.15 a reading meant as 650 would come back almost one degree off, far outside the
// 1e-9 tolerance.
double rankine_for_celsius(double celsius) { return (celsius + 273) / 0.556; }

// Angle of a dial point about the needle's pivot (112, 110).
double dial_angle(double x, double y) { return std::atan2(y - 110, x - 112) * degrees_per_radian; }

TEST_F(JetGauges, GasTemperatureStaysBetween180And1100) {
    auto& gauge = install("ITG_1_Eng1");
    const std::pair<double, double> cases[] = {
        {0, 180},  // -273 C: a token variable of zero
        {rankine_for_celsius(179.9), 180},
        {rankine_for_celsius(180), 180},
        {rankine_for_celsius(650), 650},
        {rankine_for_celsius(1100), 1100},
        {rankine_for_celsius(1400), 1100},
    };
    for (const auto& [rankine, celsius] : cases) {
        host.aircraft().set(token::engine_1_gas_temp_rankine, rankine);
        host.frame();
        // This reads the value handed to the host and not the angle, which shows that the limits
        // act before the dial scale is applied.
        EXPECT_NEAR(gauge.element_with_bitmap(4560).value, celsius, 1e-9) << rankine;
    }
}

TEST_F(JetGauges, GasTemperatureNeedlePointsAtTheDialMarks) {
    auto& gauge = install("ITG_1_Eng1");
    // These coordinates are the 0, 200 and 1100 entries of the dial table that
    // gauge_records_test.cpp checks, so both places must change together. With y growing
    // downwards, larger angles run clockwise: about 103 degrees at 0 and 154.5 at 200.
    const double at_0 = dial_angle(91, 201);
    const double at_200 = dial_angle(28, 150);
    // The scale runs clockwise from the bottom, over the top, to the right.
    const double at_1100 = dial_angle(196, 150) + 360;
    const std::pair<double, double> cases[] = {
        {180, at_0 + (at_200 - at_0) * 0.9},  // the cold needle rests short of the 200 mark
        {200, at_200},
        {1100, at_1100},
    };
    for (const auto& [celsius, angle] : cases) {
        host.aircraft().set(token::engine_1_gas_temp_rankine, rankine_for_celsius(celsius));
        host.frame();
        EXPECT_NEAR(gauge.element_with_bitmap(4560).needle_angle, angle, 1e-6) << celsius;
    }
}

// Every gauge but the fuel flow meters and the gear indicator is a pure
// display: its mouse list is the parent area alone.
TEST_F(JetGauges, DisplaysIgnoreClicks) {
    for (const std::string& name : linkage_order) {
        if (is_fuel_flow_meter(name) || name == "GearInd") continue;
        SCOPED_TRACE(name);
        auto& gauge = install(name);
        const auto areas = gauge.mouse_areas();
        ASSERT_EQ(areas.size(), 2u);
        EXPECT_EQ(areas[0].record->rect_type, MOUSE_RECT_PARENT);
        EXPECT_EQ(areas[0].record->mouse_flags, 0u);
        EXPECT_EQ(areas[0].record->cursor, CURSOR_NONE);
        EXPECT_EQ(areas[0].record->help_id, 0u);
        // No area takes the click, so there is no result at all, unlike the 1 that a click on a
        // fuel flow meter's arrow returns.
        EXPECT_EQ(host.click(gauge, 100, 100), std::nullopt);
        EXPECT_EQ(host.tooltip(gauge), std::nullopt);
    }
}

// No element of the module is failed by the simulator's failures, and no
// needle is slowed by the host.
TEST_F(JetGauges, ElementsCarryNoFailuresAndNoNeedleRateLimit) {
    for (GAUGEHDR* g : module.gauges()) {
        SCOPED_TRACE(g->gauge_name);
        // Built straight from the header and never run through a frame, since only the static
        // records are read here.
        GaugeInstance instance(module, g, 0);
        for (std::size_t i = 0; i < instance.elements().size(); ++i) {
            const ElementState& s = instance.element(i);
            EXPECT_EQ(s.element->failure_records, nullptr) << s.bitmap();
            // A chain: each element is one deeper than the one before.
            EXPECT_EQ(s.depth, static_cast<int>(i)) << s.bitmap();
            // The kind decides which record type lies behind the element pointer, so the cast
            // below is valid only after this check.
            if (s.kind() == ELEMENT_NEEDLE) {
                EXPECT_EQ(reinterpret_cast<const ELEMENT_NEEDLE_RECORD*>(s.element)->max_degrees_per_tick, 0u);
            }
        }
    }
}

}  // namespace
}  // namespace bench::testing
