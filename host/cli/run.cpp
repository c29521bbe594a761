// gaugebench run: a scenario over panels, faster than real time, into a
// report a person reads (see report.h).
#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "background.h"
#include "bench/default_flight.h"
#include "bench/flight.h"
#include "bench/flightgear.h"
#include "bench/format.h"
#include "bench/host.h"
#include "bench/panel_config.h"
#include "bench/placement_check.h"
#include "bench/recorder.h"
#include "bench/render/compositor.h"
#include "bench/render/png.h"
#include "bench/render/signature.h"
#include "bench/scenario.h"
#include "bench/still_panel.h"
#include "child_jobs.h"
#include "commands.h"
#include "common.h"
#include "help.h"
#include "key_log.h"
#include "options.h"
#include "output.h"
#include "report.h"
#include "sound_capture.h"
#include "sound_track.h"
#include "variables.h"
#include "video.h"

namespace fs = std::filesystem;
using namespace bench;

namespace gaugebench {

namespace {

// What the instruments should read at a snapshot, from the aircraft, with
// the variables an instrument follows where they are not the obvious ones.
std::vector<Reading> readings(SimulatedAircraft& a) {
    auto v = [&](const char* name) { return get_variable(a, find_variable(name).front()); };
    auto f = [](double x, int d) { return fixed_text(x, d); };
    constexpr double litres_per_gallon = 3.785;
    return {
        {"airspeed", f(v("airspeed_kmh"), 0) + " km/h", ""},
        {"altitude", f(v("altitude_m"), 0) + " m", ""},
        {"altimeters", f(v("indicated_altitude_m"), 0) + " m at " + f(v("kohlsman_inhg") * hpa_per_inhg, 0) + " hPa",
         "the altitude for the pressure set (indicated_altitude_m); sea level " + f(v("sea_level_pressure_hpa"), 0) + " hPa"},
        {"height", f(v("altitude_m") - v("ground_elevation_m"), 0) + " m", "the radio altimeter: altitude_m less ground_elevation_m"},
        {"vertical speed", f(v("vertical_speed_ms"), 1) + " m/s", ""},
        {"heading", f(v("heading_deg"), 0) + " deg", ""},
        {"bank (left wing down +)", f(v("bank_deg"), 0) + " deg", ""},
        {"pitch (nose down +)", f(v("pitch_deg"), 0) + " deg", ""},
        {"turn rate", f(v("turn_rate_dps"), 1) + " deg/s", ""},
        {"rotor", f(v("rotor_rpm_pct"), 0) + " %", "the Toral's engine and rotor tachometer needles all follow it (rotor_rpm_pct)"},
        {"engines", f(v("engine1_speed_pct"), 0) + " / " + f(v("engine2_speed_pct"), 0) + " %", ""},
        {"gas temperature", f(v("engine1_gas_temp_c"), 0) + " / " + f(v("engine2_gas_temp_c"), 0) + " degC",
         "the Veska's temperature gauge computes its own from collective and rotor_rpm_pct"},
        {"collective", f(v("collective"), 2), ""},
        {"bus", f(v("bus_volts"), 1) + " V", ""},
        {"fuel", f(v("fuel_total_gal") * litres_per_gallon, 0) + " l", ""},
        {"tanks (feed, left, right)",
         f(v("fuel_feed_tank_gal") * litres_per_gallon, 0) + ", " + f(v("fuel_left_tank_gal") * litres_per_gallon, 0) + ", " +
             f(v("fuel_right_tank_gal") * litres_per_gallon, 0) + " l",
         ""},
        {"direction finder", f(v("adf_frequency_khz"), 0) + " kHz, beacon at " + f(v("adf_bearing_deg"), 0) + " deg",
         "signal " + f(v("adf_signal"), 0) + " (adf_signal; the tuning meter turns 0.067 deg a unit)"},
        {"radio", f(v("com_frequency_mhz"), 2) + " MHz", ""},
        {"battery, generators", f(v("battery_master"), 0) + ", " + f(v("generator1_switch"), 0) + " " + f(v("generator2_switch"), 0),
         ""},
    };
}

// The result becomes part of the picture file names, so changing a word renames the files.
const char* light_name(render::Lighting light) { return light == render::Lighting::day ? "day" : "night"; }

// The scenario's note in force at a moment: the last note of a step due.
class NoteTracker {
public:
    // Only a reference is kept, so the scenario must outlive the tracker.
    explicit NoteTracker(const Scenario& s) : s_(s) {}
    // Moves a cursor forward over the steps and never back, so calls must come with rising times
    // and the steps must be sorted by time. A step without a note leaves the earlier one in force,
    // and before the first note the result is empty. The reference returned is to a member that a
    // later call may overwrite, so copy the text if it has to last.
    const std::string& at(double t) {
        // The small allowance counts a step as due when rounding leaves t a hair short: a step at
        // 2.0 is taken at 1.9999999999.
        while (next_ < s_.steps.size() && s_.steps[next_].at_s <= t + 1e-9) {
            if (!s_.steps[next_].note.empty()) note_ = s_.steps[next_].note;
            ++next_;
        }
        return note_;
    }

private:
    const Scenario& s_;
    std::size_t next_ = 0;
    std::string note_;
};

// A window by day or by night through the moments, drawn one moment after
// the other from a still copy of its gauges (see still_panel.h) by a
// compositor of its own (so that the windows draw side by side and each at
// its own pace, each keeping its own layers over the bitmaps they share),
// with the picture it last wrote: a window that looks as it did at the
// moment before shows that moment's file again. What it keeps is let go as
// soon as the last moment no longer needs it, while the flight may still
// go on.
struct WindowShots {
    WindowShots(const InstalledPanel& live, const PanelWindow& w, render::Lighting l,
                std::shared_ptr<render::BitmapCache> bitmaps, std::size_t moments)
        : still(live, &w), window(still.window_of(&w)), light(l), compositor(std::in_place, std::move(bitmaps)),
          files(moments) {}
    StillPanel still;
    const PanelWindow* window;  // the still panel's
    render::Lighting light;
    std::optional<render::Compositor> compositor;  // until the last moment is drawn
    std::shared_ptr<const render::Image> last;
    std::string file;                 // of `last`
    std::vector<std::string> files;   // the file each moment shows
    // Its pictures are encoded one at a time, each from the bands of the
    // one before (which leaves each PNG as it would be alone).
    std::mutex encoding;
    std::optional<render::PngSeries> series{std::in_place};  // until the last moment is encoded
    // A window's pictures wait for their encoding two at most: the window
    // draws no faster than its pictures are encoded anyway, and fewer
    // pictures of a window's size in memory are fewer pages mapped afresh.
    std::counting_semaphore<2> encodings_free{2};
};

struct RunSettings {
    bool strict;
    std::string modules;
    double video_fps;
    const flightgear::Recording* flightgear = nullptr;  // --flightgear-log: the recording that flies the aircraft
    double flightgear_full_rpm = flightgear::default_full_rpm;
};

// One panel through the whole scenario; its files go into `dir`, named
// relative to the report folder under `id`.
std::optional<PanelReport> run_panel(const PanelConfig& config, const std::string& id, const Scenario& scenario,
                                     const RunSettings& settings, const fs::path& report_dir,
                                     std::atomic<std::uint64_t>& frames_done, std::vector<std::string>& notes) {
    const auto frames = static_cast<std::uint64_t>(scenario.duration_s * ticks_per_second);
    Host host;
    // Before any gauge is installed: installing one may send key events.
    Recorder recorder(host);
    SoundCapture capture;
    PanelLoader loader(host, settings.modules);
    InstalledPanel panel = settings.strict ? loader.install(config) : loader.install_available(config);
    for (const std::string& n : panel.notes) std::cerr << "gaugebench: note: " << n << "\n";
    for (const std::string& w : panel.warnings) std::cerr << "gaugebench: warning: " << w << "\n";
    for (const std::string& w : placement_warnings(panel)) {
        if (settings.strict) throw std::runtime_error(w);
        std::cerr << "gaugebench: warning: " << w << "\n";
    }
    if (panel.gauges.empty()) {
        notes.insert(notes.end(), panel.warnings.begin(), panel.warnings.end());
        frames_done += frames;
        return std::nullopt;
    }
    PanelReport report;
    report.name = config.name;
    report.id = id;
    report.path = config.path;
    report.flight = scenario.name;
    report.duration_s = scenario.duration_s;
    report.notes = panel.warnings;
    const fs::path dir = report_dir / id;
    fs::create_directories(dir / "gauges");

    std::vector<const PanelWindow*> windows;
    for (const PanelWindow* w : windows_in_drawing_order(*panel.config))
        if (std::any_of(panel.gauges.begin(), panel.gauges.end(), [&](const PlacedGauge& g) { return g.window == w; }) ||
            std::any_of(panel.placeholders.begin(), panel.placeholders.end(), [&](const PlaceholderGauge& g) { return g.window == w; }))
            windows.push_back(w);

    ScenarioRunner runner(host, scenario);
    std::optional<flightgear::RecordingPlayer> player;
    if (settings.flightgear) {
        player.emplace(*settings.flightgear, settings.flightgear_full_rpm);
        runner.drive_after_model([&player](SimulatedAircraft& a, double t) { (*player)(a, t); });
    }
    // Each note about something that could not be drawn once, whichever
    // compositor (and thread) met it.
    auto noted = std::make_shared<std::pair<std::mutex, std::set<std::string>>>();
    auto note_sink = [noted](const std::string& what) {
        const std::lock_guard<std::mutex> hold(noted->first);
        if (noted->second.insert(what).second) std::cerr << "gaugebench: note: " << what << "\n";
    };
    // The module bitmaps, decoded and lit once for every compositor of the panel.
    auto bitmaps = std::make_shared<render::BitmapCache>();
    std::optional<render::Compositor> compositor;  // of the videos
    if (settings.video_fps > 0) {
        compositor.emplace(bitmaps);
        compositor->set_note_sink(note_sink);
    }
    KeyLog keys(dir / "key_events.jsonl");
    SoundTrack sounds(dir, id + "/");
    // A video of each window, at the window's own size.
    std::vector<std::unique_ptr<WindowVideo>> videos;
    int frames_per_picture = 0;
    if (settings.video_fps > 0) {
        for (const PanelWindow* w : windows) {
            const std::string name = windows.size() == 1 ? "flight.mp4" : "flight-" + file_safe(w->section) + ".mp4";
            videos.push_back(std::make_unique<WindowVideo>(dir / name, settings.video_fps, *w));
        }
        frames_per_picture = std::max(1, static_cast<int>(std::lround(ticks_per_second / settings.video_fps)));
    }
    // At a snapshot every window by day and by night, and the gauges'
    // strip pictures, are drawn side by side from still copies of the panel
    // while the flight goes on; the pictures are then encoded on threads of
    // their own. Video frames are converted and sent to the encoders on a
    // thread of their own, in order.
    std::vector<std::unique_ptr<WindowShots>> shots;  // each window by day, then by night
    if (!scenario.snapshots.empty())
        for (const PanelWindow* w : windows)
            for (render::Lighting light : {render::Lighting::day, render::Lighting::night}) {
                shots.push_back(std::make_unique<WindowShots>(panel, *w, light, bitmaps, scenario.snapshots.size()));
                shots.back()->compositor->set_note_sink(note_sink);
            }
    std::unique_ptr<StillPanel> strip_still;  // every gauge, for the strips
    if (!shots.empty()) strip_still = std::make_unique<StillPanel>(panel);
    // The gauges' strip pictures, and the bitmaps each gauge shows by day
    // and by night, gauge by gauge while the windows draw: a window of many
    // gauges then does not decode them all alone.
    Background gauge_work(std::max(1u, std::thread::hardware_concurrency()), 2 * panel.gauges.size() + 1);
    // Eight threads encode the pictures: fewer leave the windows waiting
    // for their encodings, more crowd the windows' and other panels'
    // drawing threads off the cores.
    Background video_work(1, 3), picture_work(8, shots.size() + panel.gauges.size());
    auto write_later = [&picture_work](std::shared_ptr<const render::Image> image, fs::path path) {
        picture_work.post([image = std::move(image), path = std::move(path)] { write_png(*image, path); });
    };
    TimelineFolder rows;
    NoteTracker notes_at(scenario);
    std::size_t steps_seen = 0;
    auto after_frame = [&] {
        for (PlayedSound& s : capture.collect(host, recorder)) {
            rows.add({TimelineRow::Kind::sound, s.at_s, s.at_s, "sound", s.what});
            sounds.add(s);
        }
        const auto& timeline = runner.timeline();
        for (; steps_seen < timeline.size(); ++steps_seen) {
            const TimelineEntry& e = timeline[steps_seen];
            rows.add({e.applied ? TimelineRow::Kind::step : TimelineRow::Kind::missing, e.at_s, e.at_s, "scenario", e.text}, 0);
        }
        keys.collect(recorder, host.frame_number(), rows);
        if (!videos.empty() && runner.frames() % static_cast<std::uint64_t>(frames_per_picture) == 1 % frames_per_picture) {
            const double t = runner.time_s();
            const std::string& note = notes_at.at(t);
            auto caption = std::make_shared<const std::string>("t = " + fixed_text(t, 1) + " s" + (note.empty() ? "" : "   " + note));
            for (auto& video : videos) {
                auto changes = std::make_shared<const WindowChanges>(video->changes(*compositor, panel));
                video_work.post([v = video.get(), changes, caption] { v->add(*changes, *caption); });
            }
        }
        frames_done.fetch_add(1, std::memory_order_relaxed);
    };

    std::vector<std::string> strip_shown;  // what each gauge showed at its strip's last picture
    std::vector<std::shared_ptr<const render::Image>> strip_fresh;  // drawn at this moment, by gauge
    if (!scenario.snapshots.empty())
        for (const PlacedGauge& placed : panel.gauges) {
            report.strips.push_back({placed.placement->module + "!" + placed.placement->gauge, {}});
            strip_shown.emplace_back();
            strip_fresh.emplace_back();
        }
    // A window's picture of a moment: its gauges shown as the moment left
    // them, drawn, and encoded on the picture threads when it changed.
    auto draw_window_at = [&picture_work, &dir](WindowShots& w, int number, bool last_moment, const PanelMoment& moment) {
        w.still.show(moment);
        w.encodings_free.acquire();
        // Given back once the picture is encoded, or now when it is not.
        std::shared_ptr<void> encoding(&w, [](void* shots) { static_cast<WindowShots*>(shots)->encodings_free.release(); });
        auto picture = std::make_shared<const render::Image>(w.compositor->draw_window(w.still.panel(), *w.window, w.light));
        if (!w.last || !render::same_pixels(*picture, *w.last)) {
            w.last = std::move(picture);
            w.file = std::to_string(number) + "-" + file_safe(w.window->section) + "-" + light_name(w.light) + ".png";
            picture_work.post([&w, image = w.last, path = dir / w.file, last_moment, encoding = std::move(encoding)] {
                const std::lock_guard<std::mutex> hold(w.encoding);
                // (A moment's encoding may wait for the lock until after
                // the last moment's.)
                if (!w.series) w.series.emplace();
                const std::vector<unsigned char> png = w.series->encode(image->surface());
                if (last_moment) w.series.reset();
                OutputFile out(path);
                out.write(png.data(), png.size());
                out.commit();
            });
        }
        w.files[static_cast<std::size_t>(number)] = w.file;
        if (last_moment) {
            w.compositor.reset();
            w.last.reset();
        }
    };
    // The strips of a moment: each gauge alone by day (and the bitmaps it
    // shows at night), gauge by gauge.
    auto draw_strips_at = [&](int number, bool last_moment, const PanelMoment& moment) {
        strip_still->show(moment);
        const InstalledPanel& still = strip_still->panel();
        for (std::size_t g = 0; g < still.gauges.size(); ++g) {
            gauge_work.post([g, number, &bitmaps, &note_sink, &still, &id, &report, &strip_shown, &strip_fresh] {
                render::Compositor compositor(bitmaps);
                compositor.set_note_sink(note_sink);
                // A gauge that shows what it showed at the moment before
                // keeps that moment's picture.
                const PlacedGauge& placed = still.gauges[g];
                GaugeStrip& strip = report.strips[g];
                std::string shown = render::signature(*placed.instance);
                if (!strip.pngs.empty() && shown == strip_shown[g]) {
                    strip.pngs.push_back(strip.pngs.back());
                    compositor.prepare(*placed.instance, render::Lighting::day);
                    return;
                }
                // Each window numbers its gauges from gauge00: the
                // window's name keeps the files of two windows apart.
                const std::string name = "gauges/" + (placed.window ? file_safe(placed.window->section) + "-" : "") +
                                         file_safe(placed.placement->key) + "-" + file_safe(placed.placement->gauge) +
                                         "-" + std::to_string(number) + ".png";
                strip_fresh[g] =
                    std::make_shared<const render::Image>(compositor.draw_gauge(*placed.instance, render::Lighting::day));
                strip.pngs.push_back(id + "/" + name);
                strip_shown[g] = std::move(shown);
            });
            gauge_work.post([&bitmaps, &note_sink, &placed = still.gauges[g]] {
                render::Compositor compositor(bitmaps);
                compositor.set_note_sink(note_sink);
                compositor.prepare(*placed.instance, render::Lighting::night);
            });
        }
        gauge_work.finish();
        for (std::size_t g = 0; g < strip_fresh.size(); ++g)
            if (strip_fresh[g]) write_later(std::move(strip_fresh[g]), report_dir / report.strips[g].pngs.back());
        // The bitmaps go with the windows' layers (the videos keep theirs).
        if (last_moment) bitmaps.reset();
    };
    // The flight stops at a moment only to copy what the gauges show and
    // what the instruments should read; each window, and the strips, take
    // the moments in order on a thread of their own while the flight goes
    // on. Until they are done, the strips and the windows' files are theirs.
    std::vector<std::unique_ptr<Background>> window_work;  // by window shot
    for (std::size_t i = 0; i < shots.size(); ++i) window_work.push_back(std::make_unique<Background>(1, 64));
    Background strip_work(1, 64);
    int shot_number = 0;
    for (const Snapshot& shot : scenario.snapshots) {
        runner.run_until(snapshot_time(shot.at_s), after_frame);
        SnapshotReport s;
        s.label = shot.label;
        s.at_s = runner.time_s();
        for (std::size_t i = 0; i + 1 < shots.size(); i += 2) {
            const PanelWindow& w = *shots[i]->window;
            SnapshotReport::WindowImages images;
            images.title = w.title + (host.window_visible(w.ident) ? "" : " (window hidden)");
            s.windows.push_back(images);
        }
        s.readings = readings(host.aircraft());
        report.snapshots.push_back(std::move(s));
        auto moment = std::make_shared<const PanelMoment>(moment_of(panel));
        const bool last_moment = shot_number + 1 == static_cast<int>(scenario.snapshots.size());
        for (std::size_t i = 0; i < shots.size(); ++i)
            window_work[i]->post([&draw_window_at, w = shots[i].get(), shot_number, last_moment, moment] {
                draw_window_at(*w, shot_number, last_moment, *moment);
            });
        if (!shots.empty())
            strip_work.post([&draw_strips_at, shot_number, last_moment, moment] { draw_strips_at(shot_number, last_moment, *moment); });
        ++shot_number;
    }
    runner.run_until(scenario.duration_s, after_frame);
    for (auto& work : window_work) work->finish();
    strip_work.finish();
    video_work.finish();
    picture_work.finish();
    for (std::size_t k = 0; k < report.snapshots.size(); ++k)
        for (std::size_t i = 0; i + 1 < shots.size(); i += 2) {
            report.snapshots[k].windows[i / 2].day_png = id + "/" + shots[i]->files[k];
            report.snapshots[k].windows[i / 2].night_png = id + "/" + shots[i + 1]->files[k];
        }
    keys.finish(rows);
    report.key_events = keys.count();
    report.events_file = id + "/key_events.jsonl";
    report.sound_clips = sounds.clips();
    report.sound_plays = sounds.plays();
    for (auto& video : videos) {
        video->finish();
        report.videos.push_back({video->window().title.empty() ? video->window().section : video->window().title,
                                 id + "/" + video->path().filename().string(), static_cast<double>(video->width())});
    }
    if (!videos.empty()) report.video_fps = ticks_per_second / static_cast<double>(frames_per_picture);
    report.timeline = rows.rows();
    // What the FlightGear stream did, in the report's notes for this panel.
    if (player)
        for (const std::string& change : player->status_changes()) report.notes.push_back("FlightGear at " + change);
    return report;
}

// A panel's report as bytes, from the process that flew it to the one that
// writes the page; numbers keep every bit.
class Packer {
public:
    // The bytes are copied in the machine's own order and without a type mark, so the reader must
    // be the same build and must ask for the same types in the same order.
    void put(std::uint64_t n) { bytes.append(reinterpret_cast<const char*>(&n), sizeof n); }
    void put(double x) { bytes.append(reinterpret_cast<const char*>(&x), sizeof x); }
    // The length goes first, so the text may hold any byte, line breaks and zeros included. "ab"
    // takes 8 + 2 = 10 bytes.
    void put(const std::string& s) {
        put(static_cast<std::uint64_t>(s.size()));
        bytes += s;
    }
    // The number of strings goes first, so an empty list is a lone zero and still keeps its place.
    void put(const std::vector<std::string>& v) {
        put(static_cast<std::uint64_t>(v.size()));
        for (const std::string& s : v) put(s);
    }
    std::string bytes;
};

// Reads values back in the order Packer put them. The position at_ never passes the end, which
// both length checks rely on when they subtract it from the size.
class Unpacker {
public:
    // The string is referred to and not copied, so it must outlive the reader.
    explicit Unpacker(const std::string& bytes) : bytes_(bytes) {}
    std::uint64_t count() { return raw<std::uint64_t>(); }
    double number() { return raw<double>(); }
    std::string text() {
        const std::uint64_t n = count();
        // Compares with what is left instead of adding n to at_, a sum that could wrap for a huge
        // n. With 20 bytes and at_ at 12, 8 are left, so a length of 9 throws.
        if (n > bytes_.size() - at_) throw std::runtime_error("a panel's run sent a report cut short");
        std::string s = bytes_.substr(at_, n);
        at_ += n;
        return s;
    }
    std::vector<std::string> texts() {
        std::vector<std::string> v(count());
        for (std::string& s : v) s = text();
        return v;
    }
    bool done() const { return at_ == bytes_.size(); }

private:
    // Copies the bytes out because a value may start at any offset after a text, where reading it
    // through a cast pointer could be misaligned.
    template <typename T>
    T raw() {
        T value;
        if (sizeof value > bytes_.size() - at_) throw std::runtime_error("a panel's run sent a report cut short");
        std::memcpy(&value, bytes_.data() + at_, sizeof value);
        at_ += sizeof value;
        return value;
    }
    const std::string& bytes_;
    std::size_t at_ = 0;
};

std::string packed(const std::optional<PanelReport>& report, const std::vector<std::string>& notes) {
    Packer p;
    p.put(notes);
    p.put(static_cast<std::uint64_t>(report ? 1 : 0));
    if (!report) return p.bytes;
    const PanelReport& r = *report;
    for (const std::string* s : {&r.name, &r.id, &r.path, &r.flight}) p.put(*s);
    p.put(r.duration_s);
    p.put(r.notes);
    p.put(static_cast<std::uint64_t>(r.snapshots.size()));
    for (const SnapshotReport& s : r.snapshots) {
        p.put(s.label);
        p.put(s.at_s);
        p.put(static_cast<std::uint64_t>(s.windows.size()));
        for (const auto& w : s.windows)
            for (const std::string* t : {&w.title, &w.day_png, &w.night_png}) p.put(*t);
        p.put(static_cast<std::uint64_t>(s.readings.size()));
        for (const Reading& reading : s.readings)
            for (const std::string* t : {&reading.what, &reading.value, &reading.wired}) p.put(*t);
    }
    p.put(static_cast<std::uint64_t>(r.strips.size()));
    for (const GaugeStrip& g : r.strips) {
        p.put(g.name);
        p.put(g.pngs);
    }
    p.put(static_cast<std::uint64_t>(r.timeline.size()));
    for (const TimelineRow& row : r.timeline) {
        p.put(static_cast<std::uint64_t>(row.kind));
        p.put(row.from_s);
        p.put(row.to_s);
        p.put(row.sender);
        p.put(row.text);
        p.put(static_cast<std::uint64_t>(row.count));
    }
    p.put(static_cast<std::uint64_t>(r.key_events));
    p.put(static_cast<std::uint64_t>(r.sound_clips.size()));
    for (const SoundClip& c : r.sound_clips)
        for (const std::string* s : {&c.file, &c.name}) p.put(*s);
    p.put(static_cast<std::uint64_t>(r.sound_plays.size()));
    for (const SoundPlay& play : r.sound_plays) {
        p.put(play.at_s);
        p.put(static_cast<std::uint64_t>(play.clip));
        p.put(static_cast<double>(play.volume));
    }
    p.put(r.events_file);
    p.put(static_cast<std::uint64_t>(r.videos.size()));
    for (const PanelReport::Video& v : r.videos) {
        p.put(v.title);
        p.put(v.file);
        p.put(v.width);
    }
    p.put(r.video_fps);
    return p.bytes;
}

std::optional<PanelReport> unpacked(const std::string& bytes, std::vector<std::string>& notes) {
    Unpacker u(bytes);
    for (std::string& n : u.texts()) notes.push_back(std::move(n));
    if (u.count() == 0) return std::nullopt;
    PanelReport r;
    for (std::string* s : {&r.name, &r.id, &r.path, &r.flight}) *s = u.text();
    r.duration_s = u.number();
    r.notes = u.texts();
    r.snapshots.resize(u.count());
    for (SnapshotReport& s : r.snapshots) {
        s.label = u.text();
        s.at_s = u.number();
        s.windows.resize(u.count());
        for (auto& w : s.windows)
            for (std::string* t : {&w.title, &w.day_png, &w.night_png}) *t = u.text();
        s.readings.resize(u.count());
        for (Reading& reading : s.readings)
            for (std::string* t : {&reading.what, &reading.value, &reading.wired}) *t = u.text();
    }
    r.strips.resize(u.count());
    for (GaugeStrip& g : r.strips) {
        g.name = u.text();
        g.pngs = u.texts();
    }
    r.timeline.resize(u.count());
    for (TimelineRow& row : r.timeline) {
        row.kind = static_cast<TimelineRow::Kind>(u.count());
        row.from_s = u.number();
        row.to_s = u.number();
        row.sender = u.text();
        row.text = u.text();
        row.count = u.count();
    }
    r.key_events = u.count();
    r.sound_clips.resize(u.count());
    for (SoundClip& c : r.sound_clips)
        for (std::string* s : {&c.file, &c.name}) *s = u.text();
    r.sound_plays.resize(u.count());
    for (SoundPlay& play : r.sound_plays) {
        play.at_s = u.number();
        play.clip = u.count();
        play.volume = static_cast<std::int32_t>(u.number());
        if (play.clip >= r.sound_clips.size()) throw std::runtime_error("a panel's run sent a sound it did not name");
    }
    r.events_file = u.text();
    r.videos.resize(u.count());
    for (PanelReport::Video& v : r.videos) {
        v.title = u.text();
        v.file = u.text();
        v.width = u.number();
    }
    r.video_fps = u.number();
    if (!u.done()) throw std::runtime_error("a panel's run sent more than its report");
    return r;
}

}  // namespace

int run_command(const std::vector<std::string>& args) {
    const Options o = parse_options(args, {"--panel", "--out", "--modules", "--video-fps", "--flightgear-log", "--flightgear-rpm"},
                                    {"--print-default", "--variables", "--keys", "--force", "--strict"});
    exclusive(o, {"--print-default", "--variables", "--keys"});
    for (const char* listing : {"--print-default", "--variables", "--keys"}) {
        if (!o.flag(listing)) continue;
        const bool print_default = std::string(listing) == "--print-default";
        if (o.positional.size() > (print_default ? 1u : 0u) || o.values.size() > 0 || o.flag("--force"))
            throw UsageError(std::string(listing) + (print_default ? " takes at most one aircraft or panel name and no other options"
                                                                   : " prints a listing and takes no scenario, panel or output options"));
        if (print_default) {
            // The flight of the aircraft (helicopter, jet, twin) or panel named.
            const std::string name = o.positional.empty() ? "helicopter" : o.positional[0];
            if (aircraft_of_panel(name).empty()) throw UsageError("--print-default: no default flight for '" + name + "'");
            std::cout << default_flight_json(name) << "\n";
        }
        if (std::string(listing) == "--variables") print_variables(std::cout);
        if (std::string(listing) == "--keys") print_keys(std::cout);
        return 0;
    }
    if (o.positional.size() > 1) throw UsageError("run takes at most one SCENARIO file");
    double fps = 3;
    if (auto v = o.value("--video-fps")) {
        char* end = nullptr;
        fps = std::strtod(v->c_str(), &end);
        if (end == v->c_str() || *end != '\0' || !(fps >= 0) || fps > ticks_per_second)
            throw UsageError("--video-fps wants 0 to 18 frames a second; got '" + *v + "'");
    }
    // A FlightGear recording flies every panel; without it and without a
    // scenario file each panel flies its own aircraft's default flight.
    std::optional<flightgear::Recording> recording;
    if (auto log = o.value("--flightgear-log")) {
        if (!o.positional.empty()) throw UsageError("--flightgear-log flies the recording: it takes no SCENARIO file");
        recording = flightgear::read_recording(*log);
        // How much of the file flies: a reader sees at once when lines were refused.
        std::cerr << "gaugebench: " << printable_text(*log) << ": " << recording->samples.size() << " samples, "
                  << recording->refused << (recording->refused == 1 ? " line" : " lines") << " refused"
                  << (recording->first_refusal.empty() ? "" : " (the first: " + recording->first_refusal + ")") << "\n";
    }
    double full_rpm = flightgear::default_full_rpm;
    if (auto rpm = o.value("--flightgear-rpm")) {
        if (!recording) throw UsageError("--flightgear-rpm goes with --flightgear-log");
        try {
            full_rpm = flightgear::full_rpm_of(*rpm);
        } catch (const std::invalid_argument& e) {
            throw UsageError(e.what());
        }
    }
    const bool own_flights = o.positional.empty() && !recording;
    Scenario scenario = recording ? flightgear::replay_scenario(*recording)
                                  : scenario_from(own_flights ? std::nullopt : std::optional<std::string>(o.positional[0]));
    const bool strict = o.flag("--strict");
    const std::vector<std::string> panel_files = o.has("--panel") ? o.all("--panel") : project_panels();
    if (panel_files.empty()) throw std::runtime_error(std::string("no panel files in ") + GAUGE_PANEL_DIR);
    // Every panel file is read, and every click checked, before any work.
    std::vector<PanelConfig> configs;
    for (const std::string& f : panel_files) configs.push_back(read_panel_config(f));
    std::vector<Scenario> flights;
    std::uint64_t total_frames = 0;
    for (const PanelConfig& config : configs) {
        flights.push_back(own_flights ? default_flight_for(config.name) : scenario);
        total_frames += static_cast<std::uint64_t>(flights.back().duration_s * ticks_per_second);
    }
    std::set<std::string> checked;
    for (const Scenario& f : flights)
        if (checked.insert(f.name).second) check_clicks(f, module_dir(o));
    if (own_flights) {
        scenario.name = "Default flights";
        scenario.description = "Each panel flies its aircraft's default flight (gaugebench run --print-default AIRCRAFT).";
        scenario.source = "default flights";
        for (const Scenario& f : flights) scenario.duration_s = std::max(scenario.duration_s, f.duration_s);
    } else if (scenario.snapshots.empty()) {
        std::cerr << "gaugebench: note: " << scenario.source
                  << " names no snapshots; the report has the timeline, the videos and the sounds only\n";
    }

    // A stop (Ctrl-C, SIGTERM) stops every panel's flight and its helpers,
    // and what was begun in the output folder is removed.
    StopOnSignals stop_on_signals;
    OutputFolder folder(o.value("--out").value_or("out/run"), o.flag("--force"));
    // The panels fly side by side, each in a process of its own (see
    // child_jobs.h); the page is written from their reports in panel order,
    // and what each printed is shown in that order too.
    std::vector<std::string> ids;
    std::map<std::string, int> names_used;
    for (const PanelConfig& config : configs) {
        const int n = names_used[config.name]++;
        ids.push_back(file_safe(config.name) + (n > 0 ? "-" + std::to_string(n + 1) : ""));
    }
    const RunSettings settings{strict, module_dir(o), fps, recording ? &*recording : nullptr, full_rpm};
    Progress progress(total_frames);
    SharedCounters frames_done(configs.size());
    std::uint64_t shown = 0;
    ChildJobs jobs;
    jobs.count = configs.size();
    // Shipped .gau files run in gauge runners under Wine, which plays their
    // sounds through one shared sound device: those panels fly one at a time.
    bool shipped = false;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(settings.modules, ec))
        shipped = shipped || entry.path().extension() == ".gau";
    jobs.parallel = shipped ? 1 : std::max(1u, std::thread::hardware_concurrency());
    jobs.work = [&](std::size_t i) {
        std::vector<std::string> panel_notes;
        const std::optional<PanelReport> r = run_panel(configs[i], ids[i], flights[i], settings, folder.dir(), frames_done[i], panel_notes);
        return packed(r, panel_notes);
    };
    // "2 of 5 panels done; toral at 120 of 430 s, veska at 118 of 430 s"
    auto running = [&] {
        std::string flying;
        std::size_t finished = 0;
        for (std::size_t i = 0; i < configs.size(); ++i) {
            const std::uint64_t done = frames_done[i].load(std::memory_order_relaxed);
            const auto frames = static_cast<std::uint64_t>(flights[i].duration_s * ticks_per_second);
            if (done >= frames) ++finished;
            else if (done > 0)
                flying += (flying.empty() ? "; " : ", ") + configs[i].name + " at " + std::to_string(done / ticks_per_second) +
                          " of " + std::to_string(frames / ticks_per_second) + " s";
        }
        return std::to_string(finished) + " of " + std::to_string(configs.size()) + " panels done" + flying;
    };
    jobs.tick = [&] {
        const std::uint64_t now = frames_done.sum();
        if (now > shown) progress.advance(running(), now - shown);
        shown = now;
    };
    jobs.errors_of = [&](std::size_t, const std::string& text) {
        if (text.empty()) return;
        progress.finish();
        std::cerr << text << std::flush;
    };
    std::vector<PanelReport> reports;
    std::vector<std::string> notes;
    for (const std::string& bytes : run_child_jobs(jobs))
        if (auto r = unpacked(bytes, notes)) reports.push_back(std::move(*r));
    progress.finish();
    if (reports.empty()) throw std::runtime_error("no panel could run: every panel's modules are missing");
    // The page names each file it read from where the page is.
    const fs::path page_dir = fs::absolute(folder.final_dir()).lexically_normal();
    auto from_page = [&](const std::string& file) { return fs::absolute(file).lexically_normal().lexically_relative(page_dir).string(); };
    ec.clear();
    for (PanelReport& r : reports) {
        r.path = from_page(r.path);
        if (fs::is_regular_file(r.flight, ec)) r.flight = from_page(r.flight);
    }
    if (fs::is_regular_file(scenario.source, ec)) {
        if (scenario.name == scenario.source) scenario.name = from_page(scenario.name);
        scenario.source = from_page(scenario.source);
    }
    write_file(folder.dir() / "index.html", report_html(scenario, reports, notes));
    throw_if_stopped();
    folder.commit();
    std::cout << fs::absolute(folder.final_dir() / "index.html").lexically_normal().string() << "\n";
    return 0;
}

const RegisterCommand registration{{"run",
                                    "a scenario over panels: snapshots, videos, key events, sounds and an HTML report",
                                    help::run, run_command}};

}  // namespace gaugebench
