/*
 * Checks that a prop record is turned into the expected tree of scene nodes, shape by shape. A
 * test fills in a Fields value, whose model() builds a PropFit and returns the root node; the test
 * then picks children by index and compares their primitive, place, turn, scale, colour and
 * finish. Because parts are found by index, the order in which a model adds them is part of what
 * is pinned here. The first tests cover the frame shared by the shapes (root name, child count,
 * finishes, glow), and the later ones the sizes each shape derives from proportion and
 * heightToWidth.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "main/modelkit/Parts.h"
#include "main/keepsakes/dioramas/vista/PropDetail.h"
#include "main/keepsakes/dioramas/vista/PropFit.h"
#include "platform/graphics/GuiApplication.h"
#include "tests/main/keepsakes/dioramas/RecordCoding.h"
#include "tests/main/keepsakes/dioramas/vista/DioramaSupport.h"

namespace qv {
namespace {

using Shape = PropFit::Shape;
using test::boxOf;
using test::colorOf;
using test::finishOf;
using test::materialOf;
using test::primitive;
using test::PrintTo;
constexpr double pi = std::numbers::pi;

// A record's fields with valid defaults and no heightToWidth, so a table row names only what
// it changes.
struct Fields {
    // Designated initialisers must follow the declaration order, so moving a field here breaks
    // table rows that set several, such as shape before proportion before heightToWidth.
    Shape shape = Shape::spheres;
    geo::Rect bounds = test::rect(0.2, 0.1, 0.5, 0.6);
    std::int64_t paint = 0x3C94AE;
    std::int64_t trim = 0xE99313;
    double proportion = 0.5;
    std::optional<double> heightToWidth = std::nullopt;

    // The braces pass the fields to PropFit by position, so their order must match what PropFit
    // takes, not just what Fields declares.
    PropFit fit() const { return {shape, bounds, paint, trim, proportion, heightToWidth}; }
    std::shared_ptr<scene::Node> model() const { return fit().model(); }
};

// Returns a reference into the node's own list, so the node must outlive it. That is why the tests
// keep the root in a local variable before binding its children.
const std::vector<std::shared_ptr<scene::Node>>& children(const std::shared_ptr<scene::Node>& n) {
    return n->childNodes();
}

// --- The frame ---

TEST(PropModel, InvalidRecordsGiveAnEmptyUnnamedNode) {
    // Each shape is tried with three records that break one rule apiece, so a missing check shows
    // up whichever builder the shape would have led to.
    for (Shape shape :
         {Shape::spheres, Shape::cap, Shape::board, Shape::tower, Shape::veranda, Shape::bench}) {
        // A proportion of 1.2 is above the 1 that other tables use as a valid value, and 0.19 is
        // just below the valid ratio 0.2. A negative trim is no colour.
        for (const Fields& f :
             {Fields{.shape = shape, .proportion = 1.2}, Fields{.shape = shape, .trim = -1},
              Fields{.shape = shape, .heightToWidth = 0.19}}) {
            const auto node = f.model();
            EXPECT_FALSE(node->name().has_value());
            EXPECT_TRUE(node->childNodes().empty());
            EXPECT_FALSE(node->geometry());
        }
    }
}

// The tables name their instances by printing the case, and googletest needs such names to be
// unique within a table and made of letters, digits and underscores. A new row's name must keep to
// that.
struct FrameCase {
    const char* name;
    Fields fields;
    const char* title;
    std::size_t children;
};

class PropFrame : public testing::TestWithParam<FrameCase> {};

// Counts direct children, so a group counts as one however many parts it holds. The root must
// carry no geometry of its own.
TEST_P(PropFrame, NamesTheRootAndBuildsTheShapesParts) {
    const auto root = GetParam().fields.model();
    EXPECT_EQ(root->name(), GetParam().title);
    EXPECT_EQ(children(root).size(), GetParam().children);
    EXPECT_FALSE(root->geometry());
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PropFrame,
    testing::Values(
        // 11 parts and 4 side frames.
        FrameCase{"lightInstallation", {.shape = Shape::spheres}, "Light installation", 15},
        FrameCase{"festivalHat", {.shape = Shape::cap}, "Festival hat", 58},
        // 22 parts and the two groups.
        FrameCase{"shopSign", {.shape = Shape::board}, "Shop sign", 22},
        FrameCase{"cablewayTower", {.shape = Shape::tower}, "Cableway tower", 113},
        // The raised group and 64 parts.
        FrameCase{"timberVeranda", {.shape = Shape::veranda}, "Timber veranda", 65},
        FrameCase{"windowSeat", {.shape = Shape::bench}, "Window seat", 75},
        FrameCase{"tallWindowSeat",
                  {.shape = Shape::bench, .proportion = 1, .heightToWidth = 1.36},
                  "Window seat",
                  96}),
    testing::PrintToStringParamName());

// Every colour in the accent table takes its finish, every other one the shape's default.
struct FinishCase {
    const char* name;
    Fields fields;
    // The finish expected for a part whose colour is not in the accent table.
    Finish standard;
};

class PropFinishes : public testing::TestWithParam<FinishCase> {};

// Keyed by plain RGB value. The lookup is by colour alone, so a record's paint or trim that equals
// a key changes the finish of the parts it colours, as the brassSphere and brassBand rows show.
const std::map<std::int64_t, Finish> accents = {{0xFFCF73, Finish::brass},
                                                {0xFFEFCD, Finish::glaze},
                                                {0x273B4B, Finish::aluminum},
                                                {0x935229, Finish::maple},
                                                {0x66311E, Finish::maple}};

// Walks the parts that test::parts finds under the root and judges each by its own colour, so no
// list of parts has to be kept in step with the models.
TEST_P(PropFinishes, AccentColoursTakeTheirFinishAndTheRestTheShapesDefault) {
    const auto root = GetParam().fields.model();
    const auto all = test::parts(root);
    // Without this an empty model would pass, since the loop below would have nothing to check.
    ASSERT_FALSE(all.empty());
    for (const auto& part : all) {
        const std::int64_t color = colorOf(*part);
        const auto accent = accents.find(color);
        const Finish expected = accent == accents.end() ? GetParam().standard : accent->second;
        // A local copy, because the highlight is swapped out below before the finish is
        // identified.
        scene::Material material = materialOf(*part);
        // The light installation's spheres carry a warm highlight over their finish's own.
        if (primitive<scene::Sphere>(*part) && GetParam().fields.shape == Shape::spheres) {
            // The highlight is checked first and then replaced by the one the expected finish
            // would set. Otherwise finishOf would be comparing a material that differs from its
            // finish on purpose.
            EXPECT_EQ(*material.specular.color(), srgbColor(0xE1866E));
            scene::Material reference;
            expected.apply(reference);
            material.specular = reference.specular;
        }
        EXPECT_EQ(finishOf(material), expected) << std::hex << color;
        EXPECT_TRUE(material.isDoubleSided);
        EXPECT_EQ(material.transparency, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PropFinishes,
    testing::Values(
        FinishCase{"lightInstallation", {.shape = Shape::spheres}, Finish::glaze},
        FinishCase{"brassSphere", {.shape = Shape::spheres, .paint = 0xFFCF73}, Finish::glaze},
        FinishCase{"festivalHat", {.shape = Shape::cap}, Finish::enamel},
        FinishCase{"brassBand", {.shape = Shape::cap, .trim = 0xFFCF73}, Finish::enamel},
        FinishCase{"shopSign", {.shape = Shape::board}, Finish::enamel},
        FinishCase{"cablewayTower", {.shape = Shape::tower}, Finish::aluminum},
        FinishCase{"timberVeranda", {.shape = Shape::veranda}, Finish::maple},
        FinishCase{"windowSeat", {.shape = Shape::bench, .trim = 0x273B4B}, Finish::maple}),
    testing::PrintToStringParamName());

// A plain test can share the name of the parameterised suite because the instances are registered
// under the prefix Shapes/. It fixes which parts take the record's colour, where the table test
// accepts any part that has it.
TEST(PropFinishes, ARecordColourInTheTableDressesItsParts) {
    const auto sphere = Fields{.paint = 0xFFCF73}.model();
    // Child 6 is the first sphere, which takes the paint.
    EXPECT_EQ(colorOf(*children(sphere)[6]), 0xFFCF73);
    const auto hat = Fields{.shape = Shape::cap, .trim = 0xFFCF73}.model();
    for (std::size_t i : {1, 3, 46}) {  // band, top button, peak
        EXPECT_EQ(finishOf(materialOf(*children(hat)[i])), Finish::brass) << i;
    }
    EXPECT_EQ(finishOf(materialOf(*children(hat)[0])), Finish::enamel);  // the crown
}

// Only the parts the tables give a glow colour glow, each with that colour.
struct GlowCase {
    const char* name;
    Fields fields;
    // Maps a glow colour to the number of parts showing it. The whole map is compared, so an
    // unexpected glow colour fails as surely as a wrong count, and an empty map means nothing may
    // glow.
    std::map<std::int64_t, int> glowing;
};

class PropGlow : public testing::TestWithParam<GlowCase> {};

TEST_P(PropGlow, OnlyTheNamedPartsGlow) {
    EXPECT_EQ(test::glowCensus(GetParam().fields.model()), GetParam().glowing);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PropGlow,
    testing::Values(
        // Six rings, two spheres and 24 lamps.
        GlowCase{"lightInstallation",
                 {.shape = Shape::spheres},
                 {{0x83100D, 6}, {0x4A0B07, 2}, {0x631617, 24}}},
        GlowCase{"festivalHat", {.shape = Shape::cap}, {}},
        GlowCase{"shopSign", {.shape = Shape::board}, {}},
        GlowCase{"cablewayTower", {.shape = Shape::tower}, {{0x511405, 2}}},
        GlowCase{"timberVeranda", {.shape = Shape::veranda}, {{0x521003, 4}}},
        GlowCase{"windowSeat", {.shape = Shape::bench}, {{0x2A1A09, 4}, {0x784715, 1}}}),
    testing::PrintToStringParamName());

// --- Light installation ---

TEST(LightInstallation, PlinthSpheresAndLampsInTheirOrder) {
    const auto root = Fields{.paint = 0x112233, .trim = 0x445566}.model();
    const auto& c = children(root);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(boxOf(*c[i])) << i;
    for (std::size_t first : {3, 7}) {
        const std::int64_t color = first == 3 ? 0x112233 : 0x445566;
        // The radius is read from the model, so the ring check holds for either sphere. With a
        // radius of 0.438 the rings come to 0.09855, 0.1971 and 0.29565.
        const double r = primitive<scene::Sphere>(*c[first + 3])->radius;
        for (std::size_t k = 0; k < 3; ++k) {
            const auto* ring = primitive<scene::Torus>(*c[first + k]);
            ASSERT_TRUE(ring);
            EXPECT_DOUBLE_EQ(ring->ringRadius, double(k + 1) * r * 0.225);
            EXPECT_EQ(c[first + k]->position().y, 0.102);
            EXPECT_EQ(colorOf(*c[first + k]), color);
        }
        EXPECT_EQ(colorOf(*c[first + 3]), color);
    }
    // Sides k quarter turns about y: 7 lamps on the long faces, 5 on the ends.
    const std::size_t lamps[] = {7, 5, 7, 5};
    for (int k = 0; k < 4; ++k) {
        const auto& side = c[11 + std::size_t(k)];
        // A side is a bare frame: its turn carries the lamps round, so each side can place them in
        // the same local way along x.
        EXPECT_FALSE(side->geometry());
        EXPECT_NEAR(side->eulerAngles().y, k * pi / 2, 1e-15);
        ASSERT_EQ(side->childNodes().size(), lamps[k]);
        // The halving is integer division, which centres an odd row on x = 0: 7 lamps start at -3
        // * 0.178 = -0.534 and 5 at -2 * 0.178 = -0.356. The count is made a double before the
        // minus sign, as negating an unsigned value would wrap.
        EXPECT_EQ(side->childNodes()[0]->position(),
                  (geo::Vec3d{-double(lamps[k] / 2) * 0.178, 0.022, k % 2 == 0 ? 0.55 : 0.69}));
    }
}

struct SpheresCase {
    const char* name;
    double proportion;
    std::optional<double> heightToWidth;
    // R2 is the second sphere's radius and d the distance between the centres along z. The rows
    // fit R2 = 0.24 + 0.18 * proportion, and d = 1.22 * ratio held between 0.26 and 0.55, with the
    // no-ratio value equal to a ratio of 0.28. So 0.2 gives 0.244, raised to 0.26, and 0.3 gives
    // 0.366.
    double R2, d;
};

class LightInstallationSizes : public testing::TestWithParam<SpheresCase> {};

TEST_P(LightInstallationSizes, TheSpheresTouchAcross) {
    const SpheresCase& c = GetParam();
    const auto root = Fields{.proportion = c.proportion, .heightToWidth = c.heightToWidth}.model();
    const auto& first = *children(root)[6];
    const auto& second = *children(root)[10];
    EXPECT_EQ(primitive<scene::Sphere>(first)->radius, 0.438);
    EXPECT_NEAR(primitive<scene::Sphere>(second)->radius, c.R2, 1e-12);
    // 1.752 is 4 * 0.438. Spheres resting on one plane touch when the squared horizontal distance
    // of their centres is four times the product of the radii, so s is what remains along x once d
    // is used along z. For R2 = 0.33 and d = 0.26, s is sqrt(0.57816 - 0.0676), about 0.7145.
    const double s = std::sqrt(1.752 * c.R2 - c.d * c.d);
    EXPECT_NEAR(first.position().x, -s / 2, 1e-12);
    EXPECT_NEAR(first.position().z, c.d / 2, 1e-12);
    EXPECT_NEAR(first.position().y, 0.538, 1e-12);
    EXPECT_NEAR(second.position().x, s / 2, 1e-12);
    EXPECT_NEAR(second.position().z, -c.d / 2, 1e-12);
    EXPECT_NEAR(second.position().y, c.R2 + 0.1, 1e-12);
    // Resting on one plane, they touch: the centres' distance is the sum of the radii.
    const geo::Vec3d low1 = first.position() - geo::Vec3d{0, 0.438, 0};
    const geo::Vec3d low2 = second.position() - geo::Vec3d{0, c.R2, 0};
    // Moving each centre down by its radius leaves two points on the supporting plane, so this
    // measures the horizontal distance alone.
    EXPECT_NEAR(test::distance(low1, low2), 2 * std::sqrt(0.438 * c.R2), 1e-12);
    EXPECT_NEAR(test::distance(first.position(), second.position()), 0.438 + c.R2, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(EdgeValues, LightInstallationSizes,
                         testing::Values(SpheresCase{"largestWithoutRatio", 1, std::nullopt, 0.42,
                                                     0.3416},
                                         SpheresCase{"smallest", 0.1, std::nullopt, 0.258, 0.3416},
                                         SpheresCase{"lowRatioRaised", 0.5, 0.2, 0.33, 0.26},
                                         SpheresCase{"ratio03", 0.5, 0.3, 0.33, 0.366},
                                         SpheresCase{"highRatioLowered", 0.5, 2.5, 0.33, 0.55}),
                         testing::PrintToStringParamName());

// --- Festival hat ---

struct HatCase {
    const char* name;
    double proportion;
    std::optional<double> heightToWidth;
    // Height of the crown. The rows stay within 0.3 to 0.58: a ratio of 0.2 is raised to the lower
    // limit and a ratio of 1 is lowered to the upper one.
    double H;
};

class FestivalHatHeight : public testing::TestWithParam<HatCase> {};

// Ears, eyes and button are placed from H, so a change to the crown's height must move them too.
// For H = 0.42 the ear is 0.3024 tall at y 0.2856, the eye sits at 0.2016 and its highlight at
// 0.2216.
TEST_P(FestivalHatHeight, CarriesTheButtonEarsAndEyes) {
    const double H = GetParam().H;
    const auto root = Fields{.shape = Shape::cap,
                             .proportion = GetParam().proportion,
                             .heightToWidth = GetParam().heightToWidth}
                          .model();
    const auto& c = children(root);
    const auto* crown = primitive<scene::Mesh>(*c[0]);
    ASSERT_TRUE(crown);
    EXPECT_NEAR(c[0]->geometry()->bounds()->max.y, H, 1e-6);  // its flat top, in float
    EXPECT_NEAR(c[3]->position().y, H + 0.01, 1e-12);
    // Each ear is followed by its eye and the eye's highlight, so the two sets start three apart.
    for (std::size_t ear : {40, 43}) {
        EXPECT_NEAR(primitive<scene::Pyramid>(*c[ear])->height, 0.72 * H, 1e-12);
        EXPECT_NEAR(c[ear]->position().y, 0.68 * H, 1e-12);
        EXPECT_NEAR(c[ear + 1]->position().y, 0.48 * H, 1e-12);         // eye
        EXPECT_NEAR(c[ear + 2]->position().y, 0.48 * H + 0.02, 1e-12);  // highlight
    }
}

INSTANTIATE_TEST_SUITE_P(EdgeValues, FestivalHatHeight,
                         testing::Values(HatCase{"lowRatioRaised", 0.5, 0.2, 0.3},
                                         HatCase{"ratio1Lowered", 0.5, 1.0, 0.58},
                                         HatCase{"ratioHalf", 0.5, 0.5, 0.42},
                                         HatCase{"smallProportionRaised", 0.1, std::nullopt, 0.3},
                                         HatCase{"fullProportion", 1, std::nullopt, 0.58},
                                         HatCase{"halfProportion", 0.5, std::nullopt, 0.38}),
                         testing::PrintToStringParamName());

TEST(FestivalHat, PartsInOrderWithTheirTurnsAndScales) {
    const auto root = Fields{.shape = Shape::cap}.model();
    const auto& c = children(root);
    EXPECT_TRUE(primitive<scene::Mesh>(*c[1]));
    EXPECT_TRUE(primitive<scene::Torus>(*c[2]));
    // 36 beads at steps of pi / 18, that is 10 degrees, close the ring with no bead repeated at
    // 360 degrees. They fill indices 4 to 39.
    for (std::size_t i = 0; i < 36; ++i) {
        const auto& bead = *c[4 + i];
        const double a = double(i) * pi / 18;
        ASSERT_TRUE(primitive<scene::Sphere>(bead));
        EXPECT_EQ(bead.eulerAngles(), (geo::Vec3d{0, a, 0}));
        EXPECT_EQ(bead.scale(), (geo::Vec3d{1, 0.36, 0.35}));
        EXPECT_EQ(colorOf(bead), 0xFFEFCD);
    }
    // The sides mirror each other: the left ear at x -0.24 tilts by +0.8 and the right one at
    // +0.24 by -0.8.
    for (int s : {-1, 1}) {
        const auto& ear = *c[s < 0 ? 40 : 43];
        EXPECT_EQ(ear.eulerAngles(), (geo::Vec3d{0, pi / 4, -0.8 * s}));
        EXPECT_EQ(ear.position().x, 0.24 * s);
        EXPECT_EQ(c[s < 0 ? 41 : 44]->eulerAngles(), (geo::Vec3d{pi / 2, 0, 0}));
    }
    EXPECT_EQ(c[46]->scale(), (geo::Vec3d{1, 1, 0.7}));                         // peak
    EXPECT_EQ(c[47]->scale(), (geo::Vec3d{1, 1, 0.7}));                         // peak rim
    for (std::size_t i = 48; i < 55; ++i) EXPECT_EQ(colorOf(*c[i]), 0x68391D);  // strap
    EXPECT_EQ(c[55]->position(), (geo::Vec3d{0, 0.138, -0.468}));               // buckle
    EXPECT_EQ(c[57]->position(), (geo::Vec3d{0.027, 0.138, -0.48}));
}

// --- Shop sign ---

struct SignCase {
    const char* name;
    double proportion;
    std::optional<double> heightToWidth;
    // L is the lift that a tall ratio adds and F the height of the face. The rows fit L = ratio -
    // 1 held between 0 and 0.72, and F = 0.34 + 0.46 * proportion + 0.28 * L. A proportion of 0.5
    // with ratio 1.5 gives L = 0.5 and F = 0.34 + 0.23 + 0.14 = 0.71.
    double L, F;
};

class ShopSignSizes : public testing::TestWithParam<SignCase> {};

TEST_P(ShopSignSizes, LiftFacePostsAndGroups) {
    const SignCase& s = GetParam();
    const auto root =
        Fields{.shape = Shape::board, .proportion = s.proportion, .heightToWidth = s.heightToWidth}
            .model();
    const auto& c = children(root);
    // Z is how far the upper parts rise, B the height of the face's lower edge and P the length of
    // a post. For L = 0.5 and F = 0.71 they are 0.36, 0.911 and 1.521.
    const double Z = 0.72 * s.L, B = 0.551 + Z, P = B + s.F - 0.1;
    EXPECT_NEAR(boxOf(*c[1])->height, P, 1e-12);  // post
    // The centre lies half a post above 0.035, so the lower end stays at 0.035 and the post grows
    // upwards only.
    EXPECT_NEAR(c[1]->position().y, 0.5 * P + 0.035, 1e-12);
    EXPECT_NEAR(c[9]->position().y, P - 0.02, 1e-12);     // upper rail
    EXPECT_NEAR(boxOf(*c[13])->height, 0.65 + Z, 1e-12);  // backing board
    EXPECT_NEAR(boxOf(*c[14])->height, s.F, 1e-12);       // face
    EXPECT_NEAR(c[14]->position().y, B + s.F / 2, 1e-12);
    EXPECT_NEAR(c[15]->position().y, 0.586 + Z, 1e-12);  // first scallop
    const auto& lettering = *c[20];
    const auto& emblem = *c[21];
    EXPECT_NEAR(lettering.position().y, Z, 1e-12);
    EXPECT_NEAR(emblem.scale().x, 1 + 0.28 * s.L, 1e-12);
    EXPECT_NEAR(emblem.scale().y, 1 + 0.28 * s.L, 1e-12);
    EXPECT_EQ(emblem.scale().z, 1);
    // The offset makes the emblem grow about local height 0.347 instead of its origin: that point
    // ends at 0.347 + Z / 2 for whatever scale. With L = 0.5 the scale is 1.14 and y is 0.18 -
    // 0.04858 = 0.13142.
    EXPECT_NEAR(emblem.position().y, Z / 2 - 0.347 * 0.28 * s.L, 1e-12);
    // This position is local to the lettering group. The group already carries the lift Z, so
    // adding it here as well would count it twice.
    EXPECT_NEAR(lettering.childNodes()[1]->position().y, 0.2 * s.F + 0.55, 1e-12);  // gilt rule
}

INSTANTIATE_TEST_SUITE_P(EdgeValues, ShopSignSizes,
                         testing::Values(SignCase{"fullWithoutRatio", 1, std::nullopt, 0, 0.8},
                                         SignCase{"smallWithoutRatio", 0.1, std::nullopt, 0, 0.386},
                                         SignCase{"wideRatioNoLift", 0.5, 0.8, 0, 0.57},
                                         SignCase{"ratio15", 0.5, 1.5, 0.5, 0.71},
                                         SignCase{"tallestLowered", 0.5, 2.5, 0.72,
                                                  0.57 + 0.28 * 0.72}),
                         testing::PrintToStringParamName());

TEST(ShopSign, ChildrenInOrderWithTheTwoGroups) {
    const auto root = Fields{.shape = Shape::board}.model();
    const auto& c = children(root);
    // Stops the test before an index past the end is read, as the checks below reach child 21.
    ASSERT_EQ(c.size(), 22u);
    // Per leg: foot, post, strut (a beam); per rail: the rail and its two bolts.
    EXPECT_EQ(colorOf(*c[0]), 0x66311E);
    EXPECT_EQ(c[0]->position().x, -0.38);
    EXPECT_EQ(c[3]->position().x, 0.38);
    EXPECT_TRUE(primitive<scene::Cylinder>(*c[7]));
    EXPECT_EQ(c[7]->eulerAngles(), (geo::Vec3d{pi / 2, 0, 0}));
    EXPECT_EQ(colorOf(*c[12]), 0x935229);  // brace
    EXPECT_EQ(colorOf(*c[13]), 0xE99313);  // board, the trim
    EXPECT_EQ(colorOf(*c[14]), 0x3C94AE);  // face, the paint
    for (std::size_t i = 15; i < 20; ++i) EXPECT_TRUE(primitive<scene::Cylinder>(*c[i]));
    EXPECT_FALSE(c[20]->geometry());
    EXPECT_EQ(c[20]->childNodes().size(), 4u);
    EXPECT_TRUE(primitive<scene::Text>(*c[20]->childNodes()[0]));
    EXPECT_EQ(c[21]->childNodes().size(), 20u);
    EXPECT_TRUE(primitive<scene::Cone>(*c[21]->childNodes()[1]));
    EXPECT_EQ(c[21]->childNodes()[1]->scale(), (geo::Vec3d{1, 1, 0.47}));
}

struct LetteringCase {
    const char* name;
    // w and h are the size of the unscaled text box, F the height of the face and k the scale
    // expected.
    double w, h, F, k;
};

class LetteringScale : public testing::TestWithParam<LetteringCase> {};

// The rows follow from the smaller of 0.64 / w and 0.59 * F / h, with w and h taken as at least 1.
// For 3 by 2 on a face of 0.8 that is min(0.2133, 0.236) = 0.2133. The floor of 1 keeps empty text
// from dividing by zero, and stops a box of 0.5 from being enlarged to 0.944.
TEST_P(LetteringScale, FitsTheWidthOrTheFace) {
    const LetteringCase& c = GetParam();
    EXPECT_NEAR(detail::prop::letteringScale(c.w, c.h, c.F), c.k, 1e-15);
}

INSTANTIATE_TEST_SUITE_P(Boxes, LetteringScale,
                         testing::Values(LetteringCase{"wide", 3, 2, 0.8, 0.64 / 3},
                                         LetteringCase{"tall", 1, 3, 0.8, 0.472 / 3},
                                         LetteringCase{"underOneUnit", 0.5, 0.5, 0.8, 0.472},
                                         LetteringCase{"emptyText", 0, 0, 0.386, 0.59 * 0.386},
                                         LetteringCase{"emptyTextOnATallFace", 0, 0, 1.2, 0.64}),
                         testing::PrintToStringParamName());

// Declared before the tests that start a GUI application, so that in a run of the whole binary
// it happens before one exists.
TEST(ShopSignLettering, WithoutAGuiApplicationTheWordIsEmptyButPlaced) {
    // An application cannot be ruled out when tests are shuffled or run after others, so the test
    // then skips instead of failing.
    if (QCoreApplication::instance()) GTEST_SKIP() << "an application already exists";
    const auto root = Fields{.shape = Shape::board, .proportion = 1}.model();
    const auto& text = *children(root)[20]->childNodes()[0];
    EXPECT_TRUE(text.geometry()->isEmpty());
    EXPECT_EQ(primitive<scene::Text>(text)->string, "Caf\u00e9");
    // At proportion 1 the face is 0.8 high, and empty text takes the height limit 0.59 * 0.8 =
    // 0.472. The line it is placed on is 0.56 * 0.8 + 0.55 = 0.998.
    EXPECT_NEAR(text.scale().x, 0.472, 1e-15);
    EXPECT_NEAR(text.position().y, 0.998, 1e-12);
}

TEST(ShopSignLettering, TheWordIsFittedAndCentredOnTheFace) {
    // The glyph outlines need a GUI application, so one must exist before the model is built.
    ASSERT_TRUE(gfx::ensureGuiApplication());
    for (double proportion : {0.1, 1.0}) {
        SCOPED_TRACE(proportion);
        const Fields fields{.shape = Shape::board, .proportion = proportion, .heightToWidth = 1.5};
        // The ratio 1.5 gives a lift of 0.5, hence the last term. F is 0.526 for the small sign
        // and 0.94 for the large one.
        const double F = 0.46 * proportion + 0.34 + 0.28 * 0.5;
        const auto root = fields.model();
        const auto& text = *children(root)[20]->childNodes()[0];
        const auto* t = primitive<scene::Text>(text);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->string, "Caf\u00e9");
        EXPECT_EQ(t->extrusionDepth, 1.7);
        EXPECT_EQ(t->font.pointSizeF(), 36);
        EXPECT_TRUE(t->font.bold());
        const auto box = text.geometry()->bounds();
        // Without glyphs there is no box to measure, and the lines below would dereference an
        // empty value.
        ASSERT_TRUE(box) << "no glyphs: is a font installed?";
        const double k = text.scale().x;
        EXPECT_EQ(text.scale(), (geo::Vec3d{k, k, k}));
        const double w = k * (box->max.x - box->min.x), h = k * (box->max.y - box->min.y);
        EXPECT_LE(w, 0.64 + 1e-12);
        EXPECT_LE(h, 0.59 * F + 1e-12);
        // Staying inside both limits would also hold for text that is far too small. Requiring one
        // limit to be met exactly shows the scale is the largest that fits.
        EXPECT_TRUE(std::abs(w - 0.64) < 1e-12 || std::abs(h - 0.59 * F) < 1e-12);
        // The scaled box's centre is the face's lettering line.
        EXPECT_NEAR(text.position().x + k * (box->min.x + box->max.x) / 2, 0, 1e-12);
        EXPECT_NEAR(text.position().y + k * (box->min.y + box->max.y) / 2, 0.56 * F + 0.55, 1e-12);
        EXPECT_EQ(text.position().z, 0.088);
    }
}

// --- Cableway tower ---

struct TowerCase {
    const char* name;
    double proportion;
    std::optional<double> heightToWidth;
    // Width of the crossarms. With a ratio the rows fit 1.15 / ratio held between 0.54 and 1.05:
    // 2.5 gives 0.46, raised to 0.54, and 0.2 gives 5.75, lowered to 1.05. Without one, a
    // proportion of 0.1 gives 0.537, so that lower limit does not apply there.
    double W;
};

class CablewayTowerWidth : public testing::TestWithParam<TowerCase> {};

TEST_P(CablewayTowerWidth, SetsTheCrossarmsRailingsLampsAndTruss) {
    const double W = GetParam().W;
    const auto root = Fields{.shape = Shape::tower,
                             .proportion = GetParam().proportion,
                             .heightToWidth = GetParam().heightToWidth}
                          .model();
    const auto& c = children(root);
    // Both passes add these parts in the same order, so one set of offsets from the sheave serves
    // for both.
    for (std::size_t first : {7, 35}) {  // the two top-side passes
        const double sx = first == 7 ? -1 : 1;
        EXPECT_NEAR(c[first]->position().x, 0.431 * W * sx, 1e-12);  // sheave
        EXPECT_NEAR(boxOf(*c[first + 11])->width, W, 1e-12);         // crossarm
        // The crossarms lie at 1.024 and 1.152, which are 0.128 apart. The truss diagonals below
        // have to span that gap.
        EXPECT_NEAR(c[first + 11]->position().y, 1.088 + 0.064 * sx, 1e-12);
        EXPECT_NEAR(boxOf(*c[first + 13])->width, W, 1e-12);             // handrail
        EXPECT_NEAR(c[first + 14]->position().x, -0.48 * W, 1e-12);      // first railing post
        EXPECT_NEAR(c[first + 21]->position().x, 0.48 * W * sx, 1e-12);  // lamp
        EXPECT_EQ(c[first + 21]->position().z, 0.087);
    }
    // Eight panels of width W / 8 share the width, so the centres run from -3.5 to +3.5 panels.
    // For W = 1.05 a panel is 0.13125 wide and its diagonal about 0.1833 long; the sign of the
    // turn alternates to make the zigzag.
    for (std::size_t j = 0; j < 8; ++j) {
        const auto& diagonal = *c[105 + j];
        EXPECT_NEAR(boxOf(diagonal)->height, std::hypot(W / 8, 0.128), 1e-12);
        EXPECT_NEAR(diagonal.position().x, (double(j) - 3.5) * W / 8, 1e-12);
        const double theta = std::atan(W / 8 / 0.128);
        EXPECT_NEAR(diagonal.eulerAngles().z, j % 2 == 0 ? theta : -theta, 1e-12);
    }
}

INSTANTIATE_TEST_SUITE_P(EdgeValues, CablewayTowerWidth,
                         testing::Values(TowerCase{"narrowestWithoutRatio", 0.1, std::nullopt,
                                                   0.537},
                                         TowerCase{"widestWithoutRatio", 1, std::nullopt, 1.05},
                                         TowerCase{"tallRaised", 0.1, 2.5, 0.54},
                                         TowerCase{"flatLowered", 0.5, 0.2, 1.05},
                                         TowerCase{"between", 0.5, 1.2, 1.15 / 1.2}),
                         testing::PrintToStringParamName());

// The two records differ in proportion and ratio, and so in crossarm width, which must not reach
// the lattice. Children 57 to 104 are compared end by end: six levels of eight parts each.
TEST(CablewayTower, TheLatticeIsTheSameForEveryRecordAndZigZags) {
    const auto a = Fields{.shape = Shape::tower, .proportion = 0.1}.model();
    const auto b = Fields{.shape = Shape::tower, .proportion = 1, .heightToWidth = 0.3}.model();
    for (std::size_t i = 57; i < 105; ++i) {
        const auto [a0, a1] = test::beamEnds(*children(a)[i], *a);
        const auto [b0, b1] = test::beamEnds(*children(b)[i], *b);
        EXPECT_LT(test::distance(a0, b0) + test::distance(a1, b1), 1e-6) << i;
    }
    // Level 0 starts its diagonals at −hx on the z faces and at −hz on the x faces; level 1
    // at +hx and +hz. The legs end on the lattice's top frame.
    auto start = [&](std::size_t i) { return test::beamEnds(*children(a)[i], *a).first; };
    EXPECT_NEAR(start(57 + 2).x, -0.085, 1e-6);
    EXPECT_NEAR(start(57 + 3).z, -0.098, 1e-6);
    // The lattice narrows evenly over its six levels, from a half-width of 0.085 to 0.035 in x and
    // 0.098 to 0.062 in z. One level up that is 0.085 - 0.05 / 6, about 0.0767, and 0.098 - 0.036
    // / 6 = 0.092.
    EXPECT_NEAR(start(65 + 2).x, 0.085 - 0.05 / 6, 1e-6);
    EXPECT_NEAR(start(65 + 3).z, 0.098 - 0.036 / 6, 1e-6);
    const auto [foot, top] = test::beamEnds(*children(a)[3], *a);  // first leg
    EXPECT_LT(test::distance(foot, {-0.085, 0.16, -0.098}), 1e-6);
    EXPECT_LT(test::distance(top, {-0.035, 1.024, -0.062}), 1e-6);
    EXPECT_LT(test::distance(test::beamEnds(*children(a)[104], *a).second, {0.035, 1.024, -0.062}),
              1e-6);
}

// --- Timber veranda ---

struct VerandaCase {
    const char* name;
    double proportion;
    std::optional<double> heightToWidth;
    // r is the rise and D the roof's pitch in radians. The rows fit r = ratio - 0.8 held between 0
    // and 0.54, and D = 0.15 + 0.23 * proportion. Proportion 0.5 with ratio 1 gives 0.2 and 0.265.
    double r, D;
};

class TimberVerandaSizes : public testing::TestWithParam<VerandaCase> {};

TEST_P(TimberVerandaSizes, TheRiseLiftsTheGroupAndThePitchTheRoof) {
    const VerandaCase& v = GetParam();
    const auto root =
        Fields{
            .shape = Shape::veranda, .proportion = v.proportion, .heightToWidth = v.heightToWidth}
            .model();
    const auto& group = children(root)[0];
    EXPECT_FALSE(group->geometry());
    EXPECT_NEAR(group->position().y, v.r, 1e-15);
    EXPECT_EQ(group->position().x, 0);
    EXPECT_EQ(group->position().z, 0);
    ASSERT_EQ(group->childNodes().size(), 66u);

    const auto posts = test::boxes(root, 0.064, 0.064);
    ASSERT_EQ(posts.size(), 6u);
    for (const auto& post : posts) {
        // The posts must stretch with the rise, not move with it, so they belong to the root and
        // not to the raised group.
        EXPECT_EQ(post->parent(), root);
        EXPECT_NEAR(boxOf(*post)->height, 0.62 + v.r, 1e-12);
        // Height and centre together keep the lower end at 0.415 - 0.31 = 0.105 for every rise,
        // while the top climbs by r.
        EXPECT_NEAR(post->position().y, 0.415 + v.r / 2, 1e-12);
    }
    // The knee braces hang under the root and still follow the rise.
    for (std::size_t i : {11, 12}) {
        const auto [low, high] = test::beamEnds(*children(root)[i], *root);
        EXPECT_NEAR(low.y, v.r + 0.52, 1e-6);
        EXPECT_NEAR(high.y, v.r + 0.759, 1e-6);
    }

    const auto& g = group->childNodes();
    // 0.528 is the length of the roof slope, so 0.528 * sin(D) is the climb to the ridge. For D =
    // 0.265 that is about 0.138, which makes the post about 0.194 high.
    EXPECT_NEAR(boxOf(*g[0])->height, 0.056 + 0.528 * std::sin(v.D), 1e-12);  // king post
    for (int s : {-1, 1}) {
        const auto& panel = *g[s < 0 ? 15 : 45];
        ASSERT_TRUE(boxOf(panel));
        EXPECT_NEAR(panel.eulerAngles().x, s * v.D, 1e-12);
        // Half the slope length, 0.264, projected on z. The panel's centre therefore moves inwards
        // as the roof gets steeper, and the two panels mirror each other.
        EXPECT_NEAR(panel.position().z, 0.264 * s * std::cos(v.D), 1e-12);
        // The 15 ribs follow their panel directly in the list. Their extra quarter turn is added
        // to the panel's pitch, so they must tilt with it.
        for (std::size_t k = 1; k <= 15; ++k) {
            const auto& rib = *g[(s < 0 ? 15 : 45) + k];
            EXPECT_EQ(rib.position().y, panel.position().y + 0.04);
            EXPECT_EQ(rib.position().z, panel.position().z);
            EXPECT_NEAR(rib.eulerAngles().x, s * v.D + pi / 2, 1e-12);
        }
    }
    // Local to the raised group, so the rise is not part of this height.
    EXPECT_NEAR(g[65]->position().y, 0.828 + 0.528 * std::sin(v.D), 1e-12);  // ridge
}

INSTANTIATE_TEST_SUITE_P(EdgeValues, TimberVerandaSizes,
                         testing::Values(VerandaCase{"withoutRatio", 0.1, std::nullopt, 0, 0.173},
                                         VerandaCase{"wideNoRise", 1, 0.8, 0, 0.38},
                                         VerandaCase{"ratio1", 0.5, 1.0, 0.2, 0.265},
                                         VerandaCase{"tallest", 0.5, 1.34, 0.54, 0.265},
                                         VerandaCase{"tallerLowered", 0.5, 2.5, 0.54, 0.265}),
                         testing::PrintToStringParamName());

TEST(TimberVeranda, GroupAndRootHoldTheirParts) {
    const auto root = Fields{.shape = Shape::veranda}.model();
    const auto& g = children(root)[0]->childNodes();
    // Lanterns hang outside the post rows, their globes stretched in y and glowing.
    for (std::size_t globe : {8, 12, 38, 42}) {
        EXPECT_TRUE(primitive<scene::Sphere>(*g[globe]));
        EXPECT_EQ(g[globe]->scale(), (geo::Vec3d{1, 1.22, 1}));
        EXPECT_EQ(std::abs(g[globe]->position().z), 0.39);
    }
    // The X-braced balustrade is on the −z side only: 2 top rails and 12 beams.
    std::size_t back = 0;
    for (const auto& n : children(root)) {
        const auto* box = boxOf(*n);
        if (box && box->width == 0.019 && box->length == 0.019) {
            EXPECT_NEAR(n->position().z, -0.325, 1e-12);
            ++back;
        }
    }
    EXPECT_EQ(back, 12u);
}

// --- Window seat ---

struct SeatCase {
    const char* name;
    double proportion;
    std::optional<double> heightToWidth;
    // Height of the window. The rows fit 0.54 + 0.38 * proportion plus a lift of ratio - 0.8 held
    // between 0 and 0.56. Proportion 1 with ratio 1.36 gives 0.92 + 0.56 = 1.48.
    double H;
    int rows;
};

class WindowSeatHeight : public testing::TestWithParam<SeatCase> {};

TEST_P(WindowSeatHeight, TheWindowFollowsTheRecordAndTheSeatDoesNot) {
    const SeatCase& s = GetParam();
    const auto root =
        Fields{.shape = Shape::bench, .proportion = s.proportion, .heightToWidth = s.heightToWidth}
            .model();
    const auto& c = children(root);
    // A back row brings 21 parts: three, then nine diamonds each followed by its button. One row
    // gives 75 children and two give 96.
    ASSERT_EQ(c.size(), std::size_t(54 + 21 * s.rows));
    EXPECT_NEAR(boxOf(*c[0])->height, s.H, 1e-12);                  // wall
    EXPECT_NEAR(boxOf(*c[1])->height, s.H - 0.075, 1e-12);          // pane
    EXPECT_NEAR(c[2 + 3]->position().y, 0.3 + 4 * s.H / 5, 1e-12);  // top glazing bar
    EXPECT_NEAR(boxOf(*c[15])->height, s.H + 0.29, 1e-12);          // jamb
    // Counted from the end, because a second back row shifts the index of whatever comes after it.
    const auto& lintel = *c[c.size() - 5];
    EXPECT_EQ(boxOf(lintel)->width, 1.3);
    EXPECT_NEAR(lintel.position().y, s.H + 0.314, 1e-12);
    EXPECT_NEAR(c.back()->position().y, s.H + 0.09, 1e-12);  // lamp diffuser
    // The seat stays: cushion and the last back row.
    EXPECT_EQ(c[47]->position(), (geo::Vec3d{0, 0.247, 0.056}));
    // The first part of the last row: index 48 at y 0.402 with one row, index 69 at y 0.652 with
    // two.
    EXPECT_NEAR(c[48 + 21 * std::size_t(s.rows - 1)]->position().y, 0.402 + 0.25 * (s.rows - 1),
                1e-12);
}

INSTANTIATE_TEST_SUITE_P(EdgeValues, WindowSeatHeight,
                         testing::Values(SeatCase{"smallest", 0.1, std::nullopt, 0.578, 1},
                                         SeatCase{"largestWithoutRatio", 1, std::nullopt, 0.92, 1},
                                         SeatCase{"wideRatioNoLift", 1, 0.8, 0.92, 1},
                                         SeatCase{"tallest", 1, 1.36, 1.48, 2},
                                         SeatCase{"tallerLowered", 0.5, 2.5, 0.73 + 0.56, 2}),
                         testing::PrintToStringParamName());

TEST(WindowSeat, ASecondBackRowOnlyAboveAWindowOf094) {
    EXPECT_EQ(detail::prop::backRows(0.92), 1);
    EXPECT_EQ(detail::prop::backRows(0.94), 1);
    // The next double above 0.94 already gives two rows, which shows that the limit itself still
    // belongs to one row. Without a lift the window reaches 0.92 at most in the table, so its
    // two-row cases both come from a tall ratio.
    EXPECT_EQ(detail::prop::backRows(std::nextafter(0.94, 1.0)), 2);
    EXPECT_EQ(detail::prop::backRows(1.48), 2);
}

TEST(WindowSeat, DiamondsAlternateAndSitOnTheCushion) {
    const auto root = Fields{.shape = Shape::bench}.model();
    const auto& c = children(root);
    // k runs from -4 to 4, so k + 4 is made non-negative before the cast to an unsigned index.
    // Diamonds take 51, 53 and so on to 67, with their buttons in between and at 68.
    for (int k = -4; k <= 4; ++k) {
        const auto& diamond = *c[51 + 2 * std::size_t(k + 4)];
        // Tested against 0 and not 1, since in C++ the remainder of a negative odd number is -1.
        EXPECT_EQ(colorOf(diamond), k % 2 != 0 ? 0xEEE2C1 : 0xC28D74);
        EXPECT_EQ(diamond.eulerAngles(), (geo::Vec3d{0, 0, pi / 4}));
        EXPECT_EQ(diamond.position().z, -0.047);
        EXPECT_TRUE(primitive<scene::Sphere>(*c[52 + 2 * std::size_t(k + 4)]));  // its button
    }
    // The brackets are the two beams, in the record's paint.
    const auto [from, to] = test::beamEnds(*c[16], *root);
    EXPECT_LT(test::distance(from, {-0.57, 0.51, -0.339}), 1e-6);
    EXPECT_LT(test::distance(to, {-0.33, 0.27, -0.339}), 1e-6);
}

}  // namespace
}  // namespace qv
