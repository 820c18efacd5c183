#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/json/Date.h"

namespace qv::tasks {

// An armed timer; dropping it disarms it (also from inside its own callback).
class Timer {
public:
    virtual ~Timer() = default;
};

// Timers on the main thread. A rotation falls due at a date on the wall clock, which a
// monotonic timer misses by as long as the machine slept, so dates are a timer of their own.
class WallTimer {
public:
    virtual ~WallTimer() = default;
    // Fires once when the wall clock reaches `when`, also after a suspend or a change of the
    // clock; a date that has passed fires at the next turn of the event loop.
    virtual std::unique_ptr<Timer> at(json::Date when, std::function<void()> fire) = 0;
    // Fires once after `seconds`, or every `seconds` when it repeats.
    virtual std::unique_ptr<Timer> after(double seconds, std::function<void()> fire,
                                         bool repeats = false) = 0;
};

// Dates through a timerfd on CLOCK_REALTIME (absolute, re-armed when the clock is set),
// intervals through QTimer.
std::unique_ptr<WallTimer> liveWallTimer();

// A wall clock and its timers that tests and tools move by hand.
class ManualWallTimer : public WallTimer {
public:
    explicit ManualWallTimer(json::Date now) : now_(now) {}

    json::Date now() const { return now_; }
    // This timer's time, for whoever else needs to know what time it is.
    std::function<json::Date()> clock() const;

    std::unique_ptr<Timer> at(json::Date when, std::function<void()> fire) override;
    std::unique_ptr<Timer> after(double seconds, std::function<void()> fire,
                                 bool repeats = false) override;

    // Moves the clock to `when`, firing on the way every timer due by then, earliest first
    // (equal dates in the order they were armed), each with the clock at its due date. A time
    // before the clock's only fires what is due already.
    void advanceTo(json::Date when);
    void advance(double seconds) { advanceTo({now_.sinceReferenceDate + seconds}); }
    // When the earliest armed timer is due.
    std::optional<json::Date> nextDue() const;
    std::size_t armedCount() const;

private:
    struct Entry {
        json::Date due;
        double interval = 0;  // > 0 repeats
        std::function<void()> fire;
        std::uint64_t order = 0;
        bool alive = true;
    };
    class Handle;
    std::unique_ptr<Timer> arm(json::Date due, double interval, std::function<void()> fire);

    json::Date now_;
    std::uint64_t armed_ = 0;
    std::vector<std::shared_ptr<Entry>> entries_;
    std::shared_ptr<json::Date> shared_ = std::make_shared<json::Date>(now_);
};

}  // namespace qv::tasks
