// make bench: how fast the bench host runs the modules and draws them, and
// what a long flight costs in memory and time. Google Benchmark times each
// case; a summary of the figures follows the table, then the targets the
// project holds itself to, each met or missed: a missed one fails the run.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "private_folder.h"
#include "bench/default_flight.h"
#include "bench/flight.h"
#include "bench/host.h"
#include "bench/panel_config.h"
#include "bench/records.h"
#include "bench/render/compositor.h"
#include "bench/render/png.h"
#include "bench/scenario.h"

namespace fs = std::filesystem;
using namespace bench;
using Clock = std::chrono::steady_clock;

namespace {

double us_since(Clock::time_point t0) { return std::chrono::duration<double, std::micro>(Clock::now() - t0).count(); }

// Finds the subfolders that hold a panel.cfg. Directory order is unspecified, so the paths are
// sorted to register the benchmarks in the same order on each run.
std::vector<std::string> panel_files() {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(GAUGE_PANEL_DIR))
        if (fs::exists(entry.path() / "panel.cfg")) out.push_back((entry.path() / "panel.cfg").string());
    std::sort(out.begin(), out.end());
    return out;
}

// One host with gauges installed, flown by its aircraft's default flight
// to a moment where everything runs (engines, rotor, radios).
struct Rig {
    // Members are destroyed in reverse order, so the runner goes before the flight and the host it
    // was built from, and the panel before its config.
    std::unique_ptr<Host> host = std::make_unique<Host>();
    // Stays null, and the panel stays empty, in a Rig made without a panel file. Code that draws
    // or reads config->name needs the other constructor.
    std::unique_ptr<PanelConfig> config;
    std::optional<InstalledPanel> panel;
    Scenario flight;
    std::unique_ptr<ScenarioRunner> runner;
    std::size_t gauges = 0;

    // Installs what the loader finds available for the panel in module_dir, then flies the default
    // flight that belongs to the panel's name.
    explicit Rig(const std::string& panel_file, const std::string& module_dir = GAUGE_MODULE_DIR) {
        config = std::make_unique<PanelConfig>(read_panel_config(panel_file));
        PanelLoader loader(*host, module_dir);
        panel = loader.install_available(*config);
        gauges = panel->gauges.size();
        fly(config->name);
    }
    // Every gauge of every built module on one host's main window.
    Rig() {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(GAUGE_MODULE_DIR))
            if (entry.path().extension() == ".so") files.push_back(entry.path());
        // Sorting makes the load and install order the same from run to run.
        std::sort(files.begin(), files.end());
        for (const fs::path& f : files) {
            LoadedModule& m = host->load(f.string());
            for (GAUGEHDR* g : m.gauges()) {
                host->install(m, g->gauge_name, 0);
                ++gauges;
            }
        }
        fly("toral");
    }
    void fly(const std::string& aircraft) {
        flight = default_flight_for(aircraft);
        runner = std::make_unique<ScenarioRunner>(*host, flight);
        // Stops at 240 s or at the flight's end, whichever comes first: a 180 s flight stops at
        // 180, a 600 s flight at 240.
        runner->run_until(std::min(flight.duration_s, 240.0));
    }
};

// --- figures gathered for the summary ----------------------------------------

struct LogicFigures {
    std::size_t gauges = 0;
    // Averages per frame. The third figure comes from the second pass, in which the callbacks are
    // gone.
    double model_us = 0, host_us = 0, host_without_modules_us = 0;
    double allocations_per_frame = 0;
};
struct DrawFigures {
    double first_ms = 0, uncached_ms = 0, cached_ms = 0, memcpy_ms = 0;
    // layer_mb counts the area the layers really cover; full_layers_mb is what they would take if
    // each were as large as the window.
    double layer_mb = 0, full_layers_mb = 0;
    int layers = 0;
    // gauges_drawn is a total over all timed frames, so it has to be divided by frames to give a
    // rate.
    std::uint64_t gauges_drawn = 0, frames = 0;
};
struct ImageFigures {
    std::string window;
    int width = 0, height = 0;
    // The png times are the mean of the day and night pictures, while the snapshot times are the
    // sum of both. "Before" is an uncached draw with cairo's writer, "after" a cached draw with
    // the fast one.
    double cairo_png_ms = 0, fast_png_ms = 0, snapshot_before_ms = 0, snapshot_after_ms = 0;
    std::size_t cairo_bytes = 0, fast_bytes = 0;
};
// The benchmarks leave their results here and print_summary reads them after the last one. A case
// that did not run leaves no entry.
std::map<std::string, LogicFigures> logic;
std::optional<DrawFigures> toral_draw;
std::map<std::string, std::vector<ImageFigures>> images;

// --- logic frame ----------------------------------------------------------------

// Times the model and the host frame apart; a second pass with every
// callback of the modules taken out leaves the host's own work, so the
// modules' share is the difference.
void logic_frame(benchmark::State& state, Rig& rig, const std::string& name) {
    FlightModel model;
    SimulatedAircraft& aircraft = rig.host->aircraft();
    for (int i = 0; i < 50; ++i) {  // the model binds its variables on the first steps
        model.step(aircraft, 1.0 / ticks_per_second);
        rig.host->frame();
    }
    double model_us = 0, host_us = 0;
    std::uint64_t frames = 0;
    const std::uint64_t allocations_before = benchmarks::allocations();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        model.step(aircraft, 1.0 / ticks_per_second);
        const auto t1 = Clock::now();
        rig.host->frame();
        const auto t2 = Clock::now();
        model_us += std::chrono::duration<double, std::micro>(t1 - t0).count();
        host_us += std::chrono::duration<double, std::micro>(t2 - t1).count();
        ++frames;
    }
    const double allocations = static_cast<double>(benchmarks::allocations() - allocations_before) / frames;

    // The same frames without the modules' code.
    for (const auto& inst : rig.host->instances()) {
        inst->header()->gauge_callback = nullptr;
        for (ElementState& s : inst->elements()) bench::records::clear_update_callbacks(s.element);
    }
    double bare_us = 0;
    for (std::uint64_t i = 0; i < frames; ++i) {
        model.step(aircraft, 1.0 / ticks_per_second);
        const auto t0 = Clock::now();
        rig.host->frame();
        bare_us += us_since(t0);
    }
    LogicFigures f;
    f.gauges = rig.gauges;
    f.model_us = model_us / frames;
    f.host_us = host_us / frames;
    f.host_without_modules_us = bare_us / frames;
    f.allocations_per_frame = allocations;
    logic[name] = f;
    state.counters["gauges"] = static_cast<double>(rig.gauges);
    state.counters["model_us"] = f.model_us;
    state.counters["host_frame_us"] = f.host_us;
    state.counters["allocs_per_frame"] = allocations;
}

// The Rig is loaded and flown before logic_frame enters the timed loop, so neither is part of the
// result.
void BM_LogicPanel(benchmark::State& state, const std::string& file) {
    Rig rig(file);
    logic_frame(state, rig, rig.config->name);
}

// The same frames with the shipped .gau files, run by the gauge runner
// under Wine (make win32 puts them into dist/gauges): what one round trip a
// callback costs on top of the native frame.
std::string shipped_module_dir() {
    // A variable that is set but empty counts as unset and leads to the default folder.
    const char* env = std::getenv("GAUGEBENCH_SHIPPED");
    return env != nullptr && *env != '\0' ? env : std::string(GAUGE_SOURCE_DIR) + "/dist/gauges";
}

void BM_LogicPanelShipped(benchmark::State& state, const std::string& file) {
    Rig rig(file, shipped_module_dir());
    // The suffix gives this run a key of its own in the logic map; with the bare name it would
    // overwrite the native figures of the same panel.
    logic_frame(state, rig, rig.config->name + " (.gau, Wine)");
}

void BM_LogicAllGauges(benchmark::State& state) {
    Rig rig;
    logic_frame(state, rig, "all gauges on one host");
}

// --- drawing ----------------------------------------------------------------------

const PanelWindow& main_window(const InstalledPanel& panel) {
    for (const PanelWindow& w : panel.config->windows)
        if (w.ident == main_panel_ident) return w;
    return panel.config->windows.front();
}

// The bytes a window's layers cover: its background (the window) when it
// has one, and each gauge at its placed size.
std::size_t layer_bytes(const InstalledPanel& panel, const PanelWindow& window, render::Compositor& compositor, int& layers) {
    std::size_t bytes = 0;
    layers = 0;
    // A window without a background file adds neither bytes nor a layer of its own.
    if (!window.background_file.empty()) {
        bytes += static_cast<std::size_t>(window.width) * window.height * 4;
        ++layers;
    }
    for (const PlacedGauge& g : panel.gauges) {
        // Gauges are matched by the address of their window, so a copy of the PanelWindow passed
        // in here would match none of them.
        if (g.window != &window) continue;
        const auto [gw, gh] = compositor.gauge_size(*g.instance);
        // A placement without a width takes the gauge's own, and one without a height keeps the
        // gauge's proportions. A 200x100 gauge placed 300 wide gets a height of 300 * 100 / 200 =
        // 150 and counts 300 * 150 * 4 = 180000 bytes.
        const double w = g.placement->width > 0 ? g.placement->width : gw;
        const double h = g.placement->height > 0 ? g.placement->height : w * gh / gw;
        bytes += static_cast<std::size_t>(w) * static_cast<std::size_t>(std::ceil(h)) * 4;
        ++layers;
    }
    return bytes;
}

// The Toral main window drawn frame after frame as the flight goes on,
// beside a memcpy of the bytes its layers cover, alternating in one run.
void BM_DrawToralMain(benchmark::State& state) {
    Rig rig(std::string(GAUGE_PANEL_DIR) + "/toral/panel.cfg");
    const PanelWindow& window = main_window(*rig.panel);
    render::Compositor cached, uncached;
    uncached.set_caching(false);
    DrawFigures f;
    // This is the cached compositor's first draw, so its start-up cost lands in first_ms. The
    // uncached compositor then draws once untimed, which keeps its own start-up cost out of the
    // averages.
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(cached.draw_window(*rig.panel, window, render::Lighting::day));
    f.first_ms = us_since(t0) / 1000;
    benchmark::DoNotOptimize(uncached.draw_window(*rig.panel, window, render::Lighting::day));
    const std::size_t bytes = layer_bytes(*rig.panel, window, cached, f.layers);
    f.layer_mb = bytes / 1e6;
    // Ten layers on a 1600x1200 window would make 1600 * 1200 * 4 * 10 bytes, or 76.8 MB.
    f.full_layers_mb = static_cast<double>(window.width) * window.height * 4 * f.layers / 1e6;
    std::vector<unsigned char> from(bytes, 1), to(bytes, 0);
    std::memcpy(to.data(), from.data(), bytes);
    // Taken after the first draw, so the gauges drawn there are left out of the rate per frame.
    const std::uint64_t drawn_before = cached.gauges_drawn();
    double cached_us = 0, uncached_us = 0, memcpy_us = 0;
    for (auto _ : state) {
        // Moves the flight on by one tick before the clocks start, so the pictures can change from
        // frame to frame while the simulation's time stays out of the figures.
        rig.runner->run_until(rig.runner->time_s() + 1.0 / ticks_per_second);
        t0 = Clock::now();
        std::memcpy(to.data(), from.data(), bytes);
        // Nothing reads the copied bytes, so without this the compiler could drop the copy and the
        // comparison would lose its base.
        benchmark::ClobberMemory();
        memcpy_us += us_since(t0);
        t0 = Clock::now();
        render::Image a = cached.draw_window(*rig.panel, window, render::Lighting::day);
        cached_us += us_since(t0);
        t0 = Clock::now();
        render::Image b = uncached.draw_window(*rig.panel, window, render::Lighting::day);
        uncached_us += us_since(t0);
        ++f.frames;
    }
    f.cached_ms = cached_us / 1000 / f.frames;
    f.uncached_ms = uncached_us / 1000 / f.frames;
    f.memcpy_ms = memcpy_us / 1000 / f.frames;
    f.gauges_drawn = cached.gauges_drawn() - drawn_before;
    toral_draw = f;
    state.counters["draw_ms"] = f.cached_ms;
    state.counters["uncached_ms"] = f.uncached_ms;
    state.counters["memcpy_ms"] = f.memcpy_ms;
    // Cached draw time over copy time, the same ratio the summary sets against its target of 3.
    state.counters["ratio"] = f.cached_ms / f.memcpy_ms;
}

// Every window of a panel as a snapshot writes it (day and night, drawn and
// encoded): cairo's own PNG writer against the fast one.
void BM_Snapshot(benchmark::State& state, const std::string& file) {
    Rig rig(file);
    const PrivateFolder folder("gauge_benchmarks-snapshot");
    const fs::path& dir = folder.path;
    std::vector<ImageFigures> out;
    render::Compositor cached, uncached;
    uncached.set_caching(false);
    for (const PanelWindow& w : rig.panel->config->windows)
        for (render::Lighting l : {render::Lighting::day, render::Lighting::night}) {
            benchmark::DoNotOptimize(cached.draw_window(*rig.panel, w, l));
            benchmark::DoNotOptimize(uncached.draw_window(*rig.panel, w, l));
        }
    for (auto _ : state) {
        rig.runner->run_until(rig.runner->time_s() + 1.0);
        out.clear();
        for (const PanelWindow& w : rig.panel->config->windows) {
            ImageFigures f;
            f.window = w.title.empty() ? w.section : w.title;
            f.width = w.width;
            f.height = w.height;
            const std::string path = (dir / "w.png").string();
            for (render::Lighting l : {render::Lighting::day, render::Lighting::night}) {
                auto t0 = Clock::now();
                render::Image before = uncached.draw_window(*rig.panel, w, l);
                const double before_draw = us_since(t0);
                t0 = Clock::now();
                cairo_surface_write_to_png(before.surface(), path.c_str());
                const double cairo_us = us_since(t0);
                f.cairo_bytes = fs::file_size(path);
                t0 = Clock::now();
                render::Image after = cached.draw_window(*rig.panel, w, l);
                const double after_draw = us_since(t0);
                t0 = Clock::now();
                render::write_png_file(after.surface(), path);
                const double fast_us = us_since(t0);
                f.fast_bytes = fs::file_size(path);
                f.cairo_png_ms += cairo_us / 2000;
                f.fast_png_ms += fast_us / 2000;
                f.snapshot_before_ms += (before_draw + cairo_us) / 1000;
                f.snapshot_after_ms += (after_draw + fast_us) / 1000;
            }
            out.push_back(f);
        }
    }
    images[rig.config->name] = out;
}

// --- memory and time of long runs ---------------------------------------------------

struct RunMemory {
    double seconds = 0;
    long peak_kb = 0;
    double wall_s = 0;
    std::uintmax_t report_bytes = 0;
    bool ok = false;
};

// A flight of `hours` that keeps moving: the default helicopter flight's
// events (power, start, hover, turns, failures, landing, shutdown) flown
// again and again, so that every hour has its clicks, keys, sounds and
// notes; its snapshots only in the first round.
nlohmann::json moving_flight(double hours) {
    nlohmann::json once = nlohmann::json::parse(default_flight_json("helicopter"));
    const double round_s = once["duration"].get<double>();
    nlohmann::json flight = once;
    flight["duration"] = hours * 3600;
    flight["events"] = nlohmann::json::array();
    for (double from = 0; from < hours * 3600; from += round_s)
        for (nlohmann::json e : once["events"]) {
            const double at = from + e["at"].get<double>();
            if (at >= hours * 3600) continue;
            e["at"] = at;
            flight["events"].push_back(std::move(e));
        }
    return flight;
}

std::uintmax_t folder_bytes(const fs::path& dir) {
    std::uintmax_t bytes = 0;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(dir, ec))
        if (e.is_regular_file(ec)) bytes += e.file_size(ec);
    return bytes;
}

// gaugebench with `args`, in a child process, its output to /dev/null:
// whether it succeeded, the peak resident set of the largest of its
// processes, their CPU time and the wall time.
struct ChildRun {
    bool ok = false;
    long peak_kb = 0;
    double cpu_s = 0, wall_s = 0;
};

ChildRun run_gaugebench(std::vector<std::string> args) {
    args.insert(args.begin(), GAUGEBENCH);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ChildRun r;
    const auto t0 = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        ::execv(GAUGEBENCH, argv.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid) {
        r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        r.peak_kb = usage.ru_maxrss;
        auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
        r.cpu_s = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    }
    r.wall_s = us_since(t0) / 1e6;
    return r;
}

// gaugebench run, in a child process, for a moving flight of `hours`: over
// one panel, or every panel when `panel` is empty. A panel flies in a
// process of its own; the peak resident set wait4 gives is that of the
// largest of the command's processes, which is what grows when a run keeps
// more than is live. Without `snapshots`, the moments' pictures (a fixed
// cost whatever the flight's length) are left out.
RunMemory measure_run(double hours, const std::string& panel = "", bool snapshots = true) {
    RunMemory m;
    m.seconds = hours * 3600;
    const PrivateFolder folder("gauge_benchmarks-run");
    const fs::path& dir = folder.path;
    const fs::path scenario = dir / "flight.json";
    nlohmann::json flight = moving_flight(hours);
    if (!snapshots) flight.erase("snapshots");
    std::ofstream(scenario) << flight.dump(2);
    const std::string out = (dir / "out").string();
    std::vector<std::string> args = {"run", scenario.string(), "--out", out, "--video-fps", "0"};
    if (!panel.empty()) args.insert(args.begin() + 2, {"--panel", panel});
    const ChildRun r = run_gaugebench(args);
    m.ok = r.ok;
    m.peak_kb = r.peak_kb;
    m.wall_s = r.wall_s;
    m.report_bytes = folder_bytes(out);
    return m;
}

std::optional<RunMemory> one_hour, ten_hours;
// Each panel's own run, 1 h and 10 h: each panel's process apart.
std::map<std::string, std::pair<RunMemory, RunMemory>> panel_runs;

void BM_LongRunMemory(benchmark::State& state) {
    for (auto _ : state) {
        one_hour = measure_run(1);
        ten_hours = measure_run(10);
        for (const std::string& file : panel_files())
            panel_runs[fs::path(file).parent_path().filename().string()] = {measure_run(1, file), measure_run(10, file)};
    }
    state.counters["peak_1h_MB"] = one_hour->peak_kb / 1024.0;
    state.counters["peak_10h_MB"] = ten_hours->peak_kb / 1024.0;
}

// A flight hour as a user runs it: the flight, the key log, the sound mix,
// the moments' pictures and the page; the target is held against the
// fastest of a few, so that a busy machine does not decide the figure.
// The same runs without the moments' pictures, alternating with them, say
// what the pictures cost.
std::vector<RunMemory> hour_runs, hour_runs_without_snapshots;

void BM_RunHour(benchmark::State& state) {
    for (auto _ : state) {
        hour_runs.push_back(measure_run(1));
        hour_runs_without_snapshots.push_back(measure_run(1, "", false));
    }
    state.counters["wall_s"] = hour_runs.back().wall_s;
    state.counters["without_snapshots_s"] = hour_runs_without_snapshots.back().wall_s;
}

// The flight `make demo` makes: every panel's default flight with its
// videos, in a child process; its CPU time is that of every process of the
// run (the panels' and their encoders', each waited for). The least of
// three, so that a busy machine does not decide the figure.
struct DemoRun {
    bool ok = false;
    double cpu_s = 0, wall_s = 0;
};
std::vector<DemoRun> demo_runs;

void BM_DemoFlight(benchmark::State& state) {
    for (auto _ : state) {
        const PrivateFolder dir("gauge_benchmarks-demo");
        const ChildRun r = run_gaugebench({"run", "--out", (dir.path / "out").string()});
        demo_runs.push_back({r.ok, r.cpu_s, r.wall_s});
    }
    state.counters["cpu_s"] = demo_runs.back().cpu_s;
}

// --- the viewer -----------------------------------------------------------------------

// What scripts/bench-viewer printed, as JSON, when it ran; once it ran,
// a figure it did not print is a missed target, not one not measured.
std::optional<nlohmann::json> viewer_measured;
bool viewer_ran = false;

std::string viewer_figures() {
    const fs::path root = GAUGE_SOURCE_DIR;
    const fs::path script = root / "scripts/bench-viewer";
    if (!fs::exists(script)) return "not measured: the viewer's browser benchmark (scripts/bench-viewer) is not in this tree";
    if (!fs::exists(root / "node_modules/playwright-core"))
        return "not measured: scripts/bench-viewer needs the browser-test driver (npm ci installs node_modules/playwright-core)";
    const std::string command = "GAUGEBENCH='" GAUGEBENCH "' '" + script.string() + "' --seconds 10 2>&1";
    std::string text;
    if (std::FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, p) != nullptr) text += buffer;
        if (::pclose(p) != 0) return "not measured: scripts/bench-viewer failed:\n" + text;
    }
    viewer_ran = true;
    // The figures are the one JSON object it prints, before its verdicts.
    try {
        const auto from = text.find('{'), to = text.rfind('}');
        if (from != std::string::npos && to != std::string::npos && to > from)
            viewer_measured = nlohmann::json::parse(text.substr(from, to - from + 1));
    } catch (const nlohmann::json::exception&) {
        // Printed as it is; its targets count as missed.
    }
    return "scripts/bench-viewer (updates_per_s: screen updates of the Toral main panel a second in a turn;\n"
           "click_to_screen_ms: pointer down to the new picture on screen):\n" + text;
}

// --- targets ----------------------------------------------------------------------------

// A figure the project holds itself to: met, missed, or not measured in
// this run (a figure not measured is said so and fails nothing).
struct Target {
    std::string figure;
    std::optional<double> measured;
    double limit;
    std::string unit;
    std::string why;
};

std::vector<Target> targets() {
    std::vector<Target> out;
    auto logic_of = [](const std::string& name) -> std::optional<double> {
        auto it = logic.find(name);
        if (it == logic.end()) return std::nullopt;
        return it->second.model_us + it->second.host_us;
    };
    out.push_back({"logic frame, every gauge on one host", logic_of("all gauges on one host"), 5, "us",
                   "an hour of flight over every panel in well under a second"});
    double most_allocations = -1;
    for (const auto& [name, f] : logic) most_allocations = std::max(most_allocations, f.allocations_per_frame);
    out.push_back({"allocations per steady frame, worst panel",
                   most_allocations < 0 ? std::nullopt : std::optional<double>(most_allocations), 0, "",
                   "a frame that allocates slows with the heap and fragments it over a long flight"});
    std::optional<double> shipped;
    for (const auto& [name, f] : logic)
        if (name.find("(.gau") != std::string::npos) shipped = std::max(shipped.value_or(0), f.model_us + f.host_us);
    out.push_back({"logic frame through the gauge runner, worst panel", shipped, 10, "us",
                   "the shipped files fly as fast as the native builds, whatever Wine costs"});
    out.push_back({"Toral main window draw against a memcpy of its layers",
                   toral_draw ? std::optional<double>(toral_draw->cached_ms / toral_draw->memcpy_ms) : std::nullopt, 3, "x",
                   "drawing stays near the memory bound"});
    std::optional<double> fastest_hour;
    for (const RunMemory& m : hour_runs)
        if (m.ok) fastest_hour = std::min(fastest_hour.value_or(m.wall_s), m.wall_s);
    out.push_back({"run, an hour of flight with snapshots, no video (fastest)", fastest_hour, 0.25, "s",
                   "a scenario is checked in the time it takes to read its report"});
    std::optional<double> least_demo;
    bool demo_ok = !demo_runs.empty();
    for (const DemoRun& r : demo_runs) {
        demo_ok = demo_ok && r.ok;
        least_demo = std::min(least_demo.value_or(r.cpu_s), r.cpu_s);
    }
    out.push_back(
        {"make demo's flight with its videos, CPU of all its processes (least of 3)",
         demo_ok ? least_demo : std::nullopt, 24, "s",
         "half the 46-52 s the demo's flight took here before its videos were drawn and encoded where they change"});
    if (one_hour && ten_hours) {
        const bool both = one_hour->ok && ten_hours->ok;
        out.push_back({"report growth a flight hour (10 h run against 1 h)",
                       both ? std::optional<double>((static_cast<double>(ten_hours->report_bytes) -
                                                     static_cast<double>(one_hour->report_bytes)) / 9 / 1e6)
                            : std::nullopt,
                       1, "MB", "a long flight's report stays small enough to keep and to open"});
        double worst = 0;
        bool measured = !panel_runs.empty();
        for (const auto& [panel, runs] : panel_runs) {
            if (!runs.first.ok || !runs.second.ok) measured = false;
            worst = std::max(worst, static_cast<double>(runs.second.peak_kb) / std::max(1L, runs.first.peak_kb));
        }
        out.push_back({"memory, 10 h against 1 h of flight, worst panel's process", measured ? std::optional<double>(worst) : std::nullopt,
                       1.5, "x", "nothing grows with the length of a flight but its output"});
    }
    // The viewer in Chromium, from the medians of scripts/bench-viewer's
    // figures. A figure it ran without printing counts as infinitely far
    // off its target.
    auto viewer = [](const char* key) -> std::optional<double> {
        const nlohmann::json* v = viewer_measured && viewer_measured->contains(key) ? &(*viewer_measured)[key] : nullptr;
        if (v != nullptr && v->is_object() && v->contains("median")) v = &(*v)["median"];
        if (v != nullptr && v->is_number()) return v->get<double>();
        if (viewer_ran) return std::numeric_limits<double>::infinity();
        return std::nullopt;
    };
    out.push_back({"viewer server CPU, one page, a flight over every panel (median)", viewer("server_cpu_flight_one_page_pct"),
                   5, "% of a core", "a designer keeps the viewer open beside his work"});
    out.push_back({"viewer bytes a second to one page (median)", viewer("stream_bytes_per_s_per_client"), 100e3, "B/s",
                   "a page over a slow link, or several pages, keep up"});
    out.push_back({"viewer click to picture (median)", viewer("click_to_picture_ms"), 30, "ms",
                   "a switch flicks as the pointer lets go, as in the simulator"});
    return out;
}

// Prints every target with its figure; false when one is missed.
bool check_targets() {
    std::printf("\n== targets (make bench fails when one is missed)\n");
    bool all_met = true;
    for (const Target& t : targets()) {
        std::string verdict = "not measured in this run";
        if (t.measured) {
            const bool met = *t.measured <= t.limit;
            all_met = all_met && met;
            char figure[64];
            std::snprintf(figure, sizeof figure, "%.3g %s (at most %.3g %s)", *t.measured, t.unit.c_str(), t.limit, t.unit.c_str());
            verdict = std::string(met ? "met     " : "MISSED  ") + figure;
        }
        std::printf("%-58s %s\n    why: %s\n", t.figure.c_str(), verdict.c_str(), t.why.c_str());
    }
    return all_met;
}

// --- summary ----------------------------------------------------------------------------

void print_summary() {
    std::printf("\n== logic frame (one bench frame: model, host frame with the modules' callbacks)\n");
    std::printf("%-26s %6s %9s %9s %9s %9s %9s %8s\n", "", "gauges", "total us", "model us", "host us", "  of it:", "modules", "allocs");
    std::printf("%-26s %6s %9s %9s %9s %9s %9s %8s\n", "", "", "", "", "", "host own", "us", "/frame");
    for (const auto& [name, f] : logic) {
        const double modules = std::max(0.0, f.host_us - f.host_without_modules_us);
        std::printf("%-26s %6zu %9.2f %9.2f %9.2f %9.2f %9.2f %8.2f\n", name.c_str(), f.gauges, f.model_us + f.host_us,
                    f.model_us, f.host_us, f.host_us - modules, modules, f.allocations_per_frame);
    }
    if (toral_draw) {
        const DrawFigures& d = *toral_draw;
        std::printf("\n== drawing: the Toral main window (%d layers, %.1f MB covered; %.1f MB as full-window layers)\n",
                    d.layers, d.layer_mb, d.full_layers_mb);
        std::printf("first draw (decoding)        %8.2f ms\n", d.first_ms);
        std::printf("memcpy of the layer bytes    %8.2f ms\n", d.memcpy_ms);
        std::printf("draw, every layer anew       %8.2f ms  %5.2f x the memcpy\n", d.uncached_ms, d.uncached_ms / d.memcpy_ms);
        std::printf("draw, cached layers          %8.2f ms  %5.2f x the memcpy (target <= 3)\n", d.cached_ms,
                    d.cached_ms / d.memcpy_ms);
        std::printf("gauges redrawn per frame     %8.2f of %d\n", static_cast<double>(d.gauges_drawn) / d.frames, d.layers);
    }
    std::printf("\n== images: one snapshot of a window (day and night: drawn and encoded)\n");
    std::printf("%-10s %-28s %10s %8s %8s %9s %9s %10s %10s\n", "panel", "window", "size", "cairo", "fast", "cairo", "fast",
                "snapshot", "snapshot");
    std::printf("%-10s %-28s %10s %8s %8s %9s %9s %10s %10s\n", "", "", "", "png ms", "png ms", "kB", "kB", "before ms",
                "after ms");
    for (const auto& [panel, list] : images)
        for (const ImageFigures& f : list)
            std::printf("%-10s %-28.28s %5dx%-4d %8.2f %8.2f %9zu %9zu %10.2f %10.2f\n", panel.c_str(), f.window.c_str(),
                        f.width, f.height, f.cairo_png_ms, f.fast_png_ms, f.cairo_bytes / 1024, f.fast_bytes / 1024,
                        f.snapshot_before_ms, f.snapshot_after_ms);
    if (!hour_runs.empty() || (one_hour && ten_hours))
        std::printf("\n== run: gaugebench run of the moving flight over every panel, no video\n");
    if (!hour_runs.empty()) {
        auto print_walls = [](const char* what, const std::vector<RunMemory>& runs, const char* target) {
            std::vector<double> walls;
            bool ok = true;
            for (const RunMemory& m : runs) {
                walls.push_back(m.wall_s);
                ok = ok && m.ok;
            }
            std::sort(walls.begin(), walls.end());
            std::printf("%-34s %6.2f s min, %6.2f median, %6.2f max%s%s\n", what, walls.front(),
                        walls[walls.size() / 2], walls.back(), target, ok ? "" : "   (a run FAILED)");
        };
        print_walls("run, 1 h of flight", hour_runs, " (target <= 0.25 min)");
        print_walls("the same without its snapshots", hour_runs_without_snapshots, "");
    }
    if (one_hour && ten_hours) {
        const double growth_mb = (static_cast<double>(ten_hours->report_bytes) - static_cast<double>(one_hour->report_bytes)) /
                                 9 / (1024 * 1024);
        std::printf("report, growth a flight hour       %6.3f MB (target <= 1; 1 h: %.1f MB, 10 h: %.1f MB with snapshots)\n",
                    growth_mb, one_hour->report_bytes / (1024.0 * 1024), ten_hours->report_bytes / (1024.0 * 1024));
    }
    if (!demo_runs.empty()) {
        std::vector<double> cpu, wall;
        bool ok = true;
        for (const DemoRun& r : demo_runs) {
            cpu.push_back(r.cpu_s);
            wall.push_back(r.wall_s);
            ok = ok && r.ok;
        }
        std::sort(cpu.begin(), cpu.end());
        std::sort(wall.begin(), wall.end());
        std::printf("\n== the demo's flight: gaugebench run, every panel's default flight with videos (make demo)\n");
        std::printf("CPU, every process   %6.2f s min, %6.2f median, %6.2f max (target <= 24 min)%s\n", cpu.front(),
                    cpu[cpu.size() / 2], cpu.back(), ok ? "" : "   (a run FAILED)");
        std::printf("wall                 %6.2f s min, %6.2f median, %6.2f max\n", wall.front(), wall[wall.size() / 2],
                    wall.back());
    }
    if (one_hour && ten_hours) {
        std::printf("\n== memory: gaugebench run of a moving flight, no video (peak resident set of its largest process)\n");
        for (const RunMemory* m : {&*one_hour, &*ten_hours})
            std::printf("every panel %5.0f h   peak %8.1f MB   %6.2f s   report %8.2f MB%s\n", m->seconds / 3600,
                        m->peak_kb / 1024.0, m->wall_s, m->report_bytes / 1e6, m->ok ? "" : "   (the run FAILED)");
        for (const auto& [panel, runs] : panel_runs)
            std::printf("%-11s 1 h peak %8.1f MB, 10 h peak %8.1f MB: %5.2f x%s\n", panel.c_str(), runs.first.peak_kb / 1024.0,
                        runs.second.peak_kb / 1024.0,
                        static_cast<double>(runs.second.peak_kb) / std::max(1L, runs.first.peak_kb),
                        runs.first.ok && runs.second.ok ? "" : "   (a run FAILED)");
    }
    std::printf("\n== viewer\n%s\n", viewer_figures().c_str());
}

}  // namespace

int main(int argc, char** argv) {
    for (const std::string& file : panel_files()) {
        const std::string name = fs::path(file).parent_path().filename().string();
        benchmark::RegisterBenchmark(("logic/" + name).c_str(), BM_LogicPanel, file)->Iterations(20000)->Unit(benchmark::kMicrosecond);
    }
    // Through the gauge runner, when the win32 build has made the .gau
    // files and its runner (GAUGEBENCH_SHIPPED names another folder).
    if (fs::exists(fs::path(shipped_module_dir()).parent_path() / "runner" / "gauge_runner.exe"))
        for (const std::string& file : panel_files()) {
            const std::string name = fs::path(file).parent_path().filename().string();
            benchmark::RegisterBenchmark(("logic_shipped/" + name).c_str(), BM_LogicPanelShipped, file)
                ->Iterations(3000)
                ->Unit(benchmark::kMicrosecond);
        }
    benchmark::RegisterBenchmark("logic/all_gauges", BM_LogicAllGauges)->Iterations(20000)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("draw/toral_main", BM_DrawToralMain)->Iterations(40)->Unit(benchmark::kMillisecond);
    for (const std::string& file : panel_files()) {
        const std::string name = fs::path(file).parent_path().filename().string();
        benchmark::RegisterBenchmark(("snapshot/" + name).c_str(), BM_Snapshot, file)->Iterations(3)->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("memory/long_runs", BM_LongRunMemory)->Iterations(1)->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("run/hour_no_video", BM_RunHour)->Iterations(5)->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("run/demo_flight_with_videos", BM_DemoFlight)->Iterations(3)->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    print_summary();
    return check_targets() ? 0 : 1;
}
