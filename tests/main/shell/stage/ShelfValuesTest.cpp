/*
 * Checks small value types that turn a state or a point in time into colours, text, places and
 * amounts, without showing a window. The larger tests run a table of cases through one calculation
 * and compare the result with numbers worked out by hand. Their photos share one small picture in
 * a temporary folder and differ by index, kind and sculpture. Times are plain arguments, so no
 * case depends on the one before it.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <limits>
#include <string>

#include "main/shell/stage/AlbumCard.h"
#include "main/shell/panel/DetailPage.h"
#include "main/look/Palette.h"
#include "main/shell/stage/Reveal.h"
#include "main/keepsakes/charms/SceneCharm.h"
#include "platform/scene/Geometry.h"
#include "tests/platform/files/TempFolder.h"

namespace qv {
namespace {

TEST(Palette, NamesItsColoursInSRGB) {
    EXPECT_EQ(rgbColor(0x1A8FD0, 1), sea());
    EXPECT_EQ(rgbColor(0x212838, 1), ink());
    // The red byte 0x21 is 33, and below the blue byte 0xD0 is 208.
    EXPECT_EQ(ink().red(), 33);
    EXPECT_EQ(sea().blue(), 208);
    const QColor faint = rgbColor(0xFF8000, 0.25);
    EXPECT_EQ(faint.red(), 255);
    EXPECT_EQ(faint.green(), 128);
    EXPECT_EQ(faint.blue(), 0);
    // QColor keeps the alpha in 16 bits, so 0.25 comes back slightly rounded.
    EXPECT_NEAR(faint.alphaF(), 0.25, 1e-4);
    EXPECT_EQ(&sea(), &sea());  // made once
}

// A small photo on disk, made into photos at any place.
class Photos : public ::testing::Test {
protected:
    // temp is declared last but is ready here, because members are built before the constructor's
    // body runs.
    Photos() {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        image.save(QString::fromStdString((temp / "p.png").string()));
    }
    Photo photo(std::int64_t index) const { return Photo(temp.url("p.png"), index, 3); }
    Photo keepsake(std::int64_t index) const {
        Photo made = photo(index);
        made.sculpture = Sculpture{scene::Node::make(scene::Geometry::box(1, 1, 1)),
                                   Sculpture::Origin(SceneCharm{}),
                                   {{0, 0}, {1, 1}}};
        return made;
    }
    test::TempFolder temp;
};

TEST_F(Photos, DescriptionSaysWhatTheCardShows) {
    // Has a kind but no sculpture of its own, and still counts as a miniature in the keepsakes
    // case.
    Photo builtIn = photo(1);
    builtIn.kind = Keepsake::pagoda;
    struct Case {
        const char* name;
        bool isDemo;
        AlbumCard::Preparation preparation;
        std::vector<Photo> photos;
        std::string text;
    };
    // The cases show which state wins: the demo text comes before a running preparation, and an
    // unfinished preparation before photos that already have sculptures.
    const Case cases[] = {
        {"demo",
         true,
         AlbumCard::Preparation::shaping(),
         {photo(0)},
         "Three photos with prepared 3D models."},
        {"shaping",
         false,
         AlbumCard::Preparation::shaping(),
         {keepsake(0)},
         "Making keepsakes on this computer\u2026"},
        {"waiting to inspect",
         false,
         AlbumCard::Preparation::inspectWhenReady(temp.url("p.png")),
         {},
         "Making keepsakes on this computer\u2026"},
        {"no photos",
         false,
         AlbumCard::Preparation::ready(),
         {},
         "Try another folder or review skipped photos."},
        {"framed",
         false,
         AlbumCard::Preparation::ready(),
         {photo(0), photo(1), photo(2)},
         "Your framed photos are ready."},
        {"keepsakes",
         false,
         AlbumCard::Preparation::ready(),
         {keepsake(0), builtIn, keepsake(2)},
         "Your miniatures are ready."},
        {"mixed",
         false,
         AlbumCard::Preparation::ready(),
         {keepsake(0), keepsake(1), photo(2)},
         "Miniatures and framed photos are ready."},
    };
    for (const Case& c : cases) {
        AlbumCard card;
        card.isDemo = c.isDemo;
        card.preparation = c.preparation;
        card.photos = c.photos;
        EXPECT_EQ(card.descriptionText(), c.text) << c.name;
    }
    // A new card shows the demo album, ready.
    EXPECT_EQ(AlbumCard{}.albumName, "Japan 2023");
    EXPECT_EQ(AlbumCard{}.preparation, AlbumCard::Preparation::ready());
    EXPECT_NE(AlbumCard::Preparation::inspectWhenReady(temp.url("a.png")),
              AlbumCard::Preparation::inspectWhenReady(temp.url("b.png")));
}

TEST_F(Photos, RevealPlacesKeepsakesAlongTheShelf) {
    struct Case {
        double time;
        std::array<double, 3> x;  // of the photos with index 0, 1, 2
    };
    // Shelf order [2, 0, 1]: photo 2 stands first.
    const Case cases[] = {
        {0, {1013, 1133.32, 892.68}},
        {11.7, {840, 1028, 652}},
        // Half way through the settle after the third photo.
        {9.3 + 0.66, {926.5 + 0.82 * 188 * 0, 926.5 + 0.82 * 188, 926.5 - 0.82 * 188}},
        // Before any playback, and a time that is not a number: not settled.
        {-1, {1013, 1133.32, 892.68}},
        {std::numeric_limits<double>::quiet_NaN(), {1013, 1133.32, 892.68}},
    };
    for (const Case& c : cases) {
        // A photo's place is where its index stands in the order. Settled, the places are 188
        // apart around 840, so photo 2 gets 652. At the start they are 0.64 · 188 = 120.32 apart
        // around 1013; half way, 926.5 and 0.82 are the means of both states.
        const Reveal reveal{c.time, 3, {2, 0, 1}};
        for (std::int64_t i = 0; i < 3; ++i)
            EXPECT_NEAR(reveal.x(photo(i)), c.x[std::size_t(i)], 1e-9)
                << "index " << i << " at " << c.time;
    }
    // Not in the order: the photo's own index.
    const Reveal two{20, 2, {1}};
    // Two places lie at 746 and 934. Photo 1 stands first in the order and photo 0 falls back to
    // its index 0, so both get 746; photo 2 falls back to place 2, at 746 + 376 = 1122.
    EXPECT_NEAR(two.x(photo(0)), 840 - 94, 1e-9);
    EXPECT_NEAR(two.x(photo(1)), 840 - 94, 1e-9);
    EXPECT_NEAR(two.x(photo(2)), 840 + 282, 1e-9);
}

TEST_F(Photos, LiftBendsAndBlursThePrintWhileItPeelsOff) {
    struct Case {
        double age, bend, blur;
    };
    const Case cases[] = {
        {0, 0, 0},        {0.36, 0, 0},
        {0.45, 0.5, 0},   {0.54, 1, 0.06075},
        {0.68, 1, 0.5},   {2.68, 1, 1},
        {2.76, 0.5, 0.5}, {2.84, 0, 0},
        {10, 0, 0},       {std::numeric_limits<double>::quiet_NaN(), 0, 0},
    };
    // The bend rises between 0.36 and 0.54 s and falls between 2.68 and 2.84, half way at 0.45 and
    // 2.76. The blur's 0.06075 is 3t² - 2t³ at t = 0.15, which fits a rise from 0.48 to 0.88 s
    // with 0.5 at 0.68.
    for (const Case& c : cases) {
        const Lift lift{photo(0), c.age, {840, 400}, 200, false};
        EXPECT_NEAR(lift.bend(), c.bend, 1e-12) << c.age;
        EXPECT_NEAR(lift.blur(), c.blur, 1e-12) << c.age;
    }
}

TEST(DetailPage, FitsThePageOnTheScreen) {
    struct Case {
        const char* name;
        geo::Rect around, visible, frame;
    };
    const Case cases[] = {
        {"room to spare",
         {{100, 100}, {1000, 600}},
         {{0, 25}, {1440, 875}},
         {{190, 124}, {820, 552}}},
        // Shrunk by 800 / 820, never beyond the screen.
        {"narrow screen",
         {{0, 0}, {800, 600}},
         {{0, 0}, {800, 600}},
         {{0, 300 - 538.5365853658536 / 2}, {800, 538.5365853658536}}},
        // Pushed back in: the far edge first, then the near one.
        {"off to the right",
         {{1400, 800}, {100, 100}},
         {{0, 25}, {1440, 875}},
         {{620, 348}, {820, 552}}},
        {"off to the left",
         {{-900, -900}, {10, 10}},
         {{0, 25}, {1440, 875}},
         {{0, 25}, {820, 552}}},
    };
    for (const Case& c : cases) {
        // The page is centred on around, then moved inside visible. Off to the right, the centre
        // 1450, 850 gives a corner at 1040, 574, and the screen's far edges pull it back to 1440 -
        // 820 = 620 and 900 - 552 = 348.
        const geo::Rect frame = DetailPage::fit({820, 552}, c.around, c.visible);
        EXPECT_NEAR(frame.minX(), c.frame.minX(), 1e-9) << c.name;
        EXPECT_NEAR(frame.minY(), c.frame.minY(), 1e-9) << c.name;
        EXPECT_NEAR(frame.width(), c.frame.width(), 1e-9) << c.name;
        EXPECT_NEAR(frame.height(), c.frame.height(), 1e-9) << c.name;
    }
}

}  // namespace
}  // namespace qv
