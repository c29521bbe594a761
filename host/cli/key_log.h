// The key events of a run as they happen, in the compact form an hour of
// flight needs: a run of the same event from the same gauge at a steady
// period (a switch's state sent every frame) is one line and one timeline
// row, from its first event to its last. Memory grows with the runs still
// going, not with the events.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/recorder.h"
#include "output.h"

namespace gaugebench {

// A line of the report's timeline: a scenario step, a key event or a sound,
// with how often it repeated.
struct TimelineRow {
    enum class Kind { step, key, sound, missing } kind;  // missing: a step for a gauge this panel lacks
    double from_s, to_s;
    std::string sender;  // key events: "module!gauge" whose code sent it, or "scenario"
    std::string text;
    std::size_t count = 1;
};

// Folds repeats: a row that matches the last row of its kind and sender
// within `gap_s` of it extends that row. A step for a gauge the panel
// lacks is the same news each time: it is one row, at its first time,
// however far apart its repeats are.
class TimelineFolder {
public:
    void add(TimelineRow row, double gap_s = 0.5);
    std::vector<TimelineRow> rows() const;  // in time order

private:
    std::vector<TimelineRow> rows_;
    std::unordered_map<std::string, std::size_t> missing_;  // text: its row
};

// The timeline's row for a run of key events: "sent every frame by X from
// t1 to t2" where it is one.
TimelineRow key_row(const bench::KeyRun& run);

class KeyLog {
public:
    explicit KeyLog(std::filesystem::path path);
    // After each world frame: the events the recorder took since the last
    // call, folded into runs; runs that have ended go to the file and the
    // timeline.
    void collect(bench::Recorder& recorder, std::uint64_t frame, TimelineFolder& rows);
    // The runs still going end with the flight.
    void finish(TimelineFolder& rows);
    std::uint64_t count() const { return count_; }

private:
    void write(const bench::KeyRun& run, TimelineFolder& rows);
    std::unique_ptr<OutputFile> file_;
    bench::KeyRuns runs_;
    std::string buffer_;  // lines not yet handed to the file
    std::uint64_t count_ = 0;
};

}  // namespace gaugebench
