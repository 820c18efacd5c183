#pragma once

#include <optional>
#include <string>
#include <vector>

#include "main/shell/panel/PanelHost.h"

namespace qv {

// A headless panel for tests and tools: it keeps what the controller set and answers with the
// screens and states given to it.
class PanelRecorder : public PanelHost {
public:
    geo::Rect frame() const override { return frameValue; }
    void setFrame(const geo::Rect& frame) override { frameValue = frame; }
    std::optional<PanelScreen> screen() const override;
    std::vector<PanelScreen> screens() const override { return screenList; }
    void setLevel(PanelMode mode) override { level = mode; }
    void orderFront(bool takeFocus) override;
    void focus() override { ++focusCount; }
    bool isVisible() const override { return visible; }
    bool isMinimized() const override { return minimized; }
    bool hasSheet() const override { return sheets > 0; }
    void setTitle(const std::string& text) override { title = text; }
    void setToolTip(const std::optional<std::string>& text) override { toolTip = text; }
    void setProgress(const std::optional<std::string>& text) override;
    void setRestoreButtonVisible(bool shown) override { restoreVisible = shown; }
    void setOptionsButtonVisible(bool shown) override { optionsVisible = shown; }
    void placeButtons(geo::Point more, geo::Point restore) override {
        moreOrigin = more;
        restoreOrigin = restore;
    }
    void setCardOnSurface(const std::optional<geo::Rect>& frame) override { cardFrame = frame; }
    void rebuildMenu() override { ++menuBuilds; }

    // Answers. The first screen is the main one.
    std::vector<PanelScreen> screenList{{{{0, 0}, {1440, 900}}, {{0, 25}, {1440, 875}}, 1, {}}};
    bool visible = false;
    bool minimized = false;
    // Sheets attached now (DialogRecorder counts its own).
    int sheets = 0;

    // What the controller set.
    geo::Rect frameValue;
    std::optional<PanelMode> level;
    std::string title = "Quorvel";
    std::optional<std::string> toolTip;
    std::optional<std::string> progress;
    // Every text the progress line showed, in order.
    std::vector<std::string> progressLog;
    bool restoreVisible = false;
    bool optionsVisible = false;
    std::optional<geo::Point> moreOrigin, restoreOrigin;
    std::optional<geo::Rect> cardFrame;
    int menuBuilds = 0;
    int focusCount = 0;
    // Each orderFront, true when it took the focus.
    std::vector<bool> fronts;
};

}  // namespace qv
