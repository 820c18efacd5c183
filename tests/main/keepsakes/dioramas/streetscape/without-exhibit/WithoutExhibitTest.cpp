/*
 * Checks the crossing street diorama while Vaveduze.glb is not among the resources: the exhibit
 * lookup yields null, and the model is still built, only without that node.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"
#include "platform/files/Resources.h"
#include "tests/main/keepsakes/dioramas/streetscape/StreetTestSupport.h"

namespace qv {
namespace {

TEST(StreetWithoutExhibitTest, ExhibitIsAbsentAndStaysAbsent) {
    ASSERT_FALSE(std::filesystem::exists(files::resourcePath("Vaveduze.glb")));
    // The second call covers a lookup repeated after a miss.
    EXPECT_EQ(StreetscapeFit::exhibit(), nullptr);
    EXPECT_EQ(StreetscapeFit::exhibit(), nullptr);
}

TEST(StreetWithoutExhibitTest, CrossingIsBuiltWithoutIt) {
    // The fields ask for the exhibit, so its absence comes from the absent resource.
    const auto root =
        test::Fields{.structure = StreetscapeFit::Structure::crossing, .hasExhibit = true}
            .fit()
            .model();
    EXPECT_EQ(root->name(), "Gantry crossing");
    EXPECT_EQ(root->childNodes().size(), 3u + 148);
    EXPECT_EQ(root->childNode("Vaveduze", true), nullptr);

    auto parent = scene::Node::make();
    StreetscapeFit::addExhibit(*parent, 0.6, 0.675);
    EXPECT_TRUE(parent->childNodes().empty());
}

}  // namespace
}  // namespace qv
