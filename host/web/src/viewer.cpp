#include "bench/web/viewer.h"

#include <arpa/inet.h>
#include <cairo.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace bench::web {

namespace {

using clock = std::chrono::steady_clock;

constexpr std::size_t largest_request_bytes = 16384;
constexpr int poll_interval_ms = 1000 / ticks_per_second;

struct Request {
    std::string method, path;
    std::map<std::string, std::string> query;
};

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string url_decode(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && hex_digit(s[i + 1]) >= 0 && hex_digit(s[i + 2]) >= 0) {
            out += static_cast<char>(hex_digit(s[i + 1]) * 16 + hex_digit(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::optional<Request> read_request(int fd) {
    std::string data;
    char buffer[4096];
    while (data.find("\r\n\r\n") == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 2000) <= 0) return std::nullopt;
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return std::nullopt;
        data.append(buffer, static_cast<std::size_t>(n));
        if (data.size() > largest_request_bytes) return std::nullopt;
    }
    Request r;
    std::istringstream line(data.substr(0, data.find("\r\n")));
    std::string target;
    line >> r.method >> target;
    const auto q = target.find('?');
    r.path = url_decode(target.substr(0, q));
    if (q != std::string::npos) {
        std::istringstream query(target.substr(q + 1));
        for (std::string pair; std::getline(query, pair, '&');) {
            const auto eq = pair.find('=');
            if (eq != std::string::npos) r.query[url_decode(pair.substr(0, eq))] = url_decode(pair.substr(eq + 1));
        }
    }
    return r;
}

void send_all(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

void respond(int fd, int status, const std::string& type, const std::string& body) {
    std::ostringstream head;
    head << "HTTP/1.1 " << status << (status == 200 ? " OK" : status == 404 ? " Not Found" : " Bad Request")
         << "\r\nContent-Type: " << type << "\r\nContent-Length: " << body.size()
         << "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
    send_all(fd, head.str() + body);
}

cairo_status_t append_png(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

std::string json_text(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (c < 0x20) continue;
        out += static_cast<char>(c);
    }
    return out + "\"";
}

std::string html_text(const std::string& s) {
    std::string out;
    for (char c : s) out += c == '<' ? std::string("&lt;") : c == '&' ? std::string("&amp;") : std::string(1, c);
    return out;
}

bool to_int(const std::map<std::string, std::string>& q, const char* key, long& out) {
    auto it = q.find(key);
    if (it == q.end() || it->second.empty()) return false;
    char* end = nullptr;
    out = std::strtol(it->second.c_str(), &end, 10);
    return end != nullptr && *end == '\0';
}

class Viewer {
public:
    Viewer(Host& host, std::vector<InstalledPanel>& panels, const Scenario* scenario)
        : host_(host), panels_(panels), scenario_(scenario) {
        if (scenario_ != nullptr) runner_.emplace(host_, *scenario_);
        else host_.hold_time(false);
        started_ = clock::now();
    }

    // Frames to match the wall clock since the start.
    void catch_up() {
        const double now_s = std::chrono::duration<double>(clock::now() - started_).count();
        const auto due = static_cast<std::uint64_t>(now_s * ticks_per_second);
        if (runner_ && !runner_->finished()) {
            runner_->run_until(static_cast<double>(due) / ticks_per_second);
            return;
        }
        while (frames_ + (runner_ ? runner_->frames() : 0) < due) {
            model_.step(host_.aircraft(), 1.0 / ticks_per_second);
            host_.frame();
            ++frames_;
        }
    }

    void handle(int fd, const Request& r) {
        if (r.path == "/") return respond(fd, 200, "text/html; charset=utf-8", page());
        const PanelWindow* window = nullptr;
        InstalledPanel* panel = nullptr;
        long p = -1, w = -1;
        if (to_int(r.query, "panel", p) && to_int(r.query, "window", w) && p >= 0 &&
            static_cast<std::size_t>(p) < panels_.size() && w >= 0 &&
            static_cast<std::size_t>(w) < panels_[static_cast<std::size_t>(p)].config->windows.size()) {
            panel = &panels_[static_cast<std::size_t>(p)];
            window = &panel->config->windows[static_cast<std::size_t>(w)];
        }
        if (r.path == "/window.png" && window != nullptr) {
            const bool night = r.query.count("night") != 0 && r.query.at("night") == "1";
            render::Image image = compositor_.draw_window(*panel, *window, night ? render::Lighting::night : render::Lighting::day);
            std::string png;
            cairo_surface_write_to_png_stream(image.surface(), append_png, &png);
            return respond(fd, 200, "image/png", png);
        }
        long x = 0, y = 0;
        if ((r.path == "/click" || r.path == "/tooltip") && window != nullptr && to_int(r.query, "x", x) && to_int(r.query, "y", y)) {
            const GaugePoint at = gauge_at(*panel, *window, static_cast<double>(x), static_cast<double>(y), compositor_);
            std::string text;
            if (at.gauge != nullptr && r.path == "/tooltip") {
                text = at.gauge->instance->name();
                if (auto tip = host_.tooltip(*at.gauge->instance)) text += ": " + *tip;
            } else if (at.gauge != nullptr) {
                const bool right = r.query.count("button") != 0 && r.query.at("button") == "right";
                const auto result = host_.click(*at.gauge->instance, at.x, at.y, right ? MouseButton::right : MouseButton::left);
                text = at.gauge->instance->name() + (result ? " took the click" : ": no mouse area there");
            }
            return respond(fd, 200, "application/json", "{\"text\": " + json_text(text) + "}");
        }
        if (r.path == "/events") {
            long since = 0;
            to_int(r.query, "since", since);
            std::ostringstream out;
            out << "{\"time\": " << static_cast<double>(host_.frame_number()) / ticks_per_second << ", \"count\": "
                << host_.key_events().size() << ", \"events\": [";
            const auto& keys = host_.key_events();
            std::size_t first = since > 0 && static_cast<std::size_t>(since) < keys.size() ? static_cast<std::size_t>(since) : 0;
            if (since > 0 && static_cast<std::size_t>(since) >= keys.size()) first = keys.size();
            if (keys.size() - first > 200) first = keys.size() - 200;
            for (std::size_t i = first; i < keys.size(); ++i) {
                char line[96];
                std::snprintf(line, sizeof line, "%s{\"t\": %.2f, \"id\": \"0x%X\", \"value\": %u}", i > first ? ", " : "",
                              static_cast<double>(keys[i].frame) / ticks_per_second, keys[i].id, keys[i].value);
                out << line;
            }
            out << "]}";
            return respond(fd, 200, "application/json", out.str());
        }
        respond(fd, 404, "text/plain", "no such page\n");
    }

private:
    std::string page() const {
        std::ostringstream out;
        out << "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>gaugebench viewer</title><style>"
               "body{background:#1b1d21;color:#ddd;font-family:sans-serif;margin:1em}img{border:1px solid #444;cursor:pointer;max-width:100%}"
               "#status{position:fixed;bottom:0;left:0;right:0;background:#000c;padding:.3em 1em;font-size:90%}"
               "</style></head><body><h1>gaugebench viewer</h1><p>Left click and right click reach the gauges; "
               "the pointer's gauge and tooltip show below. <label><input type=\"checkbox\" id=\"night\"> night</label></p>";
        for (std::size_t p = 0; p < panels_.size(); ++p)
            for (std::size_t w = 0; w < panels_[p].config->windows.size(); ++w) {
                const PanelWindow& win = panels_[p].config->windows[w];
                out << "<h3>" << html_text(panels_[p].config->name + ": " + win.title) << "</h3><img class=\"window\" data-panel=\""
                    << p << "\" data-window=\"" << w << "\" data-width=\"" << win.width << "\" data-height=\"" << win.height
                    << "\" src=\"/window.png?panel=" << p << "&window=" << w << "\">\n";
            }
        out << "<div id=\"status\">&nbsp;</div><script>\n"
               "const status=document.getElementById('status');let keys=0,last='';\n"
               "function where(img,e){const r=img.getBoundingClientRect();return 'panel='+img.dataset.panel+'&window='+img.dataset.window+\n"
               " '&x='+Math.floor((e.clientX-r.left)*img.dataset.width/r.width)+'&y='+Math.floor((e.clientY-r.top)*img.dataset.height/r.height);}\n"
               "document.querySelectorAll('img.window').forEach(img=>{\n"
               " img.addEventListener('click',e=>fetch('/click?'+where(img,e)).then(r=>r.json()).then(j=>last=j.text));\n"
               " img.addEventListener('contextmenu',e=>{e.preventDefault();fetch('/click?button=right&'+where(img,e)).then(r=>r.json()).then(j=>last=j.text);});\n"
               " img.addEventListener('mousemove',e=>{if(img.busy)return;img.busy=true;fetch('/tooltip?'+where(img,e)).then(r=>r.json())\n"
               "  .then(j=>{img.title=j.text;img.busy=false;});});});\n"
               "function refresh(){const night=document.getElementById('night').checked?1:0;\n"
               " document.querySelectorAll('img.window').forEach(img=>{const next=new Image();next.onload=()=>img.src=next.src;\n"
               "  next.src='/window.png?panel='+img.dataset.panel+'&window='+img.dataset.window+'&night='+night+'&n='+Date.now();});\n"
               " fetch('/events?since='+keys).then(r=>r.json()).then(j=>{keys=j.count;const e=j.events.length?j.events[j.events.length-1]:null;\n"
               "  status.textContent='t = '+j.time.toFixed(1)+' s'+(e?'  last key event '+e.id+' = '+e.value:'')+(last?'  |  '+last:'');});}\n"
               "setInterval(refresh,500);\n</script></body></html>\n";
        return out.str();
    }

    Host& host_;
    std::vector<InstalledPanel>& panels_;
    const Scenario* scenario_;
    std::optional<ScenarioRunner> runner_;
    FlightModel model_;
    render::Compositor compositor_;
    clock::time_point started_;
    std::uint64_t frames_ = 0;
};

}  // namespace

GaugePoint gauge_at(const InstalledPanel& panel, const PanelWindow& window, double x, double y,
                    render::Compositor& compositor) {
    for (auto it = panel.gauges.rbegin(); it != panel.gauges.rend(); ++it) {
        if (it->window != &window) continue;
        const auto [gw, gh] = compositor.gauge_size(*it->instance);
        const double w = it->placement->width > 0 ? it->placement->width : gw;
        const double h = it->placement->height > 0 ? it->placement->height : w * gh / gw;
        const double gx = (x - it->placement->x) * gw / w, gy = (y - it->placement->y) * gh / h;
        if (gx < 0 || gy < 0 || gx >= gw || gy >= gh) continue;
        // A gauge laid under others (the panel background) still takes a
        // click that none of those above it has an area for.
        const int px = static_cast<int>(gx), py = static_cast<int>(gy);
        for (std::uint32_t event : {MOUSE_LEFTSINGLE, MOUSE_RIGHTSINGLE})
            if (Host::current().hit(*it->instance, px, py, event)) return {&*it, px, py};
        if (Host::current().tooltip(*it->instance)) return {&*it, px, py};
    }
    return {};
}

void serve(Host& host, std::vector<InstalledPanel>& panels, const Scenario* scenario, const ViewerOptions& options) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    if (listener < 0) throw std::runtime_error(std::string("cannot open a socket: ") + std::strerror(errno));
    const int yes = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(options.port);
    if (inet_pton(AF_INET, options.address.c_str(), &address.sin_addr) != 1) {
        close(listener);
        throw std::runtime_error("'" + options.address + "' is not an IPv4 address");
    }
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 16) != 0) {
        const std::string error = std::strerror(errno);
        close(listener);
        throw std::runtime_error("cannot listen on " + options.address + ":" + std::to_string(options.port) + ": " + error);
    }
    std::cout << "http://" << options.address << ":" << options.port << "/" << std::endl;
    Viewer viewer(host, panels, scenario);
    for (;;) {
        pollfd p{listener, POLLIN, 0};
        const int ready = poll(&p, 1, poll_interval_ms);
        viewer.catch_up();
        if (ready <= 0) continue;
        const int fd = accept(listener, nullptr, nullptr);
        if (fd < 0) continue;
        if (auto request = read_request(fd)) {
            try {
                viewer.handle(fd, *request);
            } catch (const std::exception& e) {
                respond(fd, 400, "text/plain", std::string(e.what()) + "\n");
            }
        }
        close(fd);
    }
}

}  // namespace bench::web
