// What the module suites share when they hold a module's records against
// their tables: every gauge found once in a table, each element compared
// with its row in drawing order, an element's sources and callbacks, an
// icon's frames and switching mode, a needle's dial points, and the mouse
// areas of a gauge from the parent down to its end record.
// The tables themselves, and what a suite checks beyond these, stay in the
// suite.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "bench_test.h"

namespace bench::testing {

// The table has one entry for every gauge of the module, and no others;
// `check(gauge, entry)` then runs for each gauge in Linkage order.
template <typename Entry, typename Check>
void for_each_gauge_in(LoadedModule& module, const std::map<std::string, Entry>& table, Check check) {
    ASSERT_EQ(table.size(), module.gauges().size());
    for (GAUGEHDR* g : module.gauges()) {
        SCOPED_TRACE(g->gauge_name);
        ASSERT_EQ(table.count(g->gauge_name), 1u);
        check(g, table.at(g->gauge_name));
    }
}

// The record of an element of a known kind.
template <typename Record>
const Record* record_of(const ElementState& s) {
    return reinterpret_cast<const Record*>(s.element);
}

// What every suite's element row says first: kind, picture, place, pivot
// and drawing flags. A suite's row adds what it checks beyond these
// (struct Row : ElementRow {...}) and is written
// {{kind, bitmap, place, pivot, flags}, what the suite adds...}.
struct ElementRow {
    std::uint32_t kind;
    std::uint32_t bitmap;
    PIXPOINT position;
    PIXPOINT offset;
    std::uint32_t flags;
};

inline void expect_placed_as(const ElementState& s, const ElementRow& row) {
    EXPECT_EQ(s.kind(), row.kind);
    EXPECT_EQ(s.bitmap(), row.bitmap);
    EXPECT_EQ(s.element->position.x, row.position.x);
    EXPECT_EQ(s.element->position.y, row.position.y);
    EXPECT_EQ(s.element->offset.x, row.offset.x);
    EXPECT_EQ(s.element->offset.y, row.offset.y);
    EXPECT_EQ(s.element->image_flags, row.flags);
}

// Each gauge of the module drawn as its rows say, element by element in
// drawing order, traced as "row 1", "row 2", ...; `check_more(gauge, index,
// element, row)` adds what the suite's rows say beyond the placing.
template <typename Row, typename CheckMore>
void expect_elements(LoadedModule& module, const std::map<std::string, std::vector<Row>>& gauge_rows,
                     CheckMore check_more) {
    for_each_gauge_in(module, gauge_rows, [&](GAUGEHDR* g, const std::vector<Row>& rows) {
        GaugeInstance instance(module, g, 0);
        ASSERT_EQ(instance.elements().size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "row " << i + 1);
            const ElementState& s = instance.element(i);
            expect_placed_as(s, rows[i]);
            check_more(g, i, s, rows[i]);
        }
    });
}

// The element is the only child of the one drawn before it.
inline void expect_chained(const ElementState& s, std::size_t index) {
    EXPECT_EQ(s.depth, static_cast<int>(index)) << "every tree is a chain";
}

// An icon's frame count and the switching mode it hands the host; the
// older header's icons use ELEMENT_ICON_2BC_RECORD.
template <typename IconRecord = ELEMENT_ICON_RECORD>
void expect_icon_frames(const ElementState& s, std::uint32_t pictures, std::uint32_t switching) {
    const IconRecord* icon = record_of<IconRecord>(s);
    EXPECT_EQ(icon->picture_count, pictures);
    EXPECT_EQ(icon->switch_type, switching);
}

// Which source variables, beside a needle's or an icon's one, a suite's
// rows speak of.
struct SourceAxes {
    bool sprite_x = false, sprite_y = false, sprite_rotation = false;
    bool strip_x = false, strip_y = false;  // a moving image's axes
    bool text = false;                      // a string's three sources
};

// The source variables bound to the element on the given axes, or-ed
// together; 0 for none. A needle's and an icon's source always count (the
// older icon record keeps it in the same place).
inline std::uint32_t bound_source(const ElementState& s, SourceAxes axes) {
    switch (s.kind()) {
    case ELEMENT_NEEDLE: return record_of<ELEMENT_NEEDLE_RECORD>(s)->source_var.id;
    case ELEMENT_ICON: return record_of<ELEMENT_ICON_RECORD>(s)->source_var.id;
    case ELEMENT_SPRITE: {
        const auto* sprite = record_of<ELEMENT_SPRITE_RECORD>(s);
        return (axes.sprite_x ? sprite->x.source_var.id : 0u) | (axes.sprite_y ? sprite->y.source_var.id : 0u) |
               (axes.sprite_rotation ? sprite->rotation.source_var.id : 0u);
    }
    case ELEMENT_MOVING_IMAGE: {
        const auto* strip = record_of<ELEMENT_MOVING_IMAGE_RECORD>(s);
        return (axes.strip_x ? strip->x.source_var.id : 0u) | (axes.strip_y ? strip->y.source_var.id : 0u);
    }
    case ELEMENT_STRING: {
        std::uint32_t sources = 0;
        if (axes.text)
            for (const MODULE_VAR& v : record_of<ELEMENT_STRING_RECORD>(s)->source_var) sources |= v.id;
        return sources;
    }
    default: return 0;
    }
}

// Whether any update callback drives the element.
template <typename IconRecord = ELEMENT_ICON_RECORD>
bool has_update_callback(const ElementState& s) {
    switch (s.kind()) {
    case ELEMENT_NEEDLE: return record_of<ELEMENT_NEEDLE_RECORD>(s)->update_cb != nullptr;
    case ELEMENT_ICON: return record_of<IconRecord>(s)->update_cb != nullptr;
    case ELEMENT_STRING: return record_of<ELEMENT_STRING_RECORD>(s)->update_cb != nullptr;
    case ELEMENT_SPRITE: {
        const auto* sprite = record_of<ELEMENT_SPRITE_RECORD>(s);
        return sprite->update_x != nullptr || sprite->update_y != nullptr || sprite->update_rotation != nullptr;
    }
    case ELEMENT_MOVING_IMAGE: {
        const auto* strip = record_of<ELEMENT_MOVING_IMAGE_RECORD>(s);
        return strip->update_x != nullptr || strip->update_y != nullptr;
    }
    default: return false;
    }
}

// One point of a needle's calibration table: the value, and the dial
// point the needle's tip stands on for it.
struct DialPoint {
    double value;
    std::int32_t x, y;
};

// A needle's calibration table, point by point as its dial is painted,
// each point without an angle of its own; traced as "point N (value)".
inline void expect_dial_points(const ELEMENT_NEEDLE_RECORD* needle, const std::vector<DialPoint>& points) {
    ASSERT_EQ(needle->nonlinearity_entries, points.size());
    ASSERT_NE(needle->nonlinearity_table, nullptr);
    for (std::size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "point " << i << " (" << points[i].value << ")");
        const NONLINEARITY& p = needle->nonlinearity_table[i];
        EXPECT_EQ(p.value, points[i].value);
        EXPECT_EQ(p.point.x, points[i].x);
        EXPECT_EQ(p.point.y, points[i].y);
        EXPECT_EQ(p.angle, 0u);
        EXPECT_EQ(p.reserved, 0u);
    }
}

struct AreaBox {
    std::int32_t x, y, width, height;
};

struct ChildArea {
    AreaBox box;
    std::int32_t cursor;
    std::uint32_t events;
};

struct MouseList {
    std::uint32_t help_id;  // of the parent area
    bool tooltip;           // a tooltip area follows the parent
    std::vector<ChildArea> children;
};

// A gauge's mouse areas: the parent, taking no events, with its help id;
// the tooltip area if there is one; each child area with its box, cursor
// and events and no help, event id or tooltip, traced as "area N" by its
// index among the records; then the end of the parent. `check_child(index,
// record, expected)` adds what a suite checks beyond that on each child.
template <typename CheckChild>
void expect_mouse_areas(const GAUGEHDR* g, const MouseList& expected, CheckChild check_child) {
    const MOUSERECT* m = g->mouse_rect;
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m[0].rect_type, MOUSE_RECT_PARENT);
    EXPECT_EQ(m[0].help_id, expected.help_id);
    EXPECT_EQ(m[0].cursor, CURSOR_NONE);
    EXPECT_EQ(m[0].mouse_flags, 0u);
    std::size_t i = 1;
    if (expected.tooltip) {
        ASSERT_EQ(m[i].rect_type, MOUSE_RECT_USER);
        EXPECT_EQ(m[i].help_id, 0u);
        EXPECT_EQ(m[i].mouse_flags, 0u);
        EXPECT_EQ(m[i].tooltip_args->source_var.id, 0u);
        EXPECT_EQ(m[i].tooltip_args->scale, 0.0);
        ++i;
    }
    for (const ChildArea& c : expected.children) {
        SCOPED_TRACE(::testing::Message() << "area " << i);
        ASSERT_EQ(m[i].rect_type, MOUSE_RECT_CHILD);
        EXPECT_EQ(m[i].x, c.box.x);
        EXPECT_EQ(m[i].y, c.box.y);
        EXPECT_EQ(m[i].width, c.box.width);
        EXPECT_EQ(m[i].height, c.box.height);
        EXPECT_EQ(m[i].cursor, c.cursor);
        EXPECT_EQ(m[i].mouse_flags, c.events);
        EXPECT_EQ(m[i].help_id, 0u);
        EXPECT_EQ(m[i].event_id, 0u);
        EXPECT_EQ(m[i].tooltip_args, nullptr);
        check_child(i, m[i], c);
        ++i;
    }
    EXPECT_EQ(m[i].rect_type, MOUSE_RECT_END_PARENT);
}

inline void expect_mouse_areas(const GAUGEHDR* g, const MouseList& expected) {
    expect_mouse_areas(g, expected, [](std::size_t, const MOUSERECT&, const ChildArea&) {});
}

// The shared lifecycle routines, called through each named gauge's header,
// reach the host's element-list services in order, each with the root of
// `first` (the module's first gauge) and with the argument passed in.
inline void expect_lifecycle_acts_on(Host& host, LoadedModule& module, const GaugeInstance& first,
                                     const std::vector<const char*>& carriers) {
    for (const char* name : carriers) {
        SCOPED_TRACE(name);
        GAUGEHDR* g = module.gauge(name);
        ASSERT_NE(g, nullptr);
        const std::size_t before = host.element_list_calls().size();
        g->query_routine();
        g->install_routine(0x1234);
        g->initialize_routine();
        g->update_routine();
        g->generate_routine(77);
        g->draw_routine();
        g->kill_routine();
        const auto& calls = host.element_list_calls();
        ASSERT_EQ(calls.size(), before + 7);
        const std::vector<std::pair<std::string, std::uint32_t>> expected = {
            {"query", 0}, {"install", 0x1234}, {"initialize", 0}, {"update", 0},
            {"generate", 77}, {"plot", 0}, {"kill", 0}};
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(calls[before + i].operation, expected[i].first);
            EXPECT_EQ(calls[before + i].root, first.root());
            EXPECT_EQ(calls[before + i].argument, expected[i].second);
        }
    }
}

}  // namespace bench::testing
