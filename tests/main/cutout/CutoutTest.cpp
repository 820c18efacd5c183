/*
 * Follows a subject from photo to finished cutout. The static steps come first, each fed with
 * hand-made masks: cutout cleans and crops a mask, grid shrinks the result, texture reads finer
 * colours from the source, and two predicates judge holes and flat graphics. The select tests then
 * run the whole path, where a frame choice ends at once, the photo's own transparency is tried
 * before the vision service, and a crop is mapped back to the photo. A scripted service supplies
 * the masks and records its calls, so the tests can also see when it was not asked.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <functional>
#include <vector>

#include "main/cutout/SubjectLifter.h"
#include "testing/platform/ScriptedService.h"

namespace qv {
namespace {

using Rgba = std::array<uint8_t, 4>;

// Asks for each pixel in row order from the top, which is the byte order fromRGBA receives. The
// result is dereferenced unchecked, so the size has to be valid and the colours premultiplied.
gfx::Image makeImage(int64_t width, int64_t height,
                     const std::function<Rgba(int64_t, int64_t)>& pixel) {
    std::vector<uint8_t> bytes;
    bytes.reserve(4 * width * height);
    for (int64_t y = 0; y < height; ++y) {
        for (int64_t x = 0; x < width; ++x) {
            auto p = pixel(x, y);
            bytes.insert(bytes.end(), p.begin(), p.end());
        }
    }
    return *gfx::Image::fromRGBA(bytes, width, height);
}

gfx::Image opaque(int64_t width, int64_t height) {
    return makeImage(width, height, [](int64_t, int64_t) { return Rgba{120, 140, 160, 255}; });
}

struct Box {
    int64_t x, y, w, h;
    // The right and bottom edges are exclusive, so boxes that share an edge do not overlap and w x
    // h is the exact pixel count.
    bool contains(int64_t px, int64_t py) const {
        return px >= x && px < x + w && py >= y && py < y + h;
    }
};

// 255 inside any of `solid` but outside every box of `holes`, else 0.
std::vector<uint8_t> alphaMask(int64_t width, int64_t height, const std::vector<Box>& solid,
                               const std::vector<Box>& holes = {}) {
    std::vector<uint8_t> alpha(width * height, 0);
    for (int64_t y = 0; y < height; ++y) {
        for (int64_t x = 0; x < width; ++x) {
            auto inside = [&](const Box& b) { return b.contains(x, y); };
            bool in = std::any_of(solid.begin(), solid.end(), inside);
            bool out = std::any_of(holes.begin(), holes.end(), inside);
            alpha[y * width + x] = in && !out ? 255 : 0;
        }
    }
    return alpha;
}

// The limit of 1024 is above the sides of the images used here, so canvas pixels and photo pixels
// coincide and masks can be drawn in photo coordinates.
Canvas canvasOf(const gfx::Image& image) { return *Canvas::make(image, 1024); }

// Cutout bounds are fractions of the photo; this turns a pixel box into that form.
geo::Rect unit(double x, double y, double w, double h, double width, double height) {
    return geo::Rect{x / width, y / height, w / width, h / height};
}

TEST(Cutout, KeepsPiecesOfAtLeastFifteenPercentOfTheLargest) {
    auto canvas = canvasOf(opaque(200, 200));
    // The large piece has 3,600 pixels, so 15 % is 540; the small piece sits
    // one column to its right, inside the two-pixel ring.
    struct Case {
        int64_t smallRows;  // of 20 columns
        double right;       // exclusive right edge of the bounds, in pixels
    } cases[] = {{26, 110}, {27, 131}};
    for (const auto& c : cases) {
        // The large piece ends before column 110 and the small one starts at 111. With 26 rows it
        // has 520 pixels, under 540, and the bounds end at 110. With 27 it has exactly 540, is
        // kept and moves the edge to 131. In neither case does the ring widen the bounds.
        auto alpha = alphaMask(200, 200, {{50, 50, 60, 60}, {111, 50, 20, c.smallRows}});
        auto cut = SubjectLifter::cutout(canvas, alpha, std::nullopt, false);
        ASSERT_TRUE(cut) << c.smallRows;
        EXPECT_EQ(cut->bounds, unit(50, 50, c.right - 50, 60, 200, 200)) << c.smallRows;
    }
}

TEST(Cutout, FocusKeepsTheNearestPieceWithinFourPercent) {
    auto canvas = canvasOf(opaque(200, 200));
    // Without a focus both pieces would count, as 1,600 pixels are 44 % of 3,600. The expected
    // bounds hold the smaller piece alone, so the focus outranks size.
    auto alpha = alphaMask(200, 200, {{20, 20, 60, 60}, {120, 120, 40, 40}});
    // The diagonal is 282.8: 3 % is 8.5 pixels, 4 % is 11.3.
    auto near = SubjectLifter::cutout(canvas, alpha, geo::Point{114.5 / 200, 114.5 / 200}, false);
    ASSERT_TRUE(near);
    EXPECT_EQ(near->bounds, unit(120, 120, 40, 40, 200, 200));
    // This point is 9.5 pixels outside the square on both axes, about 13.4 from its corner and so
    // beyond 11.3. The point above is 5.5 away on each axis, about 7.8. A focus that reaches no
    // piece fails instead of falling back to the largest.
    auto far = SubjectLifter::cutout(canvas, alpha, geo::Point{110.5 / 200, 110.5 / 200}, false);
    EXPECT_EQ(far.reason(), SkipReason::noSubject);
}

TEST(Cutout, FillsSmallHolesOnlyWithoutOwnTransparency) {
    // A 250 x 200 subject on a 400 x 400 canvas; holes of 200 and 300 pixels.
    auto transparentBorder = makeImage(400, 400, [](int64_t x, int64_t) {
        // Ten of 400 columns are clear, 2.5 % of the photo, which is enough for the canvas to
        // count as a cutout.
        return x < 10 ? Rgba{0, 0, 0, 0} : Rgba{120, 140, 160, 255};
    });
    // Of the subject's 50,000 pixels, 200 are 0.4 % and get filled, while 300 are 0.6 % and stay
    // open. In the third row the small hole stays open as well, because a photo with its own
    // transparency may mean its holes.
    struct Case {
        gfx::Image photo;
        Box hole;
        uint8_t holeAlpha;
    } cases[] = {
        {opaque(400, 400), {150, 150, 10, 20}, 255},
        {opaque(400, 400), {150, 150, 15, 20}, 0},
        {transparentBorder, {150, 150, 10, 20}, 0},
    };
    for (const auto& c : cases) {
        auto canvas = canvasOf(c.photo);
        auto alpha = alphaMask(400, 400, {{50, 50, 250, 200}}, {c.hole});
        auto cut = SubjectLifter::cutout(canvas, alpha, std::nullopt, false);
        ASSERT_TRUE(cut);
        // The hole's first pixel, in the crop that starts at (50, 50).
        const int64_t index = (c.hole.y - 50) * 250 + (c.hole.x - 50);
        EXPECT_EQ(cut->rgba[4 * index + 3], c.holeAlpha) << c.hole.w;
    }
}

TEST(Cutout, RefusesEmptyHugeSmallSparseAndElongatedSubjects) {
    auto canvas = canvasOf(opaque(1000, 1000));
    // The canvas has a million pixels, so 2.5 % is 25,000, exactly 250 x 100. The sparse row holds
    // 30,000 pixels in three equal pieces, enough by count, but its 600 x 600 bounds are only a
    // twelfth full. The proportion limits are exclusive, as they are for the pixel grid: 300 x 100
    // fails and 299 x 100 passes.
    struct Case {
        const char* name;
        std::vector<Box> solid;
        std::vector<Box> holes;
        std::optional<SkipReason> reason;
    } cases[] = {
        {"nothing", {}, {}, SkipReason::noSubject},
        {"nine tenths", {{0, 0, 1000, 900}}, {}, SkipReason::noSubject},
        {"2.5 % less one", {{100, 100, 250, 100}}, {{100, 100, 1, 1}}, SkipReason::size},
        {"2.5 %", {{100, 100, 250, 100}}, {}, std::nullopt},
        {"sparse", {{0, 0, 100, 100}, {500, 500, 100, 100}, {300, 300, 100, 100}}, {}, SkipReason::size},
        {"three times as wide", {{100, 100, 300, 100}}, {}, SkipReason::size},
        {"a little less wide", {{100, 100, 299, 100}}, {}, std::nullopt},
        {"five times as tall", {{100, 100, 100, 500}}, {}, SkipReason::size},
        {"a little less tall", {{100, 100, 100, 499}}, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        auto cut = SubjectLifter::cutout(canvas, alphaMask(1000, 1000, c.solid, c.holes),
                                         std::nullopt, false);
        if (c.reason) {
            // The reason is read only from a failed result, so a cutout that unexpectedly succeeds
            // shows up as a mismatch.
            EXPECT_EQ(cut.ok() ? std::nullopt : std::optional(cut.reason()), c.reason) << c.name;
        } else {
            EXPECT_TRUE(cut) << c.name;
        }
    }
}

TEST(Cutout, RepremultipliesColoursUnderTheNewAlpha) {
    auto canvas = canvasOf(makeImage(100, 100, [](int64_t, int64_t) { return Rgba{100, 100, 100, 200}; }));
    std::vector<uint8_t> alpha(100 * 100, 0);
    // A 50 x 50 square from (20, 20) at alpha 200, a quarter of the canvas and so well above the
    // size limit.
    for (int64_t y = 20; y < 70; ++y) std::fill_n(alpha.begin() + y * 100 + 20, 50, 200);
    // The last argument says that the alpha is the photo's own; it comes back as hasOriginalAlpha.
    auto cut = SubjectLifter::cutout(canvas, alpha, std::nullopt, true);
    ASSERT_TRUE(cut);
    EXPECT_TRUE(cut->hasOriginalAlpha);
    // The crop starts at (20, 20), so its pixel (10, 10) is canvas pixel (30, 30). Both divisions
    // below truncate, which is why 99 comes back although the stored colour was 100.
    EXPECT_EQ(cut->image.width(), 50);
    // 100 * 255 / 200 = 127, then 127 * 200 / 255 = 99.
    EXPECT_EQ(cut->image.pixel(10, 10), (std::array<uint8_t, 4>{99, 99, 99, 200}));
}

TEST(Grid, ScalesDownToAtMost192NeverUpAndCropsToOpaquePixels) {
    // 1000 x 500 shrinks by 192 / 1000 to 192 x 96, and 100 x 60 is already small enough. 180 x 13
    // is not enlarged, so its height stays under the minimum of 14.
    struct Case {
        int64_t width, height;
        std::optional<std::pair<int64_t, int64_t>> grid;
    } cases[] = {{1000, 500, {{192, 96}}}, {100, 60, {{100, 60}}}, {180, 13, std::nullopt}};
    for (const auto& c : cases) {
        auto grid = SubjectLifter::grid(opaque(c.width, c.height));
        if (!c.grid) {
            EXPECT_EQ(grid.reason(), SkipReason::size);
            continue;
        }
        ASSERT_TRUE(grid);
        EXPECT_EQ(grid->pixels.width, c.grid->first);
        EXPECT_EQ(grid->pixels.height, c.grid->second);
        EXPECT_TRUE(grid->pixels.validShape());
        // Unlike the bounds of a cutout, the box is in pixels of the image passed in.
        EXPECT_EQ(grid->box, (geo::Rect{0, 0, double(c.width), double(c.height)}));
    }

    // A square subject in the middle of a transparent 400 x 400 image.
    auto square = makeImage(400, 400, [](int64_t x, int64_t y) {
        bool in = x >= 100 && x < 300 && y >= 100 && y < 300;
        return in ? Rgba{200, 0, 0, 255} : Rgba{0, 0, 0, 0};
    });
    auto grid = SubjectLifter::grid(square);
    ASSERT_TRUE(grid);
    // The scale is 192 / 400 = 0.48, so 200 pixels become 96. One grid pixel covers about 2.1
    // image pixels, hence the tolerance of 3 on the box.
    EXPECT_NEAR(grid->pixels.width, 96, 1);
    EXPECT_NEAR(grid->box.minX(), 100, 3);
    EXPECT_NEAR(grid->box.maxX(), 300, 3);
    // Scaling can leave soft edges, but the grid keeps no alpha from 1 to 127. Where alpha is 0
    // the colour must be cleared too; i - 1 is the blue byte.
    for (size_t i = 3; i < grid->pixels.rgba.size(); i += 4) {
        const uint8_t a = grid->pixels.rgba[i];
        EXPECT_TRUE(a == 0 || a >= 128);
        if (a == 0) {
            EXPECT_EQ(grid->pixels.rgba[i - 1], 0);
        }
    }

    // With no opaque pixel there is nothing to crop to, and that is reported as size rather than
    // noSubject.
    EXPECT_EQ(
        SubjectLifter::grid(makeImage(50, 50, [](int64_t, int64_t) { return Rgba{}; })).reason(),
        SkipReason::size);
}

// Encodes a photo in memory whose red grows to the right and green downwards, so a test can tell
// from the colours which part was read.
imageio::ImageSource jpegSource(int width, int height) {
    QImage photo(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        // Format_RGB32 stores one 32-bit QRgb per pixel, which allows writing whole rows through
        // this pointer.
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < width; ++x) line[x] = qRgb(x * 255 / width, y * 255 / height, 90);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "JPEG", 80);
    return *imageio::ImageSource::open(bytes);
}

TEST(Texture, ReadsThePhotoAtTheSubjectsDetailUpToTheCap) {
    auto source = jpegSource(4000, 4000);
    auto mask = opaque(256, 256);
    // The limit applies to the whole photo and the texture gets the subject's share of it. Half of
    // 2048 is 1024. A quarter would need 4096 to reach 1024, but the cap of 3584 leaves 896.
    struct Case {
        geo::Rect bounds;
        int64_t side;  // of the texture
    } cases[] = {
        {{0.25, 0.25, 0.5, 0.5}, 1024},    // read with limit 2048
        {{0.25, 0.25, 0.25, 0.25}, 896},   // limit 4096 capped at 3584
    };
    for (const auto& c : cases) {
        auto texture = SubjectLifter::texture(&source, mask, c.bounds);
        EXPECT_EQ(texture.width(), c.side);
        EXPECT_EQ(texture.height(), c.side);
        // The photo's colour where the mask is opaque: red grows to the right.
        EXPECT_LT(texture.pixel(10, c.side / 2)[0], texture.pixel(c.side - 10, c.side / 2)[0]);
        EXPECT_EQ(texture.pixel(c.side / 2, c.side / 2)[3], 255);
    }
}

TEST(Texture, FallsBackToTheMask) {
    auto mask = makeImage(1024, 1024, [](int64_t x, int64_t) {
        return x < 512 ? Rgba{0, 0, 0, 0} : Rgba{10, 20, 30, 255};
    });
    // The whole of this photo offers 800 pixels a side, fewer than the mask's 1024, so reading it
    // would lose detail.
    auto small = jpegSource(800, 800);
    std::stop_source cancelled;
    cancelled.request_stop();
    const geo::Rect whole{0, 0, 1, 1};
    // The four ways to end up with the mask: a photo that is too small, no source, a stop
    // requested beforehand, and empty bounds.
    for (const auto& texture :
         {SubjectLifter::texture(&small, mask, whole), SubjectLifter::texture(nullptr, mask, whole),
          SubjectLifter::texture(&small, mask, whole, cancelled.get_token()),
          SubjectLifter::texture(&small, mask, geo::Rect{0, 0, 0, 0})}) {
        EXPECT_EQ(texture.constBits(), mask.constBits());
    }
}

SubjectPixels ringGrid(int64_t side, int64_t hole) {
    SubjectPixels grid;
    grid.width = grid.height = side;
    // The hole is centred: side 100 with hole 10 starts at 45 and covers 45 to 54. With hole 0 the
    // test below is never true and the grid is solid.
    const int64_t from = (side - hole) / 2;
    for (int64_t y = 0; y < side; ++y) {
        for (int64_t x = 0; x < side; ++x) {
            bool inHole = x >= from && x < from + hole && y >= from && y < from + hole;
            Rgba p = inHole ? Rgba{} : Rgba{90, 60, 30, 255};
            grid.rgba.insert(grid.rgba.end(), p.begin(), p.end());
        }
    }
    return grid;
}

TEST(HasLargeHole, ComparesTheHoleWithHalfAPercentOfTheSubject) {
    // 100 / 9,900 is about 1 % and 36 / 9,964 about 0.36 %, on either side of the half percent.
    // The third grid has no hole at all, but a side of 13 is under the minimum of 14, and an
    // invalid shape is answered with true.
    EXPECT_TRUE(SubjectLifter::hasLargeHole(ringGrid(100, 10)));  // 100 of 9,900 pixels
    EXPECT_FALSE(SubjectLifter::hasLargeHole(ringGrid(100, 6)));  // 36 of 9,964
    EXPECT_TRUE(SubjectLifter::hasLargeHole(ringGrid(13, 0)));    // not a valid shape
}

TEST(Cutout, FlatGraphicNeedsOwnTransparencyAndAtMostTwoOpaqueColours) {
    // The colours are judged from the raw bytes: opaque black, opaque white, a clear pixel and a
    // half-transparent grey. The grey is not opaque and so does not count as a third colour.
    SubjectLifter::Cutout logo{
        opaque(1, 1), {0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 0, 60, 60, 60, 128}, true, {}};
    EXPECT_TRUE(logo.isFlatGraphic());
    auto greyEdge = logo;
    // The same kind of grey at full alpha becomes the third opaque colour.
    greyEdge.rgba.insert(greyEdge.rgba.end(), {128, 128, 128, 255});
    EXPECT_FALSE(greyEdge.isFlatGraphic());
    auto fromVision = logo;
    fromVision.hasOriginalAlpha = false;
    EXPECT_FALSE(fromVision.isFlatGraphic());
}

// --- Lifting through the vision layer ---

// A fake foreground: one instance over the middle half of the image.
vision::ScriptedService::Script middleInstance() {
    vision::ScriptedService::InstanceMask mask;
    mask.width = mask.height = 64;
    mask.labels.assign(64 * 64, 0);
    // Rows 16 to 47 and columns 16 to 47 of 64 get label 1, so the instance spans 0.25 to 0.75 on
    // both axes whatever the photo's size.
    for (int y = 16; y < 48; ++y) std::fill_n(mask.labels.begin() + y * 64 + 16, 32, 1);
    vision::ScriptedService::Script script;
    script.foregroundInstanceMask = std::vector{mask};
    return script;
}

TEST(Select, FrameStopsBeforeAnythingIsDrawn) {
    vision::ScriptedService vision(middleInstance());
    SubjectLifter sculptor(vision);
    EXPECT_EQ(sculptor.select(opaque(400, 300), SubjectChoice::frame()).reason(), SkipReason::frame);
    // An empty call list shows that the frame choice is settled before the service is involved.
    EXPECT_TRUE(vision.calls().empty());
}

TEST(Select, AutomaticLiftsTheVisionInstance) {
    vision::ScriptedService vision(middleInstance());
    SubjectLifter sculptor(vision);
    // An opaque photo has no transparency to use, so the mask comes from the service. At 400
    // pixels wide the canvas is not scaled, and the recorded call has the same width.
    auto cut = sculptor.select(opaque(400, 300), SubjectChoice::automatic());
    ASSERT_TRUE(cut);
    EXPECT_FALSE(cut->hasOriginalAlpha);
    EXPECT_EQ(cut->bounds, (geo::Rect{0.25, 0.25, 0.5, 0.5}));
    ASSERT_EQ(vision.calls().size(), 1u);
    EXPECT_EQ(vision.calls()[0].width, 400);
}

TEST(Select, CropIsStandardisedAndMappedBackToThePhoto) {
    vision::ScriptedService vision(middleInstance());
    SubjectLifter sculptor(vision);
    // Negative width: the crop is (0.25, 0, 0.5, 1), pixels (100, 0, 200, 300).
    auto cut = sculptor.select(opaque(400, 300), SubjectChoice::crop({0.75, 0, -0.5, 1}));
    ASSERT_TRUE(cut);
    // The service sees only the crop, 200 pixels wide, and finds its middle half. Mapped back, x
    // is 0.25 + 0.25 x 0.5 = 0.375 and the width 0.5 x 0.5 = 0.25, while y and height stay as they
    // are because the crop is full height.
    EXPECT_EQ(cut->bounds, (geo::Rect{0.375, 0.25, 0.25, 0.5}));
    EXPECT_EQ(vision.calls().at(0).width, 200);

    // A crop beside the photo, one with NaN and one too large to turn into pixels (1e308 x 400
    // exceeds a double) are each refused as having no subject.
    for (geo::Rect outside : {geo::Rect{2, 2, 0.5, 0.5}, geo::Rect{std::nan(""), 0, 1, 1},
                              geo::Rect{0, 0, 1e308, 1e308}}) {
        EXPECT_EQ(sculptor.select(opaque(400, 300), SubjectChoice::crop(outside)).reason(),
                  SkipReason::noSubject);
    }
}

TEST(Select, OwnTransparencyIsUsedWithoutVisionWhenItYieldsASubject) {
    vision::ScriptedService vision(middleInstance());
    SubjectLifter sculptor(vision);
    auto stamp = makeImage(200, 200, [](int64_t x, int64_t y) {
        // 100 x 120 opaque pixels are 30 % of the image, so its own alpha yields a subject at the
        // first attempt.
        bool in = x >= 50 && x < 150 && y >= 40 && y < 160;
        return in ? Rgba{200, 100, 50, 255} : Rgba{0, 0, 0, 0};
    });
    auto cut = sculptor.select(stamp, SubjectChoice::automatic());
    ASSERT_TRUE(cut);
    EXPECT_TRUE(cut->hasOriginalAlpha);
    EXPECT_EQ(cut->bounds, unit(50, 40, 100, 120, 200, 200));
    EXPECT_TRUE(vision.calls().empty());

    // Too little of it is opaque: the vision layer gets the canvas instead.
    auto speck = makeImage(200, 200, [](int64_t x, int64_t y) {
        return x < 10 && y < 10 ? Rgba{200, 100, 50, 255} : Rgba{0, 0, 0, 0};
    });
    // The speck has 100 opaque pixels of 40,000, or 0.25 %, below the 2.5 % a cutout needs. The
    // stamp made no call, so the count of one below belongs to this attempt.
    auto fallback = sculptor.select(speck, SubjectChoice::automatic());
    EXPECT_EQ(vision.calls().size(), 1u);
    (void)fallback;  // the middle of a transparent image holds no subject pixels
}

TEST(Select, VisionFailuresAndCancellation) {
    vision::ScriptedService::Script failing;
    failing.failure = "model missing";
    vision::ScriptedService::Script empty;
    // A present but empty list is a successful answer with no instances, which must give
    // noSubject; a service that fails gives unavailable.
    empty.foregroundInstanceMask = std::vector<vision::ScriptedService::InstanceMask>{};
    struct Case {
        vision::ScriptedService::Script script;
        bool cancelled;
        SkipReason reason;
    } cases[] = {{failing, false, SkipReason::unavailable},
                 {empty, false, SkipReason::noSubject},
                 {middleInstance(), true, SkipReason::unavailable}};
    for (const auto& c : cases) {
        vision::ScriptedService vision(c.script);
        SubjectLifter sculptor(vision);
        std::stop_source stop;
        // The stop is requested before select starts, so a script that would otherwise succeed
        // must still end as unavailable.
        if (c.cancelled) stop.request_stop();
        EXPECT_EQ(sculptor.select(opaque(400, 300), SubjectChoice::automatic(), stop.get_token())
                      .reason(),
                  c.reason);
    }
}

}  // namespace
}  // namespace qv
