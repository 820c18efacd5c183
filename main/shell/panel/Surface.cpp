/*
 * Turns the toolkit's mouse, wheel, gesture, key and drag events into calls on one input object,
 * with positions in the widget's own coordinates. Pinches are the only input with state: their
 * steps are summed from the first zoom to the end of the gesture. Keys are translated to shelf
 * codes and offered to the input, then fall back to play, escape or the base class. The progress
 * line is centred by hand, again on each resize.
 */
#include "main/shell/panel/Surface.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QNativeGestureEvent>
#include <QPalette>
#include <QPushButton>
#include <QUrl>
#include <QWheelEvent>

#include "main/look/Strings.h"
#include "main/shell/panel/ShelfButton.h"

namespace qv {
namespace {

geo::Point point(const QPointF& p) {
    return {p.x(), p.y()};
}

}  // namespace

// The codes chosen here are the ones keyPressEvent compares with, so the two must change together.
std::optional<ShelfKey> shelfKey(const QKeyEvent& event) {
    int code = -1;
    switch (event.key()) {
        case Qt::Key_Return:
            code = 36;
            break;
        case Qt::Key_Enter:
            // Enter sent without the keypad flag counts as Return (36); with it the key stays
            // distinct as 76.
            code = event.modifiers() & Qt::KeypadModifier ? 76 : 36;
            break;
        case Qt::Key_Space:
            code = 49;
            break;
        case Qt::Key_Escape:
            code = 53;
            break;
        case Qt::Key_Left:
            code = 123;
            break;
        case Qt::Key_Right:
            code = 124;
            break;
        default:
            return std::nullopt;
    }
    const Qt::KeyboardModifiers m = event.modifiers();
    return ShelfKey{code, bool(m & Qt::AltModifier), bool(m & Qt::ControlModifier),
                    bool(m & Qt::ShiftModifier)};
}

std::optional<std::vector<files::FileURL>> droppedFiles(const QMimeData& data) {
    if (!data.hasUrls()) return std::nullopt;
    std::vector<files::FileURL> urls;
    for (const QUrl& url : data.urls()) {
        // A web link among them refuses the whole drop.
        if (!url.isLocalFile()) return std::nullopt;
        urls.push_back(files::FileURL::fromPath(url.toLocalFile().toStdString()));
    }
    // An empty list counts as no drop, so a caller holding a value has at least one file.
    if (urls.empty()) return std::nullopt;
    return urls;
}

Surface::Surface(QWidget* parent) : QWidget(parent) {
    // Without tracking, moves would arrive only while a button is held and hovering would go
    // unnoticed.
    setMouseTracking(true);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    more_ = new ShelfButton(QStringLiteral("\u2022\u2022\u2022"), this);
    more_->setToolTip(QStringLiteral("Shelf options"));
    restore_ = new ShelfButton(QStringLiteral("Restore Windows"), this);
    progress_ = new QLabel(this);
    progress_->setTextFormat(Qt::PlainText);
    // White on a dark brown that is nearly opaque: readable over any desktop behind the shelf.
    progress_->setAutoFillBackground(true);
    QPalette colours = progress_->palette();
    colours.setColor(QPalette::Window, QColor::fromRgbF(56 / 255.0, 36 / 255.0, 28 / 255.0, 0.93));
    colours.setColor(QPalette::WindowText, Qt::white);
    progress_->setPalette(colours);
    for (QWidget* child : {static_cast<QWidget*>(more_), static_cast<QWidget*>(restore_),
                           static_cast<QWidget*>(progress_)}) {
        child->adjustSize();
        // Hidden explicitly, so showing the surface doesn't show them; each appears only when
        // shown by its own call.
        child->hide();
    }
}

void Surface::showProgress(const std::optional<std::string>& text) {
    if (!text) {
        progress_->hide();
        return;
    }
    progress_->setText(QStringLiteral("  ") + look::qstring(*text) + QStringLiteral("  "));
    progress_->adjustSize();
    // Placed after the resize because the centring uses the label's width: 200 wide on a 1240
    // surface puts it at x = 520.
    placeProgress();
    progress_->show();
    progress_->raise();
}

void Surface::placeProgress() {
    progress_->move((width() - progress_->width()) / 2, 26);
}

void Surface::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeProgress();
}

bool Surface::event(QEvent* event) {
    if (event->type() != QEvent::NativeGesture) return QWidget::event(event);
    const auto* gesture = static_cast<QNativeGestureEvent*>(event);
    const geo::Point at = point(gesture->position());
    // The toolkit sends the zoom as steps between Begin and End, and has no cancelled phase.
    switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture:
            // Only the position is noted; the input hears of a pinch with the first zoom step, so
            // a gesture without one sends it nothing.
            pinchStart_ = at;
            pinching_ = false;
            pinchTotal_ = 0;
            return true;
        case Qt::ZoomNativeGesture:
            if (!pinching_) {
                pinching_ = true;
                pinchTotal_ = 0;
                // The pinch starts where the gesture did, or at this step if no Begin came.
                if (input_) input_->magnify(0, GesturePhase::began, pinchStart_.value_or(at));
            }
            // Steps of 0.1 and 0.05 are passed on as totals of 0.1 and then 0.15.
            pinchTotal_ += gesture->value();
            if (input_) input_->magnify(pinchTotal_, GesturePhase::changed, at);
            return true;
        case Qt::EndNativeGesture:
            if (pinching_ && input_) input_->magnify(pinchTotal_, GesturePhase::ended, at);
            pinchStart_.reset();
            pinching_ = false;
            return true;
        default:
            return QWidget::event(event);
    }
}

void Surface::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier) || !input_) return QWidget::wheelEvent(event);
    // Ctrl and the wheel: each notch a whole pinch of ten percent.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0) return;
    const geo::Point at = point(event->position());
    // A pinch with no changed phase: a delta of 240 is two notches and ends at 0.2, one of -120
    // ends at -0.1.
    input_->magnify(0, GesturePhase::began, at);
    input_->magnify(notches / 10, GesturePhase::ended, at);
    event->accept();
}

void Surface::mouseMoveEvent(QMouseEvent* event) {
    if (!input_) return;
    if (event->buttons() & Qt::LeftButton)
        input_->drag(point(event->position()), point(event->globalPosition()));
    else
        input_->hover(point(event->position()));
}

void Surface::leaveEvent(QEvent*) {
    if (input_) input_->hover(std::nullopt);
}

void Surface::mousePressEvent(QMouseEvent* event) {
    if (input_ && event->button() == Qt::LeftButton) input_->click(point(event->position()));
}

void Surface::mouseReleaseEvent(QMouseEvent* event) {
    if (input_ && event->button() == Qt::LeftButton) input_->endDrag(point(event->position()));
}

void Surface::contextMenuEvent(QContextMenuEvent* event) {
    if (input_) input_->contextMenu(point(event->pos()));
}

void Surface::keyPressEvent(QKeyEvent* event) {
    const auto key = shelfKey(*event);
    if (input_ && key) {
        // The input's own handling comes first, and play or escape runs only if it declines.
        // Keypad Enter and the arrows have no fallback here and go to the base class when
        // declined.
        if (input_->handleShelfKey(*key)) return;
        if (key->code == 36 || key->code == 49) return input_->play();
        if (key->code == 53) return input_->escape();
    }
    QWidget::keyPressEvent(event);
}

namespace {

// Dropped files are always copied in, never moved away from where they came from.
void acceptCopy(QDropEvent& event) {
    if (!(event.possibleActions() & Qt::CopyAction)) return event.ignore();
    event.setDropAction(Qt::CopyAction);
    event.accept();
}

}  // namespace

void Surface::dragEnterEvent(QDragEnterEvent* event) {
    if (input_ && input_->acceptsDrop() && droppedFiles(*event->mimeData()))
        acceptCopy(*event);
    else
        event->ignore();
}

void Surface::dragMoveEvent(QDragMoveEvent* event) {
    // The content isn't read again on each move, since Qt sends moves only after the enter was
    // accepted; whether a drop is allowed may have changed meanwhile.
    if (input_ && input_->acceptsDrop())
        acceptCopy(*event);
    else
        event->ignore();
}

void Surface::dropEvent(QDropEvent* event) {
    const auto urls = droppedFiles(*event->mimeData());
    // The files are handed over first, so a refusal by the input is reported to the drag source as
    // an ignored drop.
    if (input_ && urls && input_->drop(*urls))
        acceptCopy(*event);
    else
        event->ignore();
}

}  // namespace qv
