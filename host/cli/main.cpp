// gaugebench: loads gauge modules outside the simulator, drives them from
// a simulated aircraft, renders their panels and records what they do.
//
//   gaugebench list [MODULE_FILE...]
//   gaugebench inspect MODULE!GAUGE
//   gaugebench render PANEL.cfg [--at SECONDS] [--scenario FILE] [--night] [--out DIR]
//   gaugebench run [SCENARIO] [--panel PANEL.cfg]... [--out DIR]
//   gaugebench serve [PANEL.cfg...] [--flight | --scenario FILE] [--port N]
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/default_flight.h"
#include "bench/flight.h"
#include "bench/host.h"
#include "bench/panel_config.h"
#include "bench/placement_check.h"
#include "bench/render/compositor.h"
#include "bench/scenario.h"
#include "bench/web/viewer.h"
#include "report.h"
#include "sound_capture.h"

namespace fs = std::filesystem;
using namespace bench;
using namespace gaugebench;

namespace {

// A bad command line: one line on stderr, exit status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

const char* const general_help =
    "usage: gaugebench COMMAND [ARGS]   (gaugebench COMMAND --help for each)\n"
    "  list      the gauge modules of this build and their gauges\n"
    "  inspect   one gauge's element tree, mouse areas and tooltip\n"
    "  render    one PNG per window of a panel.cfg at a moment of a scenario\n"
    "  run       a scenario over panels: snapshots, key events, sounds and an HTML report\n"
    "  serve     the interactive viewer: panels in a web browser, live, with clicks and tooltips\n"
    "Modules are read from the build's gauge folder (--modules DIR or GAUGEBENCH_MODULES overrides it).\n";

const char* const list_help =
    "usage: gaugebench list [MODULE_FILE...]\n"
    "  Lists each module (default: every module of this build) with its gauges, their\n"
    "  default widths, header versions and gauge callbacks.\n";

const char* const inspect_help =
    "usage: gaugebench inspect MODULE!GAUGE [--modules DIR]\n"
    "  Prints the gauge's elements in drawing order (kind, bitmap, position, offset,\n"
    "  flags, sources, callbacks, failures), its mouse areas and its tooltip as the\n"
    "  host shows it after one frame of an aircraft at rest.\n";

const char* const render_help =
    "usage: gaugebench render PANEL.cfg [--at SECONDS] [--scenario FILE] [--night] [--out DIR] [--modules DIR]\n"
    "  Runs the scenario (default: the built-in default flight) to the given moment\n"
    "  (default 0) and writes one PNG per window of the panel into DIR (default\n"
    "  the current folder): PANEL-WINDOW-day.png, and -night.png with --night.\n"
    "  Every module and gauge the panel names must exist.\n";

const char* const serve_help =
    "usage: gaugebench serve [PANEL.cfg...] [--flight | --scenario FILE] [--port N] [--modules DIR]\n"
    "  Serves the panels (default: every panel of the project, leaving out what\n"
    "  this build lacks) at http://127.0.0.1:N/ (default port 8018), drawn live\n"
    "  as the simulated aircraft runs in real time; clicks in the browser reach\n"
    "  the gauges and the pointer shows their tooltips. --flight runs the default\n"
    "  flight, --scenario a scenario file; otherwise the aircraft sits cold and dark.\n";

const char* const run_help =
    "usage: gaugebench run [SCENARIO.json] [--panel PANEL.cfg]... [--out DIR] [--modules DIR]\n"
    "       gaugebench run --print-default [AIRCRAFT|PANEL] | --variables | --keys\n"
    "  Runs the scenario (default: each panel's aircraft's built-in flight) faster than real\n"
    "  time over each panel, each in a simulated aircraft of its own, and writes\n"
    "  into DIR (default out/run): PNG snapshots by day and night at the\n"
    "  scenario's moments, every key event as JSON lines, a WAV of every sound\n"
    "  played at its moment, and index.html beside them.\n"
    "  Without --panel it runs over every panel in the project's panels/ folder,\n"
    "  leaving out the gauges of modules this build lacks (with a note); a panel\n"
    "  named with --panel must have every module and gauge it names.\n"
    "  --print-default  the default flight of an aircraft (helicopter, jet, twin)\n"
    "                   or of a panel's aircraft (toral, veska, jet, fuel, navigation)\n"
    "                   as a scenario file\n"
    "  --variables      the variables a scenario may set and ramp\n"
    "  --keys           the key events the simulated aircraft acts on\n"
    "Scenario: {\"name\", \"description\", \"duration\": s, \"clock\": \"HH:MM:SS\",\n"
    "  \"snapshots\": [{\"at\": s, \"label\": text}], \"events\": [{\"at\": s, and one of\n"
    "  \"set\": {variable: value}, \"ramp\": {variable: value} with \"over\": s,\n"
    "  \"key\": \"0x102C1\" with \"value\", \"click\": \"module!gauge\" with \"area\": n or \"x\", \"y\",\n"
    "  \"failure\": key with \"active\": bool, \"window\": ident with \"visible\": bool;\n"
    "  any event may carry a \"note\"}]}\n";

struct Options {
    std::vector<std::string> positional;
    std::map<std::string, std::vector<std::string>> values;
    std::vector<std::string> flags;

    bool flag(const std::string& name) const { return std::find(flags.begin(), flags.end(), name) != flags.end(); }
    std::optional<std::string> value(const std::string& name) const {
        auto it = values.find(name);
        if (it == values.end() || it->second.empty()) return std::nullopt;
        return it->second.back();
    }
};

Options parse_options(const std::vector<std::string>& args, const std::vector<std::string>& with_value,
                      const std::vector<std::string>& without_value) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.size() > 1 && a[0] == '-') {
            if (std::find(with_value.begin(), with_value.end(), a) != with_value.end()) {
                if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
                o.values[a].push_back(args[++i]);
            } else if (std::find(without_value.begin(), without_value.end(), a) != without_value.end()) {
                o.flags.push_back(a);
            } else {
                throw UsageError("unknown option " + a);
            }
        } else {
            o.positional.push_back(a);
        }
    }
    return o;
}

bool wants_help(const std::vector<std::string>& args) {
    return std::any_of(args.begin(), args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; });
}

std::string module_dir(const Options& o) {
    if (auto d = o.value("--modules")) return *d;
    if (const char* env = std::getenv("GAUGEBENCH_MODULES"); env != nullptr && *env != '\0') return env;
    return GAUGE_MODULE_DIR;
}

std::string hex(std::uint32_t v) {
    std::ostringstream out;
    out << "0x" << std::hex << std::uppercase << v;
    return out.str();
}

std::string fixed(double v, int decimals) {
    std::ostringstream out;
    out << std::fixed << std::setprecision(decimals) << v;
    return out.str();
}

// --- list ----------------------------------------------------------------------

std::vector<std::string> default_modules(const std::string& dir) {
    std::vector<std::string> files;
    if (fs::is_directory(dir))
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().extension() == ".so") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

int list(const std::vector<std::string>& args) {
    const Options o = parse_options(args, {"--modules"}, {});
    std::vector<std::string> files = o.positional;
    if (files.empty()) files = default_modules(module_dir(o));
    if (files.empty()) throw std::runtime_error("no gauge modules in " + module_dir(o) + " (build them with make native)");
    Host host;
    for (const std::string& file : files) {
        LoadedModule& module = host.load(file, LoadMode::shared);
        const auto gauges = module.gauges();
        std::cout << module.name() << " (module version 0x" << std::hex << module.linkage()->module_version << std::dec
                  << ", " << gauges.size() << " gauges)\n";
        for (GAUGEHDR* g : gauges)
            std::cout << "  " << g->gauge_name << "  " << g->size_x_mm << " mm, header 0x" << std::hex
                      << g->gauge_header_version << std::dec << (g->gauge_callback ? ", gauge callback" : "") << "\n";
    }
    return 0;
}

// --- inspect -----------------------------------------------------------------------

const char* kind_name(std::uint32_t kind) {
    switch (kind) {
    case ELEMENT_STATIC_IMAGE: return "static image";
    case ELEMENT_NEEDLE: return "needle";
    case ELEMENT_STRING: return "string";
    case ELEMENT_ICON: return "icon";
    case ELEMENT_MOVING_IMAGE: return "moving image";
    case ELEMENT_SPRITE: return "sprite";
    default: return "unknown kind";
    }
}

std::string var_text(const MODULE_VAR& v) { return v.id == 0 ? "-" : "token " + std::to_string(v.id); }

std::pair<std::string, std::string> split_gauge(const std::string& target) {
    const auto bang = target.find('!');
    if (bang == std::string::npos || bang == 0 || bang + 1 == target.size())
        throw UsageError("'" + target + "' is not MODULE!GAUGE");
    return {target.substr(0, bang), target.substr(bang + 1)};
}

int inspect(const std::vector<std::string>& args) {
    const Options o = parse_options(args, {"--modules"}, {});
    if (o.positional.size() != 1) throw UsageError("inspect takes one MODULE!GAUGE");
    const auto [module_name, gauge_name] = split_gauge(o.positional[0]);
    Host host;
    const fs::path file = fs::path(module_dir(o)) / module_file_name(module_name);
    if (!fs::exists(file)) throw std::runtime_error("no module '" + module_name + "' (" + file.string() + " does not exist)");
    LoadedModule& module = host.load(file.string(), LoadMode::fresh_copy);
    if (module.gauge(gauge_name) == nullptr)
        throw std::runtime_error("module '" + module_name + "' has no gauge named \"" + gauge_name + "\"");
    GaugeInstance& g = host.install(module, gauge_name);
    host.hold_time(true);
    host.frame();
    render::Compositor compositor;
    const auto [w, h] = compositor.gauge_size(g);
    GAUGEHDR* hdr = g.header();
    std::cout << module_name << "!" << gauge_name << ": header 0x" << std::hex << hdr->gauge_header_version << std::dec
              << ", default width " << hdr->size_x_mm << " mm, background " << w << " x " << h << " px"
              << (hdr->gauge_callback ? ", gauge callback" : "") << "\n";
    std::cout << "elements, in drawing order:\n";
    for (const ElementState& s : g.elements()) {
        const ELEMENT_HEADER* e = s.element;
        std::cout << "  " << std::string(static_cast<std::size_t>(s.depth) * 2, ' ') << kind_name(s.kind());
        if (s.kind() != ELEMENT_STRING) std::cout << " " << e->resource_id;
        std::cout << " at (" << e->position.x << ", " << e->position.y << ")";
        if (e->offset.x != 0 || e->offset.y != 0) std::cout << " offset (" << e->offset.x << ", " << e->offset.y << ")";
        std::cout << " flags " << hex(e->image_flags);
        switch (s.kind()) {
        case ELEMENT_NEEDLE: {
            const auto* n = reinterpret_cast<const ELEMENT_NEEDLE_RECORD*>(e);
            std::cout << " source " << var_text(n->source_var) << (n->update_cb ? ", callback" : "") << ", "
                      << n->nonlinearity_entries << " calibration points, max travel " << n->max_degrees_per_tick
                      << "; now " << fixed(s.value, 2) << " -> " << fixed(s.needle_angle, 1) << " deg";
            break;
        }
        case ELEMENT_ICON: {
            const auto* i = reinterpret_cast<const ELEMENT_ICON_RECORD*>(e);
            std::cout << " source " << var_text(i->source_var) << ", " << i->picture_count << " images; now image "
                      << s.icon_image;
            break;
        }
        case ELEMENT_SPRITE: {
            const auto* sp = reinterpret_cast<const ELEMENT_SPRITE_RECORD*>(e);
            std::cout << " mask " << e->resource_id + 1 << ", x " << var_text(sp->x.source_var) << " x" << sp->x.scale
                      << ", y " << var_text(sp->y.source_var) << " x" << sp->y.scale << ", rotation "
                      << var_text(sp->rotation.source_var) << " x" << sp->rotation.scale << ", texture scale "
                      << sp->texture_scale_x << " " << sp->texture_scale_y << "; now shift (" << fixed(s.sprite_shift_x, 1)
                      << ", " << fixed(s.sprite_shift_y, 1) << ") turn " << fixed(s.sprite_rotation_deg, 1);
            break;
        }
        case ELEMENT_MOVING_IMAGE: {
            const auto* m = reinterpret_cast<const ELEMENT_MOVING_IMAGE_RECORD*>(e);
            std::cout << " mask " << e->resource_id + 1 << ", x " << m->x.minimum << ".." << m->x.maximum << ", y "
                      << m->y.minimum << ".." << m->y.maximum << "; now (" << fixed(s.moving_x, 2) << ", "
                      << fixed(s.moving_y, 2) << ")";
            break;
        }
        case ELEMENT_STRING: {
            const auto* st = reinterpret_cast<const ELEMENT_STRING_RECORD*>(e);
            std::cout << " box " << st->box_width << " x " << st->box_height << ", \"" << st->font_name << "\", "
                      << st->max_string_length << " characters, text flags " << hex(st->draw_text_flags) << "; now \""
                      << s.text << "\"";
            break;
        }
        default: break;
        }
        for (const FAILURE_RECORD* f = e->failure_records; f != nullptr && f->key != 0; ++f)
            std::cout << (f == e->failure_records ? "; failures " : ", ") << "(" << f->key << ", " << f->action << ")";
        std::cout << "\n";
    }
    std::cout << "mouse areas:\n";
    for (const MouseArea& a : g.mouse_areas()) {
        const MOUSERECT& r = *a.record;
        static const char* const types[] = {"end of list", "parent", "child", "end of parent", "tooltip"};
        std::cout << "  " << a.index << " " << (r.rect_type <= 4 ? types[r.rect_type] : "unknown");
        if (r.rect_type == MOUSE_RECT_CHILD)
            std::cout << " (" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ") cursor " << r.cursor
                      << " events " << hex(r.mouse_flags);
        if (r.rect_type == MOUSE_RECT_PARENT && r.help_id != 0) std::cout << " help id " << hex(r.help_id);
        std::cout << "\n";
    }
    const auto tip = host.tooltip(g);
    std::cout << "tooltip: " << (tip ? "\"" + *tip + "\"" : "none") << "\n";
    return 0;
}

// --- panels and runs ---------------------------------------------------------------

std::vector<std::string> project_panels() {
    std::vector<std::string> files;
    const fs::path dir = GAUGE_PANEL_DIR;
    if (fs::is_directory(dir))
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            if (entry.path().filename() == "panel.cfg") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

std::string file_safe(const std::string& text) {
    std::string out;
    for (char c : text) out += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
    return out;
}

// A progress bar on a terminal, once a run has taken more than a second.
class Progress {
public:
    explicit Progress(std::uint64_t total) : total_(std::max<std::uint64_t>(total, 1)), terminal_(isatty(2) != 0) {}
    ~Progress() { finish(); }
    void advance(const std::string& what, std::uint64_t by = 1) {
        done_ += by;
        if (!terminal_) return;
        const auto now = clock::now();
        if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(100)) return;
        last_ = now;
        const double f = std::min(1.0, static_cast<double>(done_) / static_cast<double>(total_));
        const int width = 30, filled = static_cast<int>(f * width);
        std::cerr << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
                  << std::string(static_cast<std::size_t>(width - filled), ' ') << "] " << std::setw(3)
                  << static_cast<int>(f * 100) << "% " << what << "\033[K" << std::flush;
        shown_ = true;
    }
    void finish() {
        if (shown_) std::cerr << "\r\033[K" << std::flush;
        shown_ = false;
    }

private:
    using clock = std::chrono::steady_clock;
    std::uint64_t total_, done_ = 0;
    bool terminal_, shown_ = false;
    clock::time_point start_ = clock::now(), last_ = clock::now();
};

std::string key_name(std::uint32_t id) {
    for (const KeyEffect& k : key_effects())
        if (k.id == id) return k.name;
    return "";
}

// What the instruments should read at a snapshot, from the aircraft.
std::vector<std::pair<std::string, std::string>> readings(SimulatedAircraft& a) {
    auto v = [&](const char* name) { return get_variable(a, find_variable(name).front()); };
    return {
        {"airspeed", fixed(v("airspeed_kmh"), 0) + " km/h"},
        {"altitude", fixed(v("altitude_m"), 0) + " m"},
        {"height", fixed(v("altitude_m") - v("ground_elevation_m"), 0) + " m"},
        {"vertical speed", fixed(v("vertical_speed_ms"), 1) + " m/s"},
        {"heading", fixed(v("heading_deg"), 0) + " deg"},
        {"bank (left wing down +)", fixed(v("bank_deg"), 0) + " deg"},
        {"pitch (nose down +)", fixed(v("pitch_deg"), 0) + " deg"},
        {"turn rate", fixed(v("turn_rate_dps"), 1) + " deg/s"},
        {"rotor", fixed(v("rotor_rpm_pct"), 0) + " %"},
        {"engines", fixed(v("engine1_speed_pct"), 0) + " / " + fixed(v("engine2_speed_pct"), 0) + " %"},
        {"gas temperature", fixed(v("engine1_gas_temp_c"), 0) + " / " + fixed(v("engine2_gas_temp_c"), 0) + " degC"},
        {"collective", fixed(v("collective"), 2)},
        {"bus", fixed(v("bus_volts"), 1) + " V"},
        {"fuel", fixed(v("fuel_total_gal") * 3.785, 0) + " l"},
        {"tanks (feed, left, right)", fixed(v("fuel_feed_tank_gal") * 3.785, 0) + ", " +
                                          fixed(v("fuel_left_tank_gal") * 3.785, 0) + ", " +
                                          fixed(v("fuel_right_tank_gal") * 3.785, 0) + " l"},
        {"direction finder", fixed(v("adf_frequency_khz"), 0) + " kHz, beacon at " + fixed(v("adf_bearing_deg"), 0) + " deg"},
        {"radio", fixed(v("com_frequency_mhz"), 2) + " MHz"},
        {"battery, generators", fixed(v("battery_master"), 0) + ", " + fixed(v("generator1_switch"), 0) + " " +
                                    fixed(v("generator2_switch"), 0)},
    };
}

Scenario scenario_from(const std::optional<std::string>& file) { return file ? read_scenario(*file) : default_flight(); }

// Snapshots are taken after the frame that reaches their moment; the first
// frame comes first, so that every element has been refreshed once.
double snapshot_time(double t) { return std::max(t, 1.0 / ticks_per_second); }

int render_panel(const std::vector<std::string>& args) {
    const Options o = parse_options(args, {"--at", "--scenario", "--out", "--modules"}, {"--night"});
    if (o.positional.size() != 1) throw UsageError("render takes one PANEL.cfg");
    // Without a scenario, the flight of the panel's aircraft (named as the
    // panel reader names panels: the folder of a panel.cfg, else the stem).
    const fs::path panel_path(o.positional[0]);
    const std::string panel_name = panel_path.filename() == "panel.cfg" && panel_path.has_parent_path()
                                       ? panel_path.parent_path().filename().string()
                                       : panel_path.stem().string();
    const Scenario scenario =
        o.value("--scenario") ? read_scenario(*o.value("--scenario")) : default_flight_for(panel_name);
    double at = 0;
    if (auto t = o.value("--at")) {
        char* end = nullptr;
        at = std::strtod(t->c_str(), &end);
        if (end == t->c_str() || *end != '\0' || !(at >= 0) || at > scenario.duration_s)
            throw UsageError("--at wants seconds from 0 to " + fixed(scenario.duration_s, 0) + "; got '" + *t + "'");
    }
    const fs::path out = o.value("--out").value_or(".");
    const PanelConfig config = read_panel_config(o.positional[0]);
    fs::create_directories(out);
    Host host;
    PanelLoader loader(host, module_dir(o));
    InstalledPanel panel = loader.install(config);
    for (const std::string& w : placement_warnings(panel)) std::cerr << "gaugebench: warning: " << w << "\n";
    ScenarioRunner runner(host, scenario);
    runner.run_until(snapshot_time(at));
    render::Compositor compositor;
    std::vector<render::Lighting> lights = {render::Lighting::day};
    if (o.flag("--night")) lights.push_back(render::Lighting::night);
    for (const PanelWindow& w : panel.config->windows) {
        for (render::Lighting light : lights) {
            const fs::path file = out / (file_safe(config.name) + "-" + file_safe(w.section) + "-" +
                                         (light == render::Lighting::day ? "day" : "night") + ".png");
            compositor.draw_window(panel, w, light).write_png(file.string());
            std::cout << file.string() << "\n";
        }
    }
    return 0;
}

int run(const std::vector<std::string>& args) {
    const Options o =
        parse_options(args, {"--panel", "--out", "--modules"}, {"--print-default", "--variables", "--keys"});
    if (o.flag("--print-default")) {
        // The flight of the aircraft (helicopter, jet, twin) or panel named.
        if (o.positional.size() > 1) throw UsageError("--print-default takes at most one aircraft or panel name");
        const std::string name = o.positional.empty() ? "helicopter" : o.positional[0];
        if (aircraft_of_panel(name).empty()) throw UsageError("--print-default: no default flight for '" + name + "'");
        std::cout << default_flight_json(name) << "\n";
        return 0;
    }
    if (o.flag("--variables")) {
        for (const SimVariable& v : sim_variables())
            std::cout << std::left << std::setw(26) << v.name << " "
                      << (v.kind == SimVariable::Kind::token ? "token " : "aircraft ") << std::setw(10)
                      << (v.id >= bench_token::first ? "(bench)" : std::to_string(v.id)) << " " << std::setw(8) << v.unit
                      << " " << v.meaning << "\n";
        std::cout << "token:N                    any token variable N, raw\n";
        return 0;
    }
    if (o.flag("--keys")) {
        for (const KeyEffect& k : key_effects()) std::cout << hex(k.id) << "  " << k.name << "\n";
        return 0;
    }
    if (o.positional.size() > 1) throw UsageError("run takes at most one SCENARIO file");
    // Without a scenario file each panel flies its own aircraft's default flight.
    const bool own_flights = o.positional.empty();
    Scenario scenario =
        scenario_from(o.positional.empty() ? std::nullopt : std::optional<std::string>(o.positional[0]));
    const bool strict = o.values.count("--panel") != 0;
    const std::vector<std::string> panel_files = strict ? o.values.at("--panel") : project_panels();
    if (panel_files.empty()) throw std::runtime_error(std::string("no panel files in ") + GAUGE_PANEL_DIR);
    const fs::path out = o.value("--out").value_or("out/run");

    // Every panel file is read first: a bad one stops the run before any work.
    std::vector<PanelConfig> configs;
    for (const std::string& f : panel_files) configs.push_back(read_panel_config(f));
    fs::create_directories(out);

    std::vector<Scenario> flights;
    std::uint64_t total_frames = 0;
    for (const PanelConfig& config : configs) {
        flights.push_back(own_flights ? default_flight_for(config.name) : scenario);
        total_frames += static_cast<std::uint64_t>(flights.back().duration_s * ticks_per_second);
    }
    if (own_flights) {
        scenario.name = "Default flights";
        scenario.description = "Each panel flies its aircraft's default flight (gaugebench run --print-default AIRCRAFT).";
        scenario.source = "default flights";
        for (const Scenario& f : flights) scenario.duration_s = std::max(scenario.duration_s, f.duration_s);
    }
    Progress progress(total_frames);
    std::vector<PanelReport> reports;
    std::vector<std::string> notes;
    std::map<std::string, int> names_used;
    for (std::size_t panel_index = 0; panel_index < configs.size(); ++panel_index) {
        const PanelConfig& config = configs[panel_index];
        const Scenario& flight = flights[panel_index];
        const auto frames_per_panel = static_cast<std::uint64_t>(flight.duration_s * ticks_per_second);
        Host host;
        SoundCapture sounds;
        PanelLoader loader(host, module_dir(o));
        InstalledPanel panel = strict ? loader.install(config) : loader.install_available(config);
        for (const std::string& n : panel.notes) std::cerr << "gaugebench: note: " << n << "\n";
        for (const std::string& w : placement_warnings(panel)) std::cerr << "gaugebench: warning: " << w << "\n";
        if (panel.gauges.empty()) {
            notes.insert(notes.end(), panel.notes.begin(), panel.notes.end());
            progress.advance(config.name, frames_per_panel);
            continue;
        }
        PanelReport report;
        report.name = config.name + (names_used[config.name]++ ? "-" + std::to_string(names_used[config.name]) : "");
        report.path = config.path;
        report.notes = panel.notes;
        const fs::path dir = out / file_safe(report.name);
        fs::create_directories(dir);

        ScenarioRunner runner(host, flight);
        render::Compositor compositor;
        auto after_frame = [&] {
            sounds.collect(host, runner.time_s());
            progress.advance(report.name);
        };
        int shot_number = 0;
        for (const Snapshot& shot : flight.snapshots) {
            runner.run_until(snapshot_time(shot.at_s), after_frame);
            SnapshotReport s;
            s.label = shot.label;
            s.at_s = runner.time_s();
            for (const PanelWindow& w : panel.config->windows) {
                if (std::none_of(panel.gauges.begin(), panel.gauges.end(), [&](const PlacedGauge& g) { return g.window == &w; }))
                    continue;
                SnapshotReport::WindowImages images;
                images.title = w.title + (host.window_visible(w.ident) ? "" : " (window hidden)");
                for (render::Lighting light : {render::Lighting::day, render::Lighting::night}) {
                    const std::string name = std::to_string(shot_number) + "-" + file_safe(w.section) + "-" +
                                             (light == render::Lighting::day ? "day" : "night") + ".png";
                    compositor.draw_window(panel, w, light).write_png((dir / name).string());
                    (light == render::Lighting::day ? images.day_png : images.night_png) = file_safe(report.name) + "/" + name;
                }
                s.windows.push_back(images);
            }
            s.readings = readings(host.aircraft());
            report.snapshots.push_back(std::move(s));
            ++shot_number;
        }
        runner.run_until(flight.duration_s, after_frame);
        for (const KeyEvent& k : host.key_events())
            report.keys.push_back({static_cast<double>(k.frame) / ticks_per_second, k.frame, k.id, k.value, key_name(k.id)});
        report.timeline = runner.timeline();
        report.sounds = sounds.sounds();
        report.events_file = file_safe(report.name) + "/key_events.jsonl";
        report.wav_file = file_safe(report.name) + "/sounds.wav";
        write_key_events((out / report.events_file).string(), report.keys);
        write_wav((out / report.wav_file).string(), report.sounds, flight.duration_s);
        reports.push_back(std::move(report));
    }
    progress.finish();
    if (reports.empty()) throw std::runtime_error("no panel could run: every panel's modules are missing");
    const fs::path index = out / "index.html";
    write_html(index.string(), scenario, reports, notes);
    std::cout << fs::absolute(index).lexically_normal().string() << "\n";
    return 0;
}

int serve(const std::vector<std::string>& args) {
    const Options o = parse_options(args, {"--scenario", "--port", "--modules"}, {"--flight"});
    web::ViewerOptions options;
    if (auto port = o.value("--port")) {
        char* end = nullptr;
        const long n = std::strtol(port->c_str(), &end, 10);
        if (end == port->c_str() || *end != '\0' || n < 1 || n > 65535) throw UsageError("--port wants 1 to 65535; got '" + *port + "'");
        options.port = static_cast<std::uint16_t>(n);
    }
    if (o.flag("--flight") && o.value("--scenario")) throw UsageError("--flight and --scenario exclude each other");
    std::optional<Scenario> scenario;
    if (o.flag("--flight")) scenario = default_flight();
    if (auto file = o.value("--scenario")) scenario = read_scenario(*file);
    const bool strict = !o.positional.empty();
    const std::vector<std::string> files = strict ? o.positional : project_panels();
    std::vector<PanelConfig> configs;
    for (const std::string& f : files) configs.push_back(read_panel_config(f));
    Host host;
    PanelLoader loader(host, module_dir(o));
    std::vector<InstalledPanel> panels;
    for (const PanelConfig& c : configs) {
        InstalledPanel p = strict ? loader.install(c) : loader.install_available(c);
        for (const std::string& n : p.notes) std::cerr << "gaugebench: note: " << n << "\n";
        if (!p.gauges.empty()) panels.push_back(std::move(p));
    }
    if (panels.empty()) throw std::runtime_error("no panel has a gauge this build can show");
    web::serve(host, panels, scenario ? &*scenario : nullptr, options);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Cairo's and fontconfig's font caches live for the whole run; hand
    // them back at the end so that leak checkers see a clean exit.
    std::atexit([] {
        cairo_debug_reset_static_data();
        FcFini();
    });
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::cerr << general_help;
        return 2;
    }
    const std::string command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << general_help;
        return 0;
    }
    struct Command {
        const char* name;
        const char* help;
        int (*run)(const std::vector<std::string>&);
    };
    static const Command commands[] = {
        {"list", list_help, list}, {"inspect", inspect_help, inspect}, {"render", render_help, render_panel}, {"run", run_help, run},
        {"serve", serve_help, serve}};
    for (const Command& c : commands) {
        if (command != c.name) continue;
        if (wants_help(rest)) {
            std::cout << c.help;
            return 0;
        }
        try {
            return c.run(rest);
        } catch (const UsageError& e) {
            std::cerr << "gaugebench " << c.name << ": " << e.what() << " (gaugebench " << c.name << " --help)\n";
            return 2;
        } catch (const std::exception& e) {
            std::cerr << "gaugebench " << c.name << ": " << e.what() << "\n";
            return 1;
        }
    }
    std::cerr << "gaugebench: unknown command '" << command << "' (gaugebench --help)\n";
    return 2;
}
