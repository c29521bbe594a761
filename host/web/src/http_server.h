// The viewer's HTTP/1.1 server. One thread reads every connection's
// requests at once, so that clients that send slowly, or never finish a
// request, cost a file descriptor each and hold up nobody: each request
// must arrive whole within its deadline, and a client may hold only so
// many connections. A request read whole is answered on a thread of its
// own; an event stream keeps its thread while it lasts.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "bench/web/viewer.h"

namespace bench::web {

struct HttpServerLimits {
    // From a request's first byte to its body's last.
    std::chrono::milliseconds request_deadline{3000};
    // The longest pause within a request (one that sends a byte every
    // second and a half is dropped).
    std::chrono::milliseconds pause{1000};
    // A kept-alive connection with no request in it is closed after this.
    std::chrono::milliseconds idle{5000};
    // A client that does not take what it is sent within this long.
    std::chrono::milliseconds write{5000};
    std::size_t largest_head = 16 * 1024;
    std::size_t largest_body = 1 << 20;
    // Connections at once from one address, and from everyone; past the
    // latter the connection idle longest makes room.
    std::size_t per_client = 512;
    std::size_t connections = 2048;
    // Requests being answered at once, and event streams open at once.
    std::size_t answering = 64;
    std::size_t streams = 64;
};

// A request head (its lines up to the blank one) as the server reads it:
// `status` is non-zero, with the reason, when it is refused.
struct RequestHead {
    int status = 0;
    std::string why;
    HttpRequest request;  // without its body
    std::size_t body_length = 0;
    bool keep_alive = true;
    bool expects_continue = false;
};
RequestHead parse_request_head(const std::string& head, std::size_t largest_body);

class HttpServer {
public:
    using Handler = std::function<HttpReply(const HttpRequest&)>;
    // Binds the address (IPv4, or IPv6 when it holds a colon) and port (0:
    // any free one). A port another server holds is an error: no second
    // server shares it.
    HttpServer(const std::string& address, std::uint16_t port, Handler handler, HttpServerLimits limits = {});
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    std::uint16_t port() const;
    // Serves until stop() is called (from any thread); then waits a while
    // for the answers under way.
    void run();
    void stop();

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace bench::web
