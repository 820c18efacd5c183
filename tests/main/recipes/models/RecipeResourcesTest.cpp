#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "main/recipes/Recipe.h"
#include "platform/scene/Geometry.h"
#include "testing/platform/LogCapture.h"

namespace qv {
namespace {

const std::filesystem::path resources = std::filesystem::path(QUORVEL_SOURCE_DIR) / "resources";

struct Keepsake {
    const char* recipe;
    const char* photo;
    double height;  // of the built model
};

// Names the case by its recipe: "Garden".
void PrintTo(const Keepsake& k, std::ostream* os) {
    *os << std::filesystem::path(k.recipe).stem().string();
}

class RecipeResourcesTest : public ::testing::TestWithParam<Keepsake> {};

// The demo recipes build with their photos and the real vision models, and each one is written
// for its photo: every band it fits comes out close to the width it was drawn with.
TEST_P(RecipeResourcesTest, BuildsWithItsPhoto) {
    const auto& k = GetParam();
    const test::LogCapture log("qv.recipes");
    testing::internal::CaptureStdout();
    std::shared_ptr<scene::Node> model;
    try {
        model = Recipe::build(resources / k.recipe, resources / k.photo);
    } catch (const std::exception& e) {
        testing::internal::GetCapturedStdout();
        FAIL() << e.what();
    }
    // Building a demo keepsake writes nothing to standard output; the fits are logged.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const std::string printed = log.text();
    ASSERT_NE(model, nullptr);
    EXPECT_NEAR(model->boundingBox().size().y, k.height, 0.05);

    std::istringstream lines(printed);
    std::string line;
    int fits = 0;
    while (std::getline(lines, line)) {
        ++fits;
        const std::string prefix = std::string(k.recipe) + " band ";
        ASSERT_TRUE(line.starts_with(prefix)) << line;
        const auto at = line.rfind("width scale ");
        ASSERT_NE(at, std::string::npos) << line;
        const double scale = std::stod(line.substr(at + 12));
        EXPECT_NEAR(scale, 1.0, 0.05) << line;
    }
    EXPECT_GE(fits, 4);

    // Something glows: the lantern's chamber, the pagoda's screens.
    bool glows = false;
    for (const auto& n : model->hierarchy()) {
        if (!n->geometry()) continue;
        const auto* e = n->geometry()->firstMaterial()->emission.color();
        glows = glows || (e && (e->r > 0 || e->g > 0 || e->b > 0));
    }
    EXPECT_TRUE(glows);
}

INSTANTIATE_TEST_SUITE_P(Demo, RecipeResourcesTest,
                         ::testing::Values(Keepsake{"Garden.qvl", "20230330_090428.jpg", 1.093},
                                           Keepsake{"Kyoto.qvl", "20230402_173054.jpg", 1.83}),
                         ::testing::PrintToStringParamName());

}  // namespace
}  // namespace qv
