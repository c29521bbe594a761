// Constexpr builders for gauge tables.
//
// A gauge's records are static data that the host reads and partly writes,
// so they are plain mutable globals, constant-initialised: no constructor
// runs at load. The builders take the values a gauge's table lists (bitmap,
// position, offset, flags, source, callback) by designated initialisers and
// leave every host working field zero.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gauge/abi.h"

namespace gauge {

// --- calibration ------------------------------------------------------------

struct Calibration {
    // Borrowed, not owned: the host works on this array in place and writes each point's angle, so
    // it must be mutable and outlive the element that uses it.
    NONLINEARITY* table = nullptr;
    std::uint32_t entries = 0;
};

// The array is taken by reference so that its length comes from its type: a table of five points
// yields entries == 5, and adding a point needs no second edit. A pointer does not match this
// parameter.
template <std::size_t N>
constexpr Calibration calibration(NONLINEARITY (&table)[N]) {
    return {table, static_cast<std::uint32_t>(N)};
}

// One calibration point: the needle tip stands on (x, y) at this value.
constexpr NONLINEARITY point(FLOAT64 value, std::int32_t x, std::int32_t y) {
    // The two closing zeros are the host's angle field and the reserved word.
    return NONLINEARITY{{x, y}, value, 0, 0};
}

// --- failures -----------------------------------------------------------------

constexpr FAILURE_RECORD failure(std::uint32_t key, std::uint32_t action) {
    // A key of 0 here would end the array early and hide the records after it.
    return FAILURE_RECORD{key, action, 0};
}

// Must be the last record of every failure array, because an element stores only a pointer to the
// array and no count.
constexpr FAILURE_RECORD end_of_failures() { return FAILURE_RECORD{0, 0, 0}; }

// --- elements -----------------------------------------------------------------

// A token-variable binding; 0 binds nothing.
constexpr MODULE_VAR token_var(std::uint32_t id) {
    // Value-initialisation zeroes the pointer, type and both values, so the host starts from a
    // blank binding.
    MODULE_VAR var{};
    var.id = id;
    return var;
}

// Designated initialisers must follow declaration order, so reordering the fields of this or the
// other spec structs breaks the tables that use them. Fields a table leaves out keep the defaults
// given here.
struct StaticImageSpec {
    GAUGEHDR* gauge = nullptr;
    std::uint32_t bitmap = 0;
    PIXPOINT position{0, 0};
    std::uint32_t flags = 0;
    FAILURE_RECORD* failures = nullptr;
    ELEMENT_HEADER** next = nullptr;
};

struct NeedleSpec {
    // Points back to the header whose element list leads to this element. The cycle is possible in
    // constant initialisation because both are globals with fixed addresses; the header only has
    // to be declared first.
    GAUGEHDR* gauge = nullptr;
    std::uint32_t bitmap = 0;
    PIXPOINT pivot{0, 0};            // on the background
    PIXPOINT pivot_in_bitmap{0, 0};
    std::uint32_t flags = 0;
    FAILURE_RECORD* failures = nullptr;
    ELEMENT_HEADER** next = nullptr;
    std::uint32_t source = 0;
    // Left out, this gives a null table with zero entries.
    Calibration calibration{};
    std::uint32_t max_degrees_per_tick = 0;
    NEEDLE_UPDATE_CALLBACK update = nullptr;
};

// The callback type is the only difference between the two icon specs. Because it names the record
// type, a routine written for one header version does not compile in a table for the other.
template <typename UpdateCallback>
struct IconSpecOf {
    GAUGEHDR* gauge = nullptr;
    std::uint32_t bitmap = 0;
    PIXPOINT position{0, 0};
    std::uint32_t flags = 0;
    FAILURE_RECORD* failures = nullptr;
    ELEMENT_HEADER** next = nullptr;
    std::uint32_t source = 0;
    std::uint32_t switch_type = 0;
    // Images use consecutive resource ids: bitmap 10 with images = 3 covers 10, 11 and 12.
    std::uint32_t images = 1;
    UpdateCallback update = nullptr;
};

using IconSpec = IconSpecOf<ICON_UPDATE_CALLBACK>;
using Icon2bcSpec = IconSpecOf<ICON_2BC_UPDATE_CALLBACK>;

// The three axes are independent, each with its own source, scale and callback. Only the image's
// id is given; its mask must be the next resource id.
struct SpriteSpec {
    GAUGEHDR* gauge = nullptr;
    std::uint32_t bitmap = 0;
    PIXPOINT position{0, 0};
    PIXPOINT texture_centre{0, 0};
    std::uint32_t flags = 0;
    FAILURE_RECORD* failures = nullptr;
    ELEMENT_HEADER** next = nullptr;
    std::uint32_t x_source = 0;
    // Shift is value times scale, so a value of 15 with a scale of 2 moves 30 pixels. The default
    // of 0 keeps an unused axis still.
    FLOAT64 x_scale = 0;
    std::uint32_t y_source = 0;
    FLOAT64 y_scale = 0;
    std::uint32_t rotation_source = 0;
    FLOAT64 rotation_scale = 0;
    FLOAT32 texture_scale_x = 1.0f;
    FLOAT32 texture_scale_y = 1.0f;
    SPRITE_UPDATE_CALLBACK update_x = nullptr;
    SPRITE_UPDATE_CALLBACK update_y = nullptr;
    SPRITE_UPDATE_CALLBACK update_rotation = nullptr;
};

// Each axis gives the value range that spans the strip, not a scale factor as a sprite does. As
// with a sprite, the mask must be the resource after the bitmap.
struct MovingImageSpec {
    GAUGEHDR* gauge = nullptr;
    std::uint32_t bitmap = 0;
    PIXPOINT position{0, 0};
    std::uint32_t flags = 0;
    FAILURE_RECORD* failures = nullptr;
    ELEMENT_HEADER** next = nullptr;
    std::uint32_t x_source = 0;
    FLOAT64 x_min = 0;
    FLOAT64 x_max = 0;
    std::uint32_t y_source = 0;
    FLOAT64 y_min = 0;
    FLOAT64 y_max = 0;
    MOVING_IMAGE_UPDATE_CALLBACK update_x = nullptr;
    MOVING_IMAGE_UPDATE_CALLBACK update_y = nullptr;
};

struct StringSpec {
    GAUGEHDR* gauge = nullptr;
    PIXPOINT position{0, 0};
    std::uint32_t flags = 0;
    FAILURE_RECORD* failures = nullptr;
    ELEMENT_HEADER** next = nullptr;
    std::int32_t box_width = 0;
    std::int32_t box_height = 0;
    std::uint32_t fg_color = 0;
    std::uint32_t bg_color = 0;
    std::uint32_t hilite_color = 0;
    // Must not be null, since string_element reads its characters. The name is copied into the
    // record, so the pointer is not kept.
    const char* font = "Courier New";
    std::uint32_t font_weight = 400;
    std::uint32_t font_charset = 1;
    std::uint32_t draw_text_flags = 0;
    // Passed on unchanged; it is not worked out from the box width or the font.
    std::uint32_t max_chars = 0;
    STRING_UPDATE_CALLBACK update = nullptr;
};

namespace detail {
// Position and offset have the same type, as do kind, bitmap and flags, so swapped arguments
// compile silently. Fields not assigned here, such as previous_position and previous_element, stay
// zero for the host.
constexpr ELEMENT_HEADER element_header(std::uint32_t kind, std::uint32_t bitmap, PIXPOINT position,
                                        PIXPOINT offset, GAUGEHDR* gauge, ELEMENT_HEADER** next,
                                        FAILURE_RECORD* failures, std::uint32_t flags) {
    ELEMENT_HEADER h{};
    h.element_type = kind;
    h.resource_id = bitmap;
    h.position = position;
    h.offset = offset;
    h.gauge_header = gauge;
    h.next_element = next;
    h.failure_records = failures;
    h.image_flags = flags;
    return h;
}
}  // namespace detail

constexpr ELEMENT_STATIC_IMAGE_RECORD static_image(const StaticImageSpec& s) {
    ELEMENT_STATIC_IMAGE_RECORD e{};
    e.header = detail::element_header(ELEMENT_STATIC_IMAGE, s.bitmap, s.position, {0, 0}, s.gauge,
                                      s.next, s.failures, s.flags);
    return e;
}

constexpr ELEMENT_NEEDLE_RECORD needle(const NeedleSpec& s) {
    ELEMENT_NEEDLE_RECORD e{};
    // The header's position carries the pivot on the background and its offset the pivot inside
    // the bitmap. With pivot {50, 50} and pivot_in_bitmap {4, 40}, bitmap pixel (4, 40) sits at
    // (50, 50).
    e.header = detail::element_header(ELEMENT_NEEDLE, s.bitmap, s.pivot, s.pivot_in_bitmap, s.gauge,
                                      s.next, s.failures, s.flags);
    e.source_var = token_var(s.source);
    // Only the pointer is stored, so host writes land in the gauge's own table.
    e.nonlinearity_table = s.calibration.table;
    e.nonlinearity_entries = s.calibration.entries;
    e.max_degrees_per_tick = s.max_degrees_per_tick;
    e.update_cb = s.update;
    return e;
}

namespace detail {
// One body serves both record layouts because it reaches the fields by name; the shorter record
// lacks just the trailing host word, which is never touched here.
template <typename Record, typename Fields>
constexpr Record icon_record(const Fields& s) {
    Record e{};
    e.header = element_header(ELEMENT_ICON, s.bitmap, s.position, {0, 0}, s.gauge, s.next, s.failures, s.flags);
    e.source_var = token_var(s.source);
    e.switch_type = s.switch_type;
    e.picture_count = s.images;
    e.update_cb = s.update;
    return e;
}
}  // namespace detail

// Icon of header version 0x320.
constexpr ELEMENT_ICON_RECORD icon(const IconSpec& s) { return detail::icon_record<ELEMENT_ICON_RECORD>(s); }

// Icon of the older header version 0x2bc, one word shorter.
constexpr ELEMENT_ICON_2BC_RECORD icon_2bc(const Icon2bcSpec& s) {
    return detail::icon_record<ELEMENT_ICON_2BC_RECORD>(s);
}

constexpr ELEMENT_SPRITE_RECORD sprite(const SpriteSpec& s) {
    ELEMENT_SPRITE_RECORD e{};
    e.header = detail::element_header(ELEMENT_SPRITE, s.bitmap, s.position, s.texture_centre, s.gauge,
                                      s.next, s.failures, s.flags);
    // An axis whose source is left at 0 is bound to no token variable.
    e.x.source_var = token_var(s.x_source);
    e.x.scale = s.x_scale;
    e.y.source_var = token_var(s.y_source);
    e.y.scale = s.y_scale;
    e.rotation.source_var = token_var(s.rotation_source);
    e.rotation.scale = s.rotation_scale;
    e.texture_scale_x = s.texture_scale_x;
    e.texture_scale_y = s.texture_scale_y;
    e.update_x = s.update_x;
    e.update_y = s.update_y;
    e.update_rotation = s.update_rotation;
    return e;
}

constexpr ELEMENT_MOVING_IMAGE_RECORD moving_image(const MovingImageSpec& s) {
    ELEMENT_MOVING_IMAGE_RECORD e{};
    e.header = detail::element_header(ELEMENT_MOVING_IMAGE, s.bitmap, s.position, {0, 0}, s.gauge,
                                      s.next, s.failures, s.flags);
    e.x.source_var = token_var(s.x_source);
    e.x.minimum = s.x_min;
    e.x.maximum = s.x_max;
    e.y.source_var = token_var(s.y_source);
    e.y.minimum = s.y_min;
    e.y.maximum = s.y_max;
    e.update_x = s.update_x;
    e.update_y = s.update_y;
    return e;
}

constexpr ELEMENT_STRING_RECORD string_element(const StringSpec& s) {
    ELEMENT_STRING_RECORD e{};
    // A string has no bitmap, so the resource id is the all-ones marker instead of 0.
    e.header = detail::element_header(ELEMENT_STRING, 0xFFFFFFFFu, s.position, {0, 0}, s.gauge, s.next,
                                      s.failures, s.flags);
    e.box_width = s.box_width;
    e.box_height = s.box_height;
    e.fg_color = s.fg_color;
    e.bg_color = s.bg_color;
    e.hilite_color = s.hilite_color;
    // Copies at most 31 characters; the last byte stays zero from the initialisation above, so the
    // name is terminated even when cut. "Courier New" fills bytes 0 to 10 and byte 11 is already
    // zero.
    for (std::size_t i = 0; i + 1 < sizeof e.font_name && s.font[i] != '\0'; ++i) e.font_name[i] = s.font[i];
    e.font_weight = s.font_weight;
    e.font_charset = s.font_charset;
    e.draw_text_flags = s.draw_text_flags;
    e.max_string_length = s.max_chars;
    e.update_cb = s.update;
    return e;
}

// The null-terminated list of an element's children (or of a gauge's one
// root), in drawing order: gauge::children<face>, gauge::children<a, b>.
template <auto&... Elements>
inline ELEMENT_HEADER* children[sizeof...(Elements) + 1] = {&Elements.header..., nullptr};

// --- mouse areas ----------------------------------------------------------------

struct Box {
    std::int32_t x, y, width, height;
};

constexpr MOUSERECT mouse_parent(std::uint32_t help_id = 0) {
    MOUSERECT m{};
    m.rect_type = MOUSE_RECT_PARENT;
    // Set explicitly because CURSOR_NONE is -1; the zero left by initialisation is not one of the
    // listed cursors.
    m.cursor = CURSOR_NONE;
    m.help_id = help_id;
    return m;
}

// The text pointer is stored, not copied, so it must live as long as the mouse table; a string
// literal does.
constexpr MOUSERECT mouse_tooltip(const char* text, MOUSE_TOOLTIP_ARGS* args) {
    MOUSERECT m{};
    m.rect_type = MOUSE_RECT_USER;
    m.cursor = CURSOR_NONE;
    m.event_id = 1;
    // This shares storage with the routine pointer of a child area. The record type set above
    // tells which of the two the field holds.
    m.handler.tooltip_text = text;
    m.tooltip_args = args;
    return m;
}

// Tooltip arguments, help id and event id stay zero, so the area's action comes from its handler.
constexpr MOUSERECT mouse_child(Box box, std::int32_t cursor, std::uint32_t mouse_flags,
                                MOUSE_FUNCTION handler) {
    MOUSERECT m{};
    m.rect_type = MOUSE_RECT_CHILD;
    m.x = box.x;
    m.y = box.y;
    m.width = box.width;
    m.height = box.height;
    m.cursor = cursor;
    m.mouse_flags = mouse_flags;
    m.handler.handler = handler;
    return m;
}

// Closes the group opened by mouse_parent; the areas belonging to that parent go between the two.
constexpr MOUSERECT mouse_end_parent() {
    MOUSERECT m{};
    m.rect_type = MOUSE_RECT_END_PARENT;
    return m;
}

// Relies on MOUSE_RECT_EOL being 0, so an all-zero record ends the table. It must come last, as
// the header holds no count of areas.
constexpr MOUSERECT mouse_end() { return MOUSERECT{}; }

// The one argument record of a tooltip; a null callback leaves the text as
// it stands.
constexpr MOUSE_TOOLTIP_ARGS tooltip_arg(MOUSE_TOOLTIP_CALLBACK callback) {
    MOUSE_TOOLTIP_ARGS a{};
    a.callback = callback;
    return a;
}

// A tooltip argument that shows a value some update callback stored in an
// instrument's state: gauge::tooltip_value<state, &State::member>.
template <auto& State, auto Member>
FLOAT64 FSAPI tooltip_value(FLOAT64, std::uint32_t, const char*, MODULE_VAR*, GAUGEHDR*) {
    // The host's arguments are ignored: state and member are fixed at compile time, so each pair
    // gets its own plain function that fits the callback type. The member is read at each call and
    // must convert to FLOAT64.
    return static_cast<FLOAT64>(State.*Member);
}

// --- gauge header -----------------------------------------------------------------

struct LifecycleRoutines {
    // Routines left out stay null in the header. Install and generate take a 32-bit argument and
    // the others none, so their types differ.
    LIFECYCLE_ROUTINE query = nullptr;
    LIFECYCLE_ROUTINE_ARG install = nullptr;
    LIFECYCLE_ROUTINE initialize = nullptr;
    LIFECYCLE_ROUTINE update = nullptr;
    LIFECYCLE_ROUTINE_ARG generate = nullptr;
    LIFECYCLE_ROUTINE draw = nullptr;
    LIFECYCLE_ROUTINE kill = nullptr;
};

struct GaugeSpec {
    // A gauge whose icons are built with icon_2bc needs GAUGE_HEADER_VERSION_700 here; the
    // builders do not compare the two.
    std::uint32_t version = GAUGE_HEADER_VERSION_800;
    const char* name = nullptr;
    // Expects a list with a single root, as children<root> makes; further elements hang below it
    // through their next lists.
    ELEMENT_HEADER** elements = nullptr;
    MOUSERECT* mouse = nullptr;
    std::uint32_t width_mm = 100;
    GAUGE_CALLBACK callback = nullptr;
    LifecycleRoutines lifecycle{};
};

constexpr GAUGEHDR gauge_header(const GaugeSpec& s) {
    GAUGEHDR g{};
    g.gauge_header_version = s.version;
    g.gauge_name = s.name;
    g.elements_list = s.elements;
    g.query_routine = s.lifecycle.query;
    g.install_routine = s.lifecycle.install;
    g.initialize_routine = s.lifecycle.initialize;
    g.update_routine = s.lifecycle.update;
    g.generate_routine = s.lifecycle.generate;
    g.draw_routine = s.lifecycle.draw;
    g.kill_routine = s.lifecycle.kill;
    // Only the width is given; size_y_mm, the adjust factors, position, user_data and the host
    // words stay zero.
    g.size_x_mm = s.width_mm;
    g.mouse_rect = s.mouse;
    g.gauge_callback = s.callback;
    return g;
}

}  // namespace gauge
