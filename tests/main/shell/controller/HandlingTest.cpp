/*
 * Checks what the desktop shelf offers to the pointer and to assistive technology: one item for
 * every place, with a title, a rectangle, a scene node and an action. A test loads three photos
 * and calls layout with desktop mode, which installs the items, and then presses or moves them
 * through the shelf's handling. The fixture reads titles from that interaction and the photo order
 * from the loader's active album, so both helpers need a loaded controller in app.
 */
#include "platform/scene/Geometry.h"
#include "tests/main/shell/controller/ControllerHarness.h"

namespace qv::test {
namespace {

class ShelfHandling : public ControllerTest {
protected:
    // Titles come without the file extension ("a"), while order() gives whole file names
    // ("a.png"), so the two lists can't be compared with each other.
    std::vector<std::string> titles() const {
        std::vector<std::string> out;
        for (const auto& item : app->shelf().handling().items) out.push_back(item.title);
        return out;
    }
    std::vector<std::string> order() const { return names(app->loader().activeAlbum().current); }
};

TEST_F(ShelfHandling, OnlyTheDesktopShelfWithoutAPageIsHandled) {
    Quorvel& q = loaded({"a.png", "b.png", "c.png"});
    EXPECT_TRUE(q.shelf().handling().items.empty());
    q.shelf().layout(Quorvel::Mode::desktop, std::nullopt);
    EXPECT_EQ(titles(), (std::vector<std::string>{"a", "b", "c"}));
    // One place wide, from 3 points above the figure (1 point high here) to the floor line.
    const Reveal rest = q.shelf().settled();
    const Photo first = q.shelf().orderedPhotos()[0];
    // The rectangle is centred on the photo, 188 / 2 = 94 to either side, and its top lies 3 + 1 =
    // 4 above the floor.
    EXPECT_EQ(q.shelf().handling().items[0].rect,
              (geo::Rect{{rest.x(first) - 94, rest.floor() - 4}, {188, 4}}));
    EXPECT_EQ(q.shelf().handling().items[0].node, stage.figures[std::size_t(first.index)]);
    // Pushing a page clears the interaction; none is installed under it.
    pages.open = 1;
    // Cleared first, so that an empty list afterwards shows that installInteractions declined, not
    // that old items were merely left alone.
    q.shelf().handling().clear();
    q.shelf().installInteractions();
    EXPECT_TRUE(q.shelf().handling().items.empty());
    pages.open = 0;
    q.shelf().layout(Quorvel::Mode::ready, std::nullopt);
    EXPECT_TRUE(q.shelf().handling().items.empty());
}

TEST_F(ShelfHandling, AGiftFromAnaOpensTheSlotsOwnAction) {
    stage.templateModels[Keepsake::lantern] =
        scene::Node::make(scene::Geometry::box(0.4, 1.2, 0.4, 0));
    Quorvel& q = loaded({"a.png", "b.png", "c.png"});
    // Places count from zero: 1 puts the gift over b, and the titles of a and c stay.
    q.shelf().transientGift() = {{1, lanternGift("Ana")}};
    q.shelf().layout(Quorvel::Mode::desktop, std::nullopt);
    q.shelf().presentShelf(false);
    EXPECT_EQ(titles(), (std::vector<std::string>{"a", "Gift from Ana", "c"}));
    EXPECT_EQ(q.shelf().handling().items[1].node,
              stage.gifts.at(q.shelf().orderedPhotos()[1].index).figure);
    q.shelf().handling().elements[1]->press();
    q.shelf().handling().elements[2]->press();
    EXPECT_EQ(pages.shown.size(), 2u);
    EXPECT_EQ(pages.shown[0], "gift Ana");
    EXPECT_EQ(pages.shown[1].rfind("photo ", 0), 0u);
    EXPECT_NE(pages.shown[1].find("c.png c"), std::string::npos);
}

TEST_F(ShelfHandling, AMoveReordersTheAlbumAndTheTransientGiftFollowsItsPlace) {
    struct Case {
        std::size_t from, to;
        std::int64_t gift, giftAfter;
        std::vector<std::string> order;
    };
    // Moving 0 to 2 takes a out and puts it last, so a gift on 0 travels to 2 and one on 1 slides
    // down to 0. Moving 2 to 0 pushes a gift on 1 up to 2. Moving 1 to 2 leaves place 0 alone.
    for (const Case& c : {Case{0, 2, 0, 2, {"b.png", "c.png", "a.png"}},
                          Case{0, 2, 1, 0, {"b.png", "c.png", "a.png"}},
                          Case{2, 0, 1, 2, {"c.png", "a.png", "b.png"}},
                          Case{1, 2, 0, 0, {"a.png", "c.png", "b.png"}}}) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to << ", gift on " << c.gift);
        Quorvel& q = loaded({"a.png", "b.png", "c.png"});
        q.shelf().layout(Quorvel::Mode::desktop, std::nullopt);
        q.shelf().transientGift() = {{c.gift, lanternGift("Ana")}};
        ASSERT_EQ(q.shelf().handling().elements.size(), 3u);
        q.shelf().moveItem(c.from, c.to);
        EXPECT_EQ(order(), c.order);
        EXPECT_EQ(q.shelf().transientGift()->first, c.giftAfter);
        // The shelf was presented again in the new order, with the interaction reinstalled.
        EXPECT_EQ(stage.displays.back().order.size(), 3u);
        EXPECT_EQ(q.shelf().handling().items.size(), 3u);
    }
}

TEST_F(ShelfHandling, AMoveOffTheDesktopOrWhileTheCardPreparesChangesNothing) {
    Quorvel& q = loaded({"a.png", "b.png", "c.png"});
    q.shelf().moveItem(0, 1);
    EXPECT_EQ(order(), (std::vector<std::string>{"a.png", "b.png", "c.png"}));
    q.shelf().layout(Quorvel::Mode::desktop, std::nullopt);
    // The mode now permits the move, so the card's preparation is the one thing left to refuse it.
    stage.cardState.preparation = AlbumCard::Preparation::shaping();
    q.shelf().moveItem(0, 1);
    EXPECT_EQ(order(), (std::vector<std::string>{"a.png", "b.png", "c.png"}));
    stage.cardState.preparation = AlbumCard::Preparation::ready();
    // Through the keepsake's accessibility action, as assistive technology would.
    EXPECT_TRUE(q.shelf().handling().elements[0]->perform("Move Right"));
    EXPECT_EQ(order(), (std::vector<std::string>{"b.png", "a.png", "c.png"}));
    // Focus follows the moved photo from place 0 to place 1, not the place it left.
    EXPECT_EQ(q.shelf().handling().focus, 1u);
}

}  // namespace
}  // namespace qv::test
