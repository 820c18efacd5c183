/*
 * Fits a model into a given width and height through StreetscapeFit::placeExhibit and measures the
 * result, first with a made-up box whose numbers can be worked by hand, then with the
 * application's own exhibit inside a crossing. The placed node is judged by its box in parent
 * space, which takes in scale and offset together. Other tests cover input that must add nothing,
 * and the sharing rule: placed nodes are new, while their geometry is shared with a source model
 * that keeps its name, parent and transform.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>

#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"
#include "tests/main/keepsakes/dioramas/streetscape/StreetTestSupport.h"

namespace qv {
namespace {

using test::Fields;
using test::Structure;

// A stand-in exhibit: a 2 × 1 × 0.5 box off its root's origin, so that centring shows.
std::shared_ptr<scene::Node> fakeExhibit(
    std::shared_ptr<scene::Geometry> geometry = scene::Geometry::box(2, 1, 0.5)) {
    // The box spans y from -0.3 to 0.7, with its centre at x 0.4 and z -0.3. Scaling alone by
    // 0.3375 would leave the centre at x 0.135, so a placement that forgot the offset fails the
    // centring checks.
    auto root = scene::Node::make();
    root->setName("glTF root");
    auto body = scene::Node::make(std::move(geometry));
    body->setPosition({0.4, 0.2, -0.3});
    root->addChild(body);
    return root;
}

// The placed clone's box in its parent's space.
scene::Bounds placedBounds(const scene::Node& placed) {
    // The holder's box takes in the child's own scale and position. A clone is hung there so that
    // the placed node keeps its real parent.
    auto holder = scene::Node::make();
    holder->addChild(placed.clone());
    return holder->boundingBox();
}

// For the 2 × 1 box, k is the smaller of width / 2 and height - 0.025. At height 0.6 and width
// 0.675 these are 0.3375 and 0.575, so the width decides; at 0.3 and 2 they are 1 and 0.275, so
// the height decides.
struct FitCase {
    const char* name;
    double height, width, k;
};

class StreetExhibitPlacementTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(StreetExhibitPlacementTest, ScalesCentresAndStandsOnTheBase) {
    const FitCase& c = GetParam();
    const auto exhibit = fakeExhibit();
    auto parent = scene::Node::make();
    // A child that is already there shows that the exhibit is appended after it and does not
    // replace it.
    parent->addChild(scene::Node::make());
    StreetscapeFit::placeExhibit(*exhibit, *parent, c.height, c.width);

    ASSERT_EQ(parent->childNodes().size(), 2u);
    const auto& placed = parent->childNodes().back();
    EXPECT_EQ(placed->name(), "Vaveduze");
    EXPECT_NEAR(placed->scale().x, c.k, 1e-12);
    // Compared exactly, because one factor has to serve all three axes or the model would be
    // distorted.
    EXPECT_EQ(placed->scale().x, placed->scale().y);
    EXPECT_EQ(placed->scale().x, placed->scale().z);
    const scene::Bounds box = placedBounds(*placed);
    EXPECT_NEAR(box.min.y, 0.115, 1e-12);
    EXPECT_NEAR(box.center().x, 0, 1e-12);
    EXPECT_NEAR(box.center().z, -0.13, 1e-12);
    EXPECT_NEAR(box.size().x, 2 * c.k, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Spaces, StreetExhibitPlacementTest,
                         ::testing::Values(FitCase{"flatSkylineWidthBound", 0.6, 0.675, 0.3375},
                                           FitCase{"rise1WidthBound", 0.65 + 0.31 * 1, 0.83, 0.415},
                                           FitCase{"heightBound", 0.3, 2, 0.275}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StreetExhibitPlacementTest, ClonesShareTheModelAndLeaveItUntouched) {
    const auto exhibit = fakeExhibit();
    const auto& body = exhibit->childNodes()[0];
    auto a = scene::Node::make(), b = scene::Node::make();
    StreetscapeFit::placeExhibit(*exhibit, *a, 0.6, 0.675);
    StreetscapeFit::placeExhibit(*exhibit, *b, 0.96, 0.83);
    ASSERT_EQ(a->childNodes().size(), 1u);
    ASSERT_EQ(b->childNodes().size(), 1u);
    // These are copies of the pointers, so ca stays alive after removeFromParent drops it from its
    // parent.
    const auto ca = a->childNodes()[0], cb = b->childNodes()[0];
    EXPECT_NE(ca, cb);
    EXPECT_NE(ca->childNodes()[0], body);
    // The clone goes down to the child nodes but stops at the geometry, so two placements cost
    // extra nodes and no second set of vertices.
    EXPECT_EQ(ca->childNodes()[0]->geometry(), body->geometry());
    EXPECT_EQ(cb->childNodes()[0]->geometry(), body->geometry());

    ca->removeFromParent();
    EXPECT_EQ(cb->parent(), b);
    EXPECT_EQ(exhibit->name(), "glTF root");
    EXPECT_EQ(exhibit->parent(), nullptr);
    EXPECT_EQ(exhibit->scale(), (geo::Vec3d{1, 1, 1}));
    EXPECT_EQ(exhibit->position(), (geo::Vec3d{0, 0, 0}));
    EXPECT_EQ(exhibit->childNodes().size(), 1u);
    EXPECT_EQ(body->parent(), exhibit);
}

struct UnusableCase {
    const char* name;
    std::shared_ptr<scene::Node> exhibit;
    double height;
};

class StreetExhibitUnusableTest : public ::testing::TestWithParam<UnusableCase> {};

TEST_P(StreetExhibitUnusableTest, AddsNothing) {
    auto parent = scene::Node::make();
    // At height 0.02 the room left after the 0.025 allowance is -0.005, which would give a
    // negative scale. NaN needs its own case because ordinary comparisons with it are false, so a
    // test such as height <= limit would let it through.
    StreetscapeFit::placeExhibit(*GetParam().exhibit, *parent, GetParam().height, 0.675);
    EXPECT_TRUE(parent->childNodes().empty());
}

// Has nodes but no geometry, so there is no extent to scale or centre.
std::shared_ptr<scene::Node> emptyTree() {
    auto root = scene::Node::make();
    root->addChild(scene::Node::make());
    return root;
}

INSTANTIATE_TEST_SUITE_P(
    Exhibits, StreetExhibitUnusableTest,
    ::testing::Values(UnusableCase{"noMeshes", emptyTree(), 0.6},
                      UnusableCase{"noWidth", fakeExhibit(scene::Geometry::box(0, 1, 1)), 0.6},
                      UnusableCase{"noHeight", fakeExhibit(scene::Geometry::plane(1, 0)), 0.6},
                      UnusableCase{"tooLow", fakeExhibit(), 0.02},
                      UnusableCase{"heightNaN", fakeExhibit(),
                                   std::numeric_limits<double>::quiet_NaN()}),
    [](const auto& info) { return std::string(info.param.name); });

// The fit limits width and height only, so zero depth is accepted, unlike zero width or zero
// height.
TEST(StreetExhibitPlacementTest, AModelWithoutDepthStillStands) {
    auto parent = scene::Node::make();
    StreetscapeFit::placeExhibit(*fakeExhibit(scene::Geometry::plane(2, 1)), *parent, 0.6, 0.675);
    ASSERT_EQ(parent->childNodes().size(), 1u);
    EXPECT_NEAR(placedBounds(*parent->childNodes()[0]).center().z, -0.13, 1e-12);
}

// --- The application's own exhibit ---

TEST(StreetExhibitTest, TwoThreadsSeeOneExhibit) {
    // Each thread writes its own slot and both are joined before the slots are read, so the test
    // adds no data race of its own.
    const scene::Node* seen[2] = {};
    std::thread a([&] { seen[0] = StreetscapeFit::exhibit().get(); });
    std::thread b([&] { seen[1] = StreetscapeFit::exhibit().get(); });
    a.join();
    b.join();
    EXPECT_NE(seen[0], nullptr);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0], StreetscapeFit::exhibit().get());
}

TEST(StreetExhibitTest, StandsUnderTheCrossingAsItsLastPart) {
    const auto& exhibit = StreetscapeFit::exhibit();
    ASSERT_TRUE(exhibit);
    const auto exhibitNodes = exhibit->clone()->hierarchy().size();
    const auto fit = Fields{.structure = Structure::crossing, .hasExhibit = true}.fit();
    const auto first = fit.model(), second = fit.model();
    for (const auto& root : {first, second}) {
        // Three plates, 148 parts of the crossing and the exhibit make 152 children.
        ASSERT_EQ(root->childNodes().size(), 3u + 148 + 1);
        const auto& placed = root->childNodes().back();
        EXPECT_EQ(placed->name(), "Vaveduze");
        EXPECT_EQ(placed->hierarchy().size(), exhibitNodes);
        const scene::Bounds box = placedBounds(*placed);
        EXPECT_NEAR(box.min.y, 0.115, 1e-9);
        EXPECT_NEAR(box.center().x, 0, 1e-9);
        EXPECT_NEAR(box.center().z, -0.13, 1e-9);
        EXPECT_LE(box.size().x, 0.675 + 1e-9);
        EXPECT_LE(box.size().y, 0.6 - 0.025 + 1e-9);
        // Either limit may bind, depending on the model's proportions, but one must be reached:
        // 0.675 wide or 0.6 - 0.025 = 0.575 high. Without this line an exhibit placed far too
        // small would pass the two upper bounds.
        EXPECT_TRUE(std::abs(box.size().x - 0.675) < 1e-9 || std::abs(box.size().y - 0.575) < 1e-9);
    }
    // Two crossings, two clones of one shared model.
    const auto a = first->childNodes().back(), b = second->childNodes().back();
    EXPECT_NE(a, b);
    const auto geometryOf = [](const std::shared_ptr<scene::Node>& root) {
        for (const auto& n : root->hierarchy())
            if (n->geometry()) return n->geometry();
        return std::shared_ptr<const scene::Geometry>{};
    };
    // Two null pointers would compare equal below, so a geometry must be found first.
    ASSERT_TRUE(geometryOf(a));
    EXPECT_EQ(geometryOf(a), geometryOf(b));
    a->removeFromParent();
    EXPECT_EQ(b->parent(), second);
    EXPECT_EQ(exhibit->parent(), nullptr);
    EXPECT_NE(exhibit->name(), "Vaveduze");
    EXPECT_EQ(exhibit->scale(), (geo::Vec3d{1, 1, 1}));
}

}  // namespace
}  // namespace qv
