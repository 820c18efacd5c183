/*
 * Builds blossom petals, trees, a canal and other garden scenery into fresh models and checks the
 * resulting nodes by geometry, colour, finish and position. The tests find parts by what they look
 * like: box thickness, colour, or having children but no geometry of their own. The helpers that
 * filter nodes keep scene order, so the builders' output order matters wherever two lists are
 * paired by index. Counts proved on the small pieces are relied on again in the larger ones: the
 * petals' 480 triangles identify a flower's colour, and a tree's 45 flowers are expected four
 * times over in the canal. The last test pushes extreme arguments through the builders and asks
 * for nothing but finite numbers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <numbers>
#include <set>
#include <tuple>
#include <vector>

#include "main/keepsakes/dioramas/garden/GardenPalette.h"
#include "main/keepsakes/dioramas/garden/GardenScenery.h"
#include "tests/main/keepsakes/dioramas/garden/SceneryParts.h"

namespace qv {
namespace {

using test::boxOf;
using test::colorOf;
using test::finishOf;
using test::materialOf;
using test::meshTriangles;
using test::near;
using Nodes = std::vector<std::shared_ptr<scene::Node>>;

// --- Blossom mesh ---

TEST(GardenPetals, TrianglesPerColour) {
    struct Case {
        std::int64_t color, back;
    };
    // The three tree pinks, the ivory tint and the palest porcelain pink.
    const Case cases[] = {{0xFFC4D2, 0xEFAEC2},
                          {0xFFE2E8, 0xEFCCD8},
                          {0xF796AE, 0xE7809E},
                          {0xFFF3DE, 0xEFDDCE},
                          {0xFFF4EC, 0xEFDEDC}};
    for (const auto& c : cases) {
        // A fresh model for each colour keeps the counts from adding up across cases.
        Model model = gardenModel();
        GardenScenery::petals(model, c.color);
        // Rows 0 and 1 in their fixed pinks on the front only; rows 2 to 5 and the rims in the
        // colour; every back in the back colour.
        const std::map<std::int64_t, std::size_t> expected{
            {0xBC3650, 60}, {0xFF8896, 60}, {c.color, 480}, {c.back, 360}};
        // The map comparison is exact, so a stray colour fails as surely as a wrong count.
        // Together the four entries make 960 triangles.
        EXPECT_EQ(meshTriangles(*model.node()), expected) << std::hex << c.color;
        // One child node per colour: triangles of a colour must be gathered into a single mesh,
        // not one per petal or row.
        EXPECT_EQ(model.node()->childNodes().size(), 4u);
    }
}

// Each flat normal's z, summed per mesh: the front faces the viewer (+z), the back away.
double facing(const scene::Mesh& mesh) {
    const auto* normals = mesh.source(scene::Semantic::normal);
    double z = 0;
    for (std::size_t i = 0; i < normals->vectorCount(); ++i) z += normals->vec3(i).z;
    // Dividing by the count gives the mean, between -1 and 1 for unit normals, so the 0.5
    // thresholds do not depend on how many triangles a mesh has. A mesh without normals gives 0 /
    // 0, which is NaN and fails either comparison.
    return z / double(normals->vectorCount());
}

TEST(GardenPetals, FrontFacesForwardBackFacesBack) {
    Model model(nullptr);
    GardenScenery::petals(model, 0xFFC4D2);
    // The two fixed pinks exist on the front alone, so their meshes can be tested for direction.
    // The petal colour also covers the rims, which would blur its mean, and is left out.
    EXPECT_GT(facing(*test::meshOf(*model.node(), 0xBC3650)), 0.5);
    EXPECT_GT(facing(*test::meshOf(*model.node(), 0xFF8896)), 0.5);
    EXPECT_LT(facing(*test::meshOf(*model.node(), 0xEFAEC2)), -0.5);
}

TEST(GardenPetals, NotchedTipsAndRimDepth) {
    Model model(nullptr);
    GardenScenery::petals(model, 0xFFC4D2);
    const auto front = test::verticesOf(*test::meshOf(*model.node(), 0xFFC4D2));
    const auto back = test::verticesOf(*test::meshOf(*model.node(), 0xEFAEC2));
    // Vertices are stored in single precision, so they are widened and compared with a tolerance
    // of 1e-6 instead of exactly.
    auto has = [](const std::vector<geo::Vec3f>& vertices, geo::Vec3d p) {
        return std::any_of(vertices.begin(), vertices.end(),
                           [&](const geo::Vec3f& v) { return near(v.to<double>(), p, 1e-6); });
    };
    // The first petal points up +y: its tip centre point(6, 0) lies at along = 0.129 (0.147
    // without the notch), lifted by 0.044, and its rim and back run 0.012 behind it.
    EXPECT_TRUE(has(front, {0, 0.129, 0.044}));
    // Guards the notch itself: without it the tip would lie at the longer distance.
    EXPECT_FALSE(has(front, {0, 0.147, 0.044}));
    EXPECT_TRUE(has(front, {0, 0.129, 0.032}));
    EXPECT_TRUE(has(back, {0, 0.129, 0.032}));
    // The fourth petal (b = 3) turned by 1.2 pi.
    const double a = 1.2 * std::numbers::pi;
    // Petals are a fifth of a turn apart, so the fourth is at 3 * 0.4 pi = 1.2 pi. Turning (0, r)
    // by a gives (-r sin a, r cos a), here about (0.076, -0.104), while the lift of 0.044 stays
    // the same.
    EXPECT_TRUE(has(front, {-0.129 * std::sin(a), 0.129 * std::cos(a), 0.044}));
}

TEST(GardenPetals, FlushesWhatWasGatheredBefore) {
    Model model(nullptr);
    // Two quads wait in the model before the petals are added: one in an unrelated colour, one in
    // the petals' own. Neither may be lost or recoloured.
    model.quad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, 0x123456);
    model.quad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, 0xFFC4D2);
    GardenScenery::petals(model, 0xFFC4D2);
    const auto triangles = meshTriangles(*model.node());
    EXPECT_EQ(triangles.at(0x123456), 2u);
    // The 480 triangles of the petals plus the two of the quad that shares their colour.
    EXPECT_EQ(triangles.at(0xFFC4D2), 482u);
    // Nothing is left to flush.
    const std::size_t children = model.node()->childNodes().size();
    // Finishing again must add no node, which shows that the petals left no triangles pending for
    // whatever is built next.
    model.finishMesh();
    EXPECT_EQ(model.node()->childNodes().size(), children);
}

// --- Blossom tree ---

// The beams of one thickness among `nodes`, in order.
Nodes beams(const Nodes& nodes, double thickness) {
    Nodes found;
    for (const auto& n : nodes) {
        const auto* box = boxOf(*n);
        // Thickness alone could match an unrelated box, so the chamfer must also be a tenth of it:
        // a 0.06 beam needs a chamfer radius of 0.006.
        if (box && test::near(box->width, thickness) &&
            test::near(box->chamferRadius, 0.1 * thickness))
            found.push_back(n);
    }
    return found;
}

// The blossom clones: plain nodes holding a flower.
Nodes clones(const Nodes& nodes) {
    Nodes found;
    for (const auto& n : nodes) {
        if (!n->geometry() && !n->childNodes().empty()) found.push_back(n);
    }
    return found;
}

std::shared_ptr<scene::Node> tree(double x, double height = 1) {
    Model model = gardenModel();
    GardenScenery::sakura(model, x, 0, 0, height);
    return model.node();
}

TEST(GardenSakura, TrunkBranchesTwigsStalksAndClones) {
    const auto root = tree(0);
    const auto& parts = root->childNodes();
    // Two trunk pieces, 5 branches, 3 twigs per branch, then 45 stalks and 45 flowers: 112 direct
    // children. The parts are not grouped under intermediate nodes, which the filters below rely
    // on.
    EXPECT_EQ(parts.size(), 2u + 5 + 15 + 45 + 45);
    EXPECT_EQ(beams(parts, 0.06).size(), 1u);
    EXPECT_EQ(beams(parts, 0.048).size(), 1u);
    EXPECT_EQ(beams(parts, 0.025).size(), 5u);
    EXPECT_EQ(beams(parts, 0.012).size(), 15u);
    const Nodes stalks = beams(parts, 0.009);
    const Nodes flowers = clones(parts);
    // These must be fatal, because the loop below indexes both lists with the same i.
    ASSERT_EQ(stalks.size(), 45u);
    ASSERT_EQ(flowers.size(), 45u);
    for (const auto& part : test::parts(root)) {
        if (test::kindOf(*part) == "box #634333") {
            EXPECT_EQ(finishOf(materialOf(*part)), Finish::maple);
        }
    }

    // Each clone shares one of three prototypes' geometries and materials and has its own
    // transform; the prototypes are not in the scene.
    std::set<const scene::Geometry*> centres;
    std::set<std::tuple<double, double, double>> positions;
    for (std::size_t i = 0; i < flowers.size(); ++i) {
        const auto& flower = *flowers[i];
        // Four petal meshes and then the centre sphere. The size is asserted first because the
        // centre is read at index 4.
        ASSERT_EQ(flower.childNodes().size(), 5u);
        const auto& centre = *flower.childNodes()[4];
        EXPECT_EQ(test::kindOf(centre), "sphere #FFC146");
        EXPECT_EQ(finishOf(materialOf(centre)), Finish::enamel);
        EXPECT_TRUE(near(centre.position(), {0, 0, 0.021}));
        centres.insert(centre.geometry().get());
        const auto& p = flower.position();
        positions.insert({p.x, p.y, p.z});
        // The scales repeat in threes along the scene order, so flower 4 has 4 % 3 = 1 and is
        // scaled by 0.404. Reordering the flowers would break this even if the tree looked the
        // same.
        const double scale = std::array{0.34, 0.404, 0.468}[i % 3];
        EXPECT_TRUE(near(flower.scale(), {scale, scale, scale}));
        // Its stalk comes just before it and ends where it is.
        const auto [from, to] = test::beamEnds(*stalks[i], *root);
        EXPECT_TRUE(near(to, flower.position(), 1e-6));
    }
    // Sets of pointers and positions collapse duplicates: 45 flowers must leave three distinct
    // centre geometries, yet 45 distinct places.
    EXPECT_EQ(centres.size(), 3u);
    EXPECT_EQ(positions.size(), 45u);
    // The three prototype pinks, each an enamel mesh.
    std::set<std::int64_t> pinks;
    for (const auto& flower : flowers) {
        for (const auto& [color, count] : meshTriangles(*flower)) {
            // Of a flower's colours, the petal colour is the one with 480 triangles; the fixed
            // pinks have 60 and the back 360.
            if (count == 480) pinks.insert(color);
        }
        EXPECT_EQ(finishOf(materialOf(*flower->childNodes()[0])), Finish::enamel);
    }
    EXPECT_EQ(pinks, (std::set<std::int64_t>{0xFFC4D2, 0xFFE2E8, 0xF796AE}));
}

TEST(GardenSakura, LeansTowardsTheCentreLine) {
    struct Case {
        const char* name;
        double x, side;
    };
    // A tree exactly on the centre line takes the same side as one to its right.
    const Case cases[] = {{"left", -0.5, -1}, {"centre", 0, 1}, {"right", 0.5, 1}};
    for (const auto& c : cases) {
        const auto root = tree(c.x, 1.24);
        const auto trunk = beams(root->childNodes(), 0.06);
        const auto upper = beams(root->childNodes(), 0.048);
        // The lower trunk leans outwards and the upper trunk comes back past the foot. For x =
        // -0.5 the side is -1, so the trunk runs from -0.5 to -0.546 and then to -0.438. Only the
        // height factor scales y, giving 0.4464 and 0.8432; the sideways offsets stay fixed.
        const geo::Vec3d p1{c.x + 0.046 * c.side, 0.36 * 1.24, 0.026};
        const geo::Vec3d p2{c.x - 0.062 * c.side, 0.68 * 1.24, 0};
        const auto [foot, top] = test::beamEnds(*trunk[0], *root);
        EXPECT_TRUE(near(foot, {c.x, 0, 0}, 1e-6)) << c.name;
        EXPECT_TRUE(near(top, p1, 1e-6)) << c.name;
        EXPECT_TRUE(near(test::beamEnds(*upper[0], *root).second, p2, 1e-6)) << c.name;
        // Branch 3 starts at the lower trunk point, the others at the top; all reach away from
        // the lean, back over the trunk.
        const auto branches = beams(root->childNodes(), 0.025);
        for (std::size_t m = 0; m < 5; ++m) {
            const auto [start, end] = test::beamEnds(*branches[m], *root);
            EXPECT_TRUE(near(start, m == 3 ? p1 : p2, 1e-6)) << c.name << " branch " << m;
            // Multiplying by the side lets one comparison serve both directions: a right-hand
            // tree's branches must run towards smaller x, a left-hand tree's towards larger x.
            EXPECT_LT((end.x - start.x) * c.side, 0) << c.name << " branch " << m;
        }
    }
}

// --- Blossom canal ---

std::shared_ptr<scene::Node> canal(std::int64_t width) {
    Model model = gardenModel();
    GardenScenery::canalModel(model, width);
    return model.node();
}

TEST(GardenCanal, WaterAsWideAsTheMeasurement) {
    struct Case {
        std::int64_t width;
        double water;
    };
    // Both expected widths lie on 0.422 + 0.004 * width: 0.422 + 0.096 = 0.518 and 0.422 + 0.32 =
    // 0.742.
    for (const auto [width, water] : {Case{24, 0.518}, Case{80, 0.742}}) {
        const auto root = canal(width);
        const auto& parts = root->childNodes();
        // Fixing the kinds and order of the first four parts is what gives the indices below their
        // meaning; the fourth is the water.
        EXPECT_EQ(
            test::kindsOf(parts, 0, 4),
            (std::vector<std::string>{"box #593520", "box #D5AE56", "box #193A46", "box #325258"}));
        EXPECT_NEAR(boxOf(*parts[3])->width, water, 1e-12) << width;
        EXPECT_DOUBLE_EQ(parts[3]->opacity(), 0.8);
        for (const auto& part : parts) {
            // Compares node identity, so the water is the single part allowed to be translucent.
            if (part != parts[3]) {
                EXPECT_EQ(part->opacity(), 1);
            }
        }
        EXPECT_EQ(finishOf(materialOf(*parts[0])), Finish::maple);
        EXPECT_EQ(finishOf(materialOf(*parts[1])), Finish::brass);
        EXPECT_EQ(finishOf(materialOf(*parts[3])), Finish::glaze);
    }
}

TEST(GardenCanal, StoneCoursesAlternateNineAndTen) {
    const double c = 0.186 + 0.002 * 40;
    const auto root = canal(40);
    const std::int64_t cycle[] = {0xA2A296, 0x7A807F, 0x8B8681, 0xB2AE9F};
    for (const double s : {-1.0, 1.0}) {
        for (int t = 0; t < 4; ++t) {
            // Each course is set 0.019 further out than the one before, and s mirrors it to the
            // other bank. At width 40, c is 0.266, so the courses lie at 0.284, 0.303, 0.322 and
            // 0.341 on either side. That x, with the box width, is what picks out a course.
            const double x = (c + 0.019 * t + 0.018) * s;
            const Nodes stones = test::nodesWhere(root, [&](const scene::Node& n) {
                return boxOf(n) && test::near(boxOf(n)->width, 0.064) &&
                       test::near(n.position().x, x);
            });
            const std::size_t count = t % 2 == 0 ? 9 : 10;
            ASSERT_EQ(stones.size(), count) << s << " " << t;
            for (std::size_t k = 0; k < count; ++k) {
                // The colour index starts at the course number and moves by 3 per stone, which is
                // one step back modulo 4: course 1 runs 1, 0, 3, 2 and repeats.
                EXPECT_EQ(colorOf(*stones[k]), cycle[(std::size_t(t) + 3 * k) % 4]);
                // Stones share a run of 1.45 with a gap of 0.004 taken from each, so nine are
                // about 0.157 long and ten are 0.141.
                EXPECT_NEAR(boxOf(*stones[k])->length, 1.45 / double(count) - 0.004, 1e-12);
            }
            if (t == 1) {
                EXPECT_EQ(colorOf(*stones[0]), 0x7A807F);
            }
        }
    }
}

TEST(GardenCanal, RailingsPetalsAndTrees) {
    const auto root = canal(40);
    const Nodes posts = test::nodesWhere(
        root, [](const scene::Node& n) { return boxOf(n) && test::near(boxOf(n)->height, 0.149); });
    ASSERT_EQ(posts.size(), 34u);
    // A multiset, because both railings have a post at the same step along z and a plain set would
    // hide one that is missing.
    std::multiset<long> thick;
    for (const auto& post : posts) {
        if (test::near(boxOf(*post)->width, 0.021))
            thick.insert(std::lround(post->position().z / 0.087));
    }
    EXPECT_EQ(thick, (std::multiset<long>{-8, -8, -4, -4, 0, 0, 4, 4, 8, 8}));

    const Nodes petals = test::nodesWhere(root, [](const scene::Node& n) {
        return test::kindOf(n) == "sphere #FF9CB4" || test::kindOf(n) == "sphere #FFD7E2";
    });
    EXPECT_EQ(petals.size(), 48u);
    const Nodes ripples = test::nodesWhere(
        root, [](const scene::Node& n) { return test::kindOf(n) == "box #65989E"; });
    EXPECT_EQ(ripples.size(), 48u);

    // Four trees, their feet on the paths.
    const Nodes feet = beams(root->childNodes(), 0.06);
    ASSERT_EQ(feet.size(), 4u);
    // The right-hand pair is the left-hand pair turned half way round the vertical axis: (-0.524,
    // -0.393) becomes (0.524, 0.393) in x and z.
    const geo::Vec3d expected[] = {{-0.524, 0.387, -0.393},
                                   {-0.524, 0.387, 0.289},
                                   {0.524, 0.387, -0.289},
                                   {0.524, 0.387, 0.393}};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(near(test::beamEnds(*feet[i], *root).first, expected[i], 1e-6)) << i;
    EXPECT_EQ(clones(root->childNodes()).size(), 4u * 45);
}

// --- Any finite argument ---

bool finite(const geo::Vec3d& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Every transform and every primitive size below the root is finite.
void expectFinite(const std::shared_ptr<scene::Node>& root, const char* name) {
    for (const auto& node : root->hierarchy()) {
        // A fatal assertion in a helper leaves the helper alone, so the calling loop still goes on
        // to the remaining cases; the name tells which one failed.
        ASSERT_TRUE(finite(node->position()) && finite(node->eulerAngles()) &&
                    finite(node->scale()))
            << name;
        if (!node->geometry()) continue;
        // Geometry may report no bounds, in which case there is no size to check.
        if (auto bounds = node->geometry()->bounds()) {
            ASSERT_TRUE(finite(bounds->min) && finite(bounds->max)) << name;
        }
    }
}

// Boxes keep their sizes in double; meshes and beams go through single precision, so their
// arguments stay within its range.
TEST(GardenScenery, FiniteForAnyFiniteArgument) {
    // Static storage lets the lambdas below use these without capturing them, which they must not
    // do if they are to convert to plain function pointers. The smaller value is for builders that
    // pass through single precision, where 1e300 would overflow to infinity.
    static constexpr double big = 1e300, far = 1e6;
    // The lowest value is written as -most - 1 because its magnitude is one more than the maximum,
    // so negating it directly would overflow.
    constexpr auto most = std::numeric_limits<std::int64_t>::max();
    struct Case {
        const char* name;
        void (*build)(Model&);
    };
    const Case cases[] = {
        {"market, huge eave", [](Model& m) { GardenScenery::market(m, big, -big, std::nullopt); }},
        {"market, negative drop", [](Model& m) { GardenScenery::market(m, 0, 0, -big); }},
        {"spire, no height", [](Model& m) { GardenScenery::spire(m, 0, 0.0); }},
        {"spire, deep", [](Model& m) { GardenScenery::spire(m, -far, far); }},
        {"tree, far", [](Model& m) { GardenScenery::sakura(m, -far, far, far, -far); }},
        {"canal, widest", [](Model& m) { GardenScenery::canalModel(m, most); }},
        {"canal, most negative", [](Model& m) { GardenScenery::canalModel(m, -most - 1); }},
        {"petals, no colour", [](Model& m) { GardenScenery::petals(m, 0); }},
    };
    for (const auto& c : cases) {
        Model model = gardenModel();
        c.build(model);
        expectFinite(model.node(), c.name);
    }
}

}  // namespace
}  // namespace qv
