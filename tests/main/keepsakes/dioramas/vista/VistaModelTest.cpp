/*
 * Builds vista records, turns each into a scene node tree and measures the tree: child counts and
 * order, sizes, colours, finishes, turns and positions. Fields supplies a valid record, so a test
 * states only what differs, and fit() and model() carry it to the tree under test. Many checks
 * address children by fixed index, so the order in which a model appends its parts is part of what
 * is pinned; adding or moving a part shifts every later index. Where order is not the point, parts
 * are found by size, shape or colour through the shared helpers. Count assertions come before
 * indexed access, so a wrong count stops the test before a bad index is used.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"
#include "main/keepsakes/dioramas/vista/VistaFit.h"
#include "tests/main/keepsakes/dioramas/RecordCoding.h"
#include "tests/main/keepsakes/dioramas/vista/DioramaSupport.h"

namespace qv {
namespace {

using Kind = VistaFit::Kind;
using Boats = std::vector<geo::Point>;
using Profile = std::vector<std::int64_t>;
using test::boxOf;
using test::colorOf;
using test::finishOf;
using test::materialOf;
using test::primitive;
using test::PrintTo;
constexpr double pi = std::numbers::pi;
// A mid-range profile: eight equal bands of 40, which gives every tree, hill or house built from
// it the same contribution from the profile.
const Profile eight(8, 40);

// A record's fields with valid defaults (a walkway), so that a table row names only what it
// changes.
struct Fields {
    Kind kind = Kind::path;
    // The four numbers are x, y, width and height; the width and height are what the pavilion,
    // daybed and pole tests vary.
    geo::Rect bounds = test::rect(0.1, 0.2, 0.5, 0.5);
    // The same value turns up later as an expected colour, for instance of the daybed's cushion,
    // so changing this default changes those expectations too.
    std::int64_t paint = 0x3C94AE;
    Profile profile = {};
    std::optional<Boats> boats = std::nullopt;

    // Each call builds a new record, so a test may alter a field and call again without a stale
    // result.
    VistaFit fit() const { return {kind, bounds, paint, profile, boats}; }
    std::shared_ptr<scene::Node> model() const { return fit().model(); }
};

// The smallest valid record of each kind. Profiled kinds get eight bands, the harbor also gets two
// boats and full-width bounds, and the rest keep the defaults. The switch has no default label, so
// a compiler that warns about unhandled enumerators can point at a newly added kind.
Fields ofKind(Kind kind) {
    switch (kind) {
        case Kind::deck:
        case Kind::pond:
        case Kind::reflectingPool:
            return {.kind = kind, .profile = eight};
        case Kind::harbor:
            return {.kind = kind,
                    .bounds = test::rect(0, 0.2, 1, 0.5),
                    .profile = eight,
                    .boats = Boats{{0.3, 0.4}, {0.6, 0.6}}};
        case Kind::path:
        case Kind::overlook:
        case Kind::suncatcher:
            break;
    }
    return {.kind = kind};
}

// Hands back a reference, not a copy, so the caller has to keep the root alive while using it; the
// tests do this by holding the root in a local.
const std::vector<std::shared_ptr<scene::Node>>& children(const std::shared_ptr<scene::Node>& n) {
    return n->childNodes();
}

const Kind allKinds[] = {Kind::deck,   Kind::path,       Kind::overlook,      Kind::pond,
                         Kind::harbor, Kind::suncatcher, Kind::reflectingPool};

// --- The frame ---

TEST(VistaModel, InvalidRecordsGiveAnEmptyUnnamedNode) {
    for (Kind kind : allKinds) {
        Fields narrow = ofKind(kind);
        // A width of 0.03 is just under the 0.04 that the lookout and suncatcher tests use as
        // their narrowest valid bounds.
        narrow.bounds = test::rect(0.1, 0.1, 0.03, 0.5);
        Fields shortProfile = ofKind(kind);
        // Seven entries fit neither the kinds built here with eight bands nor those built with an
        // empty profile, so one value serves for all kinds.
        shortProfile.profile = Profile(7, 0);
        for (const Fields& f : {narrow, shortProfile}) {
            const auto node = f.model();
            // The title is streamed in only to tell which kind failed, since the loop gives no
            // other hint.
            EXPECT_FALSE(node->name().has_value()) << f.fit().title();
            EXPECT_TRUE(node->childNodes().empty());
            EXPECT_FALSE(node->geometry());
        }
    }
}

// The name becomes the suffix of the generated test. PrintToStringParamName prints the whole case,
// and the using-declaration of PrintTo in this namespace lets argument-dependent lookup find a
// printer for structs declared here. Names must be unique within a suite and hold only letters,
// digits and underscores, or gtest rejects them.
struct FrameCase {
    const char* name;
    Kind kind;
    const char* title;
    double slab;
    // An empty value means that the kind must have no plate at all, not that its colour is left
    // unchecked.
    std::optional<std::int64_t> plate;  // its colour
};

class VistaFrame : public testing::TestWithParam<FrameCase> {};

TEST_P(VistaFrame, NamesTheRootOverTheBaseSlabAndPlate) {
    const FrameCase& c = GetParam();
    const auto root = ofKind(c.kind).model();
    EXPECT_EQ(root->name(), c.title);
    // The base slab has to be the first child; at() throws on an empty tree, so a rejected record
    // fails the test instead of reading past the end.
    const auto& slab = *children(root).at(0);
    EXPECT_EQ(boxOf(slab)->length, c.slab);
    EXPECT_EQ(boxOf(slab)->width, 1.0);
    EXPECT_EQ(slab.position(), (geo::Vec3d{0, 0.033, 0}));
    EXPECT_EQ(colorOf(slab), 0x825333);
    // The search goes by size, 0.01 shorter than the slab (1.01 for the walkway, 0.73 for the
    // others), so that it can also prove a plate's absence, which an index could not.
    const auto plates = test::boxes(root, 0.99, 0.034, c.slab - 0.01);
    if (!c.plate) {
        EXPECT_TRUE(plates.empty());
        return;
    }
    ASSERT_EQ(plates.size(), 1u);
    // Compares pointers: the plate found by size must be the very node that follows the slab,
    // which the later fixed indexes count on.
    EXPECT_EQ(plates[0], children(root)[1]);
    EXPECT_EQ(boxOf(*plates[0])->height, 0.034);
    // Half of the 0.034 height below 0.083 is 0.066, twice the slab's centre height of 0.033, so
    // the plate rests on a slab that stands on y = 0.
    EXPECT_EQ(plates[0]->position(), (geo::Vec3d{0, 0.083, 0}));
    EXPECT_EQ(colorOf(*plates[0]), *c.plate);
}

// The deck has no row because its tree is compared as a whole with the street terrace instead.
INSTANTIATE_TEST_SUITE_P(
    Kinds, VistaFrame,
    testing::Values(
        FrameCase{"walkway", Kind::path, "Bamboo walkway", 1.02, 0xD7AE73},
        FrameCase{"lookout", Kind::overlook, "Hilltop lookout", 0.74, 0xD7AE73},
        // The pond's plate is its water.
        FrameCase{"pond", Kind::pond, "Pond and boathouses", 0.74, 0x3C94AE},
        FrameCase{"harbor", Kind::harbor, "Lakeside harbor", 0.74, std::nullopt},
        FrameCase{"suncatcher", Kind::suncatcher, "Veranda suncatcher", 0.74, std::nullopt},
        FrameCase{"pool", Kind::reflectingPool, "Forest reflecting pool", 0.74, std::nullopt}),
    testing::PrintToStringParamName());

// The same tree: node by node the same geometry kind, size, colour and transform.
void expectSameTree(const std::shared_ptr<scene::Node>& a, const std::shared_ptr<scene::Node>& b) {
    // Both listings must come in the same order, since nodes are paired by index. A failed ASSERT
    // in this helper returns from the helper only; the calling test runs on, though it is still
    // marked as failed.
    auto left = a->hierarchy(), right = b->hierarchy();
    ASSERT_EQ(left.size(), right.size());
    // Starting at 1 leaves the first node of each listing out of the comparison.
    for (std::size_t i = 1; i < left.size(); ++i) {
        const scene::Node &x = *left[i], &y = *right[i];
        // Fatal, because the lines below dereference both geometries once the left one is known to
        // exist.
        ASSERT_EQ(x.geometry() != nullptr, y.geometry() != nullptr) << i;
        EXPECT_EQ(x.position(), y.position()) << i;
        EXPECT_EQ(x.scale(), y.scale()) << i;
        EXPECT_EQ(x.opacity(), y.opacity()) << i;
        if (!x.geometry()) continue;
        EXPECT_EQ(x.geometry()->kind(), y.geometry()->kind()) << i;
        EXPECT_EQ(x.geometry()->bounds(), y.geometry()->bounds()) << i;
        EXPECT_EQ(colorOf(x), colorOf(y)) << i;
    }
}

TEST(VistaDeck, IsTheStreetTerraceWithTheBoundsHeightAsRise) {
    const Fields fields{.kind = Kind::deck,
                        .bounds = test::rect(0.1, 0.3, 0.6, 0.5),
                        .paint = 0x215877,
                        .profile = {0, 10, 20, 30, 40, 50, 60, 80}};
    const auto root = fields.model();
    EXPECT_EQ(root->name(), "Harbor observation deck");
    using Structure = StreetscapeFit::Structure;
    // The final 0.5 repeats the height of the bounds above; the two must change together, or the
    // trees stop matching.
    const StreetscapeFit street(Structure::terrace, fields.bounds, fields.paint, fields.profile,
                                std::nullopt, 0.5);
    expectSameTree(root, street.model());
    // Without the rise the blocks would keep their unscaled heights.
    const auto plain =
        StreetscapeFit(Structure::terrace, fields.bounds, fields.paint, fields.profile).model();
    // Guards the comparison above against passing for the wrong reason: if both models ignored the
    // rise, they would still be equal to each other. at(0) throws when no block of this size
    // exists.
    EXPECT_NE(test::boxes(root, 0.14, 0.18).at(0)->position(),
              test::boxes(plain, 0.14, 0.18).at(0)->position());
}

// Every part of a frame model is maple; the glass and brass parts are the ones the harbor,
// suncatcher and pool give their own models.
struct FinishCase {
    const char* name;
    Fields fields;
    // The maps are compared whole, so a finish that is missing here must not occur in the model
    // even once.
    std::map<Finish::Kind, int> census;
};

class VistaFinishes : public testing::TestWithParam<FinishCase> {};

TEST_P(VistaFinishes, MapleUnlessTheKindsOwnModelsSayOtherwise) {
    std::map<Finish::Kind, int> census;
    for (const auto& part : test::parts(GetParam().fields.model())) {
        const auto finish = finishOf(materialOf(*part));
        // A material that matches no known finish stops the test and prints the part's colour in
        // hex, the quickest way to find the part.
        ASSERT_TRUE(finish) << std::hex << colorOf(*part);
        // The entry starts at zero on first use, so the census holds only finishes that were
        // really met.
        ++census[finish->kind()];
        EXPECT_TRUE(materialOf(*part).isDoubleSided);
    }
    EXPECT_EQ(census, GetParam().census);
}

constexpr auto maple = Finish::Kind::maple, glass = Finish::Kind::glass,
               brass = Finish::Kind::brass;

// The sums follow the build order and can be checked against child counts elsewhere. The walkway
// has per side nine poles with five rings each, five posts and two rails: 2 + 9 + 2 * 61 = 133.
// The pond's sum is its 54 children and the lookout's its 15. The suncatcher's 96 maple parts plus
// one node holding the glass make 97. In the harbor each plain rowing boat counts three parts, a
// post and a rope, while the red one counts six and has no mooring.
INSTANTIATE_TEST_SUITE_P(
    Kinds, VistaFinishes,
    testing::Values(
        FinishCase{"walkway", ofKind(Kind::path), {{maple, 2 + 9 + 2 * (9 * 6 + 5 + 2)}}},
        FinishCase{"lookout", ofKind(Kind::overlook), {{maple, 2 + 3 + 2 + 2 * 4}}},
        FinishCase{"pond", ofKind(Kind::pond), {{maple, 3 + 4 * 10 + 5 + 1 + 5}}},
        // The water model's 28 parts; the big boat's 2 trim bands, 9 collars and 3 caps.
        FinishCase{"harborTwoBoats",
                   ofKind(Kind::harbor),
                   {{glass, 28}, {brass, 14}, {maple, 1 + 32 + 2 + 101 + 2 * 5}}},
        // The red boat's lantern cap has the big boat's brass colour and stays maple.
        FinishCase{"harborRedBoat",
                   {.kind = Kind::harbor,
                    .bounds = test::rect(0, 0.2, 1, 0.5),
                    .profile = eight,
                    .boats = Boats{{0.3, 0.4}, {0.6, 0.6}, {0.5, 0.5}}},
                   {{glass, 28}, {brass, 14}, {maple, 1 + 32 + 2 + 101 + 2 * 5 + 6}}},
        // Beads, crystal, rainbow spots and glint.
        FinishCase{"suncatcher",
                   ofKind(Kind::suncatcher),
                   {{glass, 6 + 1 + 5 + 1}, {maple, 1 + 45 + 3 + 6 + 9 + 1 + 30 + 1}}},
        // Ripple rings and water; three broad trees of 9 parts and five slender of 13.
        FinishCase{"pool",
                   ofKind(Kind::reflectingPool),
                   {{glass, 4}, {maple, 1 + 3 + 3 + 1 + 3 * 9 + 5 * 13}}}),
    testing::PrintToStringParamName());

TEST(VistaModel, OnlyThePoolsWaterIsTransparentAndOnlyNamedPartsGlow) {
    // Colour of the glow against the number of parts that have it. An empty map demands that
    // nothing glows. The deck is not listed, its parts being checked against the terrace.
    const std::map<Kind, std::map<std::int64_t, int>> glowing = {
        {Kind::path, {}},
        {Kind::overlook, {}},
        {Kind::pond, {}},
        {Kind::harbor, {{0x592803, 36}}},  // the cabin windows
        {Kind::suncatcher, {{0x48392E, 5}, {0x999999, 1}}},
        {Kind::reflectingPool, {}},
    };
    for (const auto& [kind, census] : glowing) {
        const auto root = ofKind(kind).model();
        SCOPED_TRACE(*root->name());
        EXPECT_EQ(test::glowCensus(root), census);
        int seeThrough = 0;
        for (const auto& part : test::parts(root)) {
            const double t = materialOf(*part).transparency;
            // A transparency of 1 counts as opaque here, so smaller values are the see-through
            // ones.
            if (t == 1) continue;
            ++seeThrough;
            EXPECT_EQ(t, 0.43);
            EXPECT_EQ(colorOf(*part), 0x72AEBF);
        }
        // Counting makes the check work both ways: the pool must have exactly one such part, so
        // losing its transparency fails just as a second one would.
        EXPECT_EQ(seeThrough, kind == Kind::reflectingPool ? 1 : 0);
    }
}

// --- Pond ---

struct PondCase {
    const char* name;
    Profile profile;
    // One height for each house, from left to right. The rows fit 0.31 minus 0.002 times the mean
    // of bands 2i and 2i + 1: in the mixed row 0 and 80 average 40 and give 0.23, while 10 and 20
    // average 15 and give 0.28.
    std::vector<double> heights;
};

class PondHouses : public testing::TestWithParam<PondCase> {};

TEST_P(PondHouses, EachReadsAPairOfBands) {
    const auto root = Fields{.kind = Kind::pond, .profile = GetParam().profile}.model();
    const auto& c = children(root);
    // Three leading parts, four houses of ten parts, then eleven more. The indexes below lean on
    // this, so the count is fatal.
    ASSERT_EQ(c.size(), 54u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // The four centres are -0.363, -0.121, 0.121 and 0.363, symmetric about the middle. The
        // position is later compared exactly, so rearranging this arithmetic could break the test
        // by a rounding step.
        const double H = GetParam().heights[i], x = 0.242 * double(i) - 0.363;
        const auto& body = *c[3 + 10 * i];
        EXPECT_NEAR(boxOf(body)->height, H, 1e-12);
        // The body stands on 0.157 whatever its height: with 0.23 its centre is at 0.272.
        EXPECT_NEAR(body.position().y, 0.157 + H / 2, 1e-12);
        EXPECT_EQ(body.position().x, x);
        EXPECT_EQ(colorOf(body), i % 2 == 0 ? 0xC77C43 : 0xF4DBB8);
        const auto& gable = *c[4 + 10 * i];
        ASSERT_TRUE(primitive<scene::Shape>(gable));
        // The outline is drawn in its own xy plane, so a quarter turn about y makes it face along
        // x.
        EXPECT_EQ(gable.eulerAngles(), (geo::Vec3d{0, pi / 2, 0}));
        EXPECT_EQ(colorOf(gable), colorOf(body));
        // The ridge: the triangle's apex on top of the body.
        const auto ridge = gable.convertPosition({0, 0.07, 0}, root.get());
        EXPECT_NEAR(ridge.y, 0.157 + H + 0.07, 1e-12);
        for (std::size_t side = 0; side < 2; ++side) {
            const double s = side == 0 ? -1 : 1;
            // After body and gable come two roof sides of four parts each, so for the first house
            // the roofs are children 5 and 9 and the strips 6 and 10.
            const auto& roof = *c[5 + 10 * i + 4 * side];
            EXPECT_NEAR(roof.position().y, H + 0.19, 1e-12);
            // The sign follows the side, so the two roof halves slope away from a common ridge.
            EXPECT_EQ(roof.eulerAngles(), (geo::Vec3d{0.52 * s, 0, 0}));
            const auto& strip = *boxOf(*c[6 + 10 * i + 4 * side]);
            EXPECT_NEAR(strip.height, 0.42 * H, 1e-12);
            // The radius is capped at 0.006. For the heights listed below the cap decides: even
            // the lowest house, 0.15, would otherwise get 0.00945.
            EXPECT_NEAR(strip.chamferRadius, std::min(0.063 * H, 0.006), 1e-15);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, PondHouses,
    testing::Values(PondCase{"zeros", Profile(8, 0), {0.31, 0.31, 0.31, 0.31}},
                    PondCase{"eighties", Profile(8, 80), {0.15, 0.15, 0.15, 0.15}},
                    PondCase{"mixed", {0, 80, 0, 0, 80, 80, 10, 20}, {0.23, 0.31, 0.15, 0.28}}),
    testing::PrintToStringParamName());

// --- Walkway ---

struct WalkwayCase {
    const char* name;
    double height;  // of the bounds
};

class WalkwayPoles : public testing::TestWithParam<WalkwayCase> {};

TEST_P(WalkwayPoles, FollowTheBoundsHeightAndLeanInWithTheirRings) {
    const double height = GetParam().height;
    const auto root = Fields{.bounds = test::rect(0.1, 0, 0.5, height)}.model();
    // Poles are recognised by their radius alone, so no other cylinder in the model may share
    // 0.038. The search order matters too: the nine at negative x are expected first, then the
    // nine at positive x.
    const auto poles = test::nodesWhere(root, [](const scene::Node& n) {
        const auto* c = primitive<scene::Cylinder>(n);
        return c && c->radius == 0.038;
    });
    ASSERT_EQ(poles.size(), 18u);
    // Seeds outside the range of possible heights, so the first pole replaces both.
    double low = 10, high = 0;
    for (std::size_t i = 0; i < 18; ++i) {
        const auto& pole = *poles[i];
        const int B = int(i % 9);
        const double s = i < 9 ? -1 : 1;
        const double h = primitive<scene::Cylinder>(pole)->height;
        // The factor (7 * i) % 5 runs 0, 2, 4, 1, 3, 0, 2, 4, 1 along a side, which makes
        // neighbours differ without randomness. With bounds 0.5 high the third pole is 0.68 +
        // 0.245 + 0.276 = 1.201.
        EXPECT_NEAR(h, 0.68 + 0.49 * height + 0.069 * ((7 * B) % 5), 1e-12);
        low = std::min(low, h);
        high = std::max(high, h);
        // Odd poles stand nearer to the walk than even ones, so each side is a zigzag.
        EXPECT_EQ(pole.position().x, (B % 2 == 0 ? 0.42 : 0.328) * s);
        EXPECT_NEAR(pole.position().z, 0.109 * (B - 4), 1e-12);
        EXPECT_EQ(colorOf(pole), B % 3 == 0 ? 0x719352 : 0x3C94AE);
        // The top leans towards the walk.
        EXPECT_EQ(pole.eulerAngles(), (geo::Vec3d{0, 0, 0.035 * (B % 3) * s}));
        // Every third pole is upright, and its top lies no nearer to the middle than its centre,
        // so the strict comparison would fail for it.
        if (B % 3 != 0) {
            EXPECT_LT(std::abs(pole.convertPosition({0, h / 2, 0}, root.get()).x),
                      std::abs(pole.position().x));
        }
        ASSERT_EQ(pole.childNodes().size(), 5u);
        // The rings are children of the pole, so these heights are in its own space and the rings
        // lean with it. They sit at -2, -1, 0, 1 and 2 fifths of the height, which leaves both
        // ends free.
        for (int k = -2; k <= 2; ++k) {
            EXPECT_NEAR(pole.childNodes()[std::size_t(k + 2)]->position().y, k * h / 5, 1e-12);
        }
    }
    // The extremes are reached because the factor above takes both 0 and 4 within nine poles; 4 *
    // 0.069 is 0.276.
    EXPECT_NEAR(low, 0.68 + 0.49 * height, 1e-12);
    EXPECT_NEAR(high, 0.68 + 0.49 * height + 0.276, 1e-12);
    // Five posts and two rails a side.
    EXPECT_EQ(test::boxes(root, 0.038, 0.232, 0.038).size(), 10u);
    EXPECT_EQ(test::boxes(root, 0.031, 0.934).size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Heights, WalkwayPoles,
                         testing::Values(WalkwayCase{"lowest", 0.04}, WalkwayCase{"half", 0.5},
                                         WalkwayCase{"full", 1.0}),
                         testing::PrintToStringParamName());

// --- Lookout ---

TEST(Lookout, ThePavilionFollowsTheBoundsWidthUpTo085) {
    // Bounds width and expected pavilion width. The pairs fit the smaller of width + 0.48 and
    // 0.85: 0.2 gives 0.68, 0.37 just reaches the limit, and 1 stays at it.
    const std::pair<double, double> widths[] = {{0.04, 0.52}, {0.2, 0.68}, {0.37, 0.85}, {1, 0.85}};
    for (const auto& [bounds, W] : widths) {
        SCOPED_TRACE(bounds);
        const auto root =
            Fields{.kind = Kind::overlook, .bounds = test::rect(0, 0, bounds, 0.5)}.model();
        const auto& c = children(root);
        ASSERT_EQ(c.size(), 15u);
        EXPECT_NEAR(boxOf(*c[5])->width, W, 1e-12);
        EXPECT_NEAR(boxOf(*c[6])->width, W + 0.04, 1e-12);
        // Three bays share the width: each panel is a third less 0.007, and the parts from child
        // 11 on stand at -1, 0 and 1 thirds, so both must follow the same width.
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(boxOf(*c[7 + k])->width, W / 3 - 0.007, 1e-12);
            EXPECT_NEAR(c[11 + k]->position().x, (double(k) - 1) * W / 3, 1e-12);
        }
        EXPECT_NEAR(c[10]->position().x, -0.4 * W, 1e-12);
        EXPECT_EQ(c[14]->position().z, 0.288);
    }
    // Copied, not bound by reference: the root is a temporary that dies at the end of this
    // statement, and the copied vector keeps its children alive.
    const auto hills = children(Fields{.kind = Kind::overlook}.model());
    for (std::size_t i = 0; i < 3; ++i) {
        // The hills grow in child order: 0.27, 0.356 and 0.442.
        EXPECT_NEAR(primitive<scene::Cone>(*hills[2 + i])->height, 0.27 + 0.086 * double(i), 1e-12);
    }
}

// --- Harbor ---

Fields harborWith(Boats boats, Profile profile = eight) {
    // Bounds of the full unit square, so that boat coordinates and the profile are the only things
    // a harbor test varies.
    return {.kind = Kind::harbor,
            .bounds = test::rect(0, 0, 1, 1),
            .profile = std::move(profile),
            .boats = std::move(boats)};
}

struct RowingBoat {
    geo::Vec3d position;
    double turn;
    bool red;
};

struct HarborCase {
    const char* name;
    Boats boats;
    // In the order of the record's boats, which is also the order in which the model appends them.
    std::vector<RowingBoat> expected;
};

class HarborBoats : public testing::TestWithParam<HarborCase> {};

TEST_P(HarborBoats, LieBeforeTheBigBoatAndOnlyTheLastOfThreeOrFourIsRed) {
    const auto root = harborWith(GetParam().boats).model();
    const auto& c = children(root);
    std::size_t next = 35;  // after the slab, the water, 32 backdrop parts and the big boat
    // Walks the root's children with one running index because boats take up different numbers of
    // them: a plain boat is followed by its post and rope, the red one by nothing.
    for (const RowingBoat& want : GetParam().expected) {
        ASSERT_LT(next, c.size());
        const auto& boat = c[next++];
        EXPECT_FALSE(boat->geometry());
        EXPECT_NEAR(test::distance(boat->position(), want.position), 0, 1e-12);
        EXPECT_EQ(boat->eulerAngles(), (geo::Vec3d{0, want.turn, 0}));
        // The squeeze is on the group, so it narrows the hull and everything else on board alike.
        EXPECT_EQ(boat->scale(), (geo::Vec3d{1, 1, 0.49}));
        const auto& parts = boat->childNodes();
        ASSERT_EQ(parts.size(), want.red ? 6u : 3u);
        EXPECT_TRUE(primitive<scene::Mesh>(*parts[0]));
        EXPECT_EQ(colorOf(*parts[0]), want.red ? 0xD53B26 : 0x34465A);
        // The hull is as the profile gives it; only the node is squeezed.
        EXPECT_NEAR(parts[0]->geometry()->bounds()->max.z, 0.082, 1e-6);
        // Short-circuits the mooring checks: the red boat is not tied up, so the index must not
        // move past a post or rope.
        if (want.red) {
            EXPECT_EQ(colorOf(*parts[5]), 0xE3AD57);
            EXPECT_EQ(finishOf(materialOf(*parts[5])), Finish::maple);
            continue;
        }
        const auto& post = *c[next++];
        EXPECT_TRUE(primitive<scene::Cylinder>(post));
        EXPECT_NEAR(post.position().x, want.position.x - 0.073, 1e-12);
        EXPECT_NEAR(post.position().z, want.position.z + 0.048, 1e-12);
        // The helper gives the beam's ends in the root's space, so they can be compared with the
        // boat's position directly.
        const auto [from, to] = test::beamEnds(*c[next++], *root);  // the rope
        EXPECT_LT(test::distance(to, {want.position.x - 0.04, 0.146, want.position.z}), 1e-6);
    }
    // Nothing may follow the last boat, which also catches a post or rope made for the red one.
    EXPECT_EQ(next, c.size());
}

INSTANTIATE_TEST_SUITE_P(Boats, HarborBoats,
                         testing::Values(HarborCase{"two",
                                                    {{0.5, 0.5}, {0.9, 0.9}},
                                                    {{{0, 0.108, 0.135}, -0.25, false},
                                                     {{0.332, 0.108, 0.295}, 0.34, false}}},
                                         HarborCase{"threeAboveTheMiddle",
                                                    {{0.2, 0.1}, {0.5, 0.6}, {0.7, 0.3}},
                                                    {{{-0.249, 0.108, 0.135}, -0.25, false},
                                                     {{0, 0.108, 0.89 * 0.1 + 0.135}, 0.34, false},
                                                     {{0.166, 0.108, 0.135}, -0.25, true}}},
                                         HarborCase{
                                             "four",
                                             {{0.1, 0.9}, {0.3, 0.7}, {0.6, 0.55}, {0.8, 0.5}},
                                             {{{-0.332, 0.108, 0.295}, -0.25, false},
                                              {{-0.166, 0.108, 0.295}, 0.34, false},
                                              {{0.083, 0.108, 0.89 * 0.05 + 0.135}, -0.25, false},
                                              {{0.249, 0.108, 0.135}, 0.34, true}}}),
                         testing::PrintToStringParamName());

TEST(Harbor, HillsFollowTheProfileWithFirsInFront) {
    // Chosen to meet the lower limit from both directions: 49 gives 0.097 and 80 gives a negative
    // number, and both become 0.1, while 20 gives 0.3.
    const Profile profile = {0, 10, 49, 80, 20, 30, 40, 50};
    const auto root = harborWith({{0.5, 0.5}, {0.6, 0.6}}, profile).model();
    const auto& c = children(root);
    for (std::size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const double h = std::max(0.44 - 0.007 * double(profile[i]), 0.1);
        // Each band adds a hill and its three firs, so hills are four children apart and the
        // eighth group ends at child 33, right before the big boat.
        const auto& hill = *c[2 + 4 * i];
        // The sphere has unit radius, so the node's scale is directly the hill's half-axes.
        EXPECT_EQ(primitive<scene::Sphere>(hill)->radius, 1);
        EXPECT_NEAR(hill.scale().y, 0.58 * h, 1e-12);
        EXPECT_EQ(hill.scale().x, 0.105);
        EXPECT_NEAR(hill.position().x, 0.114 * double(i) - 0.399, 1e-12);
        EXPECT_EQ(colorOf(hill), i % 2 == 0 ? 0x395853 : 0x42675B);
        for (std::size_t K = 0; K < 3; ++K) {
            // The factors 0.55, 0.66 and 0.77 rotate with the band so that neighbouring groups
            // differ. The first hill's firs take 0.77, 0.55 and 0.66 of its 0.44.
            const double L = h * (0.55 + 0.11 * double((i + K + 2) % 3));
            EXPECT_NEAR(primitive<scene::Cone>(*c[3 + 4 * i + K])->height, L, 1e-12);
        }
    }
    // Written out as plain numbers, so an error shared by the loop's formula and the model would
    // still show up.
    EXPECT_NEAR(c[2]->scale().y, 0.58 * 0.44, 1e-15);
    EXPECT_NEAR(c[2 + 8]->scale().y, 0.58 * 0.1, 1e-15);  // 49 and more: the least height
}

TEST(Harbor, TheBigBoatTurnsAsOneWithItsHull) {
    const auto root = harborWith({{0.5, 0.5}, {0.6, 0.6}}).model();
    const auto& water = children(root)[1];
    const auto& boat = children(root)[34];
    EXPECT_EQ(water->childNodes().size(), 28u);
    // The water stays at the origin so that its children's positions can be read as positions in
    // the scene.
    EXPECT_EQ(water->position(), (geo::Vec3d{}));
    EXPECT_EQ(boat->position(), (geo::Vec3d{0.048, 0.108, -0.048}));
    EXPECT_EQ(boat->eulerAngles(), (geo::Vec3d{0, -0.13, 0}));
    const auto& b = boat->childNodes();
    ASSERT_EQ(b.size(), 116u);
    const auto& hull = b[0];
    // Only the hull group is squeezed; cabins and masts are its siblings and keep their
    // proportions while still turning with the boat.
    EXPECT_EQ(hull->scale(), (geo::Vec3d{1, 1, 0.31}));
    ASSERT_EQ(hull->childNodes().size(), 2u);
    EXPECT_EQ(colorOf(*hull->childNodes()[0]), 0x432B24);
    EXPECT_EQ(colorOf(*hull->childNodes()[1]), 0x9A3925);
    // 18 lit windows on each tier; the masts stand on the upper cabin's top.
    EXPECT_EQ(test::glowCensus(boat), (std::map<std::int64_t, int>{{0x592803, 36}}));
    // The masts are eleven children apart. Centre minus half the height is the foot, so masts of
    // different heights must all start at 0.17 in the boat's space.
    for (std::size_t mast : {79, 90, 101}) {
        const auto* m = primitive<scene::Cylinder>(*b[mast]);
        ASSERT_TRUE(m);
        EXPECT_NEAR(b[mast]->position().y - m->height / 2, 0.17, 1e-12);
    }
    // The wakes lie in the water's unturned space.
    EXPECT_EQ(water->childNodes()[26]->position(), (geo::Vec3d{-0.31, 0.11, -0.188}));
    EXPECT_EQ(water->childNodes()[27]->position(), (geo::Vec3d{-0.31, 0.11, 0.014}));
    const auto& glint = water->childNodes();
    // The first two and the last of the children before the wakes are sampled, which pins both the
    // start and the end of their pattern.
    EXPECT_NEAR(test::distance(glint[1]->position(), {-0.432, 0.109, -0.15}), 0, 1e-12);
    EXPECT_NEAR(test::distance(glint[2]->position(), {0.036, 0.109, 0.06}), 0, 1e-12);
    EXPECT_NEAR(test::distance(glint[25]->position(), {0, 0.109, 0.3}), 0, 1e-12);
}

// --- Suncatcher ---

TEST(Suncatcher, TheDaybedFollowsTheBoundsWidthAndOnlyTheCushionThePaint) {
    // The pairs fit the smaller of 0.41 + 0.36 * width and 0.74: 0.5 gives 0.59, while 1 would
    // give 0.77 and is held at 0.74.
    const std::pair<double, double> widths[] = {{0.04, 0.4244}, {0.5, 0.59}, {1, 0.74}};
    for (const auto& [bounds, W] : widths) {
        SCOPED_TRACE(bounds);
        const auto root =
            Fields{.kind = Kind::suncatcher, .bounds = test::rect(0, 0, bounds, 0.5)}.model();
        const auto& c = children(root);
        ASSERT_EQ(c.size(), 97u);
        EXPECT_NEAR(boxOf(*c[55])->width, W, 1e-12);               // plinth
        // Half of the width less 0.072 puts the centre of a part 0.072 wide flush with the
        // plinth's edge; the rim bar below follows the same rule with 0.017.
        EXPECT_NEAR(c[57]->position().x, (W - 0.072) / 2, 1e-12);  // right side
        EXPECT_NEAR(boxOf(*c[59])->width, W - 0.021, 1e-12);       // cushion
        EXPECT_NEAR(c[63]->position().x, (W - 0.017) / 2, 1e-12);  // right rim bar
        // Searches the whole tree for the default paint, so any second part with that colour,
        // painted or not, fails the test.
        const auto painted = test::nodesWhere(
            root, [](const scene::Node& n) { return n.geometry() && colorOf(n) == 0x3C94AE; });
        ASSERT_EQ(painted.size(), 1u);
        EXPECT_EQ(painted[0], c[59]);
    }
}

TEST(Suncatcher, TreesStandInARowWithTenSegmentFoliage) {
    const auto root = ofKind(Kind::suncatcher).model();
    const auto& c = children(root);
    const double trunks[] = {0.275, 0.3, 0.325, 0.275, 0.3, 0.325, 0.275, 0.3, 0.325};
    for (std::size_t j = 0; j < 9; ++j) {
        // The trees start at child 2 and take five children each, the trunk first and the three
        // foliage spheres right after it.
        const auto& trunk = *c[2 + 5 * j];
        EXPECT_NEAR(primitive<scene::Cylinder>(trunk)->height, trunks[j], 1e-12);
        for (std::size_t f = 1; f <= 3; ++f) {
            EXPECT_EQ(c[2 + 5 * j + f]->scale(), (geo::Vec3d{1, 0.77, 0.84}));
        }
    }
    // Exactly the 27 foliage spheres have 10 segments.
    int ten = 0;
    for (const auto& part : test::parts(root)) {
        const auto* s = primitive<scene::Sphere>(*part);
        if (!s) continue;
        if (s->segmentCount == 10) {
            ++ten;
        } else {
            // Reads the default from a fresh sphere, so the test keeps holding if the library's
            // default count changes.
            EXPECT_EQ(s->segmentCount, scene::Sphere{}.segmentCount);
        }
    }
    EXPECT_EQ(ten, 27);
}

TEST(Suncatcher, TheArmIsJoinedEndToEndAndTheCordHangsStraightDown) {
    const auto root = ofKind(Kind::suncatcher).model();
    const auto& c = children(root);
    // The foot of the arm. Each segment must begin where the one before it ended, so a single
    // running point checks the whole chain from here to the cord.
    geo::Vec3d previous{-0.18, 0.29, 0.108};
    for (std::size_t k = 0; k < 30; ++k) {
        const auto [from, to] = test::beamEnds(*c[66 + k], *root);
        EXPECT_LT(test::distance(from, previous), 1e-6) << k;
        EXPECT_NEAR(to.z, 0.108, 1e-6);
        previous = to;
    }
    EXPECT_LT(test::distance(previous, {0.09, 0.83, 0.108}), 1e-6);
    // The cord runs exactly against the beam's +y: the half turn is finite and points down.
    const auto& cord = *c[96];
    const geo::Quatd q = cord.orientation();
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) &&
                std::isfinite(q.w));
    const auto [top, bottom] = test::beamEnds(cord, *root);
    EXPECT_LT(test::distance(top, {0.09, 0.83, 0.108}), 1e-6);
    // The cord is 0.174 long and shares x and z with its top, which is what makes it the exactly
    // opposite case.
    EXPECT_LT(test::distance(bottom, {0.09, 0.656, 0.108}), 1e-6);

    const auto& glass = c[64]->childNodes();
    ASSERT_EQ(glass.size(), 13u);
    const auto& crystal = glass[6];
    EXPECT_EQ(crystal->position(), (geo::Vec3d{0.09, 0.583, 0.108}));
    ASSERT_EQ(crystal->childNodes().size(), 1u);
    const auto box = crystal->childNodes()[0]->geometry()->bounds();
    // The bounds are in the crystal's own space: around its centre at 0.583 it reaches from 0.493
    // up to 0.664, so it overlaps the cord's end by 0.008.
    EXPECT_NEAR(box->min.y, -0.09, 1e-6);
    EXPECT_NEAR(box->max.y, 0.081, 1e-6);  // the cord's end, 0.656, lies inside its top
}

// --- Reflecting pool ---

TEST(ReflectingPool, TreesFollowTheProfile) {
    Profile profile(8, 0);
    // One band alone is raised, so an error in matching bands to trees would shorten the wrong
    // trunk.
    profile[5] = 52;
    const auto root = Fields{.kind = Kind::reflectingPool, .profile = profile}.model();
    const auto& c = children(root);
    // The trunks fit 0.545 + 0.027 * ((5 * j) % 7), less 0.004 for each unit of the profile. The
    // second is 0.545 + 0.135 = 0.68, and the sixth loses 52 * 0.004 = 0.208.
    const double trunks[] = {0.545, 0.68, 0.626, 0.572, 0.707, 0.653 - 0.208, 0.599, 0.545};
    // Slab, water group, three basin slabs and four further parts come first.
    std::size_t next = 9;
    for (std::size_t j = 0; j < 8; ++j) {
        SCOPED_TRACE(j);
        // Trees 0, 3 and 6 are broad, the other five slender, so the index has to advance by a
        // different amount for each sort.
        const bool broad = j % 3 == 0;
        const auto& trunk = *c[next];
        const auto* cone = primitive<scene::Cone>(trunk);
        ASSERT_TRUE(cone);
        const double T = trunks[j];
        EXPECT_NEAR(cone->height, T, 1e-12);
        EXPECT_EQ(cone->bottomRadius, broad ? 0.029 : 0.017);
        EXPECT_EQ(colorOf(trunk), broad ? 0x68412B : 0x778940);
        const double x = 0.117 * double(j) - 0.4095, z = j % 2 == 0 ? -0.273 : -0.23;
        // The trunk's node lies at its centre, so half the height is added to the ground level of
        // 0.14; the row alternates between two depths.
        EXPECT_LT(test::distance(trunk.position(), {x, 0.14 + T / 2, z}), 1e-12);
        const std::size_t count = broad ? 9 : 13;
        std::vector<double> branches;
        int rings = 0;
        for (std::size_t i = next + 1; i < next + count; ++i) {
            const auto* ring = primitive<scene::Cylinder>(*c[i]);
            if (ring) ++rings;
            const auto* box = boxOf(*c[i]);
            // Branches are told from other boxes by their exact width, so this number must stay
            // equal to the one the model uses.
            if (box && box->width == 0.012) {
                const auto [from, to] = test::beamEnds(*c[i], *root);
                EXPECT_NEAR(to.y - from.y, 0.058, 1e-6);
                branches.push_back(to.x - from.x);
            }
        }
        // The four rings are the whole difference between the 13 parts of a slender tree and the 9
        // of a broad one.
        EXPECT_EQ(rings, broad ? 0 : 4);
        ASSERT_EQ(branches.size(), 2u);
        EXPECT_NEAR(branches[0], -0.057, 1e-6);  // the lower one points left
        EXPECT_NEAR(branches[1], 0.054, 1e-6);
        next += count;
    }
    EXPECT_EQ(next, c.size());
    for (const auto& part : test::parts(root)) {
        if (const auto* s = primitive<scene::Sphere>(*part)) {
            EXPECT_EQ(s->segmentCount, 10);
        }
    }
}

TEST(ReflectingPool, TheBasinIsLaidFlatWithAnOpenRimAndSeeThroughWater) {
    const auto root = ofKind(Kind::reflectingPool).model();
    const auto& c = children(root);
    const auto& water = c[1];
    ASSERT_EQ(water->childNodes().size(), 4u);
    struct Slab {
        // A reference, since the nodes are owned by the tree, which outlives this table.
        const scene::Node& node;
        double y, depth;
        std::int64_t color;
    };
    // Centre heights and depths stack up. The basin spans 0.066 to 0.162 and the rim goes on from
    // there to 0.196. The painted sheet ends at 0.1655, where the water begins, and the water ends
    // at 0.1865, just below the rim's top. Changing one depth means moving its neighbours.
    const Slab slabs[] = {{*c[2], 0.114, 0.096, 0x38404B},
                          {*c[3], 0.179, 0.034, 0x505965},
                          {*c[4], 0.163, 0.005, 0x3C94AE},
                          {*water->childNodes()[3], 0.176, 0.021, 0x72AEBF}};
    for (const Slab& s : slabs) {
        SCOPED_TRACE(s.color);
        const auto* shape = primitive<scene::Shape>(s.node);
        ASSERT_TRUE(shape);
        EXPECT_EQ(shape->extrusionDepth, s.depth);
        EXPECT_EQ(shape->path.flatness, 0.001);
        EXPECT_EQ(s.node.position(), (geo::Vec3d{0, s.y, 0.077}));
        // A quarter turn back about x sends the outline's y to negative z and the extrusion's z to
        // positive y; the opposite sign would lay the slabs face down.
        EXPECT_EQ(s.node.eulerAngles(), (geo::Vec3d{-pi / 2, 0, 0}));
        EXPECT_EQ(colorOf(s.node), s.color);
        // Laid flat: the outline's y runs towards the back, the extrusion upward.
        const auto back = s.node.convertPosition({0, 0.272, 0}, root.get());
        EXPECT_NEAR(back.z, 0.077 - 0.272, 1e-12);
        const auto top = s.node.convertPosition({0, 0, s.depth / 2}, root.get());
        EXPECT_NEAR(top.y, s.y + s.depth / 2, 1e-12);
    }
    // The rim is a frame 0.036 wide: its middle is open, its band filled.
    const auto rim = primitive<scene::Shape>(*c[3])->path.flatten();
    // One outer and one inner contour. They must wind in opposite directions, so that the windings
    // cancel to zero in the middle; otherwise the hole would be filled.
    EXPECT_EQ(rim.size(), 2u);
    EXPECT_EQ(scene::windingNumber(rim, {0, 0}), 0);
    // The band runs from 0.455 to 0.491 in x, so 0.47 lies inside it.
    EXPECT_NE(scene::windingNumber(rim, {0.47, 0}), 0);
    const auto bounds = c[3]->geometry()->bounds();
    EXPECT_NEAR(bounds->max.x, 0.491, 1e-12);
    EXPECT_NEAR(bounds->max.y, 0.272, 1e-12);
    // The ripple rings are glass ellipses round the stones.
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& ring = *water->childNodes()[i];
        EXPECT_EQ(ring.scale(), (geo::Vec3d{1, 1, 0.71}));
        // Ring i belongs to root child 5 + i. They have different parents, and the positions are
        // comparable only while the water group itself is not moved.
        EXPECT_EQ(ring.position().x, c[5 + i]->position().x);
        EXPECT_EQ(ring.position().z, i == 1 ? 0.047 : 0.163);
    }
    EXPECT_EQ(materialOf(*water->childNodes()[3]).transparency, 0.43);
}

}  // namespace
}  // namespace qv
