/*
 * Checks what the charms share whatever their kind: colour mixing, the stand, the materials, and
 * fresh nodes on each build. A final sweep builds a wide set of kinds, details and extreme values,
 * then checks that numbers are finite, colours are in range and the miniature rests on the stand.
 * The stand must be the root's first four children, because partsOf drops exactly that many to
 * reach the miniature.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "main/modelkit/Model.h"
#include "tests/main/keepsakes/charms/CharmTestSupport.h"

namespace qv {
namespace {

using namespace qv::testing;

TEST(CharmModel, MixColourTruncatesPerChannel) {
    struct Case {
        uint32_t a, b;
        int p;
        uint32_t mixed;
    };
    // Second row, blue: 0x4A is 74, and 74 * 0.67 = 49.58 becomes 49, or 0x31, where rounding
    // would give 0x32. The 50 percent row likewise turns 127.5 into 0x7F.
    const std::vector<Case> cases = {
        {0x18334A, 0xFFFFFF, 33, 0x647685},
        {0x18334A, 0x000000, 33, 0x102231},
        {0x123456, 0xABCDEF, 0, 0x123456},
        {0x123456, 0xABCDEF, 100, 0xABCDEF},
        {0x000000, 0x0000FF, 50, 0x00007F},
        // Only the three channels count: higher bits of either colour are ignored.
        {0xFF123456, 0xFFABCDEF, 100, 0xABCDEF},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SceneCharm::mixColor(c.a, c.b, c.p), c.mixed) << std::hex << c.a << " " << c.b;
    }
}

TEST(CharmModel, StandComesFirstUnderTheNamedRoot) {
    // Columns are width, height, length, chamfer, colour and position. The first three boxes stack
    // without gaps: tops at 0.09, 0.108 and 0.148. Chamfers are 0.15 of the height, capped at
    // 0.006, so the 0.018 high box gets 0.0027.
    const std::vector<std::tuple<double, double, double, double, uint32_t, geo::Vec3d>> stand = {
        {1.26, 0.09, 0.62, 0.006, 0x613324, {0, 0.045, 0}},
        {1.24, 0.018, 0.6, 0.0027, 0xE8AD53, {0, 0.099, 0}},
        {1.2, 0.04, 0.56, 0.006, 0x102231, {0, 0.128, 0}},  // trim dark of a black shade
        {0.18, 0.048, 0.01, 0.006, 0xE8AD53, {0, 0.045, 0.312}},
    };
    for (const auto& k : SceneCharm::kinds) {
        for (const auto& appearance : {std::optional<Appearance>{}, std::optional(look())}) {
            // The black shade is fixed here because the third box takes its colour from it;
            // another shade would not give 0x102231.
            const auto root = charmOf(k.value, appearance, 0xC8553D, 0x000000).model();
            EXPECT_EQ(root->name(), std::string(k.raw));
            ASSERT_GE(root->childNodes().size(), 4u);
            for (std::size_t i = 0; i < 4; ++i) {
                const auto& part = root->childNodes()[i];
                const auto& [w, h, l, chamfer, color, position] = stand[i];
                const auto& box = shapeOf<scene::Box>(part);
                EXPECT_EQ(box.width, w);
                EXPECT_EQ(box.height, h);
                EXPECT_EQ(box.length, l);
                EXPECT_DOUBLE_EQ(box.chamferRadius, chamfer);
                EXPECT_EQ(colorOf(part), color) << k.raw << " part " << i;
                EXPECT_EQ(part->position(), position);
            }
        }
    }
}

TEST(CharmModel, MaterialsArePlainLambertWithoutAHook) {
    // The charm's model has no paint hook: every part stays Lambert, double-sided, own material.
    const auto root = charmOf(Kind::grill, look()).model();
    // Plain pointers are enough to spot a shared material: root keeps the parts alive throughout,
    // so an address cannot be reused by a later material.
    std::set<const scene::Material*> seen;
    for (const auto& node : root->childNodes()) {
        const auto m = node->geometry()->firstMaterial();
        EXPECT_EQ(m->lightingModel, scene::LightingModel::lambert);
        EXPECT_TRUE(m->isDoubleSided);
        EXPECT_EQ(node->geometry()->materials().size(), 1u);
        // insert reports false for a pointer already in the set, which happens when two parts
        // share one material.
        EXPECT_TRUE(seen.insert(m.get()).second);
    }
}

TEST(CharmModel, TwoThemeBuildersTellTheirThemesApart) {
    EXPECT_EQ(charmOf(Kind::roe).model()->name(), "roe");
    EXPECT_EQ(partsOf(charmOf(Kind::roe)).size(), 48u);
    EXPECT_EQ(charmOf(Kind::sunset).model()->name(), "sunset");
    // The sunset shows hills where the skyline shows towers.
    EXPECT_EQ(kindOf(partsOf(charmOf(Kind::sunset)).back()), scene::Geometry::Kind::cone);
    EXPECT_NE(kindOf(partsOf(charmOf(Kind::skyline)).back()), scene::Geometry::Kind::cone);
    // mounted() runs any builder on a model holding the stand.
    int calls = 0;
    // The builder passed here adds nothing, so the result holds just the stand. It also has no
    // name, unlike the roots that model() returns.
    const auto node = charmOf(Kind::fan).mounted([&](Model& model) {
        ++calls;
        EXPECT_EQ(model.node()->childNodes().size(), 4u);
        EXPECT_FALSE(model.paint());
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->childNodes().size(), 4u);
    EXPECT_FALSE(node->name());
}

TEST(CharmModel, EveryCallBuildsANewTree) {
    const SceneCharm charm = charmOf(Kind::parasol, look());
    const auto a = charm.model(), b = charm.model();
    EXPECT_NE(a, b);
    ASSERT_EQ(a->childNodes().size(), b->childNodes().size());
    for (std::size_t i = 0; i < a->childNodes().size(); ++i) {
        // Geometry is compared by pointer: equal shapes must still be separate objects, or
        // changing one tree would show in the other.
        EXPECT_NE(a->childNodes()[i]->geometry(), b->childNodes()[i]->geometry());
    }
}

// --- Every variant stays finite and stands on the plaque ---

bool finite(const geo::Vec3d& v) {
    // isfinite is false for NaN as well as for both infinities.
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void expectFinite(const NodePtr& root, const std::string& what) {
    for (const auto& node : root->hierarchy()) {
        EXPECT_TRUE(finite(node->position()) && finite(node->eulerAngles()) &&
                    finite(node->scale()))
            << what;
        if (!node->geometry()) continue;
        const auto bounds = node->geometry()->bounds();
        // Bounds are optional and are read just below, so a part without any must stop here.
        // ASSERT leaves only this helper; the calling test goes on with its other checks.
        ASSERT_TRUE(bounds) << what << ": an empty part";
        EXPECT_TRUE(finite(bounds->min) && finite(bounds->max)) << what;
        for (const auto& m : node->geometry()->materials()) {
            for (const auto* c : {m->diffuse.color(), m->emission.color()}) {
                ASSERT_NE(c, nullptr);
                // Written as comparisons that must hold, this also fails for a NaN channel, since
                // comparing with NaN is false.
                EXPECT_TRUE(c->r >= 0 && c->r <= 1 && c->g >= 0 && c->g <= 1 && c->b >= 0 &&
                            c->b <= 1)
                    << what;
            }
        }
    }
}

// Every scene of every builder (each detail, with and without appearance, a light and a dark
// accent), and the extreme bytes with 32-bit colours of all ones.
std::vector<SceneCharm> variants() {
    // The empty entry comes first so that an appearance without a detail is built too. With D
    // named details, each kind yields 2 + 6 * (D + 1) charms.
    std::vector<std::optional<Detail>> details = {std::nullopt};
    for (const auto& d : SceneCharm::Appearance::details) details.push_back(d.value);
    std::vector<SceneCharm> charms;
    for (const auto& [kind, raw] : SceneCharm::kinds) {
        charms.push_back(charmOf(kind));
        charms.push_back(charmOf(kind, std::nullopt, 0xFFFFFFFF, 0xFFFFFFFF));
        for (const auto& detail : details) {
            charms.push_back(charmOf(kind, look(detail)));
            charms.push_back(charmOf(kind, look(detail), 0, 0));
            // The bytes are light, saturation, balance and sky. Besides all-low and all-high, two
            // rows oppose light and saturation, with balance 18 either side of 128 and sky at 52
            // and 51, where 51 is exactly a fifth of 255.
            for (const Appearance& extreme :
                 {Appearance{0, 0, 0, 0, detail}, Appearance{255, 255, 255, 255, detail},
                  Appearance{0, 255, 146, 52, detail}, Appearance{255, 0, 110, 51, detail}}) {
                charms.push_back(charmOf(kind, extreme, 0xFFFFFFFF, 0xFFFFFFFF));
            }
        }
    }
    return charms;
}

TEST(CharmModel, EveryVariantIsFiniteAndStandsOnThePlaque) {
    for (const auto& charm : variants()) {
        // The encoded charm labels each failure, so the failing variant can be rebuilt from the
        // message.
        const std::string what = json::encode(charm);
        const auto root = charm.model();
        expectFinite(root, what);
        const auto parts = partsOf(root);
        ASSERT_FALSE(parts.empty()) << what;
        const double lowest = boundsOf(parts).min.y;
        // The stand's top is at 0.128 + 0.04 / 2 = 0.148, so this range lets a miniature sink in
        // by up to 0.028 or float by up to 0.012.
        EXPECT_GE(lowest, 0.12) << what;
        EXPECT_LE(lowest, 0.16) << what;
    }
}

}  // namespace
}  // namespace qv
