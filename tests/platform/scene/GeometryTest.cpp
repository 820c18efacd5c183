/*
 * Compares what a geometry says about itself, isEmpty() and bounds(), with the mesh that
 * tessellate() builds from it. Solids are checked by their box and the volume the mesh encloses,
 * both worked out by formula. Sizes that make no sense must give an empty geometry and an empty
 * mesh, while sizes that are merely too large for a chamfer are clamped. Custom geometry must keep
 * its arrays as given, and the remaining tests cover copying and the decoding of colours to linear
 * light.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "platform/scene/Geometry.h"
#include "platform/scene/Tessellation.h"
#include "tests/platform/scene/MeshCheck.h"

namespace qv::scene {
namespace {

using geo::Vec3d;
using test::enclosedVolume;
using test::expectSound;
using test::vertexBounds;
constexpr double pi = std::numbers::pi;
constexpr double inf = std::numeric_limits<double>::infinity();
const double nan = std::nan("");

// An L with one inward corner, so it is not convex. Its area is 1 × 0.5 + 0.5 × 0.5 = 0.75 and its
// perimeter 4, which the volumes below use. It starts at (0.2, 0.1) rather than at the origin, so
// centring it by mistake would show in the bounds.
Path lShape() {
    Path p;
    p.moveTo(0.2, 0.1);
    p.lineTo(1.2, 0.1);
    p.lineTo(1.2, 0.6);
    p.lineTo(0.7, 0.6);
    p.lineTo(0.7, 1.1);
    p.lineTo(0.2, 1.1);
    p.close();
    return p;
}

struct PrimitiveCase {
    const char* name;
    std::shared_ptr<Geometry> geometry;
    Bounds bounds;
    // A volume of 0 skips the check; the plane uses this because it encloses nothing.
    double volume;  // of the tessellated solid, up to `tolerance` (relative)
    double tolerance;
};

// Every primitive's box is analytic; its tessellation stays inside that box, reaches it and
// encloses the solid's volume facing outward.
TEST(Primitives, AnalyticBoundsMatchTheirSolids) {
    const double r = 0.3, h = 0.8;
    auto chamfered = Geometry::box(0.4, 0.2, 0.6, 0.05);
    // Set on the finished geometry: bounds and mesh have to follow the current fields, not the
    // arguments of the factory.
    chamfered->as<Box>()->chamferSegmentCount = 6;
    auto chamferedShape = Geometry::shape(lShape(), 0.3);
    // The chamfer cuts a triangle of 0.05² / 2 along the perimeter of 4, at the front and at the
    // back, which takes 0.01 off 0.225.
    chamferedShape->as<Shape>()->chamferRadius = 0.05;
    const double lArea = 0.5 + 0.25;
    // For the chamfered box, the twelve edges lose (4 − π)·0.05² times the straight lengths left
    // between the corners, 0.1, 0.3 and 0.5, and the eight corners together lose a cube of side
    // 0.1 minus a sphere of radius 0.05. The capsule is a cylinder of 0.8 − 2 × 0.1 = 0.6 plus one
    // sphere. The squat capsule is lower than its own diameter, 0.4 against 0.8, so its caps are
    // flattened to an ellipsoid with half axes 0.4, 0.2 and 0.4. Curved solids get a looser
    // tolerance because flat triangles only approximate them.
    const PrimitiveCase cases[] = {
        {"box", Geometry::box(0.4, 0.2, 0.6), {{-0.2, -0.1, -0.3}, {0.2, 0.1, 0.3}}, 0.048, 1e-6},
        // Rounded edges take a little off the corners.
        {"chamfered box",
         chamfered,
         {{-0.2, -0.1, -0.3}, {0.2, 0.1, 0.3}},
         0.048 - (4 - pi) * 0.05 * 0.05 * (0.1 + 0.3 + 0.5) -
             (8 - 4.0 / 3 * pi) * 0.05 * 0.05 * 0.05,
         0.01},
        {"sphere", Geometry::sphere(r), {{-r, -r, -r}, {r, r, r}}, 4.0 / 3 * pi * r * r * r, 0.01},
        {"cylinder",
         Geometry::cylinder(r, h),
         {{-r, -h / 2, -r}, {r, h / 2, r}},
         pi * r * r * h,
         0.01},
        {"cone",
         Geometry::cone(0.1, r, h),
         {{-r, -h / 2, -r}, {r, h / 2, r}},
         pi * h / 3 * (r * r + r * 0.1 + 0.01),
         0.01},
        {"pointed cone",
         Geometry::cone(0, r, h),
         {{-r, -h / 2, -r}, {r, h / 2, r}},
         pi * h / 3 * r * r,
         0.01},
        {"upside-down cone",
         Geometry::cone(r, 0, h),
         {{-r, -h / 2, -r}, {r, h / 2, r}},
         pi * h / 3 * r * r,
         0.01},
        {"torus",
         Geometry::torus(0.5, 0.1),
         {{-0.6, -0.1, -0.6}, {0.6, 0.1, 0.6}},
         2 * pi * pi * 0.5 * 0.01,
         0.02},
        {"capsule",
         Geometry::capsule(0.1, 0.8),
         {{-0.1, -0.4, -0.1}, {0.1, 0.4, 0.1}},
         pi * 0.01 * 0.6 + 4.0 / 3 * pi * 0.001,
         0.01},
        {"squat capsule",
         Geometry::capsule(0.4, 0.4),
         {{-0.4, -0.2, -0.4}, {0.4, 0.2, 0.4}},
         4.0 / 3 * pi * 0.4 * 0.4 * 0.2,
         0.01},
        // Not centred: the base lies in y = 0.
        {"pyramid",
         Geometry::pyramid(0.4, 0.9, 0.6),
         {{-0.2, 0, -0.3}, {0.2, 0.9, 0.3}},
         0.4 * 0.6 * 0.9 / 3,
         1e-6},
        {"plane", Geometry::plane(0.5, 0.3), {{-0.25, -0.15, 0}, {0.25, 0.15, 0}}, 0, 0},
        // The outline keeps its own coordinates.
        {"shape",
         Geometry::shape(lShape(), 0.3),
         {{0.2, 0.1, -0.15}, {1.2, 1.1, 0.15}},
         lArea * 0.3,
         1e-6},
        {"chamfered shape",
         chamferedShape,
         {{0.2, 0.1, -0.15}, {1.2, 1.1, 0.15}},
         lArea * 0.3 - 2 * (0.05 * 0.05 / 2) * 4.0 /* perimeter */,
         0.02},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.geometry->isEmpty());
        auto b = c.geometry->bounds();
        // Stops the test here, as the box is dereferenced next.
        ASSERT_TRUE(b);
        for (auto [got, want] :
             {std::pair{b->min, c.bounds.min}, std::pair{b->max, c.bounds.max}}) {
            EXPECT_NEAR(got.x, want.x, 1e-12);
            EXPECT_NEAR(got.y, want.y, 1e-12);
            EXPECT_NEAR(got.z, want.z, 1e-12);
        }
        MeshData mesh = tessellate(*c.geometry);
        ASSERT_FALSE(mesh.isEmpty());
        expectSound(mesh);
        auto vb = vertexBounds(mesh);
        ASSERT_TRUE(vb);
        // The tolerance is wider than for the analytic box because mesh positions are single
        // precision.
        for (auto [got, want] : {std::pair{vb->min, b->min}, std::pair{vb->max, b->max}}) {
            EXPECT_NEAR(got.x, want.x, 1e-6);
            EXPECT_NEAR(got.y, want.y, 1e-6);
            EXPECT_NEAR(got.z, want.z, 1e-6);
        }
        if (c.volume > 0) {
            EXPECT_NEAR(enclosedVolume(mesh), c.volume, c.volume * c.tolerance);
        }
    }
}

// A pyramid of width 2, height 3 and length 1 has its apex at (0, 3, 0) and base corners at (±1,
// 0, ±0.5). These numbers are exact in a float, so they can be compared with ==.
TEST(Primitives, PyramidApexAndBaseAreWhereTheyBelong) {
    MeshData mesh = tessellate(*Geometry::pyramid(2, 3, 1));
    bool apex = false;
    int base = 0;
    for (const auto& p : mesh.positions) {
        if (p == geo::Vec3f{0, 3, 0}) apex = true;
        // A corner may occur several times in the mesh, once for each face that meets there, so
        // the count is only required to be above zero.
        if (p.y == 0 && std::abs(p.x) == 1 && std::abs(p.z) == 0.5f) ++base;
        EXPECT_GE(p.y, 0);
    }
    EXPECT_TRUE(apex);
    EXPECT_GT(base, 0);
}

TEST(Primitives, BadSizesGiveEmptyGeometry) {
    Path square;
    square.addRect(0, 0, 1, 1);
    Path open;  // two points enclose nothing
    open.moveTo(0, 0);
    open.lineTo(1, 1);
    // Three points would enclose an area, so the NaN alone has to make this path empty.
    Path nanPath;
    nanPath.moveTo(0, 0);
    nanPath.lineTo(nan, 1);
    nanPath.lineTo(1, 0);
    // The factories take no chamfer for a shape and no corner radius for the plane here, so the
    // bad values are written to the fields afterwards. Emptiness must be judged when asked, not
    // once at creation.
    auto chamferedShape = Geometry::shape(square, 1);
    chamferedShape->as<Shape>()->chamferRadius = -0.1;
    auto roundPlane = Geometry::plane(1, 1);
    roundPlane->as<Plane>()->cornerRadius = nan;
    const std::pair<const char*, std::shared_ptr<Geometry>> cases[] = {
        {"negative chamfer", Geometry::box(1, 1, 1, -0.01)},
        {"negative box side", Geometry::box(1, -1, 1)},
        {"NaN box side", Geometry::box(nan, 1, 1)},
        {"infinite chamfer", Geometry::box(1, 1, 1, inf)},
        {"negative radius", Geometry::sphere(-1)},
        {"infinite radius", Geometry::sphere(inf)},
        {"NaN cylinder", Geometry::cylinder(0.1, nan)},
        {"negative cone radius", Geometry::cone(-0.1, 0.2, 1)},
        {"negative torus pipe", Geometry::torus(1, -0.1)},
        {"negative capsule", Geometry::capsule(0.1, -1)},
        {"negative pyramid", Geometry::pyramid(1, -1, 1)},
        {"NaN plane corner", roundPlane},
        {"negative depth", Geometry::shape(square, -1)},
        {"negative shape chamfer", chamferedShape},
        {"open path", Geometry::shape(open, 1)},
        {"NaN path", Geometry::shape(nanPath, 1)},
        {"empty path", Geometry::shape(Path{}, 1)},
    };
    for (const auto& [name, g] : cases) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(g->isEmpty());
        EXPECT_FALSE(g->bounds());
        MeshData mesh = tessellate(*g);
        EXPECT_TRUE(mesh.isEmpty());
        // Checked apart from isEmpty(), so that no vertices are left behind without triangles.
        EXPECT_TRUE(mesh.positions.empty());
    }
}

TEST(Primitives, ChamferIsClampedNotRejected) {
    auto box = Geometry::box(0.02, 0.008, 0.03, 0.0096);
    EXPECT_EQ(box->as<Box>()->chamferRadius, 0.0096);  // kept as given
    // The radius in use is limited to half the shortest side: 0.008 / 2 = 0.004, below the 0.0096
    // asked for.
    EXPECT_DOUBLE_EQ(box->as<Box>()->effectiveChamferRadius(), 0.004);
    MeshData mesh = tessellate(*box);
    expectSound(mesh);
    auto vb = vertexBounds(mesh);
    ASSERT_TRUE(vb);
    // Even with the height fully used up by the rounding, the mesh still reaches the full box,
    // half of each side from the centre.
    EXPECT_NEAR(vb->max.y, 0.004, 1e-7);
    EXPECT_NEAR(vb->min.x, -0.01, 1e-7);
    // Zero sizes are flat, not empty.
    auto flat = Geometry::box(1, 0, 1, 0.1);
    EXPECT_FALSE(flat->isEmpty());
    expectSound(tessellate(*flat));
}

TEST(CustomGeometry, ArraysStayReadableAndPassThrough) {
    // A unit square in z = 0 plus a fifth vertex raised to z = 2, which sets the upper bound
    // expected below.
    std::vector<geo::Vec3f> v{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 2}};
    std::vector<geo::Vec3f> n(5, {0, 0, 1});
    std::vector<geo::Vec2f> t{{0, 1}, {1, 1}, {1, 0}, {0, 0}, {0.5, 0.5}};
    // Three elements: the square, a triangle to the raised vertex, and one whose first triangle
    // refers to index 7 although there are just five vertices.
    auto g = Geometry::custom(
        {GeometrySource::vertices(v), GeometrySource::normals(n), GeometrySource::texcoords(t)},
        {{{0, 1, 2, 0, 2, 3}}, {{0, 1, 4}}, {{0, 1, 7, 2, 3, 0}}});
    auto m0 = Material::make(), m1 = Material::make();
    // Fewer materials than elements is allowed: the third element gets m0 again.
    g->setMaterials({m0, m1});

    const Mesh* mesh = g->as<Mesh>();
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->sources.size(), 3u);
    EXPECT_EQ(mesh->sources[0].semantic, Semantic::vertex);
    EXPECT_EQ(mesh->vertexCount(), 5u);
    EXPECT_EQ(mesh->elements[0].triangleCount(), 2u);
    EXPECT_EQ(mesh->source(Semantic::texcoord)->vec2(4), (geo::Vec2f{0.5f, 0.5f}));
    EXPECT_EQ(g->materialForElement(0), m0);
    EXPECT_EQ(g->materialForElement(1), m1);
    EXPECT_EQ(g->materialForElement(2), m0);
    auto b = g->bounds();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->max, (Vec3d{1, 1, 2}));

    MeshData data = tessellate(*g);
    // Vertices are neither split nor merged, so the indices of the caller still fit.
    EXPECT_EQ(data.positions.size(), 5u);
    ASSERT_EQ(data.elements.size(), 3u);
    EXPECT_EQ(data.elements[0], (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
    // The whole triangle (0, 1, 7) goes, not just the one index; otherwise the rest would shift
    // and form wrong triangles.
    EXPECT_EQ(data.elements[2], (std::vector<std::uint32_t>{2, 3, 0}));  // index 7 is dropped
    EXPECT_TRUE(data.hasTexcoords);
    EXPECT_EQ(data.texcoords[1], (geo::Vec2f{1, 1}));

    // Without normals they are made from the faces; never NaN.
    auto bare = Geometry::custom({GeometrySource::vertices(v)}, {{{0, 1, 2, 0, 0, 0}}});
    MeshData bd = tessellate(*bare);
    EXPECT_FALSE(bd.hasTexcoords);
    EXPECT_EQ(bd.normals[0], (geo::Vec3f{0, 0, 1}));
    EXPECT_EQ(bd.normals[4], (geo::Vec3f{0, 0, 1}));  // unused: the fallback

    // Zero vertices are allowed and harmless.
    auto none =
        Geometry::custom({GeometrySource::vertices({}), GeometrySource::normals({})}, {{{}}, {{}}});
    EXPECT_TRUE(none->isEmpty());
    EXPECT_TRUE(tessellate(*none).isEmpty());
}

// The copy gets its own material list but shares the materials in it: the first is the same
// object, yet replacing the list on the copy leaves the original with its single entry.
TEST(CustomGeometry, CopyKeepsDataAndCopiesTheMaterialList) {
    auto g = Geometry::custom({GeometrySource::vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})},
                              {{{0, 1, 2}}});
    auto m = Material::make();
    g->setMaterials({m});
    auto c = g->copy();
    EXPECT_EQ(c->as<Mesh>()->sources[0].data, g->as<Mesh>()->sources[0].data);
    EXPECT_EQ(c->as<Mesh>()->elements[0].indices, g->as<Mesh>()->elements[0].indices);
    EXPECT_EQ(c->firstMaterial(), m);
    c->setMaterials({Material::make(), Material::make()});
    ASSERT_EQ(g->materials().size(), 1u);
    EXPECT_EQ(g->firstMaterial(), m);

    // Copying a material, in contrast, separates the values: changes to shininess and specular of
    // the copy do not reach the original, which keeps 1 and black.
    auto mc = m->copy();
    mc->shininess = 0.38;
    mc->specular.set(Color::genericGray(52.0 / 255));
    EXPECT_EQ(m->shininess, 1);
    EXPECT_EQ(*m->specular.color(), Color::genericGray(0));
}

// Each tag has its own curve: sRGB takes 0.5 to ((0.5 + 0.055) / 1.055)^2.4 = 0.214, generic gray
// uses a plain power of 1.8, and linear values pass unchanged. Alpha is not light and stays 0.25.
TEST(Color, TagsDecodeToLinearLight) {
    auto lin = Color::sRGB(0.5, 1, 0, 0.25).linear();
    EXPECT_NEAR(lin.x, 0.21404, 1e-5);
    EXPECT_NEAR(lin.y, 1, 1e-12);
    EXPECT_EQ(lin.w, 0.25);
    EXPECT_NEAR(Color::genericGray(0.5).linear().z, std::pow(0.5, 1.8), 1e-12);
    EXPECT_EQ(Color::linearSRGB(0.5, 0.5, 0.5).linear().x, 0.5);
}

}  // namespace
}  // namespace qv::scene
