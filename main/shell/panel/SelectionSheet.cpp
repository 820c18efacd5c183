/*
 * Lets the user pick photos from a sectioned grid of thumbnails with check boxes. The model holds
 * the selection and the cells only mirror it: a click goes from the cell through toggled() into
 * the model, while the bulk buttons change the model and then call reload() to refresh the cells.
 * Thumbnails are made on the thread pool for the cells in view, cached by URL and handed to
 * widgets on the main thread. PhotoSelection::present() opens the sheet on a panel and passes the
 * selection on if it was accepted.
 */
#include "main/shell/panel/SelectionSheet.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QThreadPool>
#include <QVBoxLayout>

#include "main/look/Strings.h"
#include "main/shell/panel/PresentationPanel.h"

namespace qv {

// Cell and grid measures, in points.
namespace {
// The thumbnail and the spacing take 116 + 6 = 122 of a cell's 150 points, which leaves 28 for the
// check box.
constexpr int cellWidth = 144, cellHeight = 150, thumbnailHeight = 116, cellSpacing = 6;
constexpr int gridSpacing = 12;
constexpr int insetTop = 4, insetLeft = 12, insetBottom = 16, insetRight = 12;
constexpr int headingHeight = 30;

void useSecondaryColour(QWidget* label) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    label->setPalette(palette);
}

// The thumbnail, scaled to fit and centred.
class Thumbnail : public QWidget {
public:
    std::function<void()> clicked;
    void setImage(QImage image) {
        image_ = std::move(image);
        QWidget::update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (image_.isNull()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // A 4000 × 3000 image in a 144 × 116 widget is limited by its width: it becomes 144 × 108
        // and starts 4 points down. Images smaller than the widget are enlarged to fit in the same
        // way.
        const QSizeF fitted = QSizeF(image_.size()).scaled(size(), Qt::KeepAspectRatio);
        const QRectF target(
            QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        painter.drawImage(target, image_);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && clicked) clicked();
    }

private:
    QImage image_;
};

// The cells of one section, laid out left to right in rows as wide as the section.
class Grid : public QWidget {
public:
    explicit Grid(QWidget* parent) : QWidget(parent) {
        // The number of rows depends on the width, so the layout has to ask heightForWidth() for
        // the height. The fixed vertical policy then keeps the grid from being stretched beyond
        // it.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    void add(QWidget* cell) {
        cell->setParent(this);
        cell->setFixedSize(cellWidth, cellHeight);
        cells_.push_back(cell);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // Adding columns − 1 rounds the division up: 10 cells in 4 columns give 13 / 4 = 3 rows,
        // and a height of 4 + 3 × 150 + 2 × 12 + 16 = 494. Without cells there are 0 rows, and
        // max() keeps the gap count from going negative.
        const int rows = (int(cells_.size()) + columns(width) - 1) / columns(width);
        return insetTop + rows * cellHeight + std::max(0, rows - 1) * gridSpacing + insetBottom;
    }
    QSize sizeHint() const override {
        // The preferred width is that of exactly four columns: 12 + 576 + 36 + 12 = 636.
        const int w = insetLeft + 4 * cellWidth + 3 * gridSpacing + insetRight;
        return {w, heightForWidth(w)};
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        // Columns are counted with the same function as in heightForWidth(), so the cells fit the
        // height that was reported. With 4 columns, cell 5 lands in column 1 of row 1, at (168,
        // 166).
        const int n = columns(width());
        for (std::size_t i = 0; i < cells_.size(); ++i)
            cells_[i]->move(insetLeft + int(i) % n * (cellWidth + gridSpacing),
                            insetTop + int(i) / n * (cellHeight + gridSpacing));
    }

private:
    static int columns(int width) {
        // n columns have n − 1 gaps, so one gap is added to the width and each column then counts
        // as 156 points. A width of 636 gives 624 / 156 = 4 columns, 635 gives 3. A grid too
        // narrow for one cell still gets 1, which also keeps the callers from dividing by zero.
        return std::max(1,
                        (width - insetLeft - insetRight + gridSpacing) / (cellWidth + gridSpacing));
    }
    std::vector<QWidget*> cells_;
};

}  // namespace

// One photo of the grid: its thumbnail over its check box, titled with its file name.
class SelectionItem : public QWidget {
public:
    SelectionItem(files::FileURL url, bool checked, std::function<void(bool)> changed)
        : url_(std::move(url)), changed_(std::move(changed)) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(cellSpacing);
        thumbnail_ = new Thumbnail;
        thumbnail_->setFixedHeight(thumbnailHeight);
        thumbnail_->clicked = [this] {
            // Setting the box from code does not emit clicked(), so the change has to be reported
            // by hand in the next line.
            check_->setChecked(!check_->isChecked());
            changed_(check_->isChecked());
        };
        check_ = new QCheckBox;
        const QString name = look::qstring(url_.lastComponent());
        // Measured while the box has no text yet, so its size hint covers just the indicator. What
        // remains of the cell's width is the room for the name, which is shortened in the middle
        // to keep its start and extension. The tool tip has it in full.
        const int room = cellWidth - check_->sizeHint().width() - 4;
        check_->setText(check_->fontMetrics().elidedText(name, Qt::ElideMiddle, room));
        check_->setToolTip(name);
        check_->setChecked(checked);
        // Connected to clicked() and not toggled(): the sheet calls setChecked() on cells after a
        // change in the model, and toggled() would send each of those back as a new change.
        QObject::connect(check_, &QCheckBox::clicked, this, [this](bool on) { changed_(on); });
        layout->addWidget(thumbnail_);
        layout->addWidget(check_);
        layout->addStretch();
    }

    const files::FileURL& url() const { return url_; }
    void setChecked(bool on) { check_->setChecked(on); }
    void setImage(const QImage& image) { thumbnail_->setImage(image); }

private:
    files::FileURL url_;
    std::function<void(bool)> changed_;
    Thumbnail* thumbnail_ = nullptr;
    QCheckBox* check_ = nullptr;
};

SelectionSheet::SelectionSheet(std::vector<files::FileURL> files, std::set<files::FileURL> selected,
                               QWidget* parent)
    : QDialog(parent), model_(std::move(files), std::move(selected)) {
    setWindowTitle(QStringLiteral("Choose Photos"));
    resize(760, 560);
    setMinimumSize(520, 360);
    setSizeGripEnabled(true);

    auto* stack = new QVBoxLayout(this);
    stack->setSpacing(10);
    stack->setContentsMargins(20, 20, 20, 20);

    auto* title = new QLabel(QStringLiteral("Choose Photos"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setTextFormat(Qt::PlainText);
    stack->addWidget(title);

    auto* note = new QLabel(look::qstring(model_.note()));
    note->setWordWrap(true);
    note->setTextFormat(Qt::PlainText);
    useSecondaryColour(note);
    stack->addWidget(note);

    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* sections = new QVBoxLayout(content);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(0);
    QFont small = bold;
    small.setPointSizeF(bold.pointSizeF() * 0.85);
    for (const SelectionModel::Section& section : model_.sections()) {
        // A section without a title gets its grid with no heading above it.
        if (section.title) {
            auto* heading = new QLabel(look::qstring(*section.title));
            heading->setTextFormat(Qt::PlainText);
            heading->setFont(small);
            useSecondaryColour(heading);
            heading->setFixedHeight(headingHeight);
            heading->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
            heading->setContentsMargins(12, 0, 0, 4);
            sections->addWidget(heading);
        }
        auto* grid = new Grid(content);
        for (const files::FileURL& url : section.files) {
            // The URL is captured by value since the callback outlives this loop. The cell becomes
            // a child of the grid, so cells_ only points to it and does not own it.
            auto* cell = new SelectionItem(url, model_.isSelected(url),
                                           [this, url](bool on) { toggled(url, on); });
            grid->add(cell);
            cells_.push_back(cell);
        }
        sections->addWidget(grid);
    }
    sections->addStretch();

    scroll_ = new QScrollArea;
    scroll_->setWidget(content);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setFrameShape(QFrame::StyledPanel);
    // No background of the grid's own: the sheet's shows through.
    scroll_->viewport()->setBackgroundRole(QPalette::Window);
    scroll_->setMinimumHeight(200);
    QObject::connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this,
                     [this] { loadVisible(); });
    stack->addWidget(scroll_, 1);

    auto* buttons = new QHBoxLayout;
    const auto button = [&](const char* title, void (SelectionSheet::*action)()) {
        auto* b = new QPushButton(look::qstring(title));
        // Push buttons in a dialog are auto-default, so Return could press whichever has the
        // focus. With that off, Return is left to the default button that update() sets.
        b->setAutoDefault(false);
        QObject::connect(b, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
        buttons->addWidget(b);
        return b;
    };
    button("Select All", &SelectionSheet::selectAll);
    button("Select None", &SelectionSheet::selectNone);
    // Offered only when the model reports extra copies.
    button("Uncheck Extra Copies", &SelectionSheet::uncheckCopies)->setVisible(model_.hasCopies());
    count_ = new QLabel;
    useSecondaryColour(count_);
    buttons->addWidget(count_);
    buttons->addStretch();
    button("Cancel", &QDialog::reject);
    confirm_ = button("Use Photos", &QDialog::accept);
    stack->addLayout(buttons);

    // Comes last because it writes to count_ and confirm_, which must exist by then.
    update();
}

SelectionSheet::~SelectionSheet() = default;

// Brings the count and the confirm button in line with the model. It has to follow every change of
// the selection, and it hides QWidget::update(), so a plain update() in this class does not ask
// for a repaint.
void SelectionSheet::update() {
    count_->setText(look::qstring(model_.countText()));
    confirm_->setEnabled(model_.canConfirm());
    // Return confirms only while there is something to confirm.
    confirm_->setDefault(model_.canConfirm());
}

void SelectionSheet::reload() {
    for (SelectionItem* cell : cells_) cell->setChecked(model_.isSelected(cell->url()));
    update();
}

void SelectionSheet::toggled(const files::FileURL& url, bool on) {
    model_.setSelected(url, on);
    // A URL listed twice shows its state in both cells.
    for (SelectionItem* cell : cells_)
        if (cell->url() == url) cell->setChecked(on);
    update();
}

void SelectionSheet::selectAll() {
    model_.selectAll();
    reload();
}

void SelectionSheet::selectNone() {
    model_.selectNone();
    reload();
}

void SelectionSheet::uncheckCopies() {
    model_.uncheckCopies();
    reload();
}

void SelectionSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Posted to the event loop, so the cells are measured after the show event has been handled
    // and not in the middle of it.
    QMetaObject::invokeMethod(
        this, [this] { loadVisible(); }, Qt::QueuedConnection);
}

void SelectionSheet::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    loadVisible();
}

void SelectionSheet::loadVisible() {
    // Resize events can arrive before the sheet is shown, when loading would be too early.
    // showEvent() makes up for it.
    if (!isVisible()) return;
    const QRect viewport = scroll_->viewport()->rect();
    for (SelectionItem* cell : cells_) {
        // The cell's place is taken relative to the viewport, which already includes the scroll
        // offset. A cell that shows only in part still counts as visible.
        const QRect shown(cell->mapTo(scroll_->viewport(), QPoint(0, 0)), cell->size());
        if (!shown.intersects(viewport)) continue;
        if (const auto it = thumbnails_.find(cell->url()); it != thumbnails_.end())
            cell->setImage(it->second);
        else
            load(cell->url());
    }
}

void SelectionSheet::load(const files::FileURL& url) {
    // A URL stays in loading_ while its thumbnail is being made, so scrolling back and forth or a
    // URL listed twice does not start a second job.
    if (!loading_.insert(url).second) return;
    // The sheet may be closed and deleted before the job ends. The worker only carries this
    // pointer along, and it is tested and used on the main thread.
    QPointer<SelectionSheet> sheet(this);
    QThreadPool::globalInstance()->start([sheet, url] {
        std::optional<gfx::Image> image = PhotoSelection::thumbnail(url);
        // A failed thumbnail becomes a null image and is still posted, so that the URL is taken
        // out of loading_ on the main thread.
        QImage picture = image ? image->qimage() : QImage();
        // The application object lives in the main thread and outlasts the sheet, which makes it a
        // fit receiver: the widgets and the two containers are touched on that thread alone.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [sheet, url, picture = std::move(picture)] {
                if (!sheet) return;
                sheet->loading_.erase(url);
                // Nothing made: the next time the cell is shown it is tried again.
                if (picture.isNull()) return;
                sheet->thumbnails_[url] = picture;
                for (SelectionItem* cell : sheet->cells_)
                    if (cell->url() == url) cell->setImage(picture);
            },
            Qt::QueuedConnection);
    });
}

namespace PhotoSelection {

void present(PresentationPanel& panel, const std::vector<files::FileURL>& files,
             const std::set<files::FileURL>& selected,
             std::function<void(std::set<files::FileURL>)> apply) {
    // Created without a parent, because openSheet() puts it under the panel.
    auto* sheet = new SelectionSheet(files, initialSelection(files, selected));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    panel.openSheet(sheet, [sheet, apply = std::move(apply)](int result) {
        // Cancelling never calls `apply`, so the caller's selection stays as it was. The sheet can
        // still be read here: WA_DeleteOnClose deletes it later, from the event loop.
        if (result == QDialog::Accepted && sheet->model().canConfirm())
            apply(sheet->model().selected());
    });
}

}  // namespace PhotoSelection

}  // namespace qv
