/*
 * Runs small recipe texts through the compiler and checks either the scene tree that comes out or
 * the exact message of the error. Most tests go through compile(), which fixes the file name and
 * supplies a constant silhouette, so that no photo is needed; messageOf() turns a failure into a
 * string to compare with lineError(). Tests of measuring, logging and reading from disk call
 * Recipe::compile or Recipe::build directly with their own measure function. Tree tests collect
 * nodes with geometryNodes() and index into the result, so they depend on the order of the
 * hierarchy as well as on its content.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "main/recipes/Recipe.h"
#include "platform/files/FileError.h"
#include "platform/scene/Geometry.h"
#include "testing/platform/LogCapture.h"

namespace qv {
namespace {

using NodePtr = std::shared_ptr<scene::Node>;

// A subject 0.5 wide over its whole height, all of one colour: fit of nominal 0.5 is 1.
Silhouette fixedSilhouette() {
    return Silhouette(std::vector<double>(256, 0.5),
                      std::vector<Silhouette::Swatch>(10, Silhouette::Swatch{200, 100, 50}));
}

// The measure function ignores its photo and crop numbers, so a path passed here need not exist.
// Leaving out the photo is itself a case: crop then fails.
NodePtr compile(const std::string& text, const std::optional<std::filesystem::path>& photo = {}) {
    return Recipe::compile(text, "Test.qvl", photo,
                           [](const std::filesystem::path&, const std::array<double, 5>&) {
                               return fixedSilhouette();
                           });
}

// Only a RecipeError becomes a string. Any other exception leaves the helper and fails the calling
// test, so a wrong kind of error cannot pass for a recipe message.
std::string messageOf(const std::string& text,
                      const std::optional<std::filesystem::path>& photo = {}) {
    try {
        compile(text, photo);
    } catch (const RecipeError& e) {
        return e.message;
    }
    return "(no error)";
}

// Builds the whole message, and the tests compare it for equality, so a change of wording or
// spacing in the compiler has to be made here too.
std::string lineError(int line, const std::string& text) {
    return "Test.qvl:" + std::to_string(line) + " invalid instruction " + text;
}

// Both constants end in a line break, so they can be joined in any order and each counts as
// exactly one line in the expected line numbers.
constexpr const char* paint = "paint stone 8b5a2b\n";
constexpr const char* shape = "box stone 0 0 0 1 1 1 0\n";

// Every node below `root` that has a geometry.
std::vector<NodePtr> geometryNodes(const NodePtr& root) {
    std::vector<NodePtr> result;
    for (const auto& n : root->hierarchy())
        if (n->geometry()) result.push_back(n);
    return result;
}

// Dereferences geometry, material and colour without checks, so pass only nodes that
// geometryNodes() returned. The result refers into the node's material, which the tree must keep
// alive.
const scene::Color& diffuse(const NodePtr& node) {
    return *node->geometry()->firstMaterial()->diffuse.color();
}

TEST(RecipeTest, TextsWithoutShapesOrWithOpenGroupsAreIncomplete) {
    const std::string incomplete = "Incomplete recipe in Test.qvl";
    EXPECT_EQ(messageOf(""), incomplete);
    EXPECT_EQ(messageOf("# nothing here\n\n   # at all\n"), incomplete);
    // Both groups are closed here but hold no shape; the next check has a shape but leaves its
    // group open. Either one alone makes the text incomplete, and the message then carries no line
    // number.
    EXPECT_EQ(messageOf(std::string(paint) + "at 0 1 0\nend\npair\nend\n"), incomplete);
    EXPECT_EQ(messageOf(std::string(paint) + "at 0 1 0\n" + shape), incomplete);
}

TEST(RecipeTest, AFailingLineIsQuotedExactlyAsWritten) {
    EXPECT_EQ(messageOf(std::string(paint) + "end"), lineError(2, "end"));
    const std::string line = "\t at  0 1   # two numbers only";
    EXPECT_EQ(messageOf(std::string(paint) + "\n" + line + "\n" + shape), lineError(3, line));
    // Each of CR and LF ends a line, so the n-th visible line is line 2n - 1.
    EXPECT_EQ(messageOf("paint stone 8b5a2b\r\nat 0 0 0\r\nbogus 1\r\n"), lineError(5, "bogus 1"));
    // Line numbers follow every line break character.
    EXPECT_EQ(messageOf("paint stone 8b5a2b\u2028fit 0 1 1\u2029"), lineError(2, "fit 0 1 1"));
}

TEST(RecipeTest, BuildNamesTheFileInItsMessages) {
    const auto dir = std::filesystem::temp_directory_path() / "quorvel-recipe-test";
    std::filesystem::create_directories(dir);
    const auto file = dir / "Kyoto.qvl";
    // None of the recipes below contains a crop, so measuring would be a mistake. The logic_error
    // matches none of the catch clauses and would fail the test.
    const Recipe::Measure unused = [](const std::filesystem::path&,
                                      const std::array<double, 5>&) -> Silhouette {
        throw std::logic_error("not measured");
    };
    std::ofstream(file) << "paint stone 8b5a2b\nat 0 0 0\nend\nend\n";
    try {
        Recipe::build(file, dir / "photo.jpg", unused);
        ADD_FAILURE() << "no error";
    } catch (const RecipeError& e) {
        // Only the file name appears in the message, without its directory.
        EXPECT_EQ(e.message, "Kyoto.qvl:4 invalid instruction end");
    }

    // Reading errors come through as file errors, never as recipe messages.
    try {
        Recipe::build(dir / "Missing.qvl", dir / "photo.jpg", unused);
        ADD_FAILURE() << "no error";
    } catch (const files::FileError& e) {
        EXPECT_EQ(e.code(), files::FileError::Code::noSuchFile);
    }
    std::ofstream(file, std::ios::binary) << "paint stone 8b5a2b\nbox stone \xFF 0 0 1 1 1 0\n";
    try {
        Recipe::build(file, dir / "photo.jpg", unused);
        ADD_FAILURE() << "no error";
    } catch (const files::FileError& e) {
        EXPECT_EQ(e.code(), files::FileError::Code::inapplicableStringEncoding);
    }
    try {
        // A directory exists but cannot be read as a text, which gives a different code from a
        // missing file.
        Recipe::build(dir, dir / "photo.jpg", unused);
        ADD_FAILURE() << "no error";
    } catch (const files::FileError& e) {
        EXPECT_EQ(e.code(), files::FileError::Code::unknown);
    }
    std::filesystem::remove_all(dir);
}

// The prefix must consist of valid lines that each end in a line break, because the expected line
// number is counted from those breaks. The name becomes part of the test name, so it has to be
// unique and limited to letters, digits and underscores.
struct LineCase {
    const char* name;
    std::string prefix;  // lines before the tested one (which is always the last line)
    std::string line;
};

// Names the case in test names and failure messages.
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class RecipeLineFailureTest : public ::testing::TestWithParam<LineCase> {};

// Each case's last line must fail with the line's own message.
TEST_P(RecipeLineFailureTest, Fails) {
    const auto& c = GetParam();
    const std::string text = c.prefix + c.line;
    int number = 1;
    for (char ch : c.prefix) number += ch == '\n';
    // A photo is always given, so that the crop cases fail because of their numbers and not
    // because the photo is absent.
    EXPECT_EQ(messageOf(text, std::filesystem::path("/photos/p.jpg")), lineError(number, c.line));
}

// A std::string, since two C string literals cannot be joined with +.
const std::string P = paint;

// Prefixes supply what the tested line needs, so that just one thing is wrong with it: the fit
// cases with bad numbers, for example, come after a valid crop. Some values sit right at a limit.
// "0x8b5a" has the required six characters and fails only for its x; the glow 8000000000000000 is
// 2^63, one more than a signed 64-bit integer holds; 8 targets times 64 copies make 512, above the
// limit of 500.
INSTANTIATE_TEST_SUITE_P(
    Lines, RecipeLineFailureTest,
    ::testing::Values(
        LineCase{"paintFiveCharacterColour", "", "paint stone 8b5a2"},
        LineCase{"paintSevenCharacterColour", "", "paint stone 8b5a2bb"},
        LineCase{"paintFiveTokens", "", "paint stone 8b5a2b 0 0"},
        LineCase{"paintTwoTokens", "", "paint stone"},
        LineCase{"paintNotHex", "", "paint stone 8b5g2b"},
        LineCase{"paintHexPrefix", "", "paint stone 0x8b5a"},
        LineCase{"paintGlowNotHex", "", "paint stone 8b5a2b glow"},
        LineCase{"paintGlowOverflows", "", "paint stone 8b5a2b 8000000000000000"},
        LineCase{"tintBeforeCrop", "", "tint stone 8b5a2b"},
        LineCase{"cropFourNumbers", "", "crop 100 0 0 10"},
        LineCase{"cropZeroSize", "", "crop 0 0 0 10 10"},
        LineCase{"cropNegativeWidth", "", "crop 100 0 0 -10 10"},
        LineCase{"cropZeroHeight", "", "crop 100 0 0 10 0"}, LineCase{"atTwoNumbers", P, "at 0 1"},
        LineCase{"atFourNumbers", P, "at 0 1 0 0"}, LineCase{"atWord", P, "at 0 one 0"},
        LineCase{"operandTooLarge", P, "at 10000.5 0 0"},
        LineCase{"operandNotFinite", P, "at inf 0 0"}, LineCase{"scaleZero", P, "scale 1 0 1"},
        LineCase{"scaleTwoNumbers", P, "scale 1 1"}, LineCase{"pairWithOperand", P, "pair 1"},
        LineCase{"aroundZero", P, "around 0"}, LineCase{"aroundSixtyFive", P, "around 65"},
        LineCase{"aroundFraction", P, "around 2.5"}, LineCase{"aroundNoNumber", P, "around"},
        LineCase{"rowZero", P, "row 0 1"}, LineCase{"rowOneNumber", P, "row 3"},
        LineCase{"rowFraction", P, "row 1.5 1"},
        LineCase{"tooManyCopies", P + "around 8\n", "around 64"},
        LineCase{"fitWithoutSilhouette", P, "fit 0 1 0.5"},
        LineCase{"fitEqualBounds", P + "crop 100 0 0 10 10\n", "fit 0.5 0.5 1"},
        LineCase{"fitNegativeStart", P + "crop 100 0 0 10 10\n", "fit -0.1 0.5 1"},
        LineCase{"fitPastOne", P + "crop 100 0 0 10 10\n", "fit 0.5 1.01 1"},
        LineCase{"fitZeroNominal", P + "crop 100 0 0 10 10\n", "fit 0 1 0"},
        LineCase{"fitTwoNumbers", P + "crop 100 0 0 10 10\n", "fit 0 1"},
        LineCase{"endWithNumber", P + "at 0 0 0\n", "end 1"}, LineCase{"endWithoutGroup", P, "end"},
        LineCase{"unknownWord", P, "cube stone 1 1 1"},
        LineCase{"wordsAreCaseSensitive", P, "Box stone 0 0 0 1 1 1 0"},
        LineCase{"shapeWithoutPaint", P, "box"},
        LineCase{"shapeWithUnknownPaint", P, "box marble 0 0 0 1 1 1 0"},
        LineCase{"shapePaintIsCaseSensitive", P, "box Stone 0 0 0 1 1 1 0"},
        LineCase{"shapeOperandWord", P, "box stone 0 0 zero 1 1 1 0"},
        LineCase{"shapeOperandCheck", P, "box stone 0 0 0 1 0 1 0"},
        LineCase{"paintDefinedLater", "", "box stone 0 0 0 1 1 1 0"}),
    ::testing::PrintToStringParamName());

// The same crop line is accepted as a prefix in the fit cases above, where a photo is given, so
// the missing photo is the only reason for this error.
TEST(RecipeTest, CropNeedsAPhoto) {
    EXPECT_EQ(messageOf(P + "crop 100 0 0 10 10", std::nullopt),
              lineError(2, "crop 100 0 0 10 10"));
}

// Redefining a paint must not recolour shapes that are already built. The first box keeps 8b5a2b
// although the same name means 204060 by the end of the text.
TEST(RecipeTest, ThePaintTableIsReadWhenAShapeIsBuilt) {
    const auto root = compile(P + "paint stone 8b5a2b 0\n" + shape +
                              "paint stone 204060\nbox stone 0 2 0 1 1 1 0\n");
    const auto nodes = geometryNodes(root);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(diffuse(nodes[0]), scene::Color::sRGB(0x8b / 255.0, 0x5a / 255.0, 0x2b / 255.0));
    EXPECT_EQ(diffuse(nodes[1]), scene::Color::sRGB(0x20 / 255.0, 0x40 / 255.0, 0x60 / 255.0));
    // A glow of 0 is no glow.
    EXPECT_EQ(*nodes[0]->geometry()->firstMaterial()->emission.color(),
              scene::Color::sRGB(0, 0, 0));
}

// One spray line yields three geometry nodes, and the glow has to reach each of their materials.
// The fourth token 813214 splits into the bytes 0x81, 0x32 and 0x14, which are compared as sRGB
// fractions of 255.
TEST(RecipeTest, AGlowLightsEveryPartOfItsShapes) {
    const auto root = compile("paint lamp FFAF48 813214\nspray lamp 0 0 0 1 3\n");
    const auto nodes = geometryNodes(root);
    ASSERT_EQ(nodes.size(), 3u);
    for (const auto& n : nodes)
        EXPECT_EQ(*n->geometry()->firstMaterial()->emission.color(),
                  scene::Color::sRGB(0x81 / 255.0, 0x32 / 255.0, 0x14 / 255.0));
}

TEST(RecipeTest, EveryMaterialIsSwitchedToBlinnAtTheEnd) {
    const auto root = compile(P + shape + "turn stone 0 0 1 0 1 1\nroof stone 10 5 1\n");
    const auto nodes = geometryNodes(root);
    // Three shape lines giving more than ten nodes means that compound shapes are included, so the
    // loop also checks their inner parts.
    ASSERT_GT(nodes.size(), 10u);
    for (const auto& n : nodes) {
        const auto& m = *n->geometry()->firstMaterial();
        EXPECT_EQ(m.lightingModel, scene::LightingModel::blinn);
        EXPECT_EQ(*m.specular.color(), scene::Color::sRGB(0.2, 48.0 / 255, 57.0 / 255));
        EXPECT_EQ(m.shininess, 0.38);
        EXPECT_TRUE(m.isDoubleSided);
    }
    // No node made by the interpreter has a name.
    for (const auto& n : root->hierarchy()) EXPECT_FALSE(n->name().has_value());
}

// The text has no paint line: tint itself defines the paint that the box uses. The crop has to
// come first, because tint without a silhouette is an error.
TEST(RecipeTest, TintPullsPaintsTowardsTheSubjectsColours) {
    // One swatch colour (200, 100, 50), 40 away in red from the paint: the weighted mean is the
    // swatch, so each channel moves a quarter of the way: (3 * 160 + 200) / 4 = 170.
    const auto root = compile("crop 1000 0 0 100 100\ntint stone A06432\n" + std::string(shape),
                              std::filesystem::path("/photos/p.jpg"));
    // Green and blue already equal the swatch, so the mean leaves them at 100 and 50 and only red
    // changes.
    EXPECT_EQ(diffuse(geometryNodes(root)[0]),
              scene::Color::sRGB(170 / 255.0, 100 / 255.0, 50 / 255.0));
}

// The crop numbers must arrive in written order and unrounded, hence the 20.5 among them.
TEST(RecipeTest, CropPassesThePhotoAndNumbersAndItsErrorsThrough) {
    std::filesystem::path seenPhoto;
    std::array<double, 5> seenCrop{};
    const auto measure = [&](const std::filesystem::path& p, const std::array<double, 5>& crop) {
        seenPhoto = p;
        seenCrop = crop;
        return fixedSilhouette();
    };
    Recipe::compile(P + "crop 2048 10 20.5 300 400\n" + shape, "T",
                    std::filesystem::path("/a/b.jpg"), measure);
    EXPECT_EQ(seenPhoto, "/a/b.jpg");
    EXPECT_EQ(seenCrop, (std::array<double, 5>{2048, 10, 20.5, 300, 400}));

    const auto failing = [](const std::filesystem::path&,
                            const std::array<double, 5>&) -> Silhouette {
        throw RecipeError("No foreground in b.jpg");
    };
    try {
        Recipe::compile(P + "crop 2048 0 0 10 10\n" + shape, "T", std::filesystem::path("/a/b.jpg"),
                        failing);
        ADD_FAILURE() << "no error";
    } catch (const RecipeError& e) {
        EXPECT_EQ(e.message, "No foreground in b.jpg");
    }
}

TEST(RecipeTest, GroupsPlaceTheirCopies) {
    // "at" with six numbers: a quarter turn about y at height 1.
    auto root = compile(P + "at 0 1 0 0 90 0\n" + shape + "end\n");
    auto group = root->childNodes().at(0);
    EXPECT_EQ(group->position(), (geo::Vec3d{0, 1, 0}));
    // The angles are written in degrees and stored in radians, so 90 becomes pi / 2.
    EXPECT_DOUBLE_EQ(group->eulerAngles().y, std::numbers::pi / 2);
    EXPECT_EQ(group->eulerAngles().x, 0);

    root = compile(P + "row 3 0.5\n" + shape + "end\nrow 1 5\n" + shape + "end\n");
    // Copies hang directly below the root: three from the first row and one from the second. A row
    // is centred on the origin, so 3 copies 0.5 apart sit at -0.5, 0 and 0.5, and a single copy
    // sits at 0 whatever its spacing.
    ASSERT_EQ(root->childNodes().size(), 4u);
    EXPECT_EQ(root->childNodes()[0]->position().x, -0.5);
    EXPECT_EQ(root->childNodes()[1]->position().x, 0);
    EXPECT_EQ(root->childNodes()[2]->position().x, 0.5);
    EXPECT_EQ(root->childNodes()[3]->position().x, 0);

    root = compile(P + "pair\n" + shape + "end\nscale 1 2 3\n" + shape + "end\n");
    ASSERT_EQ(root->childNodes().size(), 3u);
    EXPECT_EQ(root->childNodes()[0]->scale(), (geo::Vec3d{1, 1, 1}));
    // The second copy of a pair is mirrored by a negative x scale, not moved.
    EXPECT_EQ(root->childNodes()[1]->scale(), (geo::Vec3d{-1, 1, 1}));
    EXPECT_EQ(root->childNodes()[2]->scale(), (geo::Vec3d{1, 2, 3}));
}

TEST(RecipeTest, NestedGroupsComposeTheirTransforms) {
    // Six copies on a circle of radius 1 about the y axis.
    const auto root = compile(P + "around 6\nat 1 0 0\nbox stone 0 0 0 0.1 0.1 0.1 0\nend\nend\n");
    const auto nodes = geometryNodes(root);
    ASSERT_EQ(nodes.size(), 6u);
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        // Passing nullptr as the target converts to world space, so the check covers the outer
        // rotation and the inner offset together.
        const auto p = nodes[k]->convertPosition({0, 0, 0}, nullptr);
        const double a = 2 * std::numbers::pi * double(k) / 6;
        EXPECT_NEAR(p.x, std::cos(a), 1e-12) << k;
        EXPECT_NEAR(p.y, 0, 1e-12) << k;
        // The minus sign fixes the direction of rotation: a positive turn about y carries the x
        // axis towards negative z. Copy 1, at 60 degrees, is at about (0.5, 0, -0.866).
        EXPECT_NEAR(p.z, -std::sin(a), 1e-12) << k;
    }
    // Under 10 targets, 50 copies each is exactly the limit of 500 nodes for one line.
    EXPECT_NO_THROW(compile(P + "row 10 1\naround 50\n" + shape + "end\nend\n"));
}

TEST(RecipeTest, FitScalesItsGroupAndLogsOneLine) {
    // A subject whose rows are 0.6 wide against a nominal 0.5: (1.2 - 1) * 0.65 + 1 = 1.13.
    const auto measure = [](const std::filesystem::path&, const std::array<double, 5>&) {
        return Silhouette(std::vector<double>(256, 0.6), {});
    };
    // Must exist before compile() runs, since the log lines are written during compilation.
    const test::LogCapture log("qv.recipes");
    testing::internal::CaptureStdout();
    const auto root = Recipe::compile(P + "crop 100 0 0 10 10\nrow 2 1\nfit 0.3 0.55 0.5\n" +
                                          shape + "end\nend\nfit 1e-05 1 0.5\n" + shape + "end\n",
                                      "Kyoto.qvl", std::filesystem::path("/p.jpg"), measure);
    // The product writes nothing to standard output.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The first fit acts on two row copies but logs once, so there is one line for each
    // instruction and not for each target. Whole bounds are printed with a decimal (1 as 1.0),
    // while the scale has three decimals.
    EXPECT_EQ(log.text(),
              "Kyoto.qvl band 0.3 0.55 width scale 1.130\n"
              "Kyoto.qvl band 1e-05 1.0 width scale 1.130\n");
    // Two row copies with a fit group each, then the second fit group.
    ASSERT_EQ(root->childNodes().size(), 3u);
    for (const auto& copy : {root->childNodes()[0], root->childNodes()[1]}) {
        ASSERT_EQ(copy->childNodes().size(), 1u);
        const auto fit = copy->childNodes()[0];
        EXPECT_NEAR(fit->scale().x, 1.13, 1e-12);
        // Fit changes width and depth only; the height stays at 1 so that the group keeps its
        // vertical extent.
        EXPECT_EQ(fit->scale().y, 1);
        EXPECT_NEAR(fit->scale().z, 1.13, 1e-12);
    }
}

TEST(RecipeTest, TheShapeLimitCountsEveryCopy) {
    // 500 targets: eight shape lines make 4000 shapes, the ninth fails on its own line.
    std::string text = P + "row 10 1\naround 50\n";
    for (int i = 0; i < 8; ++i) text += shape;
    EXPECT_NO_THROW(compile(text + "end\nend\n"));
    EXPECT_EQ(messageOf(text + shape + "end\nend\n"), lineError(12, "box stone 0 0 0 1 1 1 0"));
}

}  // namespace
}  // namespace qv
