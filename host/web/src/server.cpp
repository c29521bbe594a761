// The viewer on the network: our own HTTP server reads the requests (see
// http_server.h), the Viewer answers them.
#include <signal.h>

#include <atomic>
#include <filesystem>
#include <iostream>
#include <thread>

#include "bench/flightgear.h"
#include "bench/web/viewer.h"
#include "http_server.h"

namespace bench::web {

namespace {

// Decides only whether `serve` prints its warning. It compares text and resolves nothing, and it
// expects an IPv6 address without brackets, as the --listen branch leaves it.
bool is_loopback(const std::string& address) {
    return address.rfind("127.", 0) == 0 || address == "::1" || address == "localhost";
}

// Set by the SIGINT and SIGTERM handler and polled by the watcher thread in `serve`. The handler
// does nothing but this store, since little else is allowed inside a signal handler.
std::atomic<bool> stop_signal{false};

}  // namespace

// Blocks in `server.run()` while a second thread polls `stop_requested`. The viewer is declared
// before the server because the server's handler refers to it, and locals are destroyed in reverse
// order.
void serve(ViewerOptions options, const std::function<bool()>& stop_requested) {
    // The panels first: a bad panel is reported as such, whatever the port.
    const std::string address = options.address;
    Viewer viewer(options);
    HttpServer server(address, options.port, [&viewer](const HttpRequest& r) { return viewer.handle(r); });
    // An IPv6 address needs brackets before a port can follow it: "::1" with port 8018 is shown as
    // "[::1]:8018".
    const std::string shown = address.find(':') != std::string::npos ? "[" + address + "]" : address;
    // The port comes from the server and not from the options, because port 0 asks for any free
    // one. The viewer compares Host with the port included, so it has to know the real number.
    viewer.set_authority(shown + ":" + std::to_string(server.port()));

    std::cout << "http://" << shown << ":" << server.port() << "/" << std::endl;
    if (!is_loopback(address))
        std::cerr << "gaugebench serve: warning: listening on " << shown
                  << ", beyond this machine: whoever reaches it can work the gauges and write panel files; it answers"
                     " pages that name it by this address, by a number of this machine's or by a name given with"
                     " --allow-host, and no other name\n";

    std::atomic<bool> done{false};
    // Both ways out of the loop lead through the two stops: a stop request, noticed within about
    // 100 ms, or `done`, set once `run()` has returned.
    std::thread watcher([&] {
        while (!done && !stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        viewer.stop();
        server.stop();
    });
    server.run();
    done = true;
    // The thread uses locals of this function by reference, and destroying a joinable std::thread
    // would terminate the process.
    watcher.join();
}

namespace {

// A mistake on the command line: `serve_command` turns it into exit code 2, while other exceptions
// go on to its caller.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "80x" fails because strtol stops at the x. Empty text needs its own test, since there strtol
// stops at the terminating zero as it does after a good number.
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
            // Advances `i`, so the loop does not read the value again as an option or a panel.
            auto value = [&]() -> const std::string& {
                if (i + 1 >= args.size()) throw UsageError(a + " wants a value");
                return args[++i];
            };
            if (a == "--flight") flight = true;
            else if (a == "--strict") options.strict = true;
            else if (a == "--scenario") scenario_file = value();
            else if (a == "--modules") options.module_dir = value();
            else if (a == "--port") {
                options.port = port_of(value());
                if (options.port == 0) throw UsageError("--port wants 1 to 65535; got '0' (--listen 127.0.0.1:0 takes any free port)");
            }
            else if (a == "--flightgear") options.flightgear = value();
            else if (a == "--save-dir") {
                options.save_dir = value();
                std::error_code ec;
                // With the error_code overload a path that cannot be examined gives false instead
                // of an exception, and ends in the same usage error.
                if (options.save_dir.empty() || !std::filesystem::is_directory(options.save_dir, ec))
                    throw UsageError("--save-dir wants a folder that exists; got '" + options.save_dir + "'");
            }
            else if (a == "--allow-host") {
                const std::string& name = value();
                if (name.empty() || name.size() > 253 || name.find_first_of(" /\t\r\n") != std::string::npos)
                    throw UsageError("--allow-host wants a host name, as a browser writes it; got '" + name + "'");
                options.allowed_hosts.push_back(name);
            } else if (a == "--flightgear-rpm") {
                try {
                    options.flightgear_full_rpm = flightgear::full_rpm_of(value());
                } catch (const std::invalid_argument& e) {
                    throw UsageError(e.what());
                }
            }
            else if (a == "--listen") {
                const std::string& v = value();
                // The last colon separates the port, so "[::1]:8018" splits into "[::1]" and
                // "8018"; the brackets are then taken off.
                const auto colon = v.rfind(':');
                if (colon == std::string::npos || colon == 0) throw UsageError("--listen wants ADDR:PORT; got '" + v + "'");
                std::string address = v.substr(0, colon);
                if (address.size() > 2 && address.front() == '[' && address.back() == ']') address = address.substr(1, address.size() - 2);
                options.address = address;
                options.port = port_of(v.substr(colon + 1));
            } else if (a.size() > 1 && a[0] == '-') throw UsageError("unknown option " + a);
            else panels.push_back(a);
        }
        // Checked after the loop, so the order of the two options does not matter.
        if (flight && scenario_file) throw UsageError("--flight and --scenario exclude each other");
        if (flight) options.scenario = default_flight();
        if (scenario_file) options.scenario = read_scenario(*scenario_file);
        // Panels named on the command line replace the default ones; the two lists are not merged.
        options.panel_files = panels.empty() ? defaults.panel_files : panels;
        if (options.panel_files.empty()) throw std::runtime_error("no panel to show");

        struct sigaction on_stop {};
        on_stop.sa_handler = [](int) { stop_signal = true; };
        sigemptyset(&on_stop.sa_mask);
        sigaction(SIGINT, &on_stop, nullptr);
        sigaction(SIGTERM, &on_stop, nullptr);
        // Without this, writing to a connection the browser has closed could kill the process
        // instead of returning an error.
        signal(SIGPIPE, SIG_IGN);
        serve(std::move(options), [] { return stop_signal.load(); });
        return 0;
    } catch (const UsageError& e) {
        std::cerr << "gaugebench serve: " << e.what() << " (gaugebench serve --help)\n";
        return 2;
    }
}

}  // namespace bench::web
