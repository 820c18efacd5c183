/*
 * Covers the parent widget with a transparent layer that paints the focus ring and presents the
 * keepsakes to assistive technology. Each element gets an accessible interface, made on first
 * request and kept in Qt's registry under an id; the id list runs parallel to the element list.
 * Replacing the elements announces and deletes the old interfaces before the lists change. Stage
 * coordinates pass through toView for both the ring and the accessible rectangles, so the two
 * agree on where a keepsake lies.
 */
#include "main/shell/panel/Overlay.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QWindow>

#include "main/look/Strings.h"

namespace qv {
namespace {

const QString groupName = QStringLiteral("Shelf");

// One keepsake as assistive technology sees it: a button inside the overlay's group, pressed
// or moved through its actions.
class ElementAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ElementAccessible(Overlay& overlay, std::shared_ptr<const Element> element)
        : overlay_(&overlay), element_(std::move(element)) {}

    // The overlay pointer becomes null when the widget is destroyed, so an interface still held by
    // a client reports itself invalid instead of reaching a dead widget.
    bool isValid() const override { return overlay_ && element_; }
    // An element has no QObject behind it, which is why accessibleElement registers its interface
    // by hand and keeps the id.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return overlay_ ? overlay_->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return overlay_ ? QAccessible::queryAccessibleInterface(overlay_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        switch (t) {
            case QAccessible::Name:
                return look::qstring(element_->title);
            case QAccessible::Description:
            case QAccessible::Help:
                return look::qstring(element_->help);
            default:
                return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!overlay_) return {};
        // Rounds outwards to whole pixels, so the reported rectangle covers the entire keepsake.
        const QRect local = overlay_->toView(element_->frame).toAlignedRect();
        return {overlay_->mapToGlobal(local.topLeft()), local.size()};
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.focusable = true;
        if (overlay_) {
            const auto focused = overlay_->focusedElement();
            // Without focus, or when the element is no longer in the overlay's list, this stays
            // false: the index is then -1, which equals no position.
            s.focused = focused && index() == int(*focused);
            s.invisible = !overlay_->isVisible();
        }
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override {
        // The press action comes first and is listed even if the element has no press callback;
        // doAction then does nothing for it.
        QStringList names{pressAction()};
        for (const Element::Action& action : element_->actions) names << look::qstring(action.name);
        return names;
    }
    void doAction(const QString& name) override {
        // Held for the call: pressing or moving reinstalls the shelf, which lets go of it.
        const std::shared_ptr<const Element> element = element_;
        if (name == pressAction()) {
            // The callback is copied as well, so it stays intact while it runs.
            const auto press = element->press;
            if (press) press();
            return;
        }
        // A name other than the press action goes to the element, using the same names that
        // actionNames lists.
        element->perform(name.toStdString());
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Finds the element by pointer identity, not by content, so two keepsakes with equal titles
    // are told apart. Gives -1 once the overlay is gone or holds other elements.
    int index() const {
        if (!overlay_) return -1;
        const auto& all = overlay_->elements();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i] == element_) return int(i);
        return -1;
    }

    QPointer<Overlay> overlay_;
    std::shared_ptr<const Element> element_;
};

// The overlay itself: the group "Shelf" whose children are the keepsakes' elements.
class OverlayAccessible : public QAccessibleWidget {
public:
    explicit OverlayAccessible(Overlay* overlay)
        : QAccessibleWidget(overlay, QAccessible::Grouping, groupName) {}

    int childCount() const override { return int(overlay()->elements().size()); }
    QAccessibleInterface* child(int index) const override {
        return overlay()->accessibleElement(index);
    }
    // The comparison works because accessibleElement returns the same registered object each time
    // for an index. Asking also creates the interfaces that do not exist yet.
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int i = 0; i < childCount(); ++i)
            if (overlay()->accessibleElement(i) == child) return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface* element = overlay()->accessibleElement(i);
            // Where keepsakes overlap, the one earliest in the list is returned. Both the point
            // and the rectangles are in screen coordinates.
            if (element && element->rect().contains(x, y)) return element;
        }
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        const auto focused = overlay()->focusedElement();
        return focused ? overlay()->accessibleElement(int(*focused)) : nullptr;
    }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? groupName : QAccessibleWidget::text(t);
    }

private:
    Overlay* overlay() const { return static_cast<Overlay*>(widget()); }
};

QAccessibleInterface* overlayFactory(const QString&, QObject* object) {
    // Returning null for other objects lets Qt go on to its other factories.
    if (auto* overlay = dynamic_cast<Overlay*>(object)) return new OverlayAccessible(overlay);
    return nullptr;
}

}  // namespace

Overlay::Overlay(QWidget* parent, std::function<geo::Rect()> stageFrame)
    : QWidget(parent), stageFrame_(std::move(stageFrame)) {
    // The static initializer installs the factory once per process, however many overlays are
    // made.
    static const bool factory = [] {
        QAccessible::installFactory(overlayFactory);
        return true;
    }();
    (void)factory;
    // Clicks fall through to the shelf below; the overlay is there to be seen and read, not
    // pressed with the mouse.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(groupName);
    // The parent's resize events are needed to keep the overlay the same size, as it sits in no
    // layout here.
    if (parent) parent->installEventFilter(this);
}

Overlay::~Overlay() {
    // The registry, not the widget, owns the elements' interfaces, so they have to be deleted
    // explicitly.
    forgetAccessibles();
}

// Scales from a stage 1240 units wide, using the width's factor for both axes. With the stage
// frame at (100, 50) and 620 wide, k is 0.5, and a rectangle at (40, 20) of 80 by 60 lands at
// (120, 60) as 40 by 30. A frame of no width uses 1 to avoid collapsing everything.
QRectF Overlay::toView(const geo::Rect& r) const {
    const geo::Rect frame = stageFrame_ ? stageFrame_() : geo::Rect{{0, 0}, {1240, 640}};
    const double k = frame.width() > 0 ? frame.width() / 1240 : 1;
    return {frame.minX() + r.minX() * k, frame.minY() + r.minY() * k, r.width() * k,
            r.height() * k};
}

void Overlay::setRing(std::optional<QRectF> ring) {
    if (ring == ring_) return;
    ring_ = ring;
    update();
}

void Overlay::showRing(const std::optional<geo::Rect>& ring) {
    // The ring is stored in view coordinates as converted now, so after the stage frame changes it
    // has to be shown again to follow.
    setRing(ring ? std::optional<QRectF>(toView(*ring)) : std::nullopt);
}

void Overlay::attach(bool attached) {
    if (!attached) {
        hide();
        return;
    }
    // The parent may have been resized before the overlay was attached, so its size is taken again
    // here; raising then puts the overlay above its siblings.
    if (parentWidget()) setGeometry(parentWidget()->rect());
    show();
    raise();
}

bool Overlay::eventFilter(QObject* watched, QEvent* event) {
    // Covers the parent as it resizes.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The event is only observed; the parent still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void Overlay::forgetAccessibles() {
    for (const QAccessible::Id id : accessibles_) {
        // An id of 0 marks an element whose interface was never requested, so there is nothing to
        // announce or delete.
        if (!id) continue;
        QAccessibleInterface* element = QAccessible::accessibleInterface(id);
        if (element && QAccessible::isActive()) {
            // The notice goes out while the interface still exists, since clients may query it in
            // response; deletion follows.
            QAccessibleEvent gone(element, QAccessible::ObjectDestroyed);
            QAccessible::updateAccessibility(&gone);
        }
        QAccessible::deleteAccessibleInterface(id);
    }
    accessibles_.clear();
}

void Overlay::setElements(std::vector<std::shared_ptr<const Element>> elements) {
    // Must run before the id list is overwritten, or the old interfaces would stay registered with
    // no way to find them.
    forgetAccessibles();
    // The focus is an index into the old list and could point at a different keepsake in the new
    // one.
    focused_.reset();
    elements_ = std::move(elements);
    accessibles_.assign(elements_.size(), 0);
    // With no assistive technology active, the interfaces are left to be created on demand.
    if (!QAccessible::isActive()) return;
    for (std::size_t i = 0; i < elements_.size(); ++i) {
        QAccessibleEvent made(accessibleElement(int(i)), QAccessible::ObjectCreated);
        QAccessible::updateAccessibility(&made);
    }
}

QAccessibleInterface* Overlay::accessibleElement(int i) {
    if (i < 0 || std::size_t(i) >= elements_.size()) return nullptr;
    // Held by reference, so the new id is stored in the list and later calls reuse the interface.
    QAccessible::Id& id = accessibles_[std::size_t(i)];
    if (!id)
        id = QAccessible::registerAccessibleInterface(
            new ElementAccessible(*this, elements_[std::size_t(i)]));
    return QAccessible::accessibleInterface(id);
}

void Overlay::announceFocus(std::size_t element) {
    // Recorded even when accessibility is inactive, so a client that connects later finds the
    // right focus.
    focused_ = element;
    if (!QAccessible::isActive()) return;
    if (QAccessibleInterface* focused = accessibleElement(int(element))) {
        QAccessibleEvent event(focused, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

void Overlay::paintEvent(QPaintEvent*) {
    if (!ring_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The style's keyboard focus colour.
    painter.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), 3));
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on the outline, so the 3-unit stroke reaches 1.5 units beyond the ring's
    // rectangle on each side.
    painter.drawRoundedRect(*ring_, 12, 12);
}

}  // namespace qv
