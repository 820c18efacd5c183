#pragma once

#include <memory>

#include "platform/http/Http.h"

namespace qv::http {

// Requests on libcurl. Only https, also across redirects (at most 10); the final address is the
// one that answered. An Authorization header is never sent on to another host, port or scheme.
// Bodies may come compressed. Thread-safe: each send uses its own transfer; host names and TLS
// sessions are shared between them.
class CurlClient : public Client {
public:
    struct Options {
        // Plain http too, for servers on the loopback address in tests.
        bool allowPlainHTTP = false;
    };

    CurlClient();
    explicit CurlClient(Options options);
    ~CurlClient() override;
    CurlClient(const CurlClient&) = delete;
    CurlClient& operator=(const CurlClient&) = delete;

    Response send(const Request& request, std::stop_token stop) override;

    // The process's client for Google's services.
    static CurlClient& shared();

private:
    struct Share;
    Options options_;
    std::unique_ptr<Share> share_;
};

}  // namespace qv::http
