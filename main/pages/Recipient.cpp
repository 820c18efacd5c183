/*
 * Runs the page on which a gift is opened: a postcard flips from its message to its front, and a
 * miniature ends up on a pedestal. GiftSession holds the phase, the card and the look values; its
 * changed callback makes the page wake the frame timer, reset its child widgets in sync() and
 * repaint. LiveMiniature advances the session's animator on that timer and caches the rendered
 * figure. Buttons, keys, drags and assistive technology turn into calls on the session. Texts,
 * pedestal, card and miniature are painted by hand, with the controls and the message view as
 * child widgets on top.
 */
#include "main/pages/Recipient.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "main/look/Fonts.h"
#include "main/look/Palette.h"
#include "main/look/Strings.h"
#include "main/pages/PageTexts.h"
#include "platform/graphics/DropShadow.h"
#include "platform/graphics/Filters.h"
#include "platform/graphics/Image.h"
#include "platform/render/Renderer.h"
#include "platform/symbols/Symbols.h"

namespace qv {

namespace {

constexpr double spacing = 8;  // between the page's rows
constexpr double stageHeight = 294;
constexpr double buttonHeight = 32;
// Clear space on each side of the card's picture, so that its shadow, 6 down with a radius of 8,
// is not cut off at the image's edge.
constexpr double cardShadowRoom = 20;

QFont eyebrowFont() {
    return look::tracked(look::systemFont(13, QFont::DemiBold), 2);
}

QFont titleFont() {
    return look::serifFont(33);
}

QFont noteFont(QFont::Weight weight = QFont::Normal) {
    return look::systemFont(13, weight);
}

// The font made smaller, down to `least` of its size, until `text` fits `width`.
QFont shrunk(QFont font, const QString& text, double width, double least) {
    const double full = QFontMetricsF(font).horizontalAdvance(text);
    // Text that already fits is left alone, and empty text, of width 0, leaves before the
    // division.
    if (full <= width || full <= 0) return font;
    // Text 500 wide in a width of 400 gives 0.8. Text 800 wide would need 0.5, but a least of 0.72
    // stops it there, so the result can still be too wide.
    const double factor = std::max(least, width / full);
    // pointSizeF() is -1 for a font sized in pixels; 0.75 turns pixels into points at 96 to the
    // inch.
    font.setPointSizeF(font.pointSizeF() > 0 ? font.pointSizeF() * factor
                                             : font.pixelSize() * 0.75 * factor);
    // The tracking is an absolute distance that would not shrink with the letters, so it is scaled
    // too.
    font.setLetterSpacing(QFont::AbsoluteSpacing, font.letterSpacing() * factor);
    return font;
}

// Shrinks the text first, then elides what still does not fit; with a least of 1 it only elides.
// The inset narrows the space on both sides without moving the centre.
void centredLine(QPainter& painter, const QString& text, QFont font, const QColor& colour,
                 double top, double width, double least, double inset = 0) {
    font = shrunk(font, text, width - 2 * inset, least);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(colour);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, width - 2 * inset);
    painter.drawText(
        QPointF((width - metrics.horizontalAdvance(shown)) / 2, top + metrics.ascent()), shown);
}

// A turn about the vertical axis through `centre`, seen from `distance` in front of it.
QTransform perspectiveTurn(QPointF centre, double degrees, double distance) {
    const double a = degrees * std::numbers::pi / 180;
    // Points are row vectors, so the third column gives w = 1 - x sin(a) / distance, and dividing
    // by w makes the perspective. At 30° and a distance of 414, x = 207 has w = 0.75 and lands at
    // about 239, while x = -207 has w = 1.25 and lands at about -143, so the right edge looks
    // nearer. w has to stay positive, which holds while |x| is below the distance.
    const QTransform turn(std::cos(a), 0, -std::sin(a) / distance, 0, 1, 0, 0, 0, 1);
    return QTransform::fromTranslate(-centre.x(), -centre.y()) * turn *
           QTransform::fromTranslate(centre.x(), centre.y());
}

// An ellipse filled with `colour`, blurred by `radius` (sigma half of it, as for shadows).
void blurredEllipse(QPainter& painter, const QRectF& rect, const QColor& colour, double radius) {
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    // Three sigmas plus one for the smoothed edge, by which point the blur has all but faded; a
    // radius of 5 gives 8.5.
    const double margin = 1.5 * radius + 1;
    const QRectF area = rect.adjusted(-margin, -margin, margin, margin);
    QImage layer(int(std::ceil(area.width() * ratio)), int(std::ceil(area.height() * ratio)),
                 QImage::Format_RGBA8888_Premultiplied);
    if (layer.isNull()) return;
    layer.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the layer's pixels are read.
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(ratio, ratio);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(rect.translated(-area.topLeft()));
    }
    const auto pixels = gfx::Image::fromQImage(layer);
    if (!pixels) return;
    // The layer is in device pixels, so sigma is scaled as well: a radius of 5 at a ratio of 2
    // gives 5.
    painter.drawImage(area, gfx::gaussianBlurred(*pixels, radius / 2 * ratio).qimage());
}

// The parent owns the button. A prominent one is filled and 32 high, any other outlined and 26
// high; the constructor raises share_ to 32 to match the button beside it.
QPushButton* button(QWidget* parent, const QString& text, const char* symbol, bool prominent) {
    auto* b = new QPushButton(text, parent);
    const QColor tint = prominent ? QColor(Qt::white) : giftRed();
    b->setIcon(symbolIcon(symbol, 14, QFont::DemiBold, tint));
    b->setCursor(Qt::PointingHandCursor);
    b->setFont(look::systemFont(13, QFont::Medium));
    b->setFixedHeight(int(prominent ? buttonHeight : 26));
    const QString red = giftRed().name();
    // Only the solid red follows giftRed(); the translucent and pressed shades are written out, so
    // a new accent colour means changing them here too.
    b->setStyleSheet(
        prominent ? QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                                   "border-radius: 8px; padding: 0 16px; }"
                                   "QPushButton:disabled { background: rgba(167,57,37,110); }"
                                   "QPushButton:pressed { background: #8f2f1e; }")
                        .arg(red)
                  : QStringLiteral("QPushButton { background: rgba(255,255,255,150); color: %1; "
                                   "border: 1px solid rgba(167,57,37,90); border-radius: 7px; "
                                   "padding: 0 12px; } QPushButton:pressed { background: white; }")
                        .arg(red));
    return b;
}

// The miniature's stand-in for assistive technology: it lies over the miniature's square.
class MiniatureElement : public QWidget {
public:
    // Mouse events pass through to the page, which does the dragging, and the element takes no
    // focus, so the arrow keys stay with the page as well.
    MiniatureElement(Recipient& page, QWidget* parent) : QWidget(parent), page(page) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }
    Recipient& page;
};

const QString faceFrontAction = QStringLiteral("Face front");

// Adjustable: increase and decrease turn the figure a quarter each way; "Face front" turns it
// back to its resting turn.
class MiniatureAccessible : public QAccessibleWidget {
public:
    explicit MiniatureAccessible(MiniatureElement* element)
        : QAccessibleWidget(element, QAccessible::Slider) {}

    QStringList actionNames() const override {
        return {increaseAction(), decreaseAction(), faceFrontAction};
    }
    QString localizedActionName(const QString& name) const override {
        return name == faceFrontAction ? name : QAccessibleWidget::localizedActionName(name);
    }
    QString localizedActionDescription(const QString& name) const override {
        return name == faceFrontAction ? QStringLiteral("Turn the miniature to face you")
                                       : QAccessibleWidget::localizedActionDescription(name);
    }
    void doAction(const QString& name) override {
        // The cast holds because miniatureFactory() makes this interface only for a
        // MiniatureElement.
        Recipient& page = static_cast<MiniatureElement*>(widget())->page;
        if (name == increaseAction()) page.increment();
        if (name == decreaseAction()) page.decrement();
        if (name == faceFrontAction) page.faceFront();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// Qt asks a factory about objects of other classes too; a null answer lets it go on to its other
// factories.
QAccessibleInterface* miniatureFactory(const QString&, QObject* object) {
    if (auto* element = dynamic_cast<MiniatureElement*>(object))
        return new MiniatureAccessible(element);
    return nullptr;
}

}  // namespace

// ---- LiveMiniature

LiveMiniature::LiveMiniature(GiftSession& session, QObject* parent)
    : QObject(parent), session_(session) {
    // About 60 ticks a second. The timer stops on the first tick that finds the animator at rest,
    // so wake() has to be called whenever an animation may have started.
    timer_.setInterval(16);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (!tick()) timer_.stop();
    });
}

// Renders when there is no picture yet, when the pixel size has changed or when the figure's
// angles differ from those last drawn. Repaints for other reasons, such as a fading card, reuse
// the cached image.
const QImage& LiveMiniature::image(double pixelRatio) {
    const int px = int(std::lround(side * pixelRatio));
    const auto& model = session_.model();
    // Actions and drags move the figure by its Euler angles: the picture follows them.
    const std::optional<geo::Vec3d> pose =
        model.figure ? std::optional(model.figure->eulerAngles()) : std::nullopt;
    if (!rendered_ || image_.width() != px || pose != pose_) {
        rendered_ = true;
        pose_ = pose;
        // Cleared first, so that a failed render leaves a null image and not a picture of an older
        // pose. Its width of 0 then makes the next call try again.
        image_ = {};
        if (render::Renderer* renderer = session_.renderer();
            renderer && model.scene && model.camera)
            if (const auto picture = renderer->render(*model.scene, *model.camera, px, px, 4,
                                                      &session_.animator())) {
                // `picture` lives only for this statement; the deep copy makes image_ independent
                // of it.
                image_ = picture->qimage().copy();
                image_.setDevicePixelRatio(pixelRatio);
            }
    }
    return image_;
}

void LiveMiniature::wake() {
    // An active timer is left alone, as start() would begin its interval anew.
    if (session_.animator().running() && !timer_.isActive()) timer_.start();
}

// The callback follows the step, so it repaints the new state. It also runs on the last tick,
// which brings the final frame to the screen.
bool LiveMiniature::tick() {
    session_.animator().advance();
    if (ticked) ticked();
    return session_.animator().running();
}

// Gives the sharer a reference to this widget as its anchor. place() lays it exactly over the
// share button, so it must let clicks through.
ShareAnchor::ShareAnchor(GiftSharer& sharer, QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    sharer.anchor = desktop::ViewRef(this);
}

// ---- Recipient

Recipient::Recipient(std::shared_ptr<GiftSession> session, std::function<bool()> reduceMotion,
                     QWidget* parent)
    : QWidget(parent),
      session_(std::move(session)),
      reduceMotion_(std::move(reduceMotion)),
      miniature_(new LiveMiniature(*session_, this)),
      cutout_(ExportedCutout::of(session_->card(), session_->preview())) {
    // The rows are worked out once, further down, which is enough because the size is fixed.
    setFixedSize(fixedSize);
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not clear the widget before a paint, so paintEvent() has to cover all of it; its
    // background gradient does.
    setAttribute(Qt::WA_OpaquePaintEvent);

    flip_ = button(this, QStringLiteral("Flip to reveal"), "arrow.triangle.2.circlepath", true);
    keep_ = button(this, QStringLiteral("Add to my shelf"), "plus", true);
    share_ = button(this, QStringLiteral("Share…"), "square.and.arrow.up", false);
    share_->setFixedHeight(int(buttonHeight));
    save_ = button(this, QStringLiteral("Save gift…"), "square.and.arrow.down", true);
    readNote_ = button(this, QStringLiteral("Read the note"), "arrow.uturn.backward", false);
    anchor_ = new ShareAnchor(session_->sharer(), this);
    share_->setToolTip(look::qstring(pageTexts::shareTooltip));
    // The miniature as one accessible element over its square.
    static const bool factory = [] {
        // The static runs this once for the process, however many pages are made.
        QAccessible::installFactory(miniatureFactory);
        return true;
    }();
    (void)factory;
    access_ = new MiniatureElement(*this, this);
    const std::string label = session_->card().title.value_or(session_->card().item.title());
    access_->setAccessibleName(look::qstring(label));

    // A real text view over the painted paper, so that the message can be selected and scrolled.
    // Its background is transparent to let the paper show through, and Tab skips it.
    message_ = new QTextEdit(this);
    message_->setReadOnly(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    message_->setFrameShape(QFrame::NoFrame);
    message_->setFocusPolicy(Qt::ClickFocus);
    message_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    message_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    message_->viewport()->setAutoFillBackground(false);
    message_->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
    {
        QPalette colours = message_->palette();
        colours.setColor(QPalette::Text, giftInk());
        message_->setPalette(colours);
    }
    MessageSide::setMessage(*message_->document(), session_->card());
    // The widget's font becomes the document's on every font change: the same one.
    message_->setFont(message_->document()->defaultFont());
    message_->setAccessibleName(QStringLiteral("Message"));
    message_->installEventFilter(this);
    message_->hide();

    connect(flip_, &QPushButton::clicked, this, [this] { gift().flip(reduced()); });
    // keep_ and save_ start the same session action; sync() shows one or the other, depending on
    // preview().
    connect(keep_, &QPushButton::clicked, this, [this] { gift().runAction(); });
    connect(save_, &QPushButton::clicked, this, [this] { gift().runAction(); });
    connect(share_, &QPushButton::clicked, this, [this] { gift().sharer().share(gift().card()); });
    connect(readNote_, &QPushButton::clicked, this, [this] { gift().flipBack(reduced()); });
    miniature_->ticked = [this] { update(); };
    session_->changed = [this] {
        miniature_->wake();
        sync();
        update();
    };

    // The rows, centred as one column in the page.
    const double eyebrow = QFontMetricsF(eyebrowFont()).height();
    const double titleRow = QFontMetricsF(titleFont()).height();
    const double foot = QFontMetricsF(noteFont()).height();
    // The fixed parts add up to 380, plus the three text heights; a warning adds 13 and another
    // line as high as the footnote. With heights of 16, 40 and 16 the column is 452 high, or 481
    // with the warning.
    double total = eyebrow + spacing + 9 + titleRow + spacing + stageHeight + spacing +
                   buttonHeight + spacing + 13 + foot;
    if (warning()) total += spacing + 5 + foot;
    double y = (fixedSize.height() - total) / 2;
    layout_.eyebrowTop = y;
    y += eyebrow + spacing + 9;
    layout_.titleTop = y;
    y += titleRow + spacing;
    layout_.stageTop = y;
    y += stageHeight + spacing;
    layout_.buttonsTop = y;
    y += buttonHeight + spacing + 13;
    layout_.footnoteTop = y;
    y += foot + spacing + 5;
    layout_.warningTop = y;
    // Comes last, because place(), which it calls, reads the rows set above.
    sync();
}

// The session is shared and may outlive the page, and its callback captures the page, so it is
// cleared here; a later change would otherwise call into a destroyed widget.
Recipient::~Recipient() {
    if (session_->changed) session_->changed = nullptr;
}

QString Recipient::eyebrow() const {
    const Postcard& card = gift().card();
    const bool landed = gift().phase() == GiftSession::Phase::pedestal;
    return landed ? "A KEEPSAKE FROM " + look::qstring(card.from).toUpper()
                  : "FOR " + look::qstring(card.to).toUpper();
}

// The gift's title appears only on the pedestal; a card without one falls back to its item's own.
QString Recipient::title() const {
    const Postcard& card = gift().card();
    if (gift().phase() != GiftSession::Phase::pedestal) return QStringLiteral("You got a postcard");
    return look::qstring(card.title.value_or(card.item.title()));
}

QString Recipient::footnote() const {
    return gift().preview() ? QStringLiteral("Preview only. Save or share a copy yourself.")
                            : QStringLiteral("You keep a copy. The sender keeps theirs.");
}

// Depends on the gift and not on the phase, so the constructor can allow for the row once and the
// text shows from the first paint.
std::optional<QString> Recipient::warning() const {
    if (!gift().preview() || gift().card().item.kind() != GiftItem::Case::subject)
        return std::nullopt;
    return QStringLiteral(
        "The outlined cutout goes in the file as shown. Check faces and labels first.");
}

// The button that Return and Enter press. The choice has to match the visibility set in sync().
QPushButton* Recipient::mainButton() const {
    if (gift().phase() != GiftSession::Phase::pedestal) return flip_;
    return gift().preview() ? save_ : keep_;
}

QPointF Recipient::stageCentre() const {
    return {fixedSize.width() / 2.0, layout_.stageTop + stageHeight / 2};
}

// Painting, dragging, the tooltip and the accessible element share this square, so all of them
// have to follow its scale and shift. Scaling keeps the centre, and a positive shift moves it
// down.
QRectF Recipient::miniatureRect() const {
    const auto& look = gift().look();
    const double side = LiveMiniature::side * look.miniatureScale;
    const QPointF c = stageCentre() + QPointF(0, look.miniatureShift);
    return {c.x() - side / 2, c.y() - side / 2, side, side};
}

// The card sizes here must match those in cardPicture(), and the picture has to be drawn centred
// on the origin.
QTransform Recipient::cardTransform() const {
    const auto& look = gift().look();
    const bool front = GiftSession::showsFront(gift().phase());
    const QSizeF card = front ? QSizeF(414, 202) : MessageSide::outer;
    const QPointF c = stageCentre();
    // From the inside out: tilt, turn, mirror, drop.
    QTransform tilt;
    tilt.rotate(look.cardTilt);
    // At a turn of 180° the cosine is -1 and the front would read backwards; the mirror turns it
    // round again.
    QTransform mirror = QTransform::fromScale(front ? -1 : 1, 1);
    // With Qt's row vectors the leftmost factor acts first. The viewing distance is the card's
    // longer side, which keeps its edges well short of the point where the perspective breaks
    // down.
    return tilt * perspectiveTurn({0, 0}, look.cardTurn, std::max(card.width(), card.height())) *
           mirror * QTransform::fromTranslate(c.x(), c.y() + look.cardDrop);
}

// Sets each state outright from the phase and preview(), with no memory of the phase before, so
// calling it again does no harm.
void Recipient::sync() {
    using Phase = GiftSession::Phase;
    const Phase phase = gift().phase();
    const bool landed = phase == Phase::pedestal;
    flip_->setVisible(!landed);
    // In any other phase before the pedestal the button stays in view but disabled, so a flip
    // cannot be started twice.
    flip_->setEnabled(phase == Phase::note);
    keep_->setVisible(landed && !gift().preview());
    save_->setVisible(landed && gift().preview());
    share_->setVisible(landed && gift().preview());
    // isHidden() and not isVisible(): the latter is false until the page itself is shown, and
    // sync() already runs in the constructor.
    anchor_->setVisible(!share_->isHidden());
    readNote_->setVisible(landed);
    message_->setVisible(messageShown());
    access_->setAccessibleDescription(landed ? QStringLiteral("Adjust to turn the miniature")
                                             : QString());
    // Placement follows visibility, because place() checks which buttons are hidden.
    place();
}

void Recipient::place() {
    const int top = int(std::lround(layout_.buttonsTop));
    const auto width = [](QPushButton* b) { return b->sizeHint().width(); };
    if (!share_->isHidden()) {
        // Share and save are centred as a pair, 12 apart: widths of 90 and 130 make a group 232
        // wide.
        const int total = width(share_) + 12 + width(save_);
        const int left = (fixedSize.width() - total) / 2;
        share_->setGeometry(left, top, width(share_), int(buttonHeight));
        save_->setGeometry(left + width(share_) + 12, top, width(save_), int(buttonHeight));
        anchor_->setGeometry(share_->geometry());
    }
    for (QPushButton* b : {flip_, keep_})
        if (!b->isHidden())
            b->setGeometry((fixedSize.width() - width(b)) / 2, top, width(b), int(buttonHeight));
    readNote_->setGeometry(22, int(std::lround(layout_.stageTop)), width(readNote_), 26);
    access_->setGeometry(miniatureRect().toAlignedRect());
    // Upright over the card's message area (the card's slight tilt is left out while it rests).
    const QPointF card =
        stageCentre() + QPointF(-MessageSide::outer.width() / 2,
                                gift().look().cardDrop - MessageSide::outer.height() / 2);
    message_->setGeometry(MessageSide::messageArea().translated(card).toAlignedRect());
}

// The text view cannot turn or fade with the card, so it takes the place of the painted text only
// while the card lies still: in the note phase, within half a degree of flat and fully opaque.
bool Recipient::messageShown() const {
    const auto& look = gift().look();
    return gift().phase() == GiftSession::Phase::note && std::abs(look.cardTurn) < 0.5 &&
           look.cardOpacity >= 1;
}

// Draws the card flat, shadow included, into an image of its own, which paintEvent() can then turn
// and fade as one piece.
QImage Recipient::cardPicture(double pixelRatio) {
    const bool front = GiftSession::showsFront(gift().phase());
    const QSizeF card = front ? QSizeF(414, 202) : MessageSide::outer;
    const QSizeF room = card + QSizeF(2 * cardShadowRoom, 2 * cardShadowRoom);
    QImage picture(int(std::ceil(room.width() * pixelRatio)),
                   int(std::ceil(room.height() * pixelRatio)), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(pixelRatio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF at(QPointF(cardShadowRoom, cardShadowRoom), card);
    gfx::drawWithShadow(
        painter, at, {withAlpha(palette::shadow, 0.16), QPointF(0, 6), 8}, [&](QPainter& p) {
            if (front) {
                p.fillRect(at, Qt::white);
                // The figure is left out because paintEvent() draws the live miniature over the
                // front.
                PostcardFront{
                    .image = gift().backdrop(), .theme = gift().theme(), .showsFigure = false}
                    .draw(p, at.adjusted(12, 12, -12, -12), &wash_);
            } else {
                // The text is painted only while the text view is hidden, or it would show twice.
                // This relies on sync() having run since the last change.
                MessageSide::draw(p, at.topLeft(), gift().card(), message_->isHidden());
            }
        });
    return picture;
}

// Three ellipses stacked from the bottom up give the disc its thickness: the foot 9 down with the
// shadow, the side 5 down, then the top.
void Recipient::paintPedestal(QPainter& painter) const {
    const double opacity = gift().look().pedestalOpacity;
    if (opacity <= 0) return;
    painter.save();
    painter.setOpacity(opacity);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QPointF c = stageCentre() + QPointF(0, 104);
    const QRectF base(c.x() - 115, c.y() - 23, 230, 46);
    const QColor brown = palette::pedestalBrown;
    gfx::drawWithShadow(painter, base.translated(0, 9),
                        {withAlpha(palette::shadow, 0.24), {0, 6}, 6}, [&](QPainter& p) {
                            p.setPen(Qt::NoPen);
                            p.setBrush(brown);
                            p.drawEllipse(base.translated(0, 9));
                        });
    QLinearGradient side(base.left(), 0, base.right(), 0);
    side.setColorAt(0, brown);
    side.setColorAt(0.5, palette::pedestalSide);
    side.setColorAt(1, brown);
    painter.setBrush(side);
    painter.drawEllipse(base.translated(0, 5));
    QLinearGradient top(0, base.top(), 0, base.bottom());
    top.setColorAt(0, palette::pedestalTopLight);
    top.setColorAt(1, palette::pedestalTopDark);
    painter.setBrush(top);
    painter.setPen(QPen(withAlpha(palette::pedestalEdge, 0.7), 1));
    painter.drawEllipse(base);
    // The miniature's contact shadow, softened.
    const double w = 0.8 * gift().model().width;
    const QRectF contact(c.x() - w / 2, c.y() - 7.5, w, 15);
    blurredEllipse(painter, contact, withAlpha(palette::shadow, 0.29), 5);
    painter.restore();
}

// A long first row shrinks to 72% at the least and the title to 60%, with 24 kept free on both
// sides; the footnote and warning keep their size. Whatever is still too long ends in an ellipsis.
void Recipient::paintTexts(QPainter& painter) const {
    const double w = fixedSize.width();
    centredLine(painter, eyebrow(), eyebrowFont(), giftRed(), layout_.eyebrowTop, w, 0.72);
    centredLine(painter, title(), titleFont(), giftInk(), layout_.titleTop, w, 0.6, 24);
    centredLine(painter, footnote(), noteFont(), giftInk(), layout_.footnoteTop, w, 1);
    if (const auto text = warning())
        centredLine(painter, *text, noteFont(QFont::Medium), giftInk(), layout_.warningTop, w, 1);
}

// Paints from back to front, so the order of the steps decides what covers what: the card lies
// over the pedestal, and the miniature over both. Qt draws the child widgets afterwards, on top.
void Recipient::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient background(0, 0, width(), height());
    background.setColorAt(0, palette::viewerTop);
    background.setColorAt(1, palette::viewerBottom);
    painter.fillRect(rect(), background);
    paintTexts(painter);

    const auto& look = gift().look();
    paintPedestal(painter);
    if (look.cardOpacity > 0) {
        const double ratio = devicePixelRatioF();
        const QImage card = cardPicture(ratio);
        const QSizeF size = card.deviceIndependentSize();
        painter.save();
        painter.setTransform(cardTransform());
        painter.setOpacity(look.cardOpacity);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The picture has the same room on every side, so centring it on the origin centres the
        // card, as cardTransform() expects.
        painter.drawImage(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size), card);
        painter.restore();
    }
    if (GiftSession::showsFront(gift().phase()) && look.miniatureOpacity > 0) {
        const QImage& image = miniature_->image(devicePixelRatioF());
        // The image is null when there was nothing to render or the render failed; the page then
        // shows no figure.
        if (!image.isNull()) {
            painter.save();
            painter.setOpacity(look.miniatureOpacity);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(miniatureRect(), image);
            painter.restore();
        }
    }
    if (cutout_ && gift().phase() == GiftSession::Phase::pedestal) {
        painter.save();
        painter.setOpacity(look.controlsOpacity);
        // The panel's right edge keeps 22 from the page's edge, the same margin that place() gives
        // readNote_ on the left.
        cutout_->draw(painter, {fixedSize.width() - 22 - ExportedCutout::frame, layout_.stageTop});
        painter.restore();
    }
}

// Only a left press on the miniature in the pedestal phase can start a drag. Every press clears
// the old state first, so a release that never arrived leaves nothing behind.
void Recipient::mousePressEvent(QMouseEvent* event) {
    press_.reset();
    dragging_ = false;
    if (event->button() == Qt::LeftButton && gift().phase() == GiftSession::Phase::pedestal &&
        miniatureRect().contains(event->position()))
        press_ = event->position();
    QWidget::mousePressEvent(event);
}

void Recipient::mouseMoveEvent(QMouseEvent* event) {
    if (!press_) return;
    // Measured from the press and not from the last move, so rotate() gets the whole distance so
    // far.
    const QPointF moved = event->position() - *press_;
    // Less than 2 points still counts as a click. Once a drag has begun the test is skipped, so
    // the pointer can come back to its starting point.
    if (!dragging_ && std::hypot(moved.x(), moved.y()) < 2) return;
    dragging_ = true;
    gift().rotate(moved.x());
}

void Recipient::mouseReleaseEvent(QMouseEvent* event) {
    // After a real drag the figure spins to the model's yaw; a mere click leaves it as it is.
    if (press_ && dragging_) {
        gift().grab.reset();
        gift().spin(gift().model().yaw, reduced(), 0.7);
    }
    press_.reset();
    dragging_ = false;
    QWidget::mouseReleaseEvent(event);
}

// Adds π/4, or 45°, to the angle the figure has now, so eight steps make a full turn. Nothing
// happens before the pedestal phase or without a figure. The Right key and the accessible increase
// action both come here.
void Recipient::increment() {
    if (gift().phase() != GiftSession::Phase::pedestal || !gift().model().figure) return;
    gift().grab.reset();
    gift().spin(gift().model().figure->eulerAngles().y + std::numbers::pi / 4, reduced(), 0.35);
}

void Recipient::decrement() {
    if (gift().phase() != GiftSession::Phase::pedestal || !gift().model().figure) return;
    gift().grab.reset();
    gift().spin(gift().model().figure->eulerAngles().y - std::numbers::pi / 4, reduced(), 0.35);
}

// Spins to the same yaw as the release of a drag does.
void Recipient::faceFront() {
    gift().grab.reset();
    gift().spin(gift().model().yaw, reduced(), 0.7);
}

void Recipient::keyPressEvent(QKeyEvent* event) {
    // The key is used up even when the button is hidden or disabled, so pressing it in mid-flip
    // does nothing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QPushButton* main = mainButton();
        if (!main->isHidden() && main->isEnabled()) main->click();
        return;
    }
    // Copies the whole message in any phase, even while the front is showing.
    if (event->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(MessageSide::message(gift().card()));
        return;
    }
    if (gift().phase() == GiftSession::Phase::pedestal) {
        if (event->key() == Qt::Key_Right) return increment();
        if (event->key() == Qt::Key_Left) return decrement();
    }
    QWidget::keyPressEvent(event);
}

bool Recipient::eventFilter(QObject* watched, QEvent* event) {
    // Ctrl+C in the message without a selection copies the whole message, as on the card.
    if (watched == message_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy) &&
        !message_->textCursor().hasSelection()) {
        QApplication::clipboard()->setText(MessageSide::message(gift().card()));
        // Returning true keeps the key from the text view, which would copy nothing without a
        // selection. With one, the view does its own copying.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool Recipient::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The hint belongs to a painted area and not to a widget, so the page tests the position
        // itself; access_ lies there but lets the mouse through.
        if (gift().phase() == GiftSession::Phase::pedestal && miniatureRect().contains(help->pos()))
            QToolTip::showText(help->globalPos(), QStringLiteral("Drag to turn the miniature"),
                               this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

}  // namespace qv
