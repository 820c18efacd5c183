#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace qv::net {

// A one-thread TCP listener on 127.0.0.1 at a port the system picks. Every connection gets one
// receive of at most `maxReceive` bytes, the answer the responder makes of them, and is closed;
// a connection that sends nothing waits (without holding up the others) until the listener
// stops.
class LoopbackListener {
public:
    static constexpr std::size_t maxReceive = 8192;

    // Called on the listener's thread with what the one receive brought (empty when the peer
    // closed or the receive failed); the result is sent back whole.
    using Responder = std::function<std::string(std::string_view received)>;

    // Binds, listens and starts serving. Throws std::system_error when the socket can't be made.
    explicit LoopbackListener(Responder responder);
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
    int socket_ = -1;
    int wake_ = -1;  // an eventfd that ends the thread's wait
    std::uint16_t port_ = 0;
    std::thread thread_;
};

}  // namespace qv::net
