// The viewer's live side: one simulation thread that owns the bench host
// and everything the modules touch, and the board it publishes to, which
// the request threads read under a lock and never wait on for long.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/flight.h"
#include "bench/host.h"
#include "bench/panel_config.h"
#include "bench/recorder.h"
#include "bench/render/compositor.h"
#include "bench/scenario.h"
#include "bench/flightgear.h"
#include "bench/web/viewer.h"

namespace bench::web {

using json = nlohmann::json;

// What the simulation thread has published. Each change takes the next
// sequence number, so a client sends just what is newer than what it has.
struct Board {
    std::mutex mutex;
    std::condition_variable changed;
    std::uint64_t seq = 0;
    bool stopping = false;

    std::uint64_t layout_seq = 0;  // the gauges, windows or session changed: the page reads the layout again
    // What each gauge's elements show: each element's placement as the
    // page paints it (JSON), with the sequence number of its last change.
    struct Shown {
        std::uint64_t seq = 0;
        std::string placement;
    };
    struct Scene {
        std::uint64_t seq = 0;  // of its newest change
        std::vector<Shown> elements;
    };
    std::vector<Scene> scenes;  // by gauge id

    std::string status;  // JSON
    std::string values;  // JSON array, in the layout's variable order
    std::uint64_t values_seq = 0;

    struct Line {
        std::uint64_t seq = 0;
        json body;  // {n, t, id, name, value, sender, user, repeat}
    };
    std::deque<Line> keys;
    std::uint64_t key_lines = 0;  // every line ever made, for their numbers

    std::deque<std::pair<std::uint64_t, json>> notes;
    std::deque<std::pair<std::uint64_t, json>> sounds;
    std::map<std::uint64_t, std::shared_ptr<const std::string>> wavs;  // by sound number
};

class LiveSession {
public:
    explicit LiveSession(ViewerOptions options);
    ~LiveSession();

    // Runs `f` on the simulation thread between frames and returns its
    // result; throws std::runtime_error when the thread does not get to it
    // within a few seconds.
    json call(const std::function<json()>& f);

    Board& board() { return board_; }
    std::atomic<int>& streams() { return streams_; }
    std::uint64_t frames() const { return frames_.load(); }
    const ViewerOptions& options() const { return options_; }
    void stop();

    // --- the requests, run on the simulation thread ---
    json layout();
    json tooltip(int gauge);
    json mouse(const json& body);
    json time(const json& body);
    json set_variable(const json& body);
    json set_failure(const json& body);
    json set_window(const json& body);
    json set_night(const json& body);
    json add_gauge(const json& body);
    json remove_gauge(const json& body);
    json save_layout(const json& body);
    json reload(const json& body);
    std::string window_background(std::size_t panel, std::size_t window, bool night);
    // A bitmap some placement sent to the page named, as a PNG.
    std::string bitmap_png(std::uint64_t handle);
    // The gauge as the compositor draws it now, as a PNG.
    std::string gauge_png(int gauge, bool night);

private:
    struct Session;
    // FlightGear's stream, when the viewer listens for one: it outlives a
    // restart, so the link and its status stay.
    void drive_from_flightgear(SimulatedAircraft& aircraft);
    std::unique_ptr<flightgear::UdpReceiver> flightgear_link_;
    std::unique_ptr<flightgear::ExternalFlight> flightgear_;
    std::chrono::steady_clock::time_point flightgear_epoch_ = std::chrono::steady_clock::now();
    struct LiveGauge {
        int id = 0;
        std::size_t panel = 0, window = 0;  // index in the panels, and in its windows
        PlacedGauge placed{};
        int width = 0, height = 0;  // the background's pixels
        std::vector<std::string> shown;      // each element's placement as last published
        std::vector<std::string> text_keys;  // each string's box and text as last drawn
        bool removed = false;
        bool line_gone = false;     // a save took its line out of the panel file
    };

    void run();
    void build();
    void rebuild_gauges();
    void tick();
    void frame();
    void publish_scene();
    std::string placement_json(LiveGauge& g, std::size_t element, const render::Placement& p);
    std::uint64_t bitmap_handle(const LoadedModule& module, const render::BitmapUse& use);
    void collect(bool user, const std::string& sender);
    void publish_status();
    void look_at_disk();
    void publish_values();
    LiveGauge& gauge(int id);
    void bump_layout();

    ViewerOptions options_;
    Board board_;
    std::atomic<int> streams_{0};
    std::atomic<std::uint64_t> frames_{0};

    std::thread thread_;
    std::mutex tasks_mutex_;
    std::condition_variable tasks_ready_;
    std::condition_variable task_done_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::thread::id sim_thread_;
    std::promise<void> built_;

    // Owned by the simulation thread.
    std::unique_ptr<Session> session_;
    std::vector<LiveGauge> gauges_;
    std::unique_ptr<render::Compositor> compositor_;
    std::map<std::tuple<std::size_t, std::size_t, bool>, std::string> backgrounds_;
    bool paused_ = false;
    double speed_ = 1;
    double due_ = 0;
    int steps_ = 0;
    bool night_ = false;
    // A click is shown in a frame run at once rather than at the next tick.
    bool hurry_ = false;
    // The bitmaps placements have named, by a handle never used twice in
    // this process, so that a page's cache cannot mix up two sessions'.
    struct NamedBitmap {
        const LoadedModule* module = nullptr;
        render::BitmapUse use;
        std::string png;  // once asked for
    };
    std::map<std::tuple<const LoadedModule*, std::uint32_t, int, int>, std::uint64_t> bitmap_handles_;
    std::map<std::uint64_t, NamedBitmap> named_bitmaps_;
    std::uint64_t last_bitmap_handle_ = 0;
    std::size_t timeline_seen_ = 0;
    std::uint64_t sound_count_ = 0;
    std::map<std::uint32_t, bool> window_visible_;
    std::vector<std::string> value_names_;
    std::uint64_t ticks_ = 0;
};

}  // namespace bench::web
