#pragma once

#include <deque>
#include <vector>

#include "main/shell/Dialogs.h"
#include "main/shell/PanelRecorder.h"

namespace qv {

// Dialogs for tests and tools: every alert is kept; sheets wait until answered (and count as
// attached to the panel meanwhile), modal alerts take the next scripted response or the first
// button.
class DialogRecorder : public Dialogs {
public:
    explicit DialogRecorder(PanelRecorder* panel = nullptr) : panel_(panel) {}

    void sheet(const Alert& alert, Completion done = {}) override;
    AlertResponse runModal(const Alert& alert) override;

    // Answers the oldest open sheet; false when none is open.
    bool answer(const AlertResponse& response = {});
    std::size_t openSheets() const { return open_.size(); }

    struct Shown {
        Alert alert;
        bool modal = false;
    };
    // Every alert shown, in order.
    std::vector<Shown> shown;
    // Responses for the coming modal alerts, first first.
    std::deque<AlertResponse> modalResponses;

private:
    struct Open {
        Alert alert;
        Completion done;
    };
    PanelRecorder* panel_;
    std::deque<Open> open_;
};

}  // namespace qv
