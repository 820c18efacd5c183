// The cut-out road on real photos with the real vision models.

#include <gtest/gtest.h>

#include "main/cutout/SubjectLifter.h"
#include "platform/imageio/ImageSource.h"
#include "testing/platform/ScriptedService.h"

namespace qv {
namespace {

// Keeps the source beside the decoded image because making the texture needs both.
struct Photo {
    imageio::ImageSource source;
    gfx::Image image;
};

// Throws when a photo is missing or cannot be decoded, because fatal assertions work only in
// functions returning void. GoogleTest reports the exception as a failure of the running test and
// goes on with the next.
Photo open(const std::string& relative) {
    const std::string path = std::string(QUORVEL_TEST_PHOTOS_DIR) + "/" + relative;
    auto source = imageio::ImageSource::open(path);
    if (!source) throw std::runtime_error("missing test photo " + path);
    const auto size = source->pixelSize();
    auto image = SubjectLifter::upright(*source, std::max(size.width, size.height));
    if (!image) throw std::runtime_error("undecodable test photo " + path);
    return {*source, *image};
}

// Counts pixels with alpha of 128 or more. The index starts at 3 and moves by 4 to visit only the
// alpha bytes of the RGBA data. An empty grid would give 0 / 0, which is NaN and fails a
// greater-than check.
double opaqueShare(const SubjectPixels& grid) {
    int64_t opaque = 0;
    for (size_t i = 3; i < grid.rgba.size(); i += 4) opaque += grid.rgba[i] >= 128;
    return double(opaque) / double(grid.width * grid.height);
}

TEST(CutoutRealPhotos, CoffeeCupIsLiftedWhole) {
    auto photo = open("python3-skimage/coffee.png");
    SubjectLifter sculptor(vision::modelService());
    auto cut = sculptor.select(photo.image, SubjectChoice::automatic());
    // The reason is read only if the assertion fails, when there is no cut-out to look at.
    ASSERT_TRUE(cut) << name(cut.reason());
    EXPECT_FALSE(cut->hasOriginalAlpha);
    // The cup itself lies within these unit bounds of the photo.
    EXPECT_TRUE(cut->bounds.contains(geo::Rect{0.3, 0.1, 0.35, 0.55})) << cut->bounds.minX();

    auto grid = SubjectLifter::grid(cut->image);
    ASSERT_TRUE(grid);
    EXPECT_TRUE(grid->pixels.validShape());
    const double aspect = double(grid->pixels.width) / double(grid->pixels.height);
    EXPECT_GT(aspect, 0.7);
    EXPECT_LT(aspect, 1.5);
    EXPECT_GT(opaqueShare(grid->pixels), 0.6);  // a solid round body, not a scatter

    auto texture = SubjectLifter::texture(&photo.source, cut->image, cut->bounds);
    EXPECT_GE(texture.width(), cut->image.width());
}

TEST(CutoutRealPhotos, CropBoundsAreRelativeToTheWholePhoto) {
    auto photo = open("python3-skimage/coffee.png");
    SubjectLifter sculptor(vision::modelService());
    const geo::Rect crop{0.5, 0, 0.5, 1};
    auto cut = sculptor.select(photo.image, SubjectChoice::crop(crop));
    ASSERT_TRUE(cut) << name(cut.reason());
    // Bounds measured within the crop would fail here if they began left of 0.5. A left edge at
    // 0.2 of this crop, for example, must be reported as 0.5 + 0.2 * 0.5 = 0.6.
    EXPECT_TRUE(crop.contains(cut->bounds));
    EXPECT_GT(cut->bounds.width(), 0.1);
}

TEST(CutoutRealPhotos, OwnTransparencyNeedsNoVision) {
    // A service that fails every call: the stamp must not need it.
    vision::ScriptedService::Script failing;
    failing.failure = "not to be called";
    vision::ScriptedService vision(failing);
    SubjectLifter sculptor(vision);
    auto stamp = open("tuxpaint-stamps-default/household/dishes/mug.png");
    auto cut = sculptor.select(stamp.image, SubjectChoice::automatic());
    ASSERT_TRUE(cut) << name(cut.reason());
    EXPECT_TRUE(cut->hasOriginalAlpha);
    // The call log is checked as well, since a failed call could go unnoticed behind a successful
    // result.
    EXPECT_TRUE(vision.calls().empty());
}

TEST(CutoutRealPhotos, OpaqueAlphaChannelGoesToVision) {
    auto logo = open("python3-skimage/logo.png");
    // Makes sure the image does carry an alpha channel; without one the test would not reach the
    // case it is about.
    ASSERT_TRUE(logo.image.hasAlpha());
    vision::ScriptedService::Script failing;
    failing.failure = "vision asked";
    vision::ScriptedService vision(failing);
    SubjectLifter sculptor(vision);
    EXPECT_EQ(sculptor.select(logo.image, SubjectChoice::automatic()).reason(),
              SkipReason::unavailable);
    // Exactly one call: the service was asked, and its failure was not retried.
    EXPECT_EQ(vision.calls().size(), 1u);

    SubjectLifter real(vision::modelService());
    auto cut = real.select(logo.image, SubjectChoice::automatic());
    // The real models may or may not find a subject in a logo, so both outcomes pass; only a
    // cut-out wrongly marked as using the photo's own alpha fails.
    if (cut) {
        EXPECT_FALSE(cut->hasOriginalAlpha);
    }
}

TEST(CutoutRealPhotos, FrameChoiceAndUnreadablePhotos) {
    auto photo = open("python3-skimage/coffee.png");
    SubjectLifter sculptor(vision::modelService());
    EXPECT_EQ(sculptor.select(photo.image, SubjectChoice::frame()).reason(), SkipReason::frame);
    auto truncated = imageio::ImageSource::open(std::string(QUORVEL_TEST_PHOTOS_DIR) +
                                                "/python3-skimage/truncated.jpg");
    // A truncated file may be refused on opening or only on decoding; either is accepted, as long
    // as no image comes out.
    EXPECT_TRUE(!truncated || !truncated->image());
}

}  // namespace
}  // namespace qv
