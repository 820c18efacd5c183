// The close-up dish reading's pieces: food rims, inner rims, dish regions, search bands, red
// regions, the band acceptance and the food inside a rim; the reading's early ends, and what each
// of its searches accepts on drawn table photos.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <cmath>
#include <functional>

#include "main/analysis/CloseUpDetail.h"
#include "main/analysis/DishFit.h"
#include "main/analysis/Sculptor.h"
#include "tests/main/analysis/ScriptedVision.h"
#include "tests/main/analysis/ShapeVision.h"

namespace qv {
namespace {

using Kind = charm::Kind;
using Rect = geo::Rect;

// RGBA bytes of a w × h image: `paint` pixels take `inside`, the rest a cool grey-blue.
std::vector<std::uint8_t> drawn(int w, int h, const std::function<bool(int, int)>& paint,
                                std::array<std::uint8_t, 4> inside = {220, 140, 40, 255}) {
    std::vector<std::uint8_t> rgba(std::size_t(4 * w * h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::array<std::uint8_t, 4> c =
                paint(x, y) ? inside : std::array<std::uint8_t, 4>{90, 100, 140, 255};
            std::copy(c.begin(), c.end(), rgba.begin() + 4 * (y * w + x));
        }
    }
    return rgba;
}

// A filled ellipse centred at (cx, cy) with half axes a, b.
std::function<bool(int, int)> ellipse(double cx, double cy, double a, double b) {
    return [=](int x, int y) {
        const double u = (x + 0.5 - cx) / a, v = (y + 0.5 - cy) / b;
        return u * u + v * v <= 1;
    };
}

struct RimCase {
    const char* name;
    std::function<bool(int, int)> paint;
    bool found;
};
void PrintTo(const RimCase& c, std::ostream* os) {
    *os << c.name;
}

struct FoodRims : ::testing::TestWithParam<RimCase> {};

TEST_P(FoodRims, FindsCompactWarmEllipsesAwayFromTheBorder) {
    const auto rgba = drawn(100, 80, GetParam().paint);
    EXPECT_EQ(DishFit::foodRims(rgba, 100, 80).size(), GetParam().found ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Patches, FoodRims,
    ::testing::Values(RimCase{"ellipse", ellipse(50, 40, 25, 20), true},
                      RimCase{"twiceAsWide", ellipse(50, 40, 40, 20), true},
                      RimCase{"threeTimesAsWide", ellipse(50, 40, 45, 15), false},
                      RimCase{"slightlyTaller", ellipse(50, 40, 30, 31), true},
                      RimCase{"rectangle",
                              [](int x, int y) { return x >= 20 && x < 70 && y >= 20 && y < 60; },
                              false},
                      RimCase{"ring",
                              [](int x, int y) {
                                  return ellipse(50, 40, 30, 30)(x, y) &&
                                         !ellipse(50, 40, 26, 26)(x, y);
                              },
                              false},
                      RimCase{"nearBorder", ellipse(27, 40, 25, 20), false},
                      RimCase{"tooSmall", ellipse(50, 40, 10, 8), false}),
    ::testing::PrintToStringParamName());

TEST(FoodRimsColour, BlueAboveRedAndGreenIsNeverWarm) {
    const auto rgba = drawn(100, 80, ellipse(50, 40, 25, 20), {200, 150, 250, 255});
    EXPECT_TRUE(DishFit::foodRims(rgba, 100, 80).empty());
}

TEST(FoodRimsOrder, LargestFirstAndEqualSizesInLabelOrder) {
    const auto rgba = drawn(200, 80, [](int x, int y) {
        return ellipse(40, 40, 25, 20)(x, y) || ellipse(100, 40, 25, 20)(x, y) ||
               ellipse(160, 40, 30, 24)(x, y);
    });
    const auto rims = DishFit::foodRims(rgba, 200, 80);
    ASSERT_EQ(rims.size(), 3u);
    EXPECT_GT(rims[0].minX(), 0.6);
    EXPECT_LT(rims[1].minX(), rims[2].minX());
    EXPECT_EQ(detail::bySize({5, 9, 5, 9}), (std::vector<std::size_t>{1, 3, 0, 2}));
}

TEST(InnerRim, OutsideBlockersLeaveTheRimAndACentralOneTakesIt) {
    const Rect rim{{0.2, 0.2}, {0.4, 0.4}};
    EXPECT_EQ(DishFit::innerRim(rim, {}), rim);
    const std::vector<Rect> outside{{{0.7, 0.7}, {0.2, 0.2}}};
    EXPECT_EQ(DishFit::innerRim(rim, outside), rim);
    const std::vector<Rect> centre{{{0.35, 0.35}, {0.1, 0.1}}};
    EXPECT_FALSE(DishFit::innerRim(rim, centre));
    EXPECT_FALSE(DishFit::innerRim(Rect{{0.2, 0.2}, {0, 0.4}}, {}));
}

TEST(InnerRim, ShrinksAwayFromAHandAtItsCorner) {
    const Rect rim{{0.2, 0.2}, {0.4, 0.4}};
    const std::vector<Rect> hand{{{0.1, 0.1}, {0.2, 0.2}}};
    const auto inner = DishFit::innerRim(rim, hand);
    ASSERT_TRUE(inner);
    EXPECT_GT(inner->minX(), rim.minX());
    EXPECT_GT(inner->minY(), rim.minY());
    EXPECT_DOUBLE_EQ(inner->maxX(), rim.maxX());
    EXPECT_DOUBLE_EQ(inner->maxY(), rim.maxY());
    EXPECT_GT(inner->width() * inner->height(), 0.64 * 0.16);
}

TEST(DishRegions, FreePhotoGivesProbesOfTheFixedProportion) {
    const std::vector<Rect> focus{{{0.8, 0.0}, {0.2, 0.2}}, {{0.8, 0.0}, {0.2, 0.2}}};
    const auto landscape = Sculptor::dishRegions(1.5, focus, {});
    ASSERT_EQ(landscape.size(), 2u);
    for (const Rect& r : landscape) {
        EXPECT_NEAR(r.width(), 0.6, 1e-12);
        EXPECT_NEAR(r.height(), 0.9, 1e-12);
    }
    EXPECT_NEAR(landscape[0].midX(), 0.5, 1e-12);
    EXPECT_NEAR(landscape[1].maxX(), 1.0, 1e-12);  // clamped into the pick
    EXPECT_NEAR(landscape[1].minY(), 0.0, 1e-12);

    const auto portrait = Sculptor::dishRegions(0.75, {}, {});
    ASSERT_EQ(portrait.size(), 1u);
    EXPECT_NEAR(portrait[0].width(), 0.9, 1e-12);
    EXPECT_NEAR(portrait[0].height(), 0.75 * 0.77, 1e-12);
}

TEST(DishRegions, BlockedOrSmallFreeAreasGiveNothing) {
    const std::vector<Rect> all{{{0, 0}, {1, 1}}};
    EXPECT_TRUE(Sculptor::dishRegions(1.5, {}, all).empty());
    // Free only in a strip a tenth of the photo wide.
    const std::vector<Rect> most{{{0.1, 0}, {0.9, 1}}};
    EXPECT_TRUE(Sculptor::dishRegions(1.5, {}, most).empty());
    // A person in the middle leaves two free halves: both picked.
    const std::vector<Rect> middle{{{0.45, 0}, {0.1, 1}}};
    const auto probes = Sculptor::dishRegions(1.5, {}, middle);
    ASSERT_EQ(probes.size(), 2u);
    for (const Rect& p : probes) EXPECT_FALSE(p.intersects(middle[0]));
}

TEST(SearchRegions, BandsByThemeWithoutTheFaces) {
    EXPECT_TRUE(Sculptor::searchRegions(Kind::fan, {}).empty());
    EXPECT_TRUE(Sculptor::searchRegions(Kind::parasol, {}).empty());
    EXPECT_EQ(Sculptor::searchRegions(Kind::sailboat, {}).size(), 2u);
    EXPECT_EQ(Sculptor::searchRegions(Kind::skyline, {}).size(), 3u);
    const auto tea = Sculptor::searchRegions(Kind::tea, {});
    ASSERT_EQ(tea.size(), 4u);
    EXPECT_EQ(tea[1], (Rect{{0, 0.48}, {1, 0.44}}));
    // A face near the top of the photo (bottom-left origin: y near 1) meets only the top band.
    const std::vector<Rect> face{{{0.4, 0.88}, {0.1, 0.1}}};
    const auto kept = Sculptor::searchRegions(Kind::tea, face);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept.back(), tea[2]);
}

TEST(RedRegions, CompactRedPatchesAwayFromTheEdge) {
    // 320 × 200: the canvas is the photo itself.
    const auto red = [](int x0, int y0) {
        return [=](int x, int y) { return x >= x0 && x < x0 + 20 && y >= y0 && y < y0 + 20; };
    };
    const auto image = [](const std::vector<std::uint8_t>& rgba) {
        return *gfx::Image::fromRGBA(rgba, 320, 200);
    };
    const auto inside =
        detail::redRegions(image(drawn(320, 200, red(100, 80), {200, 40, 60, 255})));
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_NEAR(inside[0].minX(), (100 - 11) / 320.0, 1e-12);
    EXPECT_NEAR(inside[0].width(), 42 / 320.0, 1e-12);
    // One pixel from the edge is too close; two pixels are just inside the inset canvas.
    EXPECT_EQ(detail::redRegions(image(drawn(320, 200, red(1, 80), {200, 40, 60, 255}))).size(),
              0u);
    EXPECT_EQ(detail::redRegions(image(drawn(320, 200, red(2, 80), {200, 40, 60, 255}))).size(),
              1u);
    EXPECT_EQ(detail::redRegions(image(drawn(320, 200, red(100, 179), {200, 40, 60, 255}))).size(),
              0u);
}

TEST(BandFit, TeaTakesAWideCutOutInsideTheBandAsADishOnly) {
    using detail::BandFit;
    const Rect band{{0, 0.28}, {1, 0.44}};
    EXPECT_EQ(detail::bandFit(band, {{0.2, 0.3}, {0.5, 0.3}}, false), BandFit::inside);
    EXPECT_EQ(detail::bandFit(band, {{0.2, 0.3}, {0.1, 0.1}}, false), BandFit::rejected);
    EXPECT_EQ(detail::bandFit(band, {{0.0, 0.3}, {0.95, 0.3}}, true), BandFit::wide);
    EXPECT_EQ(detail::bandFit(band, {{0.0, 0.3}, {0.95, 0.3}}, false), BandFit::rejected);
    EXPECT_EQ(detail::bandFit(band, {{0.0, 0.2}, {0.95, 0.3}}, true), BandFit::rejected);
}

// A 100 × 100 cut-out of the whole unit square, opaque but for `clear` columns from the left of
// its middle.
SubjectLifter::Cutout cutOut(int clear) {
    const auto rgba = drawn(100, 100, [=](int x, int) { return !(x >= 40 && x < 40 + clear); },
                            {120, 120, 120, 255});
    auto bytes = rgba;
    for (int y = 0; y < 100; ++y)
        for (int x = 40; x < 40 + clear; ++x) bytes[std::size_t(4 * (y * 100 + x) + 3)] = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 4)
        if (bytes[i + 3] == 0) bytes[i] = bytes[i + 1] = bytes[i + 2] = 0;
    return {*gfx::Image::fromRGBA(bytes, 100, 100), bytes, false, {{0, 0}, {1, 1}}};
}

TEST(InsideRim, TheRimsMiddleMustBeMoreThanFourFifthsOpaque) {
    const gfx::Image photo = test::photo(200, 160);
    const Rect rim{{0.25, 0.25}, {0.5, 0.5}};  // middle fifth: columns 45…55
    const auto food = Sculptor::insideRim(rim, cutOut(0), photo);
    ASSERT_TRUE(food);
    EXPECT_EQ(food->bounds, rim);
    EXPECT_FALSE(food->hasOriginalAlpha);
    EXPECT_EQ(food->image.width(), 100);
    EXPECT_EQ(food->image.height(), 80);
    EXPECT_EQ(food->rgba[3], 0);                                       // corner outside the ellipse
    EXPECT_EQ(food->rgba[std::size_t(4 * (40 * 100 + 50) + 3)], 255);  // centre
    EXPECT_TRUE(Sculptor::insideRim(rim, cutOut(6), photo));  // 8 of 10 columns: 80 % … of 10.x
    EXPECT_FALSE(Sculptor::insideRim(rim, cutOut(8), photo));
    // The middle fifth sticking out of the cut-out's bounds.
    auto small = cutOut(0);
    small.bounds = {{0.5, 0.5}, {0.5, 0.5}};
    EXPECT_FALSE(Sculptor::insideRim(rim, small, photo));
}

struct CloseUpReading : ::testing::Test {
    QByteArray png(const gfx::Image& image) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.qimage().save(&buffer, "PNG");
        return bytes;
    }
    gfx::Image photo = test::photo(160, 120);
};

TEST_F(CloseUpReading, FanHasNothingToSearchAfterTheEvidence) {
    vision::ScriptedService service(test::nothingSeen({{"fan", 0.9f}}));
    Sculptor sculptor(service);
    Sculptor::PhotoScan scan(service, photo);
    const auto source = imageio::ImageSource::open(png(photo));
    EXPECT_FALSE(sculptor.closeUp(scan, &*source, Kind::fan));
    EXPECT_EQ(service.calls().size(), 1u);
}

TEST_F(CloseUpReading, TeaWithEveryBandOnAFaceStillAsksForSaliency) {
    auto script = test::nothingSeen({{"tea", 0.9f}});
    script.faceRectangles = {{test::seen(0.45, 0, 0.1, 1)}};
    script.objectnessSaliency.emplace();
    script.attentionSaliency.emplace();
    vision::ScriptedService service(script);
    Sculptor sculptor(service);
    Sculptor::PhotoScan scan(service, photo);
    ASSERT_TRUE(scan.evidence());
    ASSERT_TRUE(Sculptor::searchRegions(Kind::tea, scan.evidence()->faces).empty());
    const auto source = imageio::ImageSource::open(png(photo));
    EXPECT_FALSE(sculptor.closeUp(scan, &*source, Kind::tea));
    const auto calls = service.calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_TRUE(calls[1].requests.objectnessSaliency && calls[1].requests.attentionSaliency);
}

TEST_F(CloseUpReading, NoEvidenceOrACancelEndsAtOnce) {
    vision::ScriptedService::Script failure;
    failure.failure = "no models";
    vision::ScriptedService failing{failure};
    Sculptor blind(failing);
    Sculptor::PhotoScan scan(failing, photo);
    EXPECT_FALSE(blind.closeUp(scan, nullptr, Kind::tea));

    vision::ScriptedService service(test::nothingSeen());
    Sculptor sculptor(service);
    std::stop_source stop;
    stop.request_stop();
    Sculptor::PhotoScan cancelled(service, photo, stop.get_token());
    EXPECT_FALSE(sculptor.closeUp(cancelled, nullptr, Kind::tea));
    EXPECT_TRUE(service.calls().empty());
}

// --- What each search accepts, on drawn photos of a grey table ---

using test::Rgba;
using Paint = std::function<std::optional<Rgba>(double u, double v)>;

constexpr Rgba tableGrey{128, 128, 128, 255};

// A w × h photo of the grey table with `paint` (unit coordinates of the pixel centre) over it.
gfx::Image tablePhoto(int w, int h, const Paint& paint) {
    std::vector<std::uint8_t> rgba;
    rgba.reserve(std::size_t(4 * w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgba c = paint((x + 0.5) / w, (y + 0.5) / h).value_or(tableGrey);
            rgba.insert(rgba.end(), c.begin(), c.end());
        }
    return *gfx::Image::fromRGBA(rgba, w, h);
}

// The foreground of an image: one instance of every pixel that is not the table.
vision::InstanceMaskObservation offTheTable(const gfx::Image& image) {
    const auto w = int(image.width()), h = int(image.height());
    std::vector<std::uint8_t> labels(std::size_t(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto p = image.pixel(x, y);
            bool table = p[3] == 255;
            for (int c = 0; c < 3; ++c) table = table && std::abs(p[c] - tableGrey[c]) < 20;
            labels[std::size_t(y * w + x)] = table ? 0 : 1;
        }
    return {std::move(labels), w, h, {}, image};
}

bool inEllipse(double u, double v, const Rect& r) {
    const double x = (u - r.midX()) / (r.width() / 2), y = (v - r.midY()) / (r.height() / 2);
    return x * x + y * y <= 1;
}
bool inRoundedRect(double u, double v, const Rect& r) {
    const double x = (u - r.midX()) / (r.width() / 2), y = (v - r.midY()) / (r.height() / 2);
    return std::pow(x, 8) + std::pow(y, 8) <= 1;
}

// A white plate with a cream well.
Paint plateAt(Rect r) {
    return [=](double u, double v) -> std::optional<Rgba> {
        if (!inEllipse(u, v, r)) return std::nullopt;
        if (inEllipse(u, v, r.insetBy(0.2 * r.width(), 0.2 * r.height())))
            return Rgba{225, 215, 190, 255};
        return Rgba{240, 240, 235, 255};
    };
}
// A tray: a beige floor inside a brown rim.
Paint trayAt(Rect r) {
    return [=](double u, double v) -> std::optional<Rgba> {
        if (!inRoundedRect(u, v, r)) return std::nullopt;
        if (inRoundedRect(u, v, r.insetBy(0.05 * r.width(), 0.05 * r.height())))
            return Rgba{220, 200, 160, 255};
        return Rgba{120, 70, 40, 255};
    };
}
// A red box, or a red frame around the table seen through its open middle.
Paint boxAt(Rect r, bool open) {
    return [=](double u, double v) -> std::optional<Rgba> {
        if (!r.contains(geo::Point{u, v})) return std::nullopt;
        if (open && r.insetBy(0.3 * r.width(), 0.3 * r.height()).contains(geo::Point{u, v}))
            return std::nullopt;
        return Rgba{200, 40, 40, 255};
    };
}
// A white bowl of orange food up to a rim a tenth of its size wide.
Paint bowlOfFoodAt(Rect r, double rim = 0.1) {
    return [=](double u, double v) -> std::optional<Rgba> {
        if (!inEllipse(u, v, r)) return std::nullopt;
        if (inEllipse(u, v, r.insetBy(rim * r.width(), rim * r.height())))
            return Rgba{220, 140, 40, 255};
        return Rgba{240, 240, 235, 255};
    };
}

struct TableCase {
    const char* name;
    Kind kind;
    int width, height;
    Paint paint;
    std::vector<vision::ClassificationObservation> labels;  // of every cut-out
    // A person standing in the photo's middle: every band meets the face, and the person is
    // what the tea searches avoid.
    bool person;
    std::vector<Rect> salient;  // top-left origin
    std::string expected;       // the form, "relief", or "nothing"
    Rect bounds;
};

// What the reading made: the form's raw value, "relief" without one, or "nothing".
std::string made(const std::optional<Sculpture>& s) {
    if (!s) return "nothing";
    const auto* cut = s->origin.get<Sculpture::Origin::Cutout>();
    if (!cut) return "not a cut-out";
    return cut->pixels.form ? std::string(SubjectPixels::rawValue(*cut->pixels.form)) : "relief";
}

TEST_F(CloseUpReading, EachSearchAcceptsOnlyItsKindOfKeepsake) {
    const std::vector<vision::ClassificationObservation> dishware{{"tableware", 0.8f},
                                                                 {"plate", 0.8f}};
    const std::vector<vision::ClassificationObservation> food{{"food", 0.8f}, {"bowl", 0.6f}};
    const std::vector<vision::ClassificationObservation> gift{{"gift", 0.8f}};
    const Rect none;
    const TableCase cases[] = {
        // Bands: a cut-out inside one is taken with any form, or without one unless it has a
        // large hole.
        {"plate inside the middle band", Kind::cone, 320, 240,
         plateAt({{0.3, 0.33}, {0.4, 0.34}}), dishware, false, {}, "roundDish",
         {{0.3, 0.33}, {0.4, 0.34}}},
        {"relief inside the middle band", Kind::cone, 320, 240,
         boxAt({{0.35, 0.35}, {0.3, 0.3}}, false), gift, false, {}, "relief",
         {{0.35, 0.35}, {0.3, 0.3}}},
        {"relief with a large hole", Kind::cone, 320, 240, boxAt({{0.35, 0.35}, {0.3, 0.3}}, true),
         gift, false, {}, "nothing", none},
        // Tea: a cut-out across the whole photo, inside the band vertically, only as a round
        // dish.
        {"round dish across the photo", Kind::tea, 240, 320,
         plateAt({{-0.01, 0.35}, {1.02, 0.3}}), dishware, false, {}, "roundDish",
         {{0, 0.35}, {1, 0.3}}},
        {"tray across the photo", Kind::tea, 240, 320, trayAt({{-0.01, 0.35}, {1.02, 0.3}}),
         dishware, false, {}, "nothing", none},
        // Tea with every band on the person: the food of a bowl a salient object points at,
        // then a dish of either kind well inside a free region and larger than 5 % of the photo.
        {"food in a salient bowl", Kind::tea, 320, 240,
         bowlOfFoodAt({{0.03, 0.25}, {0.38, 0.5}}), food, true, {{{0.03, 0.25}, {0.38, 0.5}}},
         "roundDish", {{0.068, 0.3}, {0.304, 0.4}}},
        {"tray in a free region", Kind::tea, 320, 240, trayAt({{0.07, 0.275}, {0.3, 0.45}}),
         dishware, true, {}, "rectangularDish", {{0.07, 0.275}, {0.3, 0.45}}},
        {"plate of 4 % of the photo", Kind::tea, 320, 240, plateAt({{0.12, 0.4}, {0.2, 0.2}}),
         dishware, true, {}, "nothing", none},
    };
    for (const TableCase& c : cases) {
        const gfx::Image photo = tablePhoto(c.width, c.height, c.paint);
        test::ShapeVision vision;
        auto evidence = test::nothingSeen({{"tableware", 0.6f}});
        if (c.person) evidence.faceRectangles = {{test::seen(0.45, 0, 0.1, 1)}};
        vision.answerPhoto(evidence);
        vision::SaliencyObservation salient;
        salient.salientObjects.emplace();
        for (const Rect& r : c.salient)
            salient.salientObjects->push_back({{{r.minX(), 1 - r.maxY()}, r.size}, 0.9f});
        vision.answerRest([&](const vision::Requests& r, const gfx::Image& image) {
            vision::Results results;
            if (r.foregroundInstanceMask) results.foregroundInstanceMask = {{offTheTable(image)}};
            if (r.classification) results.classification = c.labels;
            if (r.objectnessSaliency) results.objectnessSaliency = {{salient}};
            if (r.attentionSaliency) results.attentionSaliency = {{salient}};
            return results;
        });
        Sculptor sculptor(vision.service);
        Sculptor::PhotoScan scan(vision.service, photo);
        const auto source = imageio::ImageSource::open(png(photo));
        ASSERT_TRUE(source) << c.name;
        const auto found = sculptor.closeUp(scan, &*source, c.kind);
        EXPECT_EQ(made(found), c.expected) << c.name;
        if (!found || c.expected == "nothing") continue;
        EXPECT_NEAR(found->bounds.minX(), c.bounds.minX(), 0.02) << c.name;
        EXPECT_NEAR(found->bounds.minY(), c.bounds.minY(), 0.02) << c.name;
        EXPECT_NEAR(found->bounds.width(), c.bounds.width(), 0.02) << c.name;
        EXPECT_NEAR(found->bounds.height(), c.bounds.height(), 0.02) << c.name;
    }
}

}  // namespace
}  // namespace qv
