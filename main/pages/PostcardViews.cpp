/*
 * Wraps the postcard's front, its postmark and its paper as widgets, each painting its art to fit
 * its own rectangle. The front view keeps a cache that it hands to every paint; the paper view
 * also places one content widget inside the paper's padding and shadow room.
 */
#include "main/pages/PostcardViews.h"

#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace qv {

PostcardFrontView::PostcardFrontView(PostcardFront front, QWidget* parent)
    : QWidget(parent), front_(std::move(front)) {
    setAccessibleName(PostcardFront::accessibleLabel(front_.theme));
}

void PostcardFrontView::setFront(PostcardFront front) {
    front_ = std::move(front);
    // The name comes from the theme, so it has to follow a new front.
    setAccessibleName(PostcardFront::accessibleLabel(front_.theme));
    update();
}

void PostcardFrontView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    front_.draw(painter, QRectF(rect()), &wash_);
}

PostmarkView::PostmarkView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName({});
}

void PostmarkView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Postmark::draw(painter, QRectF(rect()));
}

PostcardPaperView::PostcardPaperView(QWidget* content, QWidget* parent)
    : QWidget(parent), content_(content) {
    auto* layout = new QVBoxLayout(this);
    const int margin = int(std::lround(PostcardPaper::shadowReach + PostcardPaper::padding));
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(content_);
}

QSize PostcardPaperView::sizeFor(QSize content) {
    // Must equal the margin the constructor gives the layout, or the content would not get the
    // size asked for.
    const int margin = int(std::lround(PostcardPaper::shadowReach + PostcardPaper::padding));
    return content + QSize(2 * margin, 2 * margin);
}

void PostcardPaperView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const double reach = PostcardPaper::shadowReach;
    PostcardPaper::draw(painter, QRectF(rect()).adjusted(reach, reach, -reach, -reach));
}

}  // namespace qv
