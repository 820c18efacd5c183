/*
 * Plays the network for tests: send() records the request, may hold it until enough others are in
 * flight, asks the script for a reply and turns that into a response, an error or a cancellation.
 * Threads meet at one mutex and one condition variable, which guard the counters and the hold.
 * holdUntilConcurrent() has to come before the requests it should gather, since a request past the
 * hold doesn't return to it.
 */
#include "testing/platform/FakeClient.h"

#include <algorithm>
#include <chrono>

#include "platform/http/BodyBuffer.h"

namespace qv::http {

namespace {
constexpr std::size_t kPiece = 64 * 1024;
}

void FakeClient::holdUntilConcurrent(std::size_t count) {
    const std::scoped_lock lock(mutex_);
    holdUntil_ = count;
}

Response FakeClient::send(const Request& request, std::stop_token stop) {
    {
        std::unique_lock lock(mutex_);
        requests_.push_back(request);
        peak_ = std::max(peak_, ++inFlight_);
        // Zero means no hold. With a count of 3, the third arrival clears it, and the notify below
        // wakes the two already waiting.
        if (holdUntil_ != 0 && inFlight_ >= holdUntil_) holdUntil_ = 0;
        changed_.notify_all();
        if (!changed_.wait_for(lock, stop, std::chrono::seconds(10),
                               [&] { return holdUntil_ == 0; }))
            holdUntil_ = 0;
    }
    // Declared once the lock above is released, because the destructor takes the same mutex. It
    // lowers the count on every way out, including the throws below.
    struct Leave {
        FakeClient& client;
        ~Leave() {
            const std::scoped_lock lock(client.mutex_);
            --client.inFlight_;
        }
    } leave{*this};

    if (stop.stop_requested()) throw Cancelled();
    // Runs without the mutex, so a script may call requests() or the counters, and several threads
    // may be in it at once.
    const Reply reply = script_(request);
    if (reply.failure) throw Error(*reply.failure);
    if (reply.stalls) {
        std::unique_lock lock(mutex_);
        // The predicate is never true, so only a stop ends this wait.
        changed_.wait(lock, stop, [] { return false; });
        throw Cancelled();
    }

    const std::size_t length = reply.generatedBytes ? reply.generatedBytes : reply.body.size();
    BodyBuffer body(request.maxBodyBytes);
    // When announce() turns the length down, the loop is skipped and nothing counts as delivered.
    if (!reply.announcesLength || body.announce(length)) {
        const std::string filler(kPiece, 'x');
        // 150,000 bytes go out as 65,536, 65,536 and 18,928.
        for (std::size_t sent = 0; sent < length; sent += kPiece) {
            if (stop.stop_requested()) throw Cancelled();
            const std::size_t n = std::min(kPiece, length - sent);
            const std::string_view piece = reply.generatedBytes
                                               ? std::string_view(filler).substr(0, n)
                                               : std::string_view(reply.body).substr(sent, n);
            {
                // Counted before append(), so the piece that append() refuses is included.
                const std::scoped_lock lock(mutex_);
                delivered_ += n;
            }
            if (!body.append(piece)) break;
        }
    }
    Response response;
    response.status = reply.status;
    response.url = reply.url.empty() ? request.url : reply.url;
    response.mimeType = reply.mimeType;
    response.tooLarge = body.tooLarge();
    response.body = body.take();
    return response;
}

std::vector<Request> FakeClient::requests() const {
    const std::scoped_lock lock(mutex_);
    return requests_;
}

std::size_t FakeClient::peakConcurrency() const {
    const std::scoped_lock lock(mutex_);
    return peak_;
}

std::size_t FakeClient::bytesDelivered() const {
    const std::scoped_lock lock(mutex_);
    return delivered_;
}

}  // namespace qv::http
