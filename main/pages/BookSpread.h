#pragma once

#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "main/pages/Book.h"
#include "platform/geometry/Point.h"

class QMenu;
class QLabel;

namespace qv {

class ComposePage;

// The collection book drawn as an open book on a desk: the left page's title row, album name
// and count, grid of tiles and footer; the right page's detail. The book is never updated in
// place by its owner, but its own state (picks, pages, shelves, drafts) changes as the user
// clicks and types: a change of layout builds the pages' widgets again, typing only refreshes
// the compose page, so the focus stays in the field being typed in.
class BookSpread : public QWidget {
public:
    static constexpr geo::Size size{820, 508};

    explicit BookSpread(std::shared_ptr<BookView> book, QWidget* parent = nullptr);
    ~BookSpread() override;

    BookView& book() { return *book_; }
    QWidget* leftPage() const { return left_; }
    QWidget* rightPage() const { return right_; }
    // The right page's compose page, when it shows one.
    ComposePage* composePage() const { return compose_; }

    // The context menu of a grid cell's tile (empty for slots and blanks).
    QMenu* cellMenu(const BookView::Cell& cell, QWidget* parent);
    // The footer's status text and the left page's count.
    QString statusText() const;
    QString countText() const;

    // The book's outline in the pages' rectangle, and its shape with the spread's insets.
    static QPainterPath pages(const QRectF& rect);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void changed(BookView::Change change);
    void rebuild();

    QWidget* makeLeftPage();
    QWidget* makeRightPage();
    QWidget* titleRow();
    QWidget* nameRow();
    QWidget* grid();
    QWidget* footer();
    QWidget* pageButton(int step);
    QWidget* shelfPicker();
    QWidget* cell(const BookView::Cell& cell);

    std::shared_ptr<BookView> book_;
    QWidget* left_ = nullptr;
    QWidget* right_ = nullptr;
    ComposePage* compose_ = nullptr;
};

// Pieces the right pages share with the left one.
namespace bookParts {
// The header row: the eyebrow title, space, the italic subtitle, the actions.
QWidget* header(const QString& title, const std::optional<QString>& subtitle, QWidget* actions);
// The pin and the delete-or-hide buttons of an entry.
QWidget* actions(BookView& book, const std::shared_ptr<BookEntry>& entry, bool received);
// `picture` made a button that opens the entry's photo, with its "View photo" badge.
QWidget* photoButton(const std::shared_ptr<BookEntry>& entry, QWidget* picture);
}  // namespace bookParts

}  // namespace qv
