/*
 * Draws the controls of the collection book: tiles, empty places, name fields, buttons and small
 * labels. Most are painted entirely by hand, while the name field lets Qt draw its text and adds a
 * rule below. Where a control reacts to the pointer, entering and leaving set a flag and ask for a
 * repaint, and the paint code picks its colours from that flag. Typed names go straight to a
 * binding, and refresh() brings outside changes back into the field.
 */
#include "main/pages/BookControls.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include "main/look/BookDrawing.h"

namespace qv {

using namespace bookDrawing;

namespace {

QString tileTitle(const BookEntry& entry) {
    return qstring(entry.tileTitle());
}

}  // namespace

BookTile::BookTile(std::shared_ptr<BookEntry> entry, bool selected, bool pinned,
                   std::optional<std::string> caption, std::function<void()> action,
                   QWidget* parent)
    : QAbstractButton(parent),
      entry_(std::move(entry)),
      selected_(selected),
      pinned_(pinned),
      caption_(std::move(caption)) {
    setCursor(Qt::PointingHandCursor);
    // A click only runs the action; it does not toggle the tile, whose selection is given at
    // construction.
    setCheckable(false);
    // Reads the member, because the parameter was moved from. A pinned gift is announced as its
    // title, "miniature", "from" with the sender, and "pinned".
    QStringList label{tileTitle(*entry_), QStringLiteral("miniature")};
    if (entry_->received) label << QStringLiteral("from ") + qstring(entry_->received->from);
    if (pinned_) label << QStringLiteral("pinned");
    setAccessibleName(label.join(QStringLiteral(", ")));
    if (selected_) setAccessibleDescription(QStringLiteral("selected"));
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
}

// Selection wins over hovering. Hovering changes only the colour, so the outline keeps its width
// under the pointer.
std::pair<double, QColor> BookTile::border() const {
    if (selected_) return {1.6, palette::tileBorderSelected};
    if (hovering_) return {1, palette::tileBorderSelected};
    return {1, palette::tileBorder};
}

// Centres the picture in the rectangle, at most 104 on a side. A 320 × 320 picture in a 100 × 90
// area is drawn at 90 × 90. The first call for an entry may have to draw its picture, which makes
// that paint slower.
void BookTile::drawArt(QPainter& painter, const QRectF& rect, BookEntry& entry) {
    const QImage& image = entry.image();
    QSizeF fitted(std::min(rect.width(), 104.0), std::min(rect.height(), 104.0));
    if (!image.isNull()) fitted = QSizeF(image.size()).scaled(fitted, Qt::KeepAspectRatio);
    const QRectF picture(rect.center().x() - fitted.width() / 2,
                         rect.center().y() - fitted.height() / 2, fitted.width(), fitted.height());
    // The contact shadow under the picture's bottom edge.
    const QRectF contact(picture.center().x() - 34, picture.bottom() - 5.5 + 3, 68, 11);
    // The gradient is round with radius 34. Squashing the painter by 11/68 about the centre makes
    // it 68 wide and 11 high, with the fade reaching the rim evenly.
    QRadialGradient glow(contact.center(), 34);
    glow.setColorAt(0, withAlphaByte(palette::tileContactShadow, int(255 * 0.29)));
    glow.setColorAt(1, Qt::transparent);
    painter.save();
    // Painter transforms act on points in reverse order: the centre moves to the origin, the
    // height shrinks, and the centre moves back.
    painter.translate(contact.center());
    painter.scale(1, 11.0 / 68);
    painter.translate(-contact.center());
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(contact.center(), 34, 34);
    painter.restore();
    // Without a picture only the contact shadow is drawn, below an area of the size the picture
    // could have had.
    if (image.isNull()) return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The drop shadow: the picture's own alpha in black.
    QImage shadow = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        // This painter must end before the shadow image is drawn, hence the inner block.
        QPainter tint(&shadow);
        // SourceIn multiplies the fill's alpha by the picture's: opaque pixels become 48 of 255,
        // and transparent ones stay empty.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(shadow.rect(), withAlphaByte(palette::shadow, int(255 * 0.19)));
    }
    // Drawn before the picture, so only the part shifted right and down shows around it.
    painter.drawImage(picture.translated(1, 3), shadow);
    painter.drawImage(picture, image);
    painter.restore();
}

// The title and the optional caption take their font heights at the bottom, and the art gets what
// remains above. The pin and the check mark come last so that they lie on top of the art.
void BookTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = continuousRect(bounds, 8);
    painter.setPen(Qt::NoPen);
    painter.setBrush(selected_ ? palette::tileFillSelected : withAlpha(palette::tileFill, 0.42));
    painter.drawPath(shape);
    const auto [line, colour] = border();
    painter.setPen(QPen(colour, line));
    painter.setBrush(Qt::NoBrush);
    // The outline is inset by half its width so that it stays within the filled shape, and the
    // radius shrinks to match: a width of 1.6 gives an inset of 0.8 and a radius of 7.2.
    painter.drawPath(
        continuousRect(bounds.adjusted(line / 2, line / 2, -line / 2, -line / 2), 8 - line / 2));

    const QColor ink = selected_ ? palette::tileInkSelected : BookStyle::ink;
    const QRectF content = QRectF(rect()).adjusted(6, 8, -6, -8);
    const QFont titleFont = systemFont(12, QFont::DemiBold);
    const QFont captionFont = georgia(11, true);
    const double titleHeight = QFontMetricsF(titleFont).height();
    // Includes the gap of 2 above the caption, which is taken off again when the caption is drawn.
    // It is 0 without one, so the art grows.
    const double captionHeight = caption_ ? QFontMetricsF(captionFont).height() + 2 : 0;
    const QRectF art(content.left(), content.top(), content.width(),
                     content.height() - titleHeight - 2 - captionHeight);
    drawArt(painter, art, *entry_);
    painter.setPen(ink);
    painter.setFont(titleFont);
    const QRectF titleRect(content.left(), art.bottom() + 2, content.width(), titleHeight);
    painter.drawText(
        titleRect, Qt::AlignCenter,
        QFontMetricsF(titleFont).elidedText(tileTitle(*entry_), Qt::ElideRight, content.width()));
    if (caption_) {
        painter.setFont(captionFont);
        painter.setPen(withAlpha(ink, 0.8));
        painter.drawText(
            QRectF(content.left(), titleRect.bottom() + 2, content.width(), captionHeight - 2),
            Qt::AlignCenter,
            QFontMetricsF(captionFont)
                .elidedText(qstring(*caption_), Qt::ElideRight, content.width()));
    }
    if (pinned_) {
        painter.save();
        // Moves the origin to the pin's centre, 8 from the corner plus half its size of 10, so
        // that it turns in place. Restoring afterwards keeps the badge upright.
        painter.translate(8 + 5, 8 + 5);
        painter.rotate(-30);
        drawSymbol(painter, "pin.fill", QRectF(-5, -5, 10, 10), 10, QFont::DemiBold,
                   BookStyle::brown);
        painter.restore();
    }
    if (selected_) {
        const QRectF badge(width() - 7 - 16, 7, 16, 16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette::tilePinBadge);
        painter.drawEllipse(badge);
        drawSymbol(painter, "checkmark", badge, 9, QFont::Black, Qt::white);
    }
}

void BookTile::enterEvent(QEnterEvent*) {
    // border() reads this flag, so the tile needs a repaint whenever it changes.
    hovering_ = true;
    update();
}

void BookTile::leaveEvent(QEvent*) {
    hovering_ = false;
    update();
}

EmptySlot::EmptySlot(std::int64_t number, std::optional<std::string> label, QWidget* parent)
    : QWidget(parent), number_(number), label_(std::move(label)) {}

// The label replaces the number: place 7 without one reads "No. 7".
QString EmptySlot::text() const {
    return label_ ? qstring(*label_) : QStringLiteral("No. %1").arg(number_);
}

void EmptySlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half the pen width of 1.5, so the dashed outline is not cut off at the widget's edge.
    const QRectF bounds = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    const QPainterPath shape = continuousRect(bounds, 9);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(palette::slotFill, 0.34));
    painter.drawPath(shape);
    QPen dashed(palette::slotDash, 1.5);
    // Qt measures dashes in pen widths; dividing by 1.5 gives dashes of 4 and gaps of 3 pixels.
    dashed.setDashPattern({4 / 1.5, 3 / 1.5});
    painter.setPen(dashed);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);

    const QColor colour = palette::slotInk;
    const QRectF content = QRectF(rect()).adjusted(8, 8, -8, -8);
    // A plain number is one centred line without a symbol; the rest of the method lays out
    // labelled places only.
    if (!label_) {
        painter.setFont(georgia(13, true));
        painter.setPen(withAlpha(colour, 0.6));
        painter.drawText(content, Qt::AlignCenter, text());
        return;
    }
    const QFont font = georgia(14, true);
    const QFontMetricsF metrics(font);
    const QRectF textBox =
        metrics.boundingRect(content, Qt::AlignHCenter | Qt::TextWordWrap, text());
    // Leaves room for at most two lines: with a line spacing of 18, a label wrapping to three
    // lines gets 36 instead of 54.
    const double textHeight = std::min(textBox.height(), 2 * metrics.lineSpacing());
    // Centres the symbol of 24, the gap of 7 and the text as one block. With the centre at 60 and
    // 36 of text, the symbol starts at 26.5 and the text 31 lower, at 57.5.
    const double top = content.center().y() - (24 + 7 + textHeight) / 2;
    drawSymbol(painter, "moon.stars", QRectF(content.left(), top, content.width(), 24), 24,
               QFont::Normal, colour);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QRectF(content.left(), top + 31, content.width(), textHeight),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
}

NameField::NameField(std::string prompt, Binding<std::string> text, double trailing,
                     QWidget* parent)
    : QLineEdit(parent), binding_(std::move(text)), trailing_(trailing) {
    setFrame(false);
    setPlaceholderText(qstring(prompt));
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setStyleSheet(QStringLiteral("background: transparent;"));
    setTextMargins(0, 0, 0, 0);
    setText(qstring(binding_.get()));
    // textEdited fires for typing but not for setText, so filling the field from the binding does
    // not write the value back and save it again.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& typed) {
        binding_.set(typed.toStdString());
        fit();
    });
    fit();
}

void NameField::refresh() {
    const QString value = qstring(binding_.get());
    // Setting equal text would still move the cursor to the end, which would disturb someone
    // typing in the middle.
    if (value != text()) setText(value);
    fit();
}

// The width follows the content, or the prompt while the field is empty. An advance of 80.3 with a
// trailing space of 10 gives 91 + 4 = 95, unless minimumWidth is larger.
void NameField::fit() {
    const QString sizing = text().isEmpty() ? placeholderText() : text();
    const double natural = QFontMetricsF(font()).horizontalAdvance(sizing) + trailing_;
    // The line edit's own margins around its text.
    setFixedWidth(std::max(minimumWidth, int(std::ceil(natural)) + 4));
}

void NameField::paintEvent(QPaintEvent* event) {
    // The text is painted first, and a second painter can open only once the base class has
    // finished with its own.
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    QPen line(withAlpha(palette::nameFieldRule, 0.55), 1, Qt::CustomDashLine, Qt::FlatCap);
    line.setDashPattern({1.5, 2.5});
    painter.setPen(line);
    // A pen of width 1 centred half a pixel above the bottom fills exactly the last row: with a
    // height of 20, the row from 19 to 20.
    const double y = height() - 0.5;
    painter.drawLine(QPointF(0, y), QPointF(width(), y));
}

PrimaryButton::PrimaryButton(const QString& label, std::string_view symbol, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol) {
    setText(label);
    setAccessibleName(label);
    setMinimumHeight(39);
    setCursor(Qt::PointingHandCursor);
}

// Pressing darkens and wins over hovering, which lightens only an enabled button. A lightness of
// 0.45 becomes 0.39 when pressed and 0.50 when hovered; the limits keep it within 0 to 1.
QColor PrimaryButton::face() const {
    QColor colour = BookStyle::red;
    float h, s, l, a;
    colour.getHslF(&h, &s, &l, &a);
    if (isDown())
        l = std::max(0.0f, l - 0.06f);
    else if (hovering_ && isEnabled())
        l = std::min(1.0f, l + 0.05f);
    colour.setHslF(h, s, l, a);
    return colour;
}

void PrimaryButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before anything is painted, so it applies to the face, the outline and the label alike.
    painter.setOpacity(opacity());
    const QRectF bounds = QRectF(rect()).adjusted(1.5, 0, -1.5, -3);
    const QPainterPath shape = continuousRect(bounds, 10);
    fillWithShadow(painter, shape, face(), {withAlpha(palette::shadow, 0.08), {0, 2}, 1.5});
    // The light runs from the top edge to the middle and is transparent from there on, so the
    // outline shows only on the upper half.
    QLinearGradient light(bounds.topLeft(), QPointF(bounds.left(), bounds.center().y()));
    light.setColorAt(0, withAlphaByte(palette::highlight, int(255 * 0.19)));
    light.setColorAt(1, Qt::transparent);
    painter.setPen(QPen(QBrush(light), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(continuousRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 9.5));

    const QFont font = systemFont(14, QFont::DemiBold);
    const QColor ink = palette::buttonInk;
    const double textWidth = QFontMetricsF(font).horizontalAdvance(text());
    // The symbol's 14 plus a gap of 6, or nothing, so that a button without a symbol centres its
    // text alone.
    const double symbolWidth = symbol_.empty() ? 0 : 14 + 6;
    // Symbol and text are centred together: with the centre at 150 and 100 of text, the symbol
    // starts at 90 and the text at 110.
    const double left = bounds.center().x() - (textWidth + symbolWidth) / 2;
    if (!symbol_.empty())
        drawSymbol(painter, symbol_, QRectF(left, bounds.top(), 14, bounds.height()), 14,
                   QFont::DemiBold, ink);
    painter.setFont(font);
    painter.setPen(ink);
    // The extra 1 keeps rounding in the measured width from cutting off the last letter.
    painter.drawText(QRectF(left + symbolWidth, bounds.top(), textWidth + 1, bounds.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
}

void PrimaryButton::enterEvent(QEnterEvent*) {
    hovering_ = true;
    update();
}

void PrimaryButton::leaveEvent(QEvent*) {
    hovering_ = false;
    update();
}

SymbolButton::SymbolButton(std::string symbol, double points, QFont::Weight weight, QColor colour,
                           QSize size, QWidget* parent)
    : QAbstractButton(parent),
      symbol_(std::move(symbol)),
      points_(points),
      weight_(weight),
      colour_(colour),
      size_(size) {
    setFixedSize(size);
    setCursor(Qt::PointingHandCursor);
}

void SymbolButton::setOpacity(double opacity) {
    opacity_ = opacity;
    update();
}

void SymbolButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Pressing dims relative to the set opacity: 0.5 becomes 0.3.
    painter.setOpacity(opacity_ * (isDown() ? 0.6 : 1.0));
    drawSymbol(painter, symbol_, QRectF(rect()), points_, weight_, colour_);
}

SmallIconLabel::SmallIconLabel(std::string symbol, const QString& title, const QFont& font,
                               const QColor& colour, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), title_(title), font_(font), colour_(colour) {
    setAccessibleName(title);
}

// Measures with the label's own font member, not the widget's font. The symbol's 11, a gap of 5
// and a title of 40.2 round up to 57, so the title is not cut.
QSize SmallIconLabel::sizeHint() const {
    const QFontMetricsF metrics(font_);
    return QSize(int(std::ceil(11 + 5 + metrics.horizontalAdvance(title_))),
                 int(std::ceil(std::max(11.0, metrics.height()))));
}

void SmallIconLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSize natural = sizeHint();
    // Centres the content in a wider widget. In a narrower one it starts at 0, so the title loses
    // its end and the symbol stays in view.
    const double left = std::max(0, (width() - natural.width()) / 2);
    drawSymbol(painter, symbol_, QRectF(left, 0, 11, height()), 11, QFont::Normal, colour_);
    painter.setFont(font_);
    painter.setPen(colour_);
    painter.drawText(QRectF(left + 16, 0, width() - left - 16, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, title_);
}

}  // namespace qv
