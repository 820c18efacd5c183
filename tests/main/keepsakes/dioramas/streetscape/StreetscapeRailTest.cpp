/*
 * Checks the models that StreetscapeFit builds for the rail signal and the mountain track, part by
 * part. Each test fills a Fields value, calls fit() and then model(), and picks nodes out of the
 * returned scene graph, mostly by their sizes. The parameterized tests recompute positions from a
 * clamped rise or bend; the plain ones count parts and compare colours, finishes and ballast
 * stones. Many checks index into the search results, so they also depend on the order in which the
 * parts come back.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <string>

#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"
#include "tests/main/keepsakes/dioramas/streetscape/StreetTestSupport.h"

namespace qv {
namespace {

using test::beamEnds;
using test::boxes;
using test::boxOf;
using test::colorOf;
using test::cylinders;
using test::emissionOf;
using test::Fields;
using test::finishOf;
using test::groupsOf;
using test::materialOf;
using test::primitives;
using test::spheres;
using test::Structure;
using test::xs;
using ::testing::DoubleNear;
using ::testing::ElementsAre;

constexpr double pi = std::numbers::pi;

// --- Railway crossing ---

struct SignalCase {
    const char* name;
    std::optional<double> rise;
    // The expected top of the post. The rows fit 0.68 · rise + 0.53 held to 0.83...1.24, with 0.65
    // for an absent rise: 0.8 gives 1.074, 0.441 gives 0.82988 and lands on 0.83, 1.05 gives 1.244
    // and lands on 1.24.
    double H;
};

class StreetRailSignalTest : public ::testing::TestWithParam<SignalCase> {};

TEST_P(StreetRailSignalTest, SignalHeightIsClamped) {
    const double H = GetParam().H;
    const auto root =
        Fields{.structure = Structure::railSignal, .rise = GetParam().rise}.fit().model();
    const auto post = boxes(root, 0.068, 0.068);
    ASSERT_EQ(post.size(), 1u);
    // The post stands on y = 0.2 and ends at H; for H = 0.83 it is 0.63 high with its centre at
    // 0.515.
    EXPECT_NEAR(boxOf(*post[0])->height, H - 0.2, 1e-12);
    EXPECT_NEAR(post[0]->position().y, (H + 0.2) / 2, 1e-12);
    const auto bands = boxes(root, 0.07, 0.07);
    ASSERT_EQ(bands.size(), 5u);
    // The post is divided into five equal steps and each band fills half of one, centred in it.
    // For H = 1.24 a step is 0.208, a band 0.104, and the fifth band sits at 0.2 + 4.5 · 0.208 =
    // 1.136.
    EXPECT_NEAR(boxOf(*bands[0])->height, (H - 0.2) / 10, 1e-12);
    EXPECT_NEAR(bands[4]->position().y, 0.2 + 4.5 * (H - 0.2) / 5, 1e-12);
    for (const auto& board : boxes(root, 0.49, 0.078, 0.042)) {
        EXPECT_NEAR(board->position().y, H, 1e-12);
    }
    for (const auto& lamp : spheres(root, 0.055)) EXPECT_NEAR(lamp->position().y, H - 0.25, 1e-12);
    EXPECT_NEAR(boxes(root, 0.084, 0.074, 0.09).at(0)->position().y, H, 1e-12);
    // The barrier and the track stay where they are.
    EXPECT_EQ(boxes(root, 0.82, 0.038, 0.038).at(0)->position(), (geo::Vec3d{0, 0.47, -0.079}));
    EXPECT_EQ(boxes(root, 0.16, 0.132, 0.15).at(0)->position(), (geo::Vec3d{-0.4, 0.47, -0.156}));
}

// 0.441 and 1.05 lie just past the points where the clamp sets in. The case name becomes part of
// the test name, so it must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Heights, StreetRailSignalTest,
                         ::testing::Values(SignalCase{"withoutRise", std::nullopt, 0.972},
                                           SignalCase{"lowestRise", 0.04, 0.83},
                                           SignalCase{"riseAtLowerLimit", 0.441, 0.83},
                                           SignalCase{"riseBetween", 0.8, 1.074},
                                           SignalCase{"riseAtUpperLimit", 1.05, 1.24},
                                           SignalCase{"highestRise", 4, 1.24}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StreetRailSignalTest, PartsAndTheirLook) {
    const auto root = Fields{.structure = Structure::railSignal, .paint = 0x123456}.fit().model();
    // Counts the direct children of the root, 47 in all; the 13 sleepers and 7 stripes are among
    // the terms. A part added to or taken from the model changes its term here.
    EXPECT_EQ(root->childNodes().size(), 3u + 1 + 13 + 6 + 1 + 5 + 6 + 2 + 3 + 7);
    const auto sleepers = boxes(root, 0.067, 0.054, 0.42);
    ASSERT_EQ(sleepers.size(), 13u);
    EXPECT_NEAR(sleepers[0]->position().x, -0.588, 1e-12);
    EXPECT_EQ(finishOf(materialOf(*sleepers[0])), Finish::maple);
    EXPECT_EQ(boxes(root, 1.28, 0.04, 0.028).size(), 2u);
    EXPECT_EQ(finishOf(materialOf(*boxes(root, 1.28, 0.013, 0.04).at(0))), Finish::aluminum);

    // The boards cross, one behind the other, in front of the post's top.
    const auto boards = boxes(root, 0.49, 0.078, 0.042);
    ASSERT_EQ(boards.size(), 2u);
    EXPECT_NEAR(boards[0]->position().z, -0.124, 1e-12);
    EXPECT_NEAR(boards[1]->position().z, -0.092, 1e-12);
    EXPECT_EQ(boards[0]->eulerAngles(), (geo::Vec3d{0, 0, -0.61}));
    EXPECT_EQ(boards[1]->eulerAngles(), (geo::Vec3d{0, 0, 0.61}));
    EXPECT_EQ(colorOf(*boards[0]), 0x123456);

    // Two red lamps flattened into their hoods, the only glowing parts.
    const auto lamps = spheres(root, 0.055);
    ASSERT_EQ(lamps.size(), 2u);
    EXPECT_THAT(xs(lamps), ElementsAre(DoubleNear(0.294, 1e-12), DoubleNear(0.506, 1e-12)));
    for (const auto& lamp : lamps) {
        EXPECT_EQ(lamp->scale(), (geo::Vec3d{1, 1, 0.42}));
        EXPECT_EQ(colorOf(*lamp), 0xBD2C21);
    }
    const auto hoods = cylinders(root, 0.079, 0.12);
    ASSERT_EQ(hoods.size(), 2u);
    EXPECT_EQ(hoods[0]->eulerAngles(), (geo::Vec3d{pi / 2, 0, 0}));
    // The set keeps each glow colour once, so a single entry means that no other glow colour
    // occurs anywhere below the root. Nodes without geometry are passed over before emissionOf
    // reads them.
    std::set<std::int64_t> glows;
    for (const auto& node : root->hierarchy()) {
        if (node->geometry() && emissionOf(*node) != 0) glows.insert(emissionOf(*node));
    }
    EXPECT_EQ(glows, (std::set<std::int64_t>{0x610A08}));
    EXPECT_EQ(emissionOf(*lamps[1]), 0x610A08);

    const auto stripes = boxes(root, 0.055, 0.041, 0.041);
    ASSERT_EQ(stripes.size(), 7u);
    EXPECT_NEAR(stripes[6]->position().x, 0.336, 1e-12);
}

// --- Mountain railway ---

struct TrackCase {
    const char* name;
    std::optional<double> rise, bend;
    // s is the climb over the whole run, b the sideways reach at its ends. The rows fit s =
    // min(0.13, 0.04 + 0.055 · rise), with 1 for an absent rise, so 0.6 gives 0.073 and 2 is cut
    // from 0.15 to 0.13.
    double s, b;
};

class StreetTrackTest : public ::testing::TestWithParam<TrackCase> {};

TEST_P(StreetTrackTest, ClimbAndBendAreClamped) {
    const TrackCase& c = GetParam();
    const auto root =
        Fields{.structure = Structure::track, .rise = c.rise, .bend = c.bend}.fit().model();
    // u runs from 0 at the front edge, z = 0.69, to 1 at the back, z = −0.69. For b = 0.126 the
    // track goes from x = −0.028 through 0.035 halfway to 0.224.
    const auto x = [&](double u) { return (2 * u * u - 1) * c.b + 0.098; };
    const auto y = [&](double u) { return c.s * u + 0.148; };

    // The embankment fills from the plate up to the bed under each segment's centre.
    const auto slabs = boxes(root, 1.13, 0.087);
    ASSERT_EQ(slabs.size(), 16u);
    EXPECT_NEAR(boxOf(*slabs[0])->height, y(0.5 / 16) - 0.096, 1e-12);
    EXPECT_NEAR(boxOf(*slabs[15])->height, y(15.5 / 16) - 0.096, 1e-12);

    const auto segments = groupsOf(root);
    ASSERT_EQ(segments.size(), 16u);
    EXPECT_NEAR(segments[15]->position().y, y(15.5 / 16), 1e-12);
    EXPECT_NEAR(segments[15]->position().x, x(15.5 / 16), 1e-12);

    // The rail heads run from segment end to segment end along the curve.
    const auto heads = boxes(root, 0.022, 0.022);
    ASSERT_EQ(heads.size(), 32u);
    // Left and right heads alternate, so entry 0 is the left rail at the front edge and entry 31
    // the right rail at the back edge.
    const auto [front, next] = beamEnds(*heads[0]);
    EXPECT_NEAR(front.x, x(0) - 0.186, 1e-6);
    EXPECT_NEAR(front.y, y(0) + 0.083, 1e-6);
    EXPECT_NEAR(front.z, 0.69, 1e-6);
    const auto [previous, back] = beamEnds(*heads[31]);
    EXPECT_NEAR(back.x, x(1) + 0.186, 1e-6);
    EXPECT_NEAR(back.y, y(1) + 0.083, 1e-6);
    EXPECT_NEAR(back.z, -0.69, 1e-6);
    // The overhead line hangs over the track's middle.
    EXPECT_THAT(xs(boxes(root, 0.009, 0.009, 1.38)), ElementsAre(DoubleNear(x(0.5), 1e-12)));
    EXPECT_NEAR(x(0.5), 0.098 - 0.5 * c.b, 1e-15);
}

INSTANTIATE_TEST_SUITE_P(Values, StreetTrackTest,
                         ::testing::Values(TrackCase{"plain", std::nullopt, std::nullopt, 0.095, 0},
                                           TrackCase{"riseAboveCap", 2, std::nullopt, 0.13, 0},
                                           TrackCase{"lowestRise", 0.04, std::nullopt, 0.0422, 0},
                                           TrackCase{"fullBend", std::nullopt, 1, 0.095, 0.126},
                                           TrackCase{"halfBendLeft", 1, -0.5, 0.095, -0.095},
                                           TrackCase{"smallBend", 0.6, 0.4, 0.073, 0.076}),
                         [](const auto& info) { return std::string(info.param.name); });

// The sleepers lie square across the track, with the turn our scene graph gives a yaw about y:
// Ry(a)·x̂ = (cos a, 0, −sin a). They straighten over the last sixth of the run.
class StreetSleeperTest : public ::testing::TestWithParam<double> {};

TEST_P(StreetSleeperTest, SleepersLieSquareToTheTrack) {
    const double bend = GetParam();
    const double b = std::clamp(0.19 * bend, -0.126, 0.126);
    const auto segments =
        groupsOf(Fields{.structure = Structure::track, .bend = bend}.fit().model());
    ASSERT_EQ(segments.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        const double uc = (i + 0.5) / 16;
        const auto& segment = *segments[std::size_t(i)];
        const geo::Vec3d across = segment.orientation().act(geo::Vec3d{1, 0, 0});
        // The tangent is the curve's derivative over u, 4 · b · u in x and −1.38 in z. The climb
        // is left out because the sleepers are only yawed and stay level.
        const geo::Vec3d tangent = geo::normalize(geo::Vec3d{4 * b * uc, 0, -1.38});
        // Setting the dot product of (cos a, 0, −sin a) and the tangent to zero gives tan a = −4 ·
        // b · uc / 1.38, hence the minus sign.
        const double square = -std::atan(4 * b * uc / 1.38);
        EXPECT_NEAR(segment.eulerAngles().x, 0, 1e-15);
        EXPECT_NEAR(segment.eulerAngles().z, 0, 1e-15);
        // Segments 0...12 have their centres within 5/6 and lie square; 13, 14 and 15 get 0.9375,
        // 0.5625 and 0.1875 of the square angle. The factor 6 · (1 − uc) is 1 at uc = 5/6, so the
        // turn does not jump there.
        if (uc <= 5.0 / 6) {
            EXPECT_NEAR(geo::dot(across, tangent), 0, 1e-12) << "segment " << i;
            EXPECT_NEAR(segment.eulerAngles().y, square, 1e-12) << "segment " << i;
        } else {
            EXPECT_NEAR(segment.eulerAngles().y, square * 6 * (1 - uc), 1e-12) << "segment " << i;
        }
        // A world-space check: the sleeper's ends sit level, either side of the centre line.
        const auto sleeper = segment.childNodes().at(0);
        const geo::Vec3d end = sleeper->convertPosition({0.305, 0, 0}, nullptr);
        const geo::Vec3d centre = sleeper->convertPosition({0, 0, 0}, nullptr);
        EXPECT_NEAR(end.y, centre.y, 1e-12);
        if (uc <= 5.0 / 6) {
            EXPECT_NEAR(geo::dot(end - centre, tangent), 0, 1e-12);
        }
    }
    EXPECT_NEAR(segments[15]->eulerAngles().y, -std::atan(4 * b * 0.96875 / 1.38) * 0.1875, 1e-12);
    if (b == 0) {
        for (const auto& segment : segments) EXPECT_EQ(segment->eulerAngles().y, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Bends, StreetSleeperTest, ::testing::Values(0.0, 0.4, 1.0, -0.5, -1.0),
                         [](const auto& info) {
                             // Test names take no sign or decimal point, so a bend becomes a whole
                             // percentage behind a word: −0.5 gives minus50 and 0 gives plus0.
                             const int percent = int(std::lround(info.param * 100));
                             return (percent < 0 ? "minus" : "plus") +
                                    std::to_string(std::abs(percent));
                         });

TEST(StreetTrackTest, SegmentsHoldSleepersPlatesAndSpikesWhileTheRailsStayInTheRoot) {
    const auto root =
        Fields{.structure = Structure::track, .paint = 0x215877, .bend = 0.4}.fit().model();
    const auto segments = groupsOf(root);
    ASSERT_EQ(segments.size(), 16u);
    // A segment holds its sleeper first, then a plate and two spikes for each rail, 1 + 2 · 3 = 7.
    // The spikes lie 0.031 to either side of the plate's centre, within its half width of 0.042.
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const auto& parts = segments[i]->childNodes();
        ASSERT_EQ(parts.size(), 7u);
        EXPECT_EQ(colorOf(*parts[0]), i % 4 == 0 ? 0x86543A : 0x215877) << i;
        EXPECT_EQ(finishOf(materialOf(*parts[0])), i % 4 == 0 ? Finish::enamel : Finish::glass);
        EXPECT_NEAR(boxOf(*parts[1])->width, 0.084, 1e-12);
        EXPECT_NEAR(parts[1]->position().x, -0.186, 1e-12);
        EXPECT_NEAR(parts[2]->position().x, -0.217, 1e-12);
        EXPECT_NEAR(parts[3]->position().x, -0.155, 1e-12);
        EXPECT_NEAR(parts[4]->position().x, 0.186, 1e-12);
    }
    const auto webs = boxes(root, 0.028, 0.028);
    const auto heads = boxes(root, 0.022, 0.022);
    ASSERT_EQ(webs.size(), 32u);
    ASSERT_EQ(heads.size(), 32u);
    // The rails hang from the root because a segment's yaw, which squares up its sleeper, would
    // also swing rails placed inside it off the curve.
    for (const auto& rail : webs) EXPECT_EQ(rail->parent(), root);
    EXPECT_EQ(colorOf(*webs[0]), 0x7E462D);
    EXPECT_EQ(finishOf(materialOf(*heads[0])), Finish::aluminum);
    // Consecutive rail pieces meet.
    EXPECT_NEAR(geo::length(beamEnds(*heads[0]).second - beamEnds(*heads[2]).first), 0, 1e-6);
}

// The mesh part whose vertices hold `p` (in float).
std::shared_ptr<scene::Node> meshAt(const std::shared_ptr<scene::Node>& root, geo::Vec3d p) {
    // Compares raw vertex data without applying a node transform, so p must be in the mesh's own
    // coordinates. The first mesh with a vertex within 1e-6 wins; without a match the result is
    // null, so callers have to check it.
    for (const auto& node : primitives<scene::Mesh>(root)) {
        const auto* v = node->geometry()->as<scene::Mesh>()->source(scene::Semantic::vertex);
        for (std::size_t i = 0; i < v->vectorCount(); ++i) {
            if (geo::length((v->vec3(i) - p.to<float>())) < 1e-6f) return node;
        }
    }
    return nullptr;
}

TEST(StreetTrackTest, BallastIsFiveMeshesOfStonesThatIgnoreTheBend) {
    const auto root = Fields{.structure = Structure::track, .bend = 1}.fit().model();
    const auto meshes = primitives<scene::Mesh>(root);
    ASSERT_EQ(meshes.size(), 5u);
    std::size_t vertices = 0;
    std::set<std::int64_t> colors;
    for (const auto& mesh : meshes) {
        EXPECT_EQ(mesh->parent(), root);
        vertices += mesh->geometry()->as<scene::Mesh>()->vertexCount();
        colors.insert(colorOf(*mesh));
    }
    // Each of the 16 · 44 = 704 stones is four triangles whose corners are stored separately,
    // which makes 8448 vertices. The stones are grouped by colour, so five meshes hold them all.
    EXPECT_EQ(vertices, 16u * 44 * 4 * 3);
    EXPECT_EQ(colors, (std::set<std::int64_t>{0x716D65, 0x968D7C, 0x5C5B58, 0xB7AE99, 0x888781}));

    // Stone apexes of segment 0 and 1: x without the bend.
    const double s = 0.095, b = 0.126;
    const auto centre = [&](int i) {
        const double uc = (i + 0.5) / 16;
        return geo::Vec3d{(2 * uc * uc - 1) * b + 0.098, s * uc + 0.148, 0.69 - 1.38 * uc};
    };
    // 44 · i + m numbers the stones through the whole track and drives both wobbles, the second at
    // five times that number. m below 22 is one row of the segment, the rest a second row 0.036
    // nearer the front. C.x stays unused because the stones ignore the bend: stone (0, 0) stands
    // at x = −0.361 even at full bend.
    const auto apex = [&](int i, int m) {
        const geo::Vec3d C = centre(i);
        const int j = m < 22 ? m : m - 22;
        return geo::Vec3d{
            0.043 * j - 0.361 + 0.012 * std::sin(double(44 * i + m)), C.y + 0.011 + 0.003 * (m % 4),
            C.z + (m < 22 ? -0.018 : 0.018) + 0.01 * std::cos(double(220 * i + 5 * m))};
    };
    struct Stone {
        int i, m;
        std::int64_t color;
    };
    for (const Stone& stone : {Stone{0, 0, 0x716D65}, Stone{0, 1, 0x5C5B58}, Stone{1, 0, 0x888781},
                               Stone{0, 3, 0x968D7C}}) {
        const auto mesh = meshAt(root, apex(stone.i, stone.m));
        ASSERT_TRUE(mesh) << stone.i << ' ' << stone.m;
        EXPECT_EQ(colorOf(*mesh), stone.color) << stone.i << ' ' << stone.m;
    }
    // The first stone's four faces come first in its colour: (A, W, S), (A, S, E), (A, E, N),
    // (A, N, W).
    const auto first = meshAt(root, apex(0, 0));
    // The loop above has already asserted that stone (0, 0) is found, so first is not null here.
    const auto* v = first->geometry()->as<scene::Mesh>()->source(scene::Semantic::vertex);
    const geo::Vec3d A = apex(0, 0);
    const double yb = centre(0).y - 0.003;
    // The base lies 0.014 below this apex. Taken in the order W, S, E, N, the corners make each
    // triangle run counter-clockwise seen from outside; swapping two of them would turn a face
    // inwards.
    const geo::Vec3d W{A.x - 0.026, yb, A.z}, S{A.x, yb, A.z + 0.023}, E{A.x + 0.023, yb, A.z},
        N{A.x, yb, A.z - 0.028};
    const std::array<geo::Vec3d, 12> corners{A, W, S, A, S, E, A, E, N, A, N, W};
    for (std::size_t k = 0; k < corners.size(); ++k) {
        EXPECT_LT(geo::length(v->vec3(k) - corners[k].to<float>()), 1e-6f) << k;
    }
}

TEST(StreetTrackTest, WallFenceMastAndOverheadLine) {
    const auto root = Fields{.structure = Structure::track}.fit().model();
    // Five courses of eight blocks, each narrower and set back towards −x.
    const auto wall = test::nodesWhere(root, [](const scene::Node& n) {
        const auto* box = boxOf(n);
        return box && test::near(box->height, 0.094) && test::near(box->length, 0.17);
    });
    ASSERT_EQ(wall.size(), 40u);
    EXPECT_EQ(colorOf(*wall[0]), 0x716D65);
    EXPECT_EQ(colorOf(*wall[9]), 0xB7AE99);  // k = 1, j = 1: palette 3
    // Block j of course k is entry 8 · k + j, so 39 is k = 4, j = 7. Each course is 0.014 narrower
    // and shifted by 0.007, which keeps the −x face at −0.558 while the other face steps back.
    EXPECT_NEAR(boxOf(*wall[39])->width, 0.178 - 0.056, 1e-12);
    EXPECT_EQ(wall[39]->position(), (geo::Vec3d{-0.469 - 0.028, 0.146 + 0.384, 0.60375 - 1.2075}));
    EXPECT_EQ(boxes(root, 0.017, 0.16, 0.017).size(), 9u);
    EXPECT_EQ(boxes(root, 0.014, 0.012, 1.366).size(), 3u);
    EXPECT_EQ(cylinders(root, 0.03, 0.017).size(), 6u);
    // The lattice zig-zags between the chords from the mast outwards.
    const auto lattice = boxes(root, 0.012, 0.012);
    ASSERT_EQ(lattice.size(), 6u);
    // Six beams, an even number, bring the zig-zag back to the chord it started from, hence 0.96
    // at both ends.
    EXPECT_NEAR(beamEnds(*lattice[0]).first.x, -0.327, 1e-6);
    EXPECT_NEAR(beamEnds(*lattice[0]).first.y, 0.96, 1e-6);
    EXPECT_NEAR(beamEnds(*lattice[5]).second.x, 0.369, 1e-6);
    EXPECT_NEAR(beamEnds(*lattice[5]).second.y, 0.96, 1e-6);
    // The droppers reach from the contact wire up to the messenger wire above them.
    const auto messengers = boxes(root, 0.005, 0.005);
    ASSERT_EQ(messengers.size(), 2u + 6);
    for (int n = 1; n <= 3; ++n) {
        const double f = 0.25 * n;
        const auto& dropper = messengers[std::size_t(n)];
        // Top and height shrink by the same amount, so each foot stays at 0.95 − 0.072 = 0.878.
        // For n = 1 the height is 0.05825 and the top 0.93625; for n = 3 they are 0.03075 and
        // 0.90875.
        const double h = boxOf(*dropper)->height;
        EXPECT_NEAR(h, 0.072 - 0.055 * f, 1e-12);
        EXPECT_NEAR(dropper->position().z, -0.677 * f, 1e-12);
        EXPECT_NEAR(dropper->position().y + h / 2, 0.95 - 0.055 * f, 1e-12);
    }
}

}  // namespace
}  // namespace qv
