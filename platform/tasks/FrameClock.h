#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace qv::tasks {

// A running per-frame callback; dropping it stops the callbacks.
class FrameLink {
public:
    virtual ~FrameLink() = default;
};

// The display's frame pulse: a callback once per frame on the main thread, and the media time
// that the animations measure against (seconds of a monotonic clock).
class FrameClock {
public:
    virtual ~FrameClock() = default;
    virtual double now() const = 0;
    // Calls `frame` once per frame until the link is dropped; the first call comes a frame
    // later, never from inside link().
    virtual std::unique_ptr<FrameLink> link(std::function<void()> frame) = 0;
};

// About 60 frames a second from a precise Qt timer, which also fires inside menus and modal
// loops; time from the monotonic clock.
std::unique_ptr<FrameClock> liveFrameClock();

// A frame clock that tests and tools step by hand.
class ManualFrameClock : public FrameClock {
public:
    double now() const override { return time_; }
    std::unique_ptr<FrameLink> link(std::function<void()> frame) override;

    // Moves the time on and calls every link once, in the order they were made. A link made or
    // dropped by a callback takes effect from the next frame.
    void frame(double seconds);
    // The links alive.
    std::size_t linkCount() const;

private:
    struct Entry {
        std::function<void()> frame;
        bool alive = true;
    };
    class Link;
    double time_ = 0;
    std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace qv::tasks
