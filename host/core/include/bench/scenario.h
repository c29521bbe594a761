// Scenarios: what happens to the simulated aircraft over a run. A JSON
// file sets and ramps variables, sends key events, clicks gauges, toggles
// failures and shows or hides windows at given times, and names the
// moments to take snapshots at. The bench carries one built in: the
// default flight.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "bench/flight.h"
#include "bench/host.h"

namespace bench {

// A bad scenario: "source: where: what is wrong".
class ScenarioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One kind of step each; a step is one of them, at a time, with an
// optional note for the timeline.
struct SetStep {
    std::string variable;
    std::vector<SimVariable> rows;
    double value = 0;
};
struct RampStep {
    std::string variable;
    std::vector<SimVariable> rows;
    double value = 0;  // the value reached at the end
    double over_s = 0;
};
struct KeyStep {
    std::uint32_t id = 0, value = 0;
};
struct ClickStep {
    // The first of these gauges that is on the panel; when none is, the
    // fallback key event (if any) is sent as the simulator's own.
    std::vector<std::pair<std::string, std::string>> targets;  // module, gauge
    std::optional<KeyStep> fallback;
    int area = -1;       // the n-th child mouse area, clicked at its centre
    int x = 0, y = 0;    // a point of the gauge's background when area < 0
    bool right_button = false;
};
struct FailureStep {
    std::uint32_t failure = 0;
    bool active = false;
};
struct WindowStep {
    std::uint32_t ident = 0;
    bool visible = false;
};
struct NoteStep {};

using StepAction = std::variant<NoteStep, SetStep, RampStep, KeyStep, ClickStep, FailureStep, WindowStep>;

struct ScenarioStep {
    double at_s = 0;
    std::string where;  // "events[3]", for messages and the report
    std::string note;   // a line for the timeline (every step may carry one)
    StepAction action;

    std::string describe() const;
};

struct Snapshot {
    double at_s = 0;
    std::string label;
};

struct Scenario {
    std::string name;
    std::string source;      // the file, or "default flight"
    std::string description;
    double duration_s = 0;
    int clock_hour = 12, clock_minute = 0, clock_second = 0;
    std::vector<Snapshot> snapshots;
    std::vector<ScenarioStep> steps;  // in time order (stable for equal times)
};

// A scenario file is a few kilobytes; one larger than this is refused.
inline constexpr std::size_t largest_scenario_bytes = 16u << 20;

Scenario parse_scenario(const std::string& json_text, const std::string& source);
Scenario read_scenario(const std::string& path);
const std::string& default_flight_json();
Scenario default_flight();

// One frame of the simulated world: the flight model moves the aircraft,
// then the host runs the gauges' frame. Every driver of a host (a run, the
// viewer) steps the world through this.
// A source that drives the aircraft beside the model (FlightGear's stream):
// called after the model's step and before the host's frame, with the
// world's time, so that what it sets is what the gauges read.
using AfterModel = std::function<void(SimulatedAircraft& aircraft, double time_s)>;
void step_world(FlightModel& model, Host& host, const AfterModel& after_model = {}, double time_s = 0);

// What the runner did, for the report's timeline.
struct TimelineEntry {
    double at_s;
    std::uint64_t frame;
    std::string text;
    bool applied;  // false: the step named a gauge that is not on the panel
    std::string sender;        // who sent the step's key events: "module!gauge" clicked, or "scenario"
    std::size_t keys_sent = 0; // key events the step sent, logged in `frame`
};

// Drives a host through a scenario, faster than real time: each frame
// applies the steps that have come due and the running ramps, steps the
// flight model, then runs the host's frame.
class ScenarioRunner {
public:
    ScenarioRunner(Host& host, const Scenario& scenario);

    double time_s() const { return static_cast<double>(frames_) / ticks_per_second; }
    std::uint64_t frames() const { return frames_; }
    // Runs frames until the scenario time reaches t (no further than the
    // end); `after_frame` is called after each.
    void run_until(double t_s, const std::function<void()>& after_frame = {});
    bool finished() const { return time_s() >= scenario_.duration_s; }
    const std::vector<TimelineEntry>& timeline() const { return timeline_; }
    // The model the runner steps (a paused viewer applies a click's key
    // events through it).
    FlightModel& model() { return model_; }
    // Another source of the aircraft's state, applied every frame after the model.
    void drive_after_model(AfterModel source) { after_model_ = std::move(source); }

private:
    struct Ramp {
        std::vector<SimVariable> rows;
        double from, to, start_s, over_s;
    };
    void apply(const ScenarioStep& step);
    std::string apply_click(const ScenarioStep& step, const ClickStep& click, bool& applied, std::string& sender);
    std::size_t keys_logged_this_frame() const;
    void apply_ramps();
    GaugeInstance* find_instance(const std::string& module, const std::string& gauge) const;

    Host& host_;
    const Scenario& scenario_;
    FlightModel model_;
    std::size_t next_step_ = 0;
    std::uint64_t frames_ = 0;
    std::vector<Ramp> ramps_;
    std::vector<TimelineEntry> timeline_;
    AfterModel after_model_;
};

}  // namespace bench
