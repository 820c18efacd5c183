#pragma once

#include <QWidget>
#include <optional>
#include <vector>

#include "main/shell/stage/ShelfKey.h"
#include "main/shell/stage/ShelfLayout.h"
#include "platform/files/FileURL.h"
#include "platform/geometry/Point.h"

class QKeyEvent;
class QMimeData;
class QLabel;
class QPushButton;

namespace qv {

// The shelf's key for a toolkit key event; nothing for a key the shelf never reads.
std::optional<ShelfKey> shelfKey(const QKeyEvent& event);

// Where the surface's mouse, key and drop events go: the controller. Locations are in the
// surface's points, y down.
class SurfaceInput {
public:
    virtual ~SurfaceInput() = default;
    // The pointer moved over the surface; none when it left.
    virtual void hover(std::optional<geo::Point> location) = 0;
    virtual void click(geo::Point location) = 0;
    // `screen`: the pointer in screen points, for moving the panel.
    virtual void drag(geo::Point location, geo::Point screen) = 0;
    virtual void endDrag(geo::Point location) = 0;
    // The right click's options menu, at the pointer.
    virtual void contextMenu(geo::Point location) = 0;
    // A pinch on the touchpad (or Ctrl and the wheel): its total magnification since it began.
    virtual void magnify(double /*magnification*/, GesturePhase /*phase*/,
                         geo::Point /*location*/) {}
    // The shelf's own keys first; true when it took the key.
    virtual bool handleShelfKey(const ShelfKey& key) = 0;
    virtual void play() = 0;
    virtual void escape() = 0;
    // Whether files may be dropped now (not while playing or under a sheet).
    virtual bool acceptsDrop() const = 0;
    virtual bool drop(const std::vector<files::FileURL>& urls) = 0;
};

// The panel's root view: it holds the stage's drawing, the options button "•••", the "Restore
// Windows" button and the progress line, and takes every mouse event itself (no layer gets one
// directly) to hand it to the controller by location.
class Surface : public QWidget {
public:
    explicit Surface(QWidget* parent = nullptr);

    // Events arriving without an input are dropped (a key goes on to the parent).
    void setInput(SurfaceInput* input) { input_ = input; }
    QPushButton* more() const { return more_; }
    QPushButton* restore() const { return restore_; }
    QLabel* progress() const { return progress_; }

    // The progress line, padded by two spaces and centred 26 points below the top; none hides it.
    void showProgress(const std::optional<std::string>& text);

protected:
    bool event(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeProgress();

    SurfaceInput* input_ = nullptr;
    // The pinch under way: where it began, and its zoom steps summed once one has come (a
    // gesture sequence that never zooms is no pinch).
    std::optional<geo::Point> pinchStart_;
    bool pinching_ = false;
    double pinchTotal_ = 0;
    QPushButton* more_ = nullptr;
    QPushButton* restore_ = nullptr;
    QLabel* progress_ = nullptr;
};

// The dropped local files of a drag, in order; nothing unless every URL is a local file.
std::optional<std::vector<files::FileURL>> droppedFiles(const QMimeData& data);

}  // namespace qv
