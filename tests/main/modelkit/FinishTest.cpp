/*
 * Checks that applying a finish to a material writes its shine settings but leaves colour, glow
 * and double-sidedness alone, and that the two generated images behind the finishes come out as
 * expected. One parameterised test runs the table of finishes; the others cover one finish applied
 * over another, the pixels of the images, their sharing between threads and the softening of
 * glare. Image identity is tested by comparing pixel pointers, so a deep copy with equal pixels
 * would fail.
 */
#include <gtest/gtest.h>

#include <thread>

#include "main/modelkit/Finish.h"

namespace qv {
namespace {

// One row of expected values. reflectivity and fresnel are compared only for finishes with a
// reflection; for maple the test expects no reflective image and an exponent of 0 directly.
struct Case {
    const char* name;
    Finish finish;
    double reflectivity, shininess, specular, fresnel;
};

// Names the case in test names and failure messages.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class FinishSettingsTest : public ::testing::TestWithParam<Case> {};

TEST_P(FinishSettingsTest, AppliesItsTableAndKeepsTheColour) {
    const Case& c = GetParam();
    // Starts with two settings that apply must overwrite, lambert and the unlocked ambient, and
    // three it must leave alone: diffuse, emission and double-sidedness.
    scene::Material m;
    m.lightingModel = scene::LightingModel::lambert;
    m.locksAmbientWithDiffuse = false;
    m.diffuse.set(scene::Color::sRGB(0.2, 0.4, 0.6));
    m.emission.set(scene::Color::sRGB(0.1, 0, 0));
    m.isDoubleSided = true;
    c.finish.apply(m);

    EXPECT_EQ(m.lightingModel, scene::LightingModel::blinn);
    EXPECT_TRUE(m.locksAmbientWithDiffuse);
    ASSERT_NE(m.specular.color(), nullptr);
    EXPECT_EQ(*m.specular.color(), scene::Color::genericGray(c.specular));
    EXPECT_DOUBLE_EQ(m.shininess, c.shininess);
    EXPECT_EQ(*m.diffuse.color(), scene::Color::sRGB(0.2, 0.4, 0.6));
    EXPECT_EQ(*m.emission.color(), scene::Color::sRGB(0.1, 0, 0));
    EXPECT_TRUE(m.isDoubleSided);
    if (c.finish == Finish::maple) {
        ASSERT_NE(m.multiply.image(), nullptr);
        EXPECT_EQ(m.multiply.image()->constBits(), Finish::grain()->constBits());
        EXPECT_EQ(m.reflective.image(), nullptr);
        EXPECT_DOUBLE_EQ(m.fresnelExponent, 0);
    } else {
        ASSERT_NE(m.reflective.image(), nullptr);
        EXPECT_EQ(m.reflective.image()->constBits(), Finish::studio()->constBits());
        EXPECT_DOUBLE_EQ(m.reflective.intensity, c.reflectivity);
        EXPECT_DOUBLE_EQ(m.fresnelExponent, c.fresnel);
        EXPECT_EQ(m.multiply.image(), nullptr);
    }
}

// PrintToStringParamName builds the test names through PrintTo, so the names in this table must be
// unique and valid in a test name.
INSTANTIATE_TEST_SUITE_P(Finishes, FinishSettingsTest,
                         ::testing::Values(Case{"glass", Finish::glass, 0.25, 0.82, 0.83, 1.5},
                                           Case{"glaze", Finish::glaze, 0.095, 0.48, 0.45, 0.65},
                                           Case{"brass", Finish::brass, 0.16, 0.38, 0.65, 0.65},
                                           Case{"aluminum", Finish::aluminum, 0.22, 0.5, 0.7, 0.65},
                                           Case{"enamel", Finish::enamel, 0.04, 0.36, 0.28, 0.65},
                                           Case{"maple", Finish::maple, 0, 0.19, 0.13, 0}),
                         ::testing::PrintToStringParamName());

TEST(FinishTest, MapleAfterAShinyFinishKeepsTheReflection) {
    scene::Material m;
    Finish::brass.apply(m);
    Finish::maple.apply(m);
    EXPECT_DOUBLE_EQ(m.shininess, 0.19);
    EXPECT_EQ(*m.specular.color(), scene::Color::genericGray(0.13));
    // Maple neither sets nor clears a reflection, so the image and the intensity of 0.16 from
    // brass survive under maple's own shininess and specular.
    ASSERT_NE(m.reflective.image(), nullptr);
    EXPECT_DOUBLE_EQ(m.reflective.intensity, 0.16);
    EXPECT_NE(m.multiply.image(), nullptr);
}

// Takes row before column, the reverse of pixel(x, y), and checks that the pixel is an opaque
// neutral grey before returning its level.
uint8_t grey(const gfx::Image& image, int row, int column) {
    auto p = image.pixel(column, row);
    EXPECT_EQ(p[0], p[1]);
    EXPECT_EQ(p[1], p[2]);
    EXPECT_EQ(p[3], 255);
    return p[0];
}

TEST(FinishTest, StudioImageHasItsFloorAndItsBrightLights) {
    const auto& studio = Finish::studio();
    ASSERT_TRUE(studio.has_value());
    ASSERT_EQ(studio->width(), 128);
    ASSERT_EQ(studio->height(), 128);
    EXPECT_EQ(grey(*studio, 0, 0), 10);
    EXPECT_EQ(grey(*studio, 32, 33), 255);
    EXPECT_EQ(grey(*studio, 127, 127), 10);
}

TEST(FinishTest, GrainImageIsPale) {
    const auto& grain = Finish::grain();
    ASSERT_TRUE(grain.has_value());
    ASSERT_EQ(grain->width(), 128);
    int lo = 255, hi = 0;
    for (int i = 0; i < 128; ++i) {
        for (int j = 0; j < 128; ++j) {
            int v = grey(*grain, i, j);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    EXPECT_GE(lo, 225);
    EXPECT_LE(hi, 253);
    EXPECT_LT(lo, 230);  // the lines are visible, not a flat tone
}

TEST(FinishTest, SharedImagesAreMadeOnceAcrossThreads) {
    // Each thread writes its own element and both are joined before the comparison, so the array
    // needs no lock.
    const uint8_t* seen[2] = {};
    std::thread a([&] { seen[0] = Finish::studio()->constBits(); });
    std::thread b([&] { seen[1] = Finish::studio()->constBits(); });
    a.join();
    b.join();
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0], Finish::studio()->constBits());
}

TEST(FinishTest, SoftenMovesOnlyBrightGreys) {
    geo::Vec4f glare{250, 250, 248, 255}, neighbour{200, 120, 90, 255};
    // The 2 equals glare's channel spread, 250 - 248, so w is about 0.362 and x moves from 250 to
    // about 231.9.
    float w = 0.38f * (1 - 2.0f / 42);
    geo::Vec4f soft = Finish::soften(glare, neighbour);
    EXPECT_NEAR(soft.x, 250 + w * (200 - 250), 1e-3);
    EXPECT_NEAR(soft.y, 250 + w * (120 - 250), 1e-3);
    EXPECT_NEAR(soft.z, 248 + w * (90 - 248), 1e-3);
    EXPECT_NEAR(soft.w, 255, 1e-3);

    // Bright but strongly coloured, with a spread of 230, so it comes back exactly as given. The
    // grey below has no spread but is too dark.
    geo::Vec4f red{250, 20, 20, 255};
    EXPECT_EQ(Finish::soften(red, neighbour), red);
    geo::Vec4f darkGrey{120, 120, 120, 255};
    EXPECT_EQ(Finish::soften(darkGrey, neighbour), darkGrey);
    // A bright neighbour raises the floor above the colour: no change.
    EXPECT_EQ(Finish::soften(glare, geo::Vec4f{255, 240, 255, 255}), glare);
}

}  // namespace
}  // namespace qv
