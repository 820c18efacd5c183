// Reading a blossom-garden photo's survey: the labels pick the layout, fixed scans of the 96 x 96
// grid measure it.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "main/core/Labels.h"
#include "main/keepsakes/dioramas/FitRanges.h"
#include "main/keepsakes/dioramas/garden/GardenFit.h"
#include "main/survey/SceneSurvey.h"
#include "platform/geometry/Numeric.h"

namespace qv {
namespace {

using Cluster = GardenFit::Cluster;
using Tint = Cluster::Tint;
using Color = SceneSurvey::Color;
constexpr int N = SceneSurvey::side;

bool above(const SceneSurvey& s, std::string_view label, float threshold) {
    return score(s.scores, label) > threshold;
}

bool excluded(const SceneSurvey& s, int x, int y) {
    return s.excluded[std::size_t(N * y + x)];
}

int maxChannel(Color c) {
    return std::max({c.red, c.green, c.blue});
}
int minChannel(Color c) {
    return std::min({c.red, c.green, c.blue});
}

// --- The spire: a dark column against bright, bluish cells five columns to each side ---

// The darker of the blues five columns to the left and right.
int sideBlue(const SceneSurvey& s, int column, int row) {
    return std::min(s(column - 5, row).blue, s(column + 5, row).blue);
}

// The longest run of spire cells, the leftmost and then topmost of equal runs.
std::optional<GardenFit::Spire> spireRun(const SceneSurvey& s) {
    std::optional<GardenFit::Spire> candidate;
    std::int64_t best = 0;
    for (int c = 12; c <= 83; ++c) {
        std::int64_t run = 0;
        for (int y = 1; y <= 56; ++y) {
            const int side = sideBlue(s, c, y);
            const Color cell = s(c, y);
            const bool pass = side >= 156 && side - cell.blue >= 33 && cell.red + 22 >= cell.blue;
            run = pass ? run + 1 : 0;
            if (run > best) {
                best = run;
                candidate = GardenFit::Spire{.column = c, .top = y - run + 1, .length = run};
            }
        }
    }
    return candidate;
}

// How wide the spire is at its middle row for its length, in the photo's proportions.
double taper(const SceneSurvey& s, const GardenFit::Spire& spire) {
    const int column = int(spire.column);
    const int mid = int(spire.top + spire.length / 2);
    const int side = sideBlue(s, column, mid);
    int j = 0;
    for (int x = column - 4; x <= column + 4; ++x) j += side - s(x, mid).blue >= 33 ? 1 : 0;
    return geo::clampSafe(s.aspectRatio * double(j) / double(spire.length), 0.04, 0.12);
}

// --- The market lane: an eave line that dips in the middle of the photo ---

std::optional<GardenFit::Market> marketLane(const SceneSurvey& s) {
    // The first row of 8...40 in column x darker than 130 in every channel; 41 for none.
    const auto edge = [&](int x) {
        for (int y = 8; y <= 40; ++y)
            if (maxChannel(s(x, y)) < 130) return y;
        return 41;
    };
    const int left = edge(4), right = edge(91);
    const std::int64_t eave = (left + right) / 2;
    const std::int64_t foot = edge(48);
    if (!(eave + 9 < foot && std::abs(left - right) <= 6)) return std::nullopt;
    std::int64_t opening = 0;
    for (int x = 0; x < N; ++x) opening += edge(x) > eave + 7 ? 1 : 0;
    const double drop = double(foot - eave) / (96 * s.aspectRatio);
    return GardenFit::Market{
        .eave = eave, .opening = opening, .drop = geo::clampSafe(drop, 0.1, 0.6)};
}

// --- Blossom around a tower or a canal: blossom blocks in the upper half ---

bool framedByBlossoms(const SceneSurvey& s) {
    int framing = 0;
    for (int by = 0; by < 6; ++by) {
        for (int bx = 0; bx < 12; ++bx) {
            int blossom = 0, minGreen = 255, maxGreen = 0;
            for (int y = 8 * by; y < 8 * by + 8; ++y) {
                for (int x = 8 * bx; x < 8 * bx + 8; ++x) {
                    if (excluded(s, x, y)) continue;
                    const Color c = s(x, y);
                    minGreen = std::min(minGreen, c.green);
                    maxGreen = std::max(maxGreen, c.green);
                    if (c.red >= 106 && c.red >= c.green + 9 && c.blue >= c.green + 3 &&
                        std::abs(c.red - c.blue) <= 35)
                        ++blossom;
                }
            }
            if (blossom >= 6 && maxGreen - minGreen >= 31) ++framing;
        }
    }
    return framing >= 3;
}

// --- The blossom tower: a dark column between bright sky, widening towards its foot ---

// One recorded row of a tower column: the row and the width of its dark run.
struct TowerRow {
    int y = 0, width = 0;
};

bool towerDark(const SceneSurvey& s, int x, int y) {
    if (excluded(s, x, y)) return false;
    const Color c = s(x, y);
    return c.blue <= 144 && c.green <= 131 && c.red <= c.green + 4;
}

// The third of five widths once sorted.
int medianWidth(const TowerRow* rows) {
    std::array<int, 5> widths{};
    for (int i = 0; i < 5; ++i) widths[std::size_t(i)] = rows[i].width;
    std::sort(widths.begin(), widths.end());
    return widths[2];
}

std::optional<GardenFit::TowerBlossoms> tower(const SceneSurvey& s) {
    std::vector<TowerRow> rows;
    rows.reserve(N);
    for (int x = 12; x <= 83; ++x) {
        rows.clear();
        for (int y = 24; y < N; ++y) {
            if (!towerDark(s, x, y)) continue;
            if (excluded(s, x - 8, y) || excluded(s, x + 8, y)) continue;
            const Color l = s(x - 8, y), r = s(x + 8, y);
            if (std::min(l.blue, r.blue) < 166 || std::min(l.green, r.green) < 141) continue;
            int left = x, right = x;
            while (left > x - 7 && towerDark(s, left - 1, y)) --left;
            while (right < x + 7 && towerDark(s, right + 1, y)) ++right;
            const int width = right - left + 1;
            if (width >= 2 && width <= 12) rows.push_back({y, width});
        }
        // Stray dark cells far above the tower are not part of it.
        while (rows.size() >= 5 && rows[4].y - rows[0].y > 10) rows.erase(rows.begin());
        if (rows.size() < 10) continue;
        const int first = rows.front().y, last = rows.back().y;
        const int span = last - first;
        const auto count = int(rows.size());
        const TowerRow* lastFive = rows.data() + count - 5;
        if (last < 65 || span < 20 || 2 * span > 5 * count || !(span > 20 * s.aspectRatio))
            continue;
        if (!std::all_of(lastFive, lastFive + 5,
                         [&](const TowerRow& row) { return row.y >= last - 10; }))
            continue;
        if (medianWidth(lastFive) < medianWidth(rows.data()) + 2) continue;
        return GardenFit::TowerBlossoms{.column = x, .top = first, .foot = last};
    }
    return std::nullopt;
}

// --- The blossom canal: water between straight grey banks, widening towards the viewer ---

// One recorded row of water: the row and its columns [left, right).
struct WaterRow {
    int y = 0, left = 0, right = 0;
    int width() const { return right - left; }
};

std::optional<GardenFit::Canal> channel(const SceneSurvey& s) {
    std::vector<WaterRow> rows;
    rows.reserve(N);
    for (int y = 48; y < N; ++y) {
        // Grey stone on row y among columns [from, to]: both a light and a dark cell.
        const auto masonry = [&](int from, int to) {
            bool light = false, dark = false;
            for (int x = from; x <= to; ++x) {
                if (excluded(s, x, y)) continue;
                const Color c = s(x, y);
                if (maxChannel(c) - minChannel(c) > 44) continue;
                light = light || c.green >= 85;
                dark = dark || c.green <= 74;
            }
            return light && dark;
        };
        int x = 8;
        for (; x <= 71; ++x) {
            if (excluded(s, x, y)) continue;
            const Color c = s(x, y);
            if (c.green >= 66 && c.red < 130 && c.red + 9 < c.green && c.red + 22 < c.blue) break;
        }
        if (x > 71) continue;
        int i = 0;
        while (x + i < N && !excluded(s, x + i, y)) {
            const Color c = s(x + i, y);
            if (!(c.green >= 35 && c.green <= 165 && c.red <= c.blue + 14 && c.red <= c.green + 8))
                break;
            ++i;
        }
        if (i < 12 || x + i >= 85) continue;
        const int mid = x + i / 2;
        if (excluded(s, mid, y)) continue;
        const Color middle = s(mid, y);
        if (middle.green > 109 || middle.blue < middle.red) continue;
        if (masonry(x - 8, x - 1) && masonry(x + i, x + i + 11)) rows.push_back({y, x, x + i});
    }

    // Rows r between a and b whose banks lie within 3 cells of the straight lines from a to b.
    const auto straightBanks = [&](const WaterRow& a, const WaterRow& b) {
        const int dy = b.y - a.y;
        int count = 0;
        for (const WaterRow& r : rows) {
            if (r.y < a.y || r.y > b.y) continue;
            const int t = r.y - a.y;
            // Truncating division, as the line's cells are counted from a.
            if (std::abs((r.left - a.left) - (b.left - a.left) * t / dy) <= 3 &&
                std::abs((r.right - a.right) - (b.right - a.right) * t / dy) <= 3)
                ++count;
        }
        return count >= 2 * dy / 3;
    };
    for (const WaterRow& a : rows) {
        if (a.y > 72) continue;
        for (auto b = rows.rbegin(); b != rows.rend(); ++b) {
            if (b->y < a.y + 8 || b->width() > 80 || b->width() < std::max(24, a.width() + 10))
                continue;
            if (b->left > a.left + 3 || b->right < a.right - 3 || !straightBanks(a, *b)) continue;
            return GardenFit::Canal{.far = a.y, .near = b->y, .width = b->width()};
        }
    }
    return std::nullopt;
}

// --- The porcelain arrangement: blossom clusters found block by block ---

// The tints a cell can count for, in the order equal counts are decided: the larger raw value
// leads.
constexpr std::array<Tint, 5> tieOrder{Tint::ivory, Tint::gold, Tint::rose, Tint::crimson,
                                       Tint::violet};

std::size_t tintIndex(Tint tint) {
    return std::size_t(std::find(tieOrder.begin(), tieOrder.end(), tint) - tieOrder.begin());
}

// The tint a cell counts for, the first test that applies; none for a plain cell.
std::optional<Tint> cellTint(Color c, bool tulips, bool bouquet) {
    if (tulips) {
        if (c.red >= 146 && c.green + 75 < c.red && c.blue + 45 > c.green)
            return c.blue >= 75 ? Tint::rose : Tint::crimson;
        if (c.red >= 166 && c.green >= 141 && c.blue <= 84) return Tint::gold;
    }
    if (bouquet) {
        if (c.red >= 139 && maxChannel(c) - minChannel(c) <= 37) return Tint::ivory;
    } else if (c.red >= 76 && c.green + 34 < c.blue && c.green + 40 < c.red &&
               std::abs(c.blue - c.red) <= 54) {
        return Tint::violet;
    }
    return std::nullopt;
}

bool pinkBlossom(Color c) {
    return c.red >= 144 && c.green >= 111 && c.blue >= 111 && c.blue - 12 <= c.red &&
           std::abs(c.green - c.blue) <= 26 && c.red - c.green <= 71;
}

// The cluster block (bx, by) gives, if any.
std::optional<Cluster> blockCluster(const SceneSurvey& s, int bx, int by, bool tulips,
                                    bool bouquet) {
    std::array<int, tieOrder.size()> tints{};
    int minGreen = 255, maxGreen = 0, green = 0, pinkCount = 0, pinkSum = 0;
    for (int y = 8 * by; y < 8 * by + 8; ++y) {
        for (int x = 8 * bx; x < 8 * bx + 8; ++x) {
            const Color c = s(x, y);
            minGreen = std::min(minGreen, c.green);
            maxGreen = std::max(maxGreen, c.green);
            if (c.red + 4 < c.green && c.green <= 152 && c.blue + 10 < c.green) ++green;
            if (const auto tint = cellTint(c, tulips, bouquet)) {
                ++tints[tintIndex(*tint)];
            } else if (!tulips && !bouquet && pinkBlossom(c)) {
                ++pinkCount;
                pinkSum += std::max(c.red - c.green, 0);
            }
        }
    }
    const std::int64_t x = 8 * bx + 4, y = 8 * by + 4;
    const auto leading = std::size_t(std::max_element(tints.begin(), tints.end()) - tints.begin());
    const int count = tints[leading];
    const int spread = maxGreen - minGreen;
    if (count >= 6 && count <= 60 && (!bouquet || (green > 0 && spread >= 126)))
        return Cluster{.x = x, .y = y, .density = count, .pink = 0, .tint = tieOrder[leading]};
    if (spread >= 31 && pinkCount >= 6)
        return Cluster{
            .x = x, .y = y, .density = pinkCount, .pink = std::min(pinkSum / pinkCount, 60)};
    return std::nullopt;
}

bool near(const Cluster& a, const Cluster& b, std::int64_t distance) {
    return std::abs(a.x - b.x) <= distance && std::abs(a.y - b.y) <= distance;
}

std::optional<GardenFit> arrangement(const SceneSurvey& s, bool tulips, bool bouquet) {
    // A plain blossom photo of people keeps only the blossom above their heads.
    const int blockRows = !tulips && !bouquet && above(s, labels::people, 0.35f) ? 4 : 12;
    std::vector<Cluster> clusters;
    for (int by = 0; by < blockRows; ++by)
        for (int bx = 0; bx < 12; ++bx)
            if (auto cluster = blockCluster(s, bx, by, tulips, bouquet))
                clusters.push_back(*cluster);

    std::int64_t spacing = 16;
    if (bouquet) {
        // A bouquet is dense: only clusters with at least three neighbours stay, closer together.
        std::vector<Cluster> dense;
        for (const Cluster& c : clusters) {
            const auto neighbours = std::count_if(clusters.begin(), clusters.end(),
                                                  [&](const Cluster& o) { return near(c, o, 16); });
            if (neighbours >= 4) dense.push_back(c);
        }
        clusters = std::move(dense);
        spacing = 8;
    }
    GardenFit::sortClusters(clusters);

    std::vector<Cluster> accepted;
    for (const Cluster& c : clusters) {
        if (accepted.size() == 12) break;
        if (std::none_of(accepted.begin(), accepted.end(),
                         [&](const Cluster& a) { return near(c, a, spacing - 1); }))
            accepted.push_back(c);
    }
    if (accepted.size() < 3) return std::nullopt;

    geo::Rect cells = geo::Rect::null();
    for (const Cluster& c : accepted)
        cells = cells.unionWith({{double(c.x - 4), double(c.y - 4)}, {8, 8}});
    const geo::Rect unit = fits::unitFromCells(cells);
    const double spread = s.aspectRatio * unit.width() / unit.height();
    return GardenFit::Porcelain{.clusters = std::move(accepted),
                                .spread = geo::clampSafe(spread, 0.5, 2.5)};
}

}  // namespace

std::optional<GardenFit> GardenFit::detect(const SceneSurvey& s) {
    if (s.scores.empty()) return std::nullopt;
    if (above(s, labels::tulip, 0.5f)) {
        auto spire = spireRun(s);
        if (!spire || !GardenFit(*spire).valid()) return arrangement(s, true, false);
        spire->taper = taper(s, *spire);
        return *spire;
    }
    if (above(s, labels::bouquet, 0.5f)) return arrangement(s, false, true);
    if (!above(s, labels::blossom, 0.5f)) return std::nullopt;
    if (above(s, labels::crowd, 0.6f)) {
        if (auto lane = marketLane(s)) return *lane;
        return std::nullopt;
    }
    if (above(s, labels::skyscraper, 0.35f) && above(s, labels::sky, 0.5f) && framedByBlossoms(s)) {
        if (auto blossoms = tower(s)) return *blossoms;
    }
    if (above(s, labels::outdoor, 0.7f) && above(s, labels::structure, 0.6f) &&
        above(s, labels::fence, 0.5f) && above(s, labels::path, 0.25f) && framedByBlossoms(s)) {
        if (auto canal = channel(s)) return *canal;
    }
    return arrangement(s, false, false);
}

}  // namespace qv
