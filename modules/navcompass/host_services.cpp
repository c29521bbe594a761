// The host's services as the navigation set calls them: one forwarding
// routine per operation, and the lifecycle routines built on them.
#include "navcompass.h"

namespace navcompass {

std::int32_t element_list_query(ELEMENT_HEADER* root) { return gauge::panels().element_list_query(root); }
std::int32_t element_list_install(ELEMENT_HEADER* root, std::uint32_t arg) {
    return gauge::panels().element_list_install(root, arg);
}
std::int32_t element_list_initialize(ELEMENT_HEADER* root) { return gauge::panels().element_list_initialize(root); }
std::int32_t element_list_update(ELEMENT_HEADER* root) { return gauge::panels().element_list_update(root); }
std::int32_t element_list_generate(ELEMENT_HEADER* root, std::uint32_t arg) {
    return gauge::panels().element_list_generate(root, arg);
}
std::int32_t element_list_plot(ELEMENT_HEADER* root) { return gauge::panels().element_list_plot(root); }
std::int32_t element_list_kill(ELEMENT_HEADER* root) { return gauge::panels().element_list_kill(root); }
void lookup_var(MODULE_VAR* var) { gauge::panels().lookup_var(var); }
std::int32_t trigger_key_event(std::uint32_t event_id, std::uint32_t value) {
    return gauge::panels().trigger_key_event(event_id, value);
}
std::int32_t panel_window_toggle(std::uint32_t ident) { return gauge::panels().panel_window_toggle(ident); }

namespace {
// The routines receive no gauge: they always work on the compass
// indicator's element list.
ELEMENT_HEADER* first_gauge_root() { return compass_indicator_gauge.elements_list[0]; }
}  // namespace

std::int32_t FSAPI query_gauge() { return element_list_query(first_gauge_root()); }
std::int32_t FSAPI install_gauge(std::uint32_t arg) { return element_list_install(first_gauge_root(), arg); }
std::int32_t FSAPI initialize_gauge() { return element_list_initialize(first_gauge_root()); }
std::int32_t FSAPI update_gauge() { return element_list_update(first_gauge_root()); }
std::int32_t FSAPI generate_gauge(std::uint32_t arg) { return element_list_generate(first_gauge_root(), arg); }
std::int32_t FSAPI draw_gauge() { return element_list_plot(first_gauge_root()); }
std::int32_t FSAPI kill_gauge() { return element_list_kill(first_gauge_root()); }

void FSAPI idle_gauge_callback(GAUGEHDR*, std::int32_t, std::uint32_t) {}

MODULE_VAR tick_count_var = gauge::token_var(token::tick_count);

}  // namespace navcompass
