/*
 * Opens, reopens and refreshes the book through the controller and reads the result from the
 * recorded pages: the list of what was shown and the book last built. A test usually loads a
 * folder of small photos, opens the book and then looks at its inputs, which the controller
 * supplied, and its state, which picks and edits change. Failures are provoked by putting a plain
 * file where the collection folder belongs or by naming a folder that does not exist; the alerts
 * are counted on the dialog recorder.
 */
#include "tests/main/shell/controller/ControllerHarness.h"

namespace qv::test {
namespace {

class BookCommands : public ControllerTest {
protected:
    // Keeps the entries' order, so a comparison checks the order as well as the titles.
    static std::vector<std::string> titles(const BookEntries& entries) {
        std::vector<std::string> out;
        for (const auto& entry : entries) out.push_back(entry->title);
        return out;
    }
    // The id under which the book knows a photo of the "Trip" folder: its full path.
    std::string path(const char* name) const { return (temp / "Trip" / name).string(); }
    BookView& book() { return *pages.book; }

    // A gift kept in the collection, by its id.
    std::string keepGift(Quorvel& q, const std::string& from) {
        const Postcard card = lanternGift(from);
        q.collection().keep(card);
        return CollectionStore::giftID(card.encoded());
    }
};

TEST_F(BookCommands, AnOpenBookComesBackUnchangedUnlessAPhotoWasEdited) {
    Quorvel& q = loaded({"a.png", "b.png", "c.png"});
    q.showBook();
    ASSERT_EQ(pages.shown, std::vector<std::string>{"book"});
    // Kept only to compare addresses, which tells the same book from a rebuilt one.
    const BookView* first = pages.book.get();
    // Picks something other than the default, so a rebuilt book would give itself away.
    book().pick(*book().inputs().entries[2]);

    q.openBook(std::nullopt);  // on top: nothing happens
    EXPECT_EQ(pages.shown.size(), 1u);

    pages.showPhoto(temp.url("Trip/c.png"), "c");
    q.openBook(std::nullopt);  // under a photo page: back to the same book
    EXPECT_EQ(pages.shown.back(), "back to book");
    EXPECT_EQ(pages.open, 1);
    EXPECT_EQ(pages.book.get(), first);
    EXPECT_EQ(book().picked()->id, path("c.png"));

    // The edit makes the old book stale. Opening uses the flag up, so it forces one rebuild and
    // not every later one.
    q.setPhotoWasEdited(true);
    q.openBook(std::nullopt);  // rebuilt at the default pick
    EXPECT_FALSE(q.photoWasEdited());
    EXPECT_EQ(pages.shown.size(), 4u);  // book, photo, back to book, book
    EXPECT_EQ(pages.shown.back(), "book");
    // No pick is stored after the rebuild; picked() falls back to the first photo by itself.
    EXPECT_FALSE(book().state().pickedID);
    EXPECT_EQ(book().picked()->id, path("a.png"));
}

TEST_F(BookCommands, AGiftIDOpensTheReceivedShelfAndAnUnknownOneDoesNot) {
    Quorvel& q = loaded({"a.png"});
    const std::string id = keepGift(q, "Ana");
    q.openBook(id);
    EXPECT_EQ(pages.shown.back(), "book " + id);
    EXPECT_EQ(book().state().shelf, BookView::Shelf::received);
    EXPECT_EQ(book().pickedGift()->id, id);
    EXPECT_EQ(book().detail(), BookView::Detail::received);
    EXPECT_EQ(titles(book().inputs().gifts), std::vector<std::string>{"Garden lantern"});

    // An unknown id does not count as "already open": a plain book replaces the gift's one, on the
    // collected shelf and with no gift picked.
    q.openBook(std::string("nothing.quorvel"));
    EXPECT_EQ(pages.shown.back(), "book");
    EXPECT_EQ(book().state().shelf, BookView::Shelf::collected);
    EXPECT_FALSE(book().state().giftID);
    EXPECT_FALSE(book().state().reviewingSkipped);
}

TEST_F(BookCommands, EntriesAreTitledByFileNameOrInTheDemoByTheirKeepsake) {
    Quorvel& q = loaded({"a.png", "b.png"});
    q.showBook();
    // A folder's photos are titled by their file name without its extension.
    EXPECT_EQ(titles(book().inputs().entries), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(book().inputs().total, 2);
    EXPECT_EQ(book().inputs().nextLabel, "Tomorrow");
    EXPECT_TRUE(book().inputs().draftStore);

    pages.closeAll();
    q.commands().loadDemo();
    settle();
    q.showBook();
    EXPECT_EQ(titles(book().inputs().entries),
              (std::vector<std::string>{"Garden lantern", "Kyoto pagoda", "Gundam"}));
    EXPECT_TRUE(book().inputs().demo);
    // The demo has nowhere to save drafts and starts from the demonstration ones instead.
    EXPECT_FALSE(book().inputs().draftStore);
    EXPECT_EQ(book().state().drafts, SavedDrafts::demonstration());
    // In the demo the default pick is the second entry, not the first as in a folder album.
    EXPECT_EQ(book().picked()->title, "Kyoto pagoda");
}

TEST_F(BookCommands, SkippedPhotosAreReviewedWhenNothingWasCollected) {
    // The script goes by file name and must be in place before loaded(), since the loading runs
    // the analysis.
    analysis.byName["a.png"] = {.skip = SkipReason::people, .bounds = {{0, 0}, {1, 1}}};
    analysis.byName["b.png"] = {.skip = SkipReason::living, .bounds = {{0, 0}, {1, 1}}};
    Quorvel& q = loaded({"a.png", "b.png"});
    q.showBook();
    ASSERT_TRUE(pages.book);
    EXPECT_TRUE(book().inputs().entries.empty());
    ASSERT_EQ(book().inputs().skipped.size(), 2u);
    // With no entry to show, the book opens on the skipped photos straight away.
    EXPECT_TRUE(book().state().reviewingSkipped);
    EXPECT_EQ(book().detail(), BookView::Detail::skipped);
}

TEST_F(BookCommands, AWriteErrorAlertsAtEveryOpening) {
    Quorvel& q = loaded({"a.png"});
    q.setCollectionError(std::make_exception_ptr(
        files::FileError(files::FileError::Code::writeNoPermission, temp / "Collection")));
    // The visible photos are collected again at the opening: keep it failing.
    std::filesystem::remove_all(temp / "Collection");
    temp.write("Collection", "");
    q.showBook();
    pages.closeAll();
    q.showBook();
    // One alert for each of the two openings, and the book is shown both times all the same.
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(pages.shown, (std::vector<std::string>{"book", "book"}));
}

TEST_F(BookCommands, OpeningCollectsNoPhotoBehindAReceivedGift) {
    Quorvel& q = loaded({"a.png", "b.png", "c.png"});
    // Clears the records made up to now, so those found below can only come from showBook().
    std::filesystem::remove_all(temp / "Collection" / "Collected");
    const std::vector<Photo> ordered = q.shelf().orderedPhotos();
    ASSERT_EQ(ordered.size(), 3u);
    // The gift stands on place 1 and covers the second photo, which the visitor has therefore not
    // seen and must not find collected.
    q.shelf().transientGift() = {{1, lanternGift("Ana")}};
    q.showBook();
    const auto recorded = [&](const Photo& photo) {
        return std::filesystem::exists(q.collection().recordURL(photo.url).filesystemPath());
    };
    EXPECT_TRUE(recorded(ordered[0]));
    EXPECT_FALSE(recorded(ordered[1]));
    EXPECT_TRUE(recorded(ordered[2]));
    EXPECT_EQ(titles(book().inputs().entries), (std::vector<std::string>{"a", "c"}));
}

TEST_F(BookCommands, AFailedDraftSaveAlertsOnceWhenTheBookCloses) {
    Quorvel& q = loaded({"a.png"});
    q.showBook();
    std::filesystem::remove_all(temp / "Collection");
    temp.write("Collection", "");  // nothing can be written now
    // Two edits that cannot be saved stay silent while the book is open; an alert for each
    // keystroke would interrupt the typing.
    book().binding(&SavedDrafts::to).set("A");
    book().binding(&SavedDrafts::to).set("An");
    EXPECT_TRUE(dialogs.shown.empty());
    pages.closeAll();
    // Delivers what the closing has posted before the alerts are counted.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(dialogs.shown.size(), 1u);
}

TEST_F(BookCommands, RefreshingReloadsOnlyWhenThePhotosChanged) {
    Quorvel& q = loaded({"a.png", "b.png", "c.png", "d.png"});
    q.showBook();
    // The number of analysed photos stands in for a reload: if it does not grow, nothing was
    // loaded again.
    const std::size_t decided = analysis.decided().size();
    ShelfAlbum same = q.loader().activeAlbum();
    // Only the pins differ from the active album. The controller takes them over and reopens the
    // book without analysing anything.
    same.pins.insert_or_assign(0, same.current[0]);
    q.refreshBook(same, std::nullopt);
    EXPECT_EQ(analysis.decided().size(), decided);
    EXPECT_EQ(q.loader().activeAlbum().pins.size(), 1u);
    EXPECT_EQ(pages.shown.back(), "book");
    EXPECT_TRUE(book().inputs().pinned.contains(path("a.png")));

    ShelfAlbum other = q.loader().activeAlbum();
    // Another photo on the third place does change what is shown, so this album has to be loaded.
    other.current[2] = temp.url("Trip/d.png");
    q.refreshBook(other, std::nullopt);
    settle();
    EXPECT_GT(analysis.decided().size(), decided);
    EXPECT_EQ(pages.shown.back(), "book");

    ShelfAlbum gone = ShelfAlbum(crypto::Uuid::random(), "Gone",
                                 ShelfAlbum::Source::folder(temp.url("Missing")), 7);
    const std::size_t alerts = dialogs.shown.size();
    const std::size_t opened = pages.shown.size();
    // The folder cannot be read: one alert, the old book is closed and no new one takes its place.
    q.refreshBook(gone, std::nullopt);
    ASSERT_EQ(dialogs.shown.size(), alerts + 1);
    EXPECT_EQ(dialogs.shown.back().alert.message, "No readable local photos");
    EXPECT_EQ(pages.shown.size(), opened);
    EXPECT_FALSE(pages.isOpen());
}

TEST_F(BookCommands, NothingOpensWhilePlayingOrUnderASheet) {
    Quorvel& q = loaded({"a.png"});
    q.shelf().setMode(Quorvel::Mode::playing);
    q.showBook();
    q.openBook(std::nullopt);
    // Back to ready, so that the sheet alone holds back the last call.
    q.shelf().setMode(Quorvel::Mode::ready);
    panel.sheets = 1;
    q.showBook();
    EXPECT_TRUE(pages.shown.empty());
}

TEST_F(BookCommands, TheNextSlotIsNamedByTheRotation) {
    Quorvel& q = loaded({"a.png"});
    // Only the daily rotation names a day and only the manual one names the menu command; the two
    // hourly intervals share the general label.
    const std::pair<Frequency, const char*> cases[] = {{Frequency::daily, "Tomorrow"},
                                                       {Frequency::manual, "Next Memories"},
                                                       {Frequency::hourly, "Next rotation"},
                                                       {Frequency::eightHours, "Next rotation"}};
    for (const auto& [frequency, label] : cases) {
        q.rotation().setFrequency(frequency);
        q.setPhotoWasEdited(true);  // a new book each time
        q.openBook(std::nullopt);
        EXPECT_EQ(book().inputs().nextLabel, label);
    }
}

}  // namespace
}  // namespace qv::test
