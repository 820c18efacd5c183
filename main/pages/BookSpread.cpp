/*
 * Shows the open book: the spread paints desk, cover and paper itself and lays two page widgets
 * over them, built from what the BookView holds. Clicks don't change the widgets directly; they
 * call the book (pick, turnTo, showShelf, setReviewingSkipped) or its inputs, and the book reports
 * back through its changed callback. A draft change refreshes the compose page in place, while
 * other changes throw both pages away and build them anew on the next turn of the event loop.
 * Values captured while building, such as a page button's target, therefore last only until the
 * next rebuild.
 */
#include "main/pages/BookSpread.h"

#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QTimer>

#include "main/look/BookDrawing.h"
#include "main/look/Strings.h"
#include "main/pages/BookControls.h"
#include "main/pages/BookPages.h"

namespace qv {

using namespace bookDrawing;

namespace {

// The distance from the widget's edge to the pages. rebuild places the page widgets with these and
// paintEvent the painted paper, so both must use the same values or the pages slide off their
// paper.
constexpr double kInsetTop = 17, kInsetSide = 17, kInsetBottom = 21;

// A widget that paints with a function, for the small painted parts of the pages.
class Painted : public QWidget {
public:
    // The function is called at each paint without a check, so it must not be empty. What it
    // captures has to live as long as the widget.
    Painted(std::function<void(QPainter&, const QRectF&)> paint, QWidget* parent = nullptr)
        : QWidget(parent), paint_(std::move(paint)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paint_(painter, QRectF(rect()));
    }

private:
    std::function<void(QPainter&, const QRectF&)> paint_;
};

// A plain text button (the Skipped button, the picker's segments, "Done").
class TextButton : public QAbstractButton {
public:
    // The font has to be sized in pixels, because sizeHint and paintEvent take the symbol's size
    // from pixelSize, which is −1 for a font set in points. An empty symbol name leaves just the
    // text.
    TextButton(const QString& text, std::string symbol, QFont font, QColor colour,
               QWidget* parent = nullptr)
        : QAbstractButton(parent), symbol_(std::move(symbol)), font_(font), colour_(colour) {
        setText(text);
        setAccessibleName(text);
        setCursor(Qt::PointingHandCursor);
    }
    // Painted under the symbol and text when set; the shelf picker uses it to mark the segment in
    // view.
    std::function<void(QPainter&, const QRectF&)> background;
    QSize sizeHint() const override {
        // The symbol takes its font size plus a gap of 5, so a 13 pixel font adds 18 to the width
        // of the text. paintEvent moves the text by the same amount.
        const double symbol = symbol_.empty() ? 0 : font_.pixelSize() + 5;
        return QSize(
            int(std::ceil(QFontMetricsF(font_).horizontalAdvance(text()) + symbol)) + 2 * padding,
            20);
    }
    // Room at each side of the content, counted in sizeHint, so set it before the button goes into
    // a layout.
    int padding = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (background) background(painter, QRectF(rect()));
        double x = padding;
        if (!symbol_.empty()) {
            drawSymbol(painter, symbol_, QRectF(x, 0, font_.pixelSize(), height()),
                       font_.pixelSize(), font_.weight(), colour_);
            x += font_.pixelSize() + 5;
        }
        painter.setFont(font_);
        painter.setPen(colour_);
        painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft,
                         text());
    }

private:
    std::string symbol_;
    QFont font_;
    QColor colour_;
};

// The grid's tile of an entry, with its menu on a secondary click.
class CellTile : public BookTile {
public:
    using BookTile::BookTile;
    // Builds the menu when it is asked for, so its entries follow the book's state at that moment.
    // Left empty, a secondary click does nothing.
    std::function<QMenu*(QWidget*)> menu;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override {
        if (!menu) return;
        QMenu* shown = menu(this);
        // popup returns at once, so the menu has to outlive this call; it deletes itself when it
        // closes.
        shown->setAttribute(Qt::WA_DeleteOnClose);
        shown->popup(event->globalPos());
    }
};

// The grid of one page: two rows of two cells, 12 between the columns and 10 between the rows.
class GridArea : public QWidget {
public:
    // The order of the calls decides the place: the first two cells fill the top row, the next two
    // the bottom row.
    void add(QWidget* cell) {
        cell->setParent(this);
        cells_.push_back(cell);
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        // An area of 300 × 250 gives cells of (300 − 12) / 2 = 144 by (250 − 10) / 2 = 120. The
        // fourth cell, index 3, is in column 1 and row 1, so it starts at 156, 130.
        const double width = (this->width() - 12) / 2.0;
        const double height = (this->height() - 10) / 2.0;
        for (std::size_t i = 0; i < cells_.size(); ++i)
            cells_[i]->setGeometry(
                QRectF(double(i % 2) * (width + 12), double(i / 2) * (height + 10), width, height)
                    .toRect());
    }

private:
    std::vector<QWidget*> cells_;
};

}  // namespace

BookSpread::BookSpread(std::shared_ptr<BookView> book, QWidget* parent)
    : QWidget(parent), book_(std::move(book)) {
    setFixedSize(int(size.width), int(size.height));
    setFont(systemFont(14));
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, BookStyle::ink);
    palette.setColor(QPalette::Text, BookStyle::ink);
    palette.setColor(QPalette::Highlight, BookStyle::red);
    setPalette(palette);
    // The callback captures this spread, which is why the destructor has to take it back.
    book_->changed = [this](BookView::Change change) { changed(change); };
    rebuild();
}

BookSpread::~BookSpread() {
    // The book is shared and may outlive the spread. Clearing the callback before close makes sure
    // that nothing reported while closing, or later, reaches a spread that is going away.
    book_->changed = nullptr;
    book_->close();
}

void BookSpread::changed(BookView::Change change) {
    // Rebuilding here would replace the field being typed in and lose its focus, so the compose
    // page updates itself. With no compose page in view a draft change takes the rebuild below.
    if (change == BookView::Change::drafts && compose_) {
        compose_->refresh();
        return;
    }
    // Not now: the change may come from a click on a widget the rebuild replaces.
    QTimer::singleShot(0, this, [this] { rebuild(); });
}

void BookSpread::rebuild() {
    // Both are null on the first call, from the constructor. Later the old pages are hidden at
    // once, so they don't show beside the new ones, and deleted only when control is back in the
    // event loop.
    for (QWidget* old : {left_, right_})
        if (old) {
            old->hide();
            old->deleteLater();
        }
    // It pointed into the old right page. makeRightPage sets it again only when the book shows the
    // compose page, so it must be cleared before that call.
    compose_ = nullptr;
    // Each page gets half of what the side insets leave: a width of 900 would give (900 − 34) / 2
    // = 433, with the right page starting at 17 + 433 = 450, the middle of the spread.
    const double pageWidth = (size.width - 2 * kInsetSide) / 2;
    const double pageHeight = size.height - kInsetTop - kInsetBottom;
    left_ = makeLeftPage();
    left_->setParent(this);
    left_->setGeometry(QRectF(kInsetSide, kInsetTop, pageWidth, pageHeight).toRect());
    right_ = makeRightPage();
    right_->setParent(this);
    right_->setGeometry(QRectF(kInsetSide + pageWidth, kInsetTop, pageWidth, pageHeight).toRect());
    // A child added to a parent that is already visible stays hidden until it is shown, which is
    // the case on each rebuild after the first showing.
    left_->show();
    right_->show();
}

// The one outline behind the cover, the sheets under the paper, the paper's clip and the left
// page, so their corners follow the same curve.
QPainterPath BookSpread::pages(const QRectF& rect) {
    return continuousRect(rect, BookStyle::leftRadius, BookStyle::rightRadius);
}

void BookSpread::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(rect());
    // The desk.
    QLinearGradient desk(frame.width() * 0.05, frame.height() * 0.32, frame.width() * 0.95,
                         frame.height() * 0.68);
    desk.setColorAt(0, palette::deskLight);
    desk.setColorAt(1, palette::deskDark);
    painter.fillRect(frame, desk);

    // The book block, bottom layer up.
    const QRectF spread = frame.adjusted(kInsetSide, kInsetTop, -kInsetSide, -kInsetBottom);
    struct Layer {
        QColor fill;
        double grow;
        double down;
    };
    // Painted in this order, each layer leaves a strip of the one before it. Below the paper's
    // bottom edge the strips are shadow to 1, front sheets to 3, shade to 4, back sheets to 6,
    // shadow to 8 and cover to 10, which is its growth of 5 plus its shift of 5. At the sides the
    // cover and its lip stand out by 5. A new layer has to go in by its depth, or it hides the
    // strips painted earlier.
    const Layer layers[] = {
        {palette::bookCover, 5, 5},
        {palette::bookCoverLip, 5, 0},
        {withAlphaByte(palette::shadow, 138), 0, 8},
        {palette::bookPagesBack, 0, 6},
        {palette::bookPagesShade, 0, 4},
        {palette::bookPagesFront, 0, 3},
        {withAlphaByte(palette::shadow, 133), 0, 1},
    };
    bool first = true;
    for (const Layer& layer : layers) {
        const QPainterPath shape =
            pages(spread.adjusted(-layer.grow, -layer.grow, layer.grow, layer.grow)
                      .translated(0, layer.down));
        // The bottom layer alone casts a shadow, so the block throws one onto the desk and the
        // layers above don't darken each other.
        if (first)
            fillWithShadow(painter, shape, layer.fill,
                           {withAlpha(palette::shadow, 0.26), {0, 9}, 6});
        else
            painter.fillPath(shape, layer.fill);
        first = false;
    }

    // The pages' paper, then the gutter over the middle.
    const QPainterPath outline = pages(spread);
    painter.save();
    // The fills below are plain rectangles; the clip gives them the pages' rounded corners.
    painter.setClipPath(outline);
    painter.fillRect(spread, palette::bookPaper);
    // Centred on the spread and 32 wide, so a stop's share times 32 is its place: the dark crease
    // at 0.49 lies 15.7 in, just left of the middle at 16, and the light edge at 0.52 lies 16.6
    // in. Both ends are transparent, so the fold blends into the paper. The left page widget
    // paints over its half of this; the right page has no background of its own and lets it show.
    const QRectF gutter(spread.center().x() - 16, spread.top(), 32, spread.height());
    QLinearGradient fold(gutter.left(), 0, gutter.right(), 0);
    fold.setColorAt(0, Qt::transparent);
    fold.setColorAt(0.23, withAlphaByte(palette::gutterShade, int(255 * 0.06)));
    fold.setColorAt(0.47, withAlphaByte(palette::gutterShade, int(255 * 0.23)));
    fold.setColorAt(0.49, withAlphaByte(palette::gutterCrease, int(255 * 0.46)));
    fold.setColorAt(0.52, withAlphaByte(palette::gutterLight, int(255 * 0.73)));
    fold.setColorAt(0.66, withAlphaByte(palette::gutterWarm, int(255 * 0.1)));
    fold.setColorAt(1, Qt::transparent);
    painter.fillRect(gutter, fold);
    painter.restore();
}

QWidget* BookSpread::makeLeftPage() {
    auto* page = new Painted([](QPainter& painter, const QRectF& r) {
        QLinearGradient paper(r.left(), 0, r.right(), 0);
        paper.setColorAt(0, palette::leftPageEdge);
        paper.setColorAt(0.05, palette::leftPagePaper);
        paper.setColorAt(0.76, palette::leftPagePaper);
        paper.setColorAt(1, palette::leftPageGutter);
        // The outline reaches 40 past the widget's right side, so the curve of its right corners
        // falls outside, where the widget cuts it off, and the page meets the gutter with a
        // straight edge.
        QPainterPath clip = pages(r.adjusted(0, 0, 40, 0));
        painter.fillPath(clip, paper);
    });
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 20, 24, 17);
    column->setSpacing(0);
    column->addWidget(titleRow());
    column->addWidget(nameRow());
    const BookView& book = *book_;
    // The notice replaces the grid in one case: the collected shelf is in view, the set's total is
    // 0 and there are skipped photos to offer. With a total of 0 and nothing skipped, the grid is
    // still built.
    if (book.showsReceived() || book.inputs().total != 0 || book.inputs().skipped.empty()) {
        column->addWidget(grid(), 1);
    } else {
        auto* empty = new QWidget;
        auto* stack = new QVBoxLayout(empty);
        stack->setSpacing(10);
        stack->addStretch();
        auto* symbol = new Painted([](QPainter& painter, const QRectF& r) {
            drawSymbol(painter, "photo.stack", r, 28, QFont::Normal, BookStyle::ink);
        });
        symbol->setFixedHeight(30);
        stack->addWidget(symbol);
        for (QLabel* text :
             {label(QStringLiteral("No miniatures yet"), georgia(22), BookStyle::ink),
              label(QStringLiteral("Choose a skipped photo to try another object."), systemFont(13),
                    BookStyle::ink)}) {
            text->setAlignment(Qt::AlignCenter);
            text->setWordWrap(true);
            stack->addWidget(text);
        }
        stack->addStretch();
        // Like the grid, this takes the stretch, so the footer stays at the bottom of the page.
        column->addWidget(empty, 1);
    }
    column->addSpacing(13);
    column->addWidget(footer());
    return page;
}

QWidget* BookSpread::titleRow() {
    auto* row = new QWidget;
    row->setFixedHeight(24);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    const BookView& book = *book_;
    if (!book.inputs().skipped.empty()) {
        auto* skipped =
            new TextButton(QStringLiteral("Skipped (%1)").arg(book.inputs().skipped.size()),
                           "photo.stack", systemFont(13, QFont::DemiBold), BookStyle::teal);
        skipped->setObjectName(QStringLiteral("skipped"));
        connect(skipped, &QAbstractButton::clicked, this,
                [this] { book_->setReviewingSkipped(!book_->state().reviewingSkipped); });
        line->addWidget(skipped);
    } else {
        QLabel* caption = label(QStringLiteral("Collection book"), eyebrowFont(), BookStyle::brown);
        line->addWidget(caption);
    }
    line->addStretch(1);
    // The picker appears only once there is a gift; until then a book symbol fills its place.
    if (!book.inputs().gifts.empty()) {
        line->addWidget(shelfPicker());
    } else {
        auto* symbol = new Painted([](QPainter& painter, const QRectF& r) {
            drawSymbol(painter, "book", r, 14, QFont::Normal, BookStyle::ink);
        });
        symbol->setFixedSize(18, 18);
        line->addWidget(symbol);
    }
    return row;
}

QString BookSpread::countText() const {
    const BookView& book = *book_;
    // The received shelf counts gifts alone. The collected shelf counts entries against the total,
    // so 5 entries in a set of 12 read "5 of 12 collected", and a total of 0 gets words in place
    // of "0 of 0".
    if (book.showsReceived()) {
        const std::size_t gifts = book.inputs().gifts.size();
        return gifts == 1 ? QStringLiteral("1 received") : QStringLiteral("%1 received").arg(gifts);
    }
    if (book.inputs().total == 0) return QStringLiteral("None collected yet");
    return QStringLiteral("%1 of %2 collected")
        .arg(book.inputs().entries.size())
        .arg(book.inputs().total);
}

QWidget* BookSpread::nameRow() {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 13);
    line->setSpacing(10);
    const QString name =
        book_->showsReceived() ? QStringLiteral("Received gifts") : qstring(book_->inputs().album);
    QLabel* count = label(countText(), systemFont(12, QFont::DemiBold), BookStyle::teal);
    count->setObjectName(QStringLiteral("count"));
    // The count keeps its full width, so a long heading gives way and not the number.
    count->setFixedWidth(count->sizeHint().width());
    // The heading shrinks to 0.6 of its size before it is cut at the end.
    const double room =
        BookSpread::size.width / 2 - kInsetSide - 48 - 10 - count->sizeHint().width();
    QFont font = georgia(31);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -1);
    double points = 31;
    // Goes down one pixel at a time until the name fits. The limit is 31 × 0.6 = 18.6, and a size
    // of 19 may still take one more step, so the smallest heading is 18; a name too wide even then
    // is elided below.
    while (points > 31 * 0.6 && QFontMetricsF(font).horizontalAdvance(name) > room) {
        points -= 1;
        font.setPixelSize(int(points));
    }
    QLabel* heading =
        label(QFontMetricsF(font).elidedText(name, Qt::ElideRight, room), font, BookStyle::ink);
    heading->setObjectName(QStringLiteral("heading"));
    // The label may hold a shortened text, so the full name is kept for accessibility.
    heading->setAccessibleName(name);
    line->addWidget(heading, 0, Qt::AlignBaseline);
    line->addStretch(1);
    line->addWidget(count, 0, Qt::AlignBaseline);
    return row;
}

QWidget* BookSpread::shelfPicker() {
    auto* picker = new Painted([](QPainter& painter, const QRectF& r) {
        // Half a point in from the edge, the outline's 1 point stroke stays wholly inside the
        // widget.
        const QPainterPath shape = continuousRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 7);
        painter.fillPath(shape, withAlphaByte(palette::pickerWell, int(255 * 0.07)));
        painter.setPen(QPen(withAlphaByte(palette::pickerEdge, int(255 * 0.07)), 1));
        painter.drawPath(shape);
    });
    picker->setAccessibleName(QStringLiteral("Book section"));
    auto* row = new QHBoxLayout(picker);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    const bool received = book_->showsReceived();
    for (const BookView::Shelf shelf : {BookView::Shelf::collected, BookView::Shelf::received}) {
        const bool isReceived = shelf == BookView::Shelf::received;
        // True for exactly one of the two segments, the one whose shelf is in view.
        const bool shown = isReceived == received;
        const auto gifts = book_->inputs().gifts.size();
        auto* segment = new TextButton(
            isReceived ? QStringLiteral("Received %1").arg(gifts) : QStringLiteral("Collected"), "",
            systemFont(11, QFont::DemiBold), shown ? BookStyle::ink : BookStyle::brown);
        segment->padding = 9;
        // With the picker's margins of 2 above and below this makes 24, the fixed height of the
        // title row.
        segment->setFixedHeight(20);
        segment->setAccessibleName(isReceived ? QStringLiteral("Received, %1").arg(gifts)
                                              : QStringLiteral("Collected"));
        if (shown) {
            // The selection otherwise shows only in colour and background, so it is put into words
            // too.
            segment->setAccessibleDescription(QStringLiteral("selected"));
            segment->background = [](QPainter& painter, const QRectF& r) {
                // The segment stops 1 short of the bottom, leaving a strip there for its shadow.
                fillWithShadow(painter, continuousRect(r.adjusted(0, 0, 0, -1), 5),
                               palette::pickerSegment,
                               {withAlpha(palette::shadow, 0.14), {0, 1}, 1.5});
            };
        }
        connect(segment, &QAbstractButton::clicked, this,
                [this, shelf] { book_->showShelf(shelf); });
        row->addWidget(segment);
    }
    return picker;
}

QMenu* BookSpread::cellMenu(const BookView::Cell& cell, QWidget* parent) {
    auto* menu = new QMenu(parent);
    if (cell.kind != BookView::Cell::Kind::entry) return menu;
    // The actions hold the entry by shared pointer, so it stays alive through a call that removes
    // it from the book's lists.
    const std::shared_ptr<BookEntry> entry = cell.entry;
    BookView* book = book_.get();
    const bool pinned = book->inputs().pinned.contains(entry->id);
    menu->addAction(pinned ? QStringLiteral("Unpin") : QStringLiteral("Pin to Shelf"), menu,
                    [book, entry] { book->inputs().togglePin(*entry); });
    // A gift can be deleted and a collected keepsake hidden, but in the demo a collected one
    // offers only the pin.
    if (book->showsReceived())
        menu->addAction(QStringLiteral("Delete Gift…"), menu,
                        [book, entry] { book->inputs().removeGift(*entry); });
    else if (!book->inputs().demo)
        menu->addAction(QStringLiteral("Hide from Book and Rotation"), menu,
                        [book, entry] { book->inputs().exclude(*entry); });
    return menu;
}

QWidget* BookSpread::cell(const BookView::Cell& c) {
    const BookView& book = *book_;
    switch (c.kind) {
        case BookView::Cell::Kind::entry: {
            const auto current = book.showsReceived() ? book.pickedGift() : book.picked();
            // The shelf in view decides which pick counts, and there may be none. While skipped
            // photos are under review no tile is marked.
            const bool selected =
                !book.state().reviewingSkipped && current && current->id == c.entry->id;
            std::optional<std::string> caption;
            if (c.entry->received) caption = "From " + c.entry->received->from;
            const std::shared_ptr<BookEntry> entry = c.entry;
            auto* tile = new CellTile(entry, selected, book.inputs().pinned.contains(entry->id),
                                      caption, [this, entry] { book_->pick(*entry); });
            // Copies the cell, because the vector it comes from is local to grid() and gone before
            // the menu opens.
            tile->menu = [this, c](QWidget* parent) { return cellMenu(c, parent); };
            tile->setObjectName(look::qstring(c.id()));
            return tile;
        }
        case BookView::Cell::Kind::slot: {
            // Only the next slot to be filled carries the coming keepsake's label, both in the
            // slot and in its accessible name.
            auto* slot = new EmptySlot(
                c.number, c.next ? std::optional(book.inputs().nextLabel) : std::nullopt);
            QString name =
                QStringLiteral("Slot %1 of %2, empty").arg(c.number).arg(book.inputs().total);
            if (c.next)
                name += QStringLiteral(". Next keepsake: ") + qstring(book.inputs().nextLabel);
            slot->setAccessibleName(name);
            slot->setObjectName(look::qstring(c.id()));
            return slot;
        }
        case BookView::Cell::Kind::blank:
            break;
    }
    // A blank still needs a widget: GridArea places cells by their index, so leaving one out would
    // move those after it.
    auto* blank = new QWidget;
    blank->setObjectName(look::qstring(c.id()));
    return blank;
}

QWidget* BookSpread::grid() {
    auto* area = new GridArea;
    const std::vector<BookView::Cell> all = book_->cells();
    // Pages count from 0 with four cells each, so page 2 shows cells 8 to 11. The cells are read
    // without a bounds check: cells() must be filled up to whole pages and page() must lie within
    // them.
    const std::size_t first = std::size_t(book_->page()) * 4;
    for (std::size_t i = 0; i < 4; ++i) area->add(cell(all[first + i]));
    return area;
}

QString BookSpread::statusText() const {
    const BookView& book = *book_;
    // Signed, so the subtraction below doesn't mix signed and unsigned numbers.
    const auto entries = std::int64_t(book.inputs().entries.size());
    const std::int64_t total = book.inputs().total;
    QString text;
    if (book.showsReceived())
        text = book.inputs().gifts.size() == 1 ? QStringLiteral("A gift from a friend")
                                               : QStringLiteral("Gifts from friends");
    else if (total == 0)
        text = QStringLiteral("Only objects count toward the set");
    else if (entries >= total)
        text = QStringLiteral("Set complete");
    else if (total - entries == 1)
        text = QStringLiteral("One more to complete the set");
    else
        text = QStringLiteral("%1 more to complete the set").arg(total - entries);
    // Eight cells are the first to need a second page, the same limit pageButton uses, so the page
    // number and the arrows appear together. The page counts from 0 and is shown from 1.
    if (book.cells().size() > 7)
        text += QStringLiteral(" · %1/%2").arg(book.page() + 1).arg(book.pageCount());
    return text;
}

QWidget* BookSpread::footer() {
    auto* row = new QWidget;
    row->setFixedHeight(20);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    const auto rule = [] {
        auto* made = new QWidget;
        made->setFixedSize(20, 1);
        // A plain QWidget paints no background by itself; this makes it fill with the Window
        // colour set below.
        made->setAutoFillBackground(true);
        QPalette palette = made->palette();
        palette.setColor(QPalette::Window, withAlphaByte(palette::footerRule, int(255 * 0.52)));
        made->setPalette(palette);
        return made;
    };
    line->addWidget(pageButton(-1));
    line->addStretch(1);
    line->addWidget(rule());
    QLabel* status = label(statusText(), systemFont(12), palette::bookFooterText);
    status->setObjectName(QStringLiteral("status"));
    line->addWidget(status);
    line->addWidget(rule());
    line->addStretch(1);
    line->addWidget(pageButton(+1));
    return row;
}

QWidget* BookSpread::pageButton(int step) {
    if (book_->cells().size() < 8) {
        // As large as the button it stands for, so the status line keeps its place in a book of
        // one page.
        auto* placeholder = new QWidget;
        placeholder->setFixedSize(22, 20);
        return placeholder;
    }
    auto* button = new SymbolButton(step < 0 ? "chevron.left" : "chevron.right", 11,
                                    QFont::DemiBold, palette::bookFooterText, QSize(22, 20));
    // Fixed when the button is built. In a book of 3 pages at page 0, the left button aims at −1
    // and is disabled, the right one at 1; at page 2 the right one aims at 3 and is disabled.
    const std::int64_t target = book_->page() + step;
    const bool enabled = target >= 0 && target < book_->pageCount();
    button->setEnabled(enabled);
    button->setOpacity(enabled ? 1 : 0.3);
    button->setAccessibleName(step < 0 ? QStringLiteral("Previous page")
                                       : QStringLiteral("Next page"));
    connect(button, &QAbstractButton::clicked, this, [this, target] { book_->turnTo(target); });
    return button;
}

QWidget* BookSpread::makeRightPage() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    // The same margins as the left page, so with header rows of 24 on both sides the top lines are
    // level.
    column->setContentsMargins(24, 20, 24, 17);
    BookView& book = *book_;
    switch (book.detail()) {
        case BookView::Detail::skipped:
            column->addWidget(bookPages::skippedPage(book));
            break;
        case BookView::Detail::received: {
            const auto gift = book.pickedGift();
            column->addWidget(bookPages::receivedPage(book, gift));
            break;
        }
        case BookView::Detail::compose:
            // Kept so that changed() can refresh it in place; the page widget owns it through the
            // layout, and rebuild clears the pointer.
            compose_ = new ComposePage(book, book.picked());
            column->addWidget(compose_);
            break;
        case BookView::Detail::empty:
            column->addWidget(bookPages::emptyPage());
            break;
    }
    return page;
}

namespace bookParts {

// The title stands at the left, with the subtitle and the actions pushed to the right. Both may be
// absent, and an actions widget passed in becomes the row's child.
QWidget* header(const QString& title, const std::optional<QString>& subtitle, QWidget* actions) {
    auto* row = new QWidget;
    row->setFixedHeight(24);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    QLabel* eyebrow = label(title, eyebrowFont(), BookStyle::brown);
    eyebrow->setObjectName(QStringLiteral("eyebrow"));
    line->addWidget(eyebrow);
    line->addStretch(1);
    if (subtitle) {
        QLabel* sub = label(*subtitle, georgia(12, true), palette::bookSubtitle);
        sub->setObjectName(QStringLiteral("subtitle"));
        line->addWidget(sub);
    }
    if (actions) line->addWidget(actions);
    return row;
}

// The buttons keep a reference to the book, so it must outlive the row, while the entry is held by
// shared pointer. The caller says whether the entry is a gift: that picks delete or hide, and a
// gift keeps its second button even in the demo.
QWidget* actions(BookView& book, const std::shared_ptr<BookEntry>& entry, bool received) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(2);
    const bool pinned = book.inputs().pinned.contains(entry->id);
    auto* pin = new SymbolButton(pinned ? "pin.slash" : "pin", 13, QFont::Normal, BookStyle::brown,
                                 QSize(22, 22));
    pin->setToolTip(pinned ? QStringLiteral("Unpin") : QStringLiteral("Pin to the shelf"));
    pin->setAccessibleName(pinned ? QStringLiteral("Unpin") : QStringLiteral("Pin to shelf"));
    QObject::connect(pin, &QAbstractButton::clicked, pin,
                     [&book, entry] { book.inputs().togglePin(*entry); });
    line->addWidget(pin);
    if (received || !book.inputs().demo) {
        auto* second = new SymbolButton(received ? "trash" : "eye.slash", 13, QFont::Normal,
                                        BookStyle::brown, QSize(22, 22));
        second->setToolTip(received ? QStringLiteral("Delete this gift")
                                    : QStringLiteral("Hide this photo from the book and rotation"));
        second->setAccessibleName(received ? QStringLiteral("Delete gift")
                                           : QStringLiteral("Hide from book and rotation"));
        QObject::connect(second, &QAbstractButton::clicked, second, [&book, entry, received] {
            if (received)
                book.inputs().removeGift(*entry);
            else
                book.inputs().exclude(*entry);
        });
        line->addWidget(second);
    }
    // Taken last, once the buttons are in, because the row is narrower when there is just the pin.
    row->setFixedSize(row->sizeHint());
    return row;
}

}  // namespace bookParts

}  // namespace qv
