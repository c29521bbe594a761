/*
 * Helpers for the commands: finding panels and module files, parsing and cleaning names, checking
 * a scenario's clicks and drawing a progress bar. The click check is the heavy one: it loads the
 * modules a scenario clicks on into a host of its own, so that a wrong gauge or area is reported
 * with its place in the scenario. The progress bar keeps its count on every call but draws only on
 * a terminal, and not too often.
 */
#include "common.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>

#include "bench/aircraft.h"
#include "bench/host.h"
#include "bench/module.h"
#include "bench/module_folder.h"
#include "bench/remote_module.h"
#include "gauge/vocabulary.h"
#include "options.h"

namespace fs = std::filesystem;
using namespace bench;

namespace gaugebench {

std::vector<std::string> project_panels() {
    std::vector<std::string> files;
    const fs::path dir = GAUGE_PANEL_DIR;
    if (fs::is_directory(dir))
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            if (entry.path().filename() == "panel.cfg") files.push_back(entry.path().string());
    // Directory iteration has no set order; sorting gives the same list on each run. A missing
    // folder gives an empty list.
    std::sort(files.begin(), files.end());
    return files;
}

std::string file_safe(const std::string& text) {
    std::string out;
    // The cast matters: isalnum is undefined for the negative values a plain char can have.
    // "fuel!main 2" becomes "fuel_main_2".
    for (char c : text) out += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
    return out;
}

// Splits at the first '!', so "a!b!c" gives "a" and "b!c"; "!b" and "a!" are refused because a
// half is empty.
std::pair<std::string, std::string> split_gauge(const std::string& target) {
    const auto bang = target.find('!');
    if (bang == std::string::npos || bang == 0 || bang + 1 == target.size())
        throw UsageError("'" + target + "' is not MODULE!GAUGE");
    return {target.substr(0, bang), target.substr(bang + 1)};
}

Scenario scenario_from(const std::optional<std::string>& file) { return file ? read_scenario(*file) : default_flight(); }

// A time of 0, or a negative one, becomes the length of one tick.
double snapshot_time(double t) { return std::max(t, 1.0 / ticks_per_second); }

std::string offered_module_file(const std::string& module_dir, const std::string& module) {
    const std::string file = module_file_in_folder(module_dir, module);
    // Asked before the file's existence, so that a file which is there but left out by the
    // manifest gets a message saying so.
    if (!folder_offers(module_dir, module))
        throw std::runtime_error(
            "no module '" + module + "' in " + module_dir +
            (fs::exists(file) ? " (its " + std::string(module_manifest_name) + " leaves it out)" : ""));
    if (!fs::exists(file)) throw std::runtime_error("no module '" + module + "' (" + file + " does not exist)");
    return file;
}

void check_clicks(const Scenario& scenario, const std::string& module_dir) {
    Host host;
    // A null entry marks a module the folder does not offer, so it is looked up once and its later
    // clicks are skipped.
    std::map<std::string, LoadedModule*> modules;
    // Counting needs the gauge installed in the host, so each count is kept for later clicks on
    // the same gauge.
    std::map<std::pair<std::string, std::string>, int> areas;  // child mouse areas of each gauge
    for (const ScenarioStep& step : scenario.steps) {
        const auto* click = std::get_if<ClickStep>(&step.action);
        if (click == nullptr) continue;
        for (const auto& target : click->targets) {
            const auto& [module_name, gauge_name] = target;
            auto m = modules.find(module_name);
            if (m == modules.end()) {
                const fs::path file = fs::path(module_dir) / module_file_name(module_name);
                const bool offered = folder_offers(module_dir, module_name) && fs::exists(file);
                m = modules.emplace(module_name, offered ? &host.load(file.string(), LoadMode::fresh_copy) : nullptr)
                        .first;
            }
            if (m->second == nullptr) continue;
            if (m->second->gauge(gauge_name) == nullptr)
                throw ScenarioError(scenario.source + ": " + step.where + ": module '" + module_name +
                                    "' has no gauge named \"" + gauge_name + "\" (gaugebench list names them)");
            // A negative area names no child area; that the gauge exists is all there is to check.
            if (click->area < 0) continue;
            auto a = areas.find(target);
            if (a == areas.end()) {
                GaugeInstance& inst = host.install(*m->second, gauge_name);
                int n = 0;
                // Only child rectangles are counted, as the click's number is checked against
                // those alone.
                for (const MouseArea& area : inst.mouse_areas()) n += area.record->rect_type == MOUSE_RECT_CHILD ? 1 : 0;
                a = areas.emplace(target, n).first;
            }
            // Areas count from 0: with three of them, 2 passes and 3 is refused with "(0 to 2)".
            if (click->area >= a->second)
                throw ScenarioError(scenario.source + ": " + step.where + ": " + module_name + "!" + gauge_name + " has " +
                                    (a->second == 0 ? std::string("no mouse areas")
                                                    : std::to_string(a->second) + " mouse area" + (a->second == 1 ? "" : "s") +
                                                          " (0 to " + std::to_string(a->second - 1) + ")") +
                                    "; there is no area " + std::to_string(click->area));
        }
    }
}

// A total of at least 1 keeps the division in advance() sound. Descriptor 2 is asked because the
// bar goes to standard error.
Progress::Progress(std::uint64_t total) : total_(std::max<std::uint64_t>(total, 1)), terminal_(isatty(2) != 0) {}

void Progress::advance(const std::string& what, std::uint64_t by) {
    done_ += by;
    if (!terminal_) return;
    const auto now = clock::now();
    // Nothing is drawn in the first second, and after that at most ten times a second, however
    // often this is called.
    if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    // More steps than announced leave the bar at 100%. With 45 of 60 done, f is 0.75: 22 of the 30
    // places are filled (22.5 cut down) and 75% is shown.
    const double f = std::min(1.0, static_cast<double>(done_) / static_cast<double>(total_));
    const int width = 30, filled = static_cast<int>(f * width);
    // The carriage return draws over the last bar, and the escape at the end clears what a longer
    // text left behind.
    std::cerr << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
              << std::string(static_cast<std::size_t>(width - filled), ' ') << "] " << std::setw(3)
              << static_cast<int>(f * 100) << "% " << what << "\033[K" << std::flush;
    shown_ = true;
}

// Erases the bar only if one was drawn, so calling it again, as the destructor does, writes
// nothing.
void Progress::finish() {
    if (shown_) std::cerr << "\r\033[K" << std::flush;
    shown_ = false;
}

}  // namespace gaugebench
