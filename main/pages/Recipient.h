#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "main/pages/GiftSession.h"
#include "main/pages/PostcardArt.h"
#include "main/pages/PostcardBack.h"

class QPushButton;
class QTextEdit;

namespace qv {

// The gift's live 3D miniature: the scene rendered from its camera with the animator's presented
// values, ticking the animator while its actions run (a nod, a spin) and rendered again whenever
// the figure's turn changed, by an action or by hand.
class LiveMiniature : public QObject {
public:
    static constexpr int side = 232;

    explicit LiveMiniature(GiftSession& session, QObject* parent = nullptr);
    // The latest picture at `pixelRatio` device pixels a point (rendered when out of date).
    const QImage& image(double pixelRatio);
    // Actions may have started: keep ticking while they run.
    void wake();
    // One animator tick: its actions advance; false once nothing runs any more.
    bool tick();
    // Called after every tick.
    std::function<void()> ticked;

private:
    GiftSession& session_;
    QTimer timer_;
    QImage image_;
    bool rendered_ = false;
    // The figure's Euler angles the picture shows.
    std::optional<geo::Vec3d> pose_;
};

// An empty view whose only purpose is to be where the share menu opens.
class ShareAnchor : public QWidget {
public:
    ShareAnchor(GiftSharer& sharer, QWidget* parent);
};

// The content of the gift page: a 550 × 522 view that stages the opening of a postcard. Its
// painted parts (eyebrow, title, card, miniature, pedestal, footnotes) read the session's
// animated look; its buttons are real child buttons. It keeps no state of the gift's own.
class Recipient : public QWidget {
public:
    static constexpr QSize fixedSize{550, 522};

    Recipient(std::shared_ptr<GiftSession> session, std::function<bool()> reduceMotion,
              QWidget* parent = nullptr);
    ~Recipient() override;

    GiftSession& gift() const { return *session_; }
    bool reduced() const { return reduceMotion_ ? reduceMotion_() : false; }

    // What the page shows now, as the user reads it.
    QString eyebrow() const;
    QString title() const;
    QString footnote() const;
    std::optional<QString> warning() const;
    // "Flip to reveal", "Add to my shelf" or "Save gift…": the button Return presses.
    QPushButton* mainButton() const;
    QPushButton* shareButton() const { return share_; }
    QPushButton* readNoteButton() const { return readNote_; }
    const std::optional<ExportedCutout>& cutout() const { return cutout_; }
    LiveMiniature& miniature() const { return *miniature_; }
    // The miniature's accessible element, over its square.
    QWidget* miniatureElement() const { return access_; }
    // The message as a read-only, selectable, scrolling text over the card while its message
    // side faces the viewer at rest; hidden otherwise.
    QTextEdit* messageView() const { return message_; }

    // The miniature's square on screen (its hit area) and the card's centre.
    QRectF miniatureRect() const;
    QPointF stageCentre() const;
    // The card's transform from its own picture (centred on the origin) to the view.
    QTransform cardTransform() const;

    // The miniature's accessible adjustments: a quarter turn each way, and back to its rest.
    void increment();
    void decrement();
    void faceFront();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Layout {
        double eyebrowTop, titleTop, stageTop, buttonsTop, footnoteTop, warningTop;
    };
    void sync();
    void place();
    // The message side faces the viewer, not turning: the text view is shown over it.
    bool messageShown() const;
    QImage cardPicture(double pixelRatio);
    void paintPedestal(QPainter& painter) const;
    void paintTexts(QPainter& painter) const;

    std::shared_ptr<GiftSession> session_;
    std::function<bool()> reduceMotion_;
    LiveMiniature* miniature_;
    std::optional<ExportedCutout> cutout_;
    Layout layout_{};
    QPushButton* flip_;
    QPushButton* keep_;
    QPushButton* share_;
    QPushButton* save_;
    QPushButton* readNote_;
    ShareAnchor* anchor_;
    QWidget* access_;
    QTextEdit* message_;
    PhotoWashCache wash_;
    // A drag on the miniature: where it was pressed, and whether it has moved 2 points yet.
    std::optional<QPointF> press_;
    bool dragging_ = false;
};

}  // namespace qv
