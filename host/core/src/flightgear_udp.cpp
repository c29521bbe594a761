// FlightGear's live stream: its generic protocol sends one sample a
// datagram to the address the bench listens on.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <string_view>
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
    // What has arrived now, none later: the frame never waits. FlightGear
    // sends one line a datagram some 20 times a second; a frame reads at
    // most `datagrams_per_frame` datagrams and hands on the newest
    // `lines_per_frame` lines of them, so a flood costs a bounded time.
    constexpr int datagrams_per_frame = 256;
    constexpr std::size_t lines_per_frame = 16;
    // The newest datagrams whole; of the older ones only their lines are counted.
    std::deque<std::string> datagrams;
    std::uint64_t dropped = 0;
    auto lines_in = [](std::string_view text) {
        return static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n')) + (text.back() != '\n' ? 1 : 0);
    };
    char buffer[LineReader::longest_line + 1];
    for (int i = 0; i < datagrams_per_frame; ++i) {
        ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        if (datagrams.size() == lines_per_frame) {
            dropped += lines_in(datagrams.front());
            datagrams.pop_front();
        }
        datagrams.emplace_back(buffer, static_cast<std::size_t>(n));
    }
    std::deque<std::string_view> newest;
    for (const std::string& text : datagrams) {
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t nl = text.find('\n', start);
            const std::string_view line =
                std::string_view(text).substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            if (newest.size() == lines_per_frame) {
                newest.pop_front();
                ++dropped;
            }
            newest.push_back(line);
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
    }
    for (const std::string_view line : newest) flight.offer_line(std::string(line), bench_time_s);
    if (dropped > 0) flight.dropped(dropped);
}

}  // namespace bench::flightgear
