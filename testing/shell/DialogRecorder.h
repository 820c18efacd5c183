#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "main/shell/panel/Dialogs.h"
#include "testing/shell/PanelRecorder.h"

namespace qv {

// Dialogs for tests and tools: every alert is kept; sheets wait until answered (and count as
// attached to the panel meanwhile), modal alerts take the next scripted response or the first
// button.
class DialogRecorder : public Dialogs {
public:
    explicit DialogRecorder(PanelRecorder* panel = nullptr) : panel_(panel) {}

    void sheet(const Alert& alert, Completion done = {}) override;
    AlertResponse runModal(const Alert& alert) override;

    std::optional<files::FileURL> chooseGiftFile() override;
    void saveGiftFile(const std::string& message,
                      std::function<void(std::optional<files::FileURL>)> done) override;
    // Ends the open save panel with that file (none: cancelled); false when none is open.
    bool answerSave(const std::optional<files::FileURL>& file);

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
    // Answers of the coming open panels (none: cancelled), and how many were shown.
    std::deque<std::optional<files::FileURL>> giftFiles;
    int giftChoosers = 0;
    // The message of every save panel shown.
    std::vector<std::string> savePanels;

private:
    struct Open {
        Alert alert;
        Completion done;
    };
    void ended();

    PanelRecorder* panel_;
    std::deque<Open> open_;
    std::function<void(std::optional<files::FileURL>)> save_;
};

}  // namespace qv
