/*
 * Checks how a Photo turns an image file and its place on the wall into a thumbnail, a tile and a
 * cutout, and how an attached Sculpture or a built-in Keepsake then decides its proportions, turn
 * and gift. Construction does the decoding, so files that yield no picture must fail there. The
 * later tests copy finished photos and swap their public fields, which avoids another decode for
 * each case. The sculpt test hands a photo to a fake analysis and looks at both what was passed on
 * and what came back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "main/collection/Photo.h"
#include "main/keepsakes/objects/TurnedObject.h"
#include "platform/files/FileError.h"
#include "tests/main/collection/CollectionTestSupport.h"
#include "tests/main/collection/PhotoTestSupport.h"

namespace qv {
namespace {

using files::FileError;
using files::FileURL;

// Compares edges and sizes with a tolerance, since tiles come from floating-point scaling. A
// failure is reported at these lines and not at the caller's, so `what` has to name the case.
void expectRect(const geo::Rect& actual, const geo::Rect& expected, const std::string& what) {
    EXPECT_NEAR(actual.minX(), expected.minX(), 1e-9) << what;
    EXPECT_NEAR(actual.minY(), expected.minY(), 1e-9) << what;
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << what;
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << what;
}

// Places lie 203 points apart around x = 429: with three photos the centres are 226, 429 and 632,
// and the second of two sits at 429 + 101.5 = 530.5. Each print is centred on y = 192 and fits
// within 158 x 170. A 4:3 landscape is therefore 158 x 118.5, while a 3:4 portrait is stopped by
// the height and becomes 127.5 x 170.
TEST(Photo, TileFollowsTheThumbnailsAspectAndPlace) {
    test::TempFolder temp;
    struct Case {
        const char* name;
        int width, height;
        std::int64_t index, count;
        int thumbnailWidth, thumbnailHeight;
        geo::Rect tile;
    };
    // The thumbnail's longer side is at most 768 pixels, so 4032 x 3024 becomes 768 x 576. A
    // smaller picture is not enlarged: the 500 x 500 one keeps its size.
    const Case cases[] = {
        {"landscape", 4032, 3024, 0, 3, 768, 576, {{147, 132.75}, {158, 118.5}}},
        {"portrait", 3024, 4032, 2, 3, 576, 768, {{568.25, 107}, {127.5, 170}}},
        {"square alone", 500, 500, 0, 1, 500, 500, {{350, 113}, {158, 158}}},
        {"second of two", 800, 600, 1, 2, 768, 576, {{451.5, 132.75}, {158, 118.5}}},
    };
    for (const Case& c : cases) {
        const auto path =
            temp.write(std::string(c.name) + ".jpg", test::picture(c.width, c.height));
        const Photo photo(FileURL::fromPath(path.native()), c.index, c.count);
        EXPECT_EQ(photo.thumbnail.width(), c.thumbnailWidth) << c.name;
        EXPECT_EQ(photo.thumbnail.height(), c.thumbnailHeight) << c.name;
        expectRect(photo.tile, c.tile, c.name);
        EXPECT_EQ(photo.thumbnailSize, c.tile.size) << c.name;
        // Without a kind or a sculpture there is no subject to cut along, so the cutout is the
        // whole print.
        EXPECT_EQ(photo.cutout.boundingRect(),
                  QRectF(c.tile.minX(), c.tile.minY(), c.tile.width(), c.tile.height()))
            << c.name;
        EXPECT_EQ(photo.index, c.index);
        EXPECT_FALSE(photo.kind || photo.sculpture || photo.localTitle) << c.name;
    }
}

// The three demo photos as their keepsakes at places 0, 1 and 2, made once: each is a
// 12-megapixel decode.
const Photo& builtIn(Keepsake kind) {
    // Built on the first call and then shared by the tests, so callers that want to change a photo
    // must copy it.
    static const std::array<Photo, 3> photos{
        Photo(FileURL::fromPath(test::kLanternPhoto), 0, 3, Keepsake::lantern),
        Photo(FileURL::fromPath(test::kPagodaPhoto), 1, 3, Keepsake::pagoda),
        Photo(FileURL::fromPath(test::kGundamPhoto), 2, 3, Keepsake::gundam)};
    // The enum's value is the index, so the array must list the photos in the order of the
    // Keepsake values.
    return photos[std::size_t(kind)];
}

TEST(Photo, ShowsEachBuiltInKeepsakeCroppedToItsSubject) {
    struct Case {
        Keepsake kind;
        geo::Rect tile;
    };
    const Case cases[] = {
        {Keepsake::lantern, {{150, 116}, {152, 152}}},
        {Keepsake::pagoda, {{353, 116}, {152, 152}}},
        {Keepsake::gundam, {{580, 104}, {104, 177}}},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(title(c.kind));
        const Photo& photo = builtIn(c.kind);
        EXPECT_EQ(photo.kind, c.kind);
        expectRect(photo.tile, c.tile, what);

        // The shipped photo (4000 x 3000, so a 2760 x 2070 thumbnail) holds the whole crop, and
        // the picture is exactly the crop.
        const geo::Rect crop = Photo::crop(c.kind);
        // Crops are in units of a third of a thumbnail pixel count: 2760 x 2070 pixels correspond
        // to a space of 920 x 690. That is why each crop number is multiplied by 3 before it is
        // compared with pixels.
        EXPECT_EQ(photo.source.pixelSize(), (imageio::PixelSize{4000, 3000})) << what;
        EXPECT_LE(3 * crop.maxX(), 2760) << what;
        EXPECT_LE(3 * crop.maxY(), 2070) << what;
        EXPECT_EQ(photo.thumbnail.width(), 3 * crop.width()) << what;
        EXPECT_EQ(photo.thumbnail.height(), 3 * crop.height()) << what;
        // Matching sizes alone would not show that the crop was taken at the right spot. One
        // pixel, 7 right and 5 down from the crop's corner, is therefore compared with the same
        // spot in the uncropped thumbnail. One keepsake is enough for this, as it costs a further
        // decode.
        if (c.kind == Keepsake::gundam) {
            const auto full = photo.source.thumbnail(2760);
            ASSERT_TRUE(full);
            EXPECT_EQ(photo.thumbnail.pixel(7, 5),
                      full->pixel(3 * crop.minX() + 7, 3 * crop.minY() + 5));
        }
        // The crop has the tile's aspect, within a unit.
        EXPECT_NEAR(crop.width() / crop.height() * c.tile.height(), c.tile.width(), 0.5) << what;

        // The outline lies on the tile, point by point from the crop's space.
        const auto points = outline(c.kind);
        // One element more than the outline has points, as in a closed path that starts with a
        // move and ends with a line back to its start.
        ASSERT_EQ(photo.cutout.elementCount(), int(points.size()) + 1) << what;
        const auto first = photo.cutout.elementAt(0);
        // The expected point is moved to the crop's corner, scaled by tile size over crop size,
        // then moved to the tile's corner. The two axes scale separately, because crop and tile
        // agree in aspect only to within half a point.
        EXPECT_TRUE(first.isMoveTo());
        EXPECT_DOUBLE_EQ(
            first.x, (points[0].x - crop.minX()) * c.tile.width() / crop.width() + c.tile.minX());
        EXPECT_DOUBLE_EQ(
            first.y, (points[0].y - crop.minY()) * c.tile.height() / crop.height() + c.tile.minY());
        const QRectF tile(c.tile.minX(), c.tile.minY(), c.tile.width(), c.tile.height());
        EXPECT_TRUE(tile.contains(photo.cutout.boundingRect())) << what;
        // The subject fills most of its print.
        EXPECT_GT(photo.cutout.boundingRect().height(), 0.6 * c.tile.height()) << what;
    }
}

// Whatever the reason, the constructor reports the same corruptFile code, even for a missing file
// or a folder with a photo's name. Callers can thus treat all of these alike.
TEST(Photo, RefusesWhatGivesNoPicture) {
    test::TempFolder temp;
    const std::string jpeg = test::picture(64, 48);
    temp.write("notes.jpg", "just some text");
    temp.write("empty.jpg", "");
    temp.write("half.jpg", jpeg.substr(0, jpeg.size() / 2));
    temp.write("small.jpg", test::picture(1000, 750));
    std::filesystem::create_directory(temp / "folder.jpg");
    struct Case {
        std::string name;
        std::optional<Keepsake> kind;
    };
    const Case cases[] = {
        {"missing.jpg", std::nullopt},
        {"notes.jpg", std::nullopt},
        {"empty.jpg", std::nullopt},
        {"folder.jpg", std::nullopt},
        {QUORVEL_TEST_PHOTOS_DIR "/python3-skimage/truncated.jpg", std::nullopt},
        // A keepsake's crop reaches beyond a photo this small: no cut-down picture.
        {"small.jpg", Keepsake::gundam},
    };
    for (const Case& c : cases) {
        // The installed sample is given by its absolute path, the other names are relative to the
        // temporary folder.
        const FileURL url = c.name.starts_with("/") ? FileURL::fromPath(c.name) : temp.url(c.name);
        EXPECT_EQ(test::fileErrorOf([&] { Photo(url, 0, 3, c.kind); }),
                  FileError::Code::corruptFile)
            << c.name;
    }
    // The same small file is accepted without a kind, so its refusal in the table comes from the
    // keepsake's crop and not from the file.
    EXPECT_NO_THROW(Photo(temp.url("small.jpg"), 0, 3));
}

// A bottle-shaped grid whose turned profile exists.
SubjectPixels bottleGrid() {
    // The shape has to be symmetrical and opaque against a transparent ground. Its neck is 12
    // pixels wide in rows 0 to 39, its body the full 40 below.
    SubjectPixels p;
    p.width = 40;
    p.height = 96;
    p.rgba.assign(std::size_t(4 * 40 * 96), 0);
    for (int y = 0; y < 96; ++y) {
        // Centres the run in the row: for the neck, first = (40 - 12) / 2 = 14, which fills
        // columns 14 to 25. For the body, first is 0.
        const int run = y < 40 ? 12 : 40, first = (40 - run) / 2;
        for (int x = first; x < first + run; ++x) {
            auto* px = &p.rgba[std::size_t(4 * (y * 40 + x))];
            px[0] = 90, px[1] = 60, px[2] = 30, px[3] = 255;
        }
    }
    p.form = SubjectPixels::Form::bottles;
    return p;
}

// Height is 164 divided by the aspect, but at most 226. An aspect of 2 gives 82, while 0.25 would
// give 656 and is held at 226. The aspect comes from the model's bounding box, except for a relief
// or a photo without a keepsake, which use the cutout.
TEST(Photo, KeepsakeProportionsTurnAndGiftFollowTheOrigin) {
    test::TempFolder temp;
    // A 4:3 photo: its print is 158 x 118.5 points.
    const auto path = temp.write("photo.jpg", test::picture(800, 600));
    const FileURL url = FileURL::fromPath(path.native());
    const auto texture = *gfx::Image::fromRGBA(std::vector<uint8_t>(4, 255), 1, 1);
    // A cutout with no form at all is a relief, so the form is cleared here and not set to another
    // value.
    SubjectPixels relief = test::subjectGrid();
    relief.form.reset();
    SubjectPixels postcard = test::subjectGrid();
    postcard.form = SubjectPixels::Form::postcard;
    using Cut = Sculpture::Origin::Cutout;

    struct Case {
        const char* name;
        std::optional<Sculpture> sculpture;
        double aspect;
        std::array<double, 3> yaws;
        std::optional<GiftItem::Case> gift;
    };
    // One turn for each place from left to right. Things that hang flat, the plain print and the
    // postcard, turn slightly. Modelled ones, reliefs included, turn further.
    const std::array<double, 3> framed{0.06, -0.02, -0.06}, modelled{0.19, -0.08, -0.21};
    // The relief's model is 5 x 1 on purpose: an aspect of 5 would show that the box had been used
    // in place of the outline. The flat model has no height, so its aspect is taken over a least
    // height of 0.001: 2 / 0.001 = 2000.
    const Case cases[] = {
        {"no keepsake", std::nullopt, 158 / 118.5, framed, std::nullopt},
        {"charm", test::sculpture(test::lanternCharm(), 2, 1), 2, modelled, GiftItem::Case::charm},
        {"fitted", test::sculpture(MeasuredObject(test::Fields{}.fit()), 1, 4), 0.25, modelled,
         GiftItem::Case::fitted},
        {"turned", test::sculpture(Cut{bottleGrid(), texture}, 1, 2), 0.5, modelled,
         GiftItem::Case::profile},
        {"mug", test::sculpture(Cut{test::subjectGrid(), texture}, 3, 2), 1.5, modelled,
         GiftItem::Case::subject},
        {"postcard", test::sculpture(Cut{postcard, texture}, 3, 2), 1.5, framed,
         GiftItem::Case::subject},
        // A relief is as wide as the outline it was cut along: here still the whole print.
        {"relief", test::sculpture(Cut{relief, texture}, 5, 1), 158 / 118.5, modelled,
         GiftItem::Case::subject},
        {"flat model", test::sculpture(test::lanternCharm(), 2, 0), 2000, modelled,
         GiftItem::Case::charm},
    };
    // Decoded once for each place, then copied for each of the eight cases, so the loop below
    // makes 24 checks from three decodes.
    std::vector<Photo> places;
    for (std::int64_t index = 0; index < 3; ++index) places.emplace_back(url, index, 3);
    for (const Case& c : cases) {
        for (std::int64_t index = 0; index < 3; ++index) {
            Photo photo = places[std::size_t(index)];
            photo.sculpture = c.sculpture;
            EXPECT_NEAR(photo.modelAspect(), c.aspect, 1e-9) << c.name;
            EXPECT_NEAR(photo.height(), std::min(164 / c.aspect, 226.0), 1e-9) << c.name;
            EXPECT_EQ(photo.yaw(), c.yaws[std::size_t(index)]) << c.name << " at " << index;
            const auto gift = photo.giftItem();
            // Compares only the kind of gift, with nullopt on both sides when a photo has no
            // keepsake to give.
            EXPECT_EQ(gift ? std::optional(gift->kind()) : std::nullopt, c.gift) << c.name;
        }
    }

    // The turned profile and the grid travel as they are.
    Photo turned = places[0];
    turned.sculpture = test::sculpture(Cut{bottleGrid(), texture});
    // The gift must equal a profile computed afresh from the same grid, so nothing may be altered
    // on the way.
    EXPECT_EQ(*turned.giftItem(), GiftItem(*turnedProfile(bottleGrid())));
    // A relief cut along a flat outline is as wide as it, over the least height.
    Photo flat = places[0];
    flat.sculpture = test::sculpture(Cut{relief, texture});
    flat.cutout = QPainterPath();
    flat.cutout.moveTo(10, 50);
    flat.cutout.lineTo(30, 50);
    EXPECT_NEAR(flat.modelAspect(), 20 / 0.001, 1e-6);
    EXPECT_EQ(flat.height(), 164 / (20 / 0.001));
    EXPECT_EQ(flat.giftItem(), GiftItem(relief));
}

TEST(Photo, BuiltInKeepsakesStandAtTheirOwnHeightAndTurn) {
    struct Case {
        Keepsake kind;
        double yaw, height;
    };
    // The pagoda's 253 and the gundam's 299 lie above the 226 that limits other photos, so that
    // limit must not be applied to built-in keepsakes.
    const Case cases[] = {
        {Keepsake::lantern, -0.44, 177},
        {Keepsake::pagoda, -0.16, 253},
        {Keepsake::gundam, -0.29, 299},
    };
    for (const Case& c : cases) {
        // The kind decides, whatever the place: even an unmade keepsake does not count.
        Photo photo = builtIn(c.kind);
        // Both changes would show if they counted: the middle place has other turns, and a 9 x 1
        // model would make the height 164 / 9, about 18, and the gift a charm.
        photo.index = 1;
        photo.sculpture = test::sculpture(test::lanternCharm(), 9, 1);
        EXPECT_EQ(photo.yaw(), c.yaw);
        EXPECT_EQ(photo.height(), c.height);
        EXPECT_EQ(photo.giftItem(), GiftItem(c.kind));
    }
}

TEST(Photo, SculptAsksTheAnalysisWithTheThumbnailAndSource) {
    test::TempFolder temp;
    // PNG keeps the colour exactly, which the pixel check below needs. The helper's default, JPEG,
    // may shift it.
    const auto path = temp.write("photo.png", test::picture(300, 200, qRgb(1, 2, 3), "PNG"));
    const Photo photo(FileURL::fromPath(path.native()), 0, 3);

    test::FakeAnalysis skipping(SkipReason::people);
    std::optional<SkipReason> reason;
    // The fake replies before sculpt returns, so the captured local is set by the next line and is
    // still alive when the callback runs.
    photo.sculpt(skipping, SubjectChoice::subject({0.25, 0.5}),
                 [&](Skippable<Sculpture> result) { reason = result.reason(); });
    EXPECT_EQ(reason, SkipReason::people);
    ASSERT_EQ(skipping.bitmaps.size(), 1u);
    EXPECT_EQ(skipping.bitmaps[0].width(), 300);
    EXPECT_EQ(skipping.bitmaps[0].pixel(150, 100), (std::array<uint8_t, 4>{1, 2, 3, 255}));
    // The choice reaches the analysis unchanged, and the source still has the file's full pixel
    // size.
    EXPECT_EQ(skipping.choices[0], SubjectChoice::subject({0.25, 0.5}));
    EXPECT_EQ(skipping.sources[0].pixelSize(), (imageio::PixelSize{300, 200}));

    test::FakeAnalysis making(test::sculpture(test::lanternCharm(), 2, 1));
    std::shared_ptr<scene::Node> model;
    photo.sculpt(making, SubjectChoice::automatic(),
                 [&](Skippable<Sculpture> result) { model = result->model; });
    EXPECT_TRUE(model);
    // The photo keeps no keepsake of its own: the caller does.
    EXPECT_FALSE(photo.sculpture);
}

}  // namespace
}  // namespace qv
