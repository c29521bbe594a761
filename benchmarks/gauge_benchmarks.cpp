// make bench: how fast the bench host runs the modules and draws them, and
// what a long flight costs in memory. Google Benchmark times each case; a
// summary of the figures the project holds itself to follows the table.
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
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "allocation_counter.h"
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
    std::unique_ptr<Host> host = std::make_unique<Host>();
    std::unique_ptr<PanelConfig> config;
    std::optional<InstalledPanel> panel;
    Scenario flight;
    std::unique_ptr<ScenarioRunner> runner;
    std::size_t gauges = 0;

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
        runner->run_until(std::min(flight.duration_s, 240.0));
    }
};

// --- figures gathered for the summary ----------------------------------------

struct LogicFigures {
    std::size_t gauges = 0;
    double model_us = 0, host_us = 0, host_without_modules_us = 0;
    double allocations_per_frame = 0;
};
struct DrawFigures {
    double first_ms = 0, uncached_ms = 0, cached_ms = 0, memcpy_ms = 0;
    double layer_mb = 0, full_layers_mb = 0;
    int layers = 0;
    std::uint64_t gauges_drawn = 0, frames = 0;
};
struct ImageFigures {
    std::string window;
    int width = 0, height = 0;
    double cairo_png_ms = 0, fast_png_ms = 0, snapshot_before_ms = 0, snapshot_after_ms = 0;
    std::size_t cairo_bytes = 0, fast_bytes = 0;
};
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

void BM_LogicPanel(benchmark::State& state, const std::string& file) {
    Rig rig(file);
    logic_frame(state, rig, rig.config->name);
}

// The same frames with the shipped .gau files, run by the gauge runner
// under Wine (make win32 puts them into dist/gauges): what one round trip a
// callback costs on top of the native frame.
std::string shipped_module_dir() {
    const char* env = std::getenv("GAUGEBENCH_SHIPPED");
    return env != nullptr && *env != '\0' ? env : std::string(GAUGE_SOURCE_DIR) + "/dist/gauges";
}

void BM_LogicPanelShipped(benchmark::State& state, const std::string& file) {
    Rig rig(file, shipped_module_dir());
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
    if (!window.background_file.empty()) {
        bytes += static_cast<std::size_t>(window.width) * window.height * 4;
        ++layers;
    }
    for (const PlacedGauge& g : panel.gauges) {
        if (g.window != &window) continue;
        const auto [gw, gh] = compositor.gauge_size(*g.instance);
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
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(cached.draw_window(*rig.panel, window, render::Lighting::day));
    f.first_ms = us_since(t0) / 1000;
    benchmark::DoNotOptimize(uncached.draw_window(*rig.panel, window, render::Lighting::day));
    const std::size_t bytes = layer_bytes(*rig.panel, window, cached, f.layers);
    f.layer_mb = bytes / 1e6;
    f.full_layers_mb = static_cast<double>(window.width) * window.height * 4 * f.layers / 1e6;
    std::vector<unsigned char> from(bytes, 1), to(bytes, 0);
    std::memcpy(to.data(), from.data(), bytes);
    const std::uint64_t drawn_before = cached.gauges_drawn();
    double cached_us = 0, uncached_us = 0, memcpy_us = 0;
    for (auto _ : state) {
        rig.runner->run_until(rig.runner->time_s() + 1.0 / ticks_per_second);
        t0 = Clock::now();
        std::memcpy(to.data(), from.data(), bytes);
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
    state.counters["ratio"] = f.cached_ms / f.memcpy_ms;
}

// Every window of a panel as a snapshot writes it (day and night, drawn and
// encoded): cairo's own PNG writer against the fast one.
void BM_Snapshot(benchmark::State& state, const std::string& file) {
    Rig rig(file);
    const fs::path dir = fs::temp_directory_path() / ("gauge_benchmarks-" + std::to_string(::getpid()));
    fs::create_directories(dir);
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
    fs::remove_all(dir);
    images[rig.config->name] = out;
}

// --- memory of long runs ------------------------------------------------------------

struct RunMemory {
    double seconds = 0;
    long peak_kb = 0;
    double wall_s = 0;
    bool ok = false;
};

// gaugebench run over every panel, in a child process, for a flight of
// `hours`: the default helicopter flight with its last state held. Each
// panel flies in a process of its own; the peak resident set wait4 gives is
// that of the largest of them (the command's process or one of its panels'),
// which is what grows when a run keeps more than is live.
RunMemory measure_run(double hours) {
    RunMemory m;
    m.seconds = hours * 3600;
    const fs::path dir = fs::temp_directory_path() / ("gauge_benchmarks-run-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    nlohmann::json flight = nlohmann::json::parse(default_flight_json("helicopter"));
    flight["duration"] = m.seconds;
    const fs::path scenario = dir / "flight.json";
    std::ofstream(scenario) << flight.dump(2);
    const auto t0 = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const std::string out = (dir / "out").string();
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        ::execl(GAUGEBENCH, GAUGEBENCH, "run", scenario.c_str(), "--out", out.c_str(), "--video-fps", "0",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid) {
        m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        m.peak_kb = usage.ru_maxrss;
    }
    m.wall_s = us_since(t0) / 1e6;
    fs::remove_all(dir);
    return m;
}

std::optional<RunMemory> one_hour, ten_hours;

void BM_LongRunMemory(benchmark::State& state) {
    for (auto _ : state) {
        one_hour = measure_run(1);
        ten_hours = measure_run(10);
    }
    state.counters["peak_1h_MB"] = one_hour->peak_kb / 1024.0;
    state.counters["peak_10h_MB"] = ten_hours->peak_kb / 1024.0;
}

// --- the viewer -----------------------------------------------------------------------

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
    return "scripts/bench-viewer (updates_per_s: screen updates of the Toral main panel a second in a turn;\n"
           "click_to_screen_ms: pointer down to the new picture on screen):\n" + text;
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
    if (one_hour && ten_hours) {
        std::printf("\n== memory: gaugebench run over every panel, no video (peak resident set of its largest process)\n");
        for (const RunMemory* m : {&*one_hour, &*ten_hours})
            std::printf("%5.0f h of flight   peak %8.1f MB   %6.1f s%s\n", m->seconds / 3600, m->peak_kb / 1024.0, m->wall_s,
                        m->ok ? "" : "   (the run FAILED)");
        std::printf("10 h / 1 h          %8.2f x (target <= 1.5)\n",
                    static_cast<double>(ten_hours->peak_kb) / std::max(1L, one_hour->peak_kb));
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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    print_summary();
    return 0;
}
