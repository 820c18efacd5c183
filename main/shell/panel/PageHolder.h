#pragma once

#include <QPointer>
#include <QWidget>

class QGraphicsProxyWidget;
class QGraphicsScene;
class QGraphicsView;

namespace qv {

// Where the panel shows its page: the page is always laid out at its preferred size (its size
// hint) and, in a panel smaller than that, drawn scaled down as a whole through a graphics view,
// so a page never has to lay itself out for a small screen.
class PageHolder : public QWidget {
public:
    explicit PageHolder(QWidget* parent = nullptr);

    // The page to show; the holder keeps earlier pages hidden among its children until their
    // owner deletes them. None shows nothing.
    void setPage(QWidget* page);
    QWidget* page() const { return page_; }
    // The page's scale in the holder: 1, or below 1 while drawn through the view.
    double scale() const { return scale_; }
    // The page is drawn through the view (it is then a window of its own inside the view's
    // scene). Whether a widget belongs to this holder's page either way.
    bool scaled() const;
    bool holds(const QWidget* widget) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();

    QPointer<QWidget> page_;
    QGraphicsScene* scene_ = nullptr;
    QGraphicsView* view_ = nullptr;
    QPointer<QGraphicsProxyWidget> proxy_;
    double scale_ = 1;
};

}  // namespace qv
