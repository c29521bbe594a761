/*
 * Makes a second set of gauge instances that draws from copied records, so that a captured moment
 * can be shown apart from the live panel. A moment holds the element states and record bytes of
 * each live gauge, in the live panel's order. The constructor copies the configuration and the
 * gauge headers, builds the instances on them, and then loads a first moment. Each later moment
 * must match the live panel's gauge count and each shown gauge's element count.
 */
#include "bench/still_panel.h"

#include <cstring>
#include <stdexcept>

namespace bench {

namespace {

// The record an element points at, its own kind's bytes only (a shorter
// record may end where the module's memory does).
records::AnyRecord copy_of_record(const ELEMENT_HEADER* element) {
    records::AnyRecord copy;
    // Bytes past the end of a shorter record then read as zero.
    std::memset(&copy, 0, sizeof copy);
    records::visit(element, [&](const auto& record) { std::memcpy(&copy, &record, sizeof record); });
    return copy;
}

}  // namespace

PanelMoment moment_of(const InstalledPanel& panel) {
    PanelMoment moment;
    moment.gauges.reserve(panel.gauges.size());
    for (const PlacedGauge& placed : panel.gauges) {
        PanelMoment::Gauge& g = moment.gauges.emplace_back();
        g.elements = placed.instance->elements();
        g.records.reserve(g.elements.size());
        // The copied states still point at the live records; show() redirects them.
        for (const ElementState& s : g.elements) g.records.push_back(copy_of_record(s.element));
    }
    return moment;
}

StillPanel::StillPanel(const InstalledPanel& live, const PanelWindow* only)
    : live_config_(live.config.get()), live_gauges_(live.gauges.size()) {
    panel_.config = std::make_unique<PanelConfig>(*live.config);
    // Every window and placement is the copy's own, found where the live
    // one stands in the live panel's.
    auto placement_of = [&](const PanelWindow* window, const PanelGauge* placement) {
        const PanelWindow* w = window_of(window);
        // The placement's offset in the live window picks the same slot in the copy: the third
        // gauge is index 2 in both.
        return w != nullptr ? &w->gauges.at(static_cast<std::size_t>(placement - window->gauges.data())) : placement;
    };
    for (const PlaceholderGauge& g : live.placeholders)
        panel_.placeholders.push_back({window_of(g.window), placement_of(g.window, g.placement)});
    for (std::size_t n = 0; n < live.gauges.size(); ++n) {
        const PlacedGauge& placed = live.gauges[n];
        // A skipped gauge still uses up its n: if only gauges 0 and 2 are kept, their live_index
        // values are 0 and 2, matching a moment of the whole panel.
        if (only != nullptr && placed.window != only) continue;
        Gauge& g = gauges_.emplace_back();
        g.live_index = n;
        // The instance is given this header's address, so the header is made first and kept on the
        // heap.
        g.header = std::make_unique<GAUGEHDR>(*placed.instance->header());
        g.instance = std::make_unique<GaugeInstance>(placed.instance->module(), g.header.get(), placed.instance->window());
        if (g.instance->elements().size() != placed.instance->elements().size())
            throw std::logic_error(placed.instance->name() + ": its element list changed after it was installed");
        g.records.resize(g.instance->elements().size());
        panel_.gauges.push_back({window_of(placed.window), placement_of(placed.window, placed.placement), g.instance.get()});
    }
    // From the start it shows copies, never the live records.
    show(moment_of(live));
}

const PanelWindow* StillPanel::window_of(const PanelWindow* live) const {
    if (live == nullptr) return nullptr;
    const std::vector<PanelWindow>& windows = live_config_->windows;
    if (live < windows.data() || live >= windows.data() + windows.size())
        throw std::logic_error("a window of another panel");
    return &panel_.config->windows[static_cast<std::size_t>(live - windows.data())];
}

void StillPanel::show(const PanelMoment& moment) {
    if (moment.gauges.size() != live_gauges_) throw std::logic_error("a moment of another panel");
    for (Gauge& g : gauges_) {
        const PanelMoment::Gauge& shown = moment.gauges[g.live_index];
        std::vector<ElementState>& elements = g.instance->elements();
        if (shown.elements.size() != elements.size() || shown.records.size() != elements.size())
            throw std::logic_error("a moment of another panel");
        for (std::size_t i = 0; i < elements.size(); ++i) {
            g.records[i] = shown.records[i];
            // The record copy brought the live gauge's header pointer with it, so this must come
            // after the copy.
            g.records[i].header.gauge_header = g.header.get();
            elements[i] = shown.elements[i];
            elements[i].element = &g.records[i].header;
        }
    }
}

}  // namespace bench
