// What every gauge module shares: its exported records, the host's
// services as the module calls them, and the routines the framework
// supplies to every module.
#pragma once

#include <cstdint>

#include "gauge/abi.h"

#if defined(_WIN32)
#define GAUGE_EXPORT
#else
#define GAUGE_EXPORT __attribute__((visibility("default")))
#endif

// The two exports of every module. ImportTable is defined by the framework;
// each module defines its own Linkage.
extern "C" GAUGE_EXPORT GAUGESIMPORT ImportTable;

namespace gauge {

// The host's services table, written into ImportTable after loading.
inline PANELS& panels() { return *ImportTable.PANELSentry.fnptr; }

// One forwarding routine per host operation that the lifecycle routines,
// the bindings and the key events go through.
namespace host {
inline std::int32_t element_list_query(ELEMENT_HEADER* root) { return panels().element_list_query(root); }
inline std::int32_t element_list_install(ELEMENT_HEADER* root, std::uint32_t arg) {
    return panels().element_list_install(root, arg);
}
inline std::int32_t element_list_initialize(ELEMENT_HEADER* root) { return panels().element_list_initialize(root); }
inline std::int32_t element_list_update(ELEMENT_HEADER* root) { return panels().element_list_update(root); }
inline std::int32_t element_list_generate(ELEMENT_HEADER* root, std::uint32_t arg) {
    return panels().element_list_generate(root, arg);
}
inline std::int32_t element_list_plot(ELEMENT_HEADER* root) { return panels().element_list_plot(root); }
inline std::int32_t element_list_kill(ELEMENT_HEADER* root) { return panels().element_list_kill(root); }
inline void lookup_var(MODULE_VAR* var) { panels().lookup_var(var); }
inline std::int32_t trigger_key_event(std::uint32_t event_id, std::uint32_t value) {
    return panels().trigger_key_event(event_id, value);
}
inline std::int32_t panel_window_toggle(std::uint32_t ident) { return panels().panel_window_toggle(ident); }
}  // namespace host

// Refreshes a module-level binding and returns its value as a FLOAT64.
inline FLOAT64 lookup(MODULE_VAR& var) {
    host::lookup_var(&var);
    return var.var_value.n;
}

inline void send_key_event(std::uint32_t event_id, std::uint32_t value) { host::trigger_key_event(event_id, value); }

// Module init and deinit: nothing to set up or tear down.
void FSAPI module_init();
void FSAPI module_deinit();

// The gauge callback of a gauge without once-per-frame work: it returns at
// once for every service and changes nothing.
void FSAPI idle_gauge_callback(GAUGEHDR* gauge, std::int32_t service_id, std::uint32_t extra);

// The shared lifecycle routines: each acts on the root element of the
// module's first gauge, whichever gauge the host calls it for.
template <GAUGEHDR* First>
struct shared_lifecycle {
    static ELEMENT_HEADER* root() { return First->elements_list[0]; }
    static std::int32_t FSAPI query() { return host::element_list_query(root()); }
    static std::int32_t FSAPI install(std::uint32_t arg) { return host::element_list_install(root(), arg); }
    static std::int32_t FSAPI initialize() { return host::element_list_initialize(root()); }
    static std::int32_t FSAPI update() { return host::element_list_update(root()); }
    static std::int32_t FSAPI generate(std::uint32_t arg) { return host::element_list_generate(root(), arg); }
    static std::int32_t FSAPI draw() { return host::element_list_plot(root()); }
    static std::int32_t FSAPI kill() { return host::element_list_kill(root()); }
};

}  // namespace gauge

#include "gauge/builders.h"

namespace gauge {

// The seven shared lifecycle routines, ready for a gauge header.
template <GAUGEHDR* First>
constexpr LifecycleRoutines shared_lifecycle_routines() {
    using L = shared_lifecycle<First>;
    return LifecycleRoutines{&L::query, &L::install, &L::initialize, &L::update,
                             &L::generate, &L::draw, &L::kill};
}

}  // namespace gauge
