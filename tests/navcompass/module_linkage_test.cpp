// The navigation set as the simulator sees it: its gauges in Linkage order
// on the older header, and one set of lifecycle routines that always works
// on the compass indicator.
#include "navcompass_test.h"
#include "records_check.h"

namespace bench::testing {
namespace {

// Holds the module to its linkage table by reading the headers and calling through their pointers,
// often with no gauge installed. Tests that need live readings install "GMK" on the host and
// compare what it shows before and after. One test swaps entries of the host's PANELS table for
// the answer functions defined here, calls the shared routines and one mouse handler, and puts the
// saved table back at its end.
class ModuleLinkage : public NavcompassTest {};

TEST_F(ModuleLinkage, SixGaugesOnTheOlderHeaderWithTheirWidths) {
    const std::vector<std::pair<std::string, std::uint32_t>> expected = {
        {"GMK", 125}, {"GMK_Ext", 200}, {"ADF", 300}, {"AdfExtKey", 68}, {"COM_1", 200}, {"PultGMK", 180}};
    // Names and widths are gathered in header order and compared as one vector after the loop, so
    // a gauge missing, added or out of order fails as surely as a wrong width.
    std::vector<std::pair<std::string, std::uint32_t>> listed;
    const GAUGEHDR* first = module.gauges().front();
    for (GAUGEHDR* g : module.gauges()) {
        SCOPED_TRACE(g->gauge_name);
        listed.emplace_back(g->gauge_name, g->size_x_mm);
        EXPECT_EQ(g->gauge_header_version, 0x2bcu);
        EXPECT_EQ(g->size_y_mm, 0u);
        EXPECT_NE(g->gauge_callback, nullptr);
        EXPECT_EQ(g->user_data, 0u);
        // One set of routines, shared by every header.
        EXPECT_NE(g->query_routine, nullptr);
        EXPECT_EQ(g->query_routine, first->query_routine);
        EXPECT_EQ(g->install_routine, first->install_routine);
        EXPECT_EQ(g->initialize_routine, first->initialize_routine);
        EXPECT_EQ(g->update_routine, first->update_routine);
        EXPECT_EQ(g->generate_routine, first->generate_routine);
        EXPECT_EQ(g->draw_routine, first->draw_routine);
        EXPECT_EQ(g->kill_routine, first->kill_routine);
        // Every tree is a chain, and the parent area takes no events.
        GaugeInstance instance(module, g, 0);
        for (const ElementState& s : instance.elements()) {
            // next_element is a null-terminated array; a null pointer in its place counts as no
            // children.
            const std::size_t children = [&] {
                std::size_t n = 0;
                for (ELEMENT_HEADER** c = s.element->next_element; c != nullptr && *c != nullptr; ++c) ++n;
                return n;
            }();
            // The last element is recognised by its address, so the loop must take references into
            // elements(). A copy would never match, and the last element would then be asked for
            // one child.
            EXPECT_EQ(children, &s == &instance.elements().back() ? 0u : 1u) << "bitmap " << s.bitmap();
        }
        EXPECT_EQ(g->mouse_rect[0].cursor, -1);
        EXPECT_EQ(g->mouse_rect[0].mouse_flags, 0u);
        EXPECT_EQ(instance.tooltip_record(), nullptr);
    }
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(module.linkage()->module_version, 0u);
}

TEST_F(ModuleLinkage, LifecycleRoutinesActOnTheCompassIndicatorWhicheverHeaderCarriesThem) {
    auto& gmk = install("GMK");
    // The three names are the first, fourth and last headers in the linkage list.
    expect_lifecycle_acts_on(host, module, gmk, {"GMK", "AdfExtKey", "PultGMK"});
}

// Host answers that no bench service gives, to see that the routines and
// the compass face's handler pass on what the host returned.
std::int32_t FSAPI answer_query(ELEMENT_HEADER*) { return 101; }
// Adding 1 ties the answer to the argument: install_routine(41) gives 42 only if 41 reached the
// host unchanged.
std::int32_t FSAPI answer_install(ELEMENT_HEADER*, std::uint32_t arg) { return static_cast<std::int32_t>(arg) + 1; }
std::int32_t FSAPI answer_initialize(ELEMENT_HEADER*) { return 103; }
// A negative answer shows that the sign survives the way back.
std::int32_t FSAPI answer_update(ELEMENT_HEADER*) { return -104; }
std::int32_t FSAPI answer_generate(ELEMENT_HEADER*, std::uint32_t arg) { return static_cast<std::int32_t>(arg) + 2; }
std::int32_t FSAPI answer_plot(ELEMENT_HEADER*) { return 106; }
std::int32_t FSAPI answer_kill(ELEMENT_HEADER*) { return 107; }
std::int32_t FSAPI answer_toggle(std::uint32_t ident) { return static_cast<std::int32_t>(ident) * 10; }

TEST_F(ModuleLinkage, RoutinesAndTheFaceHandlerReturnWhatTheHostReturned) {
    // The whole table is copied before any entry changes. The checks are EXPECT, which carry on
    // after a failure, so a wrong answer does not skip the restore on the last line.
    PANELS saved = *host.panels();
    host.panels()->element_list_query = answer_query;
    host.panels()->element_list_install = answer_install;
    host.panels()->element_list_initialize = answer_initialize;
    host.panels()->element_list_update = answer_update;
    host.panels()->element_list_generate = answer_generate;
    host.panels()->element_list_plot = answer_plot;
    host.panels()->element_list_kill = answer_kill;
    host.panels()->panel_window_toggle = answer_toggle;
    GAUGEHDR* g = module.gauge("COM_1");
    EXPECT_EQ(g->query_routine(), 101);
    EXPECT_EQ(g->install_routine(41), 42);
    EXPECT_EQ(g->initialize_routine(), 103);
    EXPECT_EQ(g->update_routine(), -104);
    EXPECT_EQ(g->generate_routine(7), 9);
    EXPECT_EQ(g->draw_routine(), 106);
    EXPECT_EQ(g->kill_routine(), 107);
    PIXPOINT centre{75, 75};
    GAUGEHDR* gmk = module.gauge("GMK");
    // The handler is called directly, with no click through the host. The fake toggle returns ten
    // times its ident, so 620 proves both that 62 was passed and that the result came back.
    EXPECT_EQ(gmk->mouse_rect[1].handler.handler(&centre, MOUSE_LEFTSINGLE), 620);  // ident 62
    *host.panels() = saved;
}

TEST_F(ModuleLinkage, CompassFaceTogglesItsPanelWindow) {
    auto& gmk = install("GMK");
    EXPECT_FALSE(host.window_visible(62));
    EXPECT_EQ(click(gmk, click::gmk_centre), 1);  // what the host's toggle returned
    EXPECT_TRUE(host.window_visible(62));
    EXPECT_EQ(click(gmk, click::gmk_centre), 1);
    EXPECT_FALSE(host.window_visible(62));
}

TEST_F(ModuleLinkage, GaugesWithoutPerFrameWorkIgnoreEveryService) {
    power_on();
    auto& gmk = install("GMK");
    ticks(4);
    const double card_before = card(gmk);
    // Empties the log of whatever power-up and the four ticks sent, so that a key found later
    // comes from the callbacks or the refresh.
    host.aircraft().clear_key_log();
    for (const char* name : {"GMK_Ext", "AdfExtKey", "PultGMK", "COM_1", "ADF", "GMK"}) {
        GAUGEHDR* g = module.gauge(name);
        for (std::int32_t service : {7, 8, 9, 10, 11, 13, 15, 99, -1}) g->gauge_callback(g, service, 0);
        // "GMK" and "ADF" are not sent the pre-update service, so this test says nothing about
        // what they do on it.
        if (std::string(name) != "GMK" && std::string(name) != "ADF") g->gauge_callback(g, PANEL_SERVICE_PRE_UPDATE, 0);
    }
    host.refresh(gmk);
    EXPECT_TRUE(host.key_events().empty());
    EXPECT_DOUBLE_EQ(card(gmk), card_before);
}

}  // namespace
}  // namespace bench::testing
