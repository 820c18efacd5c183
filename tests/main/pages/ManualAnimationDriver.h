#pragma once

#include <QAnimationDriver>
#include <QCoreApplication>
#include <cmath>
#include <functional>

namespace qv::test {

// Qt's animations on a clock the test moves: `runTo` steps it (and whatever `onStep` moves with
// it, e.g. a scene clock) up to a moment, letting queued calls run between steps.
class ManualAnimationDriver : public QAnimationDriver {
public:
    qint64 elapsed() const override { return ms; }

    void runTo(double seconds, int stepMs, const std::function<void(double)>& onStep) {
        while (ms < std::lround(seconds * 1000)) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            ms += stepMs;
            if (onStep) onStep(ms / 1000.0);
            advance();
        }
        QCoreApplication::processEvents();
    }

    qint64 ms = 0;
};

}  // namespace qv::test
