// The forest pool: a tree line across the upper photo, a water line below it and a wide light-blue
// reflection under that.
#include <algorithm>
#include <vector>

#include "main/core/Labels.h"
#include "main/keepsakes/dioramas/vista/VistaCells.h"
#include "main/keepsakes/dioramas/vista/VistaFit.h"

namespace qv {
namespace {

using namespace vista;

constexpr bool lightBlue(int r, int g, int b) {
    return b >= 158 && b > r + 10 && g > r && b >= g;
}
constexpr bool water(int r, int g, int b) {
    return g <= 137 && r <= b + 5 && g <= b + 5;
}

bool labelsShowAForestPool(const SceneSurvey& s) {
    return !s.scores.empty() && above(s, labels::outdoor, 0.35f) &&
           above(s, labels::forest, 0.35f) &&
           (above(s, labels::wood_natural, 0.3f) || above(s, labels::tree, 0.15f)) &&
           (above(s, labels::fountain, 0.1f) || above(s, labels::wetland, 0.1f) ||
            above(s, labels::water, 0.15f));
}

// Whether column x shows the water's edge at row y: a water cell that is clearly less green than
// the two cells above it or clearly bluer than the cell two rows below it.
bool edgeAt(const Cells& cells, int x, int y) {
    for (const int row : {y - 2, y - 1, y, y + 2})
        if (cells.excluded(x, row)) return false;
    const SceneSurvey::Color q = cells(x, y);
    if (!water(q.red, q.green, q.blue)) return false;
    return q.green + 17 < std::max(cells(x, y - 2).green, cells(x, y - 1).green) ||
           cells(x, y + 2).blue + 25 < q.blue;
}

}  // namespace

std::optional<VistaFit> VistaFit::forestPool(const SceneSurvey& survey) {
    if (!labelsShowAForestPool(survey)) return std::nullopt;
    const Cells cells(survey);

    // Where the tree line begins in each band; 52 where the band has too few leafy rows.
    constexpr int treeRows = 52;
    std::vector<std::int64_t> trees(bandCount, treeRows);
    for (int j = 0; j < bandCount; ++j) {
        int rows = 0, first = 0;
        for (int y = 0; y < treeRows; ++y) {
            if (cells.countInRow(y, bandWidth * j, bandWidth * j + bandWidth - 1, leaf) >= 4) {
                if (rows++ == 0) first = y;
            }
        }
        if (rows > 23) trees[j] = first;
    }
    if (std::count_if(trees.begin(), trees.end(), [](std::int64_t v) { return v < treeRows; }) < 6)
        return std::nullopt;

    // The first row whose edge shows, within its next five rows, in more than 73 columns.
    std::optional<int> line;
    for (int y = 48; y <= 62 && !line; ++y) {
        int columns = 0;
        for (int x = 0; x < N; ++x) {
            for (int k = 0; k <= 4; ++k) {
                if (edgeAt(cells, x, y + k)) {
                    ++columns;
                    break;
                }
            }
        }
        if (columns > 73) line = y;
    }
    if (!line) return std::nullopt;

    const auto patches = cells.patches(lightBlue);
    const auto reflection = std::find_if(patches.begin(), patches.end(), [&](const auto& p) {
        return minY(p) > *line + 4 && width(p) > 56 && p.count > 220;
    });
    if (reflection == patches.end()) return std::nullopt;
    return VistaFit(Kind::reflectingPool, {{0, 0}, {1, maxY(*reflection) / 96.0}},
                    reflection->color(), std::move(trees));
}

}  // namespace qv
