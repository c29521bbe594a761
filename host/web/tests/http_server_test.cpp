// The viewer's HTTP server on real sockets: what a bad request gets, and
// that clients which hold connections, send slowly or never finish a
// request hold up nobody else.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../src/http_server.h"

namespace {

using bench::web::HttpReply;
using bench::web::HttpRequest;
using bench::web::HttpServer;
using bench::web::HttpServerLimits;

int connect_to(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void send_text(int fd, const std::string& text) { ::send(fd, text.data(), text.size(), MSG_NOSIGNAL); }

// What the server sends until it closes, or until `enough` says it is
// whole, or `wait` passes with nothing new (a safety net: no test here
// measures time).
std::string receive(int fd, const std::function<bool(const std::string&)>& enough = nullptr,
                    std::chrono::milliseconds wait = std::chrono::seconds(10)) {
    std::string in;
    char buffer[4096];
    for (;;) {
        if (enough && enough(in)) return in;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return in;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return in;
        in.append(buffer, static_cast<std::size_t>(n));
    }
}

int status_of(const std::string& reply) {
    if (reply.rfind("HTTP/1.1 ", 0) != 0 || reply.size() < 12) return 0;
    return std::stoi(reply.substr(9, 3));
}

// One whole reply (head and Content-Length body) at the front of `in`.
bool whole_reply(const std::string& in) {
    const auto end = in.find("\r\n\r\n");
    if (end == std::string::npos) return false;
    const auto at = in.find("Content-Length: ");
    if (at == std::string::npos || at > end) return true;
    return in.size() >= end + 4 + std::stoul(in.substr(at + 16));
}

class HttpServerTest : public ::testing::Test {
protected:
    void start(HttpServerLimits limits = {}) {
        server = std::make_unique<HttpServer>("127.0.0.1", 0, [](const HttpRequest& r) {
            HttpReply out;
            out.body = r.method + " " + r.path + " q=" + (r.query.count("q") ? r.query.at("q") : "") + " body=" + r.body;
            return out;
        }, limits);
        thread = std::thread([this] { server->run(); });
    }
    void TearDown() override {
        if (server) server->stop();
        if (thread.joinable()) thread.join();
        for (int fd : held) ::close(fd);
    }
    std::string ask(const std::string& request) {
        const int fd = connect_to(server->port());
        send_text(fd, request);
        std::string reply = receive(fd, whole_reply);
        ::close(fd);
        return reply;
    }
    std::unique_ptr<HttpServer> server;
    std::thread thread;
    std::vector<int> held;
};

TEST_F(HttpServerTest, BadRequestsAreRefusedWithTheirReason) {
    HttpServerLimits limits;
    limits.largest_head = 2048;
    limits.largest_body = 100;
    start(limits);
    const struct {
        std::string request;
        int status;
        const char* shows;
    } cases[] = {
        {"GET /a%20b?q=x%2By+z HTTP/1.1\r\nHost: h\r\n\r\n", 200, "GET /a b q=x+y z body="},
        {"POST /p HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\n\r\nhello", 200, "POST /p q= body=hello"},
        {"GET /p HTTP/1.1\nHost: h\n\n", 200, "GET /p"},  // bare line feeds, as some tools send
        {"GET /p HTTP/1.1\r\n\r\n", 400, "Host"},
        {"GET /p HTTP/2.0\r\nHost: h\r\n\r\n", 400, "HTTP/1.1"},
        {"GET p HTTP/1.1\r\nHost: h\r\n\r\n", 400, "/"},
        {"GET /a%2 HTTP/1.1\r\nHost: h\r\n\r\n", 400, "escape"},
        {"GET /a%00 HTTP/1.1\r\nHost: h\r\n\r\n", 400, "escape"},
        {"GET /p HTTP/1.1\r\nHost: h\r\n folded\r\n\r\n", 400, "folded"},
        {"GET /p HTTP/1.1\r\nHost: h\r\nHost: evil\r\n\r\n", 400, "two host"},
        {"POST /p HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", 501, "Content-Length"},
        {"POST /p HTTP/1.1\r\nHost: h\r\nContent-Length: 101\r\n\r\n", 413, "100 bytes"},
        {"POST /p HTTP/1.1\r\nHost: h\r\nContent-Length: -1\r\n\r\n", 400, "Content-Length"},
        {"POST /p HTTP/1.1\r\nHost: h\r\nContent-Length: 99999999999999999999\r\n\r\n", 400, "Content-Length"},
        {"GET /p HTTP/1.1\r\nHost: h\r\nX: " + std::string(3000, 'x') + "\r\n\r\n", 431, "2048"},
        {"GET /" + std::string(3000, 'x'), 431, "2048"},
    };
    for (const auto& c : cases) {
        const std::string reply = ask(c.request);
        EXPECT_EQ(status_of(reply), c.status) << c.request.substr(0, 80) << "\n" << reply.substr(0, 200);
        EXPECT_NE(reply.find(c.shows), std::string::npos) << c.request.substr(0, 80) << "\n" << reply.substr(0, 300);
    }
}

TEST_F(HttpServerTest, AConnectionCarriesRequestsOneAfterAnother) {
    start();
    const int fd = connect_to(server->port());
    held.push_back(fd);
    // Two sent at once, then a third after the first two are answered.
    send_text(fd, "GET /one HTTP/1.1\r\nHost: h\r\n\r\nGET /two HTTP/1.1\r\nHost: h\r\n\r\n");
    const std::string both = receive(fd, [](const std::string& in) {
        return in.find("GET /one") != std::string::npos && in.find("GET /two") != std::string::npos;
    });
    EXPECT_LT(both.find("GET /one"), both.find("GET /two")) << both;
    send_text(fd, "GET /three HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
    const std::string last = receive(fd);
    EXPECT_NE(last.find("GET /three"), std::string::npos) << last;
    EXPECT_NE(last.find("Connection: close"), std::string::npos) << last;
}

// A second viewer on a port the first holds fails, rather than both
// answering in turn.
TEST_F(HttpServerTest, APortInUseIsRefused) {
    start();
    try {
        HttpServer second("127.0.0.1", server->port(), [](const HttpRequest&) { return HttpReply{}; });
        ADD_FAILURE() << "a second server took port " << server->port();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("in use"), std::string::npos) << e.what();
    }
}

// Hundreds of connections that each drip a request and never finish it
// (within the pause allowed), and as many that sent nothing: a normal
// request is answered all the same. Before, past 128 connections every
// other client waited for them.
TEST_F(HttpServerTest, ClientsThatHoldConnectionsHoldUpNobody) {
    HttpServerLimits limits;
    limits.request_deadline = std::chrono::minutes(5);
    limits.idle = std::chrono::minutes(5);
    start(limits);
    for (int i = 0; i < 300; ++i) {
        const int fd = connect_to(server->port());
        ASSERT_GE(fd, 0);
        held.push_back(fd);
        if (i % 2 == 0) send_text(fd, "GET /slow HTTP/1.1\r\nHost: h\r\nX-Drip: ");
    }
    const std::string reply = ask("GET /normal HTTP/1.1\r\nHost: h\r\n\r\n");
    EXPECT_EQ(status_of(reply), 200) << reply;
    EXPECT_NE(reply.find("GET /normal"), std::string::npos);
}

// A request must come whole within its deadline however steadily it is
// sent, and one client may hold only so many connections.
TEST_F(HttpServerTest, ARequestHasADeadlineAndAClientALimit) {
    HttpServerLimits limits;
    limits.request_deadline = std::chrono::milliseconds(600);
    limits.per_client = 4;
    start(limits);
    const int drip = connect_to(server->port());
    held.push_back(drip);
    std::string reply;
    const std::string request = "GET /slow HTTP/1.1\r\nHost: h\r\n\r\n";
    for (std::size_t i = 0; i < request.size() && reply.empty(); ++i) {
        send_text(drip, request.substr(i, 1));
        reply = receive(drip, nullptr, std::chrono::milliseconds(200));
    }
    EXPECT_EQ(status_of(reply), 408) << reply;

    for (int i = 0; i < 4; ++i) held.push_back(connect_to(server->port()));
    const int one_too_many = connect_to(server->port());
    held.push_back(one_too_many);
    const std::string refused = receive(one_too_many);
    EXPECT_EQ(status_of(refused), 503) << refused;
    EXPECT_NE(refused.find("too many connections from this address"), std::string::npos) << refused;
}

}  // namespace
