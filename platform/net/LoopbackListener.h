#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace qv::net {

// How much a LoopbackListener lets its peers hold.
struct ListenerLimits {
    // Connections open at once; a new one beyond makes room by closing the one that has waited
    // longest for its request.
    std::size_t connections = 32;
    // How long a connection has from its acceptance to the end of its request.
    std::chrono::milliseconds readDeadline = std::chrono::seconds(3);
};

// A one-thread TCP listener on 127.0.0.1 at a port the system picks. Every connection's request
// is read, in as many pieces as it comes, until its header ends (an empty line), `maxReceive`
// bytes came or the peer ends its sending; the answer the responder makes of it is sent and the
// connection closed. A connection that sends nothing by the read deadline is closed unanswered,
// one that sent part of a request is answered with that part; none holds up the others.
class LoopbackListener {
public:
    static constexpr std::size_t maxReceive = 8192;

    // Called on the listener's thread with what was read (empty when the peer closed or the
    // read failed at once); the result is sent back whole.
    using Responder = std::function<std::string(std::string_view received)>;

    // Binds, listens and starts serving. Throws std::system_error when the socket can't be made.
    explicit LoopbackListener(Responder responder, ListenerLimits limits = {});
    // Stops.
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    std::uint16_t port() const { return port_; }

    // Closes the listening socket and every connection and waits for the thread; the responder
    // is not called again. Safe to call more than once.
    void stop();

private:
    void serve();

    Responder responder_;
    ListenerLimits limits_;
    int socket_ = -1;
    int wake_ = -1;  // an eventfd that ends the thread's wait
    std::uint16_t port_ = 0;
    std::thread thread_;
};

}  // namespace qv::net
