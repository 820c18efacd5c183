#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "main/recipes/RecipeError.h"
#include "main/recipes/Silhouette.h"
#include "platform/files/FileError.h"
#include "testing/platform/ScriptedService.h"

namespace qv {
namespace {

// A subject image of w × h pixels: clear except where `opaque` says, opaque pixels in `color`.
gfx::Image subjectImage(int w, int h, const std::function<bool(int, int)>& opaque,
                        std::array<std::uint8_t, 3> color = {90, 120, 150}) {
    std::vector<std::uint8_t> bytes(std::size_t(4 * w * h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (opaque(x, y)) {
                auto* p = &bytes[std::size_t(4 * (y * w + x))];
                p[0] = color[0], p[1] = color[1], p[2] = color[2], p[3] = 255;
            }
    return *gfx::Image::fromRGBA(bytes, w, h);
}

TEST(SilhouetteTest, RowWidthsSpanFromTheFirstToTheLastOpaquePixel) {
    // A 64 × 64 fixture drawn at 4× into the 256 × 256 bitmap: the top half is a bar from
    // column 16 to 47 (half the width); each bottom row has two separate 8-pixel parts at the
    // left and right edges, which count as one span across the gap.
    const auto image = subjectImage(64, 64, [](int x, int y) {
        if (y < 32) return x >= 16 && x < 48;
        return x < 8 || x >= 56;
    });
    const auto s = Silhouette::measure(image);
    ASSERT_EQ(s.rowWidths.size(), 256u);
    EXPECT_DOUBLE_EQ(s.rowWidths[10], 0.5);
    EXPECT_DOUBLE_EQ(s.rowWidths[200], 1.0);
    // Every swatch is the subject's own colour (an opaque pixel stays exact in the middle).
    ASSERT_FALSE(s.swatches.empty());
    for (const auto& w : s.swatches) EXPECT_EQ(w, (Silhouette::Swatch{90, 120, 150}));
}

TEST(SilhouetteTest, TheBitmapKeepsTheSubjectsAspect) {
    // Four times as wide as high: a bitmap 1024 wide, so a full row is 4.0 bitmap heights.
    const auto wide = Silhouette::measure(subjectImage(40, 10, [](int, int) { return true; }));
    EXPECT_DOUBLE_EQ(wide.rowWidths[0], 4.0);
    EXPECT_DOUBLE_EQ(wide.rowWidths[255], 4.0);
    // Every 7th of the 256 × 1024 pixels is sampled; all of them are opaque.
    EXPECT_EQ(wide.swatches.size(), (256u * 1024 + 6) / 7);

    // A sliver thinner than 1/256 of its height still gets one column.
    const auto thin = Silhouette::measure(subjectImage(1, 400, [](int, int) { return true; }));
    EXPECT_DOUBLE_EQ(thin.rowWidths[128], 1.0 / 256);

    // An empty mask measures as empty rows and no swatches.
    const auto empty = Silhouette::measure(subjectImage(8, 8, [](int, int) { return false; }));
    EXPECT_EQ(empty.rowWidths, std::vector<double>(256, 0.0));
    EXPECT_TRUE(empty.swatches.empty());
}

TEST(SilhouetteTest, SwatchesSkipPixelsThatAreNotNearlyOpaque) {
    // A half-transparent subject: colour bytes premultiplied, alpha 128, never sampled.
    std::vector<std::uint8_t> bytes(4 * 16 * 16);
    for (std::size_t i = 0; i < bytes.size(); i += 4)
        bytes[i] = 60, bytes[i + 1] = 60, bytes[i + 2] = 60, bytes[i + 3] = 128;
    const auto s = Silhouette::measure(*gfx::Image::fromRGBA(bytes, 16, 16));
    EXPECT_TRUE(s.swatches.empty());
    // Alpha 128 is not above 128: no row counts either.
    EXPECT_EQ(s.rowWidths[100], 0.0);
}

TEST(SilhouetteTest, TintMovesAQuarterOfTheWayToNearbySubjectColours) {
    const Silhouette s({}, {{200, 100, 50}, {200, 100, 50}, {0, 0, 255}});
    // Colours at a distance of 80 or more from every swatch stay as they are.
    EXPECT_EQ(s.tint(0x00FF00), 0x00FF00);
    EXPECT_EQ(s.tint(0xC86482), 0xC86482);  // (200, 100, 130): exactly 80 away
    // Equal to the near swatches: the mean is the colour itself.
    EXPECT_EQ(s.tint(0xC86432), 0xC86432);
    // (160, 100, 50) is 40 away from the two equal swatches: (3 × 160 + 200) / 4 = 170.
    EXPECT_EQ(s.tint(0xA06432), 0xAA6432);
    // Two swatches at different distances: weights 6400 - 100 and 6400 - 400.
    const Silhouette two({}, {{110, 0, 0}, {80, 0, 0}});
    const std::int64_t mean = (6300 * 110 + 6000 * 80) / 12300;
    EXPECT_EQ(two.tint(0x640000), ((3 * 100 + mean) / 4) << 16);
    // No swatches at all.
    EXPECT_EQ(Silhouette().tint(0x123456), 0x123456);
}

TEST(SilhouetteTest, FitFollowsTheBandsNinetiethPercentile) {
    std::vector<double> widths(256, 0.0);
    // Rows 0...24 hold 0.01, 0.02, ... 0.25 in reverse; index 22 of the sorted 25 is 0.23.
    for (int i = 0; i < 25; ++i) widths[std::size_t(i)] = (25 - i) / 100.0;
    for (int i = 128; i < 256; ++i) widths[std::size_t(i)] = 0.5;
    const Silhouette s(widths, {});
    EXPECT_DOUBLE_EQ(s.fit(0, 0.1, 0.23), 1.0);
    EXPECT_DOUBLE_EQ(s.fit(0, 0.1, 0.2), (0.23 / 0.2 - 1) * 0.65 + 1);
    // Empty rows only: 1.
    EXPECT_EQ(s.fit(0.2, 0.4, 0.5), 1.0);
    // q = 2c clamps 1.65 to 1.16; q = c / 2 raises 0.675 to 0.84.
    EXPECT_EQ(s.fit(0.5, 1, 0.25), 1.16);
    EXPECT_EQ(s.fit(0.5, 1, 1.0), 0.84);
    // A band too thin to hold a row.
    EXPECT_EQ(s.fit(0.5, 0.501, 0.25), 1.0);
}

// A photo of 80 × 60 pixels of one colour, and a foreground of one square instance in the middle
// of whatever is cut from it (8 × 6 labels, columns 2...5 and rows 1...4).
class SilhouettePhotoTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("quorvel-silhouette-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        photo = dir / "photo.png";
        QImage image(80, 60, QImage::Format_RGB888);
        image.fill(QColor(40, 160, 90));
        ASSERT_TRUE(image.save(QString::fromStdString(photo.string())));
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    static vision::ScriptedService::InstanceMask square() {
        vision::ScriptedService::InstanceMask m;
        m.width = 8, m.height = 6;
        m.labels.assign(48, 0);
        for (int y = 1; y <= 4; ++y)
            for (int x = 2; x <= 5; ++x) m.labels[std::size_t(y * 8 + x)] = 1;
        return m;
    }

    static vision::ScriptedService::Script foreground(
        std::vector<vision::ScriptedService::InstanceMask> masks) {
        vision::ScriptedService::Script script;
        script.foregroundInstanceMask = std::move(masks);
        return script;
    }

    std::filesystem::path dir, photo;
};

TEST_F(SilhouettePhotoTest, MeasuresTheForegroundOfTheCut) {
    vision::ScriptedService service(foreground({square()}));
    const Silhouette s(photo, {80, 10, 10, 40, 30}, service);
    // The vision layer saw the 40 × 30 cut of the 80-pixel thumbnail.
    ASSERT_EQ(service.calls().size(), 1u);
    EXPECT_EQ(service.calls()[0].width, 40);
    EXPECT_EQ(service.calls()[0].height, 30);
    ASSERT_EQ(s.rowWidths.size(), 256u);
    // The square fills its own extent: the middle rows are about as wide as it is high.
    EXPECT_GT(s.rowWidths[128], 0.8);
    EXPECT_LE(s.rowWidths[128], 1.0);
    ASSERT_FALSE(s.swatches.empty());
    EXPECT_EQ(s.swatches[s.swatches.size() / 2], (Silhouette::Swatch{40, 160, 90}));
}

TEST_F(SilhouettePhotoTest, FailuresKeepTheirKinds) {
    const auto corrupt = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const files::FileError& e) {
            return e.code() == files::FileError::Code::corruptFile;
        }
        return false;
    };
    vision::ScriptedService found(foreground({square()}));
    // A cut entirely outside the thumbnail, a thumbnail of size 0, and a file that is no image.
    EXPECT_TRUE(corrupt([&] { Silhouette(photo, {80, 100, 0, 10, 10}, found); }));
    EXPECT_TRUE(corrupt([&] { Silhouette(photo, {0.5, 0, 0, 10, 10}, found); }));
    const auto text = dir / "notes.txt";
    std::ofstream(text) << "no image here";
    EXPECT_TRUE(corrupt([&] { Silhouette(text, {80, 0, 0, 10, 10}, found); }));
    EXPECT_TRUE(found.calls().empty());

    // No observation, or one without instances: nothing in the foreground.
    auto blank = square();
    std::fill(blank.labels.begin(), blank.labels.end(), 0);
    for (const auto& masks :
         {std::vector<vision::ScriptedService::InstanceMask>{}, std::vector{blank}}) {
        vision::ScriptedService none(foreground(masks));
        try {
            Silhouette(photo, {80, 0, 0, 80, 60}, none);
            ADD_FAILURE() << "no error";
        } catch (const RecipeError& e) {
            EXPECT_EQ(e.message, "No foreground in photo.png");
        }
    }

    // A failing request comes through as the vision layer's own error.
    vision::ScriptedService::Script failure;
    failure.failure = "segmenter missing";
    vision::ScriptedService failing(failure);
    EXPECT_THROW(Silhouette(photo, {80, 0, 0, 80, 60}, failing), vision::Error);
}

}  // namespace
}  // namespace qv
