/*
 * Runs Sculptor::shape on small drawn cut-outs with scripted vision answers and compares the
 * outcome, a form's name, "relief" or a skip reason, with the expected one. A ShapeVision answers
 * for the photo and for the cut-out separately, a PhotoScan wraps its service and a photo, and the
 * cut-out goes in with both. The tables cover which builder takes a cut-out and which cut-outs are
 * refused for people, animals or want of an object label. The single tests cover cropping,
 * clearing, edges, failures and cancellation. Scripts are set before the scan is made, and each
 * case has its own ShapeVision.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "main/analysis/Sculptor.h"
#include "tests/main/analysis/ShapeVision.h"
#include "tests/main/keepsakes/objects/LandmarkGrid.h"

namespace qv {
namespace {

using test::clear;
using test::cutoutOf;
using test::drawnGrid;
using test::outcome;
using test::plate;
using test::Rgba;
using test::ShapeVision;
using Observations = std::vector<vision::ClassificationObservation>;

// An opaque upright box 60 × 110: a can's shape and a turned profile.
SubjectPixels canShape() {
    return drawnGrid(60, 110, [](double, double) -> Rgba { return {200, 40, 40, 255}; });
}

// An upright bottle 60 × 110, a neck 20 wide over its body: a turned profile.
SubjectPixels bottleShape() {
    return drawnGrid(60, 110, [](double x, double y) -> Rgba {
        // Above row 35 only columns 20 to 40 stay opaque, which makes the neck; from there down
        // the body fills all 60 columns.
        if (y < 35 && (x < 20 || x > 40)) return clear;
        return {200, 40, 40, 255};
    });
}

// A 40-column glass shaft standing on a wide podium: one isolated facade.
SubjectPixels towerOnPodium() {
    using test::vessel::Grid;
    Grid grid(120, 192);
    const Grid shaft =
        test::landmark::towerGrid({.W = 40, .H = 192, .bay = 5, .window = 3, .crown = 0});
    // The podium goes in first, from row 144 down over the full width. The shaft is copied over it
    // afterwards in columns 40 to 79, so its windows run unbroken to the last row.
    grid.fill(0, 144, 120, 192, test::landmark::frame);
    for (std::int64_t y = 0; y < 192; ++y)
        for (std::int64_t x = 0; x < 40; ++x) {
            // Rows are 40 pixels of four bytes: pixel (3, 2) starts at 4 * (2 * 40 + 3) = 332.
            // Only the three colour bytes are copied.
            const std::uint8_t* p = &shaft.rgba[std::size_t(4 * (y * 40 + x))];
            grid.set(40 + x, y, {p[0], p[1], p[2]});
        }
    return grid.pixels();
}

// One row of the routing tables. The grid is a function, so its pixels are drawn when the case
// runs and not when the table is registered.
struct Route {
    const char* name;
    std::function<SubjectPixels()> grid;
    // A list and not a map, because a label may come twice: "tableware" at 0.2 and then 0.05 has
    // to count as 0.2.
    Observations cutout;
    LabelScores photo;
    SubjectChoice choice;
    // When set, a dish is the only form the tables expect, and anything else is "unsupported".
    // Food at 0.1 is enough to let the plate through, food at 0.09 is not.
    bool table;
    std::string expected;
};

// GoogleTest finds this overload through the argument's namespace, and PrintToStringParamName
// makes the test's name from what it prints. The name must therefore be unique within its table
// and hold only letters, digits and underscores.
void PrintTo(const Route& r, std::ostream* os) {
    *os << r.name;
}

// Holds no state; the Routes and Order tables both run through the one test body below.
class ShapeRoutes : public ::testing::TestWithParam<Route> {};

TEST_P(ShapeRoutes, FirstBuilderThatTakesTheCutoutWins) {
    const Route& r = GetParam();
    ShapeVision vision;
    // The two scripts replace different halves of the ShapeVision, so their order is free. The
    // service looks up the current half at each call and so sees the replacements.
    vision.seeInPhoto(r.photo);
    vision.classifyCutout(r.cutout);
    Sculptor::PhotoScan scan(vision.service, test::photo(64, 48));
    const auto made = Sculptor::shape(cutoutOf(r.grid()), scan, r.choice, nullptr, r.table);
    EXPECT_EQ(outcome(made), r.expected);
    // A skipped cut-out has no sculpture to look into; its reason was already compared above.
    if (made) {
        EXPECT_TRUE(made->model);
    }
}

const auto plateGrid = [] { return plate(120, 90); };
const auto barge = [] { return test::landmark::bargeGrid({}).pixels(); };
// A ring, which no dish outline fits.
const auto ring = [] {
    // Opaque between an outline of 100 × 80 and one of 60 × 48 around the same centre: a band 20
    // wide at the sides and 16 at top and bottom.
    return drawnGrid(100, 80, [](double x, double y) -> Rgba {
        if (!test::inOutline(x, y, 50, 40, 100, 80, 2) || test::inOutline(x, y, 50, 40, 60, 48, 2))
            return clear;
        return {230, 230, 230, 255};
    });
};
const auto automatic = SubjectChoice::automatic();
// The middle of the default bounds of cutoutOf, which run from 0.2 to 0.7 both ways.
const auto click = SubjectChoice::subject({0.45, 0.45});

// clang-format off
INSTANTIATE_TEST_SUITE_P(Routes, ShapeRoutes, ::testing::Values(
    Route{"BottleBeforeTheLabelDish", plateGrid, {{"bottle", 0.9f}, {"tableware", 0.9f}, {"bowl", 0.9f}}, {}, automatic, false, "bottles"},
    Route{"LabelDish", plateGrid, {{"tableware", 0.9f}, {"plate", 0.9f}}, {}, automatic, false, "roundDish"},
    Route{"ContainerWithDrinkIsACan", canShape, {{"container", 0.9f}, {"drink", 0.9f}}, {}, automatic, false, "can"},
    Route{"DrinkAloneIsNoCan", canShape, {{"drink", 0.9f}}, {}, automatic, false, "relief"},
    Route{"CanLabelWithoutACanShape", plateGrid, {{"soda", 0.9f}}, {}, automatic, false, "relief"},
    Route{"PhotoSkyscraperTakesTheTowerRoad", towerOnPodium, {{"building", 0.2f}}, {{"skyscraper", 0.3f}}, automatic, false, "tower"},
    Route{"PhotoWatercraftMakesABarge", barge, {{"vehicle", 0.2f}}, {{"watercraft", 0.1f}}, automatic, false, "barge"},
    Route{"TableOnlyTakesTheDish", plateGrid, {{"bottle", 0.9f}, {"food", 0.1f}}, {}, automatic, true, "roundDish"},
    Route{"TableWithoutFoodOrTableware", plateGrid, {{"bottle", 0.9f}, {"can", 0.9f}, {"food", 0.09f}}, {}, automatic, true, "unsupported"},
    Route{"TableWithoutADish", ring, {{"tableware", 0.9f}}, {}, automatic, true, "unsupported"},
    // "tableware" seen twice keeps 0.2: with the photo's tableware and plate, the evidence dish.
    Route{"RepeatedLabelKeepsItsBest", plateGrid, {{"tableware", 0.2f}, {"plate", 0.2f}, {"tableware", 0.05f}}, {{"tableware", 0.4f}, {"plate", 0.4f}}, automatic, false, "roundDish"},
    Route{"EvidenceDishNotUnderIceCream", plateGrid, {{"tableware", 0.2f}, {"plate", 0.2f}}, {{"tableware", 0.4f}, {"plate", 0.4f}, {"ice_cream", 0.35f}}, automatic, false, "relief"},
    Route{"EvidenceDishNotUnderAGlass", plateGrid, {{"tableware", 0.2f}, {"plate", 0.2f}}, {{"tableware", 0.4f}, {"cup", 0.4f}, {"drinking_glass", 0.4f}}, automatic, false, "relief"}),
    ::testing::PrintToStringParamName());
// clang-format on

// Cut-outs that two neighbours in the routing order would both take: the earlier one wins.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Order, ShapeRoutes, ::testing::Values(
    Route{"CanBeforeTheEveryday", canShape, {{"can", 0.9f}, {"figurine", 0.9f}}, {}, automatic, false, "can"},
    Route{"EverydayBeforeTheTurnedProfile", bottleShape, {{"figurine", 0.9f}}, {}, automatic, false, "figurine"},
    Route{"StatueLabelThatCastsNoStatueIsAFigurine", plateGrid, {{"statue", 0.9f}}, {}, automatic, false, "figurine"},
    Route{"EverydayBeforeTheBarge", barge, {{"figurine", 0.9f}}, {{"watercraft", 0.1f}}, automatic, false, "figurine"},
    Route{"TurnedProfileBeforeTheEvidenceDish", bottleShape, {{"tableware", 0.2f}, {"plate", 0.2f}}, {{"tableware", 0.4f}, {"plate", 0.4f}}, automatic, false, "relief"}),
    ::testing::PrintToStringParamName());
// clang-format on

TEST(ShapeRouting, TowerFacadeOnlyForTheAutomaticChoice) {
    // The facade road cuts the shaft out of its podium; a click leaves the whole cut-out to the
    // everyday tower.
    for (const auto& [choice, width] : {std::pair{automatic, 40}, std::pair{click, 120}}) {
        ShapeVision vision;
        vision.seeInPhoto({{"skyscraper", 0.3f}});
        vision.classifyCutout({{"building", 0.2f}});
        Sculptor::PhotoScan scan(vision.service, test::photo(64, 48));
        const auto made = Sculptor::shape(cutoutOf(towerOnPodium()), scan, choice, nullptr);
        // Asserted and not just expected, because the next lines read the origin of the sculpture.
        ASSERT_EQ(outcome(made), "tower");
        const auto* cut = made->origin.get<Sculpture::Origin::Cutout>();
        // The automatic choice keeps the 40 columns of the shaft, give or take one; the click
        // keeps all 120 of the podium.
        EXPECT_NEAR(cut->pixels.width, width, 1);
        // The texture has to be cropped together with the grid, or the two would no longer cover
        // the same pixels.
        EXPECT_EQ(cut->texture.width(), cut->pixels.width);
    }
}

// A 60 × 60 cut-out: an opaque square 40 × 40 in the middle ringed by translucent pixels.
SubjectPixels fringed() {
    return drawnGrid(60, 60, [](double x, double y) -> Rgba {
        // The square is tested first because the range of the next line contains it. What remains
        // for that line is a ring 6 wide with alpha 100, and the outer 4 pixels stay clear.
        if (x > 10 && x < 50 && y > 10 && y < 50) return {90, 120, 200, 255};
        if (x > 4 && x < 56 && y > 4 && y < 56) return {40, 50, 80, 100};
        return clear;
    });
}

// One row of the screening table. People are given from the top left and pets from the bottom
// left, so only the people are flipped before they enter the script.
struct Screen {
    const char* name;
    std::vector<geo::Rect> people;
    std::vector<geo::Rect> pets;     // bottom-left, as the animal detector reports them
    std::vector<std::uint8_t> mask;  // 4 × 2, rows from the top
    geo::Rect bounds;
    Observations cutout;
    LabelScores photo;
    std::string expected;
};

void PrintTo(const Screen& s, std::ostream* os) {
    *os << s.name;
}

class Screening : public ::testing::TestWithParam<Screen> {};

// An object label that calls for no particular form, so a cut-out that passes the screening ends
// as "relief". At 0.09 the same label no longer counts.
const Observations gift{{"gift", 0.5f}};
const geo::Rect whole{{0, 0}, {1, 1}};

TEST_P(Screening, PeoplePetsAndObjects) {
    const Screen& s = GetParam();
    ShapeVision vision;
    // nothingSeen fills in the face and animal lists as empty ones, which is what lets the loops
    // below append to them. Its empty person mask is replaced by the case's own.
    test::Script script = test::nothingSeen(s.photo);
    script.personSegmentation = {test::personMask(s.mask, 4, 2)};
    // A pet counts under translucent pixels too. The box of PetUnderATranslucentPixel holds only
    // the centre of pixel (4, 29), at x 4.5 / 60 = 0.075, and that is enough for "living", while a
    // face has to reach an opaque pixel.
    for (const geo::Rect& pet : s.pets) script.animalRecognition->push_back({pet, 0.9f, "cat"});
    // The flip is its own inverse, so the same function takes a top-left box back to the
    // detector's bottom-left origin. A box at y 0.5 with height 0.01 goes in at 1 - 0.5 - 0.01 =
    // 0.49.
    for (const geo::Rect& person : s.people)
        script.faceRectangles->push_back({geo::bottomLeftToTopLeft(person), 0.9f});
    vision.answerPhoto(script);
    vision.classifyCutout(s.cutout);
    Sculptor::PhotoScan scan(vision.service, test::photo(64, 48));
    EXPECT_EQ(outcome(Sculptor::shape(cutoutOf(fringed(), s.bounds), scan, automatic, nullptr)),
              s.expected);
}

const std::vector<std::uint8_t> nobody(8, 0);
// The last cell covers x from 0.75 and y from 0.5. With the whole photo as bounds that is columns
// 45 and rows 30 onwards, which meet the opaque square in its lower right part.
const std::vector<std::uint8_t> lastRowCorner{0, 0, 0, 0, 0, 0, 0, 255};

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, Screening, ::testing::Values(
    Screen{"Clear", {}, {}, nobody, whole, gift, {}, "relief"},
    // A face over the left tenth of the photo covers only translucent pixels.
    Screen{"TranslucentFringeOverAPerson", {{{0, 0}, {0.1, 1}}}, {}, nobody, whole, gift, {}, "relief"},
    // It covers the centre of pixel (11, 30) alone.
    Screen{"OneOpaquePixelOnAPerson", {{{0.19, 0.5}, {0.005, 0.01}}}, {}, nobody, whole, gift, {}, "people"},
    Screen{"PersonInTheMasksLastRow", {}, {}, lastRowCorner, whole, gift, {}, "people"},
    Screen{"PetUnderATranslucentPixel", {}, {{{0.06, 0.5}, {0.02, 0.02}}}, nobody, whole, gift, {}, "living"},
    Screen{"YoungPeopleLabel", {}, {}, nobody, whole, {{"gift", 0.5f}, {"child", 0.1f}}, {}, "people"},
    Screen{"AdultLabelBelowHalf", {}, {}, nobody, whole, {{"gift", 0.5f}, {"people", 0.49f}}, {}, "relief"},
    Screen{"AdultLabel", {}, {}, nobody, whole, {{"gift", 0.5f}, {"people", 0.5f}}, {}, "people"},
    Screen{"WildlifeInThePhoto", {}, {}, nobody, whole, gift, {{"animal", 0.45f}}, "living"},
    Screen{"LivingLabel", {}, {}, nobody, whole, {{"gift", 0.5f}, {"plant", 0.1f}}, {}, "living"},
    Screen{"NoObjectLabel", {}, {}, nobody, whole, {{"gift", 0.09f}, {"illustrations", 0.9f}}, {}, "unsupported"},
    Screen{"NoObservation", {}, {}, nobody, whole, {}, {}, "unsupported"}),
    ::testing::PrintToStringParamName());
// clang-format on

TEST(ShapeScreening, FringeOverAPersonIsClearedInTheKeptImage) {
    ShapeVision vision;
    test::Script script = test::nothingSeen({});
    // The face spans x up to 0.1. Column 5 has its centre at 5.5 / 60 = 0.092 and falls under it,
    // column 6 at 0.108 does not, so only fringe is covered and the cut-out survives.
    script.faceRectangles = {{geo::bottomLeftToTopLeft({{0, 0}, {0.1, 1}}), 0.9f}};
    vision.answerPhoto(script);
    vision.classifyCutout(gift);
    Sculptor::PhotoScan scan(vision.service, test::photo(64, 48));
    const auto made = Sculptor::shape(cutoutOf(fringed(), whole), scan, automatic, nullptr);
    ASSERT_TRUE(made);
    const gfx::Image& kept = made->origin.get<Sculpture::Origin::Cutout>()->texture;
    EXPECT_EQ(kept.pixel(5, 30), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));  // x 0.092: cleared
    EXPECT_EQ(kept.pixel(54, 30)[3], 100);                                    // far side kept
    // The classifier saw the cleaned image.
    const auto calls = vision.rest->calls();
    ASSERT_EQ(calls.size(), 1u);
}

TEST(ShapeScreening, BoundsPastThePhotosEdgeReadTheMasksLastRow) {
    // Mapped bounds may reach past the bottom: only pixels at y ≥ 1 are opaque here.
    const auto low = drawnGrid(60, 60, [](double, double y) -> Rgba {
        // The bounds start at 0.5 and are 0.6 high, so row 52 lies at 0.5 + 52 / 60 * 0.6 = 1.02,
        // already below the photo.
        return y > 52 ? Rgba{90, 90, 90, 255} : clear;
    });
    for (const bool person : {false, true}) {
        ShapeVision vision;
        test::Script script = test::nothingSeen({});
        script.personSegmentation = {
            test::personMask({0, 0, 0, 0, 0, 0, 0, std::uint8_t(person ? 255 : 0)}, 4, 2)};
        vision.answerPhoto(script);
        vision.classifyCutout(gift);
        Sculptor::PhotoScan scan(vision.service, test::photo(64, 48));
        const auto made =
            Sculptor::shape(cutoutOf(low, {{0, 0.5}, {1, 0.6}}), scan, automatic, nullptr);
        // With the person the pixels past the edge must still read the mask's last row. Without
        // one the cover test passes, and the low opaque strip, 60 wide and about 8 high, is
        // refused for its size.
        EXPECT_EQ(outcome(made), person ? "people" : "size");
    }
}

TEST(ShapeScreening, StickerOfTwoColoursPassesWithoutObjectLabels) {
    const auto sticker = [](bool third) {
        return drawnGrid(60, 60, [third](double x, double y) -> Rgba {
            if (x < 5 || y < 5 || x > 55 || y > 55) return clear;
            // The third colour takes a strip 50 × 5 of the 50 × 50 sticker. That tenth of the area
            // is enough to lose the exemption.
            if (third && y > 50) return {0, 200, 0, 255};
            return x < 30 ? Rgba{250, 200, 0, 255} : Rgba{20, 20, 20, 255};
        });
    };
    for (const bool third : {false, true}) {
        ShapeVision vision;
        // This label is no object label, so the cut-out can pass only as a sticker.
        vision.classifyCutout({{"illustrations", 0.6f}});
        Sculptor::PhotoScan scan(vision.service, test::photo(64, 48));
        const auto made =
            Sculptor::shape(cutoutOf(sticker(third), whole, true), scan, automatic, nullptr);
        EXPECT_EQ(outcome(made), third ? "unsupported" : "relief");
    }
}

TEST(ShapeScreening, FailuresOfTheVisionLayer) {
    {
        ShapeVision vision;
        test::Script failed;
        failed.failure = "no models";
        vision.answerPhoto(failed);
        vision.classifyCutout(gift);
        Sculptor::PhotoScan scan(vision.service, test::photo(64, 48));
        EXPECT_EQ(outcome(Sculptor::shape(cutoutOf(fringed()), scan, automatic, nullptr)),
                  "unavailable");
        // Without evidence about the photo the routing ends before the cut-out is classified.
        EXPECT_TRUE(vision.rest->calls().empty());
    }
    {
        // The photo half keeps its default answer here, so the evidence succeeds and the failure
        // comes from the cut-out's classification.
        ShapeVision vision;
        test::Script failed;
        failed.failure = "no classifier";
        vision.answerRest(failed);
        Sculptor::PhotoScan scan(vision.service, test::photo(64, 48));
        EXPECT_EQ(outcome(Sculptor::shape(cutoutOf(fringed()), scan, automatic, nullptr)),
                  "unavailable");
    }
}

TEST(ShapeScreening, CancelledAfterTheCoverTestAndAfterTheGrid) {
    {
        // Evidence in hand, then a stop: the cut-out is never classified.
        std::stop_source stop;
        ShapeVision vision;
        vision.classifyCutout(gift);
        Sculptor::PhotoScan scan(vision.service, test::photo(64, 48), stop.get_token());
        // Asking now puts the evidence in place before the stop, so the stop and not a lack of
        // evidence ends the run.
        ASSERT_TRUE(scan.evidence());
        stop.request_stop();
        EXPECT_EQ(outcome(Sculptor::shape(cutoutOf(fringed()), scan, automatic, nullptr)),
                  "unavailable");
        EXPECT_TRUE(vision.rest->calls().empty());
    }
    {
        // Stopped while the cut-out is classified: the grid is made, then the stop is seen.
        std::stop_source stop;
        ShapeVision vision;
        vision.answerRest<vision::ScriptedService::Handler>(
            [&](const vision::Requests&, const gfx::Image&) {
                // The answer that follows is still a good classification, so "unavailable" can
                // only come from the stop.
                stop.request_stop();
                vision::Results results;
                results.classification = gift;
                return results;
            });
        Sculptor::PhotoScan scan(vision.service, test::photo(64, 48), stop.get_token());
        EXPECT_EQ(outcome(Sculptor::shape(cutoutOf(fringed()), scan, automatic, nullptr)),
                  "unavailable");
    }
}

TEST(ShapeScreening, GridOfTheWrongProportionIsSize) {
    ShapeVision vision;
    vision.classifyCutout(gift);
    Sculptor::PhotoScan scan(vision.service, test::photo(64, 48));
    // Fully opaque and labelled as an object, so nothing but its proportion of 7.5 to 1 stands
    // against it.
    const auto strip = drawnGrid(150, 20, [](double, double) -> Rgba { return {90, 90, 90, 255}; });
    EXPECT_EQ(outcome(Sculptor::shape(cutoutOf(strip), scan, automatic, nullptr)), "size");
}

}  // namespace
}  // namespace qv
