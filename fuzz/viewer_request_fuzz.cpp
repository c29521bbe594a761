// The viewer's request handling over requests of any bytes, without a
// network: the bytes are read as an HTTP request (request line, headers,
// body; the query split and decoded), the way the server library hands
// one over, and passed to the handler over the project's panels while
// the simulation runs on its own thread. Event streams are not followed.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "bench/web/viewer.h"

namespace {

namespace fs = std::filesystem;

std::string decoded(const std::string& s) {
    std::string out;
    auto hex = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
            out += static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2]));
            i += 2;
        } else {
            out += s[i] == '+' ? ' ' : s[i];
        }
    }
    return out;
}

bench::web::HttpRequest request_of(const std::string& text) {
    bench::web::HttpRequest r;
    std::size_t at = 0;
    auto line = [&] {
        const std::size_t end = text.find('\n', at);
        std::string l = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        if (!l.empty() && l.back() == '\r') l.pop_back();
        return l;
    };
    const std::string first = line();
    const std::size_t space = first.find(' ');
    r.method = first.substr(0, space);
    std::string target = space == std::string::npos ? "/" : first.substr(space + 1);
    target = target.substr(0, target.find(' '));
    const std::size_t q = target.find('?');
    r.path = decoded(target.substr(0, q));
    if (q != std::string::npos) {
        std::string query = target.substr(q + 1);
        for (std::size_t from = 0; from <= query.size();) {
            const std::size_t amp = std::min(query.find('&', from), query.size());
            const std::string pair = query.substr(from, amp - from);
            const std::size_t eq = pair.find('=');
            r.query[decoded(pair.substr(0, eq))] = eq == std::string::npos ? "" : decoded(pair.substr(eq + 1));
            from = amp + 1;
        }
    }
    for (std::string h = line(); !h.empty(); h = line()) {
        const std::size_t colon = h.find(':');
        std::string name = h.substr(0, colon);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string value = colon == std::string::npos ? "" : h.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.erase(value.begin());
        r.headers[name] = value;
    }
    r.body = text.substr(at);
    return r;
}

bench::web::Viewer& viewer() {
    static bench::web::Viewer* v = [] {
        bench::web::ViewerOptions options;
        options.module_dir = GAUGE_MODULE_DIR;
        for (const auto& entry : fs::directory_iterator(GAUGE_PANEL_DIR))
            if (fs::exists(entry.path() / "panel.cfg")) options.panel_files.push_back((entry.path() / "panel.cfg").string());
        // The panels are copies, so that nothing the requests do reaches
        // the project's own files.
        const fs::path copies = fs::temp_directory_path() / "viewer-request-fuzz-panels";
        fs::create_directories(copies);
        for (std::string& file : options.panel_files) {
            const fs::path copy = copies / (fs::path(file).parent_path().filename().string() + ".cfg");
            fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
            file = copy.string();
        }
        auto* made = new bench::web::Viewer(options);
        made->set_authority("127.0.0.1:8018");
        return made;
    }();
    return *v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const bench::web::HttpRequest request = request_of(std::string(reinterpret_cast<const char*>(data), size));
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
