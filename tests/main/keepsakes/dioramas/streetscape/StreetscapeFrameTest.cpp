/*
 * Checks what the structures have in common once StreetscapeFit has built their node trees: the
 * title on the root, the three base plates, the finish chosen from a colour, and a separate
 * material for each part. A Fields record is turned into a fit, and model() then builds the tree.
 * Plates and girders are found by their box sizes, so a changed dimension shows up as a missing
 * part. The last test requires that two models from one fit share neither nodes nor geometry.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"
#include "tests/main/keepsakes/dioramas/streetscape/StreetTestSupport.h"

namespace qv {
namespace {

using test::boxes;
using test::colorOf;
using test::Fields;
using test::finishOf;
using test::materialOf;
using test::Structure;

TEST(StreetFrameTest, InvalidRecordGivesAnEmptyUnnamedNode) {
    // The second pair is the region's size, and its width of 0.03 makes the record invalid.
    // model() still returns a node, so the result can be used without a null check.
    const auto node = Fields{.bounds = {{0.1, 0.1}, {0.03, 0.5}}}.fit().model();
    ASSERT_TRUE(node);
    EXPECT_FALSE(node->name().has_value());
    EXPECT_TRUE(node->childNodes().empty());
    EXPECT_FALSE(node->geometry());
}

struct FrameCase {
    Structure structure;
    std::string title;
    bool plated;
};

class StreetFrameTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(StreetFrameTest, NamesTheRootAndLaysThePlates) {
    const FrameCase& c = GetParam();
    const auto fit = Fields{.structure = c.structure}.fit();
    EXPECT_EQ(fit.title(), c.title);
    const auto root = fit.model();
    EXPECT_EQ(root->name(), c.title);

    const auto plinth = boxes(root, 1.3, 0.072, 0.94);
    const auto band = boxes(root, 1.285, 0.013, 0.925);
    const auto top = boxes(root, 1.27, 0.032, 0.91);
    // For a structure without plates, none of the three plate sizes may be found, and the checks
    // on order and finish do not apply.
    if (!c.plated) {
        EXPECT_TRUE(plinth.empty() && band.empty() && top.empty());
        return;
    }
    // The plates come first, in their order, directly under the root.
    ASSERT_GE(root->childNodes().size(), 3u);
    // Comparing pointers ties the plates found by size to the first three children. at(0) throws
    // when a size was not found, so the plain indexing further down is reached only with a plate
    // present.
    EXPECT_EQ(root->childNodes()[0], plinth.at(0));
    EXPECT_EQ(root->childNodes()[1], band.at(0));
    EXPECT_EQ(root->childNodes()[2], top.at(0));
    // Half the height either side of these centres gives a stack with small overlaps and no gaps:
    // the plinth from 0 to 0.072, the band from 0.0715 to 0.0845 and the top from 0.082 to 0.114.
    // A change in one height therefore means moving the plates above it.
    EXPECT_EQ(plinth[0]->position(), (geo::Vec3d{0, 0.036, 0}));
    EXPECT_EQ(band[0]->position(), (geo::Vec3d{0, 0.078, 0}));
    EXPECT_EQ(top[0]->position(), (geo::Vec3d{0, 0.098, 0}));
    EXPECT_EQ(colorOf(*plinth[0]), 0x253344);
    EXPECT_EQ(finishOf(materialOf(*plinth[0])), Finish::enamel);
    EXPECT_EQ(colorOf(*band[0]), 0xD6A95C);
    EXPECT_EQ(finishOf(materialOf(*band[0])), Finish::brass);
    // The terrace alone has a wooden top. Its finish follows from the colour, as 0xB69269 is one
    // of the colours that give maple.
    const bool wooden = c.structure == Structure::terrace;
    EXPECT_EQ(colorOf(*top[0]), wooden ? 0xB69269 : 0x737983);
    EXPECT_EQ(finishOf(materialOf(*top[0])), wooden ? Finish::maple : Finish::enamel);
}

INSTANTIATE_TEST_SUITE_P(
    Structures, StreetFrameTest,
    ::testing::Values(FrameCase{Structure::bridge, "Rail bridge", true},
                      FrameCase{Structure::arch, "Shopping street arch", true},
                      FrameCase{Structure::terrace, "Observation deck", true},
                      FrameCase{Structure::crossing, "Gantry crossing", true},
                      FrameCase{Structure::telescope, "Hilltop binoculars", false},
                      FrameCase{Structure::veranda, "Hillside veranda", true},
                      FrameCase{Structure::lane, "Sunset shops", true},
                      FrameCase{Structure::railSignal, "Railway crossing", true},
                      FrameCase{Structure::river, "Riverside buildings", true},
                      FrameCase{Structure::track, "Mountain railway", false},
                      FrameCase{Structure::stairs, "Hillside stairs", false},
                      FrameCase{Structure::storefront, "Night storefront", false},
                      FrameCase{Structure::sunsetSkyline, "Sunset skyline", true}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "Rail bridge"
        // becomes "Railbridge".
        std::string name = info.param.title;
        std::erase(name, ' ');
        return name;
    });

// The record's paint goes through the same hook as every fixed colour: the girders of a
// bridge show which finish a colour gets.
struct AccentCase {
    std::int64_t paint;
    Finish finish;
};

class StreetAccentTest : public ::testing::TestWithParam<AccentCase> {};

TEST_P(StreetAccentTest, MatchesColoursExactly) {
    const auto root = Fields{.paint = GetParam().paint}.fit().model();
    const auto girders = boxes(root, 1.29, 0.03);
    // Asserted before the loop, since an empty list would pass it without checking anything.
    ASSERT_EQ(girders.size(), 2u);
    for (const auto& girder : girders) {
        EXPECT_EQ(colorOf(*girder), GetParam().paint);
        EXPECT_EQ(finishOf(materialOf(*girder)), GetParam().finish);
    }
}

// 0xD6A95C and 0xD6A95D differ by one step of blue, yet only the first gives brass, so a
// nearest-colour match would fail here. Black, the value zero, must count as a real paint and get
// the enamel that unlisted colours get.
INSTANTIATE_TEST_SUITE_P(
    Paints, StreetAccentTest,
    ::testing::Values(AccentCase{0xD6A95C, Finish::brass}, AccentCase{0xD6A95D, Finish::enamel},
                      AccentCase{0x96A2AC, Finish::aluminum}, AccentCase{0x215877, Finish::glass},
                      AccentCase{0x395067, Finish::glass}, AccentCase{0x773D25, Finish::maple},
                      AccentCase{0x69432E, Finish::maple}, AccentCase{0xB69269, Finish::maple},
                      AccentCase{0x634839, Finish::maple}, AccentCase{0x000000, Finish::enamel}));

TEST(StreetFrameTest, EveryPartGoesThroughTheHook) {
    // The hook turns Lambert into Blinn; a part that missed it (a beam bar included) stays
    // Lambert. Every part has its own material.
    for (const auto& [s, title] : StreetscapeFit::structures) {
        // A rise is set for each structure, while a bend goes to the track alone.
        const auto root = Fields{.structure = s,
                                 .rise = 0.6,
                                 .bend = s == Structure::track ? std::optional(0.5) : std::nullopt}
                              .fit()
                              .model();
        std::size_t parts = 0;
        std::set<const scene::Material*> materials;
        for (const auto& node : root->hierarchy()) {
            if (!node->geometry()) continue;
            ++parts;
            const auto& m = materialOf(*node);
            // The address is what counts, so m has to stay a reference into the tree. root keeps
            // the materials alive until the comparison, so no address can be used twice.
            materials.insert(&m);
            EXPECT_EQ(m.lightingModel, scene::LightingModel::blinn) << root->name().value();
            EXPECT_TRUE(m.isDoubleSided);
            EXPECT_EQ(node->geometry()->materials().size(), 1u);
        }
        // If two parts shared a material, the set would be one smaller than the count of parts.
        EXPECT_EQ(materials.size(), parts) << root->name().value();
    }
}

TEST(StreetFrameTest, TwoCallsGiveIndependentTrees) {
    const auto fit = Fields{.structure = Structure::arch, .rise = 1}.fit();
    const auto a = fit.model(), b = fit.model();
    const auto as = a->hierarchy(), bs = b->hierarchy();
    ASSERT_EQ(as.size(), bs.size());
    // Two trees of one fit are built in the same order, so index i names the same part in both and
    // the pointers can be compared pair by pair.
    for (std::size_t i = 0; i < as.size(); ++i) {
        EXPECT_NE(as[i], bs[i]);
        if (as[i]->geometry()) {
            EXPECT_NE(as[i]->geometry(), bs[i]->geometry());
        }
    }
    // The arch has plates, so child 0 is the plinth in both trees. Painting it red in one must
    // leave the other at its original colour, which would fail if the material were shared.
    a->childNodes()[0]->geometry()->firstMaterial()->diffuse.set(scene::Color::sRGB(1, 0, 0));
    EXPECT_EQ(colorOf(*b->childNodes()[0]), 0x253344);
}

}  // namespace
}  // namespace qv
