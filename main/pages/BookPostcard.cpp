/*
 * Paints the book's postcards: the picture side by itself, and the received card with its message
 * under the picture, slightly turned. Both go through PostcardPicture::draw, so front and postmark
 * come out alike, and each widget hands in its own wash cache. The received card fixes its height
 * from the font and the line limit, then lays its message out again at each paint for the width it
 * has. PhotoButton wraps a picture widget and turns a click into the entry's openPhoto call.
 */
#include "main/pages/BookPostcard.h"

#include <QPainter>
#include <QTextLayout>

#include "main/look/BookDrawing.h"
#include "main/pages/BookControls.h"
#include "main/pages/PostcardArt.h"

namespace qv {

using namespace bookDrawing;

namespace {

// Sets both the height reserved in the ReceivedCard constructor and the cut in shownLines, so the
// two stay in step.
constexpr int kMessageLines = 6;
const QRectF kPostmark(0, 0, 56, 56);

void drawPaper(QPainter& painter, const QRectF& rect) {
    PostcardPaper::draw(painter, rect);
}

// The postmark 56 × 56, turned 12° clockwise about its centre.
void drawPostmark(QPainter& painter, const QPointF& centre) {
    // With the origin moved to the centre first, the mark turns about its own middle. Save and
    // restore keep the turn away from whatever is painted next.
    painter.save();
    painter.translate(centre);
    painter.rotate(12);
    Postmark::draw(painter, QRectF(-kPostmark.width() / 2, -kPostmark.height() / 2,
                                   kPostmark.width(), kPostmark.height()));
    painter.restore();
}

}  // namespace

void PostcardPaperWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    drawPaper(painter, QRectF(rect()).adjusted(1, 0, -1, -3));
}

PostcardPicture::PostcardPicture(std::shared_ptr<BookEntry> entry, CardTheme theme,
                                 bool showsFigure, QWidget* parent)
    : QWidget(parent), entry_(std::move(entry)), theme_(theme), showsFigure_(showsFigure) {
    setFixedHeight(height);
}

void PostcardPicture::setTheme(CardTheme theme) {
    if (theme == theme_) return;
    theme_ = theme;
    update();
}

void PostcardPicture::draw(QPainter& painter, const QRectF& rect, BookEntry& entry, CardTheme theme,
                           bool showsFigure, PhotoWashCache* cache) {
    const PostcardFront front{.image = entry.image(), .theme = theme, .showsFigure = showsFigure};
    front.draw(painter, rect, cache);
    // The mark is placed from the fitted front, not from the rectangle handed in. With a fitted
    // right edge of 300 and a top of 6, its centre is at 300 − 7 − 28 = 265 and 6 + 7 + 28 = 41.
    const QRectF fitted = PostcardFront::fitted(rect);
    drawPostmark(painter, QPointF(fitted.right() - 7 - kPostmark.width() / 2,
                                  fitted.top() + 7 + kPostmark.height() / 2));
}

void PostcardPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, QRectF(rect()).adjusted(6, 6, -6, 0), *entry_, theme_, showsFigure_, &wash_);
}

ReceivedCard::ReceivedCard(std::shared_ptr<BookEntry> entry, CardTheme theme, QString message,
                           QWidget* parent)
    : QWidget(parent), entry_(std::move(entry)), theme_(theme), message_(std::move(message)) {
    // The sum has to agree with messageRect, which takes 167 off the top and 3 + 6 off the bottom.
    // With a line spacing of 19 the card is 157 + 10 + 6 + 114 + 8 = 295 high and the message box
    // 295 − 176 = 119, room for six lines of 19.
    const double line = QFontMetricsF(georgia(16, true)).lineSpacing();
    setFixedHeight(int(PostcardPicture::height + 10 + 6 + line * kMessageLines + 8));
}

QRectF ReceivedCard::messageRect() const {
    const QRectF card = QRectF(rect()).adjusted(4, 0, -4, -3);
    return card.adjusted(9, PostcardPicture::height + 10, -9, -6);
}

QStringList ReceivedCard::shownLines() const {
    const QFont font = georgia(16, true);
    const QFontMetricsF metrics(font);
    const double width = messageRect().width();
    QStringList all;
    for (const QString& paragraph : message_.split(QLatin1Char('\n'))) {
        // A line's length is known only once its width is set, and the next createLine carries on
        // from there. An empty paragraph still gives one empty line, so blank lines count toward
        // the six.
        QTextLayout layout(paragraph, font);
        layout.beginLayout();
        bool any = false;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            all << paragraph.mid(line.textStart(), line.textLength()).trimmed();
            any = true;
        }
        layout.endLayout();
        if (!any) all << QString();
    }
    if (all.size() <= kMessageLines) return all;
    // More than fits: the sixth line runs on into an ellipsis.
    QStringList shown = all.mid(0, kMessageLines);
    const QString rest = all.mid(kMessageLines - 1).join(QLatin1Char(' '));
    QString cut = metrics.elidedText(rest, Qt::ElideRight, width);
    // Short lines may fit when joined, and elidedText then adds no mark: "Love," and "Ann" give
    // "Love, Ann" unchanged. The sixth line alone then takes the ellipsis, "Love,…".
    if (cut == rest) cut = metrics.elidedText(shown.last() + QChar(0x2026), Qt::ElideRight, width);
    shown.last() = cut;
    return shown;
}

void ReceivedCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Turns paper, picture and message together about the middle, so the rest is placed as if the
    // card were straight.
    painter.translate(rect().center());
    painter.rotate(1.6);
    painter.translate(-rect().center());
    const QRectF card = QRectF(rect()).adjusted(4, 0, -4, -3);
    drawPaper(painter, card);
    PostcardPicture::draw(
        painter,
        QRectF(card.left() + 6, card.top() + 6, card.width() - 12, PostcardPicture::height - 6),
        *entry_, theme_, true, &wash_);
    painter.setFont(georgia(16, true));
    painter.setPen(BookStyle::ink);
    const QRectF box = messageRect();
    const double line = QFontMetricsF(painter.font()).lineSpacing();
    double y = box.top();
    for (const QString& text : shownLines()) {
        painter.drawText(QRectF(box.left(), y, box.width(), line), Qt::AlignLeft | Qt::AlignTop,
                         text);
        y += line;
    }
}

namespace {

// "View photo" on its dark capsule.
class ViewPhotoBadge : public QWidget {
public:
    explicit ViewPhotoBadge(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        const QFontMetricsF metrics(systemFont(12, QFont::Medium));
        // paintEvent uses the same 9, 12 and 5 to place symbol and text, so these change together.
        setFixedSize(int(std::ceil(9 + 12 + 5 + metrics.horizontalAdvance(text()) + 9)),
                     int(std::ceil(5 + metrics.height() + 5)));
    }
    static QString text() { return QStringLiteral("View photo"); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlphaByte(palette::scrim, int(255 * 0.65)));
        painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        drawSymbol(painter, "photo", QRectF(9, 0, 12, r.height()), 12, QFont::Medium, Qt::white);
        painter.setFont(systemFont(12, QFont::Medium));
        painter.setPen(Qt::white);
        painter.drawText(r.adjusted(9 + 12 + 5, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
};

}  // namespace

PhotoButton::PhotoButton(std::shared_ptr<BookEntry> entry, QWidget* picture, QWidget* parent)
    : QAbstractButton(parent), entry_(std::move(entry)), picture_(picture) {
    picture_->setParent(this);
    picture_->setAttribute(Qt::WA_TransparentForMouseEvents);
    badge_ = new ViewPhotoBadge(this);
    // Takes the height the picture has now, so the picture must have its fixed height before it is
    // passed in.
    setFixedHeight(picture_->height());
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // An entry with no openPhoto set makes the click do nothing.
        if (entry_->openPhoto) entry_->openPhoto();
    });
}

QSize PhotoButton::sizeHint() const {
    return {picture_->sizeHint().width(), picture_->height()};
}

void PhotoButton::resizeEvent(QResizeEvent*) {
    picture_->setGeometry(rect());
    // 7 points in from the picture side's edges (it is inset 6 in its paper).
    badge_->move(6 + 7, height() - 7 - badge_->height());
}

// QAbstractButton leaves paintEvent pure virtual, so an override has to exist even though it
// paints nothing.
void PhotoButton::paintEvent(QPaintEvent*) {
    // The picture and the badge are children drawn over it.
}

}  // namespace qv
