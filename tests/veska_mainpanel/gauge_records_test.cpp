// What the simulator reads from every gauge of the Veska main panel that
// no needle value shows: each element's kind, picture, place, pivot,
// drawing flags, source variable, travel limit, failure list, and icon
// frames and switching mode, in drawing order; and each gauge's mouse
// areas with their boxes, cursors and events.
#include <map>
#include <vector>

#include "records_check.h"
#include "veska_test.h"

namespace bench::testing {
namespace {

constexpr std::uint32_t S = ELEMENT_STATIC_IMAGE, N = ELEMENT_NEEDLE, T = ELEMENT_STRING, I = ELEMENT_ICON,
                        P = ELEMENT_SPRITE;
constexpr std::uint32_t no_bitmap = 0xFFFFFFFF;

struct Row : ElementRow {
    std::uint32_t source;   // a needle's or icon's source, a sprite's vertical one; 0 for none
    std::uint32_t travel;   // a needle's largest step per update; 0 unlimited
    bool attitude_failure;  // the attitude indicator's record, key 8 with action 0; else none
};

// Voltmeters and ammeters: face, needle, cover.
std::vector<Row> instrument(std::uint32_t face, std::uint32_t needle, PIXPOINT pivot, std::uint32_t cover) {
    return {{{S, face, {0, 0}, {0, 0}, 0x4003}, 0, 0, false},
            {{N, needle, pivot, {19, 19}, 0x4003}, 0, 0, false},
            {{S, cover, {0, 0}, {0, 0}, 0x4003}, 0, 0, false}};
}

// Plate, and the lever whose frames follow the plate's picture.
std::vector<Row> lever_switch(std::uint32_t plate) {
    return {{{S, plate, {0, 0}, {0, 0}, 0x4003}, 0, 0, false}, {{I, plate + 1, {0, 0}, {0, 0}, 0x4003}, 0, 0, false}};
}

const std::map<std::string, std::vector<Row>> gauge_rows = {
    {"Umjetni_Horizont_Mali",
     {{{S, 1000, {0, 0}, {0, 0}, 0x4003}, 0, 0, true},
      {{P, 1020, {0, 0}, {238, 255}, 0x4003}, token::pitch_deg, 0, true},
      {{S, 1030, {0, 0}, {0, 0}, 0x4003}, 0, 0, true},
      {{N, 1040, {239, 258}, {23, 0}, 0x4003}, token::bank_deg, 0, true},
      {{S, 1010, {0, 0}, {0, 0}, 0x4003}, 0, 0, true}}},
    {"Temperature",
     {{{S, 1050, {0, 0}, {0, 0}, 0x4003}, 0, 0, false},
      {{N, 1060, {139, 232}, {20, 105}, 0x4003}, 0, 0, false},
      {{N, 1070, {138, 350}, {12, 66}, 0x4003}, 0, 0, false},
      {{N, 1080, {372, 232}, {20, 105}, 0x4003}, 0, 0, false},
      {{N, 1090, {370, 350}, {12, 66}, 0x4003}, 0, 0, false}}},
    {"Kompas",
     {{{S, 1100, {0, 0}, {0, 0}, 0x4003}, 0, 0, false},
      {{I, 1111, {61, 382}, {0, 0}, 0x4003}, 0, 0, false},
      {{N, 1120, {190, 195}, {154, 154}, 0x4003}, 0, 0, false},
      {{N, 1153, {190, 195}, {133, 23}, 0x4003}, 0, 0, false},
      {{N, 1154, {190, 195}, {143, 17}, 0x4003}, 0, 0, false},
      {{S, 1130, {0, 0}, {0, 0}, 0x4003}, 0, 0, false},
      {{I, 1141, {10, 310}, {0, 0}, 0x4003}, 0, 0, false},
      {{I, 1151, {268, 314}, {0, 0}, 0x4003}, 0, 0, false}}},
    {"Panel_Radio-Kompasa",
     {{{S, 1160, {0, 0}, {0, 0}, 0x4003}, 0, 0, false},
      {{T, no_bitmap, {120, 300}, {0, 0}, 0x7}, 0, 0, false},
      {{T, no_bitmap, {120, 112}, {0, 0}, 0x7}, 0, 0, false}}},
    {"Voltmetar_Akumulatora", instrument(1170, 1180, {127, 127}, 1190)},
    {"Voltmetar_Generatora", instrument(1170, 1180, {127, 127}, 1190)},
    {"Ampermetar_Akumulatora", instrument(1230, 1240, {128, 127}, 1250)},
    {"Ampermetar_Generatora_1", instrument(1260, 1270, {128, 127}, 1280)},
    {"Ampermetar_Generatora_2", instrument(1290, 1300, {128, 127}, 1310)},
    {"Electrical_Panel", {{{S, 1320, {0, 0}, {0, 0}, 0x4003}, 0, 0, false}}},
    {"Acumulator_Switch", lever_switch(1330)},
    {"Generator_1_Switch", lever_switch(1335)},
    {"Fuel",
     {{{S, 1340, {0, 0}, {0, 0}, 0x4003}, 0, 0, false},
      {{N, 1345, {262, 231}, {0, 8}, 0x4003}, 0, 9, false},
      {{S, 1350, {0, 0}, {0, 0}, 0x4003}, 0, 0, false}}},
    {"Kut_Snosa",
     {{{S, 1355, {0, 0}, {0, 0}, 0x4003}, 0, 0, false},
      {{N, 1360, {256, 256}, {0, 8}, 0x4003}, 0, 0, false},
      {{S, 1365, {0, 0}, {0, 0}, 0x4003}, 0, 0, false}}},
};

// A sprite's source is its vertical one; a string's, all three.
std::uint32_t source_of(const ElementState& s) { return bound_source(s, {.sprite_y = true, .text = true}); }

// No failure list, or one with nothing in it, leaves the element alone.
bool carries_no_failure(const FAILURE_RECORD* f) { return f == nullptr || f[0].key == 0; }

bool carries_attitude_failure(const FAILURE_RECORD* f) {
    return f != nullptr && f[0].key == 8 && f[0].action == FAIL_ACTION_NONE && f[0].reserved == 0 && f[1].key == 0;
}

TEST_F(VeskaPanel, EveryElementIsDrawnWhereAndAsItsInstrumentNeeds) {
    expect_elements(module, gauge_rows, [](GAUGEHDR*, std::size_t, const ElementState& s, const Row& row) {
        EXPECT_EQ(source_of(s), row.source);
        EXPECT_TRUE(row.attitude_failure ? carries_attitude_failure(s.element->failure_records)
                                         : carries_no_failure(s.element->failure_records));
        if (s.kind() == ELEMENT_NEEDLE) {
            EXPECT_EQ(record_of<ELEMENT_NEEDLE_RECORD>(s)->max_degrees_per_tick, row.travel);
        }
        if (s.kind() == ELEMENT_ICON) {
            // Knobs, label window and levers: two frames each, handed to
            // the host with switching mode 3.
            expect_icon_frames(s, 2, 3);
        }
        if (s.kind() == ELEMENT_SPRITE) {
            const auto* sprite = record_of<ELEMENT_SPRITE_RECORD>(s);
            EXPECT_EQ(sprite->texture_scale_x, 1.0f);
            EXPECT_EQ(sprite->texture_scale_y, 1.0f);
            EXPECT_EQ(sprite->x.source_var.id, 0u);
            EXPECT_EQ(sprite->rotation.source_var.id, token::bank_deg);
        }
    });
}

constexpr std::uint32_t click = MOUSE_LEFTSINGLE, drag = MOUSE_LEFTDRAG;
constexpr std::int32_t hand = CURSOR_HAND, right = CURSOR_RIGHTARROW, left = CURSOR_LEFTARROW;

const std::map<std::string, MouseList> gauge_mouse = {
    {"Umjetni_Horizont_Mali", {0xAB0D, true, {}}},
    {"Temperature", {0xAB1D, false, {}}},
    {"Kompas",
     {0, false,
      {{{10, 310, 79, 94}, hand, click},
       {{268, 314, 81, 87}, hand, click},
       {{204, 451, 32, 55}, right, drag},
       {{172, 451, 32, 55}, left, drag}}}},
    {"Panel_Radio-Kompasa",
     {0, false,
      {{{112, 259, 93, 74}, right, click}, {{112, 333, 93, 74}, left, click},
       {{205, 259, 93, 74}, right, click}, {{205, 333, 93, 74}, left, click},
       {{298, 259, 93, 74}, right, click}, {{298, 333, 93, 74}, left, click},
       {{112, 66, 93, 77}, right, click},  {{112, 143, 93, 77}, left, click},
       {{205, 66, 93, 77}, right, click},  {{205, 143, 93, 77}, left, click},
       {{298, 66, 93, 77}, right, click},  {{298, 143, 93, 77}, left, click}}}},
    {"Voltmetar_Akumulatora", {0, true, {}}},
    {"Voltmetar_Generatora", {0, true, {}}},
    {"Ampermetar_Akumulatora", {0, true, {}}},
    {"Ampermetar_Generatora_1", {0, true, {}}},
    {"Ampermetar_Generatora_2", {0, true, {}}},
    {"Electrical_Panel", {0, true, {}}},
    {"Acumulator_Switch", {0, true, {{{0, 0, 80, 256}, hand, click}}}},
    {"Generator_1_Switch", {0, true, {{{0, 0, 80, 256}, hand, click}}}},
    {"Fuel", {0, true, {}}},
    {"Kut_Snosa", {0, true, {}}},
};

TEST_F(VeskaPanel, MouseAreasShowTheirCursorsOverTheirBoxes) {
    for_each_gauge_in(module, gauge_mouse,
                      [](GAUGEHDR* g, const MouseList& expected) { expect_mouse_areas(g, expected); });
}

}  // namespace
}  // namespace bench::testing
