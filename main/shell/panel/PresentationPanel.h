#pragma once

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "main/shell/panel/MenuModel.h"
#include "main/shell/panel/PanelHost.h"

class QMenu;
class QStackedLayout;

namespace qv {

class PageHolder;
class Surface;

// The one floating panel: a frameless, translucent tool window that never takes the focus by
// showing. Its content is the surface or a page pushed over it. On the desktop it stands below
// every window on every workspace (through the window manager, so the window is never
// re-created); in the other modes it is an ordinary window. One sheet at a time is attached to
// it; while one is, the page shortcuts and the menu's items do nothing.
class PresentationPanel : public QWidget, public PanelHost {
public:
    PresentationPanel();
    ~PresentationPanel() override;

    Surface* surface() const { return surface_; }
    PageHolder* pageHolder() const { return pageHolder_; }

    // A page over the surface, with what its back button does; none shows the surface again.
    // The page is laid out at its size hint and scaled down in a smaller panel. While a page
    // shows, Escape, Ctrl+[ and Ctrl+W go back unless a sheet is attached.
    void showPage(QWidget* page, std::function<void()> back);
    void showSurface();

    // Opens `sheet` window-modally as the panel's one attached sheet; `ended` gets its result
    // once it is closed, when the slot is already empty again.
    void openSheet(QDialog* sheet, std::function<void(int result)> ended = {});
    QDialog* attachedSheet() const { return sheet_; }

    // The window drag of a press on the card (only during a press).
    void startWindowDrag();

    // The menu: what it is built from, and what its items do. rebuildMenu() refreshes the
    // panel's Ctrl shortcuts; popUpMenu shows it at a point of the surface.
    void setMenu(std::function<MenuState()> state, std::function<void(const MenuItem&)> choose);
    void popUpMenu(geo::Point at);
    QMenu* buildMenu(QWidget* parent) const;

    // PanelHost.
    geo::Rect frame() const override;
    void setFrame(const geo::Rect& frame) override;
    std::optional<PanelScreen> screen() const override;
    std::vector<PanelScreen> screens() const override;
    void setLevel(PanelMode mode) override;
    void orderFront(bool takeFocus) override;
    void focus() override;
    bool isVisible() const override { return QWidget::isVisible(); }
    bool isMinimized() const override { return QWidget::isMinimized(); }
    bool hasSheet() const override { return sheet_ != nullptr; }
    void setTitle(const std::string& title) override;
    void setToolTip(const std::optional<std::string>& text) override;
    void setProgress(const std::optional<std::string>& text) override;
    void setRestoreButtonVisible(bool visible) override;
    void setOptionsButtonVisible(bool visible) override;
    void placeButtons(geo::Point more, geo::Point restore) override;
    void setCardOnSurface(const std::optional<geo::Rect>& frame) override;
    void rebuildMenu() override;

    PanelMode mode() const { return mode_; }
    const std::optional<geo::Rect>& cardOnSurface() const { return cardFrame_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyStacking();

    Surface* surface_ = nullptr;
    PageHolder* pageHolder_ = nullptr;
    QStackedLayout* stack_ = nullptr;
    QPointer<QWidget> page_;
    std::function<void()> back_;
    QPointer<QDialog> sheet_;
    PanelMode mode_ = PanelMode::ready;
    std::optional<geo::Rect> cardFrame_;
    std::function<MenuState()> menuState_;
    std::function<void(const MenuItem&)> choose_;
    std::vector<QAction*> shortcuts_;
};

}  // namespace qv
