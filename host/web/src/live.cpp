#include "live.h"

#include <cairo.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "bench/format.h"
#include "bench/module_folder.h"
#include "bench/panel_config_text.h"
#include "bench/render/png.h"
#include "bench/remote_module.h"
#include "bench/render/png.h"
#include "bench/render/signature.h"
#include "bench/riff.h"
#include "gauge/vocabulary.h"

namespace fs = std::filesystem;

namespace bench::web {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto tick_period = std::chrono::nanoseconds(1'000'000'000 / ticks_per_second);
constexpr std::size_t kept_key_lines = 300;
constexpr std::size_t folded_within = 24;  // a repeat folds into a line this close to the newest
constexpr std::size_t kept_sounds = 32;
// The notes a page that comes late is shown: the newest, however long the
// viewer has run (window toggles make one each).
constexpr std::size_t kept_notes = 200;

// Packs three bytes into 24 bits and emits them as four digits of six bits. A remainder of one or
// two bytes is padded with '=' to a full group: the single byte 77 gives digits 19 and 16 and so
// "TQ==". Empty input gives an empty string.
std::string base64(const std::string& bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += digits[v >> 18];
        out += digits[(v >> 12) & 63];
        out += digits[(v >> 6) & 63];
        out += digits[v & 63];
    }
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += digits[v >> 18];
        out += digits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// A picture as PNG bytes, for the page.
std::string png_of(const render::Image& image) {
    const std::vector<unsigned char> png = render::encode_png(image.surface());
    return std::string(png.begin(), png.end());
}

// A number of a placement as the page reads it: to a ten-thousandth of a
// pixel or a degree, which no picture tells apart.
void put_number(std::string& out, double v) {
    v = std::round(v * 1e4) / 1e4;
    if (v == 0 || !std::isfinite(v)) v = 0;
    char text[32];
    const auto r = std::to_chars(text, text + sizeof text, v);
    out.append(text, r.ptr);
}

std::string png_bytes(cairo_surface_t* surface) {
    const std::vector<unsigned char> png = render::encode_png(surface);
    return std::string(png.begin(), png.end());
}

const char* css_cursor(std::int32_t cursor) {
    switch (cursor) {
    case CURSOR_UPARROW: return "n-resize";
    case CURSOR_DOWNARROW: return "s-resize";
    case CURSOR_LEFTARROW: return "w-resize";
    case CURSOR_RIGHTARROW: return "e-resize";
    case CURSOR_HAND: return "pointer";
    default: return "default";
    }
}

// The slider a variable's row offers, or null: typed in.
json slider_of(const SimVariable& v) {
    if (v.slider.step <= 0) return nullptr;
    return json{{"min", v.slider.low}, {"max", v.slider.high}, {"step", v.slider.step}};
}

// A whole number of a request's body, from lo to hi: anything else (text,
// a fraction, 1e300) is refused with a message, never cast.
long whole(const json& body, const char* name, long lo, long hi) {
    const json& v = body.at(name);
    if (!v.is_number()) throw std::invalid_argument(std::string(name) + " must be a number");
    const double d = v.get<double>();
    if (!(d >= static_cast<double>(lo) && d <= static_cast<double>(hi)) || d != std::floor(d))
        throw std::invalid_argument(std::string(name) + " must be a whole number from " + std::to_string(lo) + " to " +
                                    std::to_string(hi));
    return static_cast<long>(d);
}
long whole_or(const json& body, const char* name, long otherwise, long lo, long hi) {
    return body.contains(name) ? whole(body, name, lo, hi) : otherwise;
}
// Gauge ids and panel and window indexes: past any panel's count, which the
// handlers then refuse by name.
constexpr long most_index = 1L << 30;
// Points in a gauge's pixels, or a placement's on its window, however far
// outside the pointer or the editor may put them.
constexpr long farthest = 1L << 20;
constexpr long most_ident = 0xFFFFFFFFL;

}  // namespace

// One run of the aircraft over the panels: made at the start and made anew
// on restart. The members go in this order so that the panels and the
// scenario are gone before the host that holds their gauges.
struct LiveSession::Session {
    // The panel files as read; `hashes` of their texts, in the same order.
    Session(const ViewerOptions& o, const std::vector<PanelConfig>& configs, const std::vector<std::string>& hashes)
        : loader(host, o.module_dir) {
        for (std::size_t i = 0; i < configs.size(); ++i) {
            InstalledPanel p = o.strict ? loader.install(configs[i]) : loader.install_available(configs[i]);
            for (const std::string& n : p.notes) std::cerr << "gaugebench: note: " << n << "\n";
            for (const std::string& w : p.warnings) std::cerr << "gaugebench: warning: " << w << "\n";
            // A panel of gauges the bench lacks still shows, as placeholders.
            if (p.gauges.empty() && p.placeholders.empty()) continue;
            panels.push_back(std::move(p));
            file_hashes.push_back(hashes[i]);
            file_index.push_back(i);
        }
        if (panels.empty()) throw std::runtime_error("no panel has a gauge this build can show");
        if (o.scenario) runner.emplace(host, *o.scenario);
    }
    Host host;
    // Before any gauge is installed: installing one may send key events.
    Recorder recorder{host};
    PanelLoader loader;
    std::vector<InstalledPanel> panels;
    std::vector<std::string> file_hashes;  // of each panel file as read
    std::vector<std::size_t> file_index;   // each panel's place in the viewer's panel files
    // Each panel file as last looked at on disk (its time and size), and
    // whether its text now differs from what the panel was read or saved as.
    std::vector<std::pair<fs::file_time_type, std::uintmax_t>> disk_stamps;
    std::vector<bool> changed_on_disk;
    std::optional<ScenarioRunner> runner;
    FlightModel model;
    std::deque<PanelGauge> added;  // placements the editor added; a deque keeps them in place
};

// Starts the simulation thread and waits until it has built the first session, so a panel that
// cannot be read is reported to whoever made this object. The future carries the exception across
// the threads.
LiveSession::LiveSession(ViewerOptions options) : options_(std::move(options)) {
    auto built = built_.get_future();
    thread_ = std::thread([this] { run(); });
    try {
        built.get();
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, and a std::thread
        // destroyed while joinable ends the program. So the thread is joined here before the
        // exception goes on.
        stop();
        throw;
    }
}

LiveSession::~LiveSession() { stop(); }

void LiveSession::stop() {
    {
        std::lock_guard lock(tasks_mutex_);
        stopping_ = true;
    }
    tasks_ready_.notify_all();
    task_done_.notify_all();
    {
        std::lock_guard lock(board_.mutex);
        board_.stopping = true;
    }
    board_.changed.notify_all();
    if (thread_.joinable() && std::this_thread::get_id() != thread_.get_id()) thread_.join();
}

// A request that gives up waiting must not leave behind a task that still
// refers to its handler's locals: a task not yet started is withdrawn, and
// one already running is waited for (the simulation thread's own calls,
// the gauge runner's among them, are bounded by their own deadlines).
json LiveSession::call(const std::function<json()>& f) {
    if (std::this_thread::get_id() == sim_thread_) return f();
    struct Pending {
        enum class State { queued, running, withdrawn, done } state = State::queued;
        json result;
        std::exception_ptr error;
    };
    auto pending = std::make_shared<Pending>();
    {
        std::lock_guard lock(tasks_mutex_);
        if (stopping_) throw std::runtime_error("the viewer is stopping");
        tasks_.push_back([this, pending, &f] {
            {
                std::lock_guard lock(tasks_mutex_);
                if (pending->state == Pending::State::withdrawn) return;
                pending->state = Pending::State::running;
            }
            json result;
            std::exception_ptr error;
            try {
                if (!session_) throw std::runtime_error("no panel is running: the last restart failed");
                result = f();
            } catch (...) {
                error = std::current_exception();
            }
            {
                std::lock_guard lock(tasks_mutex_);
                pending->result = std::move(result);
                pending->error = error;
                pending->state = Pending::State::done;
            }
            task_done_.notify_all();
        });
    }
    tasks_ready_.notify_one();
    std::unique_lock lock(tasks_mutex_);
    const auto done = [&] { return pending->state == Pending::State::done; };
    task_done_.wait_for(lock, options_.request_deadline,
                        [&] { return done() || (stopping_ && pending->state == Pending::State::queued); });
    if (pending->state == Pending::State::queued) {
        pending->state = Pending::State::withdrawn;
        throw std::runtime_error(stopping_ ? "the viewer is stopping" : "the simulation did not answer in time");
    }
    task_done_.wait(lock, done);
    if (pending->error) std::rethrow_exception(pending->error);
    return std::move(pending->result);
}

// Reads the panel files and starts a session over them. A file that cannot
// be read (or read right) leaves the running session as it was: the error
// says why. Only one bench host runs at a time, so once the files have been
// read the old session goes before the new one is made; should the new one
// fail after all, the panels as last read are put back.
void LiveSession::build() {
    std::vector<PanelConfig> configs;
    std::vector<std::string> hashes;
    for (const std::string& f : options_.panel_files) {
        configs.push_back(read_panel_config(f));
        std::ifstream in(f, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        hashes.push_back(panel_text_hash(text.str()));
    }
    std::vector<PanelConfig> previous;
    std::vector<std::string> previous_hashes;
    if (session_) {
        for (const InstalledPanel& p : session_->panels) previous.push_back(*p.config);
        previous_hashes = session_->file_hashes;
    }
    gauges_.clear();
    backgrounds_.clear();
    // The modules are loaded anew: their bitmaps get new handles.
    bitmap_handles_.clear();
    named_bitmaps_.clear();
    session_.reset();
    compositor_ = std::make_unique<render::Compositor>();
    try {
        session_ = std::make_unique<Session>(options_, configs, hashes);
    } catch (const std::exception& e) {
        if (previous.empty()) throw;
        session_ = std::make_unique<Session>(options_, previous, previous_hashes);
        rebuild_gauges();
        throw std::runtime_error(std::string("restart failed, the panels as last read go on: ") + e.what());
    }
    rebuild_gauges();
}

// The live gauges, sounds, key lines and notes of a session just made.
void LiveSession::rebuild_gauges() {
    if (!session_->runner) session_->host.hold_time(false);
    if (!options_.flightgear.empty()) {
        if (!flightgear_link_) {
            flightgear_link_ = std::make_unique<flightgear::UdpReceiver>(options_.flightgear);
            flightgear_ = std::make_unique<flightgear::ExternalFlight>(1.0, options_.flightgear_full_rpm);
            if (!flightgear_link_->loopback())
                std::cerr << "gaugebench serve: warning: listening for FlightGear on " << flightgear_link_->where()
                          << ", beyond this machine\n";
        }
        if (session_->runner)
            session_->runner->drive_after_model([this](SimulatedAircraft& a, double) { drive_from_flightgear(a); });
    }
    for (std::size_t p = 0; p < session_->panels.size(); ++p) {
        InstalledPanel& panel = session_->panels[p];
        for (const PlacedGauge& placed : panel.gauges) {
            LiveGauge g;
            g.id = static_cast<int>(gauges_.size());
            g.panel = p;
            g.window = static_cast<std::size_t>(placed.window - panel.config->windows.data());
            g.placed = placed;
            std::tie(g.width, g.height) = compositor_->gauge_size(*placed.instance);
            gauges_.push_back(std::move(g));
        }
    }
    timeline_seen_ = 0;
    due_ = 0;
    frames_ = 0;
    window_visible_.clear();
    for (const InstalledPanel& panel : session_->panels)
        for (const PanelWindow& w : panel.config->windows) window_visible_[w.ident] = session_->host.window_visible(w.ident);
    value_names_.clear();
    std::set<std::string> seen;
    for (const SimVariable& v : sim_variables())
        if (std::string(v.name) != "token" && seen.insert(v.name).second) value_names_.push_back(v.name);
    {
        std::lock_guard lock(board_.mutex);
        board_.scenes.assign(gauges_.size(), {});
        board_.keys.clear();
        board_.notes.clear();
        board_.sounds.clear();
        board_.wavs.clear();
    }
    bump_layout();
}

void LiveSession::bump_layout() {
    std::lock_guard lock(board_.mutex);
    board_.layout_seq = ++board_.seq;
    board_.scenes.resize(gauges_.size());
    board_.changed.notify_all();
}

void LiveSession::run() {
    sim_thread_ = std::this_thread::get_id();
    try {
        build();
        built_.set_value();
    } catch (...) {
        built_.set_exception(std::current_exception());
        return;
    }
    auto next = Clock::now();
    for (;;) {
        std::deque<std::function<void()>> tasks;
        {
            std::unique_lock lock(tasks_mutex_);
            tasks_ready_.wait_until(lock, next, [&] { return stopping_ || !tasks_.empty(); });
            if (stopping_) break;
            tasks.swap(tasks_);
        }
        for (auto& t : tasks) t();
        const auto now = Clock::now();
        // The frame after a click comes now: the next tick is run early,
        // and the one after keeps its time, so that the simulation runs at
        // its ticks' rate however fast the clicks come (a tick run early
        // once is not run early again).
        const bool early = hurry_ && next - now <= tick_period;
        hurry_ = false;
        if (now < next && !early) continue;
        next += tick_period;
        // After a long stall, pick up the clock from now rather than
        // running a burst of frames.
        if (now - next > std::chrono::seconds(1)) next = now + tick_period;
        try {
            tick();
        } catch (const std::exception& e) {
            std::cerr << "gaugebench serve: " << e.what() << "\n";
        }
    }
    session_.reset();
}

// Advances the aircraft and gauges by one frame. While a scenario runs, its runner does so: with
// 17 frames done it is asked to run until 18 / 18 = 1 s. Otherwise the model steps first,
// FlightGear's values go over it and the host's frame comes last, so the gauges see the final
// values.
void LiveSession::frame() {
    Session& s = *session_;
    if (s.runner && !s.runner->finished()) {
        s.runner->run_until(static_cast<double>(s.runner->frames() + 1) / ticks_per_second);
    } else {
        s.model.step(s.host.aircraft(), 1.0 / ticks_per_second);
        drive_from_flightgear(s.host.aircraft());
        s.host.frame();
    }
    ++frames_;
}

// FlightGear's newest sample over the model's values; its status goes with
// every status the page gets. Its clock is the wall clock: a stream that
// stops is stale whether the viewer runs, pauses or steps.
void LiveSession::drive_from_flightgear(SimulatedAircraft& aircraft) {
    if (!flightgear_) return;
    const double now_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - flightgear_epoch_).count();
    flightgear_link_->poll(*flightgear_, now_s);
    flightgear_->apply(aircraft, now_s);
}

// Whether each panel file still holds what the panel was read or saved
// as: looked at by its time and size, read again only when they change.
void LiveSession::look_at_disk() {
    Session& s = *session_;
    s.disk_stamps.resize(s.panels.size());
    s.changed_on_disk.resize(s.panels.size(), false);
    for (std::size_t p = 0; p < s.panels.size(); ++p) {
        std::error_code ec;
        const std::string& path = s.panels[p].config->path;
        const auto when = fs::last_write_time(path, ec);
        const std::uintmax_t size = ec ? 0 : fs::file_size(path, ec);
        if (ec) {
            s.changed_on_disk[p] = true;  // gone, or not a file any more
            continue;
        }
        if (s.disk_stamps[p] == std::make_pair(when, size)) continue;
        s.disk_stamps[p] = {when, size};
        // A file grown past any panel's size is not read every second.
        constexpr std::uintmax_t largest_read = 16u << 20;
        if (size > largest_read) {
            s.changed_on_disk[p] = true;
            continue;
        }
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        s.changed_on_disk[p] = panel_text_hash(text.str()) != s.file_hashes[p];
    }
}

void LiveSession::tick() {
    if (!session_) return;
    ++ticks_;
    if (!paused_) {
        due_ += speed_;
        while (due_ >= 1) {
            frame();
            due_ -= 1;
        }
    }
    for (; steps_ > 0; --steps_) frame();
    collect(false, "");
    if (streams_.load() > 0) publish_scene();
    if (ticks_ % ticks_per_second == 0) look_at_disk();
    publish_status();
    if (ticks_ % 4 == 0) publish_values();
}

// Puts on the board each element whose placement changed since it was
// last published: the page paints the gauges from these.
void LiveSession::publish_scene() {
    const render::Lighting lighting = night_ ? render::Lighting::night : render::Lighting::day;
    struct Change {
        int gauge;
        std::size_t element, elements;
    };
    std::vector<Change> changes;
    for (LiveGauge& g : gauges_) {
        if (g.removed) continue;
        const GaugeInstance& instance = *g.placed.instance;
        const auto& elements = instance.elements();
        g.shown.resize(elements.size());
        g.text_keys.resize(elements.size());
        for (std::size_t i = 0; i < elements.size(); ++i) {
            render::Placement p;
            try {
                p = compositor_->placement_of(instance.module(), elements[i], lighting);
            } catch (const std::exception& e) {
                std::cerr << "gaugebench serve: placing " << instance.name() << " element " << i + 1 << ": " << e.what() << "\n";
            }
            std::string placement = placement_json(g, i, p);
            if (placement == g.shown[i]) continue;
            g.shown[i] = std::move(placement);
            changes.push_back({g.id, i, elements.size()});
        }
    }
    if (changes.empty()) return;
    std::lock_guard lock(board_.mutex);
    const std::uint64_t seq = ++board_.seq;
    for (const Change& c : changes) {
        Board::Scene& scene = board_.scenes.at(static_cast<std::size_t>(c.gauge));
        scene.seq = seq;
        scene.elements.resize(c.elements);
        scene.elements[c.element] = {seq, gauges_[static_cast<std::size_t>(c.gauge)].shown[c.element]};
    }
    board_.changed.notify_all();
}

// One placement as the page reads it: 0 for nothing; a bitmap as
// [bitmap, smooth, x, y, turn, pivot x, pivot y, scale x, scale y, mask,
// mask x, mask y] (mask 0: none); a string as {x, y, png} of its box,
// drawn here, since the page's fonts are not cairo's.
std::string LiveSession::placement_json(LiveGauge& g, std::size_t element, const render::Placement& p) {
    using Kind = render::Placement::Kind;
    if (p.kind == Kind::text) {
        const render::TextBox& b = p.box;
        if (b.width <= 0 || b.height <= 0) return "0";
        std::string key = p.text;
        key += '\0';
        for (long long v : {static_cast<long long>(b.x), static_cast<long long>(b.y), static_cast<long long>(b.width),
                            static_cast<long long>(b.height), static_cast<long long>(b.foreground),
                            static_cast<long long>(b.background), static_cast<long long>(b.fill_background),
                            static_cast<long long>(b.bold), static_cast<long long>(b.draw_flags),
                            static_cast<long long>(b.max_characters)})
            key += std::to_string(v) + ",";
        key += b.font_face;
        if (key == g.text_keys[element] && !g.shown[element].empty()) return g.shown[element];
        g.text_keys[element] = key;
        render::Image box(b.width, b.height);
        {
            cairo_t* cr = cairo_create(box.surface());
            render::TextBox at = b;
            at.x = at.y = 0;
            render::draw_text(cr, at, p.text);
            cairo_destroy(cr);
        }
        cairo_surface_flush(box.surface());
        return "{\"x\":" + std::to_string(b.x) + ",\"y\":" + std::to_string(b.y) + ",\"png\":\"" +
               base64(png_bytes(box.surface())) + "\"}";
    }
    if (p.kind != Kind::bitmap) return "0";
    const LoadedModule& module = g.placed.instance->module();
    std::string out = "[";
    out += std::to_string(bitmap_handle(module, p.picture));
    out += p.smooth ? ",1" : ",0";
    for (double v : {p.x, p.y, p.turn_deg, p.pivot_x, p.pivot_y, p.scale_x, p.scale_y}) {
        out += ',';
        put_number(out, v);
    }
    out += ',' + std::to_string(p.masked ? bitmap_handle(module, p.mask) : 0);
    out += ',' + std::to_string(p.mask_x) + ',' + std::to_string(p.mask_y) + ']';
    return out;
}

std::uint64_t LiveSession::bitmap_handle(const LoadedModule& module, const render::BitmapUse& use) {
    const auto key = std::make_tuple(&module, use.id, static_cast<int>(use.look), static_cast<int>(use.light));
    auto it = bitmap_handles_.find(key);
    if (it != bitmap_handles_.end()) return it->second;
    const std::uint64_t handle = ++last_bitmap_handle_;
    bitmap_handles_.emplace(key, handle);
    named_bitmaps_[handle] = {&module, use, {}};
    return handle;
}

// Picks up what the modules did since the last look: key events (folding
// repeats into one line), the scenario's steps, windows the modules showed
// or hid, and the sounds they started.
void LiveSession::collect(bool user, const std::string& sender) {
    Session& s = *session_;
    std::vector<json> lines;
    for (const RecordedKey& k : s.recorder.keys()) {
        lines.push_back({{"t", static_cast<double>(k.frame) / ticks_per_second},
                         {"id", hex(k.id)},
                         {"name", key_name(k.id)},
                         {"value", k.value},
                         {"sender", k.sender != nullptr ? *k.sender : sender},
                         {"user", user},
                         {"repeat", 1}});
    }
    s.recorder.clear_keys();
    std::vector<json> notes;
    if (s.runner) {
        const auto& timeline = s.runner->timeline();
        for (; timeline_seen_ < timeline.size(); ++timeline_seen_) {
            const TimelineEntry& e = timeline[timeline_seen_];
            notes.push_back({{"t", e.at_s}, {"text", e.text}, {"applied", e.applied}});
        }
    }
    for (auto& [ident, visible] : window_visible_) {
        const bool now = s.host.window_visible(ident);
        if (now == visible) continue;
        visible = now;
        std::string title = std::to_string(ident);
        for (const InstalledPanel& p : s.panels)
            for (const PanelWindow& w : p.config->windows)
                if (w.ident == ident) title = w.title;
        notes.push_back({{"t", static_cast<double>(s.host.frame_number()) / ticks_per_second},
                         {"text", "window \"" + title + "\" " + (now ? "shown" : "hidden") +
                                      (user ? " by " + (sender.empty() ? std::string("the page") : sender) : " by a gauge")},
                         {"applied", true}});
    }
    std::vector<std::pair<json, std::shared_ptr<const std::string>>> sounds;
    for (RecordedSound& sound : s.recorder.take_sounds())
        sounds.emplace_back(json{{"source", sound.source}, {"volume", sound.volume}}, std::make_shared<const std::string>(wave_file(sound)));
    if (lines.empty() && notes.empty() && sounds.empty()) return;
    std::lock_guard lock(board_.mutex);
    const std::uint64_t seq = ++board_.seq;
    for (json& line : lines) {
        auto& keys = board_.keys;
        const std::size_t from = keys.size() > folded_within ? keys.size() - folded_within : 0;
        bool folded = false;
        for (std::size_t i = keys.size(); i-- > from;) {
            json& old = keys[i].body;
            if (old["id"] == line["id"] && old["value"] == line["value"] && old["sender"] == line["sender"] &&
                old["user"] == line["user"]) {
                line["n"] = old["n"];
                line["repeat"] = old["repeat"].get<int>() + 1;
                keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(i));
                folded = true;
                break;
            }
        }
        if (!folded) line["n"] = ++board_.key_lines;
        keys.push_back({seq, std::move(line)});
        while (keys.size() > kept_key_lines) keys.pop_front();
    }
    for (json& n : notes) board_.notes.emplace_back(seq, std::move(n));
    while (board_.notes.size() > kept_notes) board_.notes.pop_front();
    for (auto& [about, wav] : sounds) {
        const std::uint64_t number = ++sound_count_;
        about["n"] = number;
        board_.sounds.emplace_back(seq, std::move(about));
        board_.wavs[number] = std::move(wav);
        while (board_.sounds.size() > kept_sounds) {
            board_.wavs.erase(board_.sounds.front().second["n"].get<std::uint64_t>());
            board_.sounds.pop_front();
        }
    }
    board_.changed.notify_all();
}

void LiveSession::publish_status() {
    Session& s = *session_;
    const double clock = s.host.aircraft().clock_seconds_of_day();
    char hms[16];
    const int c = static_cast<int>(clock);
    std::snprintf(hms, sizeof hms, "%02d:%02d:%02d", c / 3600 % 24, c / 60 % 60, c % 60);
    json windows = json::object();
    for (const auto& [ident, visible] : window_visible_) windows[std::to_string(ident)] = visible;
    json failures = json::array();
    for (const LiveGauge& g : gauges_) {
        if (g.removed) continue;  // its instance is gone
        for (const ElementState& e : g.placed.instance->elements())
            for (const FAILURE_RECORD* f = e.element->failure_records; f != nullptr && f->key != 0; ++f)
                if (s.host.aircraft().failure_active(f->key) && std::find(failures.begin(), failures.end(), f->key) == failures.end())
                    failures.push_back(f->key);
    }
    json status = {{"frame", frames_.load()},
                   {"t", s.runner ? s.runner->time_s() : static_cast<double>(frames_.load()) / ticks_per_second},
                   {"clock", hms},
                   {"paused", paused_},
                   {"speed", speed_},
                   {"night", night_},
                   {"windows", windows},
                   {"failures", failures},
                   {"finished", s.runner ? s.runner->finished() : false}};
    // The panels whose file a text editor (or anyone) changed since.
    json changed = json::array();
    for (std::size_t p = 0; p < s.changed_on_disk.size(); ++p)
        if (s.changed_on_disk[p]) changed.push_back(p);
    status["changed_on_disk"] = changed;
    if (flightgear_) {
        const flightgear::LinkStatus& link = flightgear_->status();
        status["flightgear"] = {{"state", flightgear::link_state_name(link.state)},
                                {"message", link.message},
                                {"samples", link.samples},
                                {"refused", link.refused},
                                {"dropped", link.dropped},
                                {"bank_deg", flightgear_->value("bank_deg").value_or(0)},
                                {"sideslip_deg", flightgear_->value("sideslip_deg").value_or(0)}};
    }
    std::lock_guard lock(board_.mutex);
    board_.status = status.dump();
    ++board_.seq;
    board_.changed.notify_all();
}

// Sends the current values as a bare array in the order of value_names_. They are rounded to three
// decimals, 12.34567 to 12.346. JSON has no infinity or NaN, so such a value becomes null and
// keeps its place in the array.
void LiveSession::publish_values() {
    json values = json::array();
    for (const std::string& name : value_names_) {
        const auto rows = find_variable(name);
        const double v = rows.empty() ? 0 : get_variable(session_->host.aircraft(), rows.front());
        values.push_back(std::isfinite(v) ? json(std::round(v * 1000) / 1000) : json(nullptr));
    }
    std::lock_guard lock(board_.mutex);
    board_.values = values.dump();
    board_.values_seq = ++board_.seq;
    board_.changed.notify_all();
}

// An id is an index into gauges_. Removed gauges keep their slot, so other ids do not shift, but
// their instance is gone and they are refused here like an unknown id. The reference holds until
// gauges_ grows.
LiveSession::LiveGauge& LiveSession::gauge(int id) {
    if (id < 0 || static_cast<std::size_t>(id) >= gauges_.size() || gauges_[static_cast<std::size_t>(id)].removed)
        throw std::invalid_argument("no gauge " + std::to_string(id));
    return gauges_[static_cast<std::size_t>(id)];
}

// --- requests ---------------------------------------------------------------

json LiveSession::layout() {
    Session& s = *session_;
    json out;
    {
        std::lock_guard lock(board_.mutex);
        out["seq"] = board_.layout_seq;
    }
    out["panels"] = json::array();
    for (std::size_t p = 0; p < s.panels.size(); ++p) {
        const PanelConfig& c = *s.panels[p].config;
        json windows = json::array();
        for (std::size_t w = 0; w < c.windows.size(); ++w) {
            const PanelWindow& win = c.windows[w];
            auto fraction = [](double f) { return f >= 0 ? json(f) : json(nullptr); };
            windows.push_back({{"index", w},
                               {"section", win.section},
                               {"title", win.title.empty() ? win.section : win.title},
                               {"width", win.width},
                               {"height", win.height},
                               {"ident", win.ident},
                               {"zorder", win.zorder},
                               {"position", win.position},
                               {"background_color", win.background_color >= 0 ? json(win.background_color) : json(nullptr)},
                               {"screen", {{"x", fraction(win.screen_x)}, {"y", fraction(win.screen_y)},
                                           {"w", fraction(win.screen_width)}, {"h", fraction(win.screen_height)}}}});
        }
        json placeholders = json::array();
        for (const PlaceholderGauge& g : s.panels[p].placeholders)
            placeholders.push_back({{"window", static_cast<std::size_t>(g.window - c.windows.data())},
                                    {"key", g.placement->key},
                                    {"name", g.placement->module + "!" + g.placement->gauge}});
        // A path is bytes; shown as text it may need the file's code page.
        const std::string path = is_valid_utf8(c.path) ? c.path : windows_1252_to_utf8(c.path);
        out["panels"].push_back({{"name", is_valid_utf8(c.name) ? c.name : windows_1252_to_utf8(c.name)},
                                 {"path", path},
                                 {"hash", s.file_hashes[p]},
                                 {"encoding", c.encoding},
                                 {"windows", windows},
                                 {"placeholders", placeholders}});
    }
    out["gauges"] = json::array();
    std::map<std::uint32_t, std::vector<std::string>> failures;
    for (const LiveGauge& g : gauges_) {
        if (g.removed) continue;
        const PanelGauge& at = *g.placed.placement;
        const double w = at.width > 0 ? at.width : g.width;
        const double h = at.height > 0 ? at.height : w * g.height / std::max(1, g.width);
        json areas = json::array();
        for (const MouseArea& a : g.placed.instance->mouse_areas()) {
            const MOUSERECT& r = *a.record;
            if (r.rect_type != MOUSE_RECT_CHILD) continue;
            // Numbered as scenarios, inspect and render --areas number
            // them: the gauge's child areas from 0.
            const std::string key = r.event_id != 0 ? key_name(r.event_id) : "";
            areas.push_back({{"n", areas.size()},
                             {"event", r.event_id != 0 ? json(key.empty() ? hex(r.event_id) : key) : json(nullptr)},
                             {"x", r.x},
                             {"y", r.y},
                             {"w", r.width},
                             {"h", r.height},
                             {"cursor", css_cursor(r.cursor)},
                             {"left", (r.mouse_flags & MOUSE_LEFTSINGLE) != 0},
                             {"right", (r.mouse_flags & MOUSE_RIGHTSINGLE) != 0},
                             {"repeat", (r.mouse_flags & MOUSE_DOWN_REPEAT) != 0},
                             {"drag", (r.mouse_flags & MOUSE_LEFTDRAG) != 0}});
        }
        for (const ElementState& e : g.placed.instance->elements())
            for (const FAILURE_RECORD* f = e.element->failure_records; f != nullptr && f->key != 0; ++f) {
                auto& names = failures[f->key];
                if (std::find(names.begin(), names.end(), g.placed.instance->name()) == names.end())
                    names.push_back(g.placed.instance->name());
            }
        out["gauges"].push_back({{"id", g.id},
                                 {"panel", g.panel},
                                 {"window", g.window},
                                 {"key", at.key},
                                 {"module", at.module},
                                 {"gauge", at.gauge},
                                 {"x", at.x},
                                 {"y", at.y},
                                 {"w", w},
                                 {"h", h},
                                 {"gw", g.width},
                                 {"gh", g.height},
                                 {"areas", areas},
                                 {"tooltip", g.placed.instance->tooltip_record() != nullptr}});
    }
    out["failures"] = json::array();
    for (const auto& [key, names] : failures) {
        json f = {{"key", key}, {"gauges", names}};
        if (const char* name = gauge::failure_key::name_of(key)) f["name"] = name;
        out["failures"].push_back(std::move(f));
    }
    out["variables"] = json::array();
    for (const std::string& name : value_names_) {
        const auto rows = find_variable(name);
        const SimVariable& v = rows.front();
        out["variables"].push_back({{"name", name},
                                    {"unit", v.unit != nullptr ? v.unit : ""},
                                    {"meaning", v.meaning != nullptr ? v.meaning : ""},
                                    {"group", v.group},
                                    {"range", slider_of(v)}});
    }
    json modules = json::object();
    for (const std::string& stem : modules_in_folder(options_.module_dir)) {
        try {
            if (LoadedModule* m = s.loader.module(stem)) {
                json names = json::array();
                for (GAUGEHDR* g : m->gauges()) names.push_back(g->gauge_name);
                modules[stem] = names;
            }
        } catch (const std::exception&) {
            // A module that will not load is not offered.
        }
    }
    out["modules"] = modules;
    out["scenario"] = options_.scenario ? json{{"name", options_.scenario->name}, {"duration", options_.scenario->duration_s}}
                                        : json(nullptr);
    return out;
}

json LiveSession::tooltip(int id) {
    LiveGauge& g = gauge(id);
    const auto tip = session_->host.tooltip(*g.placed.instance);
    return {{"gauge", g.placed.instance->name()}, {"tooltip", tip ? json(*tip) : json(nullptr)}};
}

json LiveSession::mouse(const json& body) {
    Host& host = session_->host;
    const std::string action = body.at("action").get<std::string>();
    if (action == "release") {
        host.release();
        return {{"taken", true}};
    }
    LiveGauge& g = gauge(static_cast<int>(whole(body, "gauge", -1, most_index)));
    GaugeInstance& instance = *g.placed.instance;
    const int x = static_cast<int>(whole(body, "x", -farthest, farthest));
    const int y = static_cast<int>(whole(body, "y", -farthest, farthest));
    const MouseButton button = body.value("button", std::string("left")) == "right" ? MouseButton::right : MouseButton::left;
    collect(false, "");
    std::optional<std::int32_t> result;
    // A press or click shows in a frame run now, not at the next tick.
    if (action != "drag" && !paused_) hurry_ = true;
    if (action == "press") result = host.press(instance, x, y, button);
    else if (action == "drag") result = host.drag(instance, x, y);
    else if (action == "click") result = host.click(instance, x, y, button);
    else throw std::invalid_argument("no mouse action '" + action + "'");
    collect(true, instance.name());
    // While paused no frame follows, so the aircraft takes the click's key
    // events and the gauges show it now.
    if (paused_) {
        (session_->runner ? session_->runner->model() : session_->model).apply_keys(host.aircraft());
        for (LiveGauge& other : gauges_)
            if (!other.removed) host.refresh(*other.placed.instance);
        if (streams_.load() > 0) publish_scene();
    }
    return {{"taken", result.has_value()}};
}

json LiveSession::time(const json& body) {
    const std::string action = body.value("action", std::string());
    if (action == "pause") paused_ = true;
    else if (action == "run") paused_ = false;
    else if (action == "step") {
        paused_ = true;
        steps_ += static_cast<int>(whole_or(body, "frames", 1, 1, 1000));
    } else if (action == "speed") {
        const double speed = body.at("speed").get<double>();
        if (!(speed >= 0.25 && speed <= 8)) throw std::invalid_argument("speed goes from 0.25 to 8");
        speed_ = speed;
    } else if (action == "restart") {
        build();
        paused_ = false;
    } else {
        throw std::invalid_argument("no time action '" + action + "'");
    }
    publish_status();
    return {{"paused", paused_}, {"speed", speed_}};
}

// Sets every row the name stands for, not just the first one that publish_values() reads. The
// values are published at once, without waiting for the fourth tick. A running model may overwrite
// the value in the next frame.
json LiveSession::set_variable(const json& body) {
    const std::string name = body.at("name").get<std::string>();
    const auto rows = find_variable(name);
    if (rows.empty()) throw std::invalid_argument("no variable '" + name + "'");
    const double value = body.at("value").get<double>();
    if (!std::isfinite(value)) throw std::invalid_argument("the value must be a finite number");
    // The namespace is needed: inside the class the plain name means this method.
    bench::set_variable(session_->host.aircraft(), rows, value);
    publish_values();
    return {{"name", name}, {"value", value}};
}

json LiveSession::set_failure(const json& body) {
    const auto key = static_cast<std::uint32_t>(whole(body, "key", 0, most_ident));
    const bool active = body.at("active").get<bool>();
    session_->host.aircraft().set_failure(key, active);
    publish_status();
    return {{"key", key}, {"active", active}};
}

json LiveSession::set_window(const json& body) {
    const auto ident = static_cast<std::uint32_t>(whole(body, "ident", 0, most_ident));
    if (window_visible_.count(ident) == 0) throw std::invalid_argument("no window " + std::to_string(ident));
    session_->host.set_window_visible(ident, body.at("visible").get<bool>());
    collect(true, "");
    publish_status();
    return {{"ident", ident}, {"visible", session_->host.window_visible(ident)}};
}

json LiveSession::set_night(const json& body) {
    night_ = body.at("night").get<bool>();
    // The gauges in the new light go out before the status that says so.
    if (streams_.load() > 0) publish_scene();
    publish_status();
    return {{"night", night_}};
}

json LiveSession::add_gauge(const json& body) {
    Session& s = *session_;
    const auto p = static_cast<std::size_t>(whole(body, "panel", 0, most_index));
    const auto w = static_cast<std::size_t>(whole(body, "window", 0, most_index));
    if (p >= s.panels.size() || w >= s.panels[p].config->windows.size()) throw std::invalid_argument("no such window");
    InstalledPanel& panel = s.panels[p];
    const PanelWindow& window = panel.config->windows[w];
    PanelGauge placement;
    placement.module = body.at("module").get<std::string>();
    placement.gauge = body.at("gauge").get<std::string>();
    placement.x = static_cast<int>(whole_or(body, "x", 0, -farthest, farthest));
    placement.y = static_cast<int>(whole_or(body, "y", 0, -farthest, farthest));
    placement.width = static_cast<int>(whole_or(body, "w", 0, 0, farthest));
    placement.height = static_cast<int>(whole_or(body, "h", 0, 0, farthest));
    LoadedModule* module = s.loader.module(placement.module);
    if (module == nullptr || module->gauge(placement.gauge) == nullptr)
        throw std::invalid_argument("no gauge " + placement.module + "!" + placement.gauge);
    GaugeInstance& instance = s.host.install(*module, placement.gauge, window.ident);
    s.added.push_back(placement);
    PlacedGauge placed{&window, &s.added.back(), &instance};
    panel.gauges.push_back(placed);
    LiveGauge g;
    g.id = static_cast<int>(gauges_.size());
    g.panel = p;
    g.window = w;
    g.placed = placed;
    std::tie(g.width, g.height) = compositor_->gauge_size(instance);
    gauges_.push_back(std::move(g));
    s.host.refresh(instance);
    bump_layout();
    std::lock_guard lock(board_.mutex);
    return {{"id", gauges_.back().id}, {"seq", board_.layout_seq}};
}

json LiveSession::remove_gauge(const json& body) {
    LiveGauge& g = gauge(static_cast<int>(whole(body, "id", -1, most_index)));
    InstalledPanel& panel = session_->panels[g.panel];
    auto& list = panel.gauges;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const PlacedGauge& pg) { return pg.instance == g.placed.instance; }),
               list.end());
    session_->host.kill(*g.placed.instance);
    g.removed = true;
    bump_layout();
    return {{"removed", g.id}};
}

namespace {

bool is_cfg_name(const std::string& name) {
    return name.size() > 4 && std::equal(name.end() - 4, name.end(), ".cfg", [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

fs::path absolute_path(const fs::path& p) { return fs::absolute(p).lexically_normal(); }

// Where a save may write: the panel file being edited, or a .cfg file
// straight in that panel's folder or in the folder the command line named
// for saves; never through a link, never over a file that is not a panel
// file. A relative path is relative to the panel's folder; empty `asked`
// is the panel file. The folders are compared as written, so a link to a
// folder elsewhere is not a way out of them.
fs::path save_target(const std::string& source, const std::string& asked, const std::string& save_dir) {
    const fs::path panel_file = absolute_path(source);
    if (asked.empty()) return panel_file;
    if (asked.size() > 4096 || asked.find('\0') != std::string::npos) throw std::invalid_argument("that is not a file name");
    const fs::path wanted = absolute_path(panel_file.parent_path() / fs::path(asked));
    if (wanted == panel_file) return panel_file;
    const std::string name = wanted.filename().string();
    const fs::path folder = wanted.parent_path();
    const bool allowed_folder = folder == panel_file.parent_path() || (!save_dir.empty() && folder == absolute_path(save_dir));
    if (!allowed_folder || !is_cfg_name(name) || name.find('\\') != std::string::npos) {
        std::string where = "in " + panel_file.parent_path().string();
        if (!save_dir.empty()) where += " or in " + absolute_path(save_dir).string();
        throw std::invalid_argument("a layout is saved to its panel file or to a NAME.cfg " + where + "; got '" + asked + "'");
    }
    return wanted;
}

}  // namespace

// Writes the gauges of one panel, as the page has laid them out, into its
// panel.cfg (or a new file beside it): only the lines of gauges moved,
// resized, added or taken away change, each in its own spacing; every
// other byte stays.
json LiveSession::save_layout(const json& body) {
    Session& s = *session_;
    const auto p = static_cast<std::size_t>(whole(body, "panel", 0, most_index));
    if (p >= s.panels.size()) throw std::invalid_argument("no such panel");
    InstalledPanel& panel = s.panels[p];
    const std::string source = panel.config->path;
    const fs::path target_path = save_target(source, body.value("path", std::string()), options_.save_dir);
    const std::string target = target_path.string();
    const bool same_file = target_path == absolute_path(source);
    const bool force = body.value("force", false);

    std::ifstream in(source, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + source);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string now = text.str();
    if (panel_text_hash(now) != s.file_hashes[p] && !force)
        return {{"conflict", true}, {"error", source + " changed on disk since the viewer read it; reload it or save anyway"}};
    if (!same_file) {
        std::error_code ec;
        const auto st = fs::symlink_status(target_path, ec);
        if (fs::is_symlink(st)) throw std::invalid_argument(target + " is a link; a save never writes through one");
        if (fs::exists(st)) {
            if (!fs::is_regular_file(st)) throw std::invalid_argument(target + " is not a regular file; it is left as it is");
            // Only a panel file is ever replaced.
            try {
                read_panel_config(target);
            } catch (const PanelConfigError&) {
                throw std::invalid_argument(target + " is not a panel file; it is left as it is");
            }
            if (!force) return {{"conflict", true}, {"error", target + " exists already; save anyway to replace it"}};
        }
    }

    PanelConfigText file(now);
    // Gauges the page no longer has go first, then moves, then additions.
    std::set<int> kept;
    for (const json& item : body.at("gauges")) kept.insert(static_cast<int>(whole(item, "id", -1, most_index)));
    for (LiveGauge& g : gauges_)
        if (g.panel == p && !g.line_gone && !g.placed.placement->key.empty() && (g.removed || kept.count(g.id) == 0))
            file.remove(panel.config->windows[g.window].section, g.placed.placement->key);
    auto coordinate = [](const json& item, const char* name) {
        const double v = item.at(name).get<double>();
        if (!std::isfinite(v) || std::fabs(v) > 1e6) throw std::invalid_argument(std::string(name) + " is out of range");
        return static_cast<int>(std::lround(v));
    };
    std::vector<std::pair<PanelGauge*, PanelGauge>> updates;
    for (const json& item : body.at("gauges")) {
        LiveGauge& g = gauge(static_cast<int>(whole(item, "id", -1, most_index)));
        if (g.panel != p) throw std::invalid_argument("gauge " + std::to_string(g.id) + " is on another panel");
        const PanelGauge& at = *g.placed.placement;
        PanelGauge next = at;
        next.x = coordinate(item, "x");
        next.y = coordinate(item, "y");
        const int w = coordinate(item, "w"), h = coordinate(item, "h");
        // The size as the page was given it: a gauge whose box still has
        // it was not resized, and its line keeps its own size fields.
        const double shown_w = at.width > 0 ? at.width : g.width;
        const double shown_h = at.height > 0 ? at.height : shown_w * g.height / std::max(1, g.width);
        const bool resized = w != std::lround(shown_w) || h != std::lround(shown_h);
        const bool moved = next.x != at.x || next.y != at.y;
        if (resized) {
            next.width = w;
            next.height = h;
        }
        const std::string& section = panel.config->windows[g.window].section;
        if (next.key.empty()) next.key = file.add(section, next.module + "!" + next.gauge, next.x, next.y, next.width, next.height);
        else if (moved || resized) file.place(section, next.key, next.x, next.y, resized, next.width, next.height);
        updates.emplace_back(const_cast<PanelGauge*>(g.placed.placement), next);
    }
    const std::string written = file.text();
    // A save that changes nothing leaves the file alone.
    if (!same_file || written != now) write_panel_text(target, written);
    // The panel now is what was written, and follows the file it went to:
    // the next save, a reload and a restart read and write that one.
    for (auto& [at, next] : updates) *at = next;
    // What the file no longer has leaves the live panel too.
    for (LiveGauge& g : gauges_) {
        if (g.panel == p && !g.placed.placement->key.empty() && (g.removed || kept.count(g.id) == 0)) g.line_gone = true;
        if (g.panel == p && !g.removed && kept.count(g.id) == 0) {
            auto& list = panel.gauges;
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [&](const PlacedGauge& pg) { return pg.instance == g.placed.instance; }),
                       list.end());
            s.host.kill(*g.placed.instance);
            g.removed = true;
        }
    }
    if (!same_file) {
        panel.config->path = target;
        options_.panel_files[s.file_index[p]] = target;
    }
    s.file_hashes[p] = panel_text_hash(written);
    if (p < s.changed_on_disk.size()) s.changed_on_disk[p] = false;
    if (p < s.disk_stamps.size()) s.disk_stamps[p] = {};
    bump_layout();
    std::lock_guard lock(board_.mutex);
    return {{"saved", target}, {"hash", panel_text_hash(written)}, {"seq", board_.layout_seq}};
}

// Reads the panel files again, as they are on disk now: the session starts
// anew over them, as a restart does.
json LiveSession::reload(const json&) {
    build();
    std::lock_guard lock(board_.mutex);
    return {{"reloaded", true}, {"seq", board_.layout_seq}};
}

std::string LiveSession::window_background(std::size_t p, std::size_t w, bool night) {
    Session& s = *session_;
    if (p >= s.panels.size() || w >= s.panels[p].config->windows.size()) throw std::invalid_argument("no such window");
    auto key = std::make_tuple(p, w, night);
    auto it = backgrounds_.find(key);
    if (it != backgrounds_.end()) return it->second;
    // The window with its background alone: the gauges come on top, live.
    InstalledPanel bare;
    bare.config = std::make_unique<PanelConfig>(*s.panels[p].config);
    // The placeholders of gauges the bench does not have are part of it.
    for (const PlaceholderGauge& g : s.panels[p].placeholders)
        bare.placeholders.push_back({&bare.config->windows[static_cast<std::size_t>(g.window - s.panels[p].config->windows.data())],
                                     g.placement});
    // Drawn by a compositor of its own: the shared one keeps what it drew
    // by window, and the copy's windows die with it, at addresses the next
    // copy (of another panel) may be given.
    render::Compositor once;
    render::Image image = once.draw_window(bare, bare.config->windows[w], night ? render::Lighting::night : render::Lighting::day);
    return backgrounds_[key] = png_of(image);
}

std::string LiveSession::bitmap_png(std::uint64_t handle) {
    auto it = named_bitmaps_.find(handle);
    if (it == named_bitmaps_.end()) throw std::invalid_argument("no bitmap " + std::to_string(handle));
    NamedBitmap& b = it->second;
    if (b.png.empty()) {
        cairo_surface_t* surface = compositor_->bitmap(*b.module, b.use);
        if (surface == nullptr) throw std::invalid_argument("bitmap " + std::to_string(handle) + " cannot be drawn");
        b.png = png_bytes(surface);
    }
    return b.png;
}

std::string LiveSession::gauge_png(int id, bool night) {
    LiveGauge& g = gauge(id);
    const render::Image image = compositor_->draw_gauge(*g.placed.instance, night ? render::Lighting::night : render::Lighting::day);
    return png_bytes(image.surface());
}

}  // namespace bench::web
