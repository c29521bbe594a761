/*
 * Turns HTTP requests into calls on the live session and its results into replies. A request
 * passes the Host check first, then is matched against one route table; routes that change
 * something must also pass checks on method, origin and content type. Most session work is handed
 * to the simulation thread through `LiveSession::call`, while status, sounds and the event stream
 * read the shared board under its mutex. A path outside the table is looked up among the page's
 * own files. The last function maps a point in a panel window to the gauge that should take it.
 */
#include "bench/web/viewer.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <limits>
#include <string_view>

#include "live.h"

namespace bench::web {

// Keyed by URL path with its leading slash, such as "/index.html". Pages are looked up here and
// not on disk, so a path that is no key simply gives a 404.
const std::map<std::string, std::string_view>& page_files();

namespace {

HttpReply reply(int status, const std::string& text) {
    HttpReply r;
    r.status = status;
    r.body = text + "\n";
    return r;
}

// `dump` throws on text that is not valid UTF-8, which is why picture bytes take another way;
// inside `handle` that exception becomes a 400.
HttpReply json_reply(const json& j) {
    HttpReply r;
    r.content_type = "application/json";
    r.body = j.dump();
    return r;
}

// Bytes carried through LiveSession::call's JSON as a binary value.
std::vector<std::uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

HttpReply png_reply(const json& binary) {
    HttpReply r;
    r.content_type = "image/png";
    const auto& bytes = binary.get_binary();
    r.body.assign(bytes.begin(), bytes.end());
    return r;
}

// Each length test comes before its compare because `size()` is unsigned: for a path shorter than
// the suffix the subtraction would wrap to a huge position and `compare` would throw.
std::string content_type_of(const std::string& path) {
    if (path.size() >= 5 && path.compare(path.size() - 5, 5, ".html") == 0) return "text/html; charset=utf-8";
    if (path.size() >= 3 && path.compare(path.size() - 3, 3, ".js") == 0) return "text/javascript; charset=utf-8";
    if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".css") == 0) return "text/css; charset=utf-8";
    return "application/octet-stream";
}

// A missing header and an empty one look the same to the callers, and the checks in `handle`
// refuse both.
std::string header(const HttpRequest& r, const std::string& name) {
    auto it = r.headers.find(name);
    return it == r.headers.end() ? std::string() : it->second;
}

// Reads a whole decimal number from the query. "7x" is refused because stol uses one character of
// two; text with no number makes stol itself throw. A minus sign is accepted, so a caller that
// needs a range has to test it.
long number(const HttpRequest& r, const std::string& name) {
    auto it = r.query.find(name);
    if (it == r.query.end() || it->second.empty() || it->second.size() > 12) throw std::invalid_argument("wants ?" + name + "=N");
    std::size_t used = 0;
    const long v = std::stol(it->second, &used);
    if (used != it->second.size()) throw std::invalid_argument("wants ?" + name + "=N");
    return v;
}

// The blank line ends the event, so `data` must not contain a line break. JSON from `dump()`
// without indentation meets this, as it escapes those inside strings.
std::string event(const char* name, const std::string& data) { return std::string("event: ") + name + "\ndata: " + data + "\n\n"; }

// Whether a Host names an address by number ("192.168.1.5:8018",
// "[fe80::1]:8018"): no name server stands behind it, so no page of
// another site can rebind it to this machine.
bool is_address_literal(const std::string& host, const std::string& port) {
    // `port` carries its colon, as in ":8018". Requiring the host to be longer than the port
    // leaves at least one character of address.
    if (host.size() <= port.size() || host.compare(host.size() - port.size(), port.size(), port) != 0) return false;
    const std::string address = host.substr(0, host.size() - port.size());
    // The scan starts after the opening bracket, and the first character outside the set must be
    // the closing one: in "[fe80::1]" that is index 8 of 9 characters. A further bracket in
    // between makes the scan stop early and fail.
    if (address.size() > 2 && address.front() == '[' && address.back() == ']')
        return address.find_first_not_of("0123456789abcdefABCDEF:.", 1) == address.size() - 1;
    int dots = 0, digits = 0;
    for (char c : address) {
        if (c == '.') {
            if (digits == 0) return false;
            ++dots;
            digits = 0;
        } else if (c >= '0' && c <= '9' && digits < 3) {
            ++digits;
        } else {
            return false;
        }
    }
    return dots == 3 && digits > 0;
}

}  // namespace

Viewer::Viewer(ViewerOptions options) : live_(std::make_unique<LiveSession>(std::move(options))) {
    // Reads the options back from the session because the parameter has been moved from. `serve`
    // sets the authority again once the real port is known.
    set_authority(live_->options().address + ":" + std::to_string(live_->options().port));
}

// `serve` has already called `stop()` from its watcher by the time this runs, so
// `LiveSession::stop` must accept being called twice.
Viewer::~Viewer() { stop(); }

void Viewer::stop() { live_->stop(); }

std::uint64_t Viewer::frames() const { return live_->frames(); }

// Rebuilds all that `host_allowed` compares with: the port with its colon, the flag for listening
// on every address, and the list of accepted hosts. The loopback names are accepted whatever
// address the viewer listens on.
void Viewer::set_authority(const std::string& host_and_port) {
    authority_ = host_and_port;
    const auto colon = host_and_port.rfind(':');
    const std::string address = host_and_port.substr(0, colon);
    port_ = colon == std::string::npos ? "" : host_and_port.substr(colon);
    any_address_ = address == "0.0.0.0" || address == "::" || address == "[::]";
    hosts_ = {host_and_port};
    for (const char* name : {"127.0.0.1", "localhost", "[::1]"}) hosts_.push_back(name + port_);
    for (const std::string& name : live_->options().allowed_hosts) {
        // A name without a port gets the viewer's own. The test for a closing bracket keeps
        // "[fe80::1]" from being taken as having one, while "bench:9000" is kept as it stands.
        const bool has_port = name.find(':') != std::string::npos && name.back() != ']';
        hosts_.push_back(has_port ? name : name + port_);
    }
}

// The comparison is exact and includes the port, so "localhost" alone does not match
// "localhost:8018".
bool Viewer::host_allowed(const std::string& host) const {
    if (host.empty()) return false;
    if (std::find(hosts_.begin(), hosts_.end(), host) != hosts_.end()) return true;
    // Listening on every address, any of the machine's addresses by number
    // is its own; a name is taken only when it was allowed by name.
    return any_address_ && is_address_literal(host, port_);
}

// Every route of the viewer in one table: its path, whether it changes
// anything (then a POST from the viewer's own page with a JSON body, run
// by the session's action of that name) or only reads (a GET).
struct Viewer::Route {
    // Matched against the whole request path. Each entry sets exactly one of the two pointers
    // below: `handle` tells the kinds apart by `change` and calls `read` without testing it.
    const char* path;
    // A route that reads: its answer, from the request's query.
    HttpReply (*read)(Viewer&, const HttpRequest&) = nullptr;
    // A route that changes: the session's action, from the request's body.
    json (LiveSession::*change)(const json&) = nullptr;
};

const std::vector<Viewer::Route>& Viewer::routes() {
    // Built on the first call, which C++ makes safe between threads, and only read afterwards. The
    // reading lambdas capture nothing, as they must to convert to plain function pointers.
    static const std::vector<Route> table = {
        {"/api/layout", [](Viewer& v, const HttpRequest&) { return json_reply(v.live_->call([&] { return v.live_->layout(); })); }},
        {"/api/stream", [](Viewer& v, const HttpRequest&) { return v.stream(); }},
        {"/api/status",
         [](Viewer& v, const HttpRequest&) {
             // Read from the board and not through `call`, so the answer does not wait for the
             // simulation thread to reach a task.
             std::lock_guard lock(v.live_->board().mutex);
             HttpReply out;
             out.content_type = "application/json";
             out.body = v.live_->board().status;
             return out;
         }},
        {"/api/tooltip",
         [](Viewer& v, const HttpRequest& r) {
             const int id = static_cast<int>(number(r, "gauge"));
             return json_reply(v.live_->call([&] { return v.live_->tooltip(id); }));
         }},
        {"/api/background",
         [](Viewer& v, const HttpRequest& r) {
             const long p = number(r, "panel"), w = number(r, "window");
             const bool night = r.query.count("night") != 0 && r.query.at("night") == "1";
             // Tested before the casts to size_t, which would turn -1 into a huge index.
             if (p < 0 || w < 0) throw std::invalid_argument("no such window");
             const json png = v.live_->call([&] {
                 return json(v.live_->window_background(static_cast<std::size_t>(p), static_cast<std::size_t>(w), night));
             });
             HttpReply out;
             out.content_type = "image/png";
             out.body = png.get<std::string>();
             return out;
         }},
        {"/api/bitmap",
         [](Viewer& v, const HttpRequest& r) {
             const long handle = number(r, "b");
             if (handle <= 0) throw std::invalid_argument("no bitmap " + std::to_string(handle));
             return png_reply(v.live_->call(
                 [&] { return json::binary(bytes_of(v.live_->bitmap_png(static_cast<std::uint64_t>(handle)))); }));
         }},
        {"/api/gauge/picture",
         [](Viewer& v, const HttpRequest& r) {
             const long id = number(r, "gauge");
             // Without the upper bound the cast to int could name another gauge: 4294967296 has
             // few enough digits for `number`, and its low 32 bits are 0.
             if (id < 0 || id > std::numeric_limits<int>::max()) throw std::invalid_argument("no gauge " + std::to_string(id));
             const bool night = r.query.count("night") != 0 && r.query.at("night") == "1";
             return png_reply(
                 v.live_->call([&] { return json::binary(bytes_of(v.live_->gauge_png(static_cast<int>(id), night))); }));
         }},
        {"/api/sound",
         [](Viewer& v, const HttpRequest& r) {
             const auto n = static_cast<std::uint64_t>(number(r, "n"));
             // Held until the bytes are copied, so the entry cannot be dropped from the board
             // meanwhile.
             std::lock_guard lock(v.live_->board().mutex);
             auto it = v.live_->board().wavs.find(n);
             if (it == v.live_->board().wavs.end()) return reply(404, "that sound is no longer kept");
             HttpReply out;
             out.content_type = "audio/wav";
             out.body = *it->second;
             return out;
         }},
        {"/api/mouse", nullptr, &LiveSession::mouse},
        {"/api/time", nullptr, &LiveSession::time},
        {"/api/variable", nullptr, &LiveSession::set_variable},
        {"/api/failure", nullptr, &LiveSession::set_failure},
        {"/api/window", nullptr, &LiveSession::set_window},
        {"/api/night", nullptr, &LiveSession::set_night},
        {"/api/gauge/add", nullptr, &LiveSession::add_gauge},
        {"/api/gauge/remove", nullptr, &LiveSession::remove_gauge},
        {"/api/layout/save", nullptr, &LiveSession::save_layout},
        {"/api/layout/reload", nullptr, &LiveSession::reload},
    };
    return table;
}

// The checks run from the cheapest to the dearest, and the body is parsed only after all of them
// have passed. Refusals made here are plain replies; later failures are thrown and turned into
// replies by the catch clauses.
HttpReply Viewer::handle(const HttpRequest& r) {
    // A page of another site that reaches the viewer through a name of its
    // own (DNS rebinding) names that in Host: nothing is served to it.
    const std::string host = header(r, "host");
    if (!host_allowed(host)) return reply(421, "this viewer answers to " + authority_ + " only");

    // Stays null for a path outside the table, which is then treated as a request for a page file.
    const Route* route = nullptr;
    for (const Route& candidate : routes())
        if (r.path == candidate.path) route = &candidate;
    const bool changes = route != nullptr && route->change != nullptr;
    if (changes) {
        if (r.method != "POST") return reply(405, r.path + " takes POST");
        // Any page the user visits can make the browser post here; only
        // the viewer's own page names the viewer as its origin.
        if (header(r, "origin") != "http://" + host) return reply(403, "a request from another site's page is refused");
        // Compares the start only, so "application/json; charset=utf-8" passes. An HTML form
        // cannot send this type, and a script on another site must first ask the server for
        // permission.
        if (header(r, "content-type").rfind("application/json", 0) != 0) return reply(415, "the body must be application/json");
    } else if (r.method != "GET" && r.method != "HEAD") {
        return reply(405, r.path + " takes GET");
    }

    try {
        if (changes) {
            // An empty or malformed body throws here and is answered with 400. A valid value that
            // is not an object is refused next, so the session's actions can look up members by
            // name.
            const json body = json::parse(r.body);
            if (!body.is_object()) throw std::invalid_argument("the body must be a JSON object");
            // Calls the action through its member pointer on the simulation thread, which owns the
            // state these actions change.
            return json_reply(live_->call([&] { return (live_.get()->*(route->change))(body); }));
        }
        if (route != nullptr) return route->read(*this, r);
        // The page itself.
        const std::string path = r.path == "/" ? "/index.html" : r.path;
        auto file = page_files().find(path);
        if (file == page_files().end()) return reply(404, "no such page");
        HttpReply out;
        out.content_type = content_type_of(path);
        out.body = std::string(file->second);
        return out;
    } catch (const json::exception& e) {
        // The specific types must come before std::exception. They stand for a bad request and
        // give 400; whatever else is thrown, such as the runtime_error of a `call` that timed out,
        // gives 500.
        return reply(400, std::string("bad request: ") + e.what());
    } catch (const std::invalid_argument& e) {
        return reply(400, e.what());
    } catch (const std::out_of_range& e) {
        return reply(400, e.what());
    } catch (const std::exception& e) {
        return reply(500, e.what());
    }
}

// The event stream: each event carries what changed since this client's
// last, so a client that reads slowly gets fewer, fresher updates and
// holds up no one.
HttpReply Viewer::stream() {
    HttpReply out;
    out.content_type = "text/event-stream";
    LiveSession* live = live_.get();
    // `stream` returns at once; the loop runs when the server calls this function with its
    // `write`. It keeps a plain pointer, so the session must outlive every open stream.
    out.stream = [live](const std::function<bool(const std::string&)>& write) {
        // Counts the open streams; the destructor takes this one off again on every way out,
        // exceptions included.
        struct Count {
            std::atomic<int>& n;
            explicit Count(std::atomic<int>& c) : n(c) { ++n; }
            ~Count() { --n; }
        } count(live->streams());
        Board& board = live->board();
        // The newest sequence number this client has been sent. Zero marks the first round, which
        // sends the whole current state but no layout event and no sounds.
        std::uint64_t seen = 0;
        // Tells the browser to wait 1000 ms before it reconnects after a lost stream.
        if (!write("retry: 1000\n\n")) return false;
        for (;;) {
            // Filled under the lock and written after it is released, so a slow client does not
            // keep the simulation thread from publishing.
            std::string text;
            {
                std::unique_lock lock(board.mutex);
                // After ten seconds without a change the wait ends with `seq` still equal to
                // `seen`, and a comment line goes out. Browsers ignore it, but the write shows
                // whether the client is still there.
                board.changed.wait_for(lock, std::chrono::seconds(10), [&] { return board.seq > seen || board.stopping; });
                if (board.stopping) return false;
                if (board.seq == seen) {
                    text = ": still here\n\n";
                } else {
                    if (board.layout_seq > seen && seen != 0) text += event("layout", std::to_string(board.layout_seq));
                    // Each gauge that changed: its element count, and each
                    // element's placement that is newer than the client's.
                    std::string scene;
                    // Builds one JSON object by hand, keyed by gauge id. If only element 1 of
                    // gauge 2's three is newer, the result is {"2":{"n":3,"1":...}}; the outer
                    // brace is closed after the loop.
                    for (std::size_t id = 0; id < board.scenes.size(); ++id) {
                        const Board::Scene& s = board.scenes[id];
                        // Relies on a scene's number being raised with every change to its
                        // elements; otherwise a newer element would be skipped here.
                        if (s.seq <= seen) continue;
                        scene += scene.empty() ? "{\"" : ",\"";
                        scene += std::to_string(id) + "\":{\"n\":" + std::to_string(s.elements.size());
                        for (std::size_t i = 0; i < s.elements.size(); ++i) {
                            // An empty placement is left out because the key would have no value
                            // and the JSON would be broken. The count in "n" still includes it.
                            if (s.elements[i].seq <= seen || s.elements[i].placement.empty()) continue;
                            scene += ",\"" + std::to_string(i) + "\":" + s.elements[i].placement;
                        }
                        scene += '}';
                    }
                    if (!scene.empty()) {
                        text += "event: scene\ndata: ";
                        text += scene;
                        text += "}\n\n";
                    }
                    // Sent on every change, whatever it was, since the status has no sequence
                    // number of its own.
                    text += event("status", board.status);
                    if (board.values_seq > seen && !board.values.empty()) text += event("values", board.values);
                    json keys = json::array();
                    for (const Board::Line& l : board.keys)
                        if (l.seq > seen) keys.push_back(l.body);
                    if (!keys.empty()) text += event("keys", keys.dump());
                    json notes = json::array();
                    for (const auto& [seq, n] : board.notes)
                        if (seq > seen) notes.push_back(n);
                    if (!notes.empty()) text += event("notes", notes.dump());
                    // A client that comes late hears only what starts from now on.
                    if (seen != 0)
                        for (const auto& [seq, s] : board.sounds)
                            if (seq > seen) text += event("sound", s.dump());
                    // Taken under the same lock as the reads above, so a change published during
                    // the write has a higher number and goes out in the next round.
                    seen = board.seq;
                }
            }
            if (!write(text)) return false;
        }
    };
    return out;
}

}  // namespace bench::web

namespace bench::web {

// Returns the gauge under a window point, with the point in that gauge's own pixels. The result
// points into `panel.gauges`, so it is valid only while that container is left unchanged.
GaugePoint gauge_at(const InstalledPanel& panel, const PanelWindow& window, double x, double y,
                    render::Compositor& compositor) {
    // Goes backwards because later gauges lie on top of earlier ones.
    for (auto it = panel.gauges.rbegin(); it != panel.gauges.rend(); ++it) {
        // Compares addresses, so `window` must be the very object the gauges point to and not a
        // copy.
        if (it->window != &window) continue;
        const auto [gw, gh] = compositor.gauge_size(*it->instance);
        const double w = it->placement->width > 0 ? it->placement->width : gw;
        // Without a height the gauge keeps its proportions. A 200 by 100 gauge placed 300 wide
        // becomes 150 high, and a point 150 from its left edge is pixel 150 * 200 / 300 = 100.
        const double h = it->placement->height > 0 ? it->placement->height : w * gh / gw;
        const double gx = (x - it->placement->x) * gw / w, gy = (y - it->placement->y) * gh / h;
        // The far edges are excluded, so the casts below give pixels from 0 to one less than the
        // size.
        if (gx < 0 || gy < 0 || gx >= gw || gy >= gh) continue;
        // A gauge laid under others (the panel background) still takes a
        // click that none of those above it has an area for.
        const int px = static_cast<int>(gx), py = static_cast<int>(gy);
        for (std::uint32_t event : {MOUSE_LEFTSINGLE, MOUSE_RIGHTSINGLE})
            if (Host::current().hit(*it->instance, px, py, event)) return {&*it, px, py};
        // A gauge with a tooltip takes the point even where it has no mouse area, so pointing at
        // it can show the text.
        if (Host::current().tooltip(*it->instance)) return {&*it, px, py};
    }
    // No gauge in this window wants the point; the caller gets a default GaugePoint.
    return {};
}

}  // namespace bench::web
