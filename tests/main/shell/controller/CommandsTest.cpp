/*
 * Runs the album commands on a loaded folder: saving, pinning, hiding and going back to the album.
 * Each test calls a command, lets the reload it may cause finish, and compares the active album's
 * lists with what the card, the pages and the dialogs recorded. The shelf has three places,
 * numbered from 0, and pins and gifts are stored by place. Several cases write pins or a transient
 * gift straight into the controller's state beforehand, to reach a situation without going through
 * other commands.
 */
#include "tests/main/shell/controller/ControllerHarness.h"

namespace qv::test {
namespace {

class Commands : public ControllerTest {
protected:
    // Commands name a photo by its full path, which this builds for a file of the "Trip" folder.
    std::string path(const char* name) const { return (temp / "Trip" / name).string(); }
};

TEST(ShelfNames, TrimmedAndCutToFiftyCharacters) {
    const std::string e = "e\u0301";  // two scalars, one character
    std::string eighty;
    // Eighty characters are 160 scalars and 240 bytes. The kept fifty are 150 bytes, so a cut that
    // counted bytes or scalars would fail here, and might split a letter from its accent.
    for (int i = 0; i < 80; ++i) eighty += e;
    std::string fifty;
    for (int i = 0; i < 50; ++i) fifty += e;
    const std::pair<std::string, std::string> cases[] = {
        {"  Kyoto \n", "Kyoto"}, {eighty, fifty}, {" \t \n", ""}, {"", ""}};
    for (const auto& [typed, kept] : cases)
        EXPECT_EQ(AlbumCommands::shelfName(typed), kept) << typed;
}

TEST_F(Commands, SavingAskForANameAndApprovesTheCurrentPhotos) {
    Quorvel& q = loaded({"a.png", "b.png", "c.png", "d.png"});
    q.commands().saveAlbum();
    ASSERT_EQ(dialogs.openSheets(), 1u);
    const Alert& alert = dialogs.shown.back().alert;
    EXPECT_EQ(alert.message, "Save this shelf on this computer?");
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Save Shelf", "Cancel"}));
    ASSERT_TRUE(alert.field);
    // The field starts with the album's present name, which loaded() set to "Trip".
    EXPECT_EQ(alert.field->text, "Trip");
    EXPECT_EQ(alert.field->accessibilityLabel, "Shelf name");
    // Nothing is saved before this answer. The typed name is trimmed before it reaches the album
    // and the plaque.
    dialogs.answer({.button = 0, .text = "  Spring  "});
    EXPECT_EQ(q.loader().activeAlbum().name, "Spring");
    EXPECT_EQ(stage.plaque, "Spring");
    ASSERT_EQ(q.loader().library().albums.size(), 1u);
    EXPECT_EQ(q.loader().library().selected, q.loader().activeAlbum().id);
    ASSERT_TRUE(q.loader().activeAlbum().approved);
    // Approval covers all four photos of the folder, not just the three on the shelf.
    EXPECT_EQ(q.loader().activeAlbum().approved->size(), 4u);
    EXPECT_TRUE(std::filesystem::exists(temp / "Collection" / "Shelf.json"));

    q.commands().saveAlbum();
    // With Cancel the typed text is ignored, even though the answer carries it.
    dialogs.answer({.button = 1, .text = "Other"});
    EXPECT_EQ(q.loader().activeAlbum().name, "Spring");
}

TEST_F(Commands, OrderedPhotosFollowTheAlbumsCurrentListOrTheCard) {
    Quorvel& q = loaded({"a.png", "b.png", "c.png"});
    const auto card = stage.cardState.photos;
    // The same three photos in another order: the album's own list decides.
    q.loader().activeAlbum().current = {card[2].url, card[0].url, card[1].url};
    EXPECT_EQ(names(q.shelf().orderedPhotos()),
              (std::vector<std::string>{"c.png", "a.png", "b.png"}));
    // One photo of the card is missing from the list, so the list no longer describes the card and
    // the card's order is used.
    q.loader().activeAlbum().current = {card[2].url, card[0].url};
    EXPECT_EQ(names(q.shelf().orderedPhotos()),
              (std::vector<std::string>{"a.png", "b.png", "c.png"}));
}

TEST_F(Commands, PinningAPhotoMovesItIntoAFreePlace) {
    // `pins` is the state before, by place and file name; `photo` is the one toggled; `current`
    // and `pinned` are the places and pins expected afterwards.
    struct Case {
        std::map<std::int64_t, std::string> pins;
        const char* photo;
        std::vector<std::string> current;
        std::map<std::int64_t, std::string> pinned;
    } cases[] = {
        // Standing on a free place: pinned there.
        {{}, "b.png", {"a.png", "b.png", "c.png"}, {{1, "b.png"}}},
        // Standing on a pinned place... not possible; off the page: the first free place.
        {{{0, "a.png"}}, "d.png", {"a.png", "d.png", "c.png"}, {{0, "a.png"}, {1, "d.png"}}},
        // Unpinning.
        {{{2, "c.png"}}, "c.png", {"a.png", "b.png", "c.png"}, {}},
    };
    for (const Case& c : cases) {
        // A new controller for each case, so no pin carries over. In the second case place 0 is
        // held by a.png and d.png is off the page, so it goes to place 1 and b.png leaves.
        Quorvel& q = loaded({"a.png", "b.png", "c.png", "d.png"});
        for (const auto& [slot, name] : c.pins)
            q.loader().activeAlbum().pins.insert_or_assign(slot, temp.url("Trip").appending(name));
        q.commands().togglePin(path(c.photo), std::nullopt);
        settle();
        EXPECT_EQ(names(q.loader().activeAlbum().current), c.current) << c.photo;
        std::map<std::int64_t, std::string> pinned;
        for (const auto& [slot, url] : q.loader().activeAlbum().pins)
            pinned[slot] = url.lastComponent();
        EXPECT_EQ(pinned, c.pinned) << c.photo;
    }
}

TEST_F(Commands, AGiftGoesToTheMiddleFreePlaceOrItsTransientOne) {
    const Postcard card{.item = GiftItem(Keepsake::lantern),
                        .to = "A",
                        .from = "Mia",
                        .note = "Hi",
                        .title = std::nullopt,
                        .signOff = std::nullopt,
                        .theme = std::nullopt};
    const std::string id = CollectionStore::giftID(card.encoded());
    // `transient` is the place where the gift already stands without being pinned, if there is
    // one; `slot` is where the pinned gift must end up.
    struct Case {
        std::map<std::int64_t, std::string> pins;
        std::optional<std::int64_t> transient;
        std::int64_t slot;
    } cases[] = {{{}, std::nullopt, 1}, {{{1, "b.png"}}, std::nullopt, 2}, {{}, 0, 0}};
    for (const Case& c : cases) {
        Quorvel& q = loaded({"a.png", "b.png", "c.png"});
        for (const auto& [slot, name] : c.pins)
            q.loader().activeAlbum().pins.insert_or_assign(slot, temp.url("Trip").appending(name));
        if (c.transient) q.shelf().transientGift() = {{*c.transient, card}};
        // The gift must be in the collection for the book to open on its id.
        q.collection().keep(card);
        q.openBook(std::nullopt);  // the book, which is rebuilt on the gift
        q.commands().togglePin(id, card);
        settle();
        ASSERT_EQ(q.loader().activeAlbum().gifts.size(), 1u);
        EXPECT_EQ(q.loader().activeAlbum().gifts.begin()->first, c.slot);
        ASSERT_FALSE(pages.shown.empty());
        EXPECT_EQ(pages.shown.back(), "book " + id);
    }
}

TEST_F(Commands, AFullShelfIsExplained) {
    Quorvel& q = loaded({"a.png", "b.png", "c.png", "d.png"});
    // Pins each of the three places to the photo standing there, which leaves d.png nowhere to go.
    for (std::int64_t slot = 0; slot < 3; ++slot)
        q.loader().activeAlbum().pins.insert_or_assign(
            slot, q.loader().activeAlbum().current[std::size_t(slot)]);
    q.commands().togglePin(path("d.png"), std::nullopt);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].alert.message, "Unpin a keepsake first");
    // The refusal must not push out an existing pin.
    EXPECT_EQ(q.loader().activeAlbum().pins.size(), 3u);
}

TEST_F(Commands, HidingAPinnedPhotoDropsItsPinAndKeepsAtLeastOne) {
    Quorvel& q = loaded({"a.png", "b.png", "c.png", "d.png"});
    q.loader().activeAlbum().pins.insert_or_assign(1, temp.url("Trip").appending("b.png"));
    // Hiding a pinned photo has to release its place too, or the pin would keep the hidden photo
    // on the shelf. The fourth photo then fills the gap: a, c, d.
    q.commands().excludePhoto(path("b.png"));
    settle();
    EXPECT_TRUE(q.loader().activeAlbum().pins.empty());
    EXPECT_TRUE(q.loader().activeAlbum().excluded.contains(temp.url("Trip").appending("b.png")));
    EXPECT_EQ(cardNames(), (std::vector<std::string>{"a.png", "c.png", "d.png"}));
    ASSERT_FALSE(pages.shown.empty());
    EXPECT_EQ(pages.shown.back(), "book");

    // An album with a single photo: hiding it would leave nothing to show, so the command explains
    // this instead.
    q.loader().load(folderAlbum(photos("One", {"only.png"})), false, false, false, std::nullopt);
    settle();
    q.commands().excludePhoto((temp / "One" / "only.png").string());
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.back().alert.message, "Keep at least one photo");
}

TEST_F(Commands, ShowAlbumDropsAWaitingActionButNotTheLoad) {
    Quorvel& q = make();
    q.loader().load(folderAlbum(photos("Trip", {"a.png"})), false, false, false, std::nullopt);
    // No settle() before this call: the photos are still being prepared, so playing can only wait
    // for them.
    q.shelf().play();
    q.commands().showAlbum();
    // The preparation goes on after showAlbum(); only the waiting action is dropped.
    EXPECT_EQ(stage.cardState.preparation, AlbumCard::Preparation::shaping());
    EXPECT_EQ(stage.displays.back().time, -1);
    settle();
    // Had the wish to play survived, the finished load would have started it.
    EXPECT_EQ(q.shelf().mode(), Quorvel::Mode::ready);
    EXPECT_EQ(stage.cardState.preparation, AlbumCard::Preparation::ready());
}

}  // namespace
}  // namespace qv::test
