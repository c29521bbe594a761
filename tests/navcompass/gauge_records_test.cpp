// What the simulator reads from every gauge of the navigation set that no
// needle value shows: each element's kind, picture, place, pivot, drawing
// flags, source variable, icon frames and failure list, in drawing order;
// the scales, ranges and travel limits the host applies to the callbacks'
// values; and each gauge's mouse areas with their boxes, cursors and
// events.
#include <map>
#include <vector>

#include "navcompass_test.h"
#include "records_check.h"

namespace bench::testing {
namespace {

// Holds hand-written tables of expected values and compares them with the static records of the
// loaded gauge module, one gauge at a time. Two maps keyed by gauge name drive the general checks,
// one for drawn elements and one for mouse areas; smaller case lists cover failure lists, sprites
// and moving images. Position carries meaning throughout: an element's place in its vector is its
// drawing order, and a mouse area's place gives its index in the gauge's record array. Most tests
// read the records without running a gauge; the icon test installs and refreshes each gauge first,
// and the last test calls the mouse handlers themselves.
constexpr std::uint32_t S = ELEMENT_STATIC_IMAGE, N = ELEMENT_NEEDLE, I = ELEMENT_ICON,
                        M = ELEMENT_MOVING_IMAGE, P = ELEMENT_SPRITE;

// The inner braces of each table entry fill the inherited part (kind, picture, place, pivot,
// flags) and the three values after them fill the fields below. In "GMK", picture 9285 is a sprite
// with pivot {75, 75} and flags 0x4083, followed by its heading source, 0 frames and a callback.
struct Row : ElementRow {
    // Independent of the callback: the "ADF" needles have a callback and no source, while the
    // "GMK" needles have both.
    std::uint32_t source;  // any source variable bound; 0 for none
    std::uint32_t frames;  // an icon's image count; 0 for the other kinds
    bool callback;         // any update callback
};

// Rows must stay in drawing order, because a picture number does not identify an element: "ADF"
// uses 13589 for two needles that differ only in place, and "PultGMK" uses 14112 for four icons.
// Inserting or moving a row also shifts the 1-based row numbers in the failure lists further down.
const std::map<std::string, std::vector<Row>> gauge_rows = {
    {"GMK",
     {{{S, 9280, {0, 0}, {0, 0}, 0x3}, 0, 0, false},
      {{P, 9285, {0, 0}, {75, 75}, 0x4083}, token::heading_deg, 0, true},
      {{I, 9312, {0, 0}, {0, 0}, 0x3}, 0, 1, false},
      {{I, 9317, {0, 0}, {0, 0}, 0x4083}, 0, 1, false},
      {{N, 9333, {75, 75}, {55, 9}, 0x4083}, token::magnetic_heading_deg, 0, true},
      {{N, 9360, {75, 75}, {54, 7}, 0x4083}, token::adf_bearing_deg, 0, true}}},
    {"GMK_Ext",
     {{{S, 13312, {0, 0}, {0, 0}, 0x3}, 0, 0, false},
      {{M, 13317, {0, 0}, {0, 0}, 0x4003}, 0, 0, true},
      {{M, 13333, {0, 0}, {0, 0}, 0x4003}, 0, 0, true},
      {{I, 13349, {0, 0}, {0, 0}, 0x3}, 0, 1, false},
      {{I, 13360, {0, 0}, {0, 0}, 0x4003}, 0, 1, false}}},
    {"ADF",
     {{{S, 13568, {0, 0}, {0, 0}, 0x3}, 0, 0, false},
      {{I, 13573, {95, 14}, {0, 0}, 0x4003}, 0, 1, false},
      {{N, 13589, {139, 189}, {56, 56}, 0x4083}, 0, 0, true},
      {{N, 13605, {139, 189}, {41, 41}, 0x4083}, 0, 0, true},
      {{N, 13589, {324, 189}, {56, 56}, 0x4083}, 0, 0, true},
      {{N, 13605, {324, 189}, {41, 41}, 0x4083}, 0, 0, true},
      {{N, 13621, {130, 55}, {0, 5}, 0x4083}, 0, 0, true},
      {{I, 13637, {0, 0}, {0, 0}, 0x3}, 0, 1, false},
      {{I, 13653, {0, 0}, {0, 0}, 0x4003}, 0, 1, false},
      {{N, 13680, {46, 189}, {16, 2}, 0x4083}, 0, 0, true},
      {{N, 13680, {231, 189}, {16, 2}, 0x4083}, 0, 0, true},
      {{N, 13696, {139, 189}, {39, 39}, 0x83}, 0, 0, true},
      {{N, 13696, {324, 189}, {39, 39}, 0x83}, 0, 0, true},
      {{N, 13712, {231, 64}, {23, 23}, 0x83}, 0, 0, true},
      {{I, 9882, {282, 21}, {0, 0}, 0x3}, 0, 3, true},
      {{I, 9893, {282, 21}, {0, 0}, 0x4003}, 0, 3, true},
      {{I, 8976, {16, 82}, {0, 0}, 0x3}, 0, 3, true},
      {{I, 9008, {16, 82}, {0, 0}, 0x4003}, 0, 3, true},
      {{I, 13669, {45, 131}, {0, 0}, 0x7}, 0, 1, true},
      {{I, 13669, {230, 131}, {0, 0}, 0x7}, 0, 1, true}}},
    {"AdfExtKey",
     {{{S, 9872, {0, 0}, {0, 0}, 0x3}, 0, 0, false},
      {{I, 9877, {0, 0}, {0, 0}, 0x4003}, 0, 1, false},
      {{I, 9882, {17, 7}, {0, 0}, 0x3}, 0, 3, true},
      {{I, 9893, {17, 7}, {0, 0}, 0x4003}, 0, 3, true}}},
    {"COM_1",
     {{{S, 13824, {0, 0}, {0, 0}, 0x3}, 0, 0, false},
      {{I, 13829, {77, 23}, {0, 0}, 0x4003}, 0, 1, false},
      {{M, 13840, {114, 6}, {0, 0}, 0x4003}, 0, 0, true},
      {{M, 13845, {105, 6}, {0, 0}, 0x4003}, 0, 0, true},
      {{M, 13856, {91, 6}, {0, 0}, 0x4003}, 0, 0, true},
      {{M, 13861, {81, 6}, {0, 0}, 0x4003}, 0, 0, true},
      {{I, 13904, {0, 0}, {0, 0}, 0x3}, 0, 1, false},
      {{I, 13920, {116, 57}, {0, 0}, 0x3}, 0, 2, true}}},
    {"PultGMK",
     {{{S, 14080, {0, 0}, {0, 0}, 0x3}, 0, 0, false},
      {{P, 14085, {82, 41}, {139, 98}, 0x4083}, 0, 0, true},
      {{I, 14096, {0, 0}, {0, 0}, 0x3}, 0, 1, false},
      {{I, 14101, {0, 0}, {0, 0}, 0x4003}, 0, 1, false},
      {{I, 14112, {37, 7}, {0, 0}, 0x3}, 0, 3, true},
      {{I, 14112, {36, 111}, {0, 0}, 0x3}, 0, 3, true},
      {{I, 14112, {201, 9}, {0, 0}, 0x3}, 0, 3, true},
      {{I, 14112, {202, 113}, {0, 0}, 0x3}, 0, 3, true},
      {{I, 14128, {126, 10}, {0, 0}, 0x7}, 0, 1, true}}},
};

// Any source bound on any axis.
std::uint32_t source_of(const ElementState& s) {
    // Every axis flag is switched on so that a source bound to a shift or a strip axis, where the
    // tables expect none, shows up as a mismatch with the row's 0.
    return bound_source(
        s, {.sprite_x = true, .sprite_y = true, .sprite_rotation = true, .strip_x = true, .strip_y = true});
}

// The older icon record carries its callback where the newer one does.
bool has_callback(const ElementState& s) { return has_update_callback<ELEMENT_ICON_2BC_RECORD>(s); }

class GaugeRecords : public NavcompassTest {};

TEST_F(GaugeRecords, EveryElementIsDrawnWhereAndAsItsInstrumentNeeds) {
    // The callback compares only what Row adds to its base; the inherited fields reach the helper
    // through the table itself.
    expect_elements(module, gauge_rows, [](GAUGEHDR*, std::size_t, const ElementState& s, const Row& row) {
        EXPECT_EQ(source_of(s), row.source);
        EXPECT_EQ(has_callback(s), row.callback);
        // Frames are compared for icons alone, so the 0 in the rows of other kinds just fills the
        // column.
        if (s.kind() == ELEMENT_ICON) {
            // The older icon record: frames, and switching mode 0.
            expect_icon_frames<ELEMENT_ICON_2BC_RECORD>(s, row.frames, 0);
        }
    });
}

// An icon without a callback always shows its one picture.
TEST_F(GaugeRecords, IconsWithoutACallbackShowTheirOnePicture) {
    for (GAUGEHDR* g : module.gauges()) {
        SCOPED_TRACE(g->gauge_name);
        auto& instance = install(g->gauge_name);
        // The picture index and the shown bitmap belong to the running element, not to its static
        // record, so they are read after a refresh.
        host.refresh(instance);
        for (const ElementState& s : instance.elements()) {
            // Leaves the icons whose picture no callback can choose, such as 9312 and 9317 in
            // "GMK".
            if (s.kind() != ELEMENT_ICON || has_callback(s)) continue;
            // Index 0 is the first picture, so the bitmap shown must be the record's own number
            // with nothing added.
            EXPECT_EQ(s.icon_image, 0) << "bitmap " << s.bitmap();
            EXPECT_EQ(s.shown_bitmap(), s.bitmap());
        }
    }
}

// Needles turn by their callbacks' angles without a calibration table;
// only the tuning meter is limited, to 10 degrees an update.
TEST_F(GaugeRecords, NeedlesHaveNoTableAndOnlyTheMeterIsRateLimited) {
    for (GAUGEHDR* g : module.gauges()) {
        SCOPED_TRACE(g->gauge_name);
        // No refresh follows, because the checks below read only constant fields of the element
        // records.
        GaugeInstance instance(module, g, 0);
        for (const ElementState& s : instance.elements()) {
            if (s.kind() != ELEMENT_NEEDLE) continue;
            // The cast is valid only because the kind was tested just above; another kind of
            // element has a different record layout.
            const auto* needle = reinterpret_cast<const ELEMENT_NEEDLE_RECORD*>(s.element);
            EXPECT_EQ(needle->nonlinearity_table, nullptr) << "bitmap " << s.bitmap();
            EXPECT_EQ(needle->nonlinearity_entries, 0u) << "bitmap " << s.bitmap();
            // 13621 is the tuning meter, and the number belongs to a single needle in the tables,
            // so it is enough to pick it out. For the others 0 means no limit.
            EXPECT_EQ(needle->max_degrees_per_tick, s.bitmap() == 13621 ? 10u : 0u) << "bitmap " << s.bitmap();
        }
    }
}

struct FailureList {
    const char* gauge;
    // A row number is needed because the picture is ambiguous: row 5 of "ADF" is the second needle
    // with picture 13589, the one at {324, 189}.
    std::size_t row;  // 1-based, in drawing order
    // Key and action of each record in list order, without the closing record.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> records;
};

// Only the right hundreds dial and the tuning meter of "ADF" and the
// hundredths drum of "COM_1" list failures.
TEST_F(GaugeRecords, FailureListsSitOnTheirElementsAlone) {
    const std::vector<FailureList> lists = {
        {"ADF", 5, {{21, FAIL_ACTION_FREEZE}, {5, FAIL_ACTION_FREEZE}}},
        {"ADF", 7, {{20, FAIL_ACTION_FREEZE}, {13, FAIL_ACTION_FREEZE}}},
        {"COM_1", 3, {{20, FAIL_ACTION_FREEZE}, {9, FAIL_ACTION_NONE}}},
    };
    for (GAUGEHDR* g : module.gauges()) {
        SCOPED_TRACE(g->gauge_name);
        GaugeInstance instance(module, g, 0);
        for (std::size_t i = 0; i < instance.elements().size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "row " << i + 1);
            // Stays empty unless a list names this gauge and row, so every other element is
            // required to have no failure records.
            std::vector<std::pair<std::uint32_t, std::uint32_t>> expected;
            for (const FailureList& l : lists)
                if (g->gauge_name == std::string(l.gauge) && l.row == i + 1) expected = l.records;
            std::vector<std::pair<std::uint32_t, std::uint32_t>> listed;
            const FAILURE_RECORD* f = instance.element(i).element->failure_records;
            // A record with key 0 closes the list, and without one the loop would run past the
            // array. A null pointer and a list holding only the closing record both give an empty
            // result.
            for (; f != nullptr && f->key != 0; ++f) {
                listed.emplace_back(f->key, f->action);
                EXPECT_EQ(f->reserved, 0u);
            }
            // After the loop a non-null pointer stands on the closing record, whose remaining
            // fields must be zero as well.
            if (f != nullptr) {
                EXPECT_EQ(f->action, 0u);
                EXPECT_EQ(f->reserved, 0u);
            }
            // Comparing whole vectors checks count and order too: for row 5 of "ADF", key 21 must
            // come before key 5.
            EXPECT_EQ(listed, expected);
        }
    }
}

struct SpriteAxes {
    const char* gauge;
    std::uint32_t bitmap;
    // 0 means that no variable is bound and the callback alone supplies the angle.
    std::uint32_t rotation_source;
    double rotation_scale;
    // One value serves both directions. 1.71 has no exact binary form, so the exact comparison
    // below needs both sides rounded to the same float.
    float texture_scale;
};

// The compass card turns with the heading token through its callback; the
// latitude dial by its callback alone. Neither shifts.
TEST_F(GaugeRecords, SpritesTurnOnlyAndCarryTheirTextureScales) {
    const SpriteAxes cases[] = {{"GMK", 9285, token::heading_deg, 1.0, 1.71f}, {"PultGMK", 14085, 0, 1.0, 2.0f}};
    for (const SpriteAxes& c : cases) {
        SCOPED_TRACE(c.gauge);
        GaugeInstance instance(module, module.gauge(c.gauge), 0);
        // Finding the sprite by picture works because each of the two numbers occurs once in its
        // gauge.
        const auto* sprite =
            reinterpret_cast<const ELEMENT_SPRITE_RECORD*>(instance.element_with_bitmap(c.bitmap).element);
        EXPECT_EQ(sprite->x.source_var.id, 0u);
        EXPECT_EQ(sprite->y.source_var.id, 0u);
        EXPECT_EQ(sprite->rotation.source_var.id, c.rotation_source);
        // With no source, a scale of 0 and no callback, nothing in the record can shift the
        // picture along x; the same three checks are made for y.
        EXPECT_EQ(sprite->x.scale, 0);
        EXPECT_EQ(sprite->y.scale, 0);
        EXPECT_EQ(sprite->rotation.scale, c.rotation_scale);
        EXPECT_EQ(sprite->texture_scale_x, c.texture_scale);
        EXPECT_EQ(sprite->texture_scale_y, c.texture_scale);
        EXPECT_EQ(sprite->update_x, nullptr);
        EXPECT_EQ(sprite->update_y, nullptr);
        EXPECT_NE(sprite->update_rotation, nullptr);
    }
}

struct StripRanges {
    const char* gauge;
    std::uint32_t bitmap;
    // The larger maximum tells which way a strip travels: 360 on x for the two scales, 9 on y for
    // the drums, whose digits run from 0 to 9. The other axis keeps a range of 0 to 1.
    double x_max, y_max;  // both ranges start at 0
};

// The heading and course scales slide over a full turn; the radio's drums
// over their ten digits.
TEST_F(GaugeRecords, MovingImagesMapTheirRanges) {
    const StripRanges cases[] = {{"GMK_Ext", 13317, 360, 1}, {"GMK_Ext", 13333, 360, 1}, {"COM_1", 13840, 1, 9},
                                 {"COM_1", 13845, 1, 9},     {"COM_1", 13856, 1, 9},     {"COM_1", 13861, 1, 9}};
    for (const StripRanges& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.gauge << " " << c.bitmap);
        GaugeInstance instance(module, module.gauge(c.gauge), 0);
        const auto* strip =
            reinterpret_cast<const ELEMENT_MOVING_IMAGE_RECORD*>(instance.element_with_bitmap(c.bitmap).element);
        EXPECT_EQ(strip->x.minimum, 0);
        EXPECT_EQ(strip->x.maximum, c.x_max);
        EXPECT_EQ(strip->y.minimum, 0);
        EXPECT_EQ(strip->y.maximum, c.y_max);
        // Both callbacks must be present, including the one for the axis with the 0 to 1 range.
        EXPECT_NE(strip->update_x, nullptr);
        EXPECT_NE(strip->update_y, nullptr);
    }
}

struct Area {
    std::int32_t x, y, width, height;
    std::int32_t cursor;
    std::uint32_t events;
};

constexpr std::uint32_t single = MOUSE_LEFTSINGLE, repeat = MOUSE_LEFTSINGLE_REPEAT;
constexpr std::int32_t up = CURSOR_UPARROW, down = CURSOR_DOWNARROW, hand = CURSOR_HAND;

// A gauge without mouse areas still needs its empty entry, since the handler test looks names up
// with at(), which throws on a missing key. Neighbouring boxes may touch, as in "ADF" where 274 +
// 25 = 299, or overlap, as in "PultGMK" where 27 + 43 = 70 passes the next left edge at 57, so
// keep the order as recorded.
const std::map<std::string, std::vector<Area>> gauge_areas = {
    {"GMK", {{40, 40, 70, 70, hand, single}, {0, 120, 16, 30, down, repeat}, {16, 120, 16, 30, up, repeat}}},
    {"GMK_Ext", {}},
    {"ADF",
     {{125, 145, 30, 40, up, single},
      {125, 195, 30, 40, down, single},
      {165, 170, 30, 40, up, single},
      {48, 170, 30, 90, up, single},
      {15, 170, 30, 90, down, single},
      {310, 145, 30, 40, up, single},
      {310, 195, 30, 40, down, single},
      {350, 170, 30, 40, up, single},
      {233, 170, 30, 90, up, single},
      {200, 170, 30, 90, down, single},
      {233, 44, 30, 40, up, single},
      {203, 44, 30, 40, down, single},
      {274, 20, 25, 18, down, repeat},
      {299, 20, 25, 18, up, repeat},
      {16, 82, 16, 34, hand, single}}},
    {"AdfExtKey", {{0, 0, 68, 30, hand, single}}},
    {"COM_1",
     {{28, 38, 20, 35, down, repeat},
      {48, 38, 20, 35, up, repeat},
      {136, 38, 20, 35, down, repeat},
      {156, 38, 20, 35, up, repeat},
      {116, 57, 17, 35, hand, single}}},
    {"PultGMK",
     {{140, 71, 30, 52, up, repeat},
      {105, 71, 30, 52, down, repeat},
      {37, 7, 43, 43, hand, single},
      {27, 111, 43, 30, down, repeat},
      {57, 111, 43, 30, up, repeat},
      {201, 9, 43, 43, hand, single},
      {191, 113, 43, 30, down, repeat},
      {221, 113, 43, 30, up, repeat}}},
};

// A parent of the whole gauge taking no events, the child areas in order,
// the end records; no help, event ids, tooltips or user data anywhere.
TEST_F(GaugeRecords, MouseAreasHaveTheirBoxesCursorsAndEvents) {
    for_each_gauge_in(module, gauge_areas, [](GAUGEHDR* g, const std::vector<Area>& areas) {
        MouseList expected{0, false, {}};
        for (const Area& a : areas) expected.children.push_back({{a.x, a.y, a.width, a.height}, a.cursor, a.events});
        expect_mouse_areas(g, expected, [](std::size_t, const MOUSERECT& r, const ChildArea&) {
            // The handler test calls these pointers without checking them, so a null one has to be
            // reported here.
            EXPECT_NE(r.handler.handler, nullptr);
        });
        const MOUSERECT* m = g->mouse_rect;
        // A null array would be dereferenced below. The assertion leaves only this callback, so
        // the other gauges can still be checked.
        ASSERT_NE(m, nullptr);
        // One parent, the children and two end records. "GMK" has three areas and so six records:
        // the parent at 0, children at 1 to 3, ends at 4 and 5. "GMK_Ext" has just three.
        const std::size_t count = areas.size() + 3;
        for (std::size_t i = 0; i < count; ++i) {
            SCOPED_TRACE(::testing::Message() << "record " << i);
            EXPECT_EQ(m[i].help_id, 0u);
            EXPECT_EQ(m[i].event_id, 0u);
            EXPECT_EQ(m[i].tooltip_args, nullptr);
        }
        // The combined bits are 0 only if all four numbers are 0; the parent has no box of its
        // own.
        EXPECT_EQ(m[0].x | m[0].y | m[0].width | m[0].height, 0);
        EXPECT_EQ(m[areas.size() + 2].rect_type, MOUSE_RECT_EOL);
    });
}

// Every handler but the compass face's returns 1; that one returns what
// the host's window toggle returned, checked with the linkage.
TEST_F(GaugeRecords, HandlersReturnOne) {
    for (GAUGEHDR* g : module.gauges()) {
        SCOPED_TRACE(g->gauge_name);
        const auto& areas = gauge_areas.at(g->gauge_name);
        for (std::size_t i = 0; i < areas.size(); ++i) {
            // Compared as std::string, since comparing two character pointers would compare
            // addresses. Area 0 of "GMK" is the 70 by 70 box at {40, 40}.
            if (g->gauge_name == std::string("GMK") && i == 0) continue;
            // The top left corner of the area, paired below with the event the area is registered
            // for.
            PIXPOINT point{areas[i].x, areas[i].y};
            // Index i + 1 steps over the parent record. The handlers really run, one after
            // another, and whatever they change in the module carries over to the next call; only
            // the return value is checked.
            EXPECT_EQ(g->mouse_rect[i + 1].handler.handler(&point, areas[i].events), 1) << "area " << i + 1;
        }
    }
}

}  // namespace
}  // namespace bench::testing
