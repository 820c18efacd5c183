/*
 * Makes a Sculpture::Origin from a cut-out, a charm and a measured object in turn, and checks that
 * kind() names the payload while get answers only for the type that was put in.
 */
#include <gtest/gtest.h>

#include "main/analysis/Sculpture.h"
#include "tests/main/analysis/MeasuredSamples.h"
#include "tests/main/analysis/ScriptedVision.h"

namespace qv {
namespace {

using Origin = Sculpture::Origin;

TEST(Sculpture, EachOriginCarriesOnlyItsOwnPayload) {
    // Four bytes a pixel, so a 2 × 2 grid needs the 16 given here.
    const SubjectPixels grid{2, 2, std::vector<std::uint8_t>(16, 255), SubjectPixels::Form::can,
                             std::nullopt};
    const SceneCharm charm{charm::Kind::tea, 0xFF0000, 0x000000, std::nullopt};
    const MeasuredObject trail = test::oneOfEachCase().back();

    // The texture is 4 wide and the grid 2, so the width check below cannot pass on the grid's own
    // size.
    const Origin cutout(Origin::Cutout{grid, test::photo(4, 3)});
    EXPECT_EQ(cutout.kind(), Origin::Case::cutout);
    ASSERT_TRUE(cutout.get<Origin::Cutout>());
    EXPECT_EQ(cutout.get<Origin::Cutout>()->pixels, grid);
    EXPECT_EQ(cutout.get<Origin::Cutout>()->texture.width(), 4);
    EXPECT_FALSE(cutout.get<SceneCharm>() || cutout.get<MeasuredObject>());

    // A charm holds no grid and no measured object; a fitted keepsake no texture.
    const Origin charmed(charm);
    EXPECT_EQ(charmed.kind(), Origin::Case::charm);
    EXPECT_EQ(*charmed.get<SceneCharm>(), charm);
    EXPECT_FALSE(charmed.get<Origin::Cutout>() || charmed.get<MeasuredObject>());

    const Origin fitted(trail);
    EXPECT_EQ(fitted.kind(), Origin::Case::fitted);
    EXPECT_EQ(*fitted.get<MeasuredObject>(), trail);
    EXPECT_FALSE(fitted.get<Origin::Cutout>() || fitted.get<SceneCharm>());
}

}  // namespace
}  // namespace qv
