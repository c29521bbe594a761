// The interactive viewer behind `gaugebench serve`: the panels live in a
// web browser. The simulated aircraft runs on its own thread at the
// simulator's 18 frames a second; each gauge is drawn again only when what
// its elements show has changed, and the browsers are sent just those
// pictures, pushed as server-sent events. The page works the gauges with
// the mouse as the simulator does, controls time, variables, failures and
// windows, logs key events, plays the modules' sounds and edits the
// panel's layout, saving it back to its panel.cfg.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/panel_config.h"
#include "bench/render/compositor.h"
#include "bench/scenario.h"

namespace bench::web {

// What the command line gives the viewer beside its own options.
struct ServeDefaults {
    std::string module_dir;               // --modules, GAUGEBENCH_MODULES or the build's folder
    std::vector<std::string> panel_files; // used when no PANEL.cfg is named
};

// `gaugebench serve [PANEL.cfg...] [--flight | --scenario FILE] [--listen ADDR:PORT | --port N]`:
// parses the options and serves until SIGINT or SIGTERM. Returns the exit
// status: 0 after a stop, 2 for a bad command line (with one line on
// stderr); other failures are thrown as std::runtime_error.
int serve_command(const std::vector<std::string>& args, const ServeDefaults& defaults);

struct ViewerOptions {
    std::string address = "127.0.0.1";  // loopback unless asked otherwise
    std::uint16_t port = 8018;           // 0: any free port
    std::string module_dir;
    std::vector<std::string> panel_files;
    std::string save_dir;                // --save-dir: a folder the layout editor may save NAME.cfg files into
    bool strict = false;                 // every module and gauge a panel names must exist
    std::optional<Scenario> scenario;    // none: the aircraft sits cold and dark
    std::string flightgear;              // [ADDR:]PORT FlightGear streams to; empty: no FlightGear
    // How long a request waits for the simulation thread to take it up
    // before it is answered "did not answer in time".
    std::chrono::milliseconds request_deadline{5000};
    // Host names (with or without :PORT) the viewer answers to beside its
    // listen address and loopback's names (--allow-host).
    std::vector<std::string> allowed_hosts;
    double flightgear_full_rpm = 2700;   // the engine speed FlightGear's aircraft counts as 100 %
};

// One HTTP request as the viewer's handler sees it, whatever server read it.
struct HttpRequest {
    std::string method;  // "GET", "POST", ...
    std::string path;    // without the query
    std::map<std::string, std::string> query;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

struct HttpReply {
    int status = 200;
    std::string content_type = "text/plain; charset=utf-8";
    std::string body;
    // Set for the event stream: writes events until it returns false (the
    // client went away or the viewer stops).
    std::function<bool(const std::function<bool(const std::string&)>& write)> stream;
};

class LiveSession;

// The viewer without its network: the simulation thread and the request
// handler. Safe to call handle() from many threads at once.
class Viewer {
public:
    explicit Viewer(ViewerOptions options);
    ~Viewer();
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;

    // The origin the page is served from ("127.0.0.1:8018"), which
    // requests that change anything must name as their Host and Origin.
    void set_authority(const std::string& host_and_port);
    HttpReply handle(const HttpRequest& request);
    // Ends every event stream and the simulation thread.
    void stop();

    // The frame the simulation has reached (for tests and the benchmark).
    std::uint64_t frames() const;

private:
    struct Route;
    static const std::vector<Route>& routes();
    HttpReply stream();
    bool host_allowed(const std::string& host) const;

    std::unique_ptr<LiveSession> live_;
    std::string authority_ = "127.0.0.1:8018";
    std::vector<std::string> hosts_;  // Host headers taken as the viewer's own
    std::string port_;                // ":8018"
    bool any_address_ = false;        // listening on every address of the machine

};

// Serves until stop_requested() is true (polled a few times a second).
// Prints the viewer's address on stdout, and a warning on stderr when it
// listens beyond this machine. Throws std::runtime_error when the address
// cannot be opened.
void serve(ViewerOptions options, const std::function<bool()>& stop_requested);

// The gauge of a window under a point of the window (topmost first) and
// the point in that gauge's background pixels; no gauge when none is there.
struct GaugePoint {
    const PlacedGauge* gauge = nullptr;
    int x = 0, y = 0;
};
GaugePoint gauge_at(const InstalledPanel& panel, const PanelWindow& window, double x, double y,
                    render::Compositor& compositor);

}  // namespace bench::web
