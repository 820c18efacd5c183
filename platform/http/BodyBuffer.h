#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::http {

// The body of one answer as it arrives, held only up to the request's cap: both clients collect
// through it, so a refused body is refused the same way by each.
class BodyBuffer {
public:
    explicit BodyBuffer(std::optional<std::uint64_t> cap) : cap_(cap) {}

    // The length the answer announces. False when it passes the cap: nothing is to be read.
    bool announce(std::uint64_t length) {
        if (cap_ && length > *cap_) refuse();
        return !tooLarge_;
    }
    // Adds received bytes. False once the total passes the cap: the bytes held are dropped and
    // the transfer is to end.
    bool append(std::string_view bytes) {
        if (tooLarge_) return false;
        if (cap_ && bytes.size() > *cap_ - body_.size()) {
            refuse();
            return false;
        }
        body_.append(bytes);
        return true;
    }

    bool tooLarge() const { return tooLarge_; }
    std::string take() { return std::move(body_); }

private:
    void refuse() {
        tooLarge_ = true;
        std::string().swap(body_);
    }

    std::optional<std::uint64_t> cap_;
    std::string body_;
    bool tooLarge_ = false;
};

}  // namespace qv::http
