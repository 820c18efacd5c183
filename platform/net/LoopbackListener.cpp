#include "platform/net/LoopbackListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>
#include <vector>

namespace qv::net {

namespace {

[[noreturn]] void fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

using Clock = std::chrono::steady_clock;
// After the answer, what the peer still sends is read away for this long before closing, so
// that unread request bytes don't turn the close into a reset that loses the answer.
constexpr auto kLinger = std::chrono::seconds(1);

struct Connection {
    explicit Connection(int fd) : fd(fd) {}
    int fd;
    enum class State { receiving, sending, draining } state = State::receiving;
    std::string answer;
    std::size_t sent = 0;
    Clock::time_point drainUntil{};
};

}  // namespace

LoopbackListener::LoopbackListener(Responder responder) : responder_(std::move(responder)) {
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket_ < 0) fail("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket_, SOMAXCONN) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        const int error = errno;
        ::close(socket_);
        errno = error;
        fail("listen on the loopback address");
    }
    port_ = ntohs(address.sin_port);
    wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake_ < 0) {
        const int error = errno;
        ::close(socket_);
        errno = error;
        fail("eventfd");
    }
    thread_ = std::thread([this] { serve(); });
}

LoopbackListener::~LoopbackListener() {
    stop();
}

void LoopbackListener::stop() {
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto n = ::write(wake_, &one, sizeof one);
        thread_.join();
    }
    if (socket_ >= 0) ::close(socket_), socket_ = -1;
    if (wake_ >= 0) ::close(wake_), wake_ = -1;
}

void LoopbackListener::serve() {
    std::vector<Connection> connections;
    std::vector<pollfd> polled;
    while (true) {
        polled.assign({{wake_, POLLIN, 0}, {socket_, POLLIN, 0}});
        int timeout = -1;
        const auto now = Clock::now();
        for (const Connection& c : connections) {
            polled.push_back(
                {c.fd, short(c.state == Connection::State::sending ? POLLOUT : POLLIN), 0});
            if (c.state == Connection::State::draining) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(c.drainUntil - now);
                const int ms = int(std::max<std::int64_t>(0, left.count()));
                timeout = timeout < 0 ? ms : std::min(timeout, ms);
            }
        }
        if (::poll(polled.data(), polled.size(), timeout) < 0 && errno != EINTR) break;
        if (polled[0].revents) break;

        if (polled[1].revents & POLLIN) {
            while (true) {
                const int fd = ::accept4(socket_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (fd < 0) break;
                connections.emplace_back(fd);
            }
        }

        // The connections polled this round are the first polled.size() - 2 of the list; those
        // accepted just now follow them and wait for the next round.
        const std::size_t count = polled.size() - 2;
        std::vector<bool> finished(connections.size(), false);
        for (std::size_t i = 0; i < count; ++i) {
            Connection& c = connections[i];
            const short events = polled[i + 2].revents;
            if (c.state == Connection::State::receiving && events) {
                char buffer[maxReceive];
                const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
                if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
                c.answer = responder_(std::string_view(buffer, n > 0 ? std::size_t(n) : 0));
                c.state = Connection::State::sending;
            }
            if (c.state == Connection::State::sending) {
                const ssize_t n =
                    ::send(c.fd, c.answer.data() + c.sent, c.answer.size() - c.sent, MSG_NOSIGNAL);
                if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
                if (n < 0) {
                    finished[i] = true;
                    continue;
                }
                c.sent += std::size_t(n);
                if (c.sent < c.answer.size()) continue;
                ::shutdown(c.fd, SHUT_WR);
                c.state = Connection::State::draining;
                c.drainUntil = Clock::now() + kLinger;
                continue;
            }
            if (c.state == Connection::State::draining) {
                if (events) {
                    char discard[4096];
                    const ssize_t n = ::recv(c.fd, discard, sizeof discard, 0);
                    if (n <= 0 && !(n < 0 && (errno == EAGAIN || errno == EINTR)))
                        finished[i] = true;
                }
                if (Clock::now() >= c.drainUntil) finished[i] = true;
            }
        }
        std::vector<Connection> kept;
        for (std::size_t i = 0; i < connections.size(); ++i) {
            if (finished[i])
                ::close(connections[i].fd);
            else
                kept.push_back(std::move(connections[i]));
        }
        connections = std::move(kept);
    }
    for (const Connection& c : connections) ::close(c.fd);
}

}  // namespace qv::net
