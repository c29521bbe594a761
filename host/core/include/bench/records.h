// The panel system's records, described once. An element's kind names the
// record its header begins (an icon of the older 0x2bc gauge header is a
// record of its own, one word shorter); `visit` hands an element to a
// visitor as that record, and is the one place that turns a header into
// its record. Each record has one list of its fields, in one order, which
// every walker follows: the gauge runner writes a module's records field
// by field, the bench's mirror reads them back into records of its own,
// a call carries the source variables and texts the list names, and the
// benchmarks' bare frames clear its callbacks.
//
// A walker is an object with a member for each sort of field:
//   value(x)              a number the module sets (integer, FLOAT32, FLOAT64)
//   text(p)               a C string the module points at (gauge name, tooltip text)
//   font(name)            a fixed array of characters, closed by a zero
//   source(var)           a MODULE_VAR the host refreshes: its id is the module's,
//                         its values the host's
//   calibration(t, n)     a needle's NONLINEARITY table and its length
//   buffer(p, capacity)   a string element's text buffer (the host's; capacity
//                         characters and a closing zero)
//   callback(f, tag)      a routine of the module; the tag says which (Slot for
//                         update callbacks, the Routine tags below otherwise)
// and, for the structure of a module, gauge(p), failures(p), children(p) of
// an element header, elements(p), areas(p) of a gauge header, handler(h, type)
// and tooltip(p) of a mouse area.
#pragma once

#include <cstdint>
#include <type_traits>

#include "gauge/abi.h"

namespace bench::records {

// Which update callback of an element.
enum class Slot : std::uint32_t { needle, icon, sprite_x, sprite_y, sprite_rotation, moving_x, moving_y, string };
template <Slot S>
using SlotTag = std::integral_constant<Slot, S>;

// The source variable whose value an update callback's slot shows where
// the element has no callback (its place among the record's sources); a
// string shows nothing without its callback.
constexpr int source_of(Slot slot) {
    switch (slot) {
    case Slot::sprite_y:
    case Slot::moving_y: return 1;
    case Slot::sprite_rotation: return 2;
    case Slot::string: return -1;
    default: return 0;
    }
}

// The module's other routines a record names.
struct GaugeCallback {};
struct TooltipCallback {};
struct ModuleInit {};
struct ModuleDeinit {};

template <typename... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

template <typename Record>
inline constexpr bool is_icon =
    std::is_same_v<std::remove_const_t<Record>, ELEMENT_ICON_RECORD> || std::is_same_v<std::remove_const_t<Record>, ELEMENT_ICON_2BC_RECORD>;

// The version of the gauge header an element belongs to (0 when it names none).
// Room for an element record of any kind: a copy of a module's records
// (the gauge runner's mirror, a test's) is made in one of these, zeroed,
// and read as its kind says.
union AnyRecord {
    ELEMENT_HEADER header;
    ELEMENT_STATIC_IMAGE_RECORD static_image;
    ELEMENT_NEEDLE_RECORD needle;
    ELEMENT_ICON_RECORD icon;
    ELEMENT_ICON_2BC_RECORD icon_2bc;
    ELEMENT_SPRITE_RECORD sprite;
    ELEMENT_MOVING_IMAGE_RECORD moving;
    ELEMENT_STRING_RECORD string;
};

inline std::uint32_t header_version_of(const ELEMENT_HEADER* e) {
    return e->gauge_header != nullptr ? e->gauge_header->gauge_header_version : 0;
}

namespace detail {
template <typename Header, typename Record>
using Like = std::conditional_t<std::is_const_v<Header>, const Record, Record>;
template <typename Record, typename Header>
Like<Header, Record>& record(Header* e) {
    return *reinterpret_cast<Like<Header, Record>*>(e);
}
}  // namespace detail

// Calls `v` with the element as the record of its kind; a kind the bench
// does not draw (a slider, or an unknown number) as its header alone.
template <typename Header, typename Visitor>
decltype(auto) visit(Header* e, std::uint32_t gauge_header_version, Visitor&& v) {
    static_assert(std::is_same_v<std::remove_const_t<Header>, ELEMENT_HEADER>);
    using detail::record;
    switch (e->element_type) {
    case ELEMENT_STATIC_IMAGE: return v(record<ELEMENT_STATIC_IMAGE_RECORD>(e));
    case ELEMENT_NEEDLE: return v(record<ELEMENT_NEEDLE_RECORD>(e));
    case ELEMENT_ICON:
        if (gauge_header_version == GAUGE_HEADER_VERSION_700) return v(record<ELEMENT_ICON_2BC_RECORD>(e));
        return v(record<ELEMENT_ICON_RECORD>(e));
    case ELEMENT_SPRITE: return v(record<ELEMENT_SPRITE_RECORD>(e));
    case ELEMENT_MOVING_IMAGE: return v(record<ELEMENT_MOVING_IMAGE_RECORD>(e));
    case ELEMENT_STRING: return v(record<ELEMENT_STRING_RECORD>(e));
    default: return v(*e);
    }
}

template <typename Header, typename Visitor>
decltype(auto) visit(Header* e, Visitor&& v) {
    return visit(e, header_version_of(e), static_cast<Visitor&&>(v));
}

// The element as a record of one kind, or null when it is of another.
template <typename Record, typename Header>
detail::Like<Header, Record>* record_of(Header* e) {
    detail::Like<Header, Record>* found = nullptr;
    visit(e, [&](auto& r) {
        if constexpr (std::is_same_v<std::remove_reference_t<decltype(r)>, detail::Like<Header, Record>>) found = &r;
    });
    return found;
}

// --- the field lists ----------------------------------------------------------------

template <typename R, typename W>
void fields(R& h, W& w) requires std::is_same_v<std::remove_const_t<R>, ELEMENT_HEADER> {
    w.gauge(h.gauge_header);
    w.value(h.element_type);
    w.value(h.resource_id);
    w.value(h.position.x);
    w.value(h.position.y);
    w.value(h.offset.x);
    w.value(h.offset.y);
    w.value(h.image_flags);
    w.value(h.special_instrumentation_flags);
    w.failures(h.failure_records);
    w.children(h.next_element);
}

template <typename R, typename W>
void fields(R&, W&) requires std::is_same_v<std::remove_const_t<R>, ELEMENT_STATIC_IMAGE_RECORD> {}

template <typename R, typename W>
void fields(R& n, W& w) requires std::is_same_v<std::remove_const_t<R>, ELEMENT_NEEDLE_RECORD> {
    w.source(n.source_var);
    w.calibration(n.nonlinearity_table, n.nonlinearity_entries);
    w.value(n.max_degrees_per_tick);
    w.callback(n.update_cb, SlotTag<Slot::needle>{});
}

template <typename R, typename W>
void fields(R& icon, W& w) requires is_icon<R> {
    w.source(icon.source_var);
    w.value(icon.switch_type);
    w.value(icon.picture_count);
    w.callback(icon.update_cb, SlotTag<Slot::icon>{});
}

template <typename R, typename W>
void fields(R& s, W& w) requires std::is_same_v<std::remove_const_t<R>, ELEMENT_SPRITE_RECORD> {
    for (auto* axis : {&s.x, &s.y, &s.rotation}) {
        w.source(axis->source_var);
        w.value(axis->scale);
    }
    w.value(s.texture_scale_x);
    w.value(s.texture_scale_y);
    w.callback(s.update_x, SlotTag<Slot::sprite_x>{});
    w.callback(s.update_y, SlotTag<Slot::sprite_y>{});
    w.callback(s.update_rotation, SlotTag<Slot::sprite_rotation>{});
}

template <typename R, typename W>
void fields(R& m, W& w) requires std::is_same_v<std::remove_const_t<R>, ELEMENT_MOVING_IMAGE_RECORD> {
    for (auto* axis : {&m.x, &m.y}) {
        w.source(axis->source_var);
        w.value(axis->minimum);
        w.value(axis->maximum);
    }
    w.callback(m.update_x, SlotTag<Slot::moving_x>{});
    w.callback(m.update_y, SlotTag<Slot::moving_y>{});
}

template <typename R, typename W>
void fields(R& s, W& w) requires std::is_same_v<std::remove_const_t<R>, ELEMENT_STRING_RECORD> {
    for (auto& v : s.source_var) w.source(v);
    w.value(s.box_width);
    w.value(s.box_height);
    w.value(s.fg_color);
    w.value(s.bg_color);
    w.value(s.hilite_color);
    w.font(s.font_name);
    w.value(s.font_weight);
    w.value(s.font_charset);
    w.value(s.draw_text_flags);
    w.value(s.max_string_length);
    w.buffer(s.string, s.max_string_length);
    w.callback(s.update_cb, SlotTag<Slot::string>{});
}

template <typename R, typename W>
void fields(R& t, W& w) requires std::is_same_v<std::remove_const_t<R>, MOUSE_TOOLTIP_ARGS> {
    w.source(t.source_var);
    w.value(t.scale);
    w.callback(t.callback, TooltipCallback{});
}

template <typename R, typename W>
void fields(R& a, W& w) requires std::is_same_v<std::remove_const_t<R>, MOUSERECT> {
    w.value(a.rect_type);
    w.value(a.x);
    w.value(a.y);
    w.value(a.width);
    w.value(a.height);
    w.value(a.cursor);
    w.value(a.help_id);
    w.value(a.mouse_flags);
    w.value(a.event_id);
    w.handler(a.handler, a.rect_type);
    w.tooltip(a.tooltip_args);
}

template <typename R, typename W>
void fields(R& g, W& w) requires std::is_same_v<std::remove_const_t<R>, GAUGEHDR> {
    w.text(g.gauge_name);
    w.value(g.gauge_header_version);
    w.value(g.size_x_mm);
    w.value(g.size_y_mm);
    w.value(g.x_adjust);
    w.value(g.y_adjust);
    w.value(g.position.x);
    w.value(g.position.y);
    w.value(g.user_data);
    w.callback(g.gauge_callback, GaugeCallback{});
    w.elements(g.elements_list);
    w.areas(g.mouse_rect);
}

template <typename R, typename W>
void fields(R& l, W& w) requires std::is_same_v<std::remove_const_t<R>, GAUGESLINKAGE> {
    w.value(l.ModuleID);
    w.value(l.flags);
    w.value(l.module_status);
    w.value(l.module_version);
    w.callback(l.module_init, ModuleInit{});
    w.callback(l.module_deinit, ModuleDeinit{});
}

// A walker that takes only some sorts of field: the others pass by. A
// walker built on it declares the members it takes (which hide these).
struct IgnoreFields {
    template <typename... T>
    void value(T&&...) {}
    template <typename... T>
    void text(T&&...) {}
    template <typename... T>
    void font(T&&...) {}
    template <typename... T>
    void source(T&&...) {}
    template <typename... T>
    void calibration(T&&...) {}
    template <typename... T>
    void buffer(T&&...) {}
    template <typename... T>
    void callback(T&&...) {}
    template <typename... T>
    void gauge(T&&...) {}
    template <typename... T>
    void failures(T&&...) {}
    template <typename... T>
    void children(T&&...) {}
    template <typename... T>
    void elements(T&&...) {}
    template <typename... T>
    void areas(T&&...) {}
    template <typename... T>
    void handler(T&&...) {}
    template <typename... T>
    void tooltip(T&&...) {}
};

// Walks the element's own record (its header apart) with `w`.
template <typename Header, typename W>
void element_fields(Header* e, std::uint32_t gauge_header_version, W& w) {
    visit(e, gauge_header_version, [&](auto& r) {
        if constexpr (!std::is_same_v<std::remove_cvref_t<decltype(r)>, ELEMENT_HEADER>) fields(r, w);
    });
}

// Every update callback of the element set to none: the element then
// shows its source variables as they are.
struct ClearUpdateCallbacks : IgnoreFields {
    template <typename F, Slot S>
    void callback(F& f, SlotTag<S>) {
        f = nullptr;
    }
};

inline void clear_update_callbacks(ELEMENT_HEADER* e) {
    ClearUpdateCallbacks clear;
    element_fields(e, header_version_of(e), clear);
}

}  // namespace bench::records
