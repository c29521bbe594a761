// The HTML report of gaugebench run: an index of panels at the top, then a
// section per panel with its video and sounds, its moments by day and by
// night side by side beside the folded timeline of steps, key events and
// sounds, and a strip per gauge through the moments.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bench/scenario.h"
#include "key_log.h"
#include "sound_track.h"

namespace gaugebench {

// One line of a snapshot's readings: what the aircraft did, and, where an
// instrument is wired to another simulator variable than its name says,
// which one (so a correct instrument is not taken for a wrong one).
struct Reading {
    std::string what, value, wired;
};

struct SnapshotReport {
    std::string label;
    double at_s;
    struct WindowImages {
        std::string title, day_png, night_png;  // relative to the report
    };
    std::vector<WindowImages> windows;
    std::vector<Reading> readings;  // what the aircraft did then
};

struct GaugeStrip {
    std::string name;                 // module!gauge
    std::vector<std::string> pngs;    // one a snapshot, relative to the report
};

struct PanelReport {
    std::string name, id, path;  // id: the section's anchor
    std::string flight;          // the scenario this panel flew
    double duration_s = 0;
    std::vector<std::string> notes;
    std::vector<SnapshotReport> snapshots;
    std::vector<GaugeStrip> strips;
    std::vector<TimelineRow> timeline;
    std::size_t key_events = 0;
    std::string events_file;  // relative to the report
    std::vector<SoundClip> sound_clips;  // each sound that played, once
    std::vector<SoundPlay> sound_plays;  // in time order
    struct Video {
        std::string title;  // the window's
        std::string file;   // relative to the report
        double width = 0;   // of its frames, in pixels
    };
    std::vector<Video> videos;  // one a window
    double video_fps = 0;
};

// The page, as text.
std::string report_html(const bench::Scenario& scenario, const std::vector<PanelReport>& panels,
                        const std::vector<std::string>& notes);

}  // namespace gaugebench
