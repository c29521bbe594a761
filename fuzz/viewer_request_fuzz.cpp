// The viewer's request handling over requests of any bytes, without a
// network: the bytes are read as an HTTP request by the server's own
// reader (request line, headers, body; the query split and decoded), and
// what it takes is passed to the handler over the project's panels while
// the simulation runs on its own thread. Event streams are not followed.
#include <stdlib.h>

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <string>

#include "../host/web/src/http_server.h"
#include "bench/web/viewer.h"
#include "fuzz_viewer.h"

namespace {

namespace fs = std::filesystem;

// The project's panels, as copies, so that nothing the requests do
// reaches the project's own files.
bench::web::Viewer& viewer() {
    return fuzz::viewer_once("viewer-request-fuzz", [](const fs::path& folder, bench::web::ViewerOptions& options) {
        for (const auto& entry : fs::directory_iterator(GAUGE_PANEL_DIR)) {
            if (!fs::exists(entry.path() / "panel.cfg")) continue;
            const fs::path copy = folder / (entry.path().filename().string() + ".cfg");
            fs::copy_file(entry.path() / "panel.cfg", copy, fs::copy_options::overwrite_existing);
            options.panel_files.push_back(copy.string());
        }
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The head as the server reads it, and the body after it.
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t end = text.find("\r\n\r\n"), skip = 4;
    if (end == std::string::npos) end = text.find("\n\n"), skip = 2;
    if (end == std::string::npos) end = text.size(), skip = 0;
    bench::web::RequestHead head = bench::web::parse_request_head(text.substr(0, end + skip), 1 << 20);
    if (head.status != 0) return 0;
    bench::web::HttpRequest request = std::move(head.request);
    request.body = text.substr(std::min(text.size(), end + skip), head.body_length);
    // Saving the layout writes the file the request names: not from here.
    if (request.path == "/api/layout/save") return 0;
    try {
        const bench::web::HttpReply reply = viewer().handle(request);
        if (reply.status < 100 || reply.status > 599) __builtin_trap();
    } catch (const std::exception&) {
        // The server answers a thrown error as 400 or 500.
    }
    return 0;
}
