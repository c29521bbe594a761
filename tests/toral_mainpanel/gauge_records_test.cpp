// What the simulator reads from every gauge of the Toral main panel that
// no needle value shows: each element's kind, picture, place, pivot,
// drawing flags, source variable, travel limit, failure list, and icon
// frames and switching mode, in drawing order; and each gauge's mouse
// areas with their boxes, cursors and events.
#include <map>
#include <vector>

#include "records_check.h"

namespace bench::testing {
namespace {

// Compares the records the module holds for each gauge with two tables keyed by gauge name, one
// for drawn elements and one for mouse areas. Shared helpers walk the module's gauges and pair
// them with their table entries. For elements, a callback adds the checks that depend on the kind:
// needle travel, icon frames and sprite axes. Failure lists are first reduced to a small enum, so
// that a row can name the expected list in one word.
class GaugeRecords : public ModuleTest {
protected:
    GaugeRecords() : ModuleTest("toral_mainpanel") {}
};

// Short names for the kind column of the rows below.
constexpr std::uint32_t S = ELEMENT_STATIC_IMAGE, N = ELEMENT_NEEDLE, I = ELEMENT_ICON, P = ELEMENT_SPRITE;

// The failure list an element points at.
enum class Failures { none, empty, attitude_8_none, instruments_6_freeze };

// The inner braces of a table row fill the ElementRow base; the three values after them fill
// source, travel and failures, in that order.
struct Row : ElementRow {
    std::uint32_t source;   // a needle's or icon's source, a sprite's vertical one; 0 for none
    // Compared for needles only, so rows of other kinds carry 0.
    std::uint32_t travel;   // a needle's largest step per update; 0 unlimited
    Failures failures;
};

// The last column of the rows: F8 is a record for key 8 whose action does nothing, F6 one for key
// 6 that freezes the element, and FE a list that ends at once.
constexpr Failures F0 = Failures::none, FE = Failures::empty, F8 = Failures::attitude_8_none,
                   F6 = Failures::instruments_6_freeze;

// The rows of a gauge are matched by position, so their order is the drawing order and must change
// with it. Clock uses picture 4805 twice, at different pivots, and only the position tells the two
// apart. Only pitch and bank appear as sources; a needle that moves by other means, such as
// Brzinomjer's 1800, has 0. Travel is 9 for the Fuel needle and 18 for Clock's hands, and
// unlimited elsewhere.
const std::map<std::string, std::vector<Row>> gauge_rows = {
    {"Instrumentalna_Tabla", {{{S, 1100, {0, 0}, {0, 0}, 0x4003}, 0, 0, F0}}},
    {"Panel_Startera", {{{S, 1150, {0, 0}, {0, 0}, 0x4003}, 0, 0, F0}}},
    {"Umjetni_Horizont",
     {{{S, 1200, {0, 0}, {0, 0}, 0x4003}, 0, 0, F8},
      {{P, 1300, {0, 0}, {260, 256}, 0x4003}, token::pitch_deg, 0, F8},
      {{N, 1400, {262, 225}, {12, 1}, 0x4003}, 0, 0, F8},
      {{N, 1500, {260, 256}, {135, 47}, 0x4003}, token::bank_deg, 0, F8},
      {{S, 1600, {0, 0}, {0, 0}, 0x4003}, 0, 0, F8}}},
    {"Brzinomjer",
     {{{S, 1700, {0, 0}, {0, 0}, 0x4003}, 0, 0, F6}, {{N, 1800, {125, 122}, {42, 8}, 0x4003}, 0, 0, F6}}},
    {"Variometar",
     {{{S, 1900, {0, 0}, {0, 0}, 0x4003}, 0, 0, F6}, {{N, 2000, {117, 113}, {42, 8}, 0x4003}, 0, 0, F6}}},
    {"Visinomjer",
     {{{S, 2100, {0, 0}, {0, 0}, 0x4003}, 0, 0, F0},
      {{N, 2500, {130, 122}, {100, 103}, 0x4003}, 0, 0, F0},
      {{S, 2200, {0, 0}, {0, 0}, 0x4003}, 0, 0, F0},
      {{N, 2300, {137, 128}, {32, 15}, 0x4003}, 0, 0, F0},
      {{N, 2400, {137, 128}, {45, 9}, 0x4003}, 0, 0, F0}}},
    {"Radio_Visinomjer",
     {{{S, 2600, {0, 0}, {0, 0}, 0x4003}, 0, 0, F0},
      {{N, 2700, {193, 176}, {22, 21}, 0x4003}, 0, 0, F0},
      {{S, 2800, {0, 0}, {0, 0}, 0x4003}, 0, 0, F0}}},
    {"Prekidac_Radio_Visinomjera",
     {{{S, 2900, {0, 0}, {0, 0}, 0x4003}, 0, 0, F0}, {{I, 2901, {0, 0}, {0, 0}, 0x4003}, 0, 0, F0}}},
    {"Brojac_Okretaja_Motora",
     {{{S, 3000, {0, 0}, {0, 0}, 0x4003}, 0, 0, FE},
      {{N, 3100, {113, 112}, {39, 8}, 0x4003}, 0, 0, FE},
      {{N, 3200, {113, 112}, {40, 8}, 0x4003}, 0, 0, FE}}},
    {"Brojac_Okretaja_Rotora",
     {{{S, 3300, {0, 0}, {0, 0}, 0x4003}, 0, 0, FE}, {{N, 3400, {113, 112}, {39, 8}, 0x4003}, 0, 0, FE}}},
    {"Prekidac_Odabira_Motora",
     {{{S, 3500, {0, 0}, {0, 0}, 0x4003}, 0, 0, F0}, {{I, 3600, {0, 0}, {0, 0}, 0x4003}, 0, 0, F0}}},
    {"Prekidac_Zapusk_Prokrut", {{{S, 3700, {0, 0}, {0, 0}, 0x4003}, 0, 0, F0}}},
    {"Prekidac_Startera_Motora",
     {{{S, 3800, {0, 0}, {0, 0}, 0x4003}, 0, 0, F0}, {{I, 3801, {0, 0}, {0, 0}, 0x4003}, 0, 0, F0}}},
    {"Napadni_Kut_Rotora",
     {{{S, 3900, {0, 0}, {0, 0}, 0x4003}, 0, 0, F0}, {{N, 4000, {130, 126}, {18, 16}, 0x4003}, 0, 0, F0}}},
    {"Indikator_Malih_Brzina",
     {{{S, 4100, {0, 0}, {0, 0}, 0x4003}, 0, 0, F0},
      {{N, 4400, {253, 257}, {7, 16}, 0x4003}, 0, 0, F0},
      {{P, 4200, {0, 0}, {272, 279}, 0x4003}, 0, 0, F0},
      {{P, 4210, {0, 0}, {272, 320}, 0x4003}, 0, 0, F0},
      {{P, 4220, {0, 0}, {244, 293}, 0x4003}, 0, 0, F0},
      {{P, 4230, {0, 0}, {301, 291}, 0x4003}, 0, 0, F0},
      {{S, 4300, {0, 0}, {0, 0}, 0x4003}, 0, 0, F0}}},
    {"Kutna_Brzina_Skretanja",
     {{{S, 4500, {0, 0}, {0, 0}, 0x4003}, 0, 0, F0},
      {{N, 4510, {256, 1}, {38, 1}, 0x4003}, 0, 0, F0},
      {{S, 4520, {0, 0}, {0, 0}, 0x4003}, 0, 0, F0},
      {{N, 4530, {256, 400}, {30, 32}, 0x4003}, 0, 0, F0}}},
    {"Kompas",
     {{{S, 4600, {0, 0}, {0, 0}, 0x4003}, 0, 0, F0},
      {{N, 4620, {273, 246}, {204, 201}, 0x4003}, 0, 0, F0},
      {{N, 4630, {273, 246}, {124, 30}, 0x4003}, 0, 0, F0},
      {{S, 4610, {0, 0}, {0, 0}, 0x4003}, 0, 0, F0}}},
    {"Fuel",
     {{{S, 4700, {0, 0}, {0, 0}, 0x4003}, 0, 0, F0}, {{N, 4710, {129, 144}, {0, 4}, 0x4003}, 0, 9, F0}}},
    {"Clock",
     {{{S, 4800, {0, 0}, {0, 0}, 0x4001}, 0, 0, F0},
      {{N, 4804, {197, 109}, {10, 48}, 0x4003}, 0, 18, F0},
      {{N, 4805, {197, 109}, {9, 63}, 0x4003}, 0, 18, F0},
      {{N, 4805, {198, 258}, {8, 57}, 0x4003}, 0, 18, F0},
      {{N, 4801, {199, 184}, {16, 125}, 0x4083}, 0, 18, F0},
      {{N, 4802, {199, 184}, {8, 152}, 0x4083}, 0, 18, F0},
      {{N, 4803, {199, 184}, {16, 148}, 0x4083}, 0, 18, F0}}},
};

// A sprite's source is its vertical one.
std::uint32_t source_of(const ElementState& s) { return bound_source(s, {.sprite_y = true}); }

// Reduces an element's failure list to the enum the rows use. A list with a different key or
// action gives neither F8 nor F6, so a row that expects one of those fails.
Failures failures_of(const ElementState& s) {
    const FAILURE_RECORD* f = s.element->failure_records;
    // A null pointer means the element has no list at all, which the tables keep apart from a list
    // that is present but empty.
    if (f == nullptr) return Failures::none;
    // Must come before the second record is read: a key of 0 ends the list, and nothing need
    // follow it.
    if (f[0].key == 0) return Failures::empty;
    if (f[1].key != 0 || f[0].reserved != 0) return Failures::none;  // never a second record here
    // Key and action must both match. The action decides what the flight instrument tests see:
    // failure 8 leaves the attitude gauge moving, while failure 6 holds the airspeed needle.
    if (f[0].key == 8 && f[0].action == FAIL_ACTION_NONE) return Failures::attitude_8_none;
    if (f[0].key == 6 && f[0].action == FAIL_ACTION_FREEZE) return Failures::instruments_6_freeze;
    return Failures::none;
}

TEST_F(GaugeRecords, EveryElementIsDrawnWhereAndAsItsInstrumentNeeds) {
    // The gauge header goes unused here; the index is needed only for the chain check.
    expect_elements(module, gauge_rows, [](GAUGEHDR*, std::size_t i, const ElementState& s, const Row& row) {
        expect_chained(s, i);
        EXPECT_EQ(source_of(s), row.source);
        // Compared inside EXPECT_TRUE, so a failure prints the expression and not the two enum
        // values.
        EXPECT_TRUE(failures_of(s) == row.failures);
        // The kind is tested before each record_of call, because the record type asked for must be
        // the one the element really has.
        if (s.kind() == ELEMENT_NEEDLE) {
            EXPECT_EQ(record_of<ELEMENT_NEEDLE_RECORD>(s)->max_degrees_per_tick, row.travel);
        }
        if (s.kind() == ELEMENT_ICON) {
            // Lever switches: two frames, handed to the host with switching mode 3.
            expect_icon_frames(s, 2, 3);
        }
        // Sprites here have no source for sideways movement or rotation and are drawn at scale 1.
        // The vertical source is already covered by the source comparison above.
        if (s.kind() == ELEMENT_SPRITE) {
            const auto* sprite = record_of<ELEMENT_SPRITE_RECORD>(s);
            EXPECT_EQ(sprite->texture_scale_x, 1.0f);
            EXPECT_EQ(sprite->texture_scale_y, 1.0f);
            EXPECT_EQ(sprite->x.source_var.id, 0u);
            EXPECT_EQ(sprite->rotation.source_var.id, 0u);
            EXPECT_EQ(sprite->rotation.scale, 0.0);
            // With no source, a scale of 0 and no callback, nothing is left to turn the sprite.
            EXPECT_EQ(sprite->update_rotation, nullptr);
        }
    });
}

// Each entry gives a help id, a flag and the mouse areas in order. The flag is true for gauges
// whose tooltip the other suites read, and false where they get none. A box is x, y, width and
// height: Visinomjer's {122, 256, 23, 42} covers x 122 to 144 and y 256 to 297 and meets its left
// neighbour, which ends at 121. Kompas takes drags instead of single clicks, which is why a click
// on its knob does nothing.
const std::map<std::string, MouseList> gauge_mouse = {
    {"Instrumentalna_Tabla", {0, false, {}}},
    {"Panel_Startera", {0, false, {}}},
    {"Umjetni_Horizont", {0xAB0D, true, {}}},
    {"Brzinomjer", {0, true, {}}},
    {"Variometar", {0, true, {}}},
    {"Visinomjer",
     {0, true,
      {{{122, 256, 23, 42}, CURSOR_RIGHTARROW, MOUSE_LEFTSINGLE},
       {{99, 256, 23, 42}, CURSOR_LEFTARROW, MOUSE_LEFTSINGLE}}}},
    {"Radio_Visinomjer", {0, true, {}}},
    {"Prekidac_Radio_Visinomjera", {0, true, {{{0, 0, 152, 256}, CURSOR_HAND, MOUSE_LEFTSINGLE}}}},
    {"Brojac_Okretaja_Motora", {0, false, {}}},
    {"Brojac_Okretaja_Rotora", {0, false, {}}},
    {"Prekidac_Odabira_Motora", {0, true, {{{0, 0, 128, 69}, CURSOR_HAND, MOUSE_LEFTSINGLE}}}},
    {"Prekidac_Zapusk_Prokrut", {0, false, {}}},
    {"Prekidac_Startera_Motora", {0, true, {{{0, 0, 128, 114}, CURSOR_HAND, MOUSE_LEFTSINGLE}}}},
    {"Napadni_Kut_Rotora", {0, false, {}}},
    {"Indikator_Malih_Brzina", {0, false, {}}},
    {"Kutna_Brzina_Skretanja", {0, false, {}}},
    {"Kompas",
     {0, false,
      {{{68, 324, 68, 146}, CURSOR_RIGHTARROW, MOUSE_LEFTDRAG},
       {{0, 324, 68, 146}, CURSOR_LEFTARROW, MOUSE_LEFTDRAG}}}},
    {"Fuel", {0, true, {}}},
    {"Clock", {0, false, {{{350, 233, 72, 85}, CURSOR_HAND, MOUSE_LEFTSINGLE}}}},
};

TEST_F(GaugeRecords, MouseAreasShowTheirCursorsOverTheirBoxes) {
    // Gauges without areas are listed too, with an empty list, so that they are compared like the
    // rest.
    for_each_gauge_in(module, gauge_mouse,
                      [](GAUGEHDR* g, const MouseList& expected) { expect_mouse_areas(g, expected); });
}

}  // namespace
}  // namespace bench::testing
