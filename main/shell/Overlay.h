#pragma once

#include <QRectF>
#include <QWidget>
#include <optional>

namespace qv {

// The view over the shelf that carries its accessibility group ("Shelf") and draws the keyboard
// focus ring around the focused keepsake. Pointer events pass through it to the views below.
class Overlay : public QWidget {
public:
    explicit Overlay(QWidget* parent = nullptr);

    // The focus ring in the overlay's coordinates (y down); none draws nothing.
    const std::optional<QRectF>& ring() const { return ring_; }
    void setRing(std::optional<QRectF> ring);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QRectF> ring_;
};

}  // namespace qv
