// The panel system's gauge records, exactly as the simulator reads them.
//
// Every record here is shared memory between a gauge module and its host:
// the module initialises it statically, the host reads it and fills the
// fields marked as host working fields. Field order and widths are the
// simulator's; on 32-bit targets the static_asserts at the end pin them.
#pragma once

#include <cstddef>
#include <cstdint>

// Every routine exchanged between module and host uses the 32-bit Windows
// __stdcall convention. Elsewhere (the native bench build) it is the
// platform's ordinary convention.
#if defined(_WIN32) && !defined(_WIN64)
#define FSAPI __stdcall
#else
#define FSAPI
#endif

#if UINTPTR_MAX == 0xFFFFFFFFu
#define GAUGE_ABI_32BIT 1
#else
#define GAUGE_ABI_32BIT 0
#endif

using FLOAT64 = double;
using FLOAT32 = float;

struct GAUGEHDR;
struct ELEMENT_HEADER;
struct MODULE_VAR;
struct PANELS;

// On the simulator's 32-bit ABI records use four-byte alignment: a FLOAT64
// may follow a single 32-bit word. The native bench build keeps natural
// alignment for its wider pointers.
#if GAUGE_ABI_32BIT
#pragma pack(push, 4)
#endif

struct PIXPOINT {
    std::int32_t x;
    std::int32_t y;
};

// ---------------------------------------------------------------------------
// Token-variable binding
// ---------------------------------------------------------------------------

// The value of a token variable: a FLOAT64, or a 32-bit integer in the low
// half (frequencies in binary-coded decimal, for example).
union VAR_VALUE {
    FLOAT64 n;
    std::uint32_t u;
    std::int32_t s;
    std::uint64_t raw;
};

struct MODULE_VAR {
    std::uint32_t id;          // token variable id; 0 means none
    void* var_ptr;             // host working field
    std::uint32_t var_type;    // host working field
    VAR_VALUE var_value;       // filled by the host on refresh / lookup_var
    VAR_VALUE var_old;         // host working field
};

// ---------------------------------------------------------------------------
// Element records
// ---------------------------------------------------------------------------

enum ELEMENT_KIND : std::uint32_t {
    ELEMENT_STATIC_IMAGE = 0,
    ELEMENT_NEEDLE = 1,
    ELEMENT_STRING = 2,
    ELEMENT_SLIDER = 3,
    ELEMENT_ICON = 4,
    ELEMENT_MOVING_IMAGE = 5,
    ELEMENT_SPRITE = 6,
};

// Image flags.
inline constexpr std::uint32_t IMAGE_USE_TRANSPARENCY = 0x1;
inline constexpr std::uint32_t IMAGE_USE_ERASE = 0x2;
inline constexpr std::uint32_t IMAGE_USE_BRIGHT = 0x4;
inline constexpr std::uint32_t IMAGE_BILINEAR_COLOR = 0x80;
inline constexpr std::uint32_t IMAGE_USE_LUMINOUS = 0x4000;
inline constexpr std::uint32_t IMAGE_HIDDEN = 0x40000000;

struct FAILURE_RECORD {
    std::uint32_t key;      // simulator failure key; 0 ends the array
    std::uint32_t action;   // 0 nothing, 1 freeze, 2 drive to zero
    std::uint32_t reserved;
};

inline constexpr std::uint32_t FAIL_ACTION_NONE = 0;
inline constexpr std::uint32_t FAIL_ACTION_FREEZE = 1;
inline constexpr std::uint32_t FAIL_ACTION_ZERO = 2;

// Common element header: the first fields of every element.
struct ELEMENT_HEADER {
    std::uint32_t element_type;
    std::uint32_t resource_id;          // 0xFFFFFFFF for strings
    PIXPOINT position;                  // top-left corner; a needle's pivot
    PIXPOINT previous_position;         // host working field
    PIXPOINT offset;                    // needle pivot / sprite texture centre
    GAUGEHDR* gauge_header;
    ELEMENT_HEADER* previous_element;   // host working field
    ELEMENT_HEADER** next_element;      // null-terminated list of children
    FAILURE_RECORD* failure_records;
    std::uint32_t image_flags;
    std::uint32_t special_instrumentation_flags;
    std::uint32_t reserved;
};

struct ELEMENT_STATIC_IMAGE_RECORD {
    ELEMENT_HEADER header;
    std::uint32_t host_working[9];
};

// One calibration point: where the needle tip points for a value.
struct NONLINEARITY {
    PIXPOINT point;
    FLOAT64 value;
    std::uint32_t angle;      // host working field
    std::uint32_t reserved;
};

struct ELEMENT_NEEDLE_RECORD;
struct ELEMENT_ICON_RECORD;
struct ELEMENT_ICON_2BC_RECORD;
struct ELEMENT_SPRITE_RECORD;
struct ELEMENT_MOVING_IMAGE_RECORD;
struct ELEMENT_STRING_RECORD;

using NEEDLE_UPDATE_CALLBACK = FLOAT64(FSAPI*)(ELEMENT_NEEDLE_RECORD*);
using ICON_UPDATE_CALLBACK = FLOAT64(FSAPI*)(ELEMENT_ICON_RECORD*);
using ICON_2BC_UPDATE_CALLBACK = FLOAT64(FSAPI*)(ELEMENT_ICON_2BC_RECORD*);
using SPRITE_UPDATE_CALLBACK = FLOAT64(FSAPI*)(ELEMENT_SPRITE_RECORD*);
using MOVING_IMAGE_UPDATE_CALLBACK = FLOAT64(FSAPI*)(ELEMENT_MOVING_IMAGE_RECORD*);
using STRING_UPDATE_CALLBACK = FLOAT64(FSAPI*)(ELEMENT_STRING_RECORD*);

struct ELEMENT_NEEDLE_RECORD {
    ELEMENT_HEADER header;
    MODULE_VAR source_var;
    std::uint32_t host_working_1[6];
    NONLINEARITY* nonlinearity_table;
    std::uint32_t nonlinearity_entries;
    std::uint32_t max_degrees_per_tick;   // 0 is unlimited
    std::uint32_t host_working_2[25];
    NEEDLE_UPDATE_CALLBACK update_cb;
    std::uint32_t host_working_3[2];
};

// Icon record of header version 0x320.
struct ELEMENT_ICON_RECORD {
    ELEMENT_HEADER header;
    MODULE_VAR source_var;
    std::uint32_t host_working_1;
    std::uint32_t switch_type;
    std::uint32_t host_working_2[4];
    std::uint32_t picture_count;          // image n is resource id + n
    std::uint32_t host_working_3[4];
    ICON_UPDATE_CALLBACK update_cb;       // image index, or -1 for none
    std::uint32_t host_working_4;
};

// Icon record of the older header version 0x2bc: one word shorter.
struct ELEMENT_ICON_2BC_RECORD {
    ELEMENT_HEADER header;
    MODULE_VAR source_var;
    std::uint32_t host_working_1;
    std::uint32_t switch_type;
    std::uint32_t host_working_2[4];
    std::uint32_t picture_count;
    std::uint32_t host_working_3[4];
    ICON_2BC_UPDATE_CALLBACK update_cb;
};

// One axis of a sprite: source variable and its scale.
struct SPRITE_AXIS {
    MODULE_VAR source_var;
    std::uint32_t host_word;
    FLOAT64 scale;
};

// A bitmap moved and rotated under its mask (resource id + 1).
struct ELEMENT_SPRITE_RECORD {
    ELEMENT_HEADER header;
    SPRITE_AXIS x;             // horizontal shift, pixels = value * scale
    SPRITE_AXIS y;             // vertical shift
    SPRITE_AXIS rotation;      // degrees = value * scale
    FLOAT32 texture_scale_x;
    FLOAT32 texture_scale_y;
    std::uint32_t host_working_1[32];
    SPRITE_UPDATE_CALLBACK update_x;
    SPRITE_UPDATE_CALLBACK update_y;
    SPRITE_UPDATE_CALLBACK update_rotation;
    std::uint32_t host_working_2[6];
};

// One axis of a moving image: its value range mapped onto the strip.
struct MOVING_IMAGE_AXIS {
    MODULE_VAR source_var;
    std::uint32_t host_word_1;
    FLOAT64 minimum;
    FLOAT64 maximum;
    std::uint32_t host_word_2;
};

// A strip sliding behind its window mask (resource id + 1).
struct ELEMENT_MOVING_IMAGE_RECORD {
    ELEMENT_HEADER header;
    MOVING_IMAGE_AXIS x;
    MOVING_IMAGE_AXIS y;
    std::uint32_t host_working_1[20];
    MOVING_IMAGE_UPDATE_CALLBACK update_x;
    MOVING_IMAGE_UPDATE_CALLBACK update_y;
    std::uint32_t host_working_2[4];
};

// Text drawn by the host into a box starting at the element's position.
struct ELEMENT_STRING_RECORD {
    ELEMENT_HEADER header;
    MODULE_VAR source_var[3];
    std::uint32_t host_working_1[10];
    char* string;                     // host-owned buffer
    std::uint32_t host_working_2;
    std::int32_t box_width;
    std::int32_t box_height;
    std::uint32_t host_working_3[2];
    std::uint32_t fg_color;           // 0x00BBGGRR
    std::uint32_t bg_color;
    std::uint32_t hilite_color;
    std::uint32_t host_working_4[7];
    char font_name[32];
    std::uint32_t font_weight;
    std::uint32_t font_charset;
    std::uint32_t draw_text_flags;    // Windows DT_* flags
    std::uint32_t max_string_length;
    std::uint32_t host_working_5[4];
    STRING_UPDATE_CALLBACK update_cb;
    std::uint32_t host_working_6[2];
};

// Windows text-drawing flags in use.
inline constexpr std::uint32_t DT_CENTER_FLAG = 0x1;
inline constexpr std::uint32_t DT_VCENTER_FLAG = 0x4;
inline constexpr std::uint32_t DT_SINGLELINE_FLAG = 0x20;

// ---------------------------------------------------------------------------
// Mouse areas and tooltips
// ---------------------------------------------------------------------------

enum MOUSE_RECT_TYPE : std::uint32_t {
    MOUSE_RECT_EOL = 0,
    MOUSE_RECT_PARENT = 1,
    MOUSE_RECT_CHILD = 2,
    MOUSE_RECT_END_PARENT = 3,
    MOUSE_RECT_USER = 4,     // the tooltip record
};

enum CURSOR_TYPE : std::int32_t {
    CURSOR_NONE = -1,
    CURSOR_UPARROW = 1,
    CURSOR_DOWNARROW = 2,
    CURSOR_LEFTARROW = 3,
    CURSOR_RIGHTARROW = 4,
    CURSOR_HAND = 5,
};

inline constexpr std::uint32_t MOUSE_LEFTSINGLE = 0x20000000;
inline constexpr std::uint32_t MOUSE_DOWN_REPEAT = 0x00200000;
inline constexpr std::uint32_t MOUSE_LEFTSINGLE_REPEAT = 0x20200000;
inline constexpr std::uint32_t MOUSE_LEFTDRAG = 0x00800000;
inline constexpr std::uint32_t MOUSE_RIGHTSINGLE = 0x80000000;

using MOUSE_FUNCTION = std::int32_t(FSAPI*)(PIXPOINT* point, std::uint32_t mouse_flags);
using MOUSE_TOOLTIP_CALLBACK = FLOAT64(FSAPI*)(FLOAT64 number, std::uint32_t id,
                                              const char* text, MODULE_VAR* source_var,
                                              GAUGEHDR* gauge);

// The argument of a tooltip's "%1!d!" placeholder.
struct MOUSE_TOOLTIP_ARGS {
    MODULE_VAR source_var;
    FLOAT64 scale;
    std::uint32_t host_defined[6];
    MOUSE_TOOLTIP_CALLBACK callback;   // null for texts without a placeholder
    std::uint32_t reserved[2];
};

// The handler field of a child area is its routine; on the tooltip record
// it holds the tooltip text instead.
union MOUSE_HANDLER_FIELD {
    MOUSE_FUNCTION handler;
    const char* tooltip_text;
};

struct MOUSERECT {
    std::uint32_t rect_type;
    std::int32_t x;
    std::int32_t y;
    std::int32_t width;
    std::int32_t height;
    std::int32_t cursor;
    std::uint32_t help_id;
    std::uint32_t mouse_flags;
    std::uint32_t event_id;
    MOUSE_HANDLER_FIELD handler;
    MOUSE_TOOLTIP_ARGS* tooltip_args;
};

// ---------------------------------------------------------------------------
// Gauge header and module linkage
// ---------------------------------------------------------------------------

using LIFECYCLE_ROUTINE = std::int32_t(FSAPI*)(void);
using LIFECYCLE_ROUTINE_ARG = std::int32_t(FSAPI*)(std::uint32_t);
using GAUGE_CALLBACK = void(FSAPI*)(GAUGEHDR* gauge, std::int32_t service_id, std::uint32_t extra);
using MODULE_ROUTINE = void(FSAPI*)(void);

// Gauge-callback services.
enum PANEL_SERVICE : std::int32_t {
    PANEL_SERVICE_PRE_QUERY = 0,
    PANEL_SERVICE_POST_QUERY = 1,
    PANEL_SERVICE_PRE_INSTALL = 2,
    PANEL_SERVICE_POST_INSTALL = 3,
    PANEL_SERVICE_PRE_INITIALIZE = 4,
    PANEL_SERVICE_POST_INITIALIZE = 5,
    PANEL_SERVICE_PRE_UPDATE = 6,
    PANEL_SERVICE_POST_UPDATE = 7,
    PANEL_SERVICE_PRE_GENERATE = 8,
    PANEL_SERVICE_POST_GENERATE = 9,
    PANEL_SERVICE_PRE_DRAW = 10,
    PANEL_SERVICE_POST_DRAW = 11,
    PANEL_SERVICE_PRE_KILL = 12,
    PANEL_SERVICE_POST_KILL = 13,
    PANEL_SERVICE_CONNECT_TO_WINDOW = 14,
};

inline constexpr std::uint32_t GAUGE_HEADER_VERSION_700 = 0x2bc;
inline constexpr std::uint32_t GAUGE_HEADER_VERSION_800 = 0x320;

// Words reserved after the user data for the host's own header fields.
inline constexpr std::size_t GAUGE_HEADER_HOST_WORDS = 64;

struct GAUGEHDR {
    std::uint32_t gauge_header_version;
    const char* gauge_name;
    ELEMENT_HEADER** elements_list;       // exactly one entry: the root
    LIFECYCLE_ROUTINE query_routine;
    LIFECYCLE_ROUTINE_ARG install_routine;
    LIFECYCLE_ROUTINE initialize_routine;
    LIFECYCLE_ROUTINE update_routine;
    LIFECYCLE_ROUTINE_ARG generate_routine;
    LIFECYCLE_ROUTINE draw_routine;
    LIFECYCLE_ROUTINE kill_routine;
    void* reserved1;
    std::uint32_t size_x_mm;
    std::uint32_t size_y_mm;
    FLOAT32 x_adjust;
    FLOAT32 y_adjust;
    std::uint32_t reserved2;
    std::uint32_t reserved3;
    PIXPOINT position;
    std::uint32_t reserved4;
    MOUSERECT* mouse_rect;
    GAUGE_CALLBACK gauge_callback;
    std::uint32_t user_data;
    std::uint32_t host_working[GAUGE_HEADER_HOST_WORDS];
};

// The PANELS services table that the host writes into ImportTable. Only
// the slots the modules call are named; the others are the host's.
struct PANELS {
    void* host_slots_0[24];
    std::int32_t(FSAPI* element_list_query)(ELEMENT_HEADER* root);                   // 96
    std::int32_t(FSAPI* element_list_install)(ELEMENT_HEADER* root, std::uint32_t arg); // 100
    std::int32_t(FSAPI* element_list_initialize)(ELEMENT_HEADER* root);              // 104
    std::int32_t(FSAPI* element_list_update)(ELEMENT_HEADER* root);                  // 108
    std::int32_t(FSAPI* element_list_generate)(ELEMENT_HEADER* root, std::uint32_t arg); // 112
    std::int32_t(FSAPI* element_list_plot)(ELEMENT_HEADER* root);                    // 116
    std::int32_t(FSAPI* element_list_erase)(ELEMENT_HEADER* root);                   // 120
    std::int32_t(FSAPI* element_list_kill)(ELEMENT_HEADER* root);                    // 124
    void* host_slots_128[3];
    std::int32_t(FSAPI* panel_window_toggle)(std::uint32_t ident);                   // 140
    std::int32_t(FSAPI* trigger_key_event)(std::uint32_t event_id, std::uint32_t value); // 144
    void* host_slots_148[3];
    void(FSAPI* lookup_var)(MODULE_VAR* var);                                        // 160
    void* host_slots_164[4];
    std::int32_t(FSAPI* close_panel_window)(std::uint32_t ident);              // 180
    void* host_slots_184[27];
    std::uint32_t(FSAPI* get_units_enum)(const char* units_name);                    // 292
    void* host_slots_296[1];
    FLOAT64(FSAPI* aircraft_varget)(std::uint32_t var_id, std::uint32_t units, std::uint32_t index); // 300
};

// ImportTable: the services entry (0x0F, PANELS pointer) and a closing entry.
inline constexpr std::uint32_t IMPORT_PANELS_ENTRY_ID = 0x0F;

struct GAUGESIMPORT {
    struct {
        std::uint32_t fnID;
        PANELS* fnptr;
    } PANELSentry;
    struct {
        std::uint32_t fnID;
        void* fnptr;
    } nullentry;
};

inline constexpr std::uint32_t GAUGE_MODULE_ID = 0x13;

// Linkage as the host reads it: fixed fields, then the gauge headers closed
// by a null pointer.
struct GAUGESLINKAGE {
    std::uint32_t ModuleID;
    MODULE_ROUTINE module_init;
    MODULE_ROUTINE module_deinit;
    std::uint32_t flags;
    std::uint32_t module_status;
    std::uint32_t module_version;
    GAUGEHDR* gauge_table[1];
};

// Linkage as a module defines it, sized for its gauge count.
template <std::size_t GaugeCount>
struct GAUGESLINKAGE_OF {
    std::uint32_t ModuleID;
    MODULE_ROUTINE module_init;
    MODULE_ROUTINE module_deinit;
    std::uint32_t flags;
    std::uint32_t module_status;
    std::uint32_t module_version;
    GAUGEHDR* gauge_table[GaugeCount + 1];
};

#if GAUGE_ABI_32BIT
#pragma pack(pop)
#endif

// ---------------------------------------------------------------------------
// Layout pins for the 32-bit simulator ABI
// ---------------------------------------------------------------------------
#if GAUGE_ABI_32BIT
static_assert(sizeof(PIXPOINT) == 8);
static_assert(sizeof(MODULE_VAR) == 28);
static_assert(offsetof(MODULE_VAR, var_value) == 12);
static_assert(offsetof(MODULE_VAR, var_old) == 20);
static_assert(sizeof(FAILURE_RECORD) == 12);
static_assert(sizeof(NONLINEARITY) == 24);
static_assert(offsetof(NONLINEARITY, value) == 8);
static_assert(sizeof(ELEMENT_HEADER) == 60);
static_assert(offsetof(ELEMENT_HEADER, gauge_header) == 32);
static_assert(offsetof(ELEMENT_HEADER, next_element) == 40);
static_assert(offsetof(ELEMENT_HEADER, failure_records) == 44);
static_assert(offsetof(ELEMENT_HEADER, image_flags) == 48);
static_assert(sizeof(ELEMENT_STATIC_IMAGE_RECORD) == 60 + 9 * 4);
static_assert(offsetof(ELEMENT_NEEDLE_RECORD, source_var) == 60);
static_assert(offsetof(ELEMENT_NEEDLE_RECORD, nonlinearity_table) == 60 + 28 + 24);
static_assert(offsetof(ELEMENT_NEEDLE_RECORD, max_degrees_per_tick) == 120);
static_assert(offsetof(ELEMENT_NEEDLE_RECORD, update_cb) == 124 + 25 * 4);
static_assert(sizeof(ELEMENT_NEEDLE_RECORD) == 224 + 4 + 8);
static_assert(offsetof(ELEMENT_ICON_RECORD, switch_type) == 92);
static_assert(offsetof(ELEMENT_ICON_RECORD, picture_count) == 112);
static_assert(offsetof(ELEMENT_ICON_RECORD, update_cb) == 132);
static_assert(sizeof(ELEMENT_ICON_RECORD) == 140);
static_assert(sizeof(ELEMENT_ICON_2BC_RECORD) == sizeof(ELEMENT_ICON_RECORD) - 4);
static_assert(offsetof(ELEMENT_ICON_2BC_RECORD, update_cb) == offsetof(ELEMENT_ICON_RECORD, update_cb));
static_assert(sizeof(SPRITE_AXIS) == 40);
static_assert(offsetof(ELEMENT_SPRITE_RECORD, texture_scale_x) == 60 + 3 * 40);
static_assert(offsetof(ELEMENT_SPRITE_RECORD, update_x) == 188 + 32 * 4);
static_assert(sizeof(ELEMENT_SPRITE_RECORD) == 316 + 12 + 24);
static_assert(sizeof(MOVING_IMAGE_AXIS) == 52);
static_assert(offsetof(ELEMENT_MOVING_IMAGE_RECORD, update_x) == 60 + 2 * 52 + 20 * 4);
static_assert(sizeof(ELEMENT_MOVING_IMAGE_RECORD) == 244 + 8 + 16);
static_assert(offsetof(ELEMENT_STRING_RECORD, string) == 60 + 3 * 28 + 40);
static_assert(offsetof(ELEMENT_STRING_RECORD, box_width) == 192);
static_assert(offsetof(ELEMENT_STRING_RECORD, fg_color) == 208);
static_assert(offsetof(ELEMENT_STRING_RECORD, font_name) == 248);
static_assert(offsetof(ELEMENT_STRING_RECORD, draw_text_flags) == 288);
static_assert(offsetof(ELEMENT_STRING_RECORD, max_string_length) == 292);
static_assert(offsetof(ELEMENT_STRING_RECORD, update_cb) == 312);
static_assert(sizeof(ELEMENT_STRING_RECORD) == 324);
static_assert(sizeof(MOUSE_TOOLTIP_ARGS) == 28 + 8 + 24 + 4 + 8);
static_assert(offsetof(MOUSE_TOOLTIP_ARGS, callback) == 60);
static_assert(sizeof(MOUSERECT) == 44);
static_assert(offsetof(MOUSERECT, handler) == 36);
static_assert(offsetof(MOUSERECT, tooltip_args) == 40);
static_assert(offsetof(GAUGEHDR, elements_list) == 8);
static_assert(offsetof(GAUGEHDR, query_routine) == 12);
static_assert(offsetof(GAUGEHDR, kill_routine) == 36);
static_assert(offsetof(GAUGEHDR, size_x_mm) == 44);
static_assert(offsetof(GAUGEHDR, position) == 68);
static_assert(offsetof(GAUGEHDR, mouse_rect) == 80);
static_assert(offsetof(GAUGEHDR, gauge_callback) == 84);
static_assert(offsetof(GAUGEHDR, user_data) == 88);
static_assert(sizeof(GAUGEHDR) == 92 + GAUGE_HEADER_HOST_WORDS * 4);
static_assert(offsetof(PANELS, element_list_query) == 96);
static_assert(offsetof(PANELS, element_list_install) == 100);
static_assert(offsetof(PANELS, element_list_initialize) == 104);
static_assert(offsetof(PANELS, element_list_update) == 108);
static_assert(offsetof(PANELS, element_list_generate) == 112);
static_assert(offsetof(PANELS, element_list_plot) == 116);
static_assert(offsetof(PANELS, element_list_erase) == 120);
static_assert(offsetof(PANELS, element_list_kill) == 124);
static_assert(offsetof(PANELS, panel_window_toggle) == 140);
static_assert(offsetof(PANELS, trigger_key_event) == 144);
static_assert(offsetof(PANELS, lookup_var) == 160);
static_assert(offsetof(PANELS, close_panel_window) == 180);
static_assert(offsetof(PANELS, get_units_enum) == 292);
static_assert(offsetof(PANELS, aircraft_varget) == 300);
static_assert(sizeof(GAUGESIMPORT) == 16);
static_assert(offsetof(GAUGESLINKAGE, gauge_table) == 24);
static_assert(offsetof(GAUGESLINKAGE_OF<19>, gauge_table) == 24);
#endif
