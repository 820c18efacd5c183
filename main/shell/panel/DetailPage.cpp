/*
 * Builds a page as a header band above a content widget, paints its rounded background and lets
 * the band drag the panel that holds it. The constructor fixes the content's size and position;
 * later resizes only lay the title out again from the full text. A left press in the band stores
 * the pointer's offset from the panel, moves apply it and a left release clears it. Separately,
 * fit() works out the panel frame for a preferred size.
 */
#include "main/shell/panel/DetailPage.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <algorithm>

#include "main/look/Palette.h"
#include "main/look/Strings.h"
#include "platform/symbols/Symbols.h"

namespace qv {
namespace {

QFont headerFont() {
    QFont font;
    font.setPixelSize(14);
    font.setWeight(QFont::DemiBold);
    return font;
}

}  // namespace

DetailPage::DetailPage(Destination destination, std::string title, QWidget* content,
                       geo::Size contentSize, std::function<void()> back)
    : destination_(std::move(destination)),
      title_(std::move(title)),
      content_(content),
      preferredSize_{contentSize.width, contentSize.height + headerHeight} {
    setAttribute(Qt::WA_TranslucentBackground);
    const int w = int(contentSize.width), h = int(contentSize.height);
    // A hidden widget gets its resize event only once it is shown, so this call does not reach
    // placeTitle() while titleLabel_ is still null.
    resize(w, h + int(headerHeight));
    if (content_) {
        content_->setParent(this);
        content_->setGeometry(0, int(headerHeight), w, h);
        // Photo content fills its own rectangle with the inspector colour; gift and book content
        // keep the background they came with.
        if (std::holds_alternative<Photo>(destination_)) {
            content_->setAutoFillBackground(true);
            QPalette p = content_->palette();
            p.setColor(QPalette::Window, palette::inspectorWindow);
            content_->setPalette(p);
        }
    }
    back_ = new QToolButton(this);
    back_->setText(QStringLiteral("Back"));
    back_->setIcon(symbolIcon("chevron.left", 14, QFont::DemiBold, palette::accentTeal));
    back_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    back_->setAutoRaise(true);
    back_->setFont(headerFont());
    back_->setStyleSheet(
        QStringLiteral("QToolButton { color: rgb(36, 92, 84); border: none; "
                       "background: transparent; }"));
    back_->setGeometry(15, 6, 60, 32);
    back_->setCursor(Qt::PointingHandCursor);
    connect(back_, &QToolButton::clicked, this, [back = std::move(back)] {
        if (back) back();
    });
    titleLabel_ = new QLabel(this);
    titleLabel_->setFont(headerFont());
    titleLabel_->setAlignment(Qt::AlignCenter);
    QPalette p = titleLabel_->palette();
    p.setColor(QPalette::WindowText, palette::detailTitle);
    titleLabel_->setPalette(p);
    setWindowTitle(look::qstring(title_));
    placeTitle();
}

// Content hinting 320 by 480 makes a page preferring 320 by 524, header included. Null content
// leaves a width of zero and the header's height.
DetailPage::DetailPage(Destination destination, std::string title, QWidget* content,
                       std::function<void()> back)
    : DetailPage(std::move(destination), std::move(title), content,
                 content ? geo::Size{double(content->sizeHint().width()),
                                     double(content->sizeHint().height())}
                         : geo::Size{0, 0},
                 std::move(back)) {}

QSize DetailPage::sizeHint() const {
    return QSizeF(preferredSize_.width, preferredSize_.height).toSize();
}

void DetailPage::placeTitle() {
    // Both sides give up 94 points, clear of the back button ending at 75, so the title stays
    // centred on the page: a width of 400 leaves 212. Pages narrower than 188 get a zero width,
    // not a negative one.
    const int w = std::max(0, width() - 188);
    titleLabel_->setGeometry(94, 13, w, 18);
    // Middle-elided, as a long file name reads best with its start and end.
    titleLabel_->setText(
        titleLabel_->fontMetrics().elidedText(look::qstring(title_), Qt::ElideMiddle, w));
}

void DetailPage::resizeEvent(QResizeEvent*) {
    placeTitle();
}

QWidget* DetailPage::panel() const {
    // Drawn scaled, the page is a window of its own in the holder's scene: the panel is the view's.
    if (const QGraphicsProxyWidget* proxy = graphicsProxyWidget())
        if (proxy->scene() && !proxy->scene()->views().isEmpty())
            return proxy->scene()->views().front()->window();
    return window();
}

void DetailPage::mousePressEvent(QMouseEvent* event) {
    grab_.reset();
    // Event positions are the page's own, unscaled: the band is the top 44 points either way.
    if (event->button() == Qt::LeftButton && event->position().y() < headerHeight)
        grab_ = event->globalPosition().toPoint() - panel()->pos();
    // Other presses on the background do nothing.
    event->accept();
}

void DetailPage::mouseMoveEvent(QMouseEvent* event) {
    // Moved by the page itself, as the desktop shelf is by its band: this needs no window
    // manager's move support.
    if (!grab_ || !(event->buttons() & Qt::LeftButton)) return;
    panel()->move(event->globalPosition().toPoint() - *grab_);
}

void DetailPage::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) grab_.reset();
}

void DetailPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 18, 18);
    painter.fillPath(path, palette::detailBackground);
}

// The tightest ratio sets one scale for both axes: 600 by 800 in a 1000 by 600 frame at the origin
// scales by 0.75 to 450 by 600. Around the midpoint (900, 300), x would be 675 but is held to 550,
// and y is 0.
geo::Rect DetailPage::fit(geo::Size preferred, const geo::Rect& around, const geo::Rect& in) {
    const double scale =
        std::min({in.width() / preferred.width, 1.0, in.height() / preferred.height});
    const geo::Size size{preferred.width * scale, preferred.height * scale};
    // Per axis: at most the far edge less the size first, then at least the near edge.
    const double x =
        std::max(std::min(around.midX() - size.width / 2, in.maxX() - size.width), in.minX());
    const double y =
        std::max(std::min(around.midY() - size.height / 2, in.maxY() - size.height), in.minY());
    return {{x, y}, size};
}

}  // namespace qv
