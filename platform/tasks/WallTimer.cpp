/*
 * Provides timers in two forms: live ones fired by the Qt event loop, and a manual clock whose
 * timers fire inside advanceTo(). A live date sits on a timerfd watched by a QSocketNotifier,
 * while an interval is a plain QTimer. Manual timers share an Entry between the clock's list and
 * the handle given out; dropping the handle marks the entry dead, and advanceTo() erases it later.
 * DateTimer and advanceTo() copy a callback before calling it, because it may destroy its own
 * timer.
 */
#include "platform/tasks/WallTimer.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>

namespace qv::tasks {

namespace {

// A date on CLOCK_REALTIME. The kernel wakes the timer when the clock passes the date, however
// long the machine slept; a clock that is set cancels the wait (TFD_TIMER_CANCEL_ON_SET) and the
// same date is armed again.
class DateTimer : public Timer {
public:
    DateTimer(json::Date when, std::function<void()> fire) : when_(when), fire_(std::move(fire)) {
        fd_ = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        if (fd_ < 0) {
            // Without a timerfd (never on Linux): a monotonic wait is the best there is.
            const double wait = std::max(0.0, when.unixSeconds() - json::Date::now().unixSeconds());
            fallback_ = new QTimer;
            fallback_->setSingleShot(true);
            QObject::connect(fallback_, &QTimer::timeout, fallback_, [this] { fired(); });
            fallback_->start(int(std::min(wait * 1000, 2'000'000'000.0)));
            return;
        }
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read);
        QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [this] { readable(); });
        arm();
    }

    ~DateTimer() override {
        // Disabled before the descriptor is closed, and deleted later rather than at once, because
        // this destructor may run inside the notifier's own signal.
        if (notifier_) {
            notifier_->setEnabled(false);
            notifier_->deleteLater();
        }
        if (fallback_) {
            fallback_->stop();
            fallback_->deleteLater();
        }
        if (fd_ >= 0) ::close(fd_);
    }

private:
    void arm() {
        double unix = when_.unixSeconds();
        // A zero value would disarm the timer; anything before 1970 is simply due.
        if (!(unix > 1e-9)) unix = 1e-9;
        // Keeps the conversion to time_t in range for a date however far off.
        unix = std::min(unix, 9e15);
        itimerspec spec{};
        spec.it_value.tv_sec = time_t(std::floor(unix));
        spec.it_value.tv_nsec = long((unix - std::floor(unix)) * 1e9);
        // The fraction is truncated to whole nanoseconds, so this catches a result of zero in both
        // fields, which would disarm the timer.
        if (spec.it_value.tv_sec == 0 && spec.it_value.tv_nsec == 0) spec.it_value.tv_nsec = 1;
        timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr);
    }

    // A full 8-byte read means the date has come, and ECANCELED means the clock was set. Any other
    // result, such as EAGAIN on this non-blocking descriptor, leaves the timer waiting.
    void readable() {
        std::uint64_t expirations = 0;
        if (::read(fd_, &expirations, sizeof expirations) == sizeof expirations) {
            fired();
        } else if (errno == ECANCELED) {
            arm();
        }
    }

    void fired() {
        if (notifier_) notifier_->setEnabled(false);
        const auto fire = fire_;  // may drop this timer
        // Must stay the last step, since the members may be gone when it returns.
        fire();
    }

    json::Date when_;
    std::function<void()> fire_;
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* fallback_ = nullptr;
};

class IntervalTimer : public Timer {
public:
    IntervalTimer(double seconds, std::function<void()> fire, bool repeats) {
        timer_->setSingleShot(!repeats);
        QObject::connect(timer_, &QTimer::timeout, timer_, std::move(fire));
        // QTimer takes an int of milliseconds: 1.5 s becomes 1500, a negative delay becomes 0, and
        // a very long one stops at 2,000,000,000 ms, about 23 days.
        timer_->start(int(std::clamp(seconds * 1000, 0.0, 2'000'000'000.0)));
    }
    ~IntervalTimer() override {
        timer_->stop();
        timer_->deleteLater();
    }

private:
    QTimer* timer_ = new QTimer;
};

class LiveWallTimer : public WallTimer {
public:
    std::unique_ptr<Timer> at(json::Date when, std::function<void()> fire) override {
        return std::make_unique<DateTimer>(when, std::move(fire));
    }
    std::unique_ptr<Timer> after(double seconds, std::function<void()> fire,
                                 bool repeats) override {
        return std::make_unique<IntervalTimer>(seconds, std::move(fire), repeats);
    }
};

}  // namespace

std::unique_ptr<WallTimer> liveWallTimer() {
    return std::make_unique<LiveWallTimer>();
}

class ManualWallTimer::Handle : public Timer {
public:
    explicit Handle(std::shared_ptr<Entry> entry) : entry_(std::move(entry)) {}
    ~Handle() override { entry_->alive = false; }

private:
    std::shared_ptr<Entry> entry_;
};

std::function<json::Date()> ManualWallTimer::clock() const {
    // The closure shares ownership of the time value, so it follows every advance and stays valid
    // after the ManualWallTimer is gone.
    return [now = shared_] { return *now; };
}

std::unique_ptr<Timer> ManualWallTimer::at(json::Date when, std::function<void()> fire) {
    return arm(when, 0, std::move(fire));
}

std::unique_ptr<Timer> ManualWallTimer::after(double seconds, std::function<void()> fire,
                                              bool repeats) {
    // A repeating timer of 0 seconds gets interval 0, which means a single shot, so advanceTo()
    // cannot spin on it forever.
    return arm({now_.sinceReferenceDate + seconds}, repeats ? seconds : 0, std::move(fire));
}

std::unique_ptr<Timer> ManualWallTimer::arm(json::Date due, double interval,
                                            std::function<void()> fire) {
    auto entry = std::make_shared<Entry>(Entry{due, interval, std::move(fire), armed_++});
    entries_.push_back(entry);
    return std::make_unique<Handle>(std::move(entry));
}

// For example, a 10 s repeating timer armed at 0 and advanced to 25 fires at 10 and 20; the clock
// ends at 25 and the next firing is due at 30.
void ManualWallTimer::advanceTo(json::Date when) {
    for (;;) {
        // The list is cleaned and searched afresh on each pass, because the last callback may have
        // armed or dropped timers.
        std::erase_if(entries_, [](const auto& e) { return !e->alive; });
        auto next =
            std::min_element(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
                return a->due < b->due || (a->due == b->due && a->order < b->order);
            });
        if (next == entries_.end() || (*next)->due > when) break;
        const std::shared_ptr<Entry> entry = *next;
        // An overdue entry fires at the current time; the clock never moves back.
        if (entry->due > now_) now_ = entry->due;
        *shared_ = now_;
        if (entry->interval > 0) {
            // Rescheduled before the callback runs, and from the due date rather than the clock,
            // so repeats do not drift. The new order number puts it behind timers already armed
            // for the same date.
            entry->due = {entry->due.sinceReferenceDate + entry->interval};
            entry->order = armed_++;
        } else {
            entry->alive = false;
        }
        const auto fire = entry->fire;  // may arm or drop timers, this one included
        fire();
    }
    if (when > now_) now_ = when;
    *shared_ = now_;
}

std::optional<json::Date> ManualWallTimer::nextDue() const {
    std::optional<json::Date> next;
    // Dropped entries stay in the list until the next advanceTo(), so they have to be skipped
    // here.
    for (const auto& e : entries_)
        if (e->alive && (!next || e->due < *next)) next = e->due;
    return next;
}

std::size_t ManualWallTimer::armedCount() const {
    return std::size_t(
        std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->alive; }));
}

}  // namespace qv::tasks
