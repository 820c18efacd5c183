/*
 * Shows one page widget at full size when it fits, or shrunk as a whole through a graphics view
 * when it does not. A new page and a resize both end in arrange(), which works out the scale and
 * moves the page between two homes: a plain child of the holder, or the widget of a proxy in the
 * scene. The page has to leave one home before it enters the other, and scaled() tells which one
 * it is in.
 */
#include "main/shell/panel/PageHolder.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <algorithm>

namespace qv {

PageHolder::PageHolder(QWidget* parent) : QWidget(parent) {
    scene_ = new QGraphicsScene(this);
    view_ = new QGraphicsView(scene_, this);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view_->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                          QPainter::TextAntialiasing);
    // The page's rounded corners show the desktop behind them.
    view_->setBackgroundBrush(Qt::NoBrush);
    view_->setStyleSheet(QStringLiteral("QGraphicsView { background: transparent; }"));
    view_->viewport()->setAutoFillBackground(false);
    view_->hide();
}

void PageHolder::setPage(QWidget* page) {
    if (page_ && page_ != page) {
        // Out of the view and hidden, still the holder's child until its owner deletes it.
        if (proxy_ && proxy_->widget() == page_) proxy_->setWidget(nullptr);
        page_->setParent(this);
        page_->hide();
    }
    page_ = page;
    arrange();
}

bool PageHolder::scaled() const {
    return page_ && proxy_ && proxy_->widget() == page_;
}

bool PageHolder::holds(const QWidget* widget) const {
    for (; widget; widget = widget->parentWidget())
        if (widget == page_) return true;
    return false;
}

void PageHolder::resizeEvent(QResizeEvent*) {
    arrange();
}

void PageHolder::arrange() {
    if (!page_) {
        view_->hide();
        scale_ = 1;
        return;
    }
    const QSize preferred = page_->sizeHint().isValid() ? page_->sizeHint() : size();
    // The tighter side decides and the page is never enlarged: a 1000 × 800 page in a 500 × 600
    // holder gets min(1, 0.5, 0.75) = 0.5. An empty size would divide by zero, so it counts as
    // scale 1.
    scale_ = preferred.isEmpty() ? 1.0
                                 : std::min({1.0, double(width()) / preferred.width(),
                                             double(height()) / preferred.height()});
    if (scale_ >= 1) {
        // Releasing the page from the proxy leaves it without a parent, so the next line has to
        // take it back as a child.
        if (scaled()) proxy_->setWidget(nullptr);
        if (page_->parentWidget() != this) page_->setParent(this);
        page_->setGeometry(QRect(QPoint(0, 0), preferred));
        page_->show();
        view_->hide();
        return;
    }
    if (!scaled()) {
        // A widget is embedded as a window of its own.
        page_->setParent(nullptr);
        if (!proxy_)
            proxy_ = scene_->addWidget(page_);
        else
            proxy_->setWidget(page_);
    }
    page_->resize(preferred);
    page_->show();
    scene_->setSceneRect(0, 0, preferred.width(), preferred.height());
    view_->setTransform(QTransform::fromScale(scale_, scale_));
    view_->setGeometry(rect());
    view_->show();
}

}  // namespace qv
