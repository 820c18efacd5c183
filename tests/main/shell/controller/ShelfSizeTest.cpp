// The desktop shelf's size by pinch and menu, its place, tooltip and buttons, and the caption of
// the keepsake under the pointer.
#include <QLocale>
#include <algorithm>
#include <fstream>
#include <functional>

#include "main/collection/MemoryNote.h"
#include "platform/files/FileSystem.h"
#include "platform/json/Coding.h"
#include "tests/main/shell/controller/ControllerHarness.h"

namespace qv::test {
namespace {

// The recorder's main screen: visible frame (0, 25, 1440, 875), so the factor 1 is 1.15 points
// a design point and the shelf panel 782 × 517.5.
constexpr double kFullWidth = 782;

// Each call of onDesktop() makes a new controller and lays it out on the desktop, so the loops
// below start every case from a fresh shelf at its default place.
class ShelfSize : public ControllerTest {
protected:
    Quorvel& onDesktop() {
        Quorvel& q = make();
        q.shelf().layout(Quorvel::Mode::desktop, std::nullopt);
        return q;
    }
    // An empty result means that no size has been stored, which the tests tell apart from a stored
    // factor of 1.
    std::optional<double> storedZoom() const { return settings->doubleValue("shelfZoom"); }
    static geo::Point centre(const geo::Rect& r) { return {r.midX(), r.midY()}; }
};

// Frames that were scaled and moved back can differ in the last bits of a double, so the edges are
// compared with a tolerance instead of for equality.
void expectNear(const geo::Rect& a, const geo::Rect& b, const char* what) {
    EXPECT_NEAR(a.minX(), b.minX(), 1e-9) << what;
    EXPECT_NEAR(a.minY(), b.minY(), 1e-9) << what;
    EXPECT_NEAR(a.width(), b.width(), 1e-9) << what;
    EXPECT_NEAR(a.height(), b.height(), 1e-9) << what;
}

TEST_F(ShelfSize, APinchOrASizeOverTheCardOrAPageChangesNothing) {
    struct Case {
        const char* name;
        Quorvel::Mode mode;
        int pagesOpen;
    };
    for (const Case& c :
         {Case{"card", Quorvel::Mode::ready, 0}, Case{"playing", Quorvel::Mode::playing, 0},
          Case{"page", Quorvel::Mode::desktop, 1}}) {
        Quorvel& q = onDesktop();
        q.shelf().layout(c.mode, std::nullopt);
        pages.open = c.pagesOpen;
        // Taken after the layout for this mode, so that only the pinch and the chosen size could
        // account for a difference.
        const geo::Rect before = panel.frameValue;
        const int builds = panel.menuBuilds;
        q.shelf().resizeShelf(0, GesturePhase::began, {100, 100});
        q.shelf().resizeShelf(0.4, GesturePhase::changed, {100, 100});
        q.shelf().resizeShelf(0.4, GesturePhase::ended, {100, 100});
        q.shelf().chooseSize(50);
        EXPECT_EQ(panel.frameValue, before) << c.name;
        EXPECT_FALSE(q.shelf().pinch()) << c.name;
        EXPECT_EQ(q.shelf().shelfZoom(), 1) << c.name;
        EXPECT_EQ(panel.menuBuilds, builds) << c.name;
        EXPECT_FALSE(storedZoom()) << c.name;
    }
}

TEST_F(ShelfSize, APinchFollowsItsTotalAroundTheFingersAndOnlyItsEndIsStored) {
    Quorvel& q = onDesktop();
    const geo::Rect start = panel.frameValue;
    // A grab point is set first so that the check after the began phase has something to lose:
    // starting a pinch ends a drag of the shelf.
    q.shelf().setGrabPoint(geo::Point{10, 400});
    // Far enough right and down that the larger panel stays inside the visible frame.
    const geo::Point anchor{600, 300};
    q.shelf().resizeShelf(0, GesturePhase::began, anchor);
    EXPECT_FALSE(q.shelf().grabPoint());
    ASSERT_TRUE(q.shelf().pinch());
    // The pinch remembers the frame it began with. The later phases carry a total, not a step, so
    // they need this fixed start to scale from.
    EXPECT_EQ(q.shelf().pinch()->frame, start);

    // The total magnification, always applied to the stored factor.
    for (const double total : {0.1, 0.2}) {
        // The fingers are now reported at (250, 120), yet the checks below still use the anchor of
        // the began phase. The point to hold still is fixed once, when the pinch starts.
        q.shelf().resizeShelf(total, GesturePhase::changed, {250, 120});
        // The totals do not compound: after 0.1 and then 0.2 the width is 782 × 1.2 = 938.4, not
        // 782 × 1.1 × 1.2.
        const double w = kFullWidth * (1 + total);
        EXPECT_NEAR(panel.frameValue.width(), w, 1e-9) << total;
        // The point under the fingers stays where it was on the screen.
        EXPECT_NEAR(panel.frameValue.minX() + anchor.x * w / kFullWidth, start.minX() + anchor.x,
                    1e-9);
        // At a total of 0.2 the anchor's 300 points from the panel's edge become 360, so the
        // origin must move back by 60 to keep that point in place. Across, 600 becomes 720 and the
        // origin moves by 120.
        EXPECT_NEAR(panel.frameValue.minY() + anchor.y * w / kFullWidth, start.minY() + anchor.y,
                    1e-9);
        EXPECT_EQ(q.shelf().shelfOrigin(), panel.frameValue.origin);
        // While the fingers move, only the frame and the origin change. The factor waits for the
        // end, which is what lets a cancelled pinch go back.
        EXPECT_EQ(q.shelf().shelfZoom(), 1);
        EXPECT_FALSE(storedZoom());
        ASSERT_TRUE(q.shelf().pinch());
    }
    // The stage is wider than the panel that shows it: 1240 design points × 1.15 × 1.2 = 1711.2
    // points, against 938.4 for the panel.
    EXPECT_NEAR(stage.frameValue.width(), 1240 * 1.15 * 1.2, 1e-9);

    const int builds = panel.menuBuilds;
    q.shelf().resizeShelf(0.2, GesturePhase::ended, {250, 120});
    EXPECT_FALSE(q.shelf().pinch());
    EXPECT_DOUBLE_EQ(q.shelf().shelfZoom(), 1.2);
    EXPECT_EQ(storedZoom(), 1.2);
    EXPECT_GT(panel.menuBuilds, builds);
    // Saved with the shelves: its place too.
    const ShelfLibrary saved = json::decode<ShelfLibrary>(
        files::readRegularFile(temp / "Collection" / ShelfLibrary::fileName, 1 << 20));
    EXPECT_EQ(saved.origin, panel.frameValue.origin);

    // Without a began phase there is no pinch to follow.
    const geo::Rect after = panel.frameValue;
    q.shelf().resizeShelf(0.3, GesturePhase::changed, anchor);
    EXPECT_EQ(panel.frameValue, after);
}

TEST_F(ShelfSize, ACancelledOrFailedPinchGoesBackToTheStoredSizeAndStoresNothing) {
    for (const GesturePhase phase : {GesturePhase::cancelled, GesturePhase::failed}) {
        Quorvel& q = onDesktop();
        const geo::Rect start = panel.frameValue;
        q.shelf().resizeShelf(0, GesturePhase::began, {300, 200});
        q.shelf().resizeShelf(0.4, GesturePhase::changed, {300, 200});
        // Makes sure the shelf really grew, to about 1094.8 points, before the phase under test.
        // Otherwise the comparison with the start would also hold for a pinch that did nothing.
        ASSERT_GT(panel.frameValue.width(), kFullWidth);
        q.shelf().resizeShelf(0.4, phase, {300, 200});
        expectNear(panel.frameValue, start, "restored");
        EXPECT_FALSE(q.shelf().pinch());
        EXPECT_EQ(q.shelf().shelfZoom(), 1);
        EXPECT_FALSE(storedZoom());
    }
}

TEST_F(ShelfSize, FactorsOutsideAQuarterToOneAndAHalfAreLimitedOnScreenAndWhenStored) {
    struct Case {
        double magnification;
        double zoom;
    };
    // A magnification of 4 asks for five times the size and −0.95 for a twentieth of it. Both lie
    // beyond the limits, so the nearest limit is used for the panel, the factor and the stored
    // value alike.
    for (const Case& c : {Case{4, 1.5}, Case{-0.95, 0.25}}) {
        Quorvel& q = onDesktop();
        q.shelf().resizeShelf(0, GesturePhase::began, {0, 0});
        // No changed phase comes between, so the end must apply its own magnification and not rely
        // on an earlier frame.
        q.shelf().resizeShelf(c.magnification, GesturePhase::ended, {0, 0});
        EXPECT_NEAR(panel.frameValue.width(), kFullWidth * c.zoom, 1e-9) << c.zoom;
        EXPECT_DOUBLE_EQ(q.shelf().shelfZoom(), c.zoom);
        EXPECT_EQ(storedZoom(), c.zoom);
    }
}

TEST_F(ShelfSize, AChosenSizeKeepsThePanelsCentreUnlessThatLeavesTheScreen) {
    Quorvel& q = onDesktop();
    const geo::Point middle = centre(panel.frameValue);
    q.shelf().chooseSize(50);
    // Sizes are chosen in per cent: 50 gives the factor 0.5 and a width of 391. With the centre
    // kept, each side moves in by 195.5 points.
    EXPECT_NEAR(panel.frameValue.width(), kFullWidth / 2, 1e-9);
    EXPECT_NEAR(centre(panel.frameValue).x, middle.x, 1e-9);
    EXPECT_NEAR(centre(panel.frameValue).y, middle.y, 1e-9);
    EXPECT_EQ(q.shelf().shelfZoom(), 0.5);
    EXPECT_EQ(storedZoom(), 0.5);

    // In the bottom-right corner a larger size stays on the visible frame.
    q.shelf().layout(Quorvel::Mode::desktop, geo::Point{5000, 5000});
    q.shelf().chooseSize(150);
    // At 150 per cent the panel is 1173 × 776.25 points, which still fits the visible frame.
    // Growing about its centre would carry it over the corner, so it is pushed back until it
    // touches the right edge at 1440 and the bottom at 25 + 875 = 900.
    EXPECT_NEAR(panel.frameValue.maxX(), 1440, 1e-9);
    EXPECT_NEAR(panel.frameValue.maxY(), 900, 1e-9);
    EXPECT_EQ(storedZoom(), 1.5);
}

TEST_F(ShelfSize, ADemonstrationRunNeverStoresTheSize) {
    rehearsal = true;
    Quorvel& q = onDesktop();
    q.shelf().chooseSize(75);
    q.shelf().resizeShelf(0, GesturePhase::began, {0, 0});
    q.shelf().resizeShelf(0.1, GesturePhase::ended, {0, 0});
    // The size still changes for the running session, and the pinch multiplies the chosen factor:
    // 0.75 × 1.1 = 0.825. Only the writing is left out, both to the settings and to the shelf's
    // file.
    EXPECT_DOUBLE_EQ(q.shelf().shelfZoom(), 0.825);
    EXPECT_FALSE(storedZoom());
    EXPECT_FALSE(
        std::filesystem::exists(q.collection().root.appending("Shelf.json").filesystemPath()));
}

// Below 578 points the shelf's own controls give way to "•••" and the tooltip.
TEST_F(ShelfSize, TheNarrowShelfsTooltipAndButtonsAt577And578Points) {
    Quorvel& q = onDesktop();
    const geo::Rect v{{0, 25}, {1440, 875}};
    struct Case {
        double width;
        bool narrow;
    };
    for (const Case& c : {Case{577, true}, Case{578, false}}) {
        // Shown before each case, so the narrow shelf has to take the replay control away itself.
        stage.showReplay = true;
        // The shelf is 680 design points wide, so this scale makes the panel exactly as wide as
        // the case asks, about 0.8485 for 577 points.
        const double scale = c.width / 680;
        q.shelf().positionShelf(ShelfLayout{.screen = v,
                                            .base = 1.15,
                                            .scale = scale,
                                            .frame = {{100, 200}, {c.width, 450 * scale}}});
        EXPECT_EQ(panel.frameValue.origin, (geo::Point{100, 200}));
        EXPECT_EQ(q.shelf().shelfOrigin(), panel.frameValue.origin);
        EXPECT_EQ(stage.frameValue, desktopStageFrame(scale));
        EXPECT_EQ(panel.optionsVisible, c.narrow) << c.width;
        EXPECT_EQ(stage.showReplay, !c.narrow) << c.width;
        EXPECT_EQ(panel.toolTip,
                  c.narrow ? std::optional<std::string>("Right-click to replay, resize or open the "
                                                        "collection book.")
                           : std::nullopt)
            << c.width;
        // "•••" in the top-right corner, "Restore Windows" centred at the bottom.
        EXPECT_EQ(panel.moreOrigin, (geo::Point{c.width - 34 - 2, 1}));
        // For 577 points this is x = 288.5 − 63 = 225.5, and y is about 381.8 − 24 = 357.8,
        // measured downwards from the panel's top.
        EXPECT_EQ(panel.restoreOrigin, (geo::Point{c.width / 2 - 63, 450 * scale - 22 - 2}));
    }
    // Off the desktop "•••" is hidden whatever the width.
    q.shelf().layout(Quorvel::Mode::ready, std::nullopt);
    EXPECT_FALSE(panel.optionsVisible);
}

TEST_F(ShelfSize, TheCaptionOfTheHoveredKeepsake) {
    // The date in the tooltip is written in the default locale, so it is fixed here to give "Mar
    // 30, 2023" on every machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Quorvel& q = make();
    q.commands().loadDemo();
    q.shelf().layout(Quorvel::Mode::desktop, std::nullopt);
    const std::vector<Photo> shelf = q.shelf().orderedPhotos();
    ASSERT_EQ(shelf.size(), 3u);
    const files::FileURL& root = q.collection().root;
    // The lantern's photo was taken on 30 March 2023.
    const auto lantern = std::find_if(shelf.begin(), shelf.end(), [](const Photo& p) {
        return p.url.lastComponent() == "20230330_090428.jpg";
    });
    ASSERT_NE(lantern, shelf.end());
    // The pointer is reported as a place in the ordered shelf, while a gift is stood by the
    // photo's own index. The two numbers must not be exchanged.
    const auto at = std::size_t(lantern - shelf.begin());
    const files::FileURL note = ShelfLibrary::noteURL(lantern->url, root);
    // Writes raw bytes past MemoryNote, which allows a note that is not valid JSON. The folder is
    // made first because a stream does not create it, and the temporary stream closes the file
    // before the caption is read.
    const auto writeNote = [&](const std::string& bytes) {
        std::filesystem::create_directories(note.filesystemPath().parent_path());
        std::ofstream(note.filesystemPath(), std::ios::binary) << bytes;
    };

    // Nothing to tell: the plaque keeps the album's name, the tooltip stays (none: wide shelf).
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::optional<std::size_t> hovered;
    };
    // The order matters, since the cases share one note on disk. "Gate", saved by the fourth, is
    // still there for the fifth and for the checks after the loop, so those two cases stay empty
    // because of the place and not for want of a caption.
    for (const Case& c : std::vector<Case>{
             {"no note", [] {}, at},
             {"undecodable", [&] { writeNote("{\"caption\": 12"); }, at},
             {"empty caption", [&] { MemoryNote::saveCaption(lantern->url, root, "", {}); }, at},
             {"nothing hovered", [&] { MemoryNote::saveCaption(lantern->url, root, "Gate", {}); },
              std::nullopt},
             {"past the last", [] {}, shelf.size()},
         }) {
        c.prepare();
        // Old values are planted so that leaving the fields untouched fails: updateCaption has to
        // clear both.
        stage.caption = "stale";
        panel.toolTip = "stale";
        q.shelf().updateCaption(c.hovered);
        EXPECT_FALSE(stage.caption) << c.name;
        EXPECT_FALSE(panel.toolTip) << c.name;
    }

    // A caption: on the plaque, and with the date in the tooltip.
    q.shelf().updateCaption(at);
    EXPECT_EQ(stage.caption, "Gate");
    EXPECT_EQ(panel.toolTip, "Gate\nMar 30, 2023");

    // A gift standing in that place tells nothing of the photo beneath.
    stage.standGift(lantern->index, GiftStand{});
    q.shelf().updateCaption(at);
    EXPECT_FALSE(stage.caption);
    EXPECT_FALSE(panel.toolTip);

    // A narrow shelf keeps its tooltip where there is no caption.
    stage.gifts.clear();
    stage.standing.clear();
    // A quarter of the full width is 195.5 points, well below 578, so the shelf now has a help
    // tooltip to fall back on.
    q.shelf().chooseSize(25);
    q.shelf().updateCaption(std::nullopt);
    EXPECT_EQ(panel.toolTip, "Right-click to replay, resize or open the collection book.");
    q.shelf().updateCaption(at);
    EXPECT_EQ(panel.toolTip, "Gate\nMar 30, 2023");

    // A layout forgets the caption.
    q.shelf().layout(Quorvel::Mode::desktop, std::nullopt);
    EXPECT_FALSE(stage.caption);
}

}  // namespace
}  // namespace qv::test
