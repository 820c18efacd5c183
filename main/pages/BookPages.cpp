#include "main/pages/BookPages.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFutureWatcher>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "main/look/BookDrawing.h"
#include "main/pages/BookControls.h"
#include "main/pages/BookPostcard.h"
#include "main/pages/BookSpread.h"
#include "main/pages/CardDraft.h"
#include "main/pages/PostcardArt.h"
#include "platform/text/Text.h"

namespace qv {

using namespace bookDrawing;

namespace {

QString counterText(const std::string& note) {
    return QStringLiteral("%1/%2")
        .arg(text::graphemeCount(text::trimmed(note)))
        .arg(CardDraft::noteLimit);
}

constexpr std::array<std::pair<CardTheme, const char*>, 4> kThemes{{
    {CardTheme::travel, "Travel"},
    {CardTheme::linen, "Linen"},
    {CardTheme::desk, "Desk"},
    {CardTheme::photo, "Photo"},
}};

// The note: a plain text edit two to three lines tall, 50 points clear at its trailing side
// for the counter.
class NoteEdit : public QPlainTextEdit {
public:
    NoteEdit() {
        setFrameStyle(QFrame::NoFrame);
        setStyleSheet(QStringLiteral("background: transparent;"));
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setViewportMargins(0, 0, 50, 0);
        document()->setDocumentMargin(0);
        connect(this, &QPlainTextEdit::textChanged, this, [this] { fitLines(); });
    }
    void fitLines() {
        const double line = QFontMetricsF(font()).lineSpacing();
        const int lines = std::clamp(int(document()->size().height()), 2, 3);
        setFixedHeight(int(std::ceil(lines * line)) + 2);
    }
};

}  // namespace

ComposePage::ComposePage(BookView& book, std::shared_ptr<BookEntry> entry, QWidget* parent)
    : QWidget(parent), book_(book), entry_(std::move(entry)) {
    const GiftItem& item = entry_->item;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(13);

    // Header: the theme picker and the entry's actions.
    auto* tools = new QWidget;
    auto* toolRow = new QHBoxLayout(tools);
    toolRow->setContentsMargins(0, 0, 0, 0);
    toolRow->setSpacing(6);
    theme_ = new QComboBox;
    theme_->setFont(systemFont(11));
    for (const auto& [theme, name] : kThemes)
        theme_->addItem(QString::fromLatin1(name), int(theme));
    theme_->setToolTip(QStringLiteral("Postcard picture"));
    theme_->setAccessibleName(QStringLiteral("Postcard theme"));
    theme_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    theme_->setFixedHeight(20);
    toolRow->addWidget(theme_);
    toolRow->addWidget(bookParts::actions(book_, entry_, false));
    column->addWidget(bookParts::header(QStringLiteral("Gift a copy"), std::nullopt, tools));

    // The postcard: the picture as the photo button, the form below it.
    auto* paper = new PostcardPaperWidget;
    auto* card = new QVBoxLayout(paper);
    card->setContentsMargins(0, 0, 0, 0);
    card->setSpacing(0);
    picture_ =
        new PostcardPicture(entry_, effectiveTheme(item, book_.itemDraft(*entry_).theme), true);
    card->addWidget(bookParts::photoButton(entry_, picture_));
    auto* form = new QWidget;
    form->setFont(georgia(16, true));
    auto* rows = new QVBoxLayout(form);
    rows->setContentsMargins(9, 9, 9, 5);
    rows->setSpacing(3);
    const auto row = [&](std::initializer_list<QWidget*> parts, int spacing) {
        auto* line = new QHBoxLayout;
        line->setSpacing(spacing);
        for (QWidget* part : parts) line->addWidget(part, 0, Qt::AlignVCenter);
        line->addStretch(1);
        rows->addLayout(line);
    };
    const auto text = [&](const QString& s) { return label(s, georgia(16, true), BookStyle::ink); };
    const auto field = [&](std::string prompt, Binding<std::string> binding, double trailing,
                           QString accessible) {
        auto* made = new NameField(std::move(prompt), std::move(binding), trailing);
        made->setFont(georgia(16, true));
        made->setAccessibleName(accessible);
        made->refresh();
        return made;
    };
    if (item.kind() != GiftItem::Case::prepared) {
        title_ = field(item.title(), book_.itemBinding(*entry_, &SavedDrafts::Item::title), 3,
                       QStringLiteral("Gift name, up to %1 characters").arg(CardDraft::titleLimit));
        row({text(QStringLiteral("Gift")), title_}, 6);
    }
    to_ = field("Name", book_.binding(&SavedDrafts::to), 3,
                QStringLiteral("Recipient name, up to %1 characters").arg(CardDraft::nameLimit));
    row({text(QStringLiteral("Dear")), to_}, 6);

    auto* noteArea = new QWidget;
    auto* noteLayers = new QGridLayout(noteArea);
    noteLayers->setContentsMargins(0, 0, 0, 0);
    auto* note = new NoteEdit;
    note_ = note;
    note_->setFont(georgia(16, true));
    note_->setPlaceholderText(QStringLiteral("Write a short note"));
    note_->setAccessibleName(QStringLiteral("Note, up to %1 characters").arg(CardDraft::noteLimit));
    note_->setPlainText(qstring(book_.itemDraft(*entry_).note));
    note->fitLines();
    const Binding<std::string> noteBinding = book_.itemBinding(*entry_, &SavedDrafts::Item::note);
    connect(note_, &QPlainTextEdit::textChanged, this, [this, noteBinding] {
        const std::string typed = note_->toPlainText().toStdString();
        if (typed != noteBinding.get()) noteBinding.set(typed);
    });
    counter_ = label(QString(), systemFont(11, QFont::Medium), palette::bookCounterText);
    counter_->setObjectName(QStringLiteral("counter"));
    noteLayers->addWidget(note_, 0, 0);
    noteLayers->addWidget(counter_, 0, 0, Qt::AlignRight | Qt::AlignBottom);
    rows->addWidget(noteArea);

    signOff_ = field("Love", book_.binding(&SavedDrafts::signOff), 0,
                     QStringLiteral("Sign-off, up to %1 characters").arg(CardDraft::signOffLimit));
    from_ = field("Your name", book_.binding(&SavedDrafts::from), 3,
                  QStringLiteral("Sender name, up to %1 characters").arg(CardDraft::nameLimit));
    auto* signature = new QWidget;
    auto* signatureRow = new QHBoxLayout(signature);
    signatureRow->setContentsMargins(0, 0, 0, 0);
    signatureRow->setSpacing(0);
    signatureRow->addWidget(signOff_);
    signatureRow->addWidget(text(QStringLiteral(",")));
    row({signature, from_}, 6);
    card->addWidget(form);
    column->addWidget(paper);

    column->addStretch(1);
    auto* bottom = new QVBoxLayout;
    bottom->setSpacing(9);
    preview_ = new PrimaryButton(QStringLiteral("Preview gift"), "gift");
    connect(preview_, &QAbstractButton::clicked, this, [this] {
        const CardDraft draft = CardDraft::of(book_.state().drafts, book_.itemDraft(*entry_));
        if (draft.problem(entry_->item) || !book_.inputs().preview) return;
        book_.inputs().preview(draft.card(entry_->item));
    });
    bottom->addWidget(preview_);
    footnoteSlot_ = new QWidget;
    auto* slot = new QVBoxLayout(footnoteSlot_);
    slot->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(footnoteSlot_);
    column->addLayout(bottom);

    connect(theme_, &QComboBox::activated, this, [this](int index) {
        book_.themeBinding(*entry_).set(CardTheme(theme_->itemData(index).toInt()));
    });
    refresh();
}

std::optional<std::string> ComposePage::problem() const {
    return CardDraft::of(book_.state().drafts, book_.itemDraft(*entry_)).problem(entry_->item);
}

void ComposePage::refresh() {
    const SavedDrafts::Item item = book_.itemDraft(*entry_);
    const CardDraft draft = CardDraft::of(book_.state().drafts, item);
    const auto problem = draft.problem(entry_->item);
    for (NameField* field : {to_, from_, signOff_, title_})
        if (field) field->refresh();
    if (note_->toPlainText().toStdString() != item.note) note_->setPlainText(qstring(item.note));
    const CardTheme theme = effectiveTheme(entry_->item, item.theme);
    theme_->setCurrentIndex(theme_->findData(int(theme)));
    static_cast<PostcardPicture*>(picture_)->setTheme(theme);
    counter_->setText(counterText(item.note));
    QPalette palette = counter_->palette();
    palette.setColor(QPalette::WindowText, text::graphemeCount(draft.note) > CardDraft::noteLimit
                                               ? BookStyle::red
                                               : palette::bookCounterText);
    counter_->setPalette(palette);
    preview_->setEnabled(!problem);
    preview_->setAccessibleDescription(problem ? qstring(*problem)
                                               : QStringLiteral("Shows the postcard as ") +
                                                     qstring(draft.to) +
                                                     QStringLiteral(" will see it"));
    if (footnote_) {
        footnote_->hide();
        footnote_->deleteLater();
    }
    footnote_ = bookPages::footnote(problem, entry_->item.kind() == GiftItem::Case::subject);
    footnoteSlot_->layout()->addWidget(footnote_);
}

SkippedThumbnail::SkippedThumbnail(files::FileURL url, Loader loader, QWidget* parent)
    : QWidget(parent), url_(std::move(url)), loader_(std::move(loader)) {
    setFixedSize(54, 54);
    load();
}

void SkippedThumbnail::setURL(files::FileURL url) {
    url_ = std::move(url);
    image_.reset();
    update();
    load();
}

void SkippedThumbnail::load() {
    const std::uint64_t generation = ++generation_;
    if (!loader_) return;
    auto* watcher = new QFutureWatcher<std::optional<QImage>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation != generation_) return;  // the square shows another photo now
        image_ = watcher->result();
        update();
    });
    watcher->setFuture(QtConcurrent::run(loader_, url_));
}

void SkippedThumbnail::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPainterPath shape = continuousRect(QRectF(rect()), 4);
    painter.fillPath(shape, withAlpha(BookStyle::brown, 0.1));
    if (!image_ || image_->isNull()) return;
    painter.setClipPath(shape);
    const QSizeF filled =
        QSizeF(image_->size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
    painter.drawImage(QRectF((width() - filled.width()) / 2, (height() - filled.height()) / 2,
                             filled.width(), filled.height()),
                      *image_);
}

namespace {

// One row of the skipped page: thumbnail, file name and reason, chevron.
class SkippedRow : public QAbstractButton {
public:
    SkippedRow(const CollectionStore::SkippedPhoto& photo, SkippedThumbnail::Loader loader)
        : name_(qstring(photo.url.lastComponent())), reason_(qstring(photo.reason)) {
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(name_);
        setAccessibleDescription(reason_);
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(0, 10, 12, 10);
        line->setSpacing(12);
        thumbnail = new SkippedThumbnail(photo.url, std::move(loader));
        line->addWidget(thumbnail);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        name = label(QString(), systemFont(13, QFont::DemiBold), BookStyle::ink);
        name->setObjectName(QStringLiteral("name"));
        QLabel* reason = label(reason_, systemFont(13), BookStyle::brown);
        reason->setWordWrap(true);
        texts->addWidget(name);
        texts->addWidget(reason);
        line->addLayout(texts, 1);
        auto* chevron =
            new SymbolButton("chevron.right", 13, QFont::Normal, BookStyle::teal, QSize(14, 20));
        chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(chevron);
    }
    SkippedThumbnail* thumbnail = nullptr;
    QLabel* name = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override {
        QAbstractButton::resizeEvent(event);
        // The file name keeps its start and end.
        name->setText(QFontMetricsF(name->font())
                          .elidedText(name_, Qt::ElideMiddle, std::max(20, name->width())));
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(QRectF(0, height() - 1, width(), 1), withAlpha(BookStyle::brown, 0.25));
    }

private:
    QString name_;
    QString reason_;
};

}  // namespace

namespace bookPages {

QString message(const Postcard& postcard) {
    return QStringLiteral("Dear ") + qstring(postcard.to) + QStringLiteral(",\n") +
           qstring(postcard.note) + QStringLiteral("\n") +
           qstring(postcard.signOff.value_or("Love")) + QStringLiteral(", ") +
           qstring(postcard.from);
}

QWidget* receivedPage(BookView& book, const std::shared_ptr<BookEntry>& entry) {
    const Postcard& postcard = *entry->received;
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(13);
    column->addWidget(bookParts::header(QStringLiteral("A gift from ") + qstring(postcard.from),
                                        QStringLiteral("Yours to keep"),
                                        bookParts::actions(book, entry, true)));
    auto* card =
        new ReceivedCard(entry, effectiveTheme(postcard.item, postcard.theme), message(postcard));
    card->setAccessibleName(QStringLiteral("Note from ") + qstring(postcard.from) +
                            QStringLiteral(": ") + qstring(postcard.note));
    column->addWidget(card);
    column->addStretch(1);
    auto* open = new PrimaryButton(QStringLiteral("Open gift"), "gift");
    open->setAccessibleDescription(QStringLiteral("Opens ") +
                                   qstring(postcard.title.value_or(postcard.item.title())) +
                                   QStringLiteral(" from ") + qstring(postcard.from));
    QObject::connect(open, &QAbstractButton::clicked, open, [&book, postcard] {
        if (book.inputs().openGift) book.inputs().openGift(postcard);
    });
    column->addWidget(open);
    column->addSpacing(9 - 13);
    column->addWidget(new SmallIconLabel("checkmark.seal", QStringLiteral("Saved in your book"),
                                         systemFont(12), palette::bookQuietText));
    return page;
}

QWidget* skippedPage(BookView& book) {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QWidget* done = nullptr;
    if (book.picked() || book.pickedGift()) {
        auto* button = new QPushButton(QStringLiteral("Done"));
        button->setFlat(true);
        button->setFont(systemFont(12, QFont::DemiBold));
        QObject::connect(button, &QAbstractButton::clicked, button,
                         [&book] { book.setReviewingSkipped(false); });
        done = button;
    }
    column->addWidget(bookParts::header(QStringLiteral("Skipped photos"), std::nullopt, done));
    QLabel* explanation = label(
        QStringLiteral(
            "Open a photo to select or crop an object. Choose Frame to keep the whole photo."),
        systemFont(13), BookStyle::ink);
    explanation->setWordWrap(true);
    column->addWidget(explanation);
    auto* scroll = new QScrollArea;
    scroll->setFrameStyle(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (const auto& photo : book.inputs().skipped) {
        auto* row = new SkippedRow(photo, book.inputs().skippedThumbnail);
        const files::FileURL url = photo.url;
        QObject::connect(row, &QAbstractButton::clicked, row, [&book, url] {
            if (book.inputs().openSkipped) book.inputs().openSkipped(url);
        });
        rows->addWidget(row);
    }
    rows->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    return page;
}

QWidget* emptyPage() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bookParts::header(QStringLiteral("Gift a copy"),
                                        QStringLiteral("You keep yours"), nullptr));
    column->addStretch(1);
    auto* moon = new SymbolButton("moon.stars", 30, QFont::Normal, BookStyle::brown, QSize(34, 34));
    moon->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(moon, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    QLabel* title = label(QStringLiteral("Nothing to gift yet"), georgia(21), BookStyle::ink);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addSpacing(5);
    QLabel* hint = label(QStringLiteral("Choose an inanimate object in a photo to make a gift."),
                         systemFont(13), palette::bookQuietText);
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignHCenter);
    column->addWidget(hint);
    column->addStretch(1);
    return page;
}

QWidget* footnote(const std::optional<std::string>& problem, bool includesPixels) {
    SmallIconLabel* made = nullptr;
    if (problem) {
        made = new SmallIconLabel("exclamationmark.circle", qstring(*problem), systemFont(12),
                                  palette::bookProblemText);
    } else if (includesPixels) {
        made = new SmallIconLabel("eye",
                                  QStringLiteral("You keep yours. The gift includes the cutout."),
                                  systemFont(12), palette::bookCutoutNote);
        made->setAccessibleDescription(
            QStringLiteral("People and places in the miniature may be recognizable"));
    } else {
        made = new SmallIconLabel("lock",
                                  QStringLiteral("You keep yours. No photo file or GPS included."),
                                  systemFont(12), palette::bookQuietText);
    }
    made->setObjectName(QStringLiteral("footnote"));
    made->setMinimumHeight(16);
    return made;
}

}  // namespace bookPages

namespace bookParts {

QWidget* photoButton(const std::shared_ptr<BookEntry>& entry, QWidget* picture) {
    auto* button = new PhotoButton(entry, picture);
    button->setAccessibleName(QStringLiteral("View original photo for ") + qstring(entry->title));
    return button;
}

}  // namespace bookParts

}  // namespace qv
