/*
 * Paints the whole button itself and never calls the QPushButton painting, so only the capsule and
 * its title appear.
 */
#include "main/shell/panel/ShelfButton.h"

#include <QPainter>

#include "main/look/Painting.h"
#include "main/look/Palette.h"

namespace qv {

void ShelfButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    // A radius of half the height rounds both ends fully: 24 high gives 12.
    paint::fillRoundedRect(
        painter, bounds, bounds.height() / 2,
        isDown() ? withAlpha(palette::capsulePressed, 0.96) : withAlpha(palette::capsule, 0.96));
    paint::drawCentredText(painter, text(), look::systemFont(12, QFont::DemiBold), Qt::white,
                           bounds.center().x(), bounds.center().y() - 7.5);
}

}  // namespace qv
