// The viewer on the network: cpp-httplib reads the requests, one thread a
// connection, with every wait bounded; the Viewer answers them.
#include <httplib.h>
#include <signal.h>

#include <atomic>
#include <cctype>
#include <condition_variable>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

#include "bench/flightgear.h"
#include "bench/web/viewer.h"

namespace bench::web {

namespace {

// A client may pause at most this long within a request (the request
// line, each header line, the body): one that sends a byte a second and a
// half is dropped.
constexpr int read_timeout_ms = 1000;
// A client that does not take what it is sent within this long is dropped.
constexpr int write_timeout_s = 5;
// An idle kept-alive connection is closed after this long.
constexpr int idle_timeout_s = 5;
constexpr std::size_t largest_body = 1 << 20;
constexpr int most_connections = 128;

// Each connection on a thread of its own, so that a slow or stalled
// client holds up nobody else; past the limit new connections wait.
class ConnectionThreads : public httplib::TaskQueue {
public:
    void enqueue(std::function<void()> fn) override {
        auto s = state_;
        std::unique_lock lock(s->mutex);
        s->room.wait(lock, [&] { return s->active < most_connections; });
        ++s->active;
        std::thread([s, fn = std::move(fn)] {
            fn();
            std::lock_guard done(s->mutex);
            --s->active;
            s->room.notify_all();
        }).detach();
    }
    void shutdown() override {
        std::unique_lock lock(state_->mutex);
        state_->room.wait_for(lock, std::chrono::seconds(write_timeout_s + 2), [&] { return state_->active == 0; });
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable room;
        int active = 0;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

HttpRequest request_of(const httplib::Request& q) {
    HttpRequest r;
    r.method = q.method;
    r.path = q.path;
    for (const auto& [k, v] : q.params) r.query[k] = v;
    for (const auto& [k, v] : q.headers) {
        std::string name = k;
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        r.headers[name] = v;
    }
    r.body = q.body;
    return r;
}

bool is_loopback(const std::string& address) {
    return address.rfind("127.", 0) == 0 || address == "::1" || address == "localhost";
}

std::atomic<bool> stop_signal{false};

}  // namespace

void serve(ViewerOptions options, const std::function<bool()>& stop_requested) {
    httplib::Server server;
    server.new_task_queue = [] { return new ConnectionThreads(); };
    server.set_read_timeout(read_timeout_ms / 1000, (read_timeout_ms % 1000) * 1000);
    server.set_write_timeout(write_timeout_s, 0);
    server.set_keep_alive_timeout(idle_timeout_s);
    server.set_keep_alive_max_count(10000);
    server.set_payload_max_length(largest_body);
    server.set_tcp_nodelay(true);
    // A port another server listens on is refused: no SO_REUSEPORT, which
    // would have two servers answer on one port in turn. SO_REUSEADDR
    // alone lets a restart take its port back at once.
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });

    // The panels first: a bad panel is reported as such, whatever the port.
    const std::string address = options.address;
    const int wanted = options.port;
    Viewer viewer(options);
    int port = wanted;
    if (address.find(':') != std::string::npos) server.set_address_family(AF_INET6);
    if (port == 0) port = server.bind_to_any_port(address);
    else if (!server.bind_to_port(address, port)) port = -1;
    if (port <= 0)
        throw std::runtime_error("cannot listen on " + address + ":" + std::to_string(wanted) +
                                 " (in use, or not an address of this machine)");
    const std::string shown = address.find(':') != std::string::npos ? "[" + address + "]" : address;
    viewer.set_authority(shown + ":" + std::to_string(port));
    auto handler = [&viewer](const httplib::Request& q, httplib::Response& s) {
        HttpReply r = viewer.handle(request_of(q));
        s.status = r.status;
        s.set_header("Cache-Control", "no-store");
        s.set_header("X-Content-Type-Options", "nosniff");
        // No other site may frame the viewer and steer a user's clicks.
        s.set_header("X-Frame-Options", "DENY");
        s.set_header("Content-Security-Policy",
                     "default-src 'self'; img-src 'self' data:; media-src 'self' blob:; frame-ancestors 'none'");
        if (r.stream) {
            auto stream = std::move(r.stream);
            s.set_chunked_content_provider(r.content_type, [stream](std::size_t, httplib::DataSink& sink) {
                stream([&sink](const std::string& text) { return sink.write(text.data(), text.size()); });
                return false;
            });
        } else {
            s.set_content(r.body, r.content_type.c_str());
        }
    };
    server.Get(".*", handler);
    server.Post(".*", handler);
    server.Put(".*", handler);
    server.Delete(".*", handler);
    server.Patch(".*", handler);
    server.Options(".*", handler);

    std::cout << "http://" << shown << ":" << port << "/" << std::endl;
    if (!is_loopback(address))
        std::cerr << "gaugebench serve: warning: listening on " << shown
                  << ", beyond this machine: whoever reaches it can work the gauges and write panel files\n";

    std::atomic<bool> done{false};
    std::thread watcher([&] {
        while (!done && !stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        viewer.stop();
        server.stop();
    });
    server.listen_after_bind();
    done = true;
    watcher.join();
}

namespace {

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::uint16_t port_of(const std::string& text) {
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || n < 0 || n > 65535) throw UsageError("a port goes from 0 to 65535; got '" + text + "'");
    return static_cast<std::uint16_t>(n);
}

}  // namespace

int serve_command(const std::vector<std::string>& args, const ServeDefaults& defaults) {
    try {
        ViewerOptions options;
        options.module_dir = defaults.module_dir;
        bool flight = false;
        std::optional<std::string> scenario_file;
        std::vector<std::string> panels;
        for (std::size_t i = 0; i < args.size(); ++i) {
            const std::string& a = args[i];
            auto value = [&]() -> const std::string& {
                if (i + 1 >= args.size()) throw UsageError(a + " wants a value");
                return args[++i];
            };
            if (a == "--flight") flight = true;
            else if (a == "--scenario") scenario_file = value();
            else if (a == "--modules") options.module_dir = value();
            else if (a == "--port") {
                options.port = port_of(value());
                if (options.port == 0) throw UsageError("--port wants 1 to 65535; got '0' (--listen 127.0.0.1:0 takes any free port)");
            }
            else if (a == "--flightgear") options.flightgear = value();
            else if (a == "--flightgear-rpm") {
                try {
                    options.flightgear_full_rpm = flightgear::full_rpm_of(value());
                } catch (const std::invalid_argument& e) {
                    throw UsageError(e.what());
                }
            }
            else if (a == "--listen") {
                const std::string& v = value();
                const auto colon = v.rfind(':');
                if (colon == std::string::npos || colon == 0) throw UsageError("--listen wants ADDR:PORT; got '" + v + "'");
                std::string address = v.substr(0, colon);
                if (address.size() > 2 && address.front() == '[' && address.back() == ']') address = address.substr(1, address.size() - 2);
                options.address = address;
                options.port = port_of(v.substr(colon + 1));
            } else if (a.size() > 1 && a[0] == '-') throw UsageError("unknown option " + a);
            else panels.push_back(a);
        }
        if (flight && scenario_file) throw UsageError("--flight and --scenario exclude each other");
        if (flight) options.scenario = default_flight();
        if (scenario_file) options.scenario = read_scenario(*scenario_file);
        options.strict = !panels.empty();
        options.panel_files = panels.empty() ? defaults.panel_files : panels;
        if (options.panel_files.empty()) throw std::runtime_error("no panel to show");

        struct sigaction on_stop {};
        on_stop.sa_handler = [](int) { stop_signal = true; };
        sigemptyset(&on_stop.sa_mask);
        sigaction(SIGINT, &on_stop, nullptr);
        sigaction(SIGTERM, &on_stop, nullptr);
        signal(SIGPIPE, SIG_IGN);
        serve(std::move(options), [] { return stop_signal.load(); });
        return 0;
    } catch (const UsageError& e) {
        std::cerr << "gaugebench serve: " << e.what() << " (gaugebench serve --help)\n";
        return 2;
    }
}

}  // namespace bench::web
