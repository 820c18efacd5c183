/*
 * Records alerts instead of displaying them: sheets queue until answer completes them oldest
 * first, while modal alerts return at once.
 */
#include "main/shell/DialogRecorder.h"

namespace qv {

void DialogRecorder::sheet(const Alert& alert, Completion done) {
    shown.push_back({alert, false});
    open_.push_back({alert, std::move(done)});
    if (panel_) ++panel_->sheets;
}

AlertResponse DialogRecorder::runModal(const Alert& alert) {
    shown.push_back({alert, true});
    if (modalResponses.empty()) return {};
    AlertResponse response = modalResponses.front();
    modalResponses.pop_front();
    return response;
}

bool DialogRecorder::answer(const AlertResponse& response) {
    if (open_.empty()) return false;
    Open sheet = std::move(open_.front());
    open_.pop_front();
    if (panel_) --panel_->sheets;
    // Called after the queue and the panel's count are updated, so the callback may itself open or
    // answer a sheet.
    if (sheet.done) sheet.done(response);
    return true;
}

}  // namespace qv
