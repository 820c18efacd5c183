#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/http/Http.h"

namespace qv::http {

// A scripted client for tests: every request is answered by the script, recorded, and counted
// while in flight. Bodies are handed over in pieces through the same cap as the real client's,
// so a refused body is never held.
class FakeClient : public Client {
public:
    struct Reply {
        int status = 200;
        std::string url;  // the address that answered; empty: the request's own
        std::string mimeType;
        std::string body;
        // Instead of `body`: this many bytes made on the fly, never held whole.
        std::size_t generatedBytes = 0;
        // Whether the length is announced before the body (a Content-Length).
        bool announcesLength = true;
        // The transfer fails with this text (an Error) instead of answering.
        std::optional<std::string> failure;
        // Nothing arrives until the request is stopped (then it ends as Cancelled).
        bool stalls = false;

        static Reply withBody(int status, std::string body, std::string mimeType = {}) {
            Reply reply;
            reply.status = status;
            reply.body = std::move(body);
            reply.mimeType = std::move(mimeType);
            return reply;
        }
        static Reply generated(std::size_t bytes, bool announcesLength, std::string mimeType = {}) {
            Reply reply;
            reply.generatedBytes = bytes;
            reply.announcesLength = announcesLength;
            reply.mimeType = std::move(mimeType);
            return reply;
        }
        static Reply failed(std::string text) {
            Reply reply;
            reply.failure = std::move(text);
            return reply;
        }
        static Reply stalled() {
            Reply reply;
            reply.stalls = true;
            return reply;
        }
    };
    using Script = std::function<Reply(const Request&)>;

    explicit FakeClient(Script script) : script_(std::move(script)) {}

    Response send(const Request& request, std::stop_token stop) override;

    // Holds every request until this many are in flight at once (then lets all of them go, and
    // every later one at once), or until a stop, or ten seconds passed.
    void holdUntilConcurrent(std::size_t count);

    std::vector<Request> requests() const;
    std::size_t peakConcurrency() const;
    // Body bytes handed over so far, over all requests.
    std::size_t bytesDelivered() const;

private:
    Script script_;
    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    std::vector<Request> requests_;
    std::size_t inFlight_ = 0;
    std::size_t peak_ = 0;
    std::size_t delivered_ = 0;
    std::size_t holdUntil_ = 0;
};

}  // namespace qv::http
