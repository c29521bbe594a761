// A panel held at one frame, for drawing while the flight goes on: what
// every gauge showed is copied out of the host between frames (a
// PanelMoment), and a StillPanel shows such a copy to a compositor exactly
// as the live panel showed it at that frame. Neither reads the host, the
// module's memory or the gauge runner's mirrored records once made.
#pragma once

#include <memory>
#include <vector>

#include "bench/host.h"
#include "bench/panel_config.h"
#include "bench/records.h"

namespace bench {

// What each gauge of a panel shows at one frame, in panel order: every
// element's state as the host derived it, and its record as the module
// (or the mirror of a shipped module) holds it, the bytes of its kind.
struct PanelMoment {
    struct Gauge {
        std::vector<ElementState> elements;
        std::vector<records::AnyRecord> records;  // by element, in drawing order
    };
    std::vector<Gauge> gauges;
};

// Copies what the panel's gauges show now; taken between frames, on the
// thread that flies them.
PanelMoment moment_of(const InstalledPanel& panel);

// A copy of the live panel's configuration, windows and placeholders, with
// gauges of its own that show what the last show() gave them and nothing
// else: drawing one of its windows draws the live panel's picture of that
// window at that frame. Any number of threads may draw it at once while
// nothing calls show().
class StillPanel {
public:
    // Made before the flight, from the live panel's gauges (their element
    // lists, and their headers as copies): every gauge, or those of one
    // window of the live panel.
    explicit StillPanel(const InstalledPanel& live, const PanelWindow* only = nullptr);
    StillPanel(const StillPanel&) = delete;
    StillPanel& operator=(const StillPanel&) = delete;

    const InstalledPanel& panel() const { return panel_; }
    // The copy of a window of the live panel.
    const PanelWindow* window_of(const PanelWindow* live) const;
    // Shows a moment of the live panel this was made from.
    void show(const PanelMoment& moment);

private:
    struct Gauge {
        std::size_t live_index = 0;                // in the live panel's gauges
        std::unique_ptr<GAUGEHDR> header;          // a copy: the name and version the drawing reads
        std::unique_ptr<GaugeInstance> instance;   // stays where it was made (compositors key on it)
        std::vector<records::AnyRecord> records;   // what its elements point at
    };
    const PanelConfig* live_config_;
    std::size_t live_gauges_;
    InstalledPanel panel_;
    std::vector<Gauge> gauges_;
};

}  // namespace bench
