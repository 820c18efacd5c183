/*
 * Pins down the record type GardenFit apart from the models it builds: titles, valid ranges,
 * bounds, equality, JSON form and the sorting of clusters. Reading, validity and bounds are
 * separate steps: decoding accepts integers outside the valid ranges, valid() judges them
 * afterwards, and bounds() answers even for records that valid() rejects. The helper vase makes
 * porcelain records of a chosen length for several of the tests. Most rules are listed in tables,
 * whose named cases tell which rule broke.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

#include "main/keepsakes/dioramas/garden/GardenFit.h"
#include "tests/main/keepsakes/dioramas/RecordCoding.h"

namespace qv {
namespace {

using Cluster = GardenFit::Cluster;
using Tint = Cluster::Tint;
using Porcelain = GardenFit::Porcelain;
using Market = GardenFit::Market;
using Spire = GardenFit::Spire;
using TowerBlossoms = GardenFit::TowerBlossoms;
using Canal = GardenFit::Canal;
using test::rect;
// NaN compares false with every bound, so a check written as "below the minimum or above the
// maximum" would let it through. The NaN cases below require that it is rejected.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// n clusters of density 10 and pink 20 on the diagonal, with the given changes to the first.
Porcelain vase(std::size_t n, Cluster first = {.x = 20, .y = 20, .density = 10, .pink = 20},
               std::optional<double> spread = std::nullopt) {
    // The first cluster is present whatever n is, so n = 0 also gives one cluster.
    Porcelain p{.clusters = {first}, .spread = spread};
    for (std::size_t i = 1; i < n; ++i) {
        // The thirteenth cluster lands at 20 + 6 * 12 = 92, still within the valid 0 to 95, so
        // that record is rejected for its count alone.
        const auto at = std::int64_t(20 + 6 * i);
        p.clusters.push_back({.x = at, .y = at, .density = 10, .pink = 20});
    }
    return p;
}

TEST(GardenFit, TitlesByCase) {
    // A title does not depend on validity: one cluster is fewer than the three that valid() asks
    // for, yet the title is there.
    EXPECT_EQ(GardenFit(vase(1)).title(), "Porcelain blossoms");
    EXPECT_EQ(GardenFit(Market{}).title(), "Market lane");
    EXPECT_EQ(GardenFit(Spire{}).title(), "Garden spire");
    EXPECT_EQ(GardenFit(TowerBlossoms{}).title(), "Blossom tower");
    EXPECT_EQ(GardenFit(Canal{}).title(), "Blossom canal");
}

struct ValidityCase {
    const char* name;
    GardenFit fit;
    bool valid;
};

class GardenValidity : public testing::TestWithParam<ValidityCase> {};

// Many cases are neighbours on the two sides of a limit, and the limits themselves are valid: 3 to
// 12 clusters, density 1 to 64, spread 0.5 to 2.5. Other rules join two fields: a tower needs foot
// - top of at least 20, so 50 - 30 passes and 49 - 30 fails, and a canal needs near - far of at
// least 8.
TEST_P(GardenValidity, RangesByCase) {
    EXPECT_EQ(GetParam().fit.valid(), GetParam().valid);
}

// The case towerTopAtTheLimit has the largest 64-bit integer as its top. The check must not add to
// it, since top + 20 would overflow, which is undefined for signed integers, while foot - top with
// a foot of 95 stays in range. The lambda at the end turns each case's name into the test name, so
// names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Ranges, GardenValidity,
    testing::Values(
        ValidityCase{"threeClusters", vase(3), true},
        ValidityCase{"twelveClusters", vase(12), true}, ValidityCase{"twoClusters", vase(2), false},
        ValidityCase{"thirteenClusters", vase(13), false},
        ValidityCase{"clusterAtTheTopRight", vase(3, {.x = 95, .y = 0, .density = 64, .pink = 60}),
                     true},
        ValidityCase{"clusterAtTheOrigin", vase(3, {.x = 0, .y = 95, .density = 1, .pink = 0}),
                     true},
        ValidityCase{"density0", vase(3, {.x = 20, .y = 20, .density = 0, .pink = 20}), false},
        ValidityCase{"density65", vase(3, {.x = 20, .y = 20, .density = 65, .pink = 20}), false},
        ValidityCase{"pink61", vase(3, {.x = 20, .y = 20, .density = 10, .pink = 61}), false},
        ValidityCase{"pinkNegative", vase(3, {.x = 20, .y = 20, .density = 10, .pink = -1}), false},
        ValidityCase{"x96", vase(3, {.x = 96, .y = 20, .density = 10, .pink = 20}), false},
        ValidityCase{"yNegative", vase(3, {.x = 20, .y = -1, .density = 10, .pink = 20}), false},
        ValidityCase{"anyTint",
                     vase(3, {.x = 20, .y = 20, .density = 10, .pink = 20, .tint = Tint::gold}),
                     true},
        ValidityCase{"spread05", vase(3, {.x = 20, .y = 20, .density = 10, .pink = 20}, 0.5), true},
        ValidityCase{"spread25", vase(3, {.x = 20, .y = 20, .density = 10, .pink = 20}, 2.5), true},
        ValidityCase{"spread049", vase(3, {.x = 20, .y = 20, .density = 10, .pink = 20}, 0.49),
                     false},
        ValidityCase{"spread251", vase(3, {.x = 20, .y = 20, .density = 10, .pink = 20}, 2.51),
                     false},
        ValidityCase{"spreadNaN", vase(3, {.x = 20, .y = 20, .density = 10, .pink = 20}, nan),
                     false},
        ValidityCase{"marketHighEnds", Market{.eave = 34, .opening = 70}, true},
        ValidityCase{"marketLowEnds", Market{.eave = 8, .opening = 12, .drop = 0.1}, true},
        ValidityCase{"marketOpening71", Market{.eave = 34, .opening = 71}, false},
        ValidityCase{"marketEave7", Market{.eave = 7, .opening = 20}, false},
        ValidityCase{"marketDrop06", Market{.eave = 10, .opening = 20, .drop = 0.6}, true},
        ValidityCase{"marketDrop009", Market{.eave = 10, .opening = 20, .drop = 0.09}, false},
        ValidityCase{"marketDropNaN", Market{.eave = 10, .opening = 20, .drop = nan}, false},
        ValidityCase{"spireLowEnds", Spire{.column = 12, .top = 1, .length = 14, .taper = 0.04},
                     true},
        ValidityCase{"spireHighEnds", Spire{.column = 83, .top = 32, .length = 48, .taper = 0.12},
                     true},
        ValidityCase{"spireColumn84", Spire{.column = 84, .top = 10, .length = 20}, false},
        ValidityCase{"spireTop0", Spire{.column = 40, .top = 0, .length = 20}, false},
        ValidityCase{"spireLength49", Spire{.column = 40, .top = 10, .length = 49}, false},
        ValidityCase{"spireTaper013", Spire{.column = 40, .top = 10, .length = 20, .taper = 0.13},
                     false},
        ValidityCase{"tower", TowerBlossoms{.column = 40, .top = 30, .foot = 50}, true},
        ValidityCase{"towerFoot49", TowerBlossoms{.column = 40, .top = 30, .foot = 49}, false},
        ValidityCase{"towerFoot95", TowerBlossoms{.column = 40, .top = 70, .foot = 95}, true},
        ValidityCase{"towerFoot96", TowerBlossoms{.column = 40, .top = 30, .foot = 96}, false},
        ValidityCase{"towerTop23", TowerBlossoms{.column = 40, .top = 23, .foot = 50}, false},
        ValidityCase{"towerColumn11", TowerBlossoms{.column = 11, .top = 30, .foot = 50}, false},
        ValidityCase{"towerTopAtTheLimit",
                     TowerBlossoms{
                         .column = 40, .top = std::numeric_limits<std::int64_t>::max(), .foot = 95},
                     false},
        ValidityCase{"canal", Canal{.far = 60, .near = 68, .width = 24}, true},
        ValidityCase{"canalNear67", Canal{.far = 60, .near = 67, .width = 24}, false},
        ValidityCase{"canalHighEnds", Canal{.far = 72, .near = 95, .width = 80}, true},
        ValidityCase{"canalFar47", Canal{.far = 47, .near = 60, .width = 30}, false},
        ValidityCase{"canalWidth81", Canal{.far = 60, .near = 70, .width = 81}, false}),
    [](const auto& info) { return info.param.name; });

TEST(GardenFit, BoundsAreComputedFromTheCase) {
    struct Case {
        const char* name;
        GardenFit fit;
        geo::Rect bounds;
    };
    // Bounds are fractions of 96. Canal and tower spans count both end rows: 48 to 95 is 95 - 48 +
    // 1 = 48 rows, a height of 0.5, and 24 to 71 likewise. A tower or spire column is the middle
    // of a width of 24, so column 60 begins at (60 - 12) / 96 = 0.5. A cluster reaches 4 to each
    // side, so x = 10 covers 6 to 14.
    const std::vector<Case> cases = {
        {"spire", Spire{.column = 12, .top = 1, .length = 48}, rect(0, 1.0 / 96, 0.25, 61.0 / 96)},
        {"canal", Canal{.far = 48, .near = 95, .width = 30}, rect(0, 0.5, 1, 0.5)},
        {"market", Market{.eave = 24, .opening = 30}, rect(0, 0.25, 1, 0.25)},
        {"tower", TowerBlossoms{.column = 60, .top = 24, .foot = 71}, rect(0.5, 0.25, 0.25, 0.5)},
        {"one cluster", Porcelain{.clusters = {{.x = 10, .y = 20, .density = 1}}},
         rect(6.0 / 96, 16.0 / 96, 8.0 / 96, 8.0 / 96)},
        // The union starts from the null rectangle, not from the origin.
        {"two clusters", Porcelain{.clusters = {{.x = 52, .y = 20}, {.x = 76, .y = 44}}},
         rect(0.5, 16.0 / 96, 32.0 / 96, 32.0 / 96)},
        // Near the edge the bounds pass the unit square, for the wrapper to reject.
        {"at the corner", Porcelain{.clusters = {{.x = 95, .y = 0}}},
         rect(91.0 / 96, -4.0 / 96, 8.0 / 96, 8.0 / 96)},
    };
    for (const Case& c : cases) {
        const geo::Rect b = c.fit.bounds();
        EXPECT_DOUBLE_EQ(b.origin.x, c.bounds.origin.x) << c.name;
        EXPECT_DOUBLE_EQ(b.origin.y, c.bounds.origin.y) << c.name;
        EXPECT_DOUBLE_EQ(b.size.width, c.bounds.size.width) << c.name;
        EXPECT_DOUBLE_EQ(b.size.height, c.bounds.size.height) << c.name;
    }
    EXPECT_TRUE(GardenFit(Porcelain{}).bounds().isNull());
    // Integers from a file at the ends of their range give far-off bounds, not an overflow.
    constexpr auto low = std::numeric_limits<std::int64_t>::min();
    constexpr auto high = std::numeric_limits<std::int64_t>::max();
    // The difference near - far is about 1.8e19 here, beyond the 64-bit range, so it has to be
    // taken in floating point. Divided by 96 it is about 1.9e17, well above the 1e15 tested.
    EXPECT_GT(GardenFit(Canal{.far = low, .near = high}).bounds().height(), 1e15);
    EXPECT_LT(GardenFit(Spire{.column = low, .length = high}).bounds().minX(), -1e15);
    EXPECT_GT(GardenFit(TowerBlossoms{.top = low, .foot = high}).bounds().height(), 1e15);
}

TEST(GardenFit, EqualityComparesCaseAndPayload) {
    EXPECT_EQ(GardenFit(vase(3)), GardenFit(vase(3)));
    EXPECT_NE(GardenFit(vase(3)), GardenFit(vase(4)));
    // The numbers agree in order here, 20, 10 and 20, so only the case can make the two records
    // differ.
    EXPECT_NE(GardenFit(Spire{.column = 20, .top = 10, .length = 20}),
              GardenFit(TowerBlossoms{.column = 20, .top = 10, .foot = 20}));
    EXPECT_NE(GardenFit(Market{.eave = 10, .opening = 20}),
              GardenFit(Market{.eave = 10, .opening = 20, .drop = 0.2}));
    const Cluster plain{.x = 20, .y = 20, .density = 10, .pink = 20};
    Cluster tinted = plain;
    tinted.tint = Tint::ivory;
    EXPECT_NE(GardenFit(vase(3, plain)), GardenFit(vase(3, tinted)));
    const GardenFit withNaN = Spire{.column = 20, .top = 10, .length = 20, .taper = nan};
    // Doubles are compared by value, so a NaN makes a record unequal even to itself. A shortcut
    // that calls two references to one object equal would break this.
    EXPECT_NE(withNaN, withNaN);
}

TEST(GardenFit, WritesOneCaseMemberWithItsPayloadInOrder) {
    const Cluster rose{.x = 12, .y = 28, .density = 9, .pink = 0, .tint = Tint::rose};
    const Cluster pink{.x = 4, .y = 4, .density = 3, .pink = 40};
    struct Case {
        GardenFit fit;
        const char* json;
    };
    // An optional without a value leaves its key out instead of writing null, as the second
    // porcelain and the second spire show. The clusters stand under _0, ahead of spread, and a
    // tint is written as its number. Two clusters and a taper of 0.5 are outside the valid ranges,
    // so writing does not ask valid() either.
    const Case cases[] = {
        {Porcelain{.clusters = {rose, pink}, .spread = 1.5},
         R"({"porcelain":{"_0":[{"x":12,"y":28,"density":9,"pink":0,"tint":16675730},)"
         R"({"x":4,"y":4,"density":3,"pink":40}],"spread":1.5}})"},
        {Porcelain{.clusters = {pink}},
         R"({"porcelain":{"_0":[{"x":4,"y":4,"density":3,"pink":40}]}})"},
        {Market{.eave = 10, .opening = 20}, R"({"market":{"eave":10,"opening":20}})"},
        {Market{.eave = 10, .opening = 20, .drop = 0.25},
         R"({"market":{"eave":10,"opening":20,"drop":0.25}})"},
        {Spire{.column = 40, .top = 5, .length = 30, .taper = 0.5},
         R"({"spire":{"column":40,"top":5,"length":30,"taper":0.5}})"},
        {Spire{.column = 40, .top = 5, .length = 30},
         R"({"spire":{"column":40,"top":5,"length":30}})"},
        {TowerBlossoms{.column = 40, .top = 30, .foot = 50},
         R"({"towerBlossoms":{"column":40,"top":30,"foot":50}})"},
        {Canal{.far = 60, .near = 68, .width = 24}, R"({"canal":{"far":60,"near":68,"width":24}})"},
    };
    for (const Case& c : cases) {
        // The text is compared as it stands, which makes the order of members and the lack of
        // spaces part of the expectation.
        EXPECT_EQ(json::encode(c.fit), c.json);
        EXPECT_EQ(json::decode<GardenFit>(c.json), c.fit) << c.json;
        test::expectRoundTrip(c.fit);
    }
}

TEST(GardenFit, ReadsWithoutTestingValidityIgnoringOtherMembers) {
    // The member note is passed over because it names no case; only known case names count towards
    // the one that must be present.
    const auto market =
        json::decode<GardenFit>(R"({"market": {"eave": 10, "opening": 20}, "note": 1})");
    EXPECT_EQ(market, GardenFit(Market{.eave = 10, .opening = 20}));
    const auto nullDrop =
        json::decode<GardenFit>(R"({"market": {"eave": 10, "opening": 20, "drop": null}})");
    EXPECT_EQ(nullDrop, GardenFit(Market{.eave = 10, .opening = 20}));
    // Unknown members are also ignored further down, here other beside _0 and extra inside the
    // cluster, and a null tint reads as none. The x of 500 is kept as written and left for valid()
    // to reject.
    const auto odd = json::decode<GardenFit>(
        R"({"porcelain": {"_0": [{"x": 500, "y": 1, "density": 1, "pink": 1, "tint": null,
                                  "extra": true}], "other": 2}})");
    EXPECT_EQ(odd, GardenFit(Porcelain{.clusters = {{.x = 500, .y = 1, .density = 1, .pink = 1}}}));
    EXPECT_FALSE(odd.valid());
    // A tint is read from its number alone. The hexadecimal and decimal spellings are both plain
    // int, and to_string writes either in decimal, as JSON has no hexadecimal numbers.
    for (const auto& [tint, raw] :
         {std::pair{Tint::ivory, 16774110}, std::pair{Tint::violet, 0xB0409A},
          std::pair{Tint::crimson, 0xE43146}, std::pair{Tint::gold, 0xFFC633},
          std::pair{Tint::rose, 16675730}}) {
        const auto read = json::decode<GardenFit>(
            R"({"porcelain": {"_0": [{"x": 1, "y": 1, "density": 1, "pink": 1, "tint": )" +
            std::to_string(raw) + "}]}}");
        EXPECT_EQ(read.as<Porcelain>()->clusters[0].tint, tint) << raw;
    }
}

class GardenDecodingFailure : public testing::TestWithParam<test::Failure> {};

// The expected path tells where reading stopped, with object members joined by dots and array
// positions in brackets, as in porcelain._0[0].pink. It is empty when the outermost value itself
// is at fault.
TEST_P(GardenDecodingFailure, NamesTheMember) {
    test::expectFailure<GardenFit>(GetParam());
}

constexpr auto mismatch = json::Error::Kind::typeMismatch;
// One message covers too few and too many cases. Case names are matched by exact spelling, so
// Market with a capital counts as no case.
constexpr const char* oneKey = "Invalid number of keys found, expected one.";

// A missing required member gives keyNotFound, and a value of the wrong JSON type gives
// typeMismatch. A number that the field cannot take gives dataCorrupted: 24.5 for an integer, or
// 16774111, one above the number for ivory. A second case counts even when its value is null,
// unlike a null drop, which reads as absent.
INSTANTIATE_TEST_SUITE_P(
    Members, GardenDecodingFailure,
    testing::Values(
        test::Failure{"noCase", R"({})", mismatch, "", oneKey},
        test::Failure{"noKnownCase", R"({"Market": {"eave": 1, "opening": 2}})", mismatch, "",
                      oneKey},
        test::Failure{"twoCases",
                      R"({"market": {"eave": 10, "opening": 20},
                          "canal": {"far": 60, "near": 68, "width": 24}})",
                      mismatch, "", oneKey},
        test::Failure{"aNullSecondCase",
                      R"({"market": {"eave": 10, "opening": 20}, "spire": null})", mismatch, "",
                      oneKey},
        test::Failure{"notAnObject", R"([{"market": {}}])", mismatch, ""},
        test::Failure{"payloadNotAnObject", R"({"canal": [60, 68, 24]})", mismatch, "canal"},
        test::Failure{"noOpening", R"({"market": {"eave": 10}})", json::Error::Kind::keyNotFound,
                      "market.opening"},
        test::Failure{"widthFractional", R"({"canal": {"far": 60, "near": 68, "width": 24.5}})",
                      json::Error::Kind::dataCorrupted, "canal.width"},
        test::Failure{"taperText",
                      R"({"spire": {"column": 40, "top": 5, "length": 30, "taper": "0.1"}})",
                      mismatch, "spire.taper"},
        test::Failure{"noClusters", R"({"porcelain": {"spread": 1}})",
                      json::Error::Kind::keyNotFound, "porcelain._0"},
        test::Failure{"clusterWithoutPink",
                      R"({"porcelain": {"_0": [{"x": 1, "y": 1, "density": 1}]}})",
                      json::Error::Kind::keyNotFound, "porcelain._0[0].pink"},
        test::Failure{"tintNoColourOfTheFive",
                      R"({"porcelain": {"_0": [{"x": 1, "y": 1, "density": 1, "pink": 1,
                                                "tint": 16774111}]}})",
                      json::Error::Kind::dataCorrupted, "porcelain._0[0].tint"},
        test::Failure{"tintByName",
                      R"({"porcelain": {"_0": [{"x": 1, "y": 1, "density": 1, "pink": 1,
                                                "tint": "rose"}]}})",
                      mismatch, "porcelain._0[0].tint"}),
    [](const auto& info) { return info.param.name; });

TEST(GardenFit, ClusterOrderPutsTintsFirstThenDensity) {
    std::vector<Cluster> clusters = {
        {.x = 1, .density = 5},
        {.x = 2, .density = 9},
        {.x = 3, .density = 2, .tint = Tint::gold},
    };
    // The tinted cluster goes first in spite of its density of 2; the others follow by falling
    // density, 9 before 5.
    GardenFit::sortClusters(clusters);
    std::vector<std::int64_t> order;
    for (const Cluster& c : clusters) order.push_back(c.x);
    EXPECT_EQ(order, (std::vector<std::int64_t>{3, 2, 1}));

    // Clusters alike in both keys keep their order, whatever their other fields.
    clusters = {
        {.x = 1, .density = 4, .tint = Tint::rose},   {.x = 2, .density = 7},
        {.x = 3, .density = 4, .tint = Tint::ivory},  {.x = 4, .density = 7},
        {.x = 5, .density = 9, .tint = Tint::violet},
    };
    // The tinted clusters 5, 1 and 3 come out first with densities 9, 4 and 4, then the untinted 2
    // and 4 with 7 each. Which tint it is plays no part, so 1 and 3 tie, and keeping their order
    // needs a stable sort.
    GardenFit::sortClusters(clusters);
    order.clear();
    for (const Cluster& c : clusters) order.push_back(c.x);
    EXPECT_EQ(order, (std::vector<std::int64_t>{5, 1, 3, 2, 4}));
    // An element must not precede itself: the standard sorting algorithms require a strict
    // ordering, and a comparison that is true for equal elements makes their behaviour undefined.
    EXPECT_FALSE(GardenFit::precedes(clusters[1], clusters[1]));
}

}  // namespace
}  // namespace qv
