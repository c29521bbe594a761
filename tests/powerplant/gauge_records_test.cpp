// What the simulator reads from the power plant's records that no needle
// value or click shows: the gauges in Linkage order with their headers and
// shared lifecycle routines; each element's kind, picture, place, pivot,
// drawing flags, place in the tree, frames, travel limit, dial table and
// failure list, in drawing order; the supply text's box, colours and font;
// and every mouse area with its box, cursor and events.
#include <cstring>
#include <map>
#include <vector>

#include "powerplant_test.h"
#include "records_check.h"

namespace bench::testing {
namespace {

using GaugeRecords = Powerplant;

// Compares the gauges' static records, field by field, with tables written out by hand. gauge_rows
// and gauge_mouse are keyed by gauge name, and the shared helpers walk the module's gauges and
// hand each element or mouse area, with its expected row, to a lambda that checks the rest. Order
// inside a row list matters, because it is the drawing order or the order of the mouse areas,
// while the order of the gauges themselves is checked by the linkage test. Two tests go beyond the
// records and call the lifecycle routines and the start panel's callback.
constexpr std::uint32_t S = ELEMENT_STATIC_IMAGE, N = ELEMENT_NEEDLE, I = ELEMENT_ICON, T = ELEMENT_STRING;

// The dial table a needle points at.
enum class Dial { none, gas_temperature, rotor_pitch, revolutions };
// The failure list an element points at.
enum class Failures { none, instruments_20_zero };

// One expected element. The inner braces of a row fill the ElementRow base with kind, picture,
// position, pivot and flags; the members here follow in the order they are declared, so moving one
// shifts the meaning of every row below.
struct Row : ElementRow {
    int depth;              // 0 for the root
    std::uint32_t images;   // an icon's frames; 0 for the other kinds
    bool callback;          // an update callback drives it
    std::uint32_t travel;   // a needle's largest step per update
    Dial dial;
    Failures failures;
};

// Short names that keep each table row on one line.
constexpr Dial D0 = Dial::none, DG = Dial::gas_temperature, DP = Dial::rotor_pitch, DR = Dial::revolutions;
constexpr Failures F0 = Failures::none, F20 = Failures::instruments_20_zero;

// The breaker and switch plates: plate, lever, lit lever.
std::vector<Row> lever_plate(std::uint32_t plate_flags) {
    // Only the plate's own flags differ between gauges: "AZS_Zapusk" passes 0x1 and the other
    // plates 0x3. Each lever has two frames, 4129 and 4130 unlit, 4145 and 4146 lit.
    return {
        {{S, 4112, {0, 0}, {0, 0}, plate_flags}, 0, 0, false, 0, D0, F0},
        {{I, 4129, {0, 0}, {0, 0}, 0x3}, 1, 2, true, 0, D0, F0},
        {{I, 4145, {0, 0}, {0, 0}, 0x4003}, 2, 2, true, 0, D0, F0},
    };
}

std::vector<Row> gas_temperature_indicator() {
    // The needle is drawn between two single-frame icons that no callback drives, so 4352 comes
    // after it in drawing order. Its travel of 1 is the one degree an update that the engine
    // instrument tests measure.
    return {
        {{S, 4208, {0, 0}, {0, 0}, 0x1}, 0, 0, false, 0, D0, F0},
        {{I, 4224, {0, 0}, {0, 0}, 0x4003}, 1, 1, false, 0, D0, F0},
        {{N, 4240, {113, 113}, {0, 5}, 0x4083}, 2, 0, true, 1, DG, F0},
        {{I, 4352, {0, 0}, {0, 0}, 0x3}, 3, 1, false, 0, D0, F0},
    };
}

std::vector<Row> fire_valve() {
    // Both icons are full-size pictures placed at the origin, each with two frames and a callback,
    // so the gauge changes by switching frames and not by moving anything.
    return {
        {{S, 4704, {0, 0}, {0, 0}, 0x1}, 0, 0, false, 0, D0, F0},
        {{I, 4720, {0, 0}, {0, 0}, 0x3}, 1, 2, true, 0, D0, F0},
        {{I, 4736, {0, 0}, {0, 0}, 0x4003}, 2, 2, true, 0, D0, F0},
    };
}

// Rows stand in drawing order with their depth in the tree. In "ITE-2" the needle 4480 comes
// before 4464, each one level deeper than the last. Callers look gauges up by name, so the order
// of the entries here carries no meaning.
const std::map<std::string, std::vector<Row>> gauge_rows = {
    {"ITG-1K_L", gas_temperature_indicator()},
    {"ITG-1K_R", gas_temperature_indicator()},
    {"USHV-1K",
     {{{S, 4368, {0, 0}, {0, 0}, 0x1}, 0, 0, false, 0, D0, F0},
      {{I, 4384, {0, 0}, {0, 0}, 0x4003}, 1, 1, false, 0, D0, F0},
      {{N, 4400, {113, 113}, {51, 10}, 0x4083}, 2, 0, true, 6, DP, F20}}},
    {"AZS_USHV", lever_plate(0x3)},
    {"ITE-1",
     {{{S, 4416, {0, 0}, {0, 0}, 0x1}, 0, 0, false, 0, D0, F0},
      {{I, 4432, {0, 0}, {0, 0}, 0x4003}, 1, 1, false, 0, D0, F0},
      {{N, 4448, {113, 113}, {41, 12}, 0x4083}, 2, 0, true, 6, DR, F20}}},
    {"ITE-2",
     {{{S, 4416, {0, 0}, {0, 0}, 0x1}, 0, 0, false, 0, D0, F0},
      {{I, 4432, {0, 0}, {0, 0}, 0x4003}, 1, 1, false, 0, D0, F0},
      {{N, 4480, {113, 113}, {41, 12}, 0x4083}, 2, 0, true, 6, DR, F20},
      {{N, 4464, {113, 113}, {41, 12}, 0x4083}, 3, 0, true, 6, DR, F20}}},
    {"Show_Var",
     {{{S, 10640, {0, 0}, {0, 0}, 0x1}, 0, 0, false, 0, D0, F0},
      {{T, 0xFFFFFFFF, {1, 1}, {0, 0}, 0x7}, 1, 0, true, 0, D0, F0}}},
    {"AZS_Zapusk", lever_plate(0x1)},
    {"Fire_Kran1", fire_valve()},
    {"Fire_Kran2", fire_valve()},
    // The lit panel carries the five lights and levers side by side.
    {"Panel_Zapuska",
     {{{S, 4496, {0, 0}, {0, 0}, 0x1}, 0, 0, false, 0, D0, F0},
      {{I, 4608, {0, 0}, {0, 0}, 0x4003}, 1, 1, false, 0, D0, F0},
      {{I, 4624, {95, 201}, {0, 0}, 0x3}, 2, 1, true, 0, D0, F0},
      {{I, 4640, {177, 202}, {0, 0}, 0x3}, 2, 1, true, 0, D0, F0},
      {{I, 4656, {95, 74}, {0, 0}, 0x3}, 2, 1, true, 0, D0, F0},
      {{I, 4672, {79, 164}, {0, 0}, 0x3}, 2, 2, true, 0, D0, F0},
      {{I, 4688, {37, 190}, {0, 0}, 0x3}, 2, 2, true, 0, D0, F0}}},
    {"STOP_Kran",
     {{{S, 4752, {0, 0}, {0, 0}, 0x1}, 0, 0, false, 0, D0, F0},
      {{I, 4864, {0, 0}, {0, 0}, 0x3}, 1, 2, true, 0, D0, F0},
      {{I, 4880, {0, 0}, {0, 0}, 0x3}, 2, 2, true, 0, D0, F0}}},
    {"Battery_Switch", lever_plate(0x3)},
    {"Gen1_Switch", lever_plate(0x3)},
    {"Gen2_Switch", lever_plate(0x3)},
    {"AZS_KTA-5", lever_plate(0x3)},
};

TEST_F(GaugeRecords, SixteenGaugesInLinkageOrderWithTheirWidths) {
    // The declared width need not match the artwork: five lever plates say 49 although their
    // pictures are 46 pixels wide, and only "AZS_Zapusk" says 46.
    const std::vector<std::pair<std::string, std::uint32_t>> expected = {
        {"ITG-1K_L", 226},   {"ITG-1K_R", 226},      {"USHV-1K", 226},     {"AZS_USHV", 49},
        {"ITE-1", 226},      {"ITE-2", 226},         {"Show_Var", 120},    {"AZS_Zapusk", 46},
        {"Fire_Kran1", 97},  {"Fire_Kran2", 97},     {"Panel_Zapuska", 252}, {"STOP_Kran", 168},
        {"Battery_Switch", 49}, {"Gen1_Switch", 49}, {"Gen2_Switch", 49},  {"AZS_KTA-5", 49},
    };
    EXPECT_EQ(module.linkage()->module_version, 0x800u);
    std::vector<std::pair<std::string, std::uint32_t>> listed;
    const GAUGEHDR* first = module.gauges().front();
    for (GAUGEHDR* g : module.gauges()) {
        SCOPED_TRACE(g->gauge_name);
        listed.emplace_back(g->gauge_name, g->size_x_mm);
        EXPECT_EQ(g->gauge_header_version, 0x320u);
        EXPECT_EQ(g->size_y_mm, 0u);
        EXPECT_EQ(g->x_adjust, 0.0f);
        EXPECT_EQ(g->y_adjust, 0.0f);
        // Joining the fields with a bitwise OR gives zero only when each of them is zero, so one
        // check covers them together.
        EXPECT_EQ(g->position.x | g->position.y, 0);
        EXPECT_EQ(g->reserved1, nullptr);
        EXPECT_EQ(g->reserved2 | g->reserved3 | g->reserved4, 0u);
        EXPECT_EQ(g->user_data, 0u);
        // Only the start panel has work of its own on the host's services.
        EXPECT_EQ(g->gauge_callback != nullptr, std::string(g->gauge_name) == "Panel_Zapuska");
        // One set of routines, shared by every header.
        EXPECT_NE(g->query_routine, nullptr);
        EXPECT_EQ(g->query_routine, first->query_routine);
        EXPECT_EQ(g->install_routine, first->install_routine);
        EXPECT_EQ(g->initialize_routine, first->initialize_routine);
        EXPECT_EQ(g->update_routine, first->update_routine);
        EXPECT_EQ(g->generate_routine, first->generate_routine);
        EXPECT_EQ(g->draw_routine, first->draw_routine);
        EXPECT_EQ(g->kill_routine, first->kill_routine);
    }
    EXPECT_EQ(listed, expected);
}

TEST_F(GaugeRecords, LifecycleRoutinesActOnTheLeftGasTemperatureIndicatorWhicheverHeaderCarriesThem) {
    auto& first = install("ITG-1K_L");
    // The headers tried are the first, the eleventh and the last in linkage order. The left
    // indicator has to be installed beforehand, since it is the gauge the routines are expected to
    // act on.
    expect_lifecycle_acts_on(host, module, first, {"ITG-1K_L", "Panel_Zapuska", "AZS_KTA-5"});
}

// Services other than install and kill leave the sounds alone.
TEST_F(GaugeRecords, StartPanelCallbackActsOnlyOnInstallAndKill) {
    GAUGEHDR* g = module.gauge("Panel_Zapuska");
    // The list leaves out 2 and 12, the pre-install and pre-kill services, which are sent on their
    // own below. 99 and -1 stand for numbers outside the known services.
    for (std::int32_t service : {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 99, -1})
        g->gauge_callback(g, service, module.handle());
    // Ordinal 9 loads a sound and 7 starts one; 14 is the call that the kill service makes once
    // for each loaded sound.
    for (std::uint32_t ordinal : {9u, 7u, 14u}) EXPECT_EQ(fssound().call_count(ordinal), 0u) << ordinal;
    // Install is given the module handle and must load three sounds, the same number as the switch
    // sounds in the artwork test. Kill is given 0, so it has to manage with what install kept.
    g->gauge_callback(g, PANEL_SERVICE_PRE_INSTALL, module.handle());
    EXPECT_EQ(fssound().call_count(9), 3u);
    g->gauge_callback(g, PANEL_SERVICE_PRE_KILL, 0);
    EXPECT_EQ(fssound().call_count(14), 3u);
    // Equal call counts alone could hide a sound released twice and another left over; no handles
    // in use rules that out.
    EXPECT_EQ(fssound().handles_in_use(), 0u);
    EXPECT_TRUE(sent_keys().empty());
}

// Sorts an element's failure list into one of the kinds the rows can name. The expected list has
// two records: key 20 with the zero action, then an all-zero record that ends it. The second
// record is read only when the first one matches, so a shorter list is not read past its first
// record.
Failures failures_of(const ElementState& s) {
    const FAILURE_RECORD* f = s.element->failure_records;
    if (f == nullptr) return Failures::none;
    if (f[0].key == 20 && f[0].action == FAIL_ACTION_ZERO && f[0].reserved == 0 && f[1].key == 0 &&
        f[1].action == 0 && f[1].reserved == 0)
        return Failures::instruments_20_zero;
    return Failures::none;  // an empty or other list: never one here
}

// The dial tables, point by point as the dials are painted: value, x, y.
using DialPoints = std::vector<DialPoint>;
// Points are in dial picture pixels around the pivot (113, 113), and the values are not evenly
// spaced: the revolution dial goes from 20 to 40 to 60 and later from 90 to 95. The gas
// temperature table ends at 1100 although the gauge reads up to 1200. The engine instrument tests
// write some of these marks out again, such as 500 at (54, 34), so a change here has to be made
// there too.
const std::map<Dial, DialPoints> dial_points = {
    {Dial::gas_temperature,
     {{0, 28, 160}, {200, 24, 153}, {300, 18, 110}, {400, 24, 80}, {500, 54, 34}, {600, 72, 18},
      {700, 135, 18}, {800, 174, 38}, {900, 202, 78}, {1000, 208, 120}, {1100, 202, 154}}},
    {Dial::rotor_pitch,
     {{0.0, 20, 132}, {0.2, 29, 70}, {0.33, 56, 35}, {0.47, 76, 20}, {0.6, 131, 20}, {0.73, 169, 38},
      {0.87, 198, 71}, {1.0, 207, 131}}},
    {Dial::revolutions,
     {{0, 174, 52}, {10, 199, 94}, {20, 196, 142}, {40, 124, 200}, {60, 40, 163}, {70, 24, 119},
      {80, 33, 72}, {90, 66, 38}, {95, 88, 26}, {100, 113, 22}, {110, 158, 36}}},
};

// A needle without a dial must have neither a table nor an entry count. For the others, at()
// throws if a Dial value was added without its points.
void expect_dial(const ELEMENT_NEEDLE_RECORD* needle, Dial dial) {
    if (dial == Dial::none) {
        EXPECT_EQ(needle->nonlinearity_table, nullptr);
        EXPECT_EQ(needle->nonlinearity_entries, 0u);
        return;
    }
    expect_dial_points(needle, dial_points.at(dial));
}

TEST_F(GaugeRecords, EveryElementIsDrawnWhereAndAsItsInstrumentNeeds) {
    // The helper pairs elements with rows and the lambda checks the fields that Row adds. Needle
    // and icon records are read only after the kind is known, because record_of views the element
    // as the type it is told.
    expect_elements(module, gauge_rows, [](GAUGEHDR*, std::size_t, const ElementState& s, const Row& row) {
        EXPECT_EQ(s.depth, row.depth);
        EXPECT_EQ(has_update_callback(s), row.callback);
        EXPECT_TRUE(failures_of(s) == row.failures);
        // failures_of answers none both for a null pointer and for a list it does not recognise,
        // so these rows look at the pointer itself as well.
        if (row.failures == Failures::none) {
            EXPECT_EQ(s.element->failure_records, nullptr);
        }
        if (s.kind() == ELEMENT_NEEDLE) {
            const auto* needle = record_of<ELEMENT_NEEDLE_RECORD>(s);
            // With no source variable of its own, the needle gets its value from the update
            // callback that its row requires.
            EXPECT_EQ(needle->source_var.id, 0u);
            EXPECT_EQ(needle->max_degrees_per_tick, row.travel);
            expect_dial(needle, row.dial);
        }
        if (s.kind() == ELEMENT_ICON) {
            // Frames handed to the host with switching mode 0.
            EXPECT_EQ(record_of<ELEMENT_ICON_RECORD>(s)->source_var.id, 0u);
            expect_icon_frames(s, row.images, 0);
        }
    });
}

TEST_F(GaugeRecords, SupplyTextIsDrawnInItsWindowInGreenOnBlack) {
    GaugeInstance instance(module, module.gauge("Show_Var"), 0);
    // Element 1 is the text; element 0 is the background picture.
    const auto* text = reinterpret_cast<const ELEMENT_STRING_RECORD*>(instance.element(1).element);
    for (const MODULE_VAR& source : text->source_var) EXPECT_EQ(source.id, 0u);
    // The box starts at (1, 1) in a picture of 120 by 20, so 118 by 18 leaves a border of one
    // pixel on every side: 1 + 118 + 1 = 120.
    EXPECT_EQ(text->box_width, 118);
    EXPECT_EQ(text->box_height, 18);
    // The middle byte, 0xC4, is the largest, and it is the green one whether red or blue comes
    // first.
    EXPECT_EQ(text->fg_color, 0x8DC46Au);
    EXPECT_EQ(text->bg_color, 0x000000u);
    EXPECT_EQ(text->hilite_color, 0x5C5C5Cu);
    // The array takes its size from the record's field and the initialiser fills the rest with
    // zeros, so memcmp also catches stray bytes after the name, which a string compare would miss.
    char font[sizeof text->font_name] = "Courier New";
    EXPECT_EQ(std::memcmp(text->font_name, font, sizeof font), 0) << "the name, then zeros";
    EXPECT_EQ(text->font_weight, 400u);
    EXPECT_EQ(text->font_charset, 1u);
    // 0x24 is DT_SINGLELINE (0x20) with DT_VCENTER (0x04); left alignment is DT_LEFT, which is 0
    // and adds no bit.
    EXPECT_EQ(text->draw_text_flags, 0x24u) << "single line, left-aligned, centred vertically";
    EXPECT_EQ(text->max_string_length, 11u);
}

// Boxes are x, y, width and height. This one ends at row 113 of a picture 127 high, so a click on
// the bottom 14 rows falls outside it. It has to be defined before gauge_mouse, which copies it:
// objects in one source file are initialised from top to bottom.
const std::vector<ChildArea> lever_plate_area = {{{0, 0, 49, 113}, CURSOR_HAND, MOUSE_LEFTSINGLE}};

// The areas meet at row 60 without overlapping, the right-click one above and the left-click one
// below. The order matters, because the test compares each area's index.
const std::vector<ChildArea> fire_valve_areas = {
    {{0, 60, 97, 164}, CURSOR_HAND, MOUSE_LEFTSINGLE},
    {{0, 0, 97, 60}, CURSOR_UPARROW, MOUSE_RIGHTSINGLE},
};

// An empty list means that the gauge has no mouse area below the parent. In "Panel_Zapuska" two
// boxes of the left column share rows 219 and 220, as the first runs from 191 to 221 and the next
// starts at 219. Their centres, at rows 206 and 235, lie clear of that strip, so each click still
// has one answer.
const std::map<std::string, std::vector<ChildArea>> gauge_mouse = {
    {"ITG-1K_L", {}},
    {"ITG-1K_R", {}},
    {"USHV-1K", {}},
    {"AZS_USHV", lever_plate_area},
    {"ITE-1", {}},
    {"ITE-2", {}},
    {"Show_Var", {}},
    {"AZS_Zapusk", lever_plate_area},
    {"Fire_Kran1", fire_valve_areas},
    {"Fire_Kran2", fire_valve_areas},
    {"Panel_Zapuska",
     {{{96, 202, 55, 55}, CURSOR_HAND, MOUSE_LEFTSINGLE_REPEAT},
      {{178, 202, 55, 55}, CURSOR_HAND, MOUSE_LEFTSINGLE_REPEAT},
      {{80, 165, 30, 20}, CURSOR_HAND, MOUSE_LEFTSINGLE},
      {{140, 165, 30, 20}, CURSOR_HAND, MOUSE_LEFTSINGLE},
      {{112, 165, 28, 20}, CURSOR_HAND, MOUSE_LEFTSINGLE},
      {{36, 191, 22, 30}, CURSOR_HAND, MOUSE_LEFTSINGLE},
      {{36, 219, 22, 32}, CURSOR_HAND, MOUSE_LEFTSINGLE},
      {{36, 251, 22, 30}, CURSOR_HAND, MOUSE_LEFTSINGLE},
      {{180, 29, 67, 111}, CURSOR_HAND, MOUSE_LEFTSINGLE}}},
    {"STOP_Kran",
     {{{19, 41, 91, 56}, CURSOR_HAND, MOUSE_LEFTSINGLE},
      {{113, 50, 55, 50}, CURSOR_HAND, MOUSE_LEFTSINGLE},
      {{96, 0, 72, 17}, CURSOR_HAND, MOUSE_LEFTSINGLE}}},
    {"Battery_Switch", lever_plate_area},
    {"Gen1_Switch", lever_plate_area},
    {"Gen2_Switch", lever_plate_area},
    {"AZS_KTA-5", lever_plate_area},
};

// Each area is found at its own centre, and its handler answers 0 there.
TEST_F(GaugeRecords, MouseAreasShowTheirCursorsOverTheirBoxes) {
    for_each_gauge_in(module, gauge_mouse, [&](GAUGEHDR* g, const std::vector<ChildArea>& children) {
        auto& instance = install(g->gauge_name);
        // No tooltips anywhere in the power plant.
        expect_mouse_areas(g, {0, false, children}, [&](std::size_t i, const MOUSERECT&, const ChildArea& c) {
            // Integer halves keep the point inside the box: {96, 202, 55, 55} gives (123, 229).
            const int x = c.box.x + c.box.width / 2, y = c.box.y + c.box.height / 2;
            const std::optional<MouseArea> hit = host.hit(instance, x, y, c.events);
            // A miss leaves this lambda at once, before hit is dereferenced; the ASSERT returns
            // from the lambda and not from the test body.
            ASSERT_TRUE(hit.has_value());
            EXPECT_EQ(hit->index, i);
            // Only the fire valves' upper areas take the right button. The repeating left-click
            // areas are pressed with the left button like the rest.
            const MouseButton button = c.events == MOUSE_RIGHTSINGLE ? MouseButton::right : MouseButton::left;
            EXPECT_EQ(host.click(instance, x, y, button), 0);
        });
    });
}

}  // namespace
}  // namespace bench::testing
