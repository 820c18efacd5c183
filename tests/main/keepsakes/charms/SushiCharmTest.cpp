/*
 * Checks the exact make-up of the sushi and roe charms: which parts they have, in what order, and
 * how these are coloured and placed. nameOf turns a part into a short word from its geometry kind
 * and colour, so a whole charm flattens into a list that can be compared with one joined from the
 * piece constants and cup(). The later tests fetch parts by index, so they depend on the part
 * order that the first test pins down.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/main/keepsakes/charms/CharmTestSupport.h"

namespace qv {
namespace {

using namespace qv::testing;
using GK = scene::Geometry::Kind;

// A part as the builder's tables name it, for comparing whole sequences.
std::string nameOf(const NodePtr& node) {
    // Boxes are told apart by colour first. A box of no listed colour falls through to "topping",
    // because topping colours are mixed with the accent and have no fixed value to match. A new
    // fixed box colour has to be tested before that fallback or it will be reported as a topping.
    const uint32_t c = colorOf(node);
    switch (kindOf(node)) {
        case GK::box:
            if (c == 0x262129 || c == 0x91542D || c == 0xE4C9A0) return "board";
            if (c == 0xFFF4DD) return "rice";
            if (c == 0xE8AD53) return "omelette";
            // Strap and band share one colour, so only the height separates them.
            if (c == 0x1E322B) return shapeOf<scene::Box>(node).height > 0.33 ? "strap" : "band";
            if (c == 0xFFEDC8)
                return shapeOf<scene::Box>(node).chamferRadius == 0 ? "line" : "stripe";
            return "topping";
        case GK::cone:
            return "leaf";
        case GK::sphere:
            return c == 0x91B342 ? "wasabi" : "bead";
        case GK::cylinder:
            if (c == 0xFAD68C) return "chopstick";
            if (c == 0x20312E) return "wrap";
            if (c == 0xFFEDC8) return "rice top";
            return "lemon";
        default:
            return "?";
    }
}

std::vector<std::string> namesOf(const SceneCharm& charm) {
    std::vector<std::string> names;
    for (const auto& part : partsOf(charm)) names.push_back(nameOf(part));
    return names;
}

// The 21 beads are the whole-number points with i² + j² ≤ 5: 1 at the centre, then 4, 4, 4 and 8
// at squared distances 1, 2, 4 and 5.
std::vector<std::string> cup() {
    std::vector<std::string> parts = {"wrap", "rice top"};
    parts.insert(parts.end(), 21, "bead");
    return parts;
}

std::vector<std::string> join(std::initializer_list<std::vector<std::string>> pieces) {
    std::vector<std::string> all;
    for (const auto& p : pieces) all.insert(all.end(), p.begin(), p.end());
    return all;
}

const std::vector<std::string> kSalmonPiece = {"rice", "topping", "stripe", "stripe", "stripe"};
const std::vector<std::string> kRedPiece = {"rice", "topping", "band"};
const std::vector<std::string> kOmelettePiece = {"rice", "omelette", "strap"};
const std::vector<std::string> kLemon = {"lemon", "line", "line", "line"};
const std::vector<std::string> kLeaves(7, "leaf");

TEST(SushiCharm, PiecesByKindAndDetail) {
    struct Case {
        const char* what;
        SceneCharm charm;
        std::vector<std::string> parts;
        uint32_t board;
        double wasabi;
    };
    // An absent appearance and an empty look() are different inputs: with look() the red piece of
    // sushi becomes the omelette piece, and roe gains leaves and a paler board.
    const std::vector<Case> cases = {
        {"sushi", charmOf(Kind::sushi), join({{"board"}, kSalmonPiece, kRedPiece, {"wasabi"}}),
         0x262129, 0.075},
        {"sushi with chopsticks", charmOf(Kind::sushi, look(Detail::chopsticks)),
         join({{"board", "chopstick", "chopstick"}, kSalmonPiece, kRedPiece, {"wasabi"}}), 0x91542D,
         0.102},
        {"sushi with an appearance", charmOf(Kind::sushi, look()),
         join({{"board"}, kSalmonPiece, kOmelettePiece, {"wasabi"}}), 0x262129, 0.075},
        {"sushi with another detail", charmOf(Kind::sushi, look(Detail::hill)),
         join({{"board"}, kSalmonPiece, kOmelettePiece, {"wasabi"}}), 0x262129, 0.075},
        {"sushi with salmon", charmOf(Kind::sushi, look(Detail::salmon)),
         join({{"board"}, kSalmonPiece, kOmelettePiece, kLemon, {"wasabi"}}), 0x262129, 0.075},
        {"roe", charmOf(Kind::roe), join({{"board"}, cup(), cup(), {"wasabi"}}), 0x262129, 0.075},
        {"roe with salmon", charmOf(Kind::roe, look(Detail::salmon)),
         join({{"board"}, kSalmonPiece, cup(), kLemon, {"wasabi"}}), 0x262129, 0.075},
        {"roe with an appearance", charmOf(Kind::roe, look()),
         join({kLeaves, {"board"}, cup(), cup(), {"wasabi"}}), 0xE4C9A0, 0.075},
        {"roe with chopsticks", charmOf(Kind::roe, look(Detail::chopsticks)),
         join({kLeaves, {"board", "chopstick", "chopstick"}, cup(), cup(), {"wasabi"}}), 0xE4C9A0,
         0.102},
    };
    for (const auto& c : cases) {
        const auto parts = partsOf(c.charm);
        EXPECT_EQ(namesOf(c.charm), c.parts) << c.what;
        // The board is searched for because seven leaves come before it in some roe charms; the
        // wasabi is last in every case, so back() finds it.
        const auto board = std::find_if(parts.begin(), parts.end(),
                                        [](const auto& p) { return nameOf(p) == "board"; });
        ASSERT_NE(board, parts.end());
        EXPECT_EQ(colorOf(*board), c.board) << c.what;
        EXPECT_DOUBLE_EQ(shapeOf<scene::Sphere>(parts.back()).radius, c.wasabi) << c.what;
    }
    // The totals are written out as a check on the helpers themselves: roe is 1 board + 2 cups of
    // 23 + 1 wasabi = 48, and the leaves and chopsticks add 7 and 2 to make 57.
    EXPECT_EQ(partsOf(charmOf(Kind::sushi)).size(), 10u);
    EXPECT_EQ(partsOf(charmOf(Kind::roe)).size(), 48u);
    EXPECT_EQ(partsOf(charmOf(Kind::roe, look(Detail::salmon))).size(), 34u);
    EXPECT_EQ(partsOf(charmOf(Kind::roe, look())).size(), 55u);
    EXPECT_EQ(partsOf(charmOf(Kind::roe, look(Detail::chopsticks))).size(), 57u);
    EXPECT_EQ(partsOf(charmOf(Kind::sushi, look(Detail::salmon))).size(), 14u);
}

TEST(SushiCharm, RoeBeadsDomeAndAreGlazed) {
    // A black accent makes the accent's share of each bead colour plain to compute with mixColor.
    const auto parts = partsOf(charmOf(Kind::roe, std::nullopt, 0x000000));
    // The left cup's beads are parts 3 … 23, i outer and j inner over i² + j² ≤ 5.
    std::vector<NodePtr> beads(parts.begin() + 3, parts.begin() + 24);
    int outer = 0;
    for (const auto& bead : beads) {
        // Undoes the placement: subtracting the cup's centre at x = -0.242 and dividing by the
        // 0.063 spacing gives back the grid indices, which are whole only up to rounding error,
        // hence lround below.
        const double i = (bead->position().x + 0.242) / 0.063, j = bead->position().z / 0.063;
        const long r2 = std::lround(i * i + j * j);
        EXPECT_NEAR(bead->position().y, 0.586 - 0.011 * r2, 1e-12);
        // Neighbouring beads alternate between two colours like a chessboard. Comparing the
        // remainder with 0 also works for negative sums, where an odd sum leaves -1.
        const bool even = (std::lround(i) + std::lround(j)) % 2 == 0;
        EXPECT_EQ(colorOf(bead), even ? SceneCharm::mixColor(0xFF690F, 0, 15)
                                      : SceneCharm::mixColor(0xD92B13, 0, 15));
        const auto& m = *bead->geometry()->firstMaterial();
        EXPECT_EQ(m.lightingModel, scene::LightingModel::blinn);  // the glaze finish
        EXPECT_NE(m.reflective.image(), nullptr);
        outer += r2 == 5;
    }
    EXPECT_EQ(outer, 8);
    // Row i = -2 holds 3 beads and row i = -1 holds 5, so row i = 0 starts at index 8 and its
    // middle bead is index 10, the top of the dome.
    EXPECT_NEAR(beads[10]->position().y, 0.586, 1e-12);  // i = j = 0
    EXPECT_EQ(colorOf(beads[10]), SceneCharm::mixColor(0xFF690F, 0, 15));
    // Nothing else is glazed.
    EXPECT_EQ(parts[1]->geometry()->firstMaterial()->lightingModel, scene::LightingModel::lambert);
}

TEST(SushiCharm, ToppingsFollowTheAccentAndAppearanceBytesNeverMatter) {
    const auto parts = partsOf(charmOf(Kind::sushi, std::nullopt, 0xFF792E));
    // Mixing a colour with itself changes nothing, so the salmon topping must come out exactly as
    // the accent.
    EXPECT_EQ(colorOf(parts[2]), 0xFF792Eu);  // salmon topping = mix(0xFF792E, accent, 18)
    EXPECT_EQ(colorOf(parts[7]), SceneCharm::mixColor(0xD52824, 0xFF792E, 18));

    // The two looks hold opposite extremes of the three numbers, and the second charm has its own
    // shade too, so neither may influence roe.
    expectSameParts(charmOf(Kind::roe, look(std::nullopt, 0, 0, 0)),
                    charmOf(Kind::roe, look(std::nullopt, 255, 255, 255), 0xC8553D, 0x123456));
}

TEST(SushiCharm, LeavesFanOutAndChopsticksLeanRight) {
    const auto parts = partsOf(charmOf(Kind::roe, look(Detail::chopsticks)));
    // Maps the top end of a part's own y axis into the parent's space, so comparing it with the
    // part's position shows which way the part leans.
    auto tip = [](const NodePtr& n, double half) { return inParent(n, {0, half, 0}); };
    // The leftmost leaf leans left, the rightmost right, the middle one stands straight.
    EXPECT_LT(tip(parts[0], 0.195).x, parts[0]->position().x);
    EXPECT_NEAR(tip(parts[3], 0.195).x, 0, 1e-12);
    EXPECT_GT(tip(parts[6], 0.195).x, parts[6]->position().x);
    EXPECT_EQ(parts[0]->scale(), (geo::Vec3d{1, 1, 0.31}));
    for (int k : {8, 9}) {
        // The top end shifts right by 0.46 · sin 0.48 ≈ 0.212, just over the 0.2 asked for.
        EXPECT_GT(tip(parts[k], 0.46).x, parts[k]->position().x + 0.2);
        EXPECT_DOUBLE_EQ(parts[k]->eulerAngles().z, -0.48);
    }
    // The lemon disc faces the front; its lines cross at its centre.
    const auto salmon = partsOf(charmOf(Kind::roe, look(Detail::salmon)));
    // Counted from the end, the wasabi and three lines follow the disc, which makes it the fifth
    // from last.
    const auto& disc = salmon[salmon.size() - 5];
    EXPECT_NEAR(disc->eulerAngles().x, std::numbers::pi / 2, 1e-15);
    const auto box = boundsInParent(disc);
    // The quarter turn about x lays the cylinder's axis along z, so its depth there is the disc's
    // thickness.
    EXPECT_NEAR(box.max.z - box.min.z, 0.041, 1e-9);
}

}  // namespace
}  // namespace qv
