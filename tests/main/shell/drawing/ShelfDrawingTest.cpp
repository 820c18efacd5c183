/*
 * Checks the drawing of the shelf by its geometry, texts and gradients, without comparing pixels.
 * Each test sets up a Shelf, moves its reveal time to the moment of interest and has the fixture
 * paint it on a fresh recording device. A time of -1 keeps the board away, so that badges and
 * controls can be looked at alone, while a late time such as 20 or 30 gives the settled state.
 * Shadows are recognised by their radial gradient and told apart by drawing order, so a change in
 * that order shifts the indices used here.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "main/look/Painting.h"
#include "main/look/Strings.h"
#include "main/shell/stage/StageDrawing.h"
#include "tests/main/shell/drawing/RecordingDevice.h"
#include "tests/platform/files/TempFolder.h"

namespace qv {
namespace {

class ShelfDrawing : public ::testing::Test {
protected:
    ShelfDrawing() {
        // Comes before any painting, because fonts need the running application.
        test::application();
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkRed);
        image.save(QString::fromStdString((temp / "p.png").string()));
    }
    // A photo at the given place whose picture is the file saved by the constructor, so it is
    // valid only while the fixture's folder exists.
    Photo lantern(std::int64_t index) const {
        Photo photo(temp.url("p.png"), index, 3);
        photo.kind = Keepsake::lantern;
        return photo;
    }
    static test::Recording record(const Shelf& shelf) {
        test::RecordingDevice device;
        QPainter painter(&device);
        drawShelf(painter, shelf);
        // Painting ends before the recording is read, and the recording is copied out because the
        // device goes away on return.
        painter.end();
        return device.recording;
    }
    // The contact shadows' ellipses, outer then inner per photo.
    static std::vector<test::Recording::Shape> shadows(const Shelf& shelf) {
        return record(shelf).withGradient(QGradient::RadialGradient);
    }
    // Alpha of the first stop, which in a radial gradient is the colour at its centre.
    static double startAlpha(const test::Recording::Shape& shape) {
        return shape.brush.gradient()->stops().front().second.alphaF();
    }
    test::TempFolder temp;
};

TEST_F(ShelfDrawing, BoardAppearsAfterSevenTenths) {
    Shelf shelf;
    // 0.7 itself is still too early: the board shows only once the time has passed it, as 0.75
    // does below. The plaque text looked for is the one a default Shelf has.
    for (const double t : {-1.0, 0.0, 0.7}) {
        shelf.reveal.time = t;
        const test::Recording drawn = record(shelf);
        EXPECT_TRUE(drawn.shapes.empty()) << t;
        EXPECT_FALSE(drawn.has("JAPAN · 2023")) << t;
    }
    shelf.reveal.time = 0.75;
    EXPECT_TRUE(record(shelf).has("JAPAN · 2023"));
}

TEST_F(ShelfDrawing, SettledBoardStandsCentredOnTheFloorLine) {
    Shelf shelf;
    // This is 10.62 seconds: three steps of the 3.1 seconds between two photos, and 1.32 more.
    shelf.reveal.time = 3.1 * 3 + 1.32;
    const test::Recording drawn = record(shelf);
    const auto plaque = drawn.find("JAPAN · 2023");
    ASSERT_EQ(plaque.size(), 1u);
    EXPECT_NEAR(plaque[0].centreX(), 840, 0.01);
    // The plaque's text starts at 421 + 38 = 459 and its baseline lies one ascent lower, rounded
    // up: an ascent of 11.2 would put it at 471.
    EXPECT_NEAR(plaque[0].origin.y(), 421 + 38 + std::ceil(QFontMetricsF(plaque[0].font).ascent()),
                0.01);
    EXPECT_TRUE(plaque[0].font.fixedPitch() || plaque[0].font.family().contains("Mono"));
    // The top surface's gradient fills the trapezoid 626 points wide at scale 1.
    const auto top = drawn.withGradient(QGradient::LinearGradient);
    ASSERT_FALSE(top.empty());
    // Other parts may use linear gradients as well, so it is enough that one of them has these
    // bounds. The top edge at 386 is 35 above the 421 used for the plaque.
    const bool trapezoid = std::any_of(top.begin(), top.end(), [](const auto& s) {
        return std::abs(s.bounds.width() - 626) < 0.01 && std::abs(s.bounds.top() - 386) < 0.01;
    });
    EXPECT_TRUE(trapezoid);
}

// Up to 13 characters stay whole; from 14 on, the first 12 are kept and an ellipsis added, so
// "FOURTEEN CHARS" becomes "FOURTEEN CHA…", 13 characters long. A hovered caption replaces the
// plaque's text and is cut in the same way. has() compares whole texts, so an uncut one would not
// pass.
TEST_F(ShelfDrawing, PlaqueTextsAreCutAtFourteen) {
    Shelf shelf;
    shelf.reveal.time = 20;
    const struct {
        std::optional<std::string> caption;
        std::string plaque, shown;
    } cases[] = {
        {std::nullopt, "THIRTEEN CHAR", "THIRTEEN CHAR"},
        {std::nullopt, "FOURTEEN CHARS", "FOURTEEN CHA…"},
        {"Grandma's garden", "JAPAN · 2023", "Grandma's ga…"},
        {"Short", "JAPAN · 2023", "Short"},
    };
    for (const auto& c : cases) {
        // Assigned on every pass, empty or not, since the shelf is shared and a caption from an
        // earlier case would hide the plaque's text.
        shelf.hoveredCaption = c.caption;
        shelf.plaqueText = c.plaque;
        EXPECT_TRUE(record(shelf).has(look::qstring(c.shown))) << c.shown;
    }
}

TEST_F(ShelfDrawing, ContactShadowsGrowInAsEachKeepsakeLands) {
    Shelf shelf;
    shelf.photos = {lantern(0), lantern(1)};
    shelf.reveal.count = 3;
    // Photo 1 lands 3.1 seconds after photo 0; only its ellipses are looked at.
    const struct {
        double age;
        std::size_t ellipses;  // of photo 1
        // Factor on the full alphas 0.36 (outer) and 0.54 (inner): at 0.38 the two start at about
        // 0.137 and 0.205.
        double strength;
    } cases[] = {
        {2.25, 0, 0},
        {2.6799999999999997, 2, 0.38},
        {2.84, 2, 1},
        {5, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.age);
        // Even in the earliest case the time is 3.1 + 2.25 = 5.35, by which photo 0 has its two
        // full shadows.
        shelf.reveal.time = 3.1 + c.age;
        const auto drawn = shadows(shelf);
        // Has to stop the test on a mismatch, because the indices 2 and 3 below are photo 1's
        // ellipses, after photo 0's pair.
        ASSERT_EQ(drawn.size(), 2 + c.ellipses);  // photo 0 has landed long ago
        if (c.ellipses == 0) continue;
        EXPECT_NEAR(startAlpha(drawn[2]), 0.36 * c.strength, 2e-3);
        EXPECT_NEAR(startAlpha(drawn[3]), 0.54 * c.strength, 2e-3);
        EXPECT_GT(drawn[2].bounds.width(), drawn[3].bounds.width());  // outer first
    }
}

TEST_F(ShelfDrawing, GiftOnAPhotosPlaceLendsItsWidth) {
    Shelf shelf;
    shelf.photos = {lantern(0)};
    shelf.reveal.time = 30;  // settled: scale 1, shadows tight
    ASSERT_EQ(shadows(shelf).size(), 2u);
    // The outer ellipse is 1.52 times the width of what stands there: 180.88 for the lantern's
    // 119, and 456 for the gift's 300. The inner one uses 1.03, which gives 309.
    EXPECT_NEAR(shadows(shelf)[0].bounds.width(), 1.52 * 119, 0.01);
    const double x = shadows(shelf)[0].bounds.center().x();
    shelf.giftSlots[0] = {.index = 0,
                          .width = 300,
                          .sender = "Ana",
                          .badge = {{700, 500}, {90, 20}},
                          .open = nullptr};
    const auto gifted = shadows(shelf);
    EXPECT_NEAR(gifted[0].bounds.width(), 1.52 * 300, 0.01);
    EXPECT_NEAR(gifted[1].bounds.width(), 1.03 * 300, 0.01);
    EXPECT_NEAR(gifted[0].bounds.center().x(), x, 0.01);  // still where the photo stands
    shelf.giftSlots.clear();
    // Place 2 has no photo here, so this gift must leave photo 0's shadow at the lantern's width.
    shelf.giftSlots[2] = {.index = 2, .width = 300, .sender = "", .badge = {}, .open = nullptr};
    EXPECT_NEAR(shadows(shelf)[0].bounds.width(), 1.52 * 119, 0.01);
}

TEST_F(ShelfDrawing, BadgesShortenToTheirWidth) {
    Shelf shelf;
    // Without the board no plaque text is drawn, which leaves the badge's text as the single one.
    shelf.reveal.time = -1;
    const struct {
        double width;
        std::string sender, shown;
    } cases[] = {
        {120, "Ana", "From Ana"},
        {20, "Ana", "…"},
        {60, "Bartholomew", ""},
    };
    const QFont font = look::systemFont(12, QFont::DemiBold);
    for (const auto& c : cases) {
        shelf.giftSlots = {{1,
                            {.index = 1,
                             .sender = c.sender,
                             .badge = {{600, 480}, {c.width, 22}},
                             .open = nullptr}}};
        const test::Recording drawn = record(shelf);
        ASSERT_EQ(drawn.texts.size(), 1u);
        const auto& text = drawn.texts[0];
        // An empty expectation marks a cut whose exact place depends on the font; then only the
        // ending is checked.
        if (!c.shown.empty()) {
            EXPECT_EQ(text.text, look::qstring(c.shown));
        }
        EXPECT_TRUE(text.text == "From Ana" || text.text.endsWith("…"));
        // The text may fill the badge less 16: 104 of 120, or 44 of 60. At width 20 only 4 remain,
        // so a lone ellipsis is let off this limit.
        if (text.text.size() > 1) {
            EXPECT_LE(text.width, c.width - 16);
        }
        EXPECT_NEAR(text.centreX(), 600 + c.width / 2, 0.01);
        EXPECT_EQ(text.color, paint::rgb(142, 57, 39));
        EXPECT_EQ(drawn.images.size(), 2u);  // the badge's shadow and the badge
    }
}

// Play follows showReplay alone, while Collection needs both flags: a book without replay shows
// neither. The time of -1 also shows that the controls do not wait for the board.
TEST_F(ShelfDrawing, ControlsOnlyWithReplay) {
    const struct {
        bool replay, book;
        bool collection, play;
    } cases[] = {{false, true, false, false}, {true, false, false, true}, {true, true, true, true}};
    for (const auto& c : cases) {
        Shelf shelf;
        shelf.reveal.time = -1;
        shelf.showReplay = c.replay;
        shelf.showsBook = c.book;
        const test::Recording drawn = record(shelf);
        EXPECT_EQ(drawn.has("Collection"), c.collection);
        EXPECT_EQ(drawn.has("↻ Play"), c.play);
        if (c.play) {
            EXPECT_NEAR(drawn.find("↻ Play")[0].centreX(), 1116, 0.01);
        }
        if (c.collection) {
            EXPECT_NEAR(drawn.find("Collection")[0].centreX(), 579.5, 0.01);
        }
    }
}

}  // namespace
}  // namespace qv
