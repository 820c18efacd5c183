/*
 * Delivers per-frame callbacks in two forms: from a Qt timer with real time, or stepped by hand
 * through frame(). In both, a link object stands for the callback and destroying it ends the
 * calls, even from inside the callback itself. The manual clock shares an entry with each link, so
 * a dropped link is only marked dead and its entry goes at the end of a frame.
 */
#include "platform/tasks/FrameClock.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

namespace qv::tasks {

namespace {

class TimerLink : public FrameLink {
public:
    explicit TimerLink(std::function<void()> frame) {
        timer_->setTimerType(Qt::PreciseTimer);
        // The connection holds the callback and lasts as long as the timer, so a callback that
        // drops its own link isn't destroyed while it runs.
        QObject::connect(timer_, &QTimer::timeout, timer_, std::move(frame));
        timer_->start(16);
    }
    // The callback may drop its own link: the timer goes at the next turn.
    ~TimerLink() override {
        timer_->stop();
        timer_->deleteLater();
    }

private:
    QTimer* timer_ = new QTimer;
};

class LiveFrameClock : public FrameClock {
public:
    LiveFrameClock() { clock_.start(); }
    double now() const override { return double(clock_.nsecsElapsed()) / 1e9; }
    std::unique_ptr<FrameLink> link(std::function<void()> frame) override {
        return std::make_unique<TimerLink>(std::move(frame));
    }

private:
    QElapsedTimer clock_;
};

}  // namespace

std::unique_ptr<FrameClock> liveFrameClock() {
    return std::make_unique<LiveFrameClock>();
}

class ManualFrameClock::Link : public FrameLink {
public:
    explicit Link(std::shared_ptr<Entry> entry) : entry_(std::move(entry)) {}
    ~Link() override { entry_->alive = false; }

private:
    std::shared_ptr<Entry> entry_;
};

std::unique_ptr<FrameLink> ManualFrameClock::link(std::function<void()> frame) {
    auto entry = std::make_shared<Entry>(Entry{std::move(frame)});
    entries_.push_back(entry);
    return std::make_unique<Link>(std::move(entry));
}

void ManualFrameClock::frame(double seconds) {
    // Comes first, so now() already gives the new time inside the callbacks.
    time_ += seconds;
    // Iterates over a copy because a callback that makes a link adds to entries_.
    const auto current = entries_;
    for (const auto& entry : current) {
        // Skips a link that an earlier callback dropped during this same frame.
        if (!entry->alive) continue;
        const auto call = entry->frame;  // the callback may drop its own link
        call();
    }
    std::erase_if(entries_, [](const auto& e) { return !e->alive; });
}

std::size_t ManualFrameClock::linkCount() const {
    // Dropped links can linger in entries_ until a frame ends, so its size may be too high.
    return std::size_t(
        std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->alive; }));
}

}  // namespace qv::tasks
