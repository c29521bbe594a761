// What several gaugebench commands share: the project's panels, a gauge
// named MODULE!GAUGE, the scenario to run, the moment of a snapshot, a
// progress bar, and a check of a scenario's clicks against the modules.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/scenario.h"

namespace gaugebench {

// Every panel.cfg in the project's panels/ folder.
std::vector<std::string> project_panels();

// A name made safe for a file name: letters, digits, '-' and '_'.
std::string file_safe(const std::string& text);

// "module!gauge" as its two halves; a UsageError otherwise.
std::pair<std::string, std::string> split_gauge(const std::string& target);

// The scenario file, or the default flight.
bench::Scenario scenario_from(const std::optional<std::string>& file);

// Snapshots are taken after the frame that reaches their moment; the first
// frame comes first, so that every element has been refreshed once.
double snapshot_time(double t);

// A click on a gauge its module does not have, or on an area the gauge
// lacks, is a ScenarioError at the scenario's file and event. Gauges of
// modules absent from the folder are not checked (a run leaves them out).
void check_clicks(const bench::Scenario& scenario, const std::string& module_dir);

// The file of a module the folder offers (bench/module_folder.h); an error
// naming the folder when it does not offer the module or its file is gone.
std::string offered_module_file(const std::string& module_dir, const std::string& module);

// A progress bar on a terminal, once a run has taken more than a second.
class Progress {
public:
    explicit Progress(std::uint64_t total);
    ~Progress() { finish(); }
    void advance(const std::string& what, std::uint64_t by = 1);
    void finish();

private:
    using clock = std::chrono::steady_clock;
    std::uint64_t total_, done_ = 0;
    bool terminal_, shown_ = false;
    clock::time_point start_ = clock::now(), last_ = clock::now();
};

}  // namespace gaugebench
