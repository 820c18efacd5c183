/*
 * Runs the floating panel window: it swaps between the surface and a pushed page, attaches
 * dialogs, sets the window's place in the stacking order and turns the menu model into pop-up
 * menus and shortcuts. An application-wide event filter repeats the stacking when the window is
 * exposed and turns key presses on a page into its back action, with page_, back_ and sheet_
 * deciding whether it may. Menus are built from what menuState_ returns at that moment, so they
 * stay empty until setMenu() has been called.
 */
#include "main/shell/panel/PresentationPanel.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStackedLayout>
#include <QWindow>

#include "main/look/Strings.h"
#include "main/shell/panel/PageHolder.h"
#include "main/shell/panel/Surface.h"
#include "platform/desktop/LiveDesktop.h"
#include "platform/desktop/PanelStacking.h"

namespace qv {
namespace {

geo::Rect toRect(const QRect& r) {
    return {{double(r.x()), double(r.y())}, {double(r.width()), double(r.height())}};
}

PanelScreen panelScreen(const QScreen& screen) {
    const desktop::Screen system =
        desktop::screenOf(screen, QGuiApplication::platformName() == QLatin1String("xcb"));
    return {toRect(screen.geometry()), toRect(screen.availableGeometry()), system.devicePixelRatio,
            system.display};
}

// The items of a menu model as toolkit actions under `menu`.
void fill(QMenu& menu, const std::vector<MenuItem>& items, const MenuState& state,
          const std::function<void(const MenuItem&)>& choose) {
    for (const MenuItem& item : items) {
        if (item.separator) {
            menu.addSeparator();
            continue;
        }
        // An item with a submenu only opens it: it gets no key and no call to `choose`. The items
        // below it are filled by the same function with the same state.
        if (!item.submenu.empty()) {
            QMenu* sub = menu.addMenu(look::qstring(item.title));
            fill(*sub, item.submenu, state, choose);
            sub->setEnabled(validateMenuItem(item, state));
            continue;
        }
        // Qt's code for a letter key is the capital's character code, so 'm' becomes 'M' and gives
        // Ctrl+M. Without a key the sequence is empty.
        const QKeySequence keys =
            item.key ? QKeySequence(Qt::CTRL | Qt::Key(std::toupper(*item.key))) : QKeySequence();
        // An application key is shown after a tab, the menu's own way of showing a key it does
        // not bind: a second binding would make the key ambiguous while the menu is open.
        QAction* action = menu.addAction(
            item.applicationKey
                ? look::qstring(item.title) + u'\t' + keys.toString(QKeySequence::NativeText)
                : look::qstring(item.title));
        // An unchecked item is not checkable at all, so choosing it cannot switch on a mark that
        // the state does not hold.
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
        action->setEnabled(validateMenuItem(item, state));
        if (item.key && !item.applicationKey) action->setShortcut(keys);
        // The item is captured by value because the model it comes from is a local of buildMenu()
        // and is gone by the time the user chooses something.
        if (choose)
            QObject::connect(action, &QAction::triggered, &menu, [choose, item] { choose(item); });
    }
}

}  // namespace

PresentationPanel::PresentationPanel() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("Quorvel"));
    // A stacked layout makes the first widget added its current one, so the panel starts out
    // showing the surface.
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    surface_ = new Surface;
    stack_->addWidget(surface_);
    pageHolder_ = new PageHolder;
    stack_->addWidget(pageHolder_);
    // The filter sits on the application because one on the panel would not see key presses
    // delivered to the panel's child widgets.
    qApp->installEventFilter(this);
}

PresentationPanel::~PresentationPanel() {
    qApp->removeEventFilter(this);
}

void PresentationPanel::showPage(QWidget* page, std::function<void()> back) {
    page_ = page;
    back_ = std::move(back);
    pageHolder_->setPage(page);
    stack_->setCurrentWidget(pageHolder_);
}

// Clearing page_ and back_ also switches off the page shortcuts, since eventFilter() needs both.
void PresentationPanel::showSurface() {
    pageHolder_->setPage(nullptr);
    page_ = nullptr;
    back_ = nullptr;
    stack_->setCurrentWidget(surface_);
}

void PresentationPanel::openSheet(QDialog* sheet, std::function<void(int)> ended) {
    sheet_ = sheet;
    // Changing the parent alone would reset the window flags and turn the dialog into a plain
    // child widget, so its own flags are passed along. The panel owns the sheet from here on.
    sheet->setParent(this, sheet->windowFlags());
    sheet->setWindowModality(Qt::WindowModal);
    connect(sheet, &QDialog::finished, this, [this, sheet, ended = std::move(ended)](int result) {
        // The slot is emptied before `ended` runs, so that callback already sees hasSheet() as
        // false and can open a following sheet. The comparison keeps a different sheet in the slot
        // from being cleared. sheetEnded comes last, after the result has been handled.
        if (sheet_ == sheet) sheet_ = nullptr;
        if (ended) ended(result);
        if (sheetEnded) sheetEnded();
    });
    sheet->open();
}

void PresentationPanel::startWindowDrag() {
    // There is no window handle until the native window has been created, and then the call does
    // nothing.
    if (QWindow* window = windowHandle()) window->startSystemMove();
}

void PresentationPanel::setMenu(std::function<MenuState()> state,
                                std::function<void(const MenuItem&)> choose) {
    menuState_ = std::move(state);
    choose_ = std::move(choose);
    rebuildMenu();
}

QMenu* PresentationPanel::buildMenu(QWidget* parent) const {
    auto* menu = new QMenu(parent);
    if (!menuState_) return menu;
    // One snapshot of the state serves both the model and the enabling of its items, so the two
    // cannot disagree within a menu.
    const MenuState state = menuState_();
    const MenuModel model = shelfMenu(state);
    menu->setTitle(look::qstring(model.title));
    fill(*menu, model.items, state, choose_);
    return menu;
}

void PresentationPanel::popUpMenu(geo::Point at) {
    QMenu* menu = buildMenu(this);
    // popup() returns at once while the menu is still open, so the menu has to delete itself when
    // it closes. Otherwise one menu per call would pile up under the panel.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(surface_->mapToGlobal(QPoint(int(at.x), int(at.y))));
}

void PresentationPanel::rebuildMenu() {
    // A frameless panel has no menu bar: the menu's keys are the panel's own Ctrl shortcuts.
    for (QAction* action : shortcuts_) {
        removeAction(action);
        delete action;
    }
    // The deleted actions must leave the list even when there is no state to build from, or the
    // next rebuild would delete them a second time.
    shortcuts_.clear();
    if (!menuState_) return;
    const MenuState state = menuState_();
    // A named std::function captured by reference lets the lambda call itself for submenus. An
    // empty submenu ends the recursion.
    const std::function<void(const std::vector<MenuItem>&)> add =
        [&](const std::vector<MenuItem>& items) {
            for (const MenuItem& item : items) {
                add(item.submenu);
                // Keys marked as application keys are bound here like the others, while fill()
                // shows those as text only.
                if (!item.key) continue;
                auto* action = new QAction(look::qstring(item.title), this);
                action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(std::toupper(*item.key))));
                action->setShortcutContext(Qt::WindowShortcut);
                action->setEnabled(validateMenuItem(item, state));
                connect(action, &QAction::triggered, this, [this, item] {
                    // Asked again when pressed: a sheet may have opened since.
                    if (choose_ && menuState_ && validateMenuItem(item, menuState_()))
                        choose_(item);
                });
                addAction(action);
                shortcuts_.push_back(action);
            }
        };
    add(options(state).items);
}

geo::Rect PresentationPanel::frame() const {
    return toRect(geometry());
}

void PresentationPanel::setFrame(const geo::Rect& frame) {
    // Positions and sizes are rounded to whole points, so frame() can differ by a fraction from
    // what was set here.
    setGeometry(QRectF(frame.minX(), frame.minY(), frame.width(), frame.height()).toRect());
}

std::optional<PanelScreen> PresentationPanel::screen() const {
    // The class name is needed: this override hides the widget's own screen(), and a plain call
    // would call itself without end.
    if (const QScreen* own = QWidget::screen()) return panelScreen(*own);
    if (const QScreen* main = QGuiApplication::primaryScreen()) return panelScreen(*main);
    return std::nullopt;
}

std::vector<PanelScreen> PresentationPanel::screens() const {
    std::vector<PanelScreen> list;
    for (const QScreen* s : QGuiApplication::screens()) list.push_back(panelScreen(*s));
    return list;
}

void PresentationPanel::setLevel(PanelMode mode) {
    // The mode is stored first, so a level set before the window is exposed is not lost:
    // eventFilter() applies it on the next expose event.
    mode_ = mode;
    applyStacking();
}

void PresentationPanel::applyStacking() {
    QWindow* window = windowHandle();
    // Before the window manager maps the window it ignores the messages: sent again on expose.
    if (!window || !window->isExposed()) return;
    desktop::placeOnDesktop(*window, mode_ == PanelMode::desktop);
    // Without a compositor translucent pixels turn black: show only what the stage paints.
    if (desktop::compositorRunning(*window))
        clearMask();
    else
        setMask(QRegion(rect()));
}

void PresentationPanel::orderFront(bool takeFocus) {
    show();
    raise();
    // Without focus the panel is just shown and raised. WA_ShowWithoutActivating, set in the
    // constructor, keeps show() from activating it.
    if (!takeFocus) return;
    activateWindow();
    if (QWindow* window = windowHandle()) window->requestActivate();
    surface_->setFocus(Qt::ActiveWindowFocusReason);
}

void PresentationPanel::focus() {
    activateWindow();
    if (QWindow* window = windowHandle()) window->requestActivate();
    surface_->setFocus(Qt::OtherFocusReason);
}

void PresentationPanel::setTitle(const std::string& title) {
    setWindowTitle(look::qstring(title));
}

void PresentationPanel::setToolTip(const std::optional<std::string>& tip) {
    surface_->setToolTip(tip ? look::qstring(*tip) : QString());
}

void PresentationPanel::setProgress(const std::optional<std::string>& progress) {
    surface_->showProgress(progress);
}

void PresentationPanel::setRestoreButtonVisible(bool visible) {
    surface_->restore()->setVisible(visible);
}

void PresentationPanel::setOptionsButtonVisible(bool visible) {
    surface_->more()->setVisible(visible);
}

void PresentationPanel::placeButtons(geo::Point more, geo::Point restore) {
    surface_->more()->move(QPointF(more.x, more.y).toPoint());
    surface_->restore()->move(QPointF(restore.x, restore.y).toPoint());
}

void PresentationPanel::setCardOnSurface(const std::optional<geo::Rect>& frame) {
    cardFrame_ = frame;
    surface_->update();
}

bool PresentationPanel::eventFilter(QObject* watched, QEvent* event) {
    // The application's filter sees the window's own events too.
    if (event->type() == QEvent::Expose && watched == windowHandle()) applyStacking();
    // Returning false lets the event go on to its receiver. With a sheet attached the keys are
    // left alone, so Escape still reaches the dialog. A page deleted by its owner turns page_ null
    // and ends the shortcuts too.
    if (event->type() != QEvent::KeyPress || !page_ || sheet_ || !back_) return false;
    // The filter also sees key presses addressed to the window object, which is no widget. The
    // cast turns those away, so the key is handled once it reaches a widget.
    auto* widget = qobject_cast<QWidget*>(watched);
    // A scaled page's widgets live in a window of their own inside the holder's view.
    if (!widget || (widget->window() != this && !pageHolder_->holds(widget))) return false;
    // The page shortcuts come before the page's own widgets see the key.
    const auto* key = static_cast<QKeyEvent*>(event);
    // Only the Ctrl bit is tested, so further modifiers do not matter: Ctrl+Shift+W goes back as
    // well. Escape needs no modifier.
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    if (key->key() == Qt::Key_Escape ||
        (ctrl && (key->key() == Qt::Key_BracketLeft || key->key() == Qt::Key_W))) {
        back_();
        return true;
    }
    return false;
}

}  // namespace qv
