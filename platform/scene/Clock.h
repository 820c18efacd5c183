#pragma once

namespace qv::scene {

// The time that drives a scene's animations and actions, in seconds from an arbitrary origin.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
};

// The monotonic system clock.
class SteadyClock final : public Clock {
public:
    double now() const override;
};

// A clock that moves only when told to: tests and pictures drawn at chosen moments.
class ManualClock final : public Clock {
public:
    explicit ManualClock(double start = 0) : now_(start) {}
    double now() const override { return now_; }
    void set(double seconds) { now_ = seconds; }
    void advance(double seconds) { now_ += seconds; }

private:
    double now_;
};

}  // namespace qv::scene
