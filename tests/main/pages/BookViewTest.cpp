/*
 * Drives the book's widgets with clicks and key presses and checks labels, menus, page buttons,
 * focus and saved drafts. Most tests build a BookSpread over a BookView through the fixture, find
 * its parts by object or accessible name, act on them and let events settle before looking again.
 * Rebuilding is deferred, so without that last step a test could still see the old widgets.
 * Smaller controls, the received card and the skipped thumbnail are made directly, without a
 * spread.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QThreadPool>
#include <atomic>
#include <cstdlib>
#include <filesystem>

#include "main/pages/BookControls.h"
#include "main/pages/BookPages.h"
#include "main/pages/BookPostcard.h"
#include "main/pages/BookSpread.h"
#include "tests/main/pages/BookTestSupport.h"
#include "tests/main/pages/PagesTesting.h"
#include "tests/platform/files/TempFolder.h"

namespace qv::test {
namespace {

template <class W>
std::vector<W*> find(QWidget* root) {
    return root->findChildren<W*>();
}

// The first visible match, or null. Hidden buttons are passed over because a spread with a single
// page keeps invisible placeholders for its page buttons, which must count as absent.
QAbstractButton* buttonNamed(QWidget* root, const QString& name) {
    for (auto* button : root->findChildren<QAbstractButton*>())
        if (button->accessibleName() == name && button->isVisible()) return button;
    return nullptr;
}

// Lets the spread's deferred rebuilds and deletions happen.
void settle() {
    QCoreApplication::processEvents();
    // processEvents() leaves deferred deletions alone when no event loop is running, so they are
    // sent by hand; the null receiver means those of every object.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

class BookViewTest : public ::testing::Test {
protected:
    BookViewTest() { application(); }

    // Hands the caller a spread that is already shown and settled, since buttonNamed() and the
    // focus checks need visible widgets.
    std::unique_ptr<BookSpread> spread(BookView::Inputs inputs, BookView::State state = {}) {
        // An empty sign-off is taken as the mark of a state without drafts, and all of its drafts
        // are replaced. A test that supplies its own must therefore give a sign-off, or its texts
        // are lost.
        if (state.drafts.signOff.empty()) state.drafts = SavedDrafts::empty();
        auto made = std::make_unique<BookSpread>(
            std::make_shared<BookView>(std::move(inputs), std::move(state)));
        made->show();
        settle();
        return made;
    }
    static BookEntries collected(int count) {
        BookEntries entries;
        for (int i = 1; i <= count; ++i)
            entries.push_back(entry("/p/" + std::to_string(i) + ".jpg", GiftItem(lanternCharm()),
                                    "photo" + std::to_string(i)));
        return entries;
    }

    TempFolder temp;
};

// With 1 of 12 collected, slot 2 comes next and has "Tomorrow" added to its name, while slot 3
// says only that it is empty. The lone gift is selected although the state names none.
TEST_F(BookViewTest, TilesAndSlotsAreLabelledForAccessibility) {
    BookView::Inputs inputs;
    inputs.entries = {entry("/p/coffee.png", GiftItem(lanternCharm()), "coffee")};
    inputs.total = 12;
    inputs.nextLabel = "Tomorrow";
    inputs.pinned = {"/p/coffee.png"};
    auto book = spread(std::move(inputs));
    auto* tile = book->findChild<BookTile*>(QStringLiteral("entry-/p/coffee.png"));
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->accessibleName(), QStringLiteral("coffee, miniature, pinned"));
    auto* next = book->findChild<QWidget*>(QStringLiteral("slot-2"));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->accessibleName(),
              QStringLiteral("Slot 2 of 12, empty. Next keepsake: Tomorrow"));
    auto* later = book->findChild<EmptySlot*>(QStringLiteral("slot-3"));
    ASSERT_TRUE(later);
    EXPECT_EQ(later->accessibleName(), QStringLiteral("Slot 3 of 12, empty"));
    EXPECT_EQ(later->text(), QStringLiteral("No. 3"));

    BookView::Inputs received;
    received.gifts = {gift("g1", "Ana")};
    BookView::State state;
    state.shelf = BookView::Shelf::received;
    auto gifts = spread(std::move(received), state);
    auto* giftTile = gifts->findChild<BookTile*>(QStringLiteral("entry-g1"));
    ASSERT_TRUE(giftTile);
    EXPECT_EQ(giftTile->accessibleName().toStdString(),
              GiftItem(lanternCharm()).title() + ", miniature, from Ana");
    EXPECT_TRUE(giftTile->selected());
    EXPECT_EQ(giftTile->border().first, 1.6);
}

// Hiding is offered for collected entries outside the demonstration, and gifts get deletion in its
// place. Pinning is offered in each case.
TEST_F(BookViewTest, ContextMenusFollowTheSectionAndTheDemo) {
    struct Case {
        const char* name;
        bool demo;
        bool received;
        QStringList items;
    } cases[] = {
        {"collected", false, false, {"Pin to Shelf", "Hide from Book and Rotation"}},
        {"demo", true, false, {"Pin to Shelf"}},
        {"received", false, true, {"Pin to Shelf", "Delete Gift…"}},
    };
    for (const Case& c : cases) {
        BookView::Inputs inputs;
        inputs.demo = c.demo;
        inputs.entries = collected(1);
        // Present in each case along with an entry, so the shelf alone decides which kind of cell
        // comes first.
        inputs.gifts = {gift("g1", "Ana")};
        BookView::State state;
        if (c.received) state.shelf = BookView::Shelf::received;
        auto book = spread(std::move(inputs), state);
        const BookView::Cell cell = book->book().cells().front();
        QMenu* menu = book->cellMenu(cell, book.get());
        QStringList items;
        for (QAction* action : menu->actions()) items << action->text();
        EXPECT_EQ(items, c.items) << c.name;
    }
}

// Page counts follow from four cells a page: a set of 7 needs two pages, 9 needs three, and 4 fits
// on one, which drops both the page number and the buttons. A button at the end of its range is
// dimmed to 0.3 and disabled, not hidden.
TEST_F(BookViewTest, CountsStatusAndPageButtons) {
    struct Case {
        const char* name;
        int entries;
        std::int64_t total;
        std::int64_t page;
        QString count;
        QString status;
        // Opacity of the previous and next buttons; none: an invisible placeholder.
        std::optional<std::pair<double, double>> buttons;
    } cases[] = {
        {"two of seven", 2, 7, 0, "2 of 7 collected", "5 more to complete the set · 1/2",
         std::pair{0.3, 1.0}},
        {"one to go", 3, 4, 0, "3 of 4 collected", "One more to complete the set", std::nullopt},
        {"complete on three pages", 9, 9, 0, "9 of 9 collected", "Set complete · 1/3",
         std::pair{0.3, 1.0}},
        {"the last page", 9, 9, 2, "9 of 9 collected", "Set complete · 3/3", std::pair{1.0, 0.3}},
        {"nothing yet", 0, 0, 0, "None collected yet", "Only objects count toward the set",
         std::nullopt},
    };
    for (const Case& c : cases) {
        BookView::Inputs inputs;
        inputs.entries = collected(c.entries);
        inputs.total = c.total;
        BookView::State state;
        state.collectedPage = c.page;
        auto book = spread(std::move(inputs), state);
        EXPECT_EQ(book->countText(), c.count) << c.name;
        EXPECT_EQ(book->findChild<QLabel*>(QStringLiteral("status"))->text(), c.status) << c.name;
        auto* previous = dynamic_cast<SymbolButton*>(buttonNamed(book.get(), "Previous page"));
        auto* next = dynamic_cast<SymbolButton*>(buttonNamed(book.get(), "Next page"));
        // Stops the test if the button is missing where it is expected, because the lines below go
        // through the pointer.
        ASSERT_EQ(previous != nullptr, c.buttons.has_value()) << c.name;
        if (!c.buttons) continue;
        EXPECT_EQ(previous->opacity(), c.buttons->first) << c.name;
        EXPECT_EQ(next->opacity(), c.buttons->second) << c.name;
        EXPECT_EQ(previous->isEnabled(), c.buttons->first == 1.0) << c.name;
    }

    BookView::Inputs received;
    received.gifts = {gift("g1", "Ana")};
    BookView::State state;
    state.shelf = BookView::Shelf::received;
    auto gifts = spread(std::move(received), state);
    EXPECT_EQ(gifts->countText(), QStringLiteral("1 received"));
    EXPECT_EQ(gifts->statusText(), QStringLiteral("A gift from a friend"));
}

TEST_F(BookViewTest, TurningThePageAndPickingATileRebuildTheLeftPage) {
    BookView::Inputs inputs;
    inputs.entries = collected(6);
    inputs.total = 6;
    auto book = spread(std::move(inputs));
    buttonNamed(book.get(), "Next page")->click();
    settle();
    EXPECT_EQ(book->book().page(), 1);
    auto* tile = book->findChild<BookTile*>(QStringLiteral("entry-/p/6.jpg"));
    ASSERT_TRUE(tile);
    tile->click();
    settle();
    EXPECT_EQ(book->book().picked()->id, "/p/6.jpg");
    // Looked up again because picking rebuilds the page, and the earlier pointer may refer to a
    // deleted tile.
    EXPECT_TRUE(book->findChild<BookTile*>(QStringLiteral("entry-/p/6.jpg"))->selected());
}

TEST_F(BookViewTest, ControlsSizesAndStates) {
    std::string typed;
    // The field reads its text through the first function and writes changes through the second,
    // so `typed` shows what was entered. It must outlive the field, as both functions hold a
    // reference to it.
    NameField field("Name", {[&] { return typed; }, [&](const std::string& s) { typed = s; }}, 3);
    field.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    field.refresh();
    EXPECT_GE(field.width(), NameField::minimumWidth);
    NameField narrow("", {[] { return std::string(); }, [](const std::string&) {}}, 0);
    EXPECT_EQ(narrow.width(), NameField::minimumWidth);
    const int before = field.width();
    QTest::keyClicks(&field, QStringLiteral("Elsinore the Great"));
    EXPECT_EQ(typed, "Elsinore the Great");
    EXPECT_GT(field.width(), before);  // grows as it is typed in

    PrimaryButton button(QStringLiteral("Preview gift"), "gift");
    EXPECT_EQ(button.opacity(), 1.0);
    const QColor plain = button.face();
    button.setDown(true);
    EXPECT_LT(button.face().lightnessF(), plain.lightnessF());
    button.setDown(false);
    button.setEnabled(false);
    EXPECT_EQ(button.opacity(), 0.45);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&button, &enter);
    EXPECT_EQ(button.face(), plain);  // no brightening when disabled
}

// Follows one draft from an unreadable file to a finished note. Edits reach the file and refresh
// the compose page in place; a newly built page would lose the focus in the middle of typing.
TEST_F(BookViewTest, TypingWritesTheDraftsFileAndKeepsTheFocus) {
    const std::string bad = R"({"to":"Ana","from":"","signOff":"Love","items":7})";
    temp.write("Collection/Drafts.json", bad);
    const CollectionStore store{temp.url("Collection")};
    BookView::Inputs inputs;
    inputs.entries = collected(2);
    inputs.total = 2;
    inputs.draftStore = store;
    inputs.draftsUnreadable = store.readDrafts().unreadable;
    auto book = spread(std::move(inputs));
    auto* compose = book->composePage();
    ASSERT_TRUE(compose);
    // Problems are reported one at a time, the recipient before the sender, and the preview stays
    // disabled until none is left.
    EXPECT_EQ(compose->problem(), "Add who the postcard is for");
    EXPECT_FALSE(compose->previewButton()->isEnabled());

    compose->recipient()->setFocus();
    QTest::keyClicks(compose->recipient(), QStringLiteral("Elsin"));
    settle();
    // Still the original text after five key presses: a save after the first must not set aside
    // the new file.
    EXPECT_EQ(contentsOf(temp / "Collection/Drafts.json.unreadable"), bad);
    EXPECT_NE(contentsOf(temp / "Collection/Drafts.json").find("\"to\":\"Elsin\""),
              std::string::npos);
    EXPECT_EQ(book->composePage(), compose);  // the same page, refreshed
    EXPECT_EQ(compose->problem(), "Sign it with your name");

    QTest::keyClicks(compose->sender(), QStringLiteral("Tavin"));
    compose->note()->setFocus();
    QTest::keyClicks(compose->note(), QStringLiteral("Hi"));
    settle();
    EXPECT_TRUE(compose->note()->hasFocus());
    EXPECT_EQ(compose->problem(), std::nullopt);
    EXPECT_TRUE(compose->previewButton()->isEnabled());
    EXPECT_EQ(compose->previewButton()->accessibleDescription(),
              QStringLiteral("Shows the postcard as Elsin will see it"));
    EXPECT_EQ(compose->counter()->text(), QStringLiteral("2/120"));
    // The first entry is the default pick, so the note lands under its id.
    EXPECT_EQ(store.drafts()->items.at("/p/1.jpg").note, "Hi");

    // Emptying the note of an entry without a theme drops it from the file.
    compose->note()->selectAll();
    QTest::keyClick(compose->note(), Qt::Key_Backspace);
    settle();
    EXPECT_EQ(store.drafts()->items.count("/p/1.jpg"), 0u);
    EXPECT_EQ(compose->themePicker()->currentText(), QStringLiteral("Photo"));
}

// The limit is reported, not enforced on the text: all 121 characters stay and the counter says
// so.
TEST_F(BookViewTest, TheNoteCounterTurnsRedPastTheLimit) {
    BookView::Inputs inputs;
    inputs.entries = collected(1);
    inputs.total = 1;
    BookView::State state;
    state.drafts = {"A", "B", "Love", {{"/p/1.jpg", {std::string(121, 'n'), "", std::nullopt}}}};
    auto book = spread(std::move(inputs), state);
    auto* compose = book->composePage();
    EXPECT_EQ(compose->counter()->text(), QStringLiteral("121/120"));
    EXPECT_EQ(compose->counter()->palette().color(QPalette::WindowText), BookStyle::red);
    EXPECT_EQ(compose->problem(), "Keep the note to 120 characters");
}

// The greeting takes the first of the six lines, and the rest of the message doesn't fit, so the
// sixth ends in an ellipsis. The cut is for display alone; the message itself still ends with its
// closing.
TEST_F(BookViewTest, AReceivedMessageShowsSixLinesAtMost) {
    auto received = gift("g1", "Ana");
    received->received->note = "One\ntwo\nthree\nfour\nfive\nsix\nseven";
    ReceivedCard card(received, CardTheme::photo, bookPages::message(*received->received));
    card.resize(345, card.height());
    const QStringList lines = card.shownLines();
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines.front(), QStringLiteral("Dear Elsin,"));
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << lines.last().toStdString();
    EXPECT_EQ(bookPages::message(*received->received).endsWith(QStringLiteral("Love, Ana")), true);
}

// The load of a.jpg is held back until the square has been given b.jpg, so it finishes for a file
// no longer wanted. Its picture is 8 high and the other's 4, so the height tells which load won.
TEST_F(BookViewTest, ALateThumbnailIsDropped) {
    // Written here and read by the loader on a pool thread, hence atomic. Run on this thread, the
    // loader's wait would block the very line that ends it.
    std::atomic<bool> release{false};
    SkippedThumbnail square(files::FileURL::fromPath("/p/a.jpg"),
                            [&](const files::FileURL& url) -> std::optional<QImage> {
                                while (url.lastComponent() == "a.jpg" && !release) {
                                }
                                QImage image(8, url.lastComponent() == "a.jpg" ? 8 : 4,
                                             QImage::Format_ARGB32_Premultiplied);
                                image.fill(Qt::red);
                                return image;
                            });
    square.setURL(files::FileURL::fromPath("/p/b.jpg"));
    // Set after setURL(), so a.jpg cannot finish while it is still the current file.
    release = true;
    QElapsedTimer clock;
    clock.start();
    // An image alone is not enough to stop on, as the late load may still be running. The wait
    // lasts until the pool is idle too, or five seconds pass, and settle() then delivers results
    // still queued.
    while (clock.elapsed() < 5000 &&
           !(square.image() && QThreadPool::globalInstance()->activeThreadCount() == 0))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    settle();
    ASSERT_TRUE(square.image());
    EXPECT_EQ(square.image()->height(), 4);  // b's, never a's
}

}  // namespace
}  // namespace qv::test
