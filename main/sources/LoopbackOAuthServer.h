#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "platform/net/LoopbackListener.h"

namespace qv {

// The redirect target of one browser sign-in: an HTTP listener on 127.0.0.1 at a port the system
// picks. Any local program may connect, so only a redirect that carries the sign-in's state
// counts: the request line of a GET of "/callback" with the expected state is kept (a later one
// replaces it) for the waiting sign-in and answered with a small page; one with another state
// or none is answered with an error page and changes nothing; any other request gets the small
// page.
class LoopbackOAuthServer {
public:
    explicit LoopbackOAuthServer(std::string expectedState);
    ~LoopbackOAuthServer();
    LoopbackOAuthServer(const LoopbackOAuthServer&) = delete;
    LoopbackOAuthServer& operator=(const LoopbackOAuthServer&) = delete;

    // Starts listening and gives the port. Throws std::system_error when it can't.
    std::uint16_t start();

    // The kept request line: at once when one came already, else the first to come. Throws
    // PhotoSourceError::oauthCancelled when the time-out passes, `stop` is triggered or stop()
    // is called first.
    std::string waitForCallback(std::chrono::milliseconds timeout, std::stop_token stop);

    // Closes the listener and ends a pending wait.
    void stop();

    // One connection: its request as the listener read it, and the answer to send back.
    std::string handle(std::string_view received);

    // The answer to every request but a forged redirect: the page telling the user to return to
    // the application.
    static const std::string& answer();
    // The answer to a redirect with another state: an error page.
    static const std::string& refusal();

private:
    const std::string expectedState_;
    std::mutex mutex_;
    std::condition_variable_any arrived_;
    std::optional<std::string> line_;
    bool stopped_ = false;
    std::unique_ptr<net::LoopbackListener> listener_;
};

}  // namespace qv
