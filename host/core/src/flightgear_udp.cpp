// FlightGear's live stream: its generic protocol sends one sample a
// datagram to the address the bench listens on.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "bench/flightgear.h"

namespace bench::flightgear {

namespace {

// "5510", ":5510" or "127.0.0.1:5510"; without an address, loopback.
sockaddr_in parse_address(const std::string& text, std::string& where) {
    std::string host = "127.0.0.1";
    std::string port = text;
    // Splits at the last colon. With ":5510" the colon is at position 0, so the loopback default
    // stays.
    if (auto colon = text.rfind(':'); colon != std::string::npos) {
        if (colon > 0) host = text.substr(0, colon);
        port = text.substr(colon + 1);
    }
    char* end = nullptr;
    long p = std::strtol(port.c_str(), &end, 10);
    // An empty port needs its own test, since strtol would stop at once with *end already '\0'. A
    // number too large for long comes back as LONG_MAX and fails the upper bound.
    if (port.empty() || *end != '\0' || p < 1 || p > 65535)
        throw std::runtime_error("--flightgear: \"" + text + "\" is not [ADDR:]PORT (a port from 1 to 65535)");
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(p));
    if (inet_pton(AF_INET, host.c_str(), &a.sin_addr) != 1)
        throw std::runtime_error("--flightgear: \"" + host + "\" is not an IPv4 address");
    where = host + ":" + std::to_string(p);
    return a;
}

}  // namespace

UdpReceiver::UdpReceiver(const std::string& address_port) {
    sockaddr_in a = parse_address(address_port, where_);
    loopback_ = (ntohl(a.sin_addr.s_addr) >> 24) == 127;
    // Non-blocking, so that poll() returns at once when no datagram waits.
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) throw std::runtime_error("--flightgear: socket: " + std::string(std::strerror(errno)));
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        // close() may change errno, so the bind error is saved first. The socket is closed by hand
        // because a destructor does not run for a constructor that throws.
        int e = errno;
        ::close(fd_);
        fd_ = -1;
        throw std::runtime_error("--flightgear: cannot listen on " + where_ + ": " + std::strerror(e));
    }
}

UdpReceiver::~UdpReceiver() {
    if (fd_ >= 0) ::close(fd_);
}

void UdpReceiver::poll(ExternalFlight& flight, double bench_time_s) {
    // Every datagram waiting now, none later: the frame never waits.
    char buffer[4096];
    // The limit bounds one frame's work when datagrams arrive as fast as they are read; the rest
    // wait for the next poll.
    for (int i = 0; i < 256; ++i) {
        ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        std::string text(buffer, static_cast<std::size_t>(n));
        std::size_t start = 0;
        // A datagram may hold several lines, and the last needs no newline.
        while (start < text.size()) {
            std::size_t nl = text.find('\n', start);
            std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            flight.offer_line(line, bench_time_s);
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
    }
}

}  // namespace bench::flightgear
