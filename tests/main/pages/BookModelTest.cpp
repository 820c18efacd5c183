/*
 * Checks the book's model without any widget. Tables of cases become BookView inputs and state,
 * and the cells, page, pick and detail that come out are compared with the expected ones. The
 * draft tests run typed fields through CardDraft, first for the problem it reports, then for the
 * card it makes. The last group edits drafts through bindings over a store in a temporary folder,
 * then reads back what was saved, dropped or set aside.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "main/pages/Book.h"
#include "main/pages/CardDraft.h"
#include "main/pages/PostcardArt.h"
#include "tests/main/pages/BookTestSupport.h"
#include "tests/platform/files/TempFolder.h"

namespace qv::test {
namespace {

std::vector<std::string> ids(const std::vector<BookView::Cell>& cells) {
    std::vector<std::string> out;
    for (const auto& cell : cells) out.push_back(cell.id());
    return out;
}

// One row of the table below: what goes into the book, then what must come out. Entries and gifts
// get their ids from their position, /p/1.jpg onward and g1 onward, so the expected cells can name
// them.
struct ModelCase {
    const char* name;
    std::vector<GiftItem> entries;
    // The size of the whole set. Places after the last entry up to this number show as slots, so 2
    // entries of 7 give slot-3 to slot-7.
    std::int64_t total;
    std::set<std::string> pinned;
    std::size_t gifts;
    // The state: the shelf chosen, the stored collected page, the pick.
    BookView::Shelf shelf;
    std::int64_t storedPage;
    std::optional<std::string> pickedID;
    // Covers all pages, filled up with blanks to a multiple of four. A blank's number is its
    // position counted from zero while a slot's counts from one, so slot-7 is followed by blank-7.
    std::vector<std::string> cells;
    std::int64_t page;
    // The id of `picked`, "" for none.
    std::string picked;
};

// The default pick is a pagoda if there is one, otherwise the first entry in photo order; pins do
// not affect it. The pick concerns entries even on the received shelf, so the gifts case still
// expects /p/1.jpg.
TEST(BookModel, CellsPagesAndPicks) {
    const GiftItem charm(lanternCharm());
    const GiftItem pagoda(Keepsake::pagoda);
    const ModelCase cases[] = {
        {"no entries",
         {},
         0,
         {},
         0,
         BookView::Shelf::collected,
         0,
         std::nullopt,
         {"blank-0", "blank-1", "blank-2", "blank-3"},
         0,
         ""},
        {"two of seven",
         {charm, charm},
         7,
         {},
         0,
         BookView::Shelf::collected,
         0,
         std::nullopt,
         {"entry-/p/1.jpg", "entry-/p/2.jpg", "slot-3", "slot-4", "slot-5", "slot-6", "slot-7",
          "blank-7"},
         0,
         "/p/1.jpg"},
        {"third and fifth pinned",
         {charm, charm, charm, charm, charm},
         5,
         {"/p/3.jpg", "/p/5.jpg"},
         0,
         BookView::Shelf::collected,
         0,
         std::nullopt,
         {"entry-/p/3.jpg", "entry-/p/5.jpg", "entry-/p/1.jpg", "entry-/p/2.jpg", "entry-/p/4.jpg",
          "blank-5", "blank-6", "blank-7"},
         0,
         // Photo order, not pinned order.
         "/p/1.jpg"},
        {"stored page beyond the end",
         {charm, charm},
         7,
         {},
         0,
         BookView::Shelf::collected,
         9,
         std::nullopt,
         {"entry-/p/1.jpg", "entry-/p/2.jpg", "slot-3", "slot-4", "slot-5", "slot-6", "slot-7",
          "blank-7"},
         1,
         "/p/1.jpg"},
        {"received without gifts",
         {charm},
         2,
         {},
         0,
         BookView::Shelf::received,
         0,
         std::nullopt,
         {"entry-/p/1.jpg", "slot-2", "blank-2", "blank-3"},
         0,
         "/p/1.jpg"},
        {"the pagoda by default",
         {charm, pagoda},
         2,
         {"/p/1.jpg"},
         0,
         BookView::Shelf::collected,
         0,
         std::nullopt,
         {"entry-/p/1.jpg", "entry-/p/2.jpg", "blank-2", "blank-3"},
         0,
         "/p/2.jpg"},
        {"a pick that is gone",
         {charm, charm},
         2,
         {},
         0,
         BookView::Shelf::collected,
         0,
         "/p/9.jpg",
         {"entry-/p/1.jpg", "entry-/p/2.jpg", "blank-2", "blank-3"},
         0,
         "/p/1.jpg"},
        {"received gifts, second pinned",
         {charm},
         1,
         {"g2"},
         3,
         BookView::Shelf::received,
         0,
         std::nullopt,
         {"entry-g2", "entry-g1", "entry-g3", "blank-3"},
         0,
         "/p/1.jpg"},
    };
    for (const ModelCase& c : cases) {
        BookView::Inputs inputs;
        inputs.total = c.total;
        inputs.pinned = c.pinned;
        for (std::size_t i = 0; i < c.entries.size(); ++i)
            inputs.entries.push_back(entry("/p/" + std::to_string(i + 1) + ".jpg", c.entries[i]));
        for (std::size_t i = 0; i < c.gifts; ++i)
            inputs.gifts.push_back(gift("g" + std::to_string(i + 1), "Ana"));
        BookView::State state;
        state.shelf = c.shelf;
        state.collectedPage = c.storedPage;
        state.pickedID = c.pickedID;
        const BookView book(std::move(inputs), std::move(state));
        const auto cells = book.cells();
        EXPECT_EQ(ids(cells), c.cells) << c.name;
        // Four cells make a page and the expected list holds whole pages, so the division is
        // exact: 8 cells give 2 pages, and an empty book still has 1.
        EXPECT_EQ(book.pageCount(), std::int64_t(c.cells.size() / 4)) << c.name;
        EXPECT_EQ(book.page(), c.page) << c.name;
        EXPECT_EQ(book.picked() ? book.picked()->id : "", c.picked) << c.name;
        for (const auto& cell : cells) {
            if (cell.kind != BookView::Cell::Kind::slot) continue;
            // Just the slot right after the last entry is marked next: with 2 entries that is slot
            // 3, and slots 4 to 7 must say false.
            EXPECT_EQ(cell.next, cell.number == std::int64_t(c.entries.size()) + 1) << c.name;
        }
    }
}

// The review of skipped items wins over the shelf; without it, the received shelf shows the gift
// and the collected shelf the compose page. A book with nothing in it is empty.
TEST(BookModel, GiftsDefaultToTheFirstPinnedAndTheDetailFollowsThePrecedence) {
    BookView::Inputs inputs;
    inputs.entries = {entry("/p/1.jpg", GiftItem(Keepsake::lantern))};
    inputs.gifts = {gift("g1", "Ana"), gift("g2", "Noa")};
    inputs.skipped = {{files::FileURL::fromPath("/p/s.jpg"), "A person"}};
    BookView book(std::move(inputs), {});
    EXPECT_EQ(book.pickedGift()->id, "g1");
    EXPECT_EQ(book.detail(), BookView::Detail::compose);
    book.showShelf(BookView::Shelf::received);
    EXPECT_EQ(book.detail(), BookView::Detail::received);
    book.setReviewingSkipped(true);
    EXPECT_EQ(book.detail(), BookView::Detail::skipped);
    book.pick(*book.inputs().gifts[1]);  // a tile ends the review
    EXPECT_FALSE(book.state().reviewingSkipped);
    EXPECT_EQ(book.state().giftID, "g2");
    EXPECT_EQ(book.pickedGift()->id, "g2");
    EXPECT_FALSE(book.state().pickedID);

    const BookView none({}, {});
    EXPECT_EQ(none.detail(), BookView::Detail::empty);
}

TEST(BookModel, AnEntrysPictureIsDrawnOnce) {
    int drawn = 0;
    auto e = entry("/p/a.jpg", GiftItem(Keepsake::lantern));
    // Counts its calls through a reference to `drawn`, so a second drawing by image() would show
    // up as 2.
    e->thumbnail = [&] {
        ++drawn;
        return QImage(4, 4, QImage::Format_ARGB32_Premultiplied);
    };
    EXPECT_EQ(e->image().size(), QSize(4, 4));
    EXPECT_EQ(e->image().size(), QSize(4, 4));
    EXPECT_EQ(drawn, 1);
}

// A draft of "Elsin", "Tavin", the note "Hello", no gift name and "Love", one field changed.
enum class Field { to, from, note, title, signOff };
// `problem` is nullopt where the draft must pass. The other four fields keep values that pass, so
// a reported problem can come from the changed field alone.
struct ProblemCase {
    const char* name;
    Field field;
    std::string value;
    std::optional<std::string> problem;
};

// Repeats whole byte sequences, so a character of several bytes is never split: 32 flags come out
// as 64 scalars in 256 bytes of UTF-8.
std::string times(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The recipient's length is checked before its characters: 33 families fail on the count, while 32
// get past it and fail on their joiners. Blank text, even a lone U+0085 in the note, counts as
// missing. A line feed is accepted in the note but not in the sign-off.
TEST(CardDraftProblem, TheFirstFailingTestInOrder) {
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
    const std::string flag = "\U0001F1EF\U0001F1F5";
    const std::optional<std::string> none;
    const ProblemCase cases[] = {
        {"spaces-only recipient", Field::to, "   ", "Add who the postcard is for"},
        {"32-character recipient", Field::to, times("a", 32), none},
        {"33-character recipient", Field::to, times("a", 33), "Keep their name to 32 characters"},
        // A flag is two scalars, one character.
        {"32 flags", Field::to, times(flag, 32), none},
        {"33 flags", Field::to, times(flag, 33), "Keep their name to 32 characters"},
        // A family is counted as one character, but its joiners are format characters, which
        // the gift file refuses.
        {"33 emoji families", Field::to, times(family, 33), "Keep their name to 32 characters"},
        {"32 emoji families", Field::to, times(family, 32), "Remove special characters"},
        {"no sender", Field::from, " \n", "Sign it with your name"},
        {"33-character sender", Field::from, times("b", 33), "Keep your name to 32 characters"},
        {"no note", Field::note, "\u0085", "Write a short note"},
        {"120-character note", Field::note, times("n", 120), none},
        {"121-character note", Field::note, times("n", 121), "Keep the note to 120 characters"},
        {"33-character gift name", Field::title, times("t", 33),
         "Keep the gift name to 32 characters"},
        {"20-character sign-off", Field::signOff, times("s", 20), none},
        {"21-character sign-off", Field::signOff, times("s", 21),
         "Keep the sign-off to 20 characters"},
        {"a tab in the note", Field::note, "a\tb", "Remove special characters"},
        {"line feeds in the note", Field::note, "a\nb\nc", none},
        {"a line feed in the sign-off", Field::signOff, "With\nlove", "Remove special characters"},
    };
    for (const ProblemCase& c : cases) {
        SavedDrafts drafts{"Elsin", "Tavin", "Love", {}};
        SavedDrafts::Item item{"Hello", "", std::nullopt};
        switch (c.field) {
            case Field::to:
                drafts.to = c.value;
                break;
            case Field::from:
                drafts.from = c.value;
                break;
            case Field::note:
                item.note = c.value;
                break;
            case Field::title:
                item.title = c.value;
                break;
            case Field::signOff:
                drafts.signOff = c.value;
                break;
        }
        EXPECT_EQ(CardDraft::of(drafts, item).problem(GiftItem(lanternCharm())), c.problem)
            << c.name;
    }
    // With no recipient and no sender only the recipient is asked for.
    EXPECT_EQ(CardDraft::of({"", "", "Love", {}}, {"Hi", "", std::nullopt})
                  .problem(GiftItem(lanternCharm())),
              "Add who the postcard is for");
}

// The card carries a title or sign-off just when it differs from the default: "Love", blank text
// and the item's own title become nullopt, while "love" is kept because case matters. A built-in
// keepsake takes no title, so "Lamp" is dropped for the lantern and kept for the charm.
TEST(CardDraftCard, TitleSignOffAndTheme) {
    const GiftItem charm(lanternCharm());
    const GiftItem lantern(Keepsake::lantern);
    struct Case {
        const char* name;
        GiftItem item;
        std::string title;
        std::string signOff;
        std::optional<CardTheme> theme;
        std::optional<std::string> cardTitle;
        std::optional<std::string> cardSignOff;
        // What is displayed for `theme`: the chosen one, or else a default that depends on the
        // item, photo for the charm and travel for the lantern.
        CardTheme shown;
    } cases[] = {
        {"love", charm, "", "Love", std::nullopt, std::nullopt, std::nullopt, CardTheme::photo},
        {"lower-case love", charm, "", "love", std::nullopt, std::nullopt, "love",
         CardTheme::photo},
        {"no sign-off", charm, "", "  ", CardTheme::desk, std::nullopt, std::nullopt,
         CardTheme::desk},
        {"the item's own title", charm, charm.title(), "Love", std::nullopt, std::nullopt,
         std::nullopt, CardTheme::photo},
        {"a title of its own", charm, " Lamp ", "Yours", std::nullopt, "Lamp", "Yours",
         CardTheme::photo},
        {"a built-in keepsake", lantern, "Lamp", "Love", std::nullopt, std::nullopt, std::nullopt,
         CardTheme::travel},
    };
    for (const Case& c : cases) {
        const CardDraft draft =
            CardDraft::of({" Elsin ", "Tavin", c.signOff, {}}, {"Hi\n", c.title, c.theme});
        const Postcard card = draft.card(c.item);
        EXPECT_EQ(card.to, "Elsin") << c.name;
        EXPECT_EQ(card.note, "Hi") << c.name;
        EXPECT_EQ(card.title, c.cardTitle) << c.name;
        EXPECT_EQ(card.signOff, c.cardSignOff) << c.name;
        EXPECT_EQ(card.theme, c.theme) << c.name;  // never the shown default
        EXPECT_EQ(effectiveTheme(c.item, c.theme), c.shown) << c.name;
        EXPECT_EQ(draft.problem(c.item), std::nullopt) << c.name;
    }
}

BookView::State withDrafts(SavedDrafts drafts) {
    BookView::State state;
    state.drafts = std::move(drafts);
    return state;
}

// Each test gets a fresh folder, store and alert count. Books must not outlive the fixture,
// because their saveFailed callback holds `this`.
class BookDrafts : public ::testing::Test {
protected:
    // The pagoda is entry 0 and the charm entry 1, the order the tests index by. A demonstration
    // gets no draft store, so its edits have nowhere to be written.
    BookView::Inputs inputs(bool demo = false) {
        BookView::Inputs made;
        made.demo = demo;
        made.entries = {entry("/p/a.jpg", GiftItem(Keepsake::pagoda)),
                        entry("/p/b.jpg", GiftItem(lanternCharm()))};
        if (!demo) made.draftStore = store;
        made.saveFailed = [this](std::exception_ptr) { ++alerts; };
        return made;
    }
    std::string file() const { return contentsOf(temp / "Collection/Drafts.json"); }

    TempFolder temp;
    CollectionStore store{temp.url("Collection")};
    int alerts = 0;
};

// An item stays in the file as long as it has a note or a theme. One space counts as a note and an
// empty one removes the item, but with linen chosen the same empty note leaves it in place.
TEST_F(BookDrafts, EveryChangeIsSavedAndAnEmptiedItemDropped) {
    BookView book(inputs(), withDrafts(SavedDrafts::empty()));
    const BookEntry& b = *book.inputs().entries[1];
    book.binding(&SavedDrafts::to).set("  Ana ");
    // Asked of the store right after the edit and before any close, so the save must have happened
    // within set().
    EXPECT_EQ(store.drafts()->to, "  Ana ");  // saved as typed
    book.itemBinding(b, &SavedDrafts::Item::note).set(" ");
    EXPECT_EQ(store.drafts()->items.count("/p/b.jpg"), 1u);  // one space is a note
    book.itemBinding(b, &SavedDrafts::Item::note).set("");
    EXPECT_EQ(store.drafts()->items.count("/p/b.jpg"), 0u);
    book.themeBinding(b).set(CardTheme::linen);
    book.itemBinding(b, &SavedDrafts::Item::note).set("");
    ASSERT_EQ(store.drafts()->items.count("/p/b.jpg"), 1u);
    EXPECT_EQ(store.drafts()->items.at("/p/b.jpg").theme, CardTheme::linen);
    EXPECT_NE(file().find("\"theme\":\"linen\""), std::string::npos);
    book.close();
    EXPECT_EQ(alerts, 0);
}

// The pagoda begins with a sample note, the charm with none. Emptying must be remembered as an
// edit; falling back to the sample for an empty note would bring the text back.
TEST_F(BookDrafts, TheDemonstrationKeepsSampleNotesInMemoryOnly) {
    BookView book(inputs(true), withDrafts(SavedDrafts::demonstration()));
    const BookEntry& pagoda = *book.inputs().entries[0];
    EXPECT_EQ(book.itemDraft(pagoda).note, "Remember walking under all those cherry blossoms?");
    EXPECT_EQ(book.itemDraft(*book.inputs().entries[1]).note, "");
    book.itemBinding(pagoda, &SavedDrafts::Item::note).set("");
    EXPECT_EQ(book.itemDraft(pagoda).note, "");  // the sample doesn't come back
    EXPECT_FALSE(std::filesystem::exists(temp / "Collection"));
}

// The bad file is set aside once, at the first save. Here "E" moves it over the older copy, and
// "El" must then leave that copy alone; setting aside again would replace it with the draft
// holding "E".
TEST_F(BookDrafts, AnUnreadableFileIsSetAsideBeforeTheFirstSave) {
    const std::string bad =
        R"({"to":"Ana","from":"Me","signOff":"Love","items":{"x":{"note":"Hi","title":"","theme":"sea"}}})";
    temp.write("Collection/Drafts.json", bad);
    temp.write("Collection/Drafts.json.unreadable", "older");
    const auto read = store.readDrafts();
    EXPECT_FALSE(read.drafts);
    EXPECT_TRUE(read.unreadable);
    auto made = inputs();
    made.draftsUnreadable = read.unreadable;
    BookView book(std::move(made), withDrafts(SavedDrafts::empty()));
    book.binding(&SavedDrafts::to).set("E");
    book.binding(&SavedDrafts::to).set("El");
    EXPECT_EQ(contentsOf(temp / "Collection/Drafts.json.unreadable"), bad);
    EXPECT_EQ(store.drafts()->to, "El");

    std::filesystem::remove(temp / "Collection/Drafts.json");
    EXPECT_FALSE(store.readDrafts().unreadable);  // a missing file is no fault
}

// Two failed edits and two closes add up to one alert: a failure is kept in lastSaveError() while
// typing and reported at close.
TEST_F(BookDrafts, AFailedLastSaveIsReportedOnceWhenThePageCloses) {
    // A file where the collection folder goes: every save fails, for root too.
    temp.write("Collection", "");
    {
        BookView book(inputs(), withDrafts(SavedDrafts::empty()));
        book.binding(&SavedDrafts::to).set("A");
        book.binding(&SavedDrafts::to).set("An");
        EXPECT_TRUE(book.lastSaveError());
        EXPECT_EQ(book.state().drafts.to, "An");  // kept in memory
        book.close();
        book.close();
    }
    // Checked after the book is gone, so its destruction is included and must not add a second
    // alert.
    EXPECT_EQ(alerts, 1);

    // Clears the way for the folder, so the next book can save. That book is destroyed without
    // close() and must stay silent.
    std::filesystem::remove(temp / "Collection");
    {
        BookView book(inputs(), withDrafts(SavedDrafts::empty()));
        book.binding(&SavedDrafts::from).set("B");
    }  // a save that succeeded: nothing to report
    EXPECT_EQ(alerts, 1);
}

}  // namespace
}  // namespace qv::test
