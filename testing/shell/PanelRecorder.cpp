/*
 * Finds the panel's screen from the centre of its frame and logs focus requests and progress
 * texts.
 */
#include "testing/shell/PanelRecorder.h"

namespace qv {

std::optional<PanelScreen> PanelRecorder::screen() const {
    if (screenList.empty()) return std::nullopt;
    for (const PanelScreen& s : screenList)
        if (s.frame.contains(geo::Point{frameValue.midX(), frameValue.midY()})) return s;
    // A centre outside every screen counts as the main one.
    return screenList.front();
}

void PanelRecorder::orderFront(bool takeFocus) {
    visible = true;
    fronts.push_back(takeFocus);
}

void PanelRecorder::setProgress(const std::optional<std::string>& text) {
    progress = text;
    if (text) progressLog.push_back(*text);
}

}  // namespace qv
