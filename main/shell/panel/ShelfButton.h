#pragma once

#include <QPushButton>

namespace qv {

// The capsule button of the panel's surface ("•••", "Restore Windows"): a dark brown capsule
// with its title in white, darker while pressed; no bezel of the style's own.
class ShelfButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace qv
