/*
 * Builds a gate's scene model from a hand-made record and compares its direct children, in order,
 * with lists of text lines. The helper gate() makes the record, describe() turns a node into one
 * line, and the wooden expectation is derived from the painted one, so a change to the painted
 * list reaches both. Later tests address parts by index, which ties them to that same order. The
 * last test leaves the text form and checks the outline points of the two beam layers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "main/modelkit/Finish.h"
#include "main/keepsakes/dioramas/garden/GateFit.h"
#include "platform/scene/Geometry.h"
#include "tests/main/keepsakes/dioramas/RecordCoding.h"

namespace qv {
namespace {

using test::rect;

// The defaults make a valid painted gate. Absent flags are kept apart from false ones so that
// tests can pass either, and a height of 1.3 makes the record invalid.
GateFit gate(std::optional<bool> wood = std::nullopt, std::optional<bool> medallions = std::nullopt,
             double height = 0.9) {
    return {rect(0.2, 0.1, 0.6, 0.8), 0.6, 0.07, 0.16, 0.05, height, 0xD8401F, wood, medallions};
}

// One part as "kind sizes #colour (position)", sizes and position to 6 significant digits.
std::string describe(const scene::Node& node) {
    std::ostringstream out;
    // Needs a node with geometry, and below a material with a plain diffuse colour: both are
    // dereferenced without a test.
    const auto& g = *node.geometry();
    if (const auto* box = g.as<scene::Box>()) {
        out << "box " << box->width << " " << box->height << " " << box->length << " c"
            << box->chamferRadius;
    } else if (const auto* cylinder = g.as<scene::Cylinder>()) {
        out << "cylinder " << cylinder->radius << " " << cylinder->height;
    } else if (const auto* shape = g.as<scene::Shape>()) {
        out << "shape " << shape->extrusionDepth;
    } else {
        out << "other";
    }
    const scene::Color c = *g.firstMaterial()->diffuse.color();
    // Each channel is rounded back to 0 ... 255 and packed into 24 bits, so red 216, green 64 and
    // blue 31 print as D8401F. The zero fill keeps six digits when red is small.
    out << " #" << std::hex << std::uppercase << std::setfill('0') << std::setw(6)
        << (std::lround(c.r * 255) << 16 | std::lround(c.g * 255) << 8 | std::lround(c.b * 255))
        << std::dec;
    const auto& p = node.position();
    out << " (" << p.x << ", " << p.y << ", " << p.z << ")";
    return out.str();
}

// Goes one level deep and keeps the child order, so a swapped pair of parts fails a comparison
// just as a wrong size does.
std::vector<std::string> describeChildren(const scene::Node& root) {
    std::vector<std::string> parts;
    for (const auto& child : root.childNodes()) parts.push_back(describe(*child));
    return parts;
}

// Spacing 0.6, diameter 0.07, pitch 0.16, thickness 0.05, height 0.9.
const std::vector<std::string> paintedParts{
    "box 0.782 0.035 0.38 c0.00525 #80796E (0, -0.0175, 0)",
    "box 0.474 0.04 0.44 c0.006 #B8AFA0 (0, -0.015, 0.05)",
    "cylinder 0.035 0.9 #D8401F (-0.3, 0.45, 0)",
    "box 0.126 0.026 0.126 c0.0039 #ACA69C (-0.3, 0.013, 0)",
    "cylinder 0.0532 0.024 #69645C (-0.3, 0.038, 0)",
    "cylinder 0.0399 0.09 #302D33 (-0.3, 0.095, 0)",
    "cylinder 0.049 0.025 #D8401F (-0.3, 0.87, 0)",
    "cylinder 0.035 0.9 #D8401F (0.3, 0.45, 0)",
    "box 0.126 0.026 0.126 c0.0039 #ACA69C (0.3, 0.013, 0)",
    "cylinder 0.0532 0.024 #69645C (0.3, 0.038, 0)",
    "cylinder 0.0399 0.09 #302D33 (0.3, 0.095, 0)",
    "cylinder 0.049 0.025 #D8401F (0.3, 0.87, 0)",
    "box 1 0.05 0.0476 c0.006 #D8401F (0, 0.74, 0)",
    "box 0.07 0.16 0.0434 c0.006 #D8401F (0, 0.82, 0)",
    "shape 0.0875 #D8401F (0, 0.925, 0)",
    "shape 0.105 #302D33 (0, 0.951, 0)",
};

TEST(GateModel, PaintedGateIsSixteenPlainParts) {
    const auto root = gate().model();
    EXPECT_EQ(root->name(), "torii");
    // The numbers follow from the record: posts at half the spacing (0.3) with half the diameter
    // (0.035) as radius, the lower beam at 0.9 - 0.16 = 0.74, and the strut midway between it and
    // the height, at 0.82.
    EXPECT_EQ(describeChildren(*root), paintedParts);
    for (const auto& child : root->childNodes()) {
        // describeChildren() would not show grandchildren, so their absence is tested here.
        EXPECT_TRUE(child->childNodes().empty());
        EXPECT_EQ(child->geometry()->firstMaterial()->lightingModel, scene::LightingModel::lambert);
    }
}

TEST(GateModel, WoodFalseBuildsLikeAPaintedGate) {
    // Medallions requested without wood must change nothing.
    for (const auto& medallions : {std::optional<bool>{}, std::optional<bool>{true}}) {
        const auto root = gate(false, medallions).model();
        EXPECT_EQ(describeChildren(*root), paintedParts);
        for (const auto& child : root->childNodes())
            EXPECT_EQ(child->geometry()->firstMaterial()->lightingModel,
                      scene::LightingModel::lambert);
    }
}

TEST(GateModel, OnlyThePostsAreNamed) {
    const auto root = gate(true, true).model();
    std::vector<std::size_t> named;
    for (std::size_t i = 0; i < root->childNodes().size(); ++i) {
        const auto& name = root->childNodes()[i]->name();
        if (name) {
            EXPECT_EQ(*name, "post");
            named.push_back(i);
        }
    }
    // The right post is entry 7 of the painted list. A wooden gate lacks the left post's black
    // band, entry 5, so the post moves up to 6.
    EXPECT_EQ(named, (std::vector<std::size_t>{2, 6}));
}

// The painted list without the black bands, with a brown upper layer, then the medallions.
std::vector<std::string> woodenParts(bool medallions) {
    std::vector<std::string> parts;
    // The upper beam layer has the same black as the bands, so colour alone would drop it too; the
    // shape test keeps it, and it stays last for the recolouring below.
    for (const auto& part : paintedParts)
        if (part.find("#302D33 (") == std::string::npos || part.starts_with("shape"))
            parts.push_back(part);
    parts.back() = "shape 0.105 #47372F (0, 0.951, 0)";
    if (medallions) {
        // The outer medallions follow the sag of the beam's lower edge: 0.9 + 0.05 x (0.3 /
        // 0.54)^2 = 0.915432. Their z is half the lower layer's depth, 0.0875 / 2, which puts
        // their centres on its front face.
        parts.push_back("cylinder 0.016 0.006 #DCB764 (-0.3, 0.915432, 0.04375)");
        parts.push_back("cylinder 0.016 0.006 #DCB764 (0, 0.9, 0.04375)");
        parts.push_back("cylinder 0.016 0.006 #DCB764 (0.3, 0.915432, 0.04375)");
    }
    return parts;
}

TEST(GateModel, WoodenGateHasNoBandsAndMedallionsWhenAsked) {
    EXPECT_EQ(describeChildren(*gate(true).model()), woodenParts(false));
    EXPECT_EQ(describeChildren(*gate(true, false).model()), woodenParts(false));
    const auto root = gate(true, true).model();
    EXPECT_EQ(root->childNodes().size(), 17u);
    EXPECT_EQ(describeChildren(*root), woodenParts(true));
    // Cylinders stand along y, as the posts do; a quarter turn about x points the discs' flat
    // faces along z.
    for (std::size_t i = 14; i < 17; ++i)
        EXPECT_EQ(root->childNodes()[i]->eulerAngles(), (geo::Vec3d{std::numbers::pi / 2, 0, 0}));
}

TEST(GateModel, WoodenGateIsMapleWithBrassMedallions) {
    const auto root = gate(true, true).model();
    // The expected values come from applying the finishes to fresh materials, so retuning a finish
    // does not break this test.
    scene::Material maple, brass;
    Finish::maple.apply(maple);
    Finish::brass.apply(brass);
    for (std::size_t i = 0; i < root->childNodes().size(); ++i) {
        const scene::Material& m = *root->childNodes()[i]->geometry()->firstMaterial();
        // A wooden gate has 16 - 2 = 14 parts before its medallions, so these start at index 14.
        const scene::Material& expected = i >= 14 ? brass : maple;
        EXPECT_EQ(m.lightingModel, scene::LightingModel::blinn) << i;
        EXPECT_EQ(m.shininess, expected.shininess) << i;
        EXPECT_EQ(m.multiply.image() != nullptr, expected.multiply.image() != nullptr) << i;
        EXPECT_TRUE(m.isDoubleSided) << i;
    }
}

TEST(GateModel, InvalidRecordGivesAnEmptyUnnamedNode) {
    for (const auto& wood : {std::optional<bool>{}, std::optional<bool>{true}}) {
        // 1.3 lies above the greatest valid height, 1.2, while the other fields stay valid.
        const auto root = gate(wood, true, 1.3).model();
        EXPECT_EQ(root->name(), std::nullopt);
        EXPECT_TRUE(root->childNodes().empty());
        EXPECT_EQ(root->geometry(), nullptr);
    }
}

// The top beam layer: (-a, 0), 32 lines along the sagging lower edge to (a, 0), a line to
// (b, e), 32 lines along the upper edge to (-b, e), closed.
TEST(GateModel, TopBeamLayersAreUpsweptBands) {
    const auto root = gate().model();
    // The lower edge runs between x = -a and a and sags to -e in the middle; the upper edge runs
    // between -b and b and rises from 0 in the middle to e at its ends.
    struct Layer {
        std::size_t child;
        double a, b, e;
    };
    for (const Layer& layer : {Layer{14, 0.54, 0.555, 0.05}, Layer{15, 0.57, 0.585, 0.0325}}) {
        SCOPED_TRACE(layer.child);
        const auto* shape = root->childNodes()[layer.child]->geometry()->as<scene::Shape>();
        ASSERT_NE(shape, nullptr);
        const auto& elements = shape->path.elements();
        // One move, 32 lines, the joining line, 32 more lines and the close make 67. The assertion
        // stops the test before a shorter path is indexed out of range.
        ASSERT_EQ(elements.size(), 67u);
        using Verb = scene::Path::Verb;
        EXPECT_EQ(elements[0].verb, Verb::move);
        EXPECT_EQ(elements[66].verb, Verb::close);
        for (std::size_t i = 1; i < 66; ++i) EXPECT_EQ(elements[i].verb, Verb::line) << i;
        const auto expectPoint = [&](std::size_t i, double x, double y) {
            EXPECT_NEAR(elements[i].p[0].x, x, 1e-12) << i;
            EXPECT_NEAR(elements[i].p[0].y, y, 1e-12) << i;
        };
        expectPoint(0, -layer.a, 0);
        // Both edges are parabolas. After 8 of 32 steps x is -a / 2, so the lower edge is at e
        // (1/4 - 1) = -0.75 e, or -0.0375 for the first layer.
        expectPoint(8, -layer.a / 2, -0.75 * layer.e);
        expectPoint(16, 0, -layer.e);
        expectPoint(32, layer.a, 0);
        expectPoint(33, layer.b, layer.e);
        // The upper edge starts at element 33 and runs right to left, so 8 steps on x is b / 2 and
        // y is e / 4.
        expectPoint(41, layer.b / 2, 0.25 * layer.e);
        expectPoint(49, 0, 0);
        expectPoint(65, -layer.b, layer.e);
    }
}

}  // namespace
}  // namespace qv
