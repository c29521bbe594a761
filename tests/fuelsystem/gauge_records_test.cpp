// What the simulator reads from every gauge of the fuel system that no
// value shows: each element's kind, picture, place, pivot, drawing flags,
// travel limit, icon frames and switching mode, whether a callback drives
// it, in drawing order; and the dial points of the quantity indicator's two
// needles, one by one.
#include <map>
#include <tuple>
#include <vector>

#include "fuel_system_test.h"
#include "records_check.h"

namespace bench::testing {
namespace {

class GaugeRecords : public FuelSystemTest {};

constexpr std::uint32_t S = ELEMENT_STATIC_IMAGE, N = ELEMENT_NEEDLE, I = ELEMENT_ICON, T = ELEMENT_STRING;

struct Row : ElementRow {
    std::uint32_t pictures;  // icons: frames; 0 for the other kinds
    std::uint32_t switching; // icons: switching mode handed to the host
    std::uint32_t travel;    // needles: largest step per update
    bool callback;           // an update callback drives the element
};

const std::map<std::string, std::vector<Row>> gauge_rows = {
    {"SKES-2027",
     {{{S, 4128, {0, 0}, {0, 0}, 0x1}, 0, 0, 0, false},
      {{I, 4130, {0, 0}, {0, 0}, 0x4003}, 1, 0, 0, false},
      {{N, 4132, {150, 182}, {0, 7}, 0x4083}, 0, 0, 6, true},
      {{N, 4132, {150, 182}, {0, 7}, 0x4083}, 0, 0, 6, true},
      {{I, 4134, {106, 138}, {0, 0}, 0x3}, 1, 0, 0, false}}},
    {"AZS-SKES-2027",
     {{{S, 4112, {0, 0}, {0, 0}, 0x3}, 0, 0, 0, false}, {{I, 4114, {0, 0}, {0, 0}, 0x3}, 2, 0, 0, true}}},
    {"Kran-SKES-2027",
     {{{S, 4144, {0, 0}, {0, 0}, 0x3}, 0, 0, 0, false},
      {{I, 4146, {0, 0}, {0, 0}, 0x4003}, 1, 0, 0, false},
      {{I, 4148, {0, 0}, {0, 0}, 0x3}, 6, 3, 0, true},
      {{I, 4161, {0, 0}, {0, 0}, 0x4003}, 6, 3, 0, true}}},
    {"Tablo-300L",
     {{{S, 4176, {0, 0}, {0, 0}, 0x3}, 0, 0, 0, false}, {{I, 4178, {50, 14}, {0, 0}, 0x7}, 1, 0, 0, true}}},
    {"Tablo-FuelPump",
     {{{S, 4192, {0, 0}, {0, 0}, 0x3}, 0, 0, 0, false},
      {{I, 4194, {45, 12}, {0, 0}, 0x7}, 1, 0, 0, true},
      {{I, 4196, {178, 12}, {0, 0}, 0x7}, 1, 0, 0, true},
      {{I, 4198, {313, 12}, {0, 0}, 0x7}, 1, 0, 0, true}}},
    {"Switch_Center_Tank",
     {{{S, 4181, {0, 0}, {0, 0}, 0x3}, 0, 0, 0, false}, {{I, 4183, {0, 0}, {0, 0}, 0x3}, 2, 0, 0, true}}},
    {"Switch_Left_Tank",
     {{{S, 4181, {0, 0}, {0, 0}, 0x3}, 0, 0, 0, false}, {{I, 4183, {0, 0}, {0, 0}, 0x3}, 2, 0, 0, true}}},
    {"Switch_Right_Tank",
     {{{S, 4181, {0, 0}, {0, 0}, 0x3}, 0, 0, 0, false}, {{I, 4183, {0, 0}, {0, 0}, 0x3}, 2, 0, 0, true}}},
    {"Show_Var",
     {{{S, 12288, {0, 0}, {0, 0}, 0x1}, 0, 0, 0, false},
      {{T, 0xFFFFFFFF, {1, 1}, {0, 0}, 0x7}, 0, 0, 0, true},
      {{T, 0xFFFFFFFF, {1, 1}, {0, 0}, 0x7}, 0, 0, 0, true},
      {{T, 0xFFFFFFFF, {1, 1}, {0, 0}, 0x7}, 0, 0, 0, true}}},
};

TEST_F(GaugeRecords, EveryElementIsDrawnWhereAndAsItsInstrumentNeeds) {
    expect_elements(module, gauge_rows, [](GAUGEHDR* g, std::size_t i, const ElementState& s, const Row& row) {
        expect_chained(s, i);
        EXPECT_EQ(s.element->failure_records, nullptr);
        EXPECT_EQ(s.element->gauge_header, g);
        if (s.kind() == ELEMENT_NEEDLE) {
            const auto* needle = record_of<ELEMENT_NEEDLE_RECORD>(s);
            EXPECT_EQ(needle->source_var.id, 0u);
            EXPECT_EQ(needle->max_degrees_per_tick, row.travel);
            EXPECT_EQ(needle->update_cb != nullptr, row.callback);
        }
        if (s.kind() == ELEMENT_ICON) {
            const auto* icon = record_of<ELEMENT_ICON_RECORD>(s);
            EXPECT_EQ(icon->source_var.id, 0u);
            expect_icon_frames(s, row.pictures, row.switching);
            EXPECT_EQ(icon->update_cb != nullptr, row.callback);
        }
        if (s.kind() == ELEMENT_STRING) {
            const auto* line = record_of<ELEMENT_STRING_RECORD>(s);
            for (const MODULE_VAR& v : line->source_var) EXPECT_EQ(v.id, 0u);
            EXPECT_EQ(line->update_cb != nullptr, row.callback);
        }
    });
}


// The total needle's dial has no 800 mark: 600 is followed by 1000.
const std::vector<DialPoint> total_dial = {
    {-10, 51, 197},   {0, 47, 182},     {200, 54, 141},   {400, 87, 94},    {600, 118, 82},
    {1000, 178, 80},  {1200, 201, 89},  {1400, 217, 99},  {1600, 229, 112}, {1800, 239, 128},
    {2000, 246, 142}, {2500, 250, 169}, {3000, 251, 182},
};

const std::vector<DialPoint> tank_dial = {
    {-10, 51, 197}, {0, 47, 182},  {100, 53, 151}, {200, 76, 108}, {300, 100, 90},  {400, 124, 81},
    {500, 146, 77}, {600, 170, 79}, {700, 189, 85}, {800, 205, 93}, {900, 215, 100}, {1000, 226, 110},
};

TEST_F(GaugeRecords, EachNeedleTipStandsOnEveryPointOfItsDial) {
    GaugeInstance& skes = install("SKES-2027");
    const std::pair<std::size_t, const std::vector<DialPoint>*> needles[] = {
        {total_needle, &total_dial}, {tank_needle, &tank_dial}};
    for (const auto& [element, dial] : needles) {
        SCOPED_TRACE(element == total_needle ? "total needle" : "tank needle");
        const auto* needle = reinterpret_cast<const ELEMENT_NEEDLE_RECORD*>(skes.element(element).element);
        expect_dial_points(needle, *dial);
    }

    // And the host puts the tip there: the total of the three tanks on the
    // total needle, the feed tank alone on the tank needle.
    set_supply(28);
    set_breaker(true);
    for (const auto& [selector, element, dial] :
         {std::tuple{1, total_needle, &total_dial}, std::tuple{5, tank_needle, &tank_dial}}) {
        set_selector(selector);
        for (const DialPoint& p : *dial) {
            SCOPED_TRACE(::testing::Message() << "selector " << selector << ", " << p.value << " litres");
            if (selector == 1) set_tanks_litres(p.value / 2, p.value / 4, p.value / 4);
            else set_tanks_litres(p.value, 0, 0);
            host.frame(60);
            EXPECT_NEAR(normalised_deg(skes.element(element).needle_angle), direction_deg(150, 182, p.x, p.y), 1e-6);
        }
    }
}

}  // namespace
}  // namespace bench::testing
