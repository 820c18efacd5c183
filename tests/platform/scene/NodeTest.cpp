/*
 * Builds small node trees, reads back their transforms, links, search results, clones and bounding
 * boxes, and compares them with values worked out by hand; one more test does the same for a
 * camera's projection. Transforms are mostly checked through the point they produce, which pins
 * down the order of scale, rotation, translation and pivot. Nodes are shared pointers held both by
 * the test and by their parent, and some tests depend on which of the two lets go first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/scene/Node.h"

namespace qv::scene {
namespace {

using geo::Mat4d;
using geo::Vec3d;
constexpr double pi = std::numbers::pi;

// The tolerance is absolute and applies to each coordinate on its own. The tight default suits
// values near 1 in double precision.
void expectNear(const Vec3d& a, const Vec3d& b, double tol = 1e-12) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

void expectNear(const Mat4d& a, const Mat4d& b, double tol = 1e-12) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tol) << "entry " << i;
}

// Gives v after the rotation alone, since a new node adds no translation or scale of its own.
Vec3d turned(const Vec3d& euler, const Vec3d& v) {
    auto n = Node::make();
    n->setEulerAngles(euler);
    return n->transform().transformPoint(v);
}

// The fan's ribs are tilted 0.065 about x and spread by −b about z; the tip's depth must not
// depend on the spread, which holds only when x is applied first.
TEST(NodeTransform, FanRibTipDepthIsIndependentOfSpread) {
    const double length = 0.79;
    const double tilt = 0.065;
    for (double b : {-1.2, -0.4, 0.0, 0.3, 0.9, 1.4}) {
        auto rib = Node::make();
        rib->setPosition({0, 0.19, 0});
        rib->setEulerAngles({tilt, 0, -b});
        Vec3d tip = rib->transform().transformPoint({0, length, 0});
        double reach = length * std::cos(tilt);
        // Turning about x first takes (0, 0.79, 0) to about (0, 0.7883, 0.0513). The turn by -b
        // about z then spreads only the 0.7883 over x and y, and the depth of 0.0513 stays the
        // same for every b.
        expectNear(tip, {reach * std::sin(b), 0.19 + reach * std::cos(b), length * std::sin(tilt)});
    }
}

TEST(NodeTransform, RotationsFollowTheRightHandRuleAndApplyXFirst) {
    const double a = 0.7, b = 0.45;
    struct Case {
        Vec3d euler, in, out;
    };
    // The single turns fix the sign of each axis and the combined ones fix the order. In {pi/2,
    // pi/2, 0}, x takes (0, 1, 0) to (0, 0, 1) and y takes that to (1, 0, 0); with y first the
    // result would be (0, 0, 1).
    const Case cases[] = {
        {{a, 0, 0}, {0, 1, 0}, {0, std::cos(a), std::sin(a)}},
        {{0, a, 0}, {0, 0, 1}, {std::sin(a), 0, std::cos(a)}},
        {{0, 0, a}, {1, 0, 0}, {std::cos(a), std::sin(a), 0}},
        {{0, 0, -b}, {0, 1, 0}, {std::sin(b), std::cos(b), 0}},
        // Combined turns: x about the parent's x first, then y, then z.
        {{pi / 2, pi / 2, 0}, {0, 1, 0}, {1, 0, 0}},
        {{pi / 2, 0, pi / 2}, {0, 1, 0}, {0, 0, 1}},
        {{0, pi / 2, pi / 2}, {0, 0, 1}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "euler " << c.euler.x << " " << c.euler.y << " " << c.euler.z);
        expectNear(turned(c.euler, c.in), c.out);
    }
}

TEST(NodeTransform, TranslateRotateScaleThenPivot) {
    auto n = Node::make();
    n->setPosition({1, 0, 0});
    n->setEulerAngles({0, 0, pi / 2});
    n->setScale({2, 1, 1});
    // Scale gives (2, 0, 0), the quarter turn (0, 2, 0) and the position (1, 2, 0). Any other
    // order of the three gives a different point.
    expectNear(n->transform().transformPoint({1, 0, 0}), {1, 2, 0});
    n->setPivot(Mat4d::translation({0.5, 0, 0}));
    // The pivot's inverse is applied before everything else: x becomes 1 - 0.5 = 0.5, scaled 1,
    // turned to (0, 1, 0) and moved to (1, 1, 0).
    expectNear(n->transform().transformPoint({1, 0, 0}), {1, 1, 0});
    // A singular pivot is ignored rather than producing NaN.
    n->setPivot(Mat4d::scaling({0, 1, 1}));
    // A zero scale has no inverse. The result is the one without any pivot, not the (1, 1, 0) of
    // the pivot set before.
    expectNear(n->transform().transformPoint({1, 0, 0}), {1, 2, 0});
}

TEST(NodeTransform, OrientationReplacesEulerAngles) {
    auto source = Node::make();
    source->setEulerAngles({0.3, -0.4, 1.1});
    auto n = Node::make();
    // Angles unlike the source's, so that any left over after setOrientation would show.
    n->setEulerAngles({2, 2, 2});
    n->setOrientation(source->orientation());
    // The same three numbers can be expected back because the y angle, -0.4, lies inside ±pi/2,
    // where the split into angles is unique up to full turns.
    expectNear(n->eulerAngles(), {0.3, -0.4, 1.1}, 1e-12);
    expectNear(n->transform(), source->transform());

    // At the gimbal pole the angles are one valid choice for the same rotation.
    n->setOrientation(geo::Quatd::fromAxisAngle({0, 1, 0}, pi / 2) *
                      geo::Quatd::fromAxisAngle({1, 0, 0}, 0.4));
    // With y at pi/2, the x and z turns share one axis and many angle pairs give the same
    // rotation. So the angles go through a second node and the matrices are compared, not the
    // numbers.
    auto again = Node::make();
    again->setEulerAngles(n->eulerAngles());
    expectNear(again->transform(), n->transform());

    n->setOrientation({});
    expectNear(n->eulerAngles(), {0, 0, 0});
    // A zero quaternion is no rotation, not NaN.
    n->setOrientation({0, 0, 0, 0});
    expectNear(n->transform(), Mat4d::identity());
}

TEST(NodeTransform, RawTransformIsKeptAsGiven) {
    Mat4d shear;
    shear(0, 1) = 0.3;  // not a T·R·S product
    shear(1, 3) = 2;
    shear(2, 2) = -1.5;
    auto n = Node::make();
    n->setPosition({5, 5, 5});
    n->setTransform(shear);
    EXPECT_EQ(n->transform(), shear);
    ASSERT_TRUE(n->rawTransform());
    EXPECT_EQ(*n->rawTransform(), shear);
    // The position is stored apart from the raw matrix: it still reads back but has no effect on
    // the transform while the matrix is set.
    EXPECT_EQ(n->position(), (Vec3d{5, 5, 5}));

    n->setPivot(Mat4d::translation({1, 0, 0}));
    // A pivot acts on a raw matrix as it does on the composed one, as its inverse on the right.
    expectNear(n->transform(), shear * Mat4d::translation({-1, 0, 0}));

    n->setPosition({1, 2, 3});
    // Setting one component drops the raw matrix and returns to the composed transform. The pivot
    // survives: it takes (1, 0, 0) to the origin, which the position then moves to (1, 2, 3).
    EXPECT_FALSE(n->rawTransform());
    expectNear(n->transform().transformPoint({1, 0, 0}), {1, 2, 3});
}

TEST(NodeTransform, WorldTransformAndConvertPosition) {
    auto root = Node::make();
    root->setPosition({0, 0, 10});
    auto a = Node::make();
    a->setPosition({1, 0, 0});
    a->setEulerAngles({0, 0, pi / 2});
    auto b = Node::make();
    b->setPosition({0, 2, 0});
    root->addChild(a);
    root->addChild(b);
    // A null target means world space: the quarter turn gives (0, 1, 0), a's position (1, 1, 0)
    // and the root's (1, 1, 10).
    expectNear(a->convertPosition({1, 0, 0}, nullptr), {1, 1, 10});
    // The same world point seen from b, whose origin is at (0, 2, 10) in the world.
    expectNear(a->convertPosition({1, 0, 0}, b.get()), {1, -1, 0});
    expectNear(b->convertPosition(a->convertPosition({0.25, 0.5, 3}, b.get()), a.get()),
               {0.25, 0.5, 3});
}

TEST(NodeTransform, LookTurnsMinusZTowardTheTarget) {
    // The last position is straight above the target, so the view direction is parallel to the up
    // vector and a plain cross product of the two would be zero.
    for (Vec3d pos : {Vec3d{0, 1, 1}, Vec3d{-4, 7, 5}, Vec3d{3, 4, -5}, Vec3d{0, 5, 0}}) {
        auto n = Node::make();
        n->setPosition(pos);
        n->look({0, 0, 0});
        Vec3d forward = n->worldTransform().transformDirection({0, 0, -1});
        // The target is the origin, so the direction to it is simply -pos.
        expectNear(forward, geo::normalize(-pos), 1e-12);
        if (pos.y != 5) {  // the up vector stays upright unless it is the view direction
            EXPECT_GT(n->worldTransform().transformDirection({0, 1, 0}).y, 0);
        }
    }
}

TEST(NodeTree, AddReparentRemoveAndRefuseCycles) {
    auto p1 = Node::make(), p2 = Node::make(), c = Node::make(), d = Node::make();
    EXPECT_TRUE(p1->addChild(c));
    EXPECT_TRUE(p1->addChild(d));
    ASSERT_EQ(p1->childNodes().size(), 2u);
    EXPECT_EQ(p1->childNodes()[0], c);
    EXPECT_EQ(c->parent(), p1);

    EXPECT_TRUE(p2->addChild(c));  // moves, not copies
    EXPECT_EQ(p1->childNodes().size(), 1u);
    EXPECT_EQ(p1->childNodes()[0], d);
    EXPECT_EQ(c->parent(), p2);

    EXPECT_FALSE(c->addChild(p2));  // its own parent
    EXPECT_FALSE(c->addChild(c));
    EXPECT_FALSE(c->addChild(nullptr));
    // A refused call must leave the tree as it was, so c still has the parent it had before the
    // three attempts.
    EXPECT_EQ(c->parent(), p2);

    EXPECT_TRUE(p2->addChild(c));  // re-adding moves it to the end
    EXPECT_EQ(p2->childNodes().size(), 1u);

    std::weak_ptr<Node> weak = d;
    d.reset();
    // The temporary from lock() keeps the node alive while it takes itself out of the parent's
    // list. It is released at the end of the statement, which is why the weak pointer has expired
    // below.
    weak.lock()->removeFromParent();  // the parent held the only reference
    EXPECT_TRUE(p1->childNodes().empty());
    EXPECT_TRUE(weak.expired());
}

TEST(NodeTree, FindAndEnumerateDepthFirstPreOrder) {
    auto named = [](std::optional<std::string> name) {
        auto n = Node::make();
        n->setName(std::move(name));
        return n;
    };
    auto root = named("root");
    auto a = named("a"), deep = named("target"), unnamed = named(std::nullopt);
    auto b = named("target"), empty = named("");
    root->addChild(a);
    a->addChild(unnamed);
    unnamed->addChild(deep);
    root->addChild(b);
    root->addChild(empty);

    // Below a, the match is three levels down, while b is a direct child of root; a breadth-first
    // search would return b.
    EXPECT_EQ(root->childNode("target", true), deep);  // depth first, not breadth first
    EXPECT_EQ(root->childNode("target", false), b);
    EXPECT_EQ(root->childNode("root", true), nullptr);  // the node itself is not searched
    // The unnamed node comes earlier in the walk than the one named "", so treating a missing name
    // as empty would return the wrong node.
    EXPECT_EQ(root->childNode("", true), empty);        // absent is not ""
    EXPECT_EQ(root->childNode("missing", true), nullptr);

    std::vector<std::shared_ptr<Node>> expected{root, a, unnamed, deep, b, empty};
    EXPECT_EQ(root->hierarchy(), expected);
    int count = 0;
    root->enumerateHierarchy([&](Node& n) {
        // Taking a out while it is being visited must not lose its descendants: all six nodes are
        // still counted, and only b and empty remain under root afterwards. The local pointer
        // keeps a alive.
        if (&n == a.get()) n.removeFromParent();  // changing the tree while walking is safe
        ++count;
    });
    EXPECT_EQ(count, 6);
    EXPECT_EQ(root->childNodes().size(), 2u);
}

TEST(NodeClone, SharesAttachmentsButNotNodes) {
    auto material = Material::make();
    auto geometry = Geometry::box(1, 2, 3);
    geometry->setMaterials({material});
    auto light = Light::make(LightType::directional);
    auto camera = Camera::make();

    auto root = Node::make();
    root->setName("model");
    auto part = Node::make(geometry);
    part->setPosition({1, 2, 3});
    part->setEulerAngles({0.1, 0.2, 0.3});
    part->setOpacity(0.36);
    part->setHidden(true);
    part->setPivot(Mat4d::translation({0, 1, 0}));
    part->setLight(light);
    part->setCamera(camera);
    root->addChild(part);
    // A node with a raw matrix, so that the clone is checked for both ways of storing a transform.
    auto imported = Node::make();
    Mat4d raw;
    raw(0, 1) = 0.5;
    imported->setTransform(raw);
    part->addChild(imported);

    auto copy = root->clone();
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_EQ(copy->name(), root->name());
    ASSERT_EQ(copy->childNodes().size(), 1u);
    auto cpart = copy->childNodes()[0];
    EXPECT_NE(cpart, part);
    EXPECT_EQ(cpart->parent(), copy);
    // These compare pointers: geometry, light and camera must be the same objects in both trees,
    // while the nodes themselves differ.
    EXPECT_EQ(cpart->geometry(), part->geometry());
    EXPECT_EQ(cpart->geometry()->firstMaterial(), material);
    EXPECT_EQ(cpart->light(), light);
    EXPECT_EQ(cpart->camera(), camera);
    EXPECT_EQ(cpart->transform(), part->transform());
    EXPECT_EQ(cpart->eulerAngles(), part->eulerAngles());
    EXPECT_EQ(cpart->opacity(), 0.36);
    EXPECT_TRUE(cpart->isHidden());
    ASSERT_EQ(cpart->childNodes().size(), 1u);
    EXPECT_EQ(cpart->childNodes()[0]->rawTransform(), imported->rawTransform());

    // Changes to the clone's own properties and children must not reach the source, at the top or
    // one level down.
    cpart->setPosition({9, 9, 9});
    cpart->setName("changed");
    cpart->addChild(Node::make());
    copy->addChild(Node::make());
    EXPECT_EQ(part->position(), (Vec3d{1, 2, 3}));
    EXPECT_FALSE(part->name());
    EXPECT_EQ(part->childNodes().size(), 1u);
    EXPECT_EQ(root->childNodes().size(), 1u);

    // Changing a clone's material goes through a copy, which leaves the original alone.
    auto own = material->copy();
    own->diffuse.set(Color::sRGB(1, 0, 0));
    own->isDoubleSided = true;
    // The geometry is shared too, so it has to be copied before it gets the new material; setting
    // the material on the shared one would recolour the original node as well.
    auto ownGeometry = cpart->geometry()->copy();
    ownGeometry->setMaterials({own});
    cpart->setGeometry(ownGeometry);
    EXPECT_EQ(geometry->firstMaterial(), material);
    EXPECT_FALSE(material->isDoubleSided);
    EXPECT_EQ(*material->diffuse.color(), Color::genericGray(1));
}

TEST(NodeBounds, ChildBoxesThroughTheirTransforms) {
    auto root = Node::make();
    root->setPosition({100, 100, 100});  // the node's own transform is not applied
    root->setEulerAngles({0.5, 0.5, 0.5});
    auto child = Node::make(Geometry::box(2, 2, 2));
    child->setPosition({10, 0, 0});
    child->setEulerAngles({0, 0, pi / 4});
    root->addChild(child);
    Bounds b = root->boundingBox();
    // Turned by 45 degrees, the 2 × 2 face reaches half its diagonal, √2, to each side of the
    // centre, so x runs from about 8.586 to 11.414. Depth is unchanged.
    const double s = std::sqrt(2.0);
    expectNear(b.min, {10 - s, -s, -1});
    expectNear(b.max, {10 + s, s, 1});

    // Through two levels, with scale and pivot.
    auto holder = Node::make();
    holder->setScale({2, 3, 1});
    holder->setPivot(Mat4d::translation({1, 0, 0}));
    auto leaf = Node::make(Geometry::pyramid(1, 4, 1));
    leaf->setPosition({0, 0, 5});
    holder->addChild(leaf);
    auto top = Node::make();
    top->addChild(holder);
    // The pyramid stands on y = 0 and spans ±0.5 in x and z. The pivot moves x to -1.5..-0.5 and
    // the scale doubles that to -3..-1; y grows from 0..4 to 0..12, and the leaf's position puts z
    // at 4.5..5.5.
    b = top->boundingBox();
    expectNear(b.min, {-3, 0, 4.5});
    expectNear(b.max, {-1, 12, 5.5});

    // The node's own geometry counts too.
    auto both = Node::make(Geometry::sphere(1));
    auto far = Node::make(Geometry::box(1, 1, 1));
    far->setPosition({0, 5, 0});
    both->addChild(far);
    b = both->boundingBox();
    expectNear(b.min, {-1, -1, -1});
    expectNear(b.max, {1, 5.5, 1});
}

TEST(NodeBounds, NothingToMeasureGivesTheZeroBox) {
    auto root = Node::make();
    EXPECT_EQ(root->boundingBox(), Bounds{});
    // boundingBox gives a zero box for an empty tree, which a real box could also be; boundsIfAny
    // tells the two apart.
    EXPECT_FALSE(root->boundsIfAny());

    auto empty = Node::make();
    empty->setPosition({5, 5, 5});
    empty->addChild(Node::make());
    root->addChild(empty);
    auto invalid = Node::make(Geometry::box(-1, 1, 1));
    // The empty nodes all sit away from the origin, so counting even one of their positions as a
    // point would change the box.
    invalid->setPosition({-7, 3, 2});
    root->addChild(invalid);
    auto noVertices = Node::make(Geometry::custom({GeometrySource::vertices({})}, {}));
    noVertices->setPosition({1, 1, 1});
    root->addChild(noVertices);
    EXPECT_EQ(root->boundingBox(), Bounds{});

    // Empty subtrees do not stretch a real box either.
    auto real = Node::make(Geometry::box(1, 1, 1));
    real->setPosition({2, 0, 0});
    root->addChild(real);
    Bounds b = root->boundingBox();
    expectNear(b.min, {1.5, -0.5, -0.5});
    expectNear(b.max, {2.5, 0.5, 0.5});
}

TEST(Camera, OrthographicScaleIsHalfTheVisibleHeight) {
    Camera c;
    c.usesOrthographicProjection = true;
    c.orthographicScale = 320;
    c.zFar = 3200;
    // The aspect ratio is 1240 / 640 = 1.9375, so half the visible width is 320 · 1.9375 = 620,
    // the x used below.
    geo::Mat4d p = c.projection(1240.0 / 640.0);
    geo::Vec4d top = p * geo::Vec4d{0, 320, -10, 1};
    geo::Vec4d right = p * geo::Vec4d{620, 0, -10, 1};
    EXPECT_NEAR(top.y / top.w, 1, 1e-12);
    EXPECT_NEAR(right.x / right.w, 1, 1e-12);
    // The camera looks along -z, so the near plane at its default distance of 1 is z = -1. Depth
    // runs from -1 there to 1 at zFar.
    geo::Vec4d nearPoint = p * geo::Vec4d{0, 0, -1, 1}, farPoint = p * geo::Vec4d{0, 0, -3200, 1};
    EXPECT_NEAR(nearPoint.z / nearPoint.w, -1, 1e-12);
    EXPECT_NEAR(farPoint.z / farPoint.w, 1, 1e-12);

    c.usesOrthographicProjection = false;
    c.zNear = 0;  // degenerate: no NaN
    // Both a zero near distance and a NaN aspect ratio must still give finite entries, although
    // this projection normally divides by values taken from them.
    for (double v : c.projection(std::nan("")).m) EXPECT_TRUE(std::isfinite(v));
}

}  // namespace
}  // namespace qv::scene
