/*
 * Checks which part of the album card or the desktop shelf lies under a point, with the photo
 * tiles and gift badges passed in as rectangles. The points sit inside regions or right at their
 * borders, so a moved edge or a changed precedence shows up.
 */
#include <gtest/gtest.h>

#include <vector>

#include "main/shell/stage/HitRegions.h"

namespace qv {
namespace {

using CardKind = HitRegions::CardHit::Kind;
using ShelfKind = HitRegions::ShelfHit::Kind;

TEST(HitRegionsTest, AlbumCard) {
    // Two tiles, the second overlapping the book button's row.
    const std::vector<geo::Rect> tiles{{{150, 116}, {152, 152}}, {{377, 104}, {104, 177}}};
    struct Case {
        geo::Point p;
        HitRegions::CardHit hit;
    };
    for (const Case& c : std::vector<Case>{
             {{561, 329}, {CardKind::mainButton}},
             {{725.9, 372.9}, {CardKind::mainButton}},
             {{726, 350}, {CardKind::window}},  // right edge is outside
             {{137, 327}, {CardKind::folderLink}},
             {{415, 330}, {CardKind::bookButton}},
             {{600, 40}, {CardKind::namePill}},
             {{200, 200}, {CardKind::photo, 0}},
             {{400, 200}, {CardKind::photo, 1}},
             {{20, 20}, {CardKind::window}},
         })
        EXPECT_EQ(HitRegions::card(c.p, tiles), c.hit) << c.p.x << " " << c.p.y;
}

TEST(HitRegionsTest, DesktopShelfFullAndCompact) {
    // Badge 1 crosses the line at y = 406 where the lower band begins, and wins over it. Badge 2
    // lies under the replay region: at (1090, 460) the full shelf answers replay, the compact one
    // gift 2.
    const std::vector<std::pair<std::int64_t, geo::Rect>> badges{{1, {{780, 400}, {120, 21}}},
                                                                 {2, {{1040, 450}, {120, 21}}}};
    struct Case {
        geo::Point p;
        HitRegions::ShelfHit full, compact;
    };
    for (const Case& c : std::vector<Case>{
             {{540, 460}, {ShelfKind::collection}, {ShelfKind::lowerBand}},
             {{1090, 460}, {ShelfKind::replay}, {ShelfKind::gift, 2}},
             {{1147, 475}, {ShelfKind::replay}, {ShelfKind::lowerBand}},
             {{800, 410}, {ShelfKind::gift, 1}, {ShelfKind::gift, 1}},
             {{700, 406}, {ShelfKind::lowerBand}, {ShelfKind::lowerBand}},
             {{700, 405.9}, {ShelfKind::keepsakes}, {ShelfKind::keepsakes}},
             {{900, 200}, {ShelfKind::keepsakes}, {ShelfKind::keepsakes}},
         }) {
        EXPECT_EQ(HitRegions::shelf(c.p, true, badges), c.full) << c.p.x << " " << c.p.y;
        EXPECT_EQ(HitRegions::shelf(c.p, false, badges), c.compact) << c.p.x << " " << c.p.y;
    }
}

}  // namespace
}  // namespace qv
