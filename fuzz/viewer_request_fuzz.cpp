// The viewer's request handling over requests of any bytes: the request
// reader, then the handler over the project's panels, answering into a
// socket whose reader has gone (as a browser that gave up). The viewer's
// source is compiled in whole, so that its internal reader is reached.
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "../host/web/src/viewer.cpp"

namespace {

namespace fs = std::filesystem;

struct World {
    bench::Host host;
    std::vector<bench::PanelConfig> configs;
    std::vector<bench::InstalledPanel> panels;
    std::unique_ptr<bench::PanelLoader> loader;
    std::unique_ptr<bench::web::Viewer> viewer;

    World() {
        loader = std::make_unique<bench::PanelLoader>(host, GAUGE_MODULE_DIR);
        for (const auto& entry : fs::directory_iterator(GAUGE_PANEL_DIR)) {
            const fs::path file = entry.path() / "panel.cfg";
            if (fs::exists(file)) configs.push_back(bench::read_panel_config(file.string()));
        }
        for (const bench::PanelConfig& c : configs) panels.push_back(loader->install_available(c));
        viewer = std::make_unique<bench::web::Viewer>(host, panels, nullptr);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World* world = new World;  // for the whole run
    int in[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, in) != 0) __builtin_trap();
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = write(in[1], data + written, size - written);
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    shutdown(in[1], SHUT_WR);
    if (auto request = bench::web::read_request(in[0])) {
        int out[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, out) != 0) __builtin_trap();
        close(out[1]);
        try {
            world->viewer->handle(out[0], *request);
        } catch (const std::exception& e) {
            bench::web::respond(out[0], 400, "text/plain", std::string(e.what()) + "\n");
        }
        close(out[0]);
    }
    close(in[0]);
    close(in[1]);
    return 0;
}
