/*
 * Serves HTTP/1.1 with one reader thread and a short-lived worker thread for each request. The
 * reader, in State::run, polls the listener, the eventfd and the waiting connections, gathers
 * bytes until a request is whole and gives it to a worker. The worker calls the handler, writes
 * the reply or event stream and hands the descriptor back through a queue, after which the reader
 * waits on it again or closes it. Only the reader touches the connection table; the queue, the
 * flags and the counts are shared under one mutex. The constructor opens the port, run() then
 * serves, and stop() makes run() return.
 */
#include "http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace bench::web {

namespace {

using Clock = std::chrono::steady_clock;

const char* reason(int status) {
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Content Too Large";
    case 415: return "Unsupported Media Type";
    case 421: return "Misdirected Request";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// A short answer before the connection is closed, written without waiting:
// whoever is refused gets the reason if the socket takes it at once.
void refuse_now(int fd, int status, const std::string& why) {
    // Content-Length counts the newline added here, so the body is measured after it is appended.
    const std::string text = why + "\n";
    const std::string out = "HTTP/1.1 " + std::to_string(status) + " " + reason(status) +
                            "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + std::to_string(text.size()) +
                            "\r\nConnection: close\r\n\r\n" + text;
    // MSG_DONTWAIT keeps a client that does not read from holding up the reader thread, and
    // MSG_NOSIGNAL turns a write to a closed socket into an error instead of a SIGPIPE that would
    // end the process. The result is ignored because the callers close the connection either way.
    [[maybe_unused]] const ssize_t n = ::send(fd, out.data(), out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

// The value of one hexadecimal digit in either case, or -1, which url_decode takes as a broken
// escape.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// %XX decoded (and '+' as a space in a query); false for a broken escape
// or a NUL, which no name of ours holds.
bool url_decode(const std::string& in, std::string& out, bool plus_is_space) {
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '%') {
            // Both digits must lie inside the string: "%41" has size 3 and passes at i = 0, while
            // "%4" has size 2 and is refused.
            if (i + 2 >= in.size()) return false;
            const int hi = hex_digit(in[i + 1]), lo = hex_digit(in[i + 2]);
            if (hi < 0 || lo < 0) return false;
            // For "%2F" the digits are 2 and 15, giving 47, the slash. The decoded character is
            // not looked at again, so an escaped '%' or '+' stays as it is.
            c = static_cast<char>(hi * 16 + lo);
            i += 2;
        } else if (c == '+' && plus_is_space) {
            c = ' ';
        }
        // Tested after decoding, so that a raw NUL and "%00" are both refused.
        if (c == '\0') return false;
        out += c;
    }
    return true;
}

std::string lower(std::string s) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 have where char is signed.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(const std::string& s) {
    const auto from = s.find_first_not_of(" \t");
    // A value of blanks alone becomes empty; without this return, substr would be called with npos
    // and throw.
    if (from == std::string::npos) return "";
    return s.substr(from, s.find_last_not_of(" \t") - from + 1);
}

// Tests for an HTTP token, the form of a method or a header name. A blank is not part of one, so
// "Host : x" is refused for the space before its colon.
bool is_token(const std::string& s) {
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (!(std::isalnum(c) || std::strchr("!#$%&'*+-.^_`|~", c) != nullptr)) return false;
    return true;
}

}  // namespace

// Reads a request's head, up to and including its blank line, without touching the body: it only
// reports in body_length how many bytes follow, and the caller cuts them out. A refused head comes
// back with a nonzero status and a reason, and what was parsed before the fault may still be in
// it. largest_body is checked here so that an oversized body is refused before it is waited for.
RequestHead parse_request_head(const std::string& text, std::size_t largest_body) {
    RequestHead h;
    auto refuse = [&](int status, std::string why) {
        h.status = status;
        h.why = std::move(why);
        return h;
    };
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        // Lines may end in CR LF or in LF alone, as take_request accepts both forms of the blank
        // line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        at = end + 1;
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    if (lines.empty()) return refuse(400, "an empty request");
    const std::string& first = lines[0];
    // The target is what lies between the first and the last space. With a single space, as in
    // "GET /", both searches find the same one and the line is refused for want of a version.
    const auto s1 = first.find(' '), s2 = first.rfind(' ');
    if (s1 == std::string::npos || s1 == s2) return refuse(400, "a request line is METHOD /PATH HTTP/1.1");
    h.request.method = first.substr(0, s1);
    const std::string target = first.substr(s1 + 1, s2 - s1 - 1);
    const std::string version = first.substr(s2 + 1);
    if (!is_token(h.request.method)) return refuse(400, "a request line is METHOD /PATH HTTP/1.1");
    if (version != "HTTP/1.1" && version != "HTTP/1.0") return refuse(400, "this server speaks HTTP/1.1");
    if (target.empty() || target[0] != '/') return refuse(400, "a request names a path from /");
    const auto question = target.find('?');
    // The target is split at '?' before decoding, so "%3F" in a path stays part of the path.
    // Without a '?', question is npos and substr takes the whole target. A '+' is left alone here,
    // since it means a space only in the query.
    if (!url_decode(target.substr(0, question), h.request.path, false)) return refuse(400, "a broken %-escape in the path");
    if (question != std::string::npos) {
        std::size_t from = question + 1;
        // "a=1&&b" gives a as "1" and b as an empty value, and the empty pair between them is
        // skipped. The last pair sets amp to the target's size, so from ends one past it and the
        // loop stops.
        while (from <= target.size()) {
            std::size_t amp = target.find('&', from);
            if (amp == std::string::npos) amp = target.size();
            const std::string pair = target.substr(from, amp - from);
            if (!pair.empty()) {
                const auto eq = pair.find('=');
                std::string key, value;
                // Key and value are decoded after the split, so "%26" and "%3D" can stand inside a
                // value without ending it.
                if (!url_decode(pair.substr(0, eq), key, true) ||
                    !url_decode(eq == std::string::npos ? "" : pair.substr(eq + 1), value, true))
                    return refuse(400, "a broken %-escape in the query");
                // A key given twice keeps its last value.
                h.request.query[key] = value;
            }
            from = amp + 1;
        }
    }
    std::string content_length;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // An empty line among the headers is no trouble here: index 0 of an empty string reads as
        // NUL, and the missing colon then refuses the line.
        if (line[0] == ' ' || line[0] == '\t') return refuse(400, "a header folded over lines");
        const auto colon = line.find(':');
        if (colon == std::string::npos || !is_token(line.substr(0, colon))) return refuse(400, "a header is NAME: VALUE");
        const std::string name = lower(line.substr(0, colon));
        const std::string value = trim(line.substr(colon + 1));
        // Two differing Host or Content-Length headers would leave it open which site is meant or
        // where the body ends, so they are refused; exact repeats pass. Of other repeated headers
        // the last one counts.
        if ((name == "host" || name == "content-length") && h.request.headers.count(name) != 0 &&
            h.request.headers[name] != value)
            return refuse(400, "two " + name + " headers");
        h.request.headers[name] = value;
    }
    if (h.request.headers.count("host") == 0 && version == "HTTP/1.1") return refuse(400, "an HTTP/1.1 request names its Host");
    // Chunked bodies are not decoded. If one were let through, its bytes would be taken for the
    // next request on the connection.
    if (h.request.headers.count("transfer-encoding") != 0) return refuse(501, "a body is sent with a Content-Length");
    if (auto it = h.request.headers.find("content-length"); it != h.request.headers.end()) {
        const std::string& v = it->second;
        // At most 12 digits keeps stoull from overflowing, and the digit test rules out signs and
        // blanks. The limit is then compared before the value is narrowed to size_t.
        if (v.empty() || v.size() > 12 || v.find_first_not_of("0123456789") != std::string::npos)
            return refuse(400, "Content-Length is a number of bytes");
        const auto n = std::stoull(v);
        if (n > largest_body) return refuse(413, "a body of at most " + std::to_string(largest_body) + " bytes");
        h.body_length = static_cast<std::size_t>(n);
    }
    const std::string connection = lower(h.request.headers.count("connection") ? h.request.headers["connection"] : "");
    // HTTP/1.1 keeps a connection open unless told to close it; HTTP/1.0 closes it unless asked to
    // keep it.
    h.keep_alive = version == "HTTP/1.1" ? connection.find("close") == std::string::npos
                                         : connection.find("keep-alive") != std::string::npos;
    h.expects_continue = lower(h.request.headers.count("expect") ? h.request.headers["expect"] : "") == "100-continue";
    return h;
}

namespace {

// The client's address without its port, so that all connections from one address count together
// in per_client.
std::string peer_of(const sockaddr_storage& a) {
    char text[INET6_ADDRSTRLEN] = "?";
    if (a.ss_family == AF_INET)
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(a).sin_addr, text, sizeof text);
    else if (a.ss_family == AF_INET6)
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(a).sin6_addr, text, sizeof text);
    return text;
}

}  // namespace

// Held by a shared_ptr because each detached worker keeps a reference: a worker that is still
// writing when the HttpServer is destroyed goes on using a live mutex and limits. The handler,
// limits and headers are set in the constructor before any worker exists, and are read without the
// lock.
struct HttpServer::State : std::enable_shared_from_this<HttpServer::State> {
    Handler handler;
    HttpServerLimits limits;
    std::vector<std::pair<std::string, std::string>> headers;
    int listener = -1;
    int wake = -1;  // an eventfd: stop, or a connection handed back
    std::uint16_t port = 0;
    Clock::time_point listen_paused_until{};

    // Also closes what was opened when the HttpServer constructor throws partway, since state_ is
    // already built by then.
    ~State() {
        if (listener >= 0) ::close(listener);
        if (wake >= 0) ::close(wake);
    }

    // What the reader thread keeps of each connection it holds.
    struct Connection {
        std::string peer;
        std::string in;            // bytes read and not yet taken as a request
        // While this is set the reader neither polls the descriptor nor writes to it or closes it,
        // so the worker has the socket to itself.
        bool answering = false;    // a worker has it
        bool reading = false;      // part of a request is in
        bool continued = false;    // "100 Continue" sent for this request
        Clock::time_point since;   // the request's first byte, or the idle wait's start
        Clock::time_point last;    // the last byte read
    };

    std::mutex mutex;
    std::condition_variable workers_done;
    // These flags, the two counts and handed_back are guarded by the mutex. Here reading means
    // that run() is still there to take descriptors back, unlike the field of that name in
    // Connection.
    bool stopping = false, reading = false;
    // An open event stream counts in both: it keeps its worker for as long as it lasts, so it also
    // takes one of the places for requests being answered.
    std::size_t answering = 0, streams = 0;
    std::deque<std::pair<int, bool>> handed_back;  // fd, and whether it stays open
    // The reader thread's own.
    std::map<int, Connection> connections;
    // How many connections each address has open; accept_all adds to it and forget takes away, so
    // a connection must leave the table through forget while the reader runs.
    std::map<std::string, std::size_t> per_client;

    void wake_up() {
        const std::uint64_t one = 1;
        // Several wake-ups before the next read add up in the eventfd's counter and are seen as
        // one, which is why take_back empties the whole queue.
        [[maybe_unused]] const ssize_t n = ::write(wake, &one, sizeof one);
    }
    void forget(int fd) {
        auto it = connections.find(fd);
        if (it == connections.end()) return;
        // The count is lowered before the entry is erased, because the address is read from that
        // entry. An address with no connections left is removed, so the map does not keep every
        // client ever seen.
        if (--per_client[it->second.peer] == 0) per_client.erase(it->second.peer);
        connections.erase(it);
        ::close(fd);
    }
    // A worker is done with fd: the reader takes it back, or the worker
    // closes it when the reader has gone.
    void hand_back(int fd, bool keep) {
        std::lock_guard lock(mutex);
        // Checked under the same lock with which run() clears the flag, so a descriptor is either
        // queued while someone will still empty the queue, or closed here.
        if (!reading) {
            ::close(fd);
            return;
        }
        handed_back.emplace_back(fd, keep);
        wake_up();
    }

    // Sends everything or returns false. The socket does not block, so poll waits for room before
    // each send; limits.write bounds each such wait, not the whole transfer.
    bool write_all(int fd, const char* data, std::size_t size) const {
        while (size > 0) {
            pollfd p{fd, POLLOUT, 0};
            const int ready = ::poll(&p, 1, static_cast<int>(limits.write.count()));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return false;
            const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            if (n <= 0) return false;
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }
    // Leaves the head unfinished: the caller adds Content-Length or Transfer-Encoding, which tells
    // the client where the body ends, and then the blank line.
    std::string head_of(int status, const std::string& content_type, bool keep_alive) const {
        std::string out = "HTTP/1.1 " + std::to_string(status) + " " + reason(status) + "\r\nContent-Type: " + content_type + "\r\n";
        for (const auto& [name, value] : headers) out += name + ": " + value + "\r\n";
        out += keep_alive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
        return out;
    }

    // Runs on a worker thread and gives fd back exactly once on each path: at the end of a stream,
    // or after an ordinary reply. A std::exception from the handler becomes a 500 with its message
    // as the body.
    void answer(int fd, HttpRequest request, bool keep_alive) {
        HttpReply reply;
        try {
            reply = handler(request);
        } catch (const std::exception& e) {
            reply = {};
            reply.status = 500;
            reply.body = std::string(e.what()) + "\n";
        }
        if (reply.stream) {
            bool room = false;
            {
                std::lock_guard lock(mutex);
                if (streams < limits.streams) {
                    ++streams;
                    room = true;
                }
            }
            if (!room) {
                // Clearing the reply also clears its stream function, and the 503 is then sent as
                // an ordinary reply below.
                reply = {};
                reply.status = 503;
                reply.body = "too many event streams are open\n";
            } else {
                std::string head = head_of(reply.status, reply.content_type, false) + "Transfer-Encoding: chunked\r\n\r\n";
                if (write_all(fd, head.data(), head.size())) {
                    reply.stream([&](const std::string& text) {
                        // A chunk of length zero marks the end of a chunked body, so empty text
                        // must not be sent as one.
                        if (text.empty()) return true;
                        char size[32];
                        // The chunk size is written in hexadecimal: 26 bytes of text go out after
                        // "1a".
                        const int n = std::snprintf(size, sizeof size, "%zx\r\n", text.size());
                        const std::string chunk = std::string(size, static_cast<std::size_t>(n)) + text + "\r\n";
                        return write_all(fd, chunk.data(), chunk.size());
                    });
                    write_all(fd, "0\r\n\r\n", 5);
                }
                {
                    std::lock_guard lock(mutex);
                    --streams;
                }
                // A stream's connection is not kept for another request; its head already
                // announced the close.
                hand_back(fd, false);
                return;
            }
        }
        std::string out = head_of(reply.status, reply.content_type, keep_alive) +
                          "Content-Length: " + std::to_string(reply.body.size()) + "\r\n\r\n";
        // A HEAD request gets the Content-Length its body would have, but no body.
        if (request.method != "HEAD") out += reply.body;
        const bool written = write_all(fd, out.data(), out.size());
        // After a failed write the client may hold part of a reply, so the connection cannot carry
        // another one.
        hand_back(fd, written && keep_alive);
    }

    // Called by the reader once the head and the whole body are in c.in. Bytes beyond them belong
    // to the client's next request and stay: with a head of 60 bytes, a body of 5 and 80 bytes
    // read, 15 remain for take_back to look at later.
    void dispatch(int fd, Connection& c, std::size_t head_size, const RequestHead& head) {
        HttpRequest request = head.request;
        request.body = c.in.substr(head_size, head.body_length);
        c.in.erase(0, head_size + head.body_length);
        c.reading = false;
        c.continued = false;
        {
            std::lock_guard lock(mutex);
            if (answering >= limits.answering) {
                refuse_now(fd, 503, "too many requests at once");
                // After this c refers to an erased entry and must not be used, here or in the
                // callers.
                forget(fd);
                return;
            }
            ++answering;
        }
        c.answering = true;
        // The lambda holds the State through self. The count is lowered only after answer has
        // given the descriptor back, so a count of zero in run() means that no worker still has
        // one.
        std::thread([self = shared_from_this(), fd, request = std::move(request), keep = head.keep_alive]() mutable {
            self->answer(fd, std::move(request), keep);
            std::lock_guard lock(self->mutex);
            --self->answering;
            self->workers_done.notify_all();
        }).detach();
    }

    // Takes a whole request out of what the connection has sent, if there
    // is one; a bad one is refused and its connection closed.
    void take_request(int fd) {
        Connection& c = connections.at(fd);
        if (c.answering || c.in.empty()) return;
        std::size_t end = c.in.find("\r\n\r\n");
        // "GET / HTTP/1.0" with CR LF CR LF behind it has its end at 14 and a head of 18 bytes. A
        // size of 0 stands for a blank line that has not come yet.
        std::size_t head_size = end == std::string::npos ? 0 : end + 4;
        if (end == std::string::npos) {
            end = c.in.find("\n\n");
            head_size = end == std::string::npos ? 0 : end + 2;
        }
        if (head_size == 0) {
            // Without its blank line a head could grow for ever, so it is refused as soon as the
            // bytes read pass the limit.
            if (c.in.size() > limits.largest_head) {
                refuse_now(fd, 431, "a request head of at most " + std::to_string(limits.largest_head) + " bytes");
                forget(fd);
            }
            return;
        }
        if (head_size > limits.largest_head) {
            refuse_now(fd, 431, "a request head of at most " + std::to_string(limits.largest_head) + " bytes");
            forget(fd);
            return;
        }
        const RequestHead head = parse_request_head(c.in.substr(0, head_size), limits.largest_body);
        if (head.status != 0) {
            refuse_now(fd, head.status, head.why);
            forget(fd);
            return;
        }
        if (c.in.size() < head_size + head.body_length) {
            // The head is parsed again each time more of the body arrives; continued keeps the
            // go-ahead from being sent more than once for a request.
            if (head.expects_continue && !c.continued) {
                c.continued = true;
                const char go_on[] = "HTTP/1.1 100 Continue\r\n\r\n";
                [[maybe_unused]] const ssize_t n = ::send(fd, go_on, sizeof go_on - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            }
            return;
        }
        dispatch(fd, c, head_size, head);
    }

    void accept_all() {
        for (;;) {
            sockaddr_storage from{};
            socklen_t size = sizeof from;
            const int fd = ::accept4(listener, reinterpret_cast<sockaddr*>(&from), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                // Out of descriptors: the connection idle longest makes
                // room, or the rest wait in the backlog a moment.
                if ((errno == EMFILE || errno == ENFILE) && make_room()) continue;
                // poll would report the waiting client again at once, so the listener is left out
                // for 100 ms rather than letting the loop spin on an error that lasts.
                if (errno != EAGAIN && errno != EWOULDBLOCK) listen_paused_until = Clock::now() + std::chrono::milliseconds(100);
                return;
            }
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            const std::string peer = peer_of(from);
            // Checked before the overall limit, so that a client over its own share does not push
            // out somebody else's connection.
            if (per_client[peer] >= limits.per_client) {
                refuse_now(fd, 503, "too many connections from this address");
                ::close(fd);
                continue;
            }
            if (connections.size() >= limits.connections && !make_room()) {
                refuse_now(fd, 503, "too many connections");
                ::close(fd);
                continue;
            }
            ++per_client[peer];
            const auto now = Clock::now();
            connections[fd] = Connection{peer, {}, false, false, false, now, now};
        }
    }

    // Closes the connection that has waited longest with no request in it.
    bool make_room() {
        // A connection partway through sending a request can be chosen too, by the time of that
        // request's first byte. Those with a worker are passed over, as closing them would take
        // the descriptor from under it.
        int oldest = -1;
        Clock::time_point since = Clock::time_point::max();
        for (const auto& [fd, c] : connections)
            if (!c.answering && c.since < since) {
                since = c.since;
                oldest = fd;
            }
        if (oldest < 0) return false;
        forget(oldest);
        return true;
    }

    void read_from(int fd) {
        Connection& c = connections.at(fd);
        char buffer[16 * 1024];
        for (;;) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                const auto now = Clock::now();
                if (!c.reading) {
                    c.reading = true;
                    c.since = now;
                }
                c.last = now;
                c.in.append(buffer, static_cast<std::size_t>(n));
                // Bounds what one connection may buffer. Past this size the head is either whole
                // with all of its body, or too large, so take_request will dispatch or refuse it.
                if (c.in.size() > limits.largest_head + limits.largest_body) break;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            forget(fd);  // the client closed, or the connection broke
            return;
        }
        take_request(fd);
    }

    void drop_late(Clock::time_point now) {
        // Gathered first and closed afterwards, because forget erases from the map this loop
        // walks.
        std::vector<int> late;
        for (const auto& [fd, c] : connections) {
            if (c.answering) continue;
            // A request under way must be whole within request_deadline of its first byte and may
            // not fall silent for longer than pause; sending one byte now and then does not extend
            // the deadline. A connection with nothing begun has only the idle limit and is closed
            // without a reply.
            if (c.reading ? now - c.since > limits.request_deadline || now - c.last > limits.pause : now - c.since > limits.idle)
                late.push_back(fd);
        }
        for (int fd : late) {
            if (connections.at(fd).reading) refuse_now(fd, 408, "the request did not come whole in time");
            forget(fd);
        }
    }

    void take_back() {
        std::deque<std::pair<int, bool>> back;
        {
            std::lock_guard lock(mutex);
            // The queue is swapped out so that workers do not wait for the lock while requests are
            // taken and connections closed.
            back.swap(handed_back);
        }
        for (const auto& [fd, keep] : back) {
            auto it = connections.find(fd);
            if (it == connections.end()) {
                ::close(fd);
                continue;
            }
            if (!keep) {
                forget(fd);
                continue;
            }
            it->second.answering = false;
            it->second.since = it->second.last = Clock::now();
            // A request the client sent behind the last one.
            if (!it->second.in.empty()) {
                // Set by hand because no new bytes may arrive to set it; the rest of this request
                // then falls under the request deadline instead of the idle limit.
                it->second.reading = true;
                take_request(fd);
            }
        }
    }

    void run() {
        {
            std::lock_guard lock(mutex);
            reading = true;
        }
        std::vector<pollfd> fds;
        std::vector<int> owners;
        for (;;) {
            {
                std::lock_guard lock(mutex);
                if (stopping) break;
            }
            fds.clear();
            owners.clear();
            fds.push_back({wake, POLLIN, 0});
            // poll ignores a negative descriptor, so a paused listener keeps its place at index 0
            // + 1 and the connections still begin at index 2.
            fds.push_back({Clock::now() < listen_paused_until ? -1 : listener, POLLIN, 0});
            for (const auto& [fd, c] : connections)
                if (!c.answering) {
                    fds.push_back({fd, POLLIN, 0});
                    owners.push_back(fd);
                }
            // The timeout lets drop_late run and a paused listener come back when nothing else
            // happens.
            const int ready = ::poll(fds.data(), fds.size(), 100);
            if (ready < 0 && errno != EINTR) break;
            if (fds[0].revents != 0) {
                std::uint64_t count = 0;
                // The counter is reset before the queue is emptied. The other way round, a
                // descriptor handed back in between would have its wake-up erased and lie in the
                // queue until the next one.
                [[maybe_unused]] const ssize_t n = ::read(wake, &count, sizeof count);
                take_back();
            }
            for (std::size_t i = 2; i < fds.size(); ++i)
                if (fds[i].revents != 0 && connections.count(owners[i - 2]) != 0) read_from(owners[i - 2]);
            // New connections are accepted after the reads because accept may reuse a descriptor
            // number closed in this pass, and the old poll result would then be taken for the new
            // connection's.
            if (fds[1].revents != 0) accept_all();
            drop_late(Clock::now());
        }
        // Answers under way end by themselves (the viewer ends its streams
        // first); what they hand back after this they close themselves.
        std::unique_lock lock(mutex);
        // From here on workers close their own descriptors. Those already queued are still marked
        // as answering in the table, so the two loops below close different ones.
        reading = false;
        for (const auto& [fd, c] : connections)
            if (!c.answering) ::close(fd);
        for (const auto& [fd, keep] : handed_back) ::close(fd);
        handed_back.clear();
        connections.clear();
        // The wait is bounded; a worker that outlasts it still holds the State and finishes on its
        // own.
        workers_done.wait_for(lock, limits.write + std::chrono::seconds(2), [&] { return answering == 0; });
    }
};

HttpServer::HttpServer(const std::string& address, std::uint16_t port, Handler handler, HttpServerLimits limits)
    : state_(std::make_shared<State>()) {
    State& s = *state_;
    s.handler = std::move(handler);
    s.limits = limits;
    s.headers = {{"Cache-Control", "no-store"},
                 {"X-Content-Type-Options", "nosniff"},
                 // No other site may frame the viewer and steer a user's clicks.
                 {"X-Frame-Options", "DENY"},
                 {"Content-Security-Policy",
                  "default-src 'self'; img-src 'self' data:; media-src 'self' blob:; frame-ancestors 'none'"}};
    // A colon occurs in IPv6 addresses but not in IPv4 ones, so it decides the family.
    const bool six = address.find(':') != std::string::npos;
    sockaddr_storage at{};
    socklen_t at_size = 0;
    if (six) {
        auto& a = reinterpret_cast<sockaddr_in6&>(at);
        a.sin6_family = AF_INET6;
        a.sin6_port = htons(port);
        if (::inet_pton(AF_INET6, address.c_str(), &a.sin6_addr) != 1) throw std::runtime_error(address + " is not an IPv6 address");
        at_size = sizeof a;
    } else {
        auto& a = reinterpret_cast<sockaddr_in&>(at);
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        // inet_pton reads only numeric addresses, so the one host name accepted is translated
        // here.
        const std::string name = address == "localhost" ? "127.0.0.1" : address;
        if (::inet_pton(AF_INET, name.c_str(), &a.sin_addr) != 1) throw std::runtime_error(address + " is not an IPv4 address");
        at_size = sizeof a;
    }
    const std::string where = (six ? "[" + address + "]" : address) + ":" + std::to_string(port);
    s.listener = ::socket(six ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s.listener < 0) throw std::runtime_error("cannot listen on " + where + ": " + std::strerror(errno));
    // SO_REUSEADDR lets a restarted viewer take its port while the last
    // one's connections linger; it never lets two servers share a port
    // (SO_REUSEPORT would, and it is left off).
    const int one = 1;
    ::setsockopt(s.listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Keeps the IPv6 listener to IPv6 clients, whatever the system's default is.
    if (six) ::setsockopt(s.listener, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
    if (::bind(s.listener, reinterpret_cast<sockaddr*>(&at), at_size) != 0 || ::listen(s.listener, 512) != 0) {
        // Saved at once, since building the message could change errno.
        const int error = errno;
        throw std::runtime_error("cannot listen on " + where + ": " +
                                 (error == EADDRINUSE ? std::string("the port is in use") : std::strerror(error)));
    }
    sockaddr_storage bound{};
    socklen_t bound_size = sizeof bound;
    ::getsockname(s.listener, reinterpret_cast<sockaddr*>(&bound), &bound_size);
    // Read back from the socket because port 0 asks the system to choose one; port() then reports
    // the real number.
    s.port = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port
                                               : reinterpret_cast<sockaddr_in&>(bound).sin_port);
    s.wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (s.wake < 0) throw std::runtime_error(std::string("cannot serve: ") + std::strerror(errno));
    // As many connections as the process may open descriptors, less a
    // margin for the modules, the gauge runner and the files being saved.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0) {
        if (files.rlim_cur < files.rlim_max && files.rlim_cur < 8192) {
            files.rlim_cur = std::min<rlim_t>(files.rlim_max, 8192);
            ::setrlimit(RLIMIT_NOFILE, &files);
        }
        // With a limit of 1024 that cannot be raised, at most 896 connections are held; raised to
        // 8192, at most 8064. A smaller limit given by the caller stands, and at 256 descriptors
        // or fewer it is left unchanged.
        if (files.rlim_cur > 256) s.limits.connections = std::min<std::size_t>(s.limits.connections, files.rlim_cur - 128);
    }
}

// The state goes with the last worker that still holds it.
HttpServer::~HttpServer() { stop(); }

std::uint16_t HttpServer::port() const { return state_->port; }

void HttpServer::run() { state_->run(); }

// May be called from another thread and more than once. The wake-up ends a poll in progress, so
// run() sees the flag without waiting for its timeout; the flag stays set, so a later run()
// returns without serving.
void HttpServer::stop() {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    state_->wake_up();
}

}  // namespace bench::web
