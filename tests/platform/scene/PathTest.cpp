/*
 * Checks how outlines become flat polygons, filled triangles and extruded solids. Curves are
 * flattened to contours, fillNonZero turns contours into triangles, and tessellate builds a closed
 * mesh from a shape. Results are compared with independent measures: hand-computed areas, winding
 * numbers sampled on a grid, or the volume enclosed by the mesh. The direction of a contour
 * matters throughout, because it decides whether an inner outline is a hole.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "platform/scene/Geometry.h"
#include "platform/scene/Path.h"
#include "platform/scene/Tessellation.h"
#include "tests/platform/scene/MeshCheck.h"

namespace qv::scene {
namespace {

using geo::Vec2d;
using Contours = std::vector<std::vector<Vec2d>>;
constexpr double pi = std::numbers::pi;

double filledArea(const std::vector<Vec2d>& triangles) {
    double a = 0;
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        Vec2d p = triangles[i], q = triangles[i + 1], r = triangles[i + 2];
        double t = ((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) / 2;
        // Strictly positive, so a triangle without area fails as well as one turned the wrong way.
        // No triangles at all add up to 0.
        EXPECT_GT(t, 0) << "triangle " << i / 3 << " is not counter-clockwise";
        a += t;
    }
    return a;
}

// The non-zero area measured independently: the share of a fine grid of sample points that
// the outline winds around.
double sampledArea(const Contours& c, Vec2d lo, Vec2d hi, int n = 400) {
    int inside = 0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // The half step samples the centre of each cell, so no sample lies on the border of
            // the sampled box.
            Vec2d p{lo.x + (hi.x - lo.x) * (i + 0.5) / n, lo.y + (hi.y - lo.y) * (j + 0.5) / n};
            if (windingNumber(c, p) != 0) ++inside;
        }
    return (hi.x - lo.x) * (hi.y - lo.y) * inside / (double(n) * n);
}

std::vector<Vec2d> square(double x, double y, double s, bool clockwise) {
    std::vector<Vec2d> q{{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}};
    // The corners are listed counter-clockwise with y pointing up; reversing them changes the
    // direction and keeps the area.
    if (clockwise) std::reverse(q.begin(), q.end());
    return q;
}

TEST(PathFill, HolesWindingsAndOverlaps) {
    struct Case {
        const char* name;
        Contours contours;
        double area;
    };
    // A point is filled when its winding number is not zero. The reversed inner square gives 1 - 1
    // = 0, leaving 16 - 4 = 12, while the same direction gives 2 and stays filled. The overlapping
    // squares cover 4 + 4 - 1 = 7. The bow tie's halves wind in opposite directions, yet each
    // fills an area of 1.
    const Case cases[] = {
        {"counter-clockwise", {square(0, 0, 4, false)}, 16},
        {"clockwise", {square(0, 0, 4, true)}, 16},
        {"reversed inner contour is a hole", {square(0, 0, 4, false), square(1, 1, 2, true)}, 12},
        {"hole in a clockwise outline", {square(0, 0, 4, true), square(1, 1, 2, false)}, 12},
        {"same direction inside stays filled",
         {square(0, 0, 4, false), square(1, 1, 2, false)},
         16},
        {"overlapping squares", {square(0, 0, 2, false), square(1, 1, 2, false)}, 7},
        {"bow tie crossing itself", {{{0, 0}, {2, 2}, {2, 0}, {0, 2}}}, 2},
        {"pentagram fills its centre",
         {[] {
             std::vector<Vec2d> star;
             for (int k = 0; k < 5; ++k) {
                 // Steps of 144 degrees join every second corner, so the outline winds twice
                 // around the centre. An even-odd rule would leave the centre empty.
                 double a = pi / 2 + k * 4 * pi / 5;
                 star.push_back({std::cos(a), std::sin(a)});
             }
             return star;
         }()},
         // Five point triangles plus the inner pentagon.
         1.1225699414489634},
        {"two points", {{{0, 0}, {1, 1}}}, 0},
        {"collinear", {{{0, 0}, {1, 1}, {2, 2}}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(filledArea(fillNonZero(c.contours)), c.area, 1e-9);
    }
    // Entry 7 is the pentagram, whose area is given as a literal; the grid confirms it apart from
    // the fill. Adding a case before it shifts the index.
    EXPECT_NEAR(sampledArea(cases[7].contours, {-1, -1}, {1, 1}), cases[7].area, 0.01);
}

TEST(PathFill, TangledOutlineMatchesItsWindingNumbers) {
    // A closed outline of 60 pseudo-random points: it crosses itself many times.
    std::uint32_t seed = 12345;
    auto next = [&] {
        // Unsigned arithmetic wraps at 32 bits, so the outline is the same on every run and
        // platform.
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits divided by 2^24 give a value from 0 up to but not including 1, which
        // keeps the points inside the sampled unit square.
        return double(seed >> 8) / double(1u << 24);
    };
    std::vector<Vec2d> tangle;
    for (int i = 0; i < 60; ++i) tangle.push_back({next(), next()});
    Contours c{tangle};
    double area = filledArea(fillNonZero(c));
    // The tolerance allows for the grid, where each cell along an edge counts as wholly in or out.
    EXPECT_NEAR(area, sampledArea(c, {0, 0}, {1, 1}, 600), 0.01);

    // As an extruded shape it stays sound and closed.
    Path p;
    p.moveTo(tangle[0].x, tangle[0].y);
    for (std::size_t i = 1; i < tangle.size(); ++i) p.lineTo(tangle[i].x, tangle[i].y);
    p.close();
    auto shape = Geometry::shape(p, 0.2);
    shape->as<Shape>()->chamferRadius = 0.02;
    MeshData mesh = tessellate(*shape);
    test::expectSound(mesh);
    auto noChamfer = tessellate(*Geometry::shape(p, 0.2));
    test::expectSound(noChamfer);
    // Without a chamfer the solid is a straight prism, so its volume is the filled area times the
    // depth. The chamfered one is checked only for soundness.
    EXPECT_NEAR(test::enclosedVolume(noChamfer), area * 0.2, 1e-6);
}

TEST(PathFill, NonFiniteInputGivesNothing) {
    // One bad coordinate empties the whole result, not just the triangles near it.
    EXPECT_TRUE(fillNonZero({{{0, 0}, {1, NAN}, {1, 1}}}).empty());
    EXPECT_TRUE(fillNonZero({{{0, 0}, {INFINITY, 0}, {1, 1}}}).empty());
}

TEST(PathFlatten, CurvesStayWithinTheFlatness) {
    for (double flatness : {0.1, 0.01, 0.001}) {
        SCOPED_TRACE(flatness);
        Path p;
        p.flatness = flatness;
        // Corner radii of half the side leave no straight edges between the arcs.
        p.addRoundedRect(-1, -1, 2, 2, 1, 1);  // a circle of radius 1 made of four cubics
        auto contours = p.flatten();
        ASSERT_EQ(contours.size(), 1u);
        ASSERT_GE(contours[0].size(), 4u);
        // Flattened points lie on the cubics themselves, whatever the flatness. The 0.0003 covers
        // the small distance by which four cubics miss a true circle.
        for (const auto& q : contours[0]) EXPECT_NEAR(std::hypot(q.x, q.y), 1, 0.0003);
        // Chord midpoints: how far the straight pieces stray from the curve.
        const auto& ring = contours[0];
        for (std::size_t i = 0; i < ring.size(); ++i) {
            Vec2d m = (ring[i] + ring[(i + 1) % ring.size()]) * 0.5;
            EXPECT_LT(1 - std::hypot(m.x, m.y), flatness + 0.0003);
        }
    }
    Path quad;
    quad.moveTo(0, 0);
    quad.quadTo(1, 2, 2, 0);
    auto b = quad.bounds();
    ASSERT_TRUE(b);
    EXPECT_NEAR(b->max.y, 1, 0.6);  // the default flatness applies
    // The curve peaks at 0.5 · 2 = 1, half the height of its control point. A bound above 1 would
    // mean that the control point was counted.
    EXPECT_LE(b->max.y, 1);
}

// Signed area of a flattened contour: positive when counter-clockwise.
double signedArea(const std::vector<Vec2d>& c) {
    double a = 0;
    for (std::size_t i = 0; i < c.size(); ++i) {
        const Vec2d& p = c[i];
        const Vec2d& q = c[(i + 1) % c.size()];
        a += (p.x * q.y - q.x * p.y) / 2;
    }
    return a;
}

bool sameElements(const Path& a, const Path& b) {
    if (a.elements().size() != b.elements().size()) return false;
    for (std::size_t i = 0; i < a.elements().size(); ++i) {
        const auto &e = a.elements()[i], &f = b.elements()[i];
        if (e.verb != f.verb) return false;
        // Compares all three point slots exactly, also those a verb does not use, so the unused
        // ones must match too.
        for (int k = 0; k < 3; ++k)
            if (!(e.p[k] == f.p[k])) return false;
    }
    return true;
}

TEST(PathReversed, RunsEveryContourTheOtherWay) {
    // A closed contour of every kind of piece, an open one and a rounded rectangle.
    Path p;
    // Set to a chosen value so that the check on the reversed path shows it is carried over.
    p.flatness = 0.001;
    p.moveTo(0, 0);
    p.lineTo(3, 0);
    p.quadTo(4, 1, 3, 2);
    p.cubicTo(2, 3, 1, 3, 0, 2);
    p.close();
    p.moveTo(5, 0);
    p.lineTo(6, 0);
    p.lineTo(6, 1);
    p.addRoundedRect(10, 0, 4, 2, 0.5, 0.5);

    const Path r = p.reversed();
    EXPECT_EQ(r.flatness, 0.001);
    EXPECT_TRUE(sameElements(r.reversed(), p)) << "reversing twice gives the path back";
    const auto forward = p.flatten(), backward = r.flatten();
    ASSERT_EQ(forward.size(), 3u);
    ASSERT_EQ(backward.size(), 3u);
    for (std::size_t c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        // The same points the other way round (as a cycle: the rounded rectangle ends where
        // it starts, so its reversal starts there too).
        std::vector<Vec2d> expected(forward[c].rbegin(), forward[c].rend());
        ASSERT_EQ(backward[c].size(), expected.size());
        const std::size_t n = expected.size();
        // Finds where the reversed contour starts in the expected cycle. If no point matches,
        // shift ends at n and the assertion stops the test before the comparison.
        std::size_t shift = 0;
        while (shift < n && !(geo::length(expected[shift] - backward[c][0]) < 1e-12)) ++shift;
        ASSERT_LT(shift, n);
        for (std::size_t i = 0; i < n; ++i) {
            EXPECT_NEAR(backward[c][i].x, expected[(i + shift) % n].x, 1e-12);
            EXPECT_NEAR(backward[c][i].y, expected[(i + shift) % n].y, 1e-12);
        }
        // signedArea joins the last point to the first, so the open contour has an area as well:
        // 0.5 for its three points.
        EXPECT_GT(signedArea(forward[c]), 0);
        EXPECT_NEAR(signedArea(backward[c]), -signedArea(forward[c]), 1e-12);
    }
    EXPECT_TRUE(Path{}.reversed().isEmpty());
}

TEST(PathReversed, AppendedInsideAnOutlineLeavesAHole) {
    // A rounded frame: the outer rectangle and the inner one drawn the other way round.
    Path outer, inner;
    outer.flatness = inner.flatness = 0.001;
    outer.addRoundedRect(-0.491, -0.272, 0.982, 0.544, 0.149, 0.149);
    // The inset is 0.036 on every side, and the radius shrinks by the same amount (0.149 - 0.113),
    // which gives a rim of even width.
    inner.addRoundedRect(-0.455, -0.236, 0.91, 0.472, 0.113, 0.113);
    auto area = [](const Path& p) { return filledArea(fillNonZero(p.flatten())); };

    Path rim = outer;
    rim.append(inner.reversed());
    EXPECT_EQ(rim.flatness, 0.001);
    const double rimArea = area(rim);
    EXPECT_NEAR(rimArea, area(outer) - area(inner), 1e-12);
    // About the frame a true rounded rectangle of each size leaves.
    auto rounded = [](double w, double h, double r) { return w * h - (4 - pi) * r * r; };
    // Each rounded corner loses r² - πr²/4, so four lose (4 - π)r². That makes about 0.5152 -
    // 0.4186 = 0.0966 for the rim; the tolerance covers arcs flattened to chords.
    EXPECT_NEAR(rimArea, rounded(0.982, 0.544, 0.149) - rounded(0.91, 0.472, 0.113), 1e-3);
    // At the centre the two directions cancel. The point at x = 0.47 lies between the inner edge
    // at 0.455 and the outer one at 0.491, so only the outer outline counts there.
    EXPECT_EQ(windingNumber(rim.flatten(), {0, 0}), 0);
    EXPECT_EQ(windingNumber(rim.flatten(), {0.47, 0}), 1);

    // Appended as it is, the inner rectangle fills the hole again.
    Path filled = outer;
    filled.append(inner);
    // The inner area now has winding number 2, which is still not zero, so nothing is cut out.
    EXPECT_NEAR(area(filled), area(outer), 1e-12);

    MeshData mesh = tessellate(*Geometry::shape(rim, 0.034));
    test::expectSound(mesh);
    EXPECT_NEAR(test::enclosedVolume(mesh), rimArea * 0.034, 1e-9);
}

TEST(ShapeGeometry, HoleGetsWallsFacingIntoIt) {
    // A 1 × 1 plate with a reversed 0.5 × 0.5 window, extruded 0.1.
    Path p;
    p.flatness = 0.001;
    p.addRect(0, 0, 1, 1);
    // Up the left side first makes this window clockwise, opposite to the plate.
    p.moveTo(0.25, 0.25);
    p.lineTo(0.25, 0.75);
    p.lineTo(0.75, 0.75);
    p.lineTo(0.75, 0.25);
    p.close();
    auto g = Geometry::shape(p, 0.1);
    auto b = g->bounds();
    ASSERT_TRUE(b);
    // The extrusion is centred on z = 0, half the depth to each side.
    EXPECT_EQ(b->min, (geo::Vec3d{0, 0, -0.05}));
    EXPECT_EQ(b->max, (geo::Vec3d{1, 1, 0.05}));

    MeshData mesh = tessellate(*g);
    test::expectSound(mesh);
    EXPECT_NEAR(test::enclosedVolume(mesh), 0.75 * 0.1, 1e-7);
    // No cap covers the window, and the window's walls face its centre.
    int windowWalls = 0;
    for (const auto& e : mesh.elements)
        for (std::size_t t = 0; t + 2 < e.size(); t += 3) {
            geo::Vec3f c =
                (mesh.positions[e[t]] + mesh.positions[e[t + 1]] + mesh.positions[e[t + 2]]) / 3.f;
            // Tests the triangle's centroid, with a margin of 0.01 that keeps the window's own
            // walls out.
            bool inWindow = c.x > 0.26f && c.x < 0.74f && c.y > 0.26f && c.y < 0.74f;
            EXPECT_FALSE(inWindow) << "a cap covers the hole";
            bool onWindowEdge = std::abs(c.x - 0.25f) < 1e-6f || std::abs(c.x - 0.75f) < 1e-6f;
            if (onWindowEdge && c.y > 0.25f && c.y < 0.75f) {
                ++windowWalls;
                geo::Vec3f n = mesh.normals[e[t]];
                // The normal's x must point towards the centre at 0.5: on the wall at 0.25 it has
                // to be positive, on the one at 0.75 negative.
                EXPECT_GT(n.x * (0.5f - c.x), 0) << "window wall faces away from the window";
            }
        }
    // Without this, the wall checks would pass silently if no triangle had matched.
    EXPECT_GT(windowWalls, 0);

    // Mirrored halves (the outline drawn the other way round) build the same solid.
    Path mirrored;
    mirrored.moveTo(0, 0);
    mirrored.lineTo(0, 1);
    mirrored.lineTo(-1, 1);
    mirrored.lineTo(-1, 0);
    mirrored.close();
    MeshData m2 = tessellate(*Geometry::shape(mirrored, 0.1));
    test::expectSound(m2);
    EXPECT_NEAR(test::enclosedVolume(m2), 0.1, 1e-7);
}

}  // namespace
}  // namespace qv::scene
