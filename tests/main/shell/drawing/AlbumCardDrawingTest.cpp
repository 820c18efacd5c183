/*
 * Checks what the album card paints and the text, font and gradient helpers it is painted with.
 * The card tests fill in an AlbumCard's fields and draw it once, either on a recording device,
 * which is then searched for texts, fills and positions, or into an image whose pixels are read.
 * The Painting tests call the helpers directly, without a card. Whatever measures or paints text
 * needs the Qt application object, so the fixture and the tests that use fonts create it first.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <string>

#include "main/look/Painting.h"
#include "main/look/Palette.h"
#include "main/look/Strings.h"
#include "main/shell/stage/AlbumCard.h"
#include "tests/main/shell/drawing/RecordingDevice.h"
#include "tests/platform/files/TempFolder.h"

namespace qv {
namespace {

using look::qstring;

// Copies the whole string, so a character made of several code points is repeated unbroken, and
// the count is one of characters whatever their length in bytes.
std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// Card states drawn on a recording device, over photos made from one small picture on disk.
class CardDrawing : public ::testing::Test {
protected:
    // The members are built before this body runs, so the temporary folder already exists when the
    // picture is saved into it.
    CardDrawing() {
        test::application();
        QImage image(60, 45, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        image.save(QString::fromStdString((temp / "harbour walk.png").string()));
    }
    // All photos share the one file and differ in their index, which is what the card's check
    // marks go by.
    Photo photo(std::int64_t index) const { return Photo(temp.url("harbour walk.png"), index, 3); }
    // The painter is ended before the recording is copied out, so nothing is still being drawn on
    // the device when it goes away.
    static test::Recording record(const AlbumCard& card) {
        test::RecordingDevice device({756, 400});
        QPainter painter(&device);
        card.draw(painter);
        painter.end();
        return device.recording;
    }
    static QImage raster(const AlbumCard& card) {
        QImage image(756, 400, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined memory, so it is cleared before the card is painted over
        // it.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        card.draw(painter);
        return image;
    }
    test::TempFolder temp;
};

TEST_F(CardDrawing, FooterFollowsTheState) {
    struct Case {
        const char* name;
        AlbumCard::Preparation preparation;
        int photos;
        bool playing;
        std::vector<QString> shown, hidden;
    };
    const QString emptyTitle = "No miniatures found";
    const QString emptyHint =
        "Select an object in a skipped photo or turn on Include Photo Frames.";
    const Case cases[] = {
        {"empty and ready",
         AlbumCard::Preparation::ready(),
         0,
         false,
         {emptyTitle, emptyHint, "Review photos", "Use my photos…"},
         {"▶   Play album"}},
        {"empty while shaping",
         AlbumCard::Preparation::shaping(),
         0,
         false,
         {"Review photos"},
         {emptyTitle, emptyHint}},
        {"empty, to play when ready",
         AlbumCard::Preparation::playWhenReady(),
         0,
         false,
         {"Starting soon…"},
         {emptyTitle, "Review photos"}},
        {"photos, to play when ready",
         AlbumCard::Preparation::playWhenReady(),
         2,
         false,
         {"Starting soon…"},
         {"▶   Play album"}},
        {"photos ready",
         AlbumCard::Preparation::ready(),
         2,
         false,
         {"▶   Play album"},
         {emptyTitle, "Review photos"}},
        {"playing",
         AlbumCard::Preparation::ready(),
         3,
         true,
         {"2 of 3 on the shelf"},
         {"Use my photos…", "Collection book", "▶   Play album", "Review photos",
          "Three photos with prepared 3D models."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AlbumCard card;
        card.preparation = c.preparation;
        for (int i = 0; i < c.photos; ++i) card.photos.push_back(photo(i));
        card.playing = c.playing;
        // Together with three photos this makes the "2 of 3 on the shelf" of the playing case.
        card.completed = 2;
        // The book button is asked for in every case, so its absence while playing comes from the
        // playing state.
        card.showsBook = true;
        // Under the pointer the main button has the darker fill, and that is the colour counted
        // below.
        card.hovered = true;
        const test::Recording drawn = record(card);
        for (const QString& text : c.shown) EXPECT_TRUE(drawn.has(text)) << text.toStdString();
        for (const QString& text : c.hidden) EXPECT_FALSE(drawn.has(text)) << text.toStdString();
        // The chevron after the album name is the only polyline; it goes while playing.
        const bool chevron = std::any_of(drawn.shapes.begin(), drawn.shapes.end(),
                                         [](const auto& s) { return s.polyline; });
        EXPECT_EQ(chevron, !c.playing);
        // While playing the main button and the book button are not drawn either.
        EXPECT_EQ(drawn.filledWith(paint::rgb(8, 94, 159)).size(), c.playing ? 0u : 1u);
        EXPECT_EQ(drawn.filledWith(paint::rgb(231, 241, 237)).size(), c.playing ? 0u : 1u);
    }
}

TEST_F(CardDrawing, TextsSitWhereTheirLineBoxesSay) {
    AlbumCard card;
    const test::Recording drawn = record(card);
    const auto empty = drawn.find("No miniatures found");
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_NEAR(empty[0].centreX(), 429, 0.01);
    const QFontMetricsF metrics(empty[0].font);
    // A text's origin is its baseline: the top of the line box at 161 plus the ascent rounded up.
    // An ascent of 12.3 would put it at 174.
    EXPECT_NEAR(empty[0].origin.y(), 161 + std::ceil(metrics.ascent()), 0.01);
    const auto title = drawn.find("Quorvel");
    ASSERT_EQ(title.size(), 1u);
    EXPECT_NEAR(title[0].origin.x(), 143, 0.01);
    const auto button = drawn.find("Review photos");
    ASSERT_EQ(button.size(), 1u);
    EXPECT_NEAR(button[0].centreX(), 643.5, 0.01);
    EXPECT_EQ(button[0].color, QColor(Qt::white));
    // The pill's capitals are centred on its middle line.
    const auto name = drawn.find("Japan 2023");
    ASSERT_EQ(name.size(), 1u);
    // The baseline lies half a capital's height below the middle line at 42, so capitals 10 high
    // would stand on 47 and reach up to 37.
    EXPECT_NEAR(name[0].origin.y(), 42 + QFontMetricsF(name[0].font).capHeight() / 2, 0.01);
}

TEST_F(CardDrawing, MainButtonDarkensUnderThePointer) {
    AlbumCard card;
    card.photos = {photo(0)};
    for (const bool hovered : {false, true}) {
        card.hovered = hovered;
        const QImage image = raster(card);
        // Left of the title, inside the capsule.
        EXPECT_EQ(image.pixelColor(578, 351), hovered ? QColor(8, 94, 159) : QColor(8, 119, 191));
    }
}

TEST_F(CardDrawing, CheckMarksFollowIndicesNotPlaces) {
    AlbumCard card;
    // Shuffled so that place and index disagree: with one photo completed, the mark belongs to the
    // second tile, which holds index 0.
    card.photos = {photo(2), photo(0), photo(1)};
    // Covers none, some and all of the photos, and a count beyond their number, which marks all
    // three.
    for (const std::int64_t completed : {0, 1, 2, 3, 7}) {
        SCOPED_TRACE(completed);
        card.completed = completed;
        const test::Recording drawn = record(card);
        for (const Photo& p : card.photos) {
            // The mark starts 10 points inside the tile's far corner and, being 24 wide, reaches
            // 14 points past it.
            const QRectF mark(p.tile.maxX() - 10, p.tile.maxY() - 10, 24, 24);
            const auto marks = drawn.filledWith(sea());
            const bool marked = std::any_of(marks.begin(), marks.end(), [&](const auto& s) {
                return std::abs(s.bounds.x() - mark.x()) < 0.01 &&
                       std::abs(s.bounds.y() - mark.y()) < 0.01;
            });
            EXPECT_EQ(marked, p.index < completed) << p.index;
        }
    }
}

TEST_F(CardDrawing, LabelsAndNamesAreCutByCharacters) {
    struct Case {
        std::string title, label;
    };
    // Up to 16 characters stay whole, and from 17 on the first 15 are kept with an ellipsis. The
    // result is therefore never longer than 16.
    const Case labels[] = {
        {"Fifteen chars!!", "Fifteen chars!!"},
        {"Sixteen letters!", "Sixteen letters!"},
        {"Seventeen letters", "Seventeen lette…"},
        {repeat("も", 17), repeat("も", 15) + "…"},
        // Clusters of several scalars count once.
        {repeat("👩‍👩‍👧", 16), repeat("👩‍👩‍👧", 16)},
        {repeat("👩‍👩‍👧", 17), repeat("👩‍👩‍👧", 15) + "…"},
    };
    for (const Case& c : labels) {
        AlbumCard card;
        Photo p = photo(0);
        p.localTitle = c.title;
        p.kind = Keepsake::pagoda;  // the private title wins over "Kyoto"
        card.photos = {p};
        EXPECT_TRUE(record(card).has(qstring(c.label))) << c.title;
    }
    AlbumCard card;
    card.photos = {photo(0)};
    // Without a private title or a known keepsake the label is the file's name without its
    // extension.
    EXPECT_TRUE(record(card).has("harbour walk"));

    // Album names: 15 characters are measured whole, 16 become 14 + "…", then the pill's width
    // shortens them one character a pass.
    const QFont font = look::systemFont(15, QFont::DemiBold);
    const struct {
        std::string name;
        bool playing;
    } names[] = {{"iiiiiiiiiiiiiii", false},
                 {"iiiiiiiiiiiiiiii", false},
                 {"WWWWWWWWWWWWWWW", false},
                 {"WWWWWWWWWWWWWWW", true}};
    for (const auto& [name, playing] : names) {
        SCOPED_TRACE(name);
        card.albumName = name;
        card.playing = playing;
        // The expected text comes from the same helpers as the card's, first cut by characters and
        // then by width, with 169 points while playing and 151 otherwise. The checks after the
        // drawing pin down the helpers' own result.
        const QString expected =
            paint::fitWidth(paint::cut(qstring(name), 15, 14), font, playing ? 169 : 151);
        EXPECT_TRUE(record(card).has(expected));
        // size() counts bytes, which equals the number of characters here because these names are
        // plain ASCII.
        if (name.size() == 15 && name[0] == 'i') {
            EXPECT_EQ(expected, qstring(name));
        }
        if (name.size() == 16) {
            EXPECT_EQ(expected, "iiiiiiiiiiiiii…");
        }
        if (name[0] == 'W') {
            EXPECT_TRUE(expected.endsWith("…"));
            EXPECT_LE(paint::textWidth(expected, font), playing ? 169 : 151);
            // One character more would not have fitted.
            const QString longer =
                paint::graphemePrefix(qstring(name), paint::graphemeCount(expected)) + "…";
            // The count of the expected text includes its ellipsis, so the prefix has one letter
            // more than was kept: nine letters and "…" count as ten, and ten letters are tried.
            EXPECT_GT(paint::textWidth(longer, font), playing ? 169 : 151);
        }
    }
}

TEST(Painting, WidthLoopStopsAtTheEllipsis) {
    test::application();
    const QFont font = look::systemFont(12, QFont::DemiBold);
    // Even the ellipsis is wider than 0, but the loop has nothing left to remove and must end
    // there.
    EXPECT_EQ(paint::fitWidth("From Ana", font, 0), "…");
    EXPECT_EQ(paint::fitWidth("From Ana", font, 1000), "From Ana");
    // An empty text stays empty and gains no ellipsis.
    EXPECT_EQ(paint::fitWidth("", font, 0), "");
    EXPECT_EQ(paint::cut("ab", 1, 0), "…");
    // Five code points make three characters, since each accent joins the letter before it.
    EXPECT_EQ(paint::graphemeCount("e\u0301te\u0301"), 3);
    EXPECT_EQ(paint::graphemePrefix("e\u0301te\u0301", 1), "e\u0301");
}

TEST(Painting, FontFamiliesFallBackInOrder) {
    // The first list gives the order of preference and the second what is installed. Case is
    // ignored in the match, and the answer keeps the first list's spelling.
    EXPECT_EQ(look::firstFamily({"WenQuanYi Micro Hei", "Noto Sans CJK JP"},
                                {"DejaVu Sans", "noto sans cjk jp"}),
              "Noto Sans CJK JP");
    EXPECT_EQ(look::firstFamily({"WenQuanYi Micro Hei"}, {"DejaVu Sans"}), "");
    test::application();
    // The seal's glyph is in the chosen CJK font.
    EXPECT_TRUE(QFontMetricsF(look::cjkFont(18, QFont::DemiBold)).inFont(QChar(u'旅')));
}

TEST(Painting, GradientAngleRunsAlongTheBox) {
    const QRectF box(0, 0, 100, 40);
    // An angle of 90 runs from top to bottom through the middle at x = 50, and 0 runs from left to
    // right. Each line spans the box exactly, 40 or 100 long.
    const QLinearGradient down = paint::angledGradient(box, 90, {Qt::red, Qt::blue});
    EXPECT_NEAR(down.start().y(), 0, 1e-9);
    EXPECT_NEAR(down.finalStop().y(), 40, 1e-9);
    EXPECT_NEAR(down.start().x(), 50, 1e-9);
    const QLinearGradient three = paint::angledGradient(box, 0, {Qt::red, Qt::green, Qt::blue});
    EXPECT_NEAR(three.start().x(), 0, 1e-9);
    EXPECT_NEAR(three.finalStop().x(), 100, 1e-9);
    ASSERT_EQ(three.stops().size(), 3);
    // The colours are spread evenly, so the second of three lies half-way.
    EXPECT_DOUBLE_EQ(three.stops()[1].first, 0.5);
}

}  // namespace
}  // namespace qv
