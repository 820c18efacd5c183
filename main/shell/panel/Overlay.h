#pragma once

#include <QAccessible>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "main/shell/stage/ShelfInteraction.h"

namespace qv {

// The view over the shelf that carries its accessibility group ("Shelf", one button per
// keepsake with "Move Left" and "Move Right" where that place exists) and draws the keyboard
// focus ring around the focused keepsake. Pointer events pass through it to the views below. It
// covers its parent; design points reach it through the stage's frame in the parent.
class Overlay : public QWidget, public ShelfOverlay {
public:
    // `stageFrame`: where the 1240 × 640 design space lies in the parent; none is the identity.
    explicit Overlay(QWidget* parent = nullptr, std::function<geo::Rect()> stageFrame = {});
    ~Overlay() override;

    // The focus ring in the overlay's coordinates (y down); none draws nothing.
    const std::optional<QRectF>& ring() const { return ring_; }
    void setRing(std::optional<QRectF> ring);

    const std::vector<std::shared_ptr<const Element>>& elements() const { return elements_; }
    // A design rectangle in the overlay's coordinates.
    QRectF toView(const geo::Rect& design) const;

    // The accessibility of element i (made on first use); null out of range.
    QAccessibleInterface* accessibleElement(int i);
    std::optional<std::size_t> focusedElement() const { return focused_; }

    // ShelfOverlay
    void attach(bool attached) override;
    void setElements(std::vector<std::shared_ptr<const Element>> elements) override;
    void showRing(const std::optional<geo::Rect>& ring) override;
    void announceFocus(std::size_t element) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void forgetAccessibles();

    std::function<geo::Rect()> stageFrame_;
    std::optional<QRectF> ring_;
    std::vector<std::shared_ptr<const Element>> elements_;
    // Registered accessibility interfaces of the elements, 0 until made.
    std::vector<QAccessible::Id> accessibles_;
    std::optional<std::size_t> focused_;
};

}  // namespace qv
