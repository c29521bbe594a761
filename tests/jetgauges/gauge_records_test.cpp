// What the host reads from every element of the module: kind, picture,
// place, pivot, drawing flags, source variable and whether a callback
// drives it, in drawing order; and the scales, ranges and calibration
// points the host applies to the callbacks' values.
#include <map>

#include "jetgauges_test.h"
#include "records_check.h"

namespace bench::testing {
namespace {

// Compares the records of freshly built gauges with hand-written tables; no frame is run, so only
// static data counts. The broad test walks gauge_rows for the properties that elements have in
// common, and the later tests look into sprites, drums and the gas temperature needle, whose
// records hold more than a row can express. A change to an element usually means changing its row
// and, for those three kinds, the matching test as well. The one-letter constants keep the rows
// narrow enough to read as a table.
constexpr std::uint32_t S = ELEMENT_STATIC_IMAGE, N = ELEMENT_NEEDLE, I = ELEMENT_ICON,
                        M = ELEMENT_MOVING_IMAGE, P = ELEMENT_SPRITE;

// Extends the common row, so an initializer has nested braces: the inner group holds kind, bitmap,
// position, pivot and flags, and source and callback follow it.
struct Row : ElementRow {
    std::uint32_t source;  // a sprite's horizontal source; 0 for none
    bool callback;         // any update callback
};

// The four meters differ only in the token behind the flow needle. The drums have source 0 because
// their callbacks supply the counter instead of an aircraft variable. From left to right they are
// 4704 at x 83, 4693 at 111 and 4688 at 139, the reverse of their drawing order.
std::vector<Row> fuel_flow_meter(std::uint32_t flow_token) {
    return {
        {{S, 4672, {0, 0}, {0, 0}, 0x3}, 0, false},
        {{I, 4677, {0, 0}, {0, 0}, 0x4003}, 0, false},
        {{M, 4688, {139, 154}, {0, 0}, 0x4003}, 0, true},
        {{M, 4693, {111, 154}, {0, 0}, 0x4003}, 0, true},
        {{M, 4704, {83, 154}, {0, 0}, 0x4003}, 0, true},
        {{N, 4709, {125, 121}, {7, 6}, 0x4083}, flow_token, true},
    };
}

// Rows stand in drawing order, later ones on top, so in the two-pointer gauges the lower-numbered
// engine's needle covers the other. Some bitmaps occur twice or more within a gauge, such as 4752
// in "EMI_3R_Eng1" and 4837 in "GearInd"; there only the place in the list tells the elements
// apart, so rows must not be reordered.
const std::map<std::string, std::vector<Row>> gauge_rows = {
    {"ITE_2",
     {{{S, 4352, {0, 0}, {0, 0}, 0x3}, 0, false},
      {{I, 4357, {0, 0}, {0, 0}, 0x4003}, 0, false},
      {{N, 4368, {99, 99}, {36, 6}, 0x4083}, token::engine_2_speed_pct, true},
      {{N, 4373, {99, 99}, {36, 6}, 0x4083}, token::engine_1_speed_pct, true}}},
    {"ITE_2_2",
     {{{S, 4352, {0, 0}, {0, 0}, 0x3}, 0, false},
      {{I, 4357, {0, 0}, {0, 0}, 0x4003}, 0, false},
      {{N, 4384, {99, 99}, {36, 6}, 0x4083}, token::engine_4_speed_pct, true},
      {{N, 4389, {99, 99}, {36, 6}, 0x4083}, token::engine_3_speed_pct, true}}},
    {"UPRT_2_12",
     {{{S, 4352, {0, 0}, {0, 0}, 0x3}, 0, false},
      {{I, 4405, {0, 0}, {0, 0}, 0x4003}, 0, false},
      {{N, 4416, {99, 99}, {36, 6}, 0x4083}, token::engine_2_lever, true},
      {{N, 4421, {99, 99}, {36, 6}, 0x4083}, token::engine_1_lever, true},
      {{I, 4448, {81, 81}, {0, 0}, 0x3}, 0, false}}},
    {"UPRT_2_34",
     {{{S, 4352, {0, 0}, {0, 0}, 0x3}, 0, false},
      {{I, 4405, {0, 0}, {0, 0}, 0x4003}, 0, false},
      {{N, 4432, {99, 99}, {36, 6}, 0x4083}, token::engine_4_lever, true},
      {{N, 4437, {99, 99}, {36, 6}, 0x4083}, token::engine_3_lever, true},
      {{I, 4448, {81, 81}, {0, 0}, 0x3}, 0, false}}},
    {"ITG_1_Eng1",
     {{{S, 4544, {0, 0}, {0, 0}, 0x3}, 0, false},
      {{I, 4549, {0, 0}, {0, 0}, 0x4003}, 0, false},
      {{N, 4560, {112, 110}, {0, 5}, 0x4083}, token::engine_1_gas_temp_rankine, true},
      {{I, 4565, {0, 0}, {0, 0}, 0x3}, 0, false}}},
    {"AUASP_Pelmo",
     {{{S, 4464, {0, 0}, {0, 0}, 0x3}, 0, false},
      {{I, 4469, {0, 0}, {0, 0}, 0x4003}, 0, false},
      {{P, 4480, {0, 0}, {116, 116}, 0x4083}, 0, true},
      {{N, 4485, {116, 116}, {9, 9}, 0x4083}, token::angle_of_attack_rad, true},
      {{I, 4496, {0, 0}, {0, 0}, 0x3}, 0, false},
      {{I, 4517, {0, 0}, {0, 0}, 0x4003}, 0, false},
      {{N, 4533, {116, 116}, {9, 9}, 0x4083}, token::load_factor_g620, true},
      {{I, 4528, {1, 190}, {0, 0}, 0x7}, 0, true}}},
    {"EUP_R",
     {{{S, 4576, {0, 0}, {0, 0}, 0x3}, 0, false},
      {{I, 4581, {0, 0}, {0, 0}, 0x4003}, 0, false},
      {{I, 4613, {0, 0}, {0, 0}, 0x4003}, 0, false},
      {{P, 4592, {40, 110}, {115, 32}, 0x83}, token::sideslip_deg10, true},
      {{I, 4624, {99, 125}, {0, 0}, 0x3}, 0, false},
      {{N, 4640, {116, 180}, {12, 13}, 0x4083}, token::turn_rate, true}}},
    {"RTMS_1", fuel_flow_meter(token::engine_1_fuel_flow_pph)},
    {"RTMS_2", fuel_flow_meter(token::engine_2_fuel_flow_pph)},
    {"RTMS_3", fuel_flow_meter(token::engine_3_fuel_flow_pph)},
    {"RTMS_4", fuel_flow_meter(token::engine_4_fuel_flow_pph)},
    {"EMI_3R_Eng1",
     {{{S, 4736, {0, 0}, {0, 0}, 0x3}, 0, false},
      {{I, 4741, {0, 0}, {0, 0}, 0x4003}, 0, false},
      {{N, 4752, {53, 136}, {0, 3}, 0x4083}, token::engine_1_oil_pressure_kgf2048, true},
      {{N, 4752, {159, 136}, {0, 3}, 0x4083}, token::engine_1_oil_temp_rankine, true},
      {{I, 4757, {0, 0}, {0, 0}, 0x3}, 0, false},
      {{I, 4768, {0, 0}, {0, 0}, 0x4003}, 0, false},
      {{N, 4773, {106, 89}, {21, 6}, 0x4083}, token::engine_1_fuel_pressure_kgf2048, true}}},
    {"GearInd",
     {{{S, 4800, {0, 0}, {0, 0}, 0x3}, 0, false},
      {{I, 4805, {0, 0}, {0, 0}, 0x4003}, 0, false},
      {{I, 4837, {59, 54}, {0, 0}, 0x7}, token::gear_left_position_frac16383, true},
      {{I, 4837, {85, 41}, {0, 0}, 0x7}, token::gear_centre_position_frac16383, true},
      {{I, 4837, {112, 54}, {0, 0}, 0x7}, token::gear_right_position_frac16383, true},
      {{I, 4853, {56, 29}, {0, 0}, 0x7}, 0, true},
      {{I, 4848, {85, 14}, {0, 0}, 0x7}, 0, true},
      {{I, 4853, {109, 29}, {0, 0}, 0x7}, 0, true},
      {{I, 4816, {11, 26}, {0, 0}, 0x7}, 0, true},
      {{I, 4821, {130, 26}, {0, 0}, 0x7}, 0, true},
      {{I, 4832, {130, 55}, {0, 0}, 0x7}, 0, true}}},
};

// A sprite's source is its horizontal one; a moving image's, its vertical one.
std::uint32_t source_of(const ElementState& s) { return bound_source(s, {.sprite_x = true, .strip_y = true}); }

TEST_F(JetGauges, EveryElementIsDrawnWhereAndAsItsInstrumentNeeds) {
    // The helper is given the table and calls back with each element and its row; the lambda adds
    // the checks on the two fields that Row brings in.
    expect_elements(module, gauge_rows, [](GAUGEHDR* g, std::size_t, const ElementState& s, const Row& row) {
        // For a sprite this covers the horizontal source alone, so the limit marker counts as 0.
        // The vertical and rotation sources are compared in SpritesCarryTheirSourcesAndScales.
        EXPECT_EQ(source_of(s), row.source);
        EXPECT_EQ(has_update_callback(s), row.callback);
        if (s.kind() == ELEMENT_ICON) {
            // One picture, handed to the host with switching mode 0.
            expect_icon_frames(s, 1, 0);
        }
        // The gas temperature needle is left out because it does have a table, checked point by
        // point at the end. Wrapping the literal in a std::string makes this compare text and not
        // pointers.
        if (s.kind() == ELEMENT_NEEDLE && g->gauge_name != std::string("ITG_1_Eng1")) {
            const auto* needle = record_of<ELEMENT_NEEDLE_RECORD>(s);
            EXPECT_EQ(needle->nonlinearity_table, nullptr);
            EXPECT_EQ(needle->nonlinearity_entries, 0u);
        }
    });
}

// Three values per property, in the order x, y, rotation. A source, a scale and a callback are
// independent of each other: the limit marker's rotation has a callback and a scale but no source.
struct SpriteAxes {
    const char* gauge;
    std::uint32_t bitmap;
    std::uint32_t x_source, y_source, rotation_source;
    double x_scale, y_scale, rotation_scale;
    bool x_callback, y_callback, rotation_callback;
};

// The limit marker turns by its callback alone; the turn indicator's ball
// shifts and tilts with the sideslip.
TEST_F(JetGauges, SpritesCarryTheirSourcesAndScales) {
    // The scale is applied to what the callback returns. With -1 on x, the ball's value of 15
    // becomes a shift of -15, and a y scale of 0 goes with a ball that never moves vertically.
    const SpriteAxes cases[] = {
        {"AUASP_Pelmo", 4480, 0, 0, 0, 0, 0, -1.0, false, false, true},
        {"EUP_R", 4592, token::sideslip_deg10, 0, token::sideslip_deg10, -1.0, 0, 1.0, true, false, true},
    };
    for (const SpriteAxes& c : cases) {
        SCOPED_TRACE(c.gauge);
        GaugeInstance instance(module, module.gauge(c.gauge), 0);
        // The cast relies on both bitmaps belonging to sprite elements, as their rows in
        // gauge_rows require.
        const auto* sprite = reinterpret_cast<const ELEMENT_SPRITE_RECORD*>(instance.element_with_bitmap(c.bitmap).element);
        EXPECT_EQ(sprite->x.source_var.id, c.x_source);
        EXPECT_EQ(sprite->y.source_var.id, c.y_source);
        EXPECT_EQ(sprite->rotation.source_var.id, c.rotation_source);
        EXPECT_EQ(sprite->x.scale, c.x_scale);
        EXPECT_EQ(sprite->y.scale, c.y_scale);
        EXPECT_EQ(sprite->rotation.scale, c.rotation_scale);
        EXPECT_EQ(sprite->texture_scale_x, 1.0f);
        EXPECT_EQ(sprite->texture_scale_y, 1.0f);
        // Only the presence of a callback is compared; what it returns is covered by the tests
        // that run frames.
        EXPECT_EQ(sprite->update_x != nullptr, c.x_callback);
        EXPECT_EQ(sprite->update_y != nullptr, c.y_callback);
        EXPECT_EQ(sprite->update_rotation != nullptr, c.rotation_callback);
    }
}

// Each drum travels its strip from 0 to 1000, vertically only.
TEST_F(JetGauges, DrumsTravelVerticallyOverOneTurn) {
    for (const char* name : {"RTMS_1", "RTMS_2", "RTMS_3", "RTMS_4"}) {
        SCOPED_TRACE(name);
        GaugeInstance instance(module, module.gauge(name), 0);
        // Tens, hundreds and thousands share one range, so a single set of checks serves the three
        // drums.
        for (std::uint32_t bitmap : {4688u, 4693u, 4704u}) {
            SCOPED_TRACE(bitmap);
            const auto* drum =
                reinterpret_cast<const ELEMENT_MOVING_IMAGE_RECORD*>(instance.element_with_bitmap(bitmap).element);
            EXPECT_EQ(drum->x.source_var.id, 0u);
            // Equal limits of 0 leave no horizontal travel, whatever the strip's width.
            EXPECT_EQ(drum->x.minimum, 0);
            EXPECT_EQ(drum->x.maximum, 0);
            EXPECT_EQ(drum->update_x, nullptr);
            EXPECT_EQ(drum->y.minimum, 0);
            // With 1000 for a full turn, one digit takes 100. A counter of 1235 kg therefore puts
            // the tens drum at 350, half-way between 3 and 4; another maximum would shift the
            // digits although the callback's value was right.
            EXPECT_EQ(drum->y.maximum, 1000);
            EXPECT_NE(drum->update_y, nullptr);
        }
    }
}

// The gas temperature scale, point by point, as the dial is painted.
TEST_F(JetGauges, GasTemperatureScaleHasItsSevenDialPoints) {
    GaugeInstance instance(module, module.gauge("ITG_1_Eng1"), 0);
    const auto* needle = reinterpret_cast<const ELEMENT_NEEDLE_RECORD*>(instance.element_with_bitmap(4560).element);
    // Each entry is a temperature in Celsius followed by the x and y of its mark on the dial
    // picture. The host turns the marks into angles about the pivot (112, 110) and interpolates
    // between neighbours, so 180 lies nine tenths of the way from the first angle to the second.
    // The steps are 200 degrees except the last, which is 100.
    const std::vector<DialPoint> points = {
        {0, 91, 201}, {200, 28, 150}, {400, 28, 70}, {600, 91, 19}, {800, 172, 39}, {1000, 205, 119}, {1100, 196, 150},
    };
    expect_dial_points(needle, points);
}

}  // namespace
}  // namespace bench::testing
