#pragma once

// A raw TCP client for tests of servers on the loopback address.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qv::testing {

// A connection to 127.0.0.1:port, closed with the object.
class LoopbackConnection {
public:
    explicit LoopbackConnection(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("no connection to the loopback port");
    }
    ~LoopbackConnection() { ::close(fd_); }
    LoopbackConnection(const LoopbackConnection&) = delete;
    LoopbackConnection& operator=(const LoopbackConnection&) = delete;

    void send(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) throw std::runtime_error("send failed");
            bytes.remove_prefix(std::size_t(n));
        }
    }
    // Everything until the server closes, or nothing when it has not closed within `patience`.
    std::optional<std::string> receiveAllWithin(std::chrono::milliseconds patience) {
        const timeval limit{long(patience.count() / 1000), long(patience.count() % 1000 * 1000)};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        std::string out;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n == 0) return out;
            if (n < 0) return std::nullopt;
            out.append(buffer, std::size_t(n));
        }
    }
    // Everything until the server closes.
    std::string receiveAll() {
        std::string out;
        char buffer[4096];
        for (ssize_t n; (n = ::recv(fd_, buffer, sizeof buffer, 0)) > 0;) out.append(buffer, n);
        return out;
    }

private:
    int fd_;
};

// Sends the bytes and gives the whole answer.
inline std::string exchange(std::uint16_t port, std::string_view request) {
    LoopbackConnection connection(port);
    connection.send(request);
    return connection.receiveAll();
}

}  // namespace qv::testing
