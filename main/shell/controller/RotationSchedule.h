#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "main/collection/ShelfAlbum.h"
#include "main/shell/controller/ControllerServices.h"
#include "platform/tasks/WallTimer.h"

namespace qv {

class Quorvel;

// The album's timed rotation: the due time kept with the saved shelves, the one-shot timer that
// moves the album on, and "Next Memories".
class RotationSchedule {
public:
    RotationSchedule(Quorvel& app, const ControllerServices& services, Frequency frequency);
    RotationSchedule(const RotationSchedule&) = delete;
    RotationSchedule& operator=(const RotationSchedule&) = delete;

    // The setting "rotationHours" mapped to a rotation interval (anything but −1, 0, 1, 2, 4
    // and 8 is daily).
    static Frequency frequencyForHours(std::optional<std::int64_t> hours);

    // Arms the rotation timer for the due time (kept when resuming).
    void schedule(bool resuming);
    // The rotation timer fired: moves on, or tries again in 15 seconds while busy.
    void automaticChange();
    void advance(bool automatic);
    // "Next Memories": moves on without touching the due time.
    void nextMemories();

    Frequency frequency() const { return frequency_; }
    void setFrequency(Frequency frequency) { frequency_ = frequency; }
    // The armed timer; none when nothing is due.
    const tasks::Timer* timer() const { return timer_.get(); }

private:
    Quorvel& app_;
    const ControllerServices& services_;
    Frequency frequency_;
    std::unique_ptr<tasks::Timer> timer_;
};

}  // namespace qv
