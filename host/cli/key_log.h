// The key events of a run as they happen: every one streamed to a JSON
// lines file, and the timeline's rows, in which a run of the same event
// from the same sender is folded into one row with a count and a time
// range. Memory grows with the folded rows, not with the events.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/host.h"
#include "bench/scenario.h"
#include "output.h"

namespace gaugebench {

// A line of the report's timeline: a scenario step, a key event or a sound,
// with how often it repeated.
struct TimelineRow {
    enum class Kind { step, key, sound } kind;
    double from_s, to_s;
    std::string sender;  // key events: "module!gauge", "scenario" or "gauge updates"
    std::string text;
    std::size_t count = 1;
};

// Folds repeats: a row that matches the last row of its kind and sender
// within `gap_s` of it extends that row.
class TimelineFolder {
public:
    void add(TimelineRow row, double gap_s = 0.5);
    std::vector<TimelineRow> rows() const;  // in time order

private:
    std::vector<TimelineRow> rows_;
};

class KeyLog {
public:
    explicit KeyLog(std::filesystem::path path);
    // After each world frame: the events logged since the last call, with
    // their senders taken from the scenario's timeline.
    void collect(const bench::Host& host, const std::vector<bench::TimelineEntry>& timeline, TimelineFolder& rows);
    void finish();
    std::size_t count() const { return count_; }

private:
    std::unique_ptr<OutputFile> file_;
    std::uint64_t last_frame_ = 0;
    std::size_t seen_in_last_frame_ = 0;
    std::size_t timeline_seen_ = 0;
    std::vector<std::string> pending_senders_;  // for events the scenario's steps sent
    std::size_t count_ = 0;
};

}  // namespace gaugebench
