// Reading a park photo's survey for a fence along a trail: the longest nearly straight line of
// dark, grey-blue rail cells between greener cells above and below.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "main/core/Labels.h"
#include "main/keepsakes/dioramas/FitRanges.h"
#include "main/keepsakes/dioramas/garden/TrailFit.h"
#include "main/survey/SceneSurvey.h"
#include "platform/geometry/Numeric.h"

namespace qv {
namespace {

constexpr int N = SceneSurvey::side;

// Rail cells of rows 2...93: dark and no greener than blue, while the cells two rows above and
// below are greener by a margin.
std::array<bool, SceneSurvey::cellCount> railCells(const SceneSurvey& s) {
    std::array<bool, SceneSurvey::cellCount> rail{};
    for (int y = 2; y <= N - 3; ++y) {
        for (int x = 0; x < N; ++x) {
            const auto c = s(x, y), up = s(x, y - 2), down = s(x, y + 2);
            rail[std::size_t(N * y + x)] =
                c.red <= 124 && c.blue >= c.green - 10 && c.blue >= c.red - 15 &&
                (up.green + down.green) - (up.blue + down.blue) > 2 * (c.green - c.blue) + 16;
        }
    }
    return rail;
}

}  // namespace

std::optional<TrailFit> TrailFit::detect(const SceneSurvey& s) {
    const auto above = [&](std::string_view label, float threshold) {
        return score(s.scores, label) > threshold;
    };
    if (!(above(labels::park, 0.35f) && above(labels::outdoor, 0.4f) && above(labels::fence, 0.4f)))
        return std::nullopt;

    const auto rail = railCells(s);
    const auto isRail = [&](int x, int y) { return rail[std::size_t(N * y + x)]; };
    int best = 0;
    std::optional<TrailFit> result;
    for (int y = 2; y <= N - 3; ++y) {
        for (int x = 0; x <= 71; ++x) {
            if (!isRail(x, y)) continue;
            const int n = std::min(N - x, 64);
            // Slopes in twelfths of a row per column; a line rising to the right inclines up.
            for (int slope = -8; slope <= 8; ++slope) {
                const double incline = geo::clampSafe(-slope / (12 * s.aspectRatio), -1.0, 1.0);
                int count = 0;
                for (int i = 1; i < n; ++i) {
                    const int yy = y + int(std::round(slope * i / 12.0));
                    if (yy < 2 || yy > N - 3) break;
                    if (isRail(x + i, yy)) ++count;
                    if (i - count > 8) break;
                    if (count > std::max(best, 19) && 4 * count >= 3 * i) {
                        best = count;
                        const geo::Rect cells{{double(x), double(std::min(y, yy))},
                                              {double(i + 1), double(std::abs(yy - y) + 12)}};
                        result = TrailFit(fits::unitFromCells(cells.intersection({{0, 0}, {N, N}})),
                                          incline);
                    }
                }
            }
        }
    }
    return result;
}

}  // namespace qv
