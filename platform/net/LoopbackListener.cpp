/*
 * Serves many short request-and-answer exchanges on one background thread, which sleeps in a
 * single poll call over non-blocking sockets. The constructor opens the listening socket and an
 * eventfd and starts the thread last. In serve(), each connection moves one way, from receiving
 * over sending to draining, and each round polls, advances the existing connections, drops the
 * finished ones and then accepts new ones. Once the thread runs, the connection list belongs to it
 * alone; stop() reaches it through the eventfd and closes the two shared descriptors after
 * joining.
 */
#include "platform/net/LoopbackListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <system_error>
#include <vector>

namespace qv::net {

namespace {

// Call it while errno still holds the failed call's code; cleanup in between has to save and
// restore it.
[[noreturn]] void fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

using Clock = std::chrono::steady_clock;
// After the answer, what the peer still sends is read away for this long before closing, so
// that unread request bytes don't turn the close into a reset that loses the answer.
constexpr auto kLinger = std::chrono::seconds(1);
// How long accepting rests when the process has no descriptor left for another connection:
// the waiting connection would otherwise wake every poll at once.
constexpr auto kAcceptRest = std::chrono::milliseconds(100);

// Holds the descriptor without owning it: destroying or moving a Connection closes nothing, so
// whoever drops one from the list must close fd first.
struct Connection {
    Connection(int fd, Clock::time_point readBy) : fd(fd), readBy(readBy) {}
    int fd;
    enum class State { receiving, sending, draining } state = State::receiving;
    std::string received;
    std::string answer;
    // Bytes of `answer` already handed to the kernel; a partial send resumes from here.
    std::size_t sent = 0;
    Clock::time_point readBy;
    Clock::time_point drainUntil{};
};

// Whether what came holds the end of a request's header, or is all that is read of one.
bool isWholeRequest(std::string_view received) {
    // The whole text is searched again after each piece, so an end split over two reads is found:
    // "...\r\n\r" followed by "\n" matches once joined. A body after the empty line is not waited
    // for.
    return received.size() >= LoopbackListener::maxReceive ||
           received.find("\r\n\r\n") != std::string_view::npos ||
           received.find("\n\n") != std::string_view::npos;
}

// Makes room for one more connection: closes the one that has waited longest for its request,
// else the longest lingering, else the oldest.
void closeOneFor(std::vector<Connection>& connections) {
    // The list is in order of acceptance and all connections get the same read time, so the first
    // match is the one that has waited longest. The list must not be empty, or the last fallback
    // would have nothing to close.
    auto chosen = std::ranges::find(connections, Connection::State::receiving, &Connection::state);
    if (chosen == connections.end())
        chosen = std::ranges::find(connections, Connection::State::draining, &Connection::state);
    if (chosen == connections.end()) chosen = connections.begin();
    ::close(chosen->fd);
    connections.erase(chosen);
}

}  // namespace

LoopbackListener::LoopbackListener(Responder responder, ListenerLimits limits)
    : responder_(std::move(responder)), limits_(limits) {
    // A constructor that throws gets no destructor call, so each failure below closes by hand what
    // was opened before it.
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket_ < 0) fail("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose; getsockname below reads the choice back into `address`.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket_, SOMAXCONN) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // close() may overwrite errno, which fail() reads.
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
    // Started last, because serve() uses both descriptors, the limits and the responder at once.
    thread_ = std::thread([this] { serve(); });
}

LoopbackListener::~LoopbackListener() {
    stop();
}

// The thread is joined before the descriptors are closed, since it polls them until it ends. A
// second call finds no joinable thread and both descriptors at -1, and does nothing. It must not
// be called from the responder, which runs on the very thread being joined.
void LoopbackListener::stop() {
    if (thread_.joinable()) {
        // An eventfd takes writes of exactly eight bytes. Its counter is never read back, so it
        // stays readable and the wake-up can't be missed, even when the thread is not in poll at
        // that moment.
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto n = ::write(wake_, &one, sizeof one);
        thread_.join();
    }
    if (socket_ >= 0) ::close(socket_), socket_ = -1;
    if (wake_ >= 0) ::close(wake_), wake_ = -1;
}

void LoopbackListener::serve() {
    std::vector<Connection> connections;  // in the order they came
    std::vector<pollfd> polled;
    Clock::time_point acceptRestsUntil{};
    while (true) {
        const auto before = Clock::now();
        const bool accepting = before >= acceptRestsUntil;
        // The order is fixed: wake_ at 0, the listening socket at 1, connection i at i + 2. While
        // accepting rests the socket keeps its place with no events asked for, so the indices
        // still hold.
        polled.assign({{wake_, POLLIN, 0}, {socket_, short(accepting ? POLLIN : 0), 0}});
        std::optional<Clock::time_point> next;
        if (!accepting) next = acceptRestsUntil;
        for (const Connection& c : connections) {
            polled.push_back(
                {c.fd, short(c.state == Connection::State::sending ? POLLOUT : POLLIN), 0});
            // A sending connection waits for room to write and adds no deadline to the timeout.
            if (c.state == Connection::State::sending) continue;
            const auto until = c.state == Connection::State::receiving ? c.readBy : c.drainUntil;
            next = next ? std::min(*next, until) : until;
        }
        int timeout = -1;
        if (next) {
            // Rounded up: with 0.4 ms left, a timeout of 0 would spin until the deadline, while 1
            // ms wakes just after it. A deadline already past is raised to 0, as a negative
            // timeout means waiting forever.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*next - before);
            timeout = int(std::max<std::int64_t>(0, left.count()));
        }
        // An interrupted poll goes on with no events set, so that round only checks deadlines.
        if (::poll(polled.data(), polled.size(), timeout) < 0 && errno != EINTR) break;
        if (polled[0].revents) break;

        const auto now = Clock::now();
        std::vector<bool> finished(connections.size(), false);
        for (std::size_t i = 0; i < connections.size(); ++i) {
            Connection& c = connections[i];
            const short events = polled[i + 2].revents;
            if (c.state == Connection::State::receiving) {
                bool answer = false;
                if (events) {
                    char buffer[maxReceive];
                    // The size asked for is never 0, because a connection that reached maxReceive
                    // has left this state; a read of 0 bytes therefore means that the peer ended
                    // its sending.
                    const ssize_t n = ::recv(c.fd, buffer, maxReceive - c.received.size(), 0);
                    if (n > 0) {
                        c.received.append(buffer, std::size_t(n));
                        answer = isWholeRequest(c.received);
                    } else if (!(n < 0 && (errno == EAGAIN || errno == EINTR))) {
                        answer = true;  // the peer ended its sending, or the read failed
                    }
                }
                // Checked after reading, so that bytes arriving just at the deadline still count.
                if (!answer && now >= c.readBy) {
                    if (c.received.empty()) {
                        finished[i] = true;
                        continue;
                    }
                    answer = true;
                }
                if (!answer) continue;
                // Runs on this thread, so a slow responder delays all connections, and an
                // exception from it would end the process. After it, control falls through to
                // sending, so a short answer usually leaves in the same round.
                c.answer = responder_(c.received);
                c.state = Connection::State::sending;
            }
            if (c.state == Connection::State::sending) {
                const ssize_t n =
                    ::send(c.fd, c.answer.data() + c.sent, c.answer.size() - c.sent, MSG_NOSIGNAL);
                // The send buffer is full; the next round polls for POLLOUT.
                if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
                if (n < 0) {
                    finished[i] = true;
                    continue;
                }
                c.sent += std::size_t(n);
                // An empty answer passes here at once and the connection is just ended. The
                // shutdown below tells the peer that the answer is complete while its remaining
                // bytes can still be read.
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
                if (now >= c.drainUntil) finished[i] = true;
            }
        }
        // Rebuilt in the same order, which closeOneFor relies on. Nothing is removed before this
        // point, as polled and finished are matched to connections by index.
        std::vector<Connection> kept;
        for (std::size_t i = 0; i < connections.size(); ++i) {
            if (finished[i])
                ::close(connections[i].fd);
            else
                kept.push_back(std::move(connections[i]));
        }
        connections = std::move(kept);

        // Accepted after the others were served: they are polled from the next round.
        if (polled[1].revents & POLLIN) {
            // Takes all that wait, until accept4 reports an empty queue.
            while (true) {
                const int fd = ::accept4(socket_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (fd < 0) {
                    // ECONNABORTED concerns just one connection, whose peer gave up before it was
                    // accepted; the next may be fine.
                    if (errno == EINTR || errno == ECONNABORTED) continue;
                    if (errno != EAGAIN && errno != EWOULDBLOCK)
                        acceptRestsUntil = Clock::now() + kAcceptRest;
                    break;
                }
                // A limit of 0 counts as 1, so closeOneFor is never given an empty list.
                if (connections.size() >= std::max<std::size_t>(limits_.connections, 1))
                    closeOneFor(connections);
                connections.emplace_back(fd, Clock::now() + limits_.readDeadline);
            }
        }
    }
    // The listening socket and the eventfd are left to stop().
    for (const Connection& c : connections) ::close(c.fd);
}

}  // namespace qv::net
