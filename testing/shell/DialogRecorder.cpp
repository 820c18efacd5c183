/*
 * Stands in for the user's dialogs. Sheets and the save panel store their callbacks until a test
 * answers them, while modal alerts and the gift chooser reply at once from queues. If a panel
 * recorder is attached, its sheet count follows what is open.
 */
#include "testing/shell/DialogRecorder.h"

namespace qv {

void DialogRecorder::sheet(const Alert& alert, Completion done) {
    shown.push_back({alert, false});
    open_.push_back({alert, std::move(done)});
    if (panel_) ++panel_->sheets;
}

AlertResponse DialogRecorder::runModal(const Alert& alert) {
    shown.push_back({alert, true});
    // No scripted response gives a default AlertResponse.
    if (modalResponses.empty()) return {};
    AlertResponse response = modalResponses.front();
    modalResponses.pop_front();
    return response;
}

bool DialogRecorder::answer(const AlertResponse& response) {
    if (open_.empty()) return false;
    // The sheet leaves the queue and the count before its callback runs, so a callback may open
    // another sheet, which then waits at the back.
    Open sheet = std::move(open_.front());
    open_.pop_front();
    if (panel_) --panel_->sheets;
    if (sheet.done) sheet.done(response);
    ended();
    return true;
}

std::optional<files::FileURL> DialogRecorder::chooseGiftFile() {
    ++giftChoosers;
    if (giftFiles.empty()) return std::nullopt;
    auto file = giftFiles.front();
    giftFiles.pop_front();
    return file;
}

void DialogRecorder::saveGiftFile(const std::string& message,
                                  std::function<void(std::optional<files::FileURL>)> done) {
    savePanels.push_back(message);
    save_ = std::move(done);
    if (panel_) ++panel_->sheets;
}

bool DialogRecorder::answerSave(const std::optional<files::FileURL>& file) {
    if (!save_) return false;
    auto done = std::move(save_);
    // Cleared explicitly because a moved-from std::function has an unspecified state, and before
    // the call so the callback can open a new save panel.
    save_ = nullptr;
    if (panel_) --panel_->sheets;
    if (done) done(file);
    ended();
    return true;
}

// Runs after the callback, so the listener sees any sheet the callback opened already counted.
void DialogRecorder::ended() {
    if (panel_ && panel_->sheetEnded) panel_->sheetEnded();
}

}  // namespace qv
