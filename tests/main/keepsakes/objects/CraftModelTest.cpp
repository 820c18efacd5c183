/*
 * Builds craft models and compares their parts with hand-computed sizes, positions, texture
 * coordinates and materials. Cups, boards and panes are filled in directly with chosen
 * measurements, so those tests skip fitting; trays come out of a fit on a drawn grid, and the last
 * test runs the whole path from grid and form to a named root. Parts are mostly found by their
 * index among the child nodes, which makes the order in which a model adds its parts something
 * these tests fix. Vertices are also read by index, so ring and strand layouts are fixed in the
 * same way. Child counts are asserted before the indexing starts, because a shorter list would be
 * read past its end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <string>

#include "main/keepsakes/objects/CraftDetail.h"
#include "main/keepsakes/objects/CraftSculpture.h"
#include "platform/scene/Geometry.h"
#include "tests/main/keepsakes/objects/CraftGrid.h"

namespace qv {
namespace {

using CraftSculpture::detail::Board;
using CraftSculpture::detail::Cup;
using CraftSculpture::detail::Pane;
using CraftSculpture::detail::Tray;
using Form = SubjectPixels::Form;

// An opaque white photo, every byte 255. The tests look at the size of a texture or at its
// presence, so the content need not vary. The result is dereferenced at once, so w and h must be
// sizes that fromRGBA accepts.
gfx::Image photo(std::int64_t w, std::int64_t h) {
    std::vector<std::uint8_t> bytes(std::size_t(4 * w * h), 255);
    return *gfx::Image::fromRGBA(bytes, w, h);
}

// The node must carry a mesh: the expectation records a mismatch but does not stop the function
// before the dereference. The reference points into the node's geometry, so the node has to
// outlive it.
const scene::Mesh& meshOf(const scene::Node& node) {
    const auto* mesh = node.geometry()->as<scene::Mesh>();
    EXPECT_NE(mesh, nullptr);
    return *mesh;
}

// Vertices come back in the node's own space, before its position and rotation are applied.
geo::Vec3f vertex(const scene::Node& node, std::size_t i) {
    return meshOf(node).source(scene::Semantic::vertex)->vec3(i);
}

geo::Vec2f texcoord(const scene::Node& node, std::size_t i) {
    return meshOf(node).source(scene::Semantic::texcoord)->vec2(i);
}

// Distance from the vertical y axis, which for a turned shape is the radius at that vertex
// whatever its angle.
float radial(geo::Vec3f v) {
    return std::hypot(v.x, v.z);
}

// Typed access to a part's primitive. On a wrong kind it records a failure and hands back a
// default-made P, so the caller's comparisons go on without a null access. An ASSERT macro would
// not compile here, since it returns void from the enclosing function.
template <class P>
const P& parametersOf(const scene::Node& node) {
    const P* p = node.geometry()->as<P>();
    EXPECT_NE(p, nullptr);
    static const P none{};
    return p ? *p : none;
}

// Unnamed nodes become "-", so a whole child list can be compared as plain strings, gaps included.
std::string nameOf(const scene::Node& node) {
    return node.name().value_or("-");
}

// Three separate materials, so that comparing pointers tells which of them a part was given.
Cup cup(float lip, float radius, float foot) {
    return Cup{lip,
               radius,
               foot,
               scene::Material::make(),
               scene::Material::make(),
               scene::Material::make()};
}

TEST(CraftTeacupTest, PartsInOrder) {
    const Cup fitted = cup(0.3f, 0.5f, 0.3f);
    const auto root = fitted.make(photo(32, 32));
    const auto& parts = root->childNodes();
    ASSERT_EQ(parts.size(), 8u);
    std::vector<std::string> names;
    for (const auto& part : parts) names.push_back(nameOf(*part));
    EXPECT_EQ(names, (std::vector<std::string>{"ceramic", "-", "-", "-", "tea", "woven sleeve", "-",
                                               "-"}));
    // The ring radius is kept as a float because the model's value is expected to be a float
    // product widened to double. Written as a double, 0.98 * 0.5 would differ in the last bits and
    // the exact comparison would fail.
    struct Ring {
        std::size_t index;
        float ring;
        double pipe, y;
        std::shared_ptr<scene::Material> material;
    };
    // With radius 0.5 and foot 0.3 the ring radii are about 0.49, 0.493, 0.463, 0.32 and 0.465.
    // The fourth follows the foot and the others follow the radius, so a mix-up of the two
    // measurements shows.
    const Ring rings[] = {
        {1, 0.98f * 0.5f, 0.011, 0.993, fitted.trim},
        {2, 0.986f * 0.5f, 0.005, 0.955, fitted.trim},
        {3, 0.926f * 0.5f, 0.005, 0.78, fitted.trim},
        {6, 0.3f + 0.02f, 0.024, 0.065, fitted.wicker},
        {7, 0.88f * 0.5f + 0.025f, 0.025, 0.64, fitted.wicker},
    };
    for (const auto& r : rings) {
        const auto& torus = parametersOf<scene::Torus>(*parts[r.index]);
        EXPECT_EQ(torus.ringRadius, double(r.ring)) << r.index;
        EXPECT_EQ(torus.pipeRadius, r.pipe) << r.index;
        EXPECT_EQ(parts[r.index]->position(), (geo::Vec3d{0, r.y, 0})) << r.index;
        EXPECT_EQ(parts[r.index]->geometry()->firstMaterial(), r.material) << r.index;
    }
    EXPECT_EQ(parts[0]->geometry()->firstMaterial(), fitted.glaze);
    // The body's profile starts at the foot and turns over the lip at height 1.
    EXPECT_FLOAT_EQ(radial(vertex(*parts[0], 0)), 0.93f * 0.3f);
    // A ring holds 65 vertices, 64 steps and one more that closes the seam, so 65 * 5 is the first
    // vertex of the sixth ring.
    EXPECT_FLOAT_EQ(vertex(*parts[0], 65 * 5).y, 1.0f);
    // The sleeve's wicker is made double-sided, and so are the bindings that share it.
    EXPECT_TRUE(fitted.wicker->isDoubleSided);
}

TEST(CraftTeacupTest, TeaShowsThePhotoInsideTheRim) {
    for (float lip : {0.2f, 0.41f}) {
        const auto tea = cup(lip, 0.5f, 0.3f).make(photo(32, 32))->childNode("tea", false);
        ASSERT_TRUE(tea);
        const auto& mesh = meshOf(*tea);
        // Two rings of 65 and two further vertices, 132 in all.
        EXPECT_EQ(mesh.vertexCount(), 2u * 65 + 2);
        ASSERT_NE(tea->geometry()->firstMaterial()->diffuse.image(), nullptr);
        EXPECT_DOUBLE_EQ(tea->geometry()->firstMaterial()->shininess, 0.82);  // glass
        EXPECT_FLOAT_EQ(radial(vertex(*tea, 0)), 0.94f * 0.5f);
        EXPECT_FLOAT_EQ(vertex(*tea, 65).y, 0.952f);
        // The outer ellipse runs from the far rim (b = 0) to the near one (b = π), centred
        // at v = lip + 0.035: 0.445 for the largest lip.
        const geo::Vec2f far = texcoord(*tea, 0), near = texcoord(*tea, 32);
        EXPECT_FLOAT_EQ(far.x, 0.5f);
        EXPECT_FLOAT_EQ((far.y + near.y) / 2, lip + 0.035f);
        // For lip 0.2 the centre is 0.235 and the half-height 0.168, so v runs from 0.403 at the
        // far rim down to 0.067. For 0.41 it runs from about 0.789 to 0.101, still inside the
        // photo.
        EXPECT_FLOAT_EQ(far.y - near.y, 2 * 0.84f * lip);
        // A quarter turn is 16 of the 64 steps. There the ellipse is widest, 0.42 to the side of
        // the middle, and this width does not depend on the lip.
        EXPECT_FLOAT_EQ(texcoord(*tea, 16).x, 0.92f);
    }
}

TEST(CraftTeacupTest, SleeveTopologyIsFixedAndItsRadiiFollowTheCup) {
    // Two cups that differ in both measurements: the counts below must be equal for them while the
    // radii move.
    for (auto [radius, foot] : {std::pair{0.44f, 0.25f}, std::pair{0.64f, 0.5f}}) {
        const auto sleeve = cup(0.41f, radius, foot).sleeve();
        EXPECT_EQ(nameOf(*sleeve), "woven sleeve");
        const auto& mesh = meshOf(*sleeve);
        ASSERT_EQ(mesh.sources.size(), 2u);
        EXPECT_EQ(mesh.vertexCount(), 7056u);
        ASSERT_EQ(mesh.elements.size(), 1u);
        // The counts fit 36 strands of 49 cross-sections with four vertices each: 36 · 49 · 4 =
        // 7056 vertices, and 36 · 48 spans of three quads give 10368 triangles.
        EXPECT_EQ(mesh.elements[0].triangleCount(), 10368u);
        // The first family at its foot (t = 0) and the second at the top (t = 1).
        const float S = 0.88f * radius;
        // The weave shifts a strand by 0.014 inwards or outwards, and the two ends tested take
        // opposite signs. For radius 0.44 and foot 0.25 that gives 0.259 here and 0.3872 + 0.037 =
        // 0.4242 at the top.
        EXPECT_FLOAT_EQ(radial(vertex(*sleeve, 1)), foot + 0.023f - 0.014f);
        EXPECT_FLOAT_EQ(vertex(*sleeve, 1).y, 0.06f);
        // 7054 is the third of the last four vertices, so it lies on the raised middle of the
        // final cross-section and not on its edge.
        EXPECT_FLOAT_EQ(radial(vertex(*sleeve, 7054)), S + 0.023f + 0.014f);
        EXPECT_FLOAT_EQ(vertex(*sleeve, 7054).y, 0.64f);
        // A strand's outer edges lie 0.009 nearer the axis, their normals turned by ±0.63.
        EXPECT_NEAR(radial(vertex(*sleeve, 0)), foot + 0.009f - 0.009f, 1e-6f);
        const auto* normals = mesh.source(scene::Semantic::normal);
        // Angle about the vertical axis, measured from +z towards +x. Subtracting the vertex's own
        // angle from its normal's leaves the turn away from straight outwards.
        auto angle = [](geo::Vec3f v) { return std::atan2(v.x, v.z); };
        for (std::size_t i : {0u, 3u}) {
            const float turn = angle(normals->vec3(i)) - angle(vertex(*sleeve, i));
            EXPECT_NEAR(turn, i == 0 ? -0.63f : 0.63f, 1e-5f) << i;
            // The normal has a downward part of 0.22 against a horizontal part of 1, and dividing
            // by the length makes it about −0.215.
            EXPECT_NEAR(normals->vec3(i).y, -0.22f / std::sqrt(1 + 0.22f * 0.22f), 1e-6f);
        }
        EXPECT_NEAR(angle(normals->vec3(1)), angle(vertex(*sleeve, 1)), 1e-6f);
    }
}

Board board(double shoulder) {
    return Board{0.6, 0.1, shoulder, scene::Material::make(), scene::Material::make()};
}

TEST(CraftSignboardTest, FaceAndHeaderShareThePhotoAtTheShoulder) {
    const gfx::Image texture = photo(100, 200);
    for (double shoulder : {0.12, 0.48}) {
        const Board fitted = board(shoulder);
        const auto root = fitted.make(texture);
        const auto& parts = root->childNodes();
        ASSERT_EQ(parts.size(), 16u);
        const double b = 0.8 * 0.6;
        const auto& face = parametersOf<scene::Plane>(*parts[1]);
        EXPECT_DOUBLE_EQ(face.width, b);
        EXPECT_DOUBLE_EQ(face.height, 0.92 - shoulder);
        EXPECT_EQ(face.cornerRadius, 0.01);
        EXPECT_DOUBLE_EQ(parts[1]->position().y, 1.07 - (shoulder + 0.92) / 2);
        const auto& header = parametersOf<scene::Box>(*parts[3]);
        EXPECT_EQ(nameOf(*parts[3]), "header");
        EXPECT_DOUBLE_EQ(header.width, 0.6);  // the full width, wider than the board
        EXPECT_DOUBLE_EQ(header.height, shoulder);
        EXPECT_DOUBLE_EQ(parts[3]->position().y, 1.07 - shoulder / 2);
        EXPECT_DOUBLE_EQ(parametersOf<scene::Plane>(*parts[4]).height, shoulder);
        EXPECT_DOUBLE_EQ(parts[4]->position().z, 0.089);

        // The sign face shows the body's band of the photo, the header face its top.
        auto cropSize = [](const scene::Node& node) {
            const gfx::Image* image = node.geometry()->firstMaterial()->diffuse.image();
            EXPECT_NE(image, nullptr);
            // A missing image yields 0 × 0, which matches no expected crop. Both branches must
            // have one type, so the zeros are long like the image's sizes.
            return image ? std::pair{image->width(), image->height()} : std::pair{0l, 0l};
        };
        // For shoulder 0.12 the band starts at row 24 of 200 and is 160 rows high, leaving out the
        // last 16. The expected rectangle goes through integral() because products such as 200 *
        // 0.12 need not be whole numbers in floating point.
        const geo::Rect band =
            geo::Rect{{10, 200 * shoulder}, {80, 200 * (0.92 - shoulder)}}.integral();
        EXPECT_EQ(cropSize(*parts[1]),
                  (std::pair{std::int64_t(band.width()), std::int64_t(band.height())}));
        const geo::Rect top = geo::Rect{{0, 0}, {100, 200 * shoulder}}.integral();
        EXPECT_EQ(cropSize(*parts[4]), (std::pair{100l, std::int64_t(top.height())}));
        EXPECT_DOUBLE_EQ(parts[1]->geometry()->firstMaterial()->shininess, 0.36);  // enamel
    }
}

TEST(CraftSignboardTest, SideFramesMirrorLeftFirst) {
    const Board fitted = board(0.2);
    const auto root = fitted.make(photo(40, 80));
    const auto& parts = root->childNodes();
    ASSERT_EQ(parts.size(), 16u);
    const double b = 0.48;
    // Addresses stand for identity here. The root keeps the materials alive during the test, so
    // two different ones cannot share an address.
    std::set<const scene::Material*> screws;
    for (int side = 0; side < 2; ++side) {
        const double x = (side == 0 ? -0.36 : 0.36) * b;
        // Five parts a side: 5 to 9 on the left, 10 to 14 on the right, and the crossbar after
        // them at 15. The sides sit at x = ∓0.36 · 0.48 = ∓0.1728.
        const std::size_t first = 5 + 5 * std::size_t(side);
        for (std::size_t k = 0; k < 5; ++k) EXPECT_DOUBLE_EQ(parts[first + k]->position().x, x);
        for (std::size_t k : {0u, 1u}) {
            const auto& screw = *parts[first + k];
            // A quarter turn about x lays the screw's own y axis along z, so it points out of the
            // board.
            EXPECT_EQ(screw.eulerAngles(), (geo::Vec3d{std::numbers::pi / 2, 0, 0}));
            screws.insert(screw.geometry()->firstMaterial().get());
        }
        EXPECT_EQ(nameOf(*parts[first + 2]), "foot");
        EXPECT_EQ(nameOf(*parts[first + 3]), "rail");
        EXPECT_EQ(parts[first + 3]->geometry()->firstMaterial(), fitted.lacquer);
        EXPECT_EQ(parts[first + 4]->eulerAngles(), (geo::Vec3d{0.3, 0, 0}));
    }
    EXPECT_EQ(screws.size(), 4u);  // each screw has its own material
    EXPECT_EQ(nameOf(*parts[15]), "crossbar");
    EXPECT_DOUBLE_EQ(parametersOf<scene::Box>(*parts[15]).width, 0.82 * b);
    EXPECT_EQ(nameOf(*parts[0]), "board");
    EXPECT_DOUBLE_EQ(parametersOf<scene::Box>(*parts[0]).width, b);
    EXPECT_EQ(nameOf(*parts[2]), "sill");
}

// The defaults describe an upright panel with its tip at the middle of the top edge and its far
// edge running from (0.2, 0.9) to (0.8, 0.9), which is tip + base ∓ half.
Pane pane(float aspect, geo::Vec2f tip = {0.5f, 0}, geo::Vec2f base = {0, 0.9f}) {
    return Pane{tip, base, {0.3f, 0}, scene::Material::make(), aspect};
}

TEST(CraftLampTest, ShadeRadiusFollowsTheAspectOnly) {
    struct Case {
        float aspect, R;
    };
    // The radius is 0.74 times the aspect, held between 0.32 and 0.49: 0.4 would give 0.296 and is
    // raised, 0.8 would give 0.592 and is lowered, 0.5 gives 0.37. NaN has to end at the lower
    // limit and must not reach the vertices.
    const Case cases[] = {
        {0.4f, 0.32f},
        {0.5f, 0.74f * 0.5f},
        {0.8f, 0.49f},
        {std::numeric_limits<float>::quiet_NaN(), 0.32f},
    };
    for (const auto& c : cases) {
        const auto root = pane(c.aspect).make(photo(32, 32));
        const auto& parts = root->childNodes();
        ASSERT_EQ(parts.size(), 63u);
        // The factor is sin 1.26, so Rb is the radius of the shade's rim. Frame and base are sized
        // from it and stay in contact with the glass; for R = 0.37 it is about 0.352.
        const float Rb = 0.9520903f * c.R;
        EXPECT_EQ(nameOf(*parts[0]), "glass");
        // The shade's rim ring comes first, at f = 1.
        EXPECT_FLOAT_EQ(radial(vertex(*parts[0], 0)), c.R * std::sin(1.26f)) << c.aspect;
        EXPECT_FLOAT_EQ(vertex(*parts[0], 0).y, 0.54f);
        EXPECT_FLOAT_EQ(float(parametersOf<scene::Torus>(*parts[51]).ringRadius), Rb);
        EXPECT_EQ(nameOf(*parts[52]), "base");
        EXPECT_FLOAT_EQ(radial(vertex(*parts[52], 0)), Rb + 0.044f);
        for (std::size_t c8 = 0; c8 < 8; ++c8) {
            const auto& column = *parts[54 + c8];
            EXPECT_EQ(nameOf(column), "column");
            EXPECT_NEAR(std::hypot(column.position().x, column.position().z), 0.925 * Rb, 1e-6);
        }
        // Columns and finial keep their own sizes.
        EXPECT_FLOAT_EQ(radial(vertex(*parts[54], 0)), 0.046f);
        EXPECT_FLOAT_EQ(vertex(*parts[62], 65 * 3).y, 1.045f);
    }
}

TEST(CraftLampTest, PartsAndPanelMapping) {
    const Pane fitted = pane(0.6f, {0.4f, 0.1f}, {0.05f, 0.8f});
    const auto root = fitted.make(photo(32, 32));
    const auto& parts = root->childNodes();
    ASSERT_EQ(parts.size(), 63u);
    std::size_t capsules = 0, tori = 0;
    for (const auto& part : parts) {
        if (part->geometry()->kind() == scene::Geometry::Kind::capsule) ++capsules;
        if (part->geometry()->kind() == scene::Geometry::Kind::torus) ++tori;
        if (part != parts[0]) {
            EXPECT_EQ(part->geometry()->firstMaterial(), fitted.lead);
        }
    }
    EXPECT_EQ(capsules, 48u);
    EXPECT_EQ(tori, 3u);

    // The panel is unrolled eight times: the rim runs between the far edge's two ends.
    const geo::Vec2f end = fitted.tip + fitted.base;
    for (std::size_t i : {0u, 24u, 48u, 72u, 96u}) {
        EXPECT_EQ(texcoord(*parts[0], i), end + fitted.half) << i;
    }
    for (std::size_t i : {12u, 36u, 60u, 84u}) {
        EXPECT_EQ(texcoord(*parts[0], i), end - fitted.half) << i;
    }
    // The top ring (f = 1/16) stays near the tip.
    for (std::size_t i = 15 * 97; i < 16 * 97; ++i) {
        const geo::Vec2f offset = texcoord(*parts[0], i) - fitted.tip;
        EXPECT_LE(geo::length(offset),
                  geo::length(fitted.base) / 16 + geo::length(fitted.half) / 16 + 1e-6f);
    }
    const auto& material = *parts[0]->geometry()->firstMaterial();
    EXPECT_NE(material.emission.image(), nullptr);
    EXPECT_DOUBLE_EQ(material.emission.intensity, 0.31);
    EXPECT_DOUBLE_EQ(material.transparency, 0.88);
    EXPECT_TRUE(material.isDoubleSided);

    // A panel pointing up in the photo gives the same shade geometry.
    const auto flipped = pane(0.6f, {0.4f, 0.9f}, {0.05f, -0.8f}).make(photo(32, 32));
    const auto& a = meshOf(*parts[0]).source(scene::Semantic::vertex)->data;
    const auto& b = meshOf(*flipped->childNodes()[0]).source(scene::Semantic::vertex)->data;
    EXPECT_EQ(a, b);
    // The first rib runs from the top of the shade down the front meridian.
    const auto& rib = *parts[1];
    // The meridian of 1.26 radians is cut into six pieces and 1.26 / 12 is the middle of the
    // first. A straight rib's middle lies slightly inside the arc, 0.0463 against 0.0465, which
    // the tolerance allows for.
    EXPECT_NEAR(rib.position().z, 0.6 * 0.74 * std::sin(1.26 / 12), 1e-3);
    // The rib's long axis is its own y axis; turned by the orientation it must point outwards and
    // down.
    const geo::Vec3d up = rib.orientation().act(geo::Vec3d{0, 1, 0});
    EXPECT_GT(up.z, 0);
    EXPECT_LT(up.y, 0);
}

struct TrayParts {
    std::size_t runners = 0, lashings = 0, ribs = 0;
};

// Boxes are told apart by exact width, so changing 0.09 or 0.019 in the model makes the count drop
// to zero. Lashings are recognised by being extruded shapes. The search covers direct children and
// goes no deeper.
TrayParts countParts(const scene::Node& model) {
    TrayParts count;
    for (const auto& part : model.childNodes()) {
        if (const auto* box = part->geometry()->as<scene::Box>()) {
            count.runners += box->width == 0.09;
            count.ribs += box->width == 0.019;
        }
        count.lashings += part->geometry()->kind() == scene::Geometry::Kind::shape;
    }
    return count;
}

TEST(CraftTrayModelTest, SteamerAndGriddleExtras) {
    const auto steamer = Tray::fit(test::trayGrid({.w = 60, .h = 50, .wood = true}).pixels(), true);
    const auto griddle =
        Tray::fit(test::trayGrid({.w = 90, .h = 45, .wood = false, .dark = 100}).pixels(), false);
    ASSERT_TRUE(steamer && griddle);
    // The tray is held by reference, so the two fitted results above must live as long as the
    // cases.
    struct Case {
        const Tray& tray;
        std::size_t parts, runners, lashings, ribs;
        double tilt;
        double lift;
    };
    // Taking the counted extras away leaves six parts in both: 20 − 2 − 12 and 40 − 34. The lifts
    // are float literals because the position is compared exactly and 0.2f is not equal to 0.2.
    const Case cases[] = {
        {*steamer, 20, 2, 12, 0, 0.52, 0.2f},
        {*griddle, 40, 0, 0, 34, 0.65, 0.062f},
    };
    for (const auto& c : cases) {
        const auto root = c.tray.make(photo(60, 50));
        // The tilt sits on a single inner node, and the root carries none of the parts directly.
        ASSERT_EQ(root->childNodes().size(), 1u);
        const auto& model = *root->childNodes()[0];
        EXPECT_EQ(model.childNodes().size(), c.parts);
        const TrayParts count = countParts(model);
        EXPECT_EQ(count.runners, c.runners);
        EXPECT_EQ(count.lashings, c.lashings);
        EXPECT_EQ(count.ribs, c.ribs);
        EXPECT_EQ(model.eulerAngles(), (geo::Vec3d{c.tilt, 0, 0}));
        const auto food = model.childNode("food", false);
        ASSERT_TRUE(food);
        EXPECT_EQ(food->position().y, c.lift);
        EXPECT_EQ(food->geometry()->firstMaterial()->lightingModel, scene::LightingModel::blinn);
        // Every box has a material of its own.
        std::set<const scene::Material*> materials;
        for (const auto& part : model.childNodes()) {
            materials.insert(part->geometry()->firstMaterial().get());
        }
        EXPECT_EQ(materials.size(), c.parts);
    }
}

TEST(CraftTrayModelTest, FoodReliefFallsToTheRim) {
    const auto tray = Tray::fit(test::trayGrid({.w = 60, .h = 50, .wood = true}).pixels(), true);
    ASSERT_TRUE(tray);
    const auto food = tray->make(photo(60, 50))->childNodes()[0]->childNode("food", false);
    const auto& mesh = meshOf(*food);
    // 49 rings of 161 vertices, the outermost first, and two more. With 160 steps to a turn,
    // vertex 0 lies towards +z and vertex 40 towards +x.
    EXPECT_EQ(mesh.vertexCount(), 49u * 161 + 2);
    for (std::size_t p = 0; p < 161; ++p) EXPECT_EQ(vertex(*food, p).y, 0.0f) << p;
    // Inside, the pale dumplings stand at the full food height once the edge factor reaches 1.
    const float centre = vertex(*food, 48 * 161).y;
    EXPECT_FLOAT_EQ(centre, 0.16f);
    EXPECT_LT(vertex(*food, 5 * 161).y, centre);
    // The square outline spans the inner width at the outermost ring.
    EXPECT_FLOAT_EQ(vertex(*food, 0).z, (0.9f - 2 * 0.065f) * 0.5f);
    EXPECT_FLOAT_EQ(vertex(*food, 40).x, (1 - 2 * 0.065f) * 0.5f);
    // The texture follows the tray's trapezoid.
    EXPECT_EQ(texcoord(*food, 0), tray->project(0.5f, 0.59f + 0.77f * 0.5f));
}

TEST(CraftTrayModelTest, GriddleDepthFollowsItsProportions) {
    struct Case {
        std::int64_t w, h;
        double depth;
    };
    // Height over width gives the depth, but no less than 0.43: 40 / 100 is raised to 0.43, while
    // 40 / 66, about 0.606, is kept.
    const Case cases[] = {{100, 40, 0.43}, {66, 40, 40.0 / 66}};
    for (const auto& c : cases) {
        const auto tray = Tray::fit(
            test::trayGrid({.w = c.w, .h = c.h, .wood = false, .dark = 100}).pixels(), false);
        ASSERT_TRUE(tray) << c.w;
        const auto root = tray->make(photo(c.w, c.h));
        const auto& parts = root->childNodes()[0]->childNodes();
        // Base, then end wall and side wall of the left side.
        EXPECT_DOUBLE_EQ(parametersOf<scene::Box>(*parts[0]).length, c.depth - 0.032);
        // Walls are 0.032 thick and centred half of that inside the outline: for depth 0.43 the
        // end wall is at −0.199, and the side wall at −(1 − 0.032) / 2 = −0.484. Side walls lose
        // two thicknesses, giving 0.366, because they stand between the end walls.
        EXPECT_DOUBLE_EQ(parts[1]->position().z, -(c.depth - 0.032) / 2);
        EXPECT_DOUBLE_EQ(parametersOf<scene::Box>(*parts[1]).width, 1.0);
        EXPECT_DOUBLE_EQ(parts[2]->position().x, -0.484);
        EXPECT_DOUBLE_EQ(parametersOf<scene::Box>(*parts[2]).length, c.depth - 0.064);
    }
}

TEST(CraftMakeTest, FitsTheFormAndNamesTheRoot) {
    struct Case {
        const char* name;
        SubjectPixels grid;
        std::optional<Form> form;
        std::optional<std::string> root;
    };
    const auto cupGrid = test::cupGrid(40, 40, 10).pixels();
    const auto boardGrid = test::boardGrid(40, 80, 16).pixels();
    const auto steamerGrid = test::trayGrid({.w = 60, .h = 50, .wood = true}).pixels();
    const Case cases[] = {
        {"teacup", cupGrid, Form::teacup, "teacup"},
        {"signboard", boardGrid, Form::signboard, "signboard"},
        {"glass panel", test::paneGrid(61, 61, 29).pixels(), Form::glassPanel, "glassPanel"},
        {"steamer", steamerGrid, Form::steamer, "steamer"},
        {"griddle", test::trayGrid({.w = 90, .h = 45, .wood = false, .dark = 100}).pixels(),
         Form::griddle, "griddle"},
        {"a steamer grid fitted as a griddle", steamerGrid, Form::griddle, std::nullopt},
        {"a failed cup fit has no fallback", boardGrid, Form::teacup, std::nullopt},
        {"no form", cupGrid, std::nullopt, std::nullopt},
        {"a form of another family", cupGrid, Form::mug, std::nullopt},
        {"invalid grid", test::DrawnGrid(13, 14).pixels(), Form::teacup, std::nullopt},
    };
    // Each case is copied because the table is const and the form still has to be written into its
    // grid. The drawn grids carry no form of their own.
    for (auto c : cases) {
        c.grid.form = c.form;
        const auto root = CraftSculpture::make(c.grid, photo(40, 40));
        EXPECT_EQ(root ? root->name() : std::nullopt, c.root) << c.name;
    }
}

}  // namespace
}  // namespace qv
