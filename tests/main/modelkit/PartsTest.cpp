/*
 * Checks the helpers that make single parts for a model: partMaterial builds a material through
 * the model's hook or finish, addPart hangs a geometry with such a material on a new node, and
 * partBox makes a chamfered box. The order inside partMaterial matters: the emission is set, then
 * the hook runs, then double-sidedness is forced. Parts appear under the model's node without a
 * flush, unless the options name another parent.
 */
#include <gtest/gtest.h>

#include <vector>

#include "main/modelkit/Model.h"
#include "main/modelkit/Parts.h"
#include "platform/scene/Geometry.h"

namespace qv {
namespace {

TEST(Parts, MaterialWithoutHookIsLambertSrgbWithItsEmission) {
    const Model model;
    const auto plain = partMaterial(0x3C94AE, model);
    EXPECT_EQ(plain->lightingModel, scene::LightingModel::lambert);
    // Each byte of the hex colour is divided by 255 and taken as sRGB: 0x94 is 148, so green is
    // about 0.58.
    EXPECT_EQ(*plain->diffuse.color(),
              scene::Color::sRGB(0x3C / 255.0, 0x94 / 255.0, 0xAE / 255.0));
    EXPECT_EQ(*plain->emission.color(), scene::Color::sRGB(0, 0, 0));
    EXPECT_TRUE(plain->isDoubleSided);

    // The third argument is the emission in the same hex form; when it is left out, the emission
    // is black.
    const auto glowing = partMaterial(0x3C94AE, model, 0x652414);
    EXPECT_EQ(*glowing->emission.color(),
              scene::Color::sRGB(0x65 / 255.0, 0x24 / 255.0, 0x14 / 255.0));
    // The plain form of the model is the same material.
    const auto same = model.material(0x3C94AE);
    EXPECT_EQ(*same->diffuse.color(), *plain->diffuse.color());
    EXPECT_EQ(*same->emission.color(), *plain->emission.color());
}

TEST(Parts, HookSeesTheColourUnchangedAndTheEmissionAlreadySet) {
    std::vector<std::int64_t> colors;
    std::vector<scene::Color> emissions;
    const Model model([&](std::int64_t color, scene::Material& m) {
        colors.push_back(color);
        // Copies the emission during the call, since the finished material would not show whether
        // it was set before or after the hook.
        emissions.push_back(*m.emission.color());
        m.isDoubleSided = false;  // double-sidedness comes after the hook
    });
    const auto m = partMaterial(0x3C94AE, model, 0x411004);
    EXPECT_EQ(colors, std::vector<std::int64_t>{0x3C94AE});
    EXPECT_EQ(emissions[0], scene::Color::sRGB(0x41 / 255.0, 0x10 / 255.0, 0x04 / 255.0));
    EXPECT_TRUE(m->isDoubleSided);
}

TEST(Parts, FinishHookTakesTheAccentFinishOnlyForItsColour) {
    const Model model(Finish::maple, {{0xFF0000, Finish::brass}});
    struct Case {
        std::int64_t color;
        Finish finish;
    };
    // 0xFF0001 is one step of blue away from the accent and still gets maple: colours must match
    // exactly.
    for (const Case& c : {Case{0xFF0000, Finish::brass}, Case{0x000000, Finish::maple},
                          Case{0xFF0001, Finish::maple}}) {
        // Applying the finish to a bare material gives the reference, so this test needs no copy
        // of the finish's numbers.
        scene::Material expected;
        c.finish.apply(expected);
        const auto m = partMaterial(c.color, model);
        EXPECT_EQ(m->lightingModel, expected.lightingModel) << std::hex << c.color;
        EXPECT_DOUBLE_EQ(m->shininess, expected.shininess) << std::hex << c.color;
        EXPECT_EQ(m->multiply.image() != nullptr, expected.multiply.image() != nullptr);
    }
}

TEST(Parts, AddPartHangsANewNodeWithItsOwnMaterial) {
    const Model model;
    auto a = addPart(model, partBox(0.2, 0.1, 0.3), 0x123456, {1, 2, 3});
    auto b = addPart(model, scene::Geometry::sphere(0.1), 0x123456, {0, 0, 0});
    ASSERT_EQ(model.node()->childNodes().size(), 2u);
    EXPECT_EQ(model.node()->childNodes()[0], a);
    EXPECT_EQ(a->position(), (geo::Vec3d{1, 2, 3}));
    EXPECT_EQ(a->eulerAngles(), (geo::Vec3d{0, 0, 0}));
    EXPECT_EQ(a->scale(), (geo::Vec3d{1, 1, 1}));
    ASSERT_EQ(a->geometry()->materials().size(), 1u);
    // Same colour, two materials: changing one leaves the other.
    const auto ma = a->geometry()->firstMaterial(), mb = b->geometry()->firstMaterial();
    EXPECT_NE(ma, mb);
    ma->diffuse.set(scene::Color::sRGB(1, 0, 0));
    EXPECT_EQ(*mb->diffuse.color(), scene::Color::sRGB(0x12 / 255.0, 0x34 / 255.0, 0x56 / 255.0));

    // Under another parent, when one is named.
    auto group = scene::Node::make();
    // With a parent named, the part goes there instead, and the model's own node keeps its 2
    // children.
    auto c = addPart(model, scene::Geometry::sphere(0.1), 0, {0, 0, 0}, {.parent = group});
    EXPECT_EQ(c->parent(), group);
    EXPECT_EQ(model.node()->childNodes().size(), 2u);
}

TEST(Parts, NamedAnglesAndScalesReplaceOnlyTheirComponents) {
    const Model model;
    struct Case {
        PartOptions options;
        geo::Vec3d euler, scale;
    };
    // An unset angle counts as 0 and an unset scale as 1, so {.y = 0.55} gives (1, 0.55, 1).
    // Naming an angle of 0 gives the same as leaving it out.
    const std::vector<Case> cases = {
        {{.euler = {.x = 0.5}}, {0.5, 0, 0}, {1, 1, 1}},
        {{.euler = {.z = -0.48}}, {0, 0, -0.48}, {1, 1, 1}},
        {{.scale = {.y = 0.55}}, {0, 0, 0}, {1, 0.55, 1}},
        {{.euler = {.y = 0.1, .z = 0.2}, .scale = {.x = 2, .z = 0.31}},
         {0, 0.1, 0.2},
         {2, 1, 0.31}},
        {{.euler = {.z = 0}}, {0, 0, 0}, {1, 1, 1}},
    };
    for (const auto& c : cases) {
        auto node = addPart(model, scene::Geometry::sphere(0.1), 0, {0, 0, 0}, c.options);
        EXPECT_EQ(node->eulerAngles(), c.euler);
        EXPECT_EQ(node->scale(), c.scale);
    }
}

TEST(Parts, BoxChamferDefaultsToTheSmallerOfAFractionOfItsHeightAndSixMillimetres) {
    struct Case {
        double height;
        std::optional<double> chamfer;
        double expected;
    };
    // The default is the lesser of 0.15 x height and 0.006, which meet at a height of 0.04: 0.018
    // gives 0.0027, while 0.09 would give 0.0135 and is held at 0.006. A given chamfer is used as
    // it is, so 0.0 means square edges and not the default.
    for (const Case& c :
         {Case{0.018, std::nullopt, 0.15 * 0.018}, Case{0.04, std::nullopt, 0.006},
          Case{0.09, std::nullopt, 0.006}, Case{0.31, 0.0, 0.0}, Case{0.21, 0.089, 0.089}}) {
        const auto box = partBox(1, c.height, 1, c.chamfer);
        EXPECT_DOUBLE_EQ(box->as<scene::Box>()->chamferRadius, c.expected) << c.height;
        EXPECT_EQ(box->as<scene::Box>()->height, c.height);
    }
}

}  // namespace
}  // namespace qv
