// gaugebench render: the windows of a panel at a moment of a scenario, or
// one gauge alone at values given on the command line.
#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "areas.h"
#include "bench/default_flight.h"
#include "bench/flight.h"
#include "bench/format.h"
#include "bench/host.h"
#include "bench/module.h"
#include "bench/panel_config.h"
#include "bench/placement.h"
#include "bench/placement_check.h"
#include "bench/remote_module.h"
#include "bench/render/compositor.h"
#include "bench/scenario.h"
#include "commands.h"
#include "common.h"
#include "help.h"
#include "options.h"
#include "output.h"

namespace fs = std::filesystem;
using namespace bench;

namespace gaugebench {

namespace {

const char* light_name(render::Lighting light) { return light == render::Lighting::day ? "day" : "night"; }

// --night adds to day rather than replacing it, so each gauge or window then gives two pictures.
std::vector<render::Lighting> lightings(const Options& o) {
    std::vector<render::Lighting> lights = {render::Lighting::day};
    if (o.flag("--night")) lights.push_back(render::Lighting::night);
    return lights;
}

// The fourth conversion is there to catch trailing text: "300x300" converts three items and
// passes, "300x300p" converts four and "300" only one, and both are refused.
std::pair<int, int> size_option(const std::string& text) {
    int w = 0, h = 0;
    char x = 0, tail = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &tail) != 3 || (x != 'x' && x != 'X') || w < 1 || h < 1 ||
        w > 4096 || h > 4096)
        throw UsageError("--size wants WIDTHxHEIGHT in pixels, 1 to 4096 each, such as 300x300; got '" + text + "'");
    return {w, h};
}

// Settles the gauges after their variables were set: needles travel at
// most so many degrees a frame, so a few seconds of frames.
void settle(Host& host) {
    host.hold_time(true);
    // Runs five seconds' worth of frames, counted in ticks.
    for (int i = 0; i < 5 * ticks_per_second; ++i) host.frame();
}

// Width and height scale separately, so the proportions may change: 200x100 drawn at 300x300 is
// stretched 1.5 times across and 3 times down.
render::Image scaled(const render::Image& picture, int w, int h) {
    render::Image out(w, h);
    cairo_t* cr = cairo_create(out.surface());
    // The scale has to be set before the source, because cairo fixes a source to the
    // transformation in force when it is set. The filter belongs to that source and so comes after
    // it.
    cairo_scale(cr, static_cast<double>(w) / picture.width(), static_cast<double>(h) / picture.height());
    cairo_set_source_surface(cr, picture.surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
    return out;
}

// Called after commit(), and prints final_dir() because dir() may name the temporary folder, which
// is gone by then.
void written(const OutputFolder& folder, const std::vector<std::string>& names) {
    for (const std::string& n : names) std::cout << (folder.final_dir() / n).string() << "\n";
}

// Draws one gauge without a panel or scenario: options are checked, the gauge is installed, its
// variables are set, frames run until the needles have moved, and only then are pictures drawn.
int render_gauge(const Options& o) {
    if (!o.positional.empty()) throw UsageError("render --gauge takes no PANEL.cfg");
    if (o.has("--at") || o.has("--scenario")) throw UsageError("--at and --scenario are for a panel, not --gauge");
    const auto [module_name, gauge_name] = split_gauge(*o.value("--gauge"));
    std::optional<std::pair<int, int>> size;
    if (auto s = o.value("--size")) size = size_option(*s);
    // Every setting is read before anything is loaded.
    std::vector<std::pair<std::vector<SimVariable>, double>> settings;
    for (const std::string& s : o.all("--set")) {
        const auto eq = s.find('=');
        if (eq == std::string::npos || eq == 0) throw UsageError("--set wants VARIABLE=VALUE; got '" + s + "'");
        const std::string name = s.substr(0, eq), value = s.substr(eq + 1);
        // One name may match several rows; they are kept together and set to the same value once
        // the gauge is installed.
        auto rows = find_variable(name);
        if (rows.empty()) throw UsageError("unknown variable \"" + name + "\" (gaugebench run --variables lists them)");
        char* end = nullptr;
        // strtod stops at the first character it cannot use, so "12ft" leaves end at "f" and is
        // refused. An empty value is tested separately, and "inf" and "nan", which do parse, fail
        // the finite test.
        const double v = std::strtod(value.c_str(), &end);
        if (value.empty() || *end != '\0' || !std::isfinite(v))
            throw UsageError("--set " + name + " wants a finite number; got '" + value + "'");
        settings.emplace_back(std::move(rows), v);
    }
    Host host;
    LoadedModule& module = host.load(offered_module_file(module_dir(o), module_name), LoadMode::fresh_copy);
    if (module.gauge(gauge_name) == nullptr)
        throw std::runtime_error("module '" + module_name + "' has no gauge named \"" + gauge_name + "\" (gaugebench list names them)");
    GaugeInstance& g = host.install(module, gauge_name);
    for (const auto& [rows, value] : settings) set_variable(host.aircraft(), rows, value);
    settle(host);

    // Opened only after loading and settling, so a wrong module or gauge name fails before the
    // output folder is touched.
    OutputFolder folder(o.value("--out").value_or("out/render"), o.flag("--force"));
    render::Compositor compositor;
    const auto [gw, gh] = compositor.gauge_size(g);
    std::vector<std::string> names;
    for (render::Lighting light : lightings(o)) {
        render::Image picture = compositor.draw_gauge(g, light);
        // Scaling comes before the areas are drawn, so the marks are made at the final size. gw
        // and gh keep the gauge's own size, which draw_areas receives next to the scaled
        // rectangle.
        if (size) picture = scaled(picture, size->first, size->second);
        if (o.flag("--areas")) {
            const auto tip = host.tooltip(g);
            picture = draw_areas(picture, {{module_name + "!" + gauge_name, &g,
                                            PlacedRect{0, 0, static_cast<double>(picture.width()), static_cast<double>(picture.height())},
                                            static_cast<double>(gw), static_cast<double>(gh), tip.value_or("")}});
        }
        const std::string name = file_safe(module_name) + "-" + file_safe(gauge_name) + "-" + light_name(light) + ".png";
        write_png(picture, folder.dir() / name);
        names.push_back(name);
    }
    folder.commit();
    written(folder, names);
    return 0;
}

// Runs a scenario up to the wanted moment on an installed panel, then draws each window from that
// one state. The scenario, time and panel file are read before a host exists.
int render_panel(const Options& o) {
    if (o.positional.size() != 1) throw UsageError("render takes one PANEL.cfg, or --gauge MODULE!GAUGE");
    if (o.has("--set") || o.has("--size")) throw UsageError("--set and --size are for --gauge, not a panel");
    // Without a scenario, the flight of the panel's aircraft (named as the
    // panel reader names panels: the folder of a panel.cfg, else the stem).
    const fs::path panel_path(o.positional[0]);
    // "A/B/panel.cfg" and "A/B.cfg" both give "B"; a bare "panel.cfg" has no parent to name it and
    // gives "panel".
    const std::string panel_name = panel_path.filename() == "panel.cfg" && panel_path.has_parent_path()
                                       ? panel_path.parent_path().filename().string()
                                       : panel_path.stem().string();
    const Scenario scenario =
        o.value("--scenario") ? read_scenario(*o.value("--scenario")) : default_flight_for(panel_name);
    // The scenario must be known first, since its duration is the upper limit for --at; without
    // the option the moment is 0.
    const double at = seconds_option(o, "--at", scenario.duration_s, 0);
    const PanelConfig config = read_panel_config(o.positional[0]);
    check_clicks(scenario, module_dir(o));
    Host host;
    PanelLoader loader(host, module_dir(o));
    // --strict also turns the first placement warning below into an error, which ends the command
    // before the scenario runs or a folder is made.
    InstalledPanel panel = o.flag("--strict") ? loader.install(config) : loader.install_available(config);
    for (const std::string& n : panel.notes) std::cerr << "gaugebench: note: " << n << "\n";
    for (const std::string& w : panel.warnings) std::cerr << "gaugebench: warning: " << w << "\n";
    for (const std::string& w : placement_warnings(panel)) {
        if (o.flag("--strict")) throw std::runtime_error(w);
        std::cerr << "gaugebench: warning: " << w << "\n";
    }
    ScenarioRunner runner(host, scenario);
    runner.run_until(snapshot_time(at));

    OutputFolder folder(o.value("--out").value_or("out/render"), o.flag("--force"));
    render::Compositor compositor;
    std::vector<std::string> names;
    // The windows come from the installed panel's config, because the gauges are matched to them
    // below by address and not by name.
    for (const PanelWindow* window : windows_in_drawing_order(*panel.config)) {
        const PanelWindow& w = *window;
        for (render::Lighting light : lightings(o)) {
            render::Image picture = compositor.draw_window(panel, w, light);
            if (o.flag("--areas")) {
                std::vector<GaugeAreas> marks;
                for (const PlacedGauge& placed : panel.gauges) {
                    // panel.gauges covers the whole panel, so gauges placed in other windows are
                    // skipped.
                    if (placed.window != &w) continue;
                    const auto [gw, gh] = compositor.gauge_size(*placed.instance);
                    const auto tip = host.tooltip(*placed.instance);
                    marks.push_back({placed.placement->module + "!" + placed.placement->gauge, placed.instance,
                                     placed_rect(*placed.placement, gw, gh), static_cast<double>(gw),
                                     static_cast<double>(gh), tip.value_or("")});
                }
                picture = draw_areas(picture, marks);
            }
            // The section tells the windows of a panel apart and the lighting tells day from
            // night, so the pictures of a run do not overwrite each other.
            const std::string name =
                file_safe(config.name) + "-" + file_safe(w.section) + "-" + light_name(light) + ".png";
            write_png(picture, folder.dir() / name);
            names.push_back(name);
        }
    }
    folder.commit();
    written(folder, names);
    return 0;
}

}  // namespace

// Both forms share one option list, so parsing accepts options of either; each function then
// refuses those that belong to the other, before anything is loaded.
int render_command(const std::vector<std::string>& args) {
    const Options o = parse_options(args, {"--at", "--scenario", "--out", "--modules", "--gauge", "--set", "--size"},
                                    {"--night", "--areas", "--force", "--strict"});
    return o.has("--gauge") ? render_gauge(o) : render_panel(o);
}

const RegisterCommand registration{{"render",
                                    "one PNG per window of a panel.cfg at a moment of a scenario, or one gauge alone",
                                    help::render, render_command}};

}  // namespace gaugebench
