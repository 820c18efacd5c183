// The vista cascade: label tests pick the scene to look for, cell tests confirm and measure it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "main/core/Labels.h"
#include "main/keepsakes/dioramas/FitRanges.h"
#include "main/keepsakes/dioramas/vista/VistaCells.h"
#include "main/keepsakes/dioramas/vista/VistaFit.h"

namespace qv {
namespace {

using namespace vista;
using Kind = VistaFit::Kind;
using Patch = SceneSurvey::Patch;
using Patches = std::vector<Patch>;

// A passing cell has b below 126, where skyBlue starts, so no cell passes both tests. (60, 70, 90)
// passes here, since 90 exceeds both 60 + 8 and 70 + 4.
constexpr bool dimBlue(int r, int g, int b) {
    return b > r + 8 && b > g + 4 && b < 126;
}
constexpr bool green(int r, int g, int b) {
    return g > r + 6 && g > b + 6 && g < 150;
}
constexpr bool pale(int r, int g, int b) {
    return r >= 119 && b >= r + 4 && g >= r && b - r < 35;
}
constexpr bool orange(int r, int g, int b) {
    return r >= 158 && g >= 76 && g - b > 66 && r - g >= 34;
}
constexpr bool skyBlue(int r, int g, int b) {
    return b >= 126 && b > r + 24 && b > g + 8;
}
constexpr bool hillside(int r, int g, int b) {
    return g >= r && std::max({r, g, b}) <= 127 && b < g + 32;
}
constexpr bool dark(int r, int g, int b) {
    return std::max({r, g, b}) < 95;
}
constexpr bool warm(int r, int g, int b) {
    return r >= 189 && r - g > 6 && g - b >= 30;
}
// warm starts at r = 189 and this test stops at 167, so no cell is both. The two gaps together put
// r at least 30 above b.
constexpr bool wood(int r, int g, int b) {
    return r <= 167 && r > g + 20 && g > b + 8;
}
constexpr bool bright(int r, int g, int b) {
    return std::min({r, g, b}) >= 139 && std::max({r, g, b}) >= 176;
}
constexpr bool deepBlue(int r, int g, int b) {
    return b >= 156 && b > std::max(r, g) + 40;
}
constexpr bool shaded(int r, int g, int b) {
    return std::max({r, g, b}) < 157;
}
// Every cell that is not excluded.
constexpr bool anyColor(int, int, int) {
    return true;
}

// Height over width in the photo's proportions.
double upright(const Patch& p, double aspectRatio) {
    // aspectRatio acts as width over height. A patch of 24 rows by 12 columns in a 4:3 photo gives
    // 24 / (12 * 1.333) = 1.5, not 2.
    return p.box.height() / (p.box.width() * aspectRatio);
}

// What a branch makes of the survey: `passes` on to the next branch, or the detector's answer,
// which may be nothing.
using Branch = std::optional<std::optional<VistaFit>>;
constexpr std::nullopt_t passes = std::nullopt;
// The outer optional is engaged even when `found` is empty, so detect() stops at this branch and
// returns nothing; `passes` would let the next branch try.
Branch answer(std::optional<VistaFit> found) {
    return Branch(std::in_place, std::move(found));
}

// The deck, walkway, pond and lookout records: bounds from cells, and the deck's and pond's
// profile of where shade begins in each band's top rows.
std::optional<VistaFit> fit(const Cells& cells, Kind kind, const geo::Rect& rect,
                            std::int64_t paint) {
    // Stays empty for the path and overlook kinds, as valid() requires.
    std::vector<std::int64_t> profile;
    if (kind == Kind::deck || kind == Kind::pond) {
        const int rows = kind == Kind::deck ? 12 : 36;
        std::array<std::optional<int>, bandCount> measured;
        for (int j = 0; j < bandCount; ++j) {
            const int x0 = bandWidth * j, x1 = x0 + bandWidth - 1;
            int usableRows = 0;
            for (int y = 0; y < rows && !measured[j]; ++y) {
                // A row is usable only when at least 7 of the band's 12 columns survive exclusion;
                // shade then needs 7 cells of its own, a majority of the whole band.
                if (cells.countInRow(y, x0, x1, anyColor) < 7) continue;
                ++usableRows;
                if (cells.countInRow(y, x0, x1, shaded) >= 7) measured[j] = y;
            }
            // A band with no shaded row takes the full depth if at least half the rows were
            // usable, 6 of 12 for the deck. With fewer it stays unmeasured.
            if (!measured[j] && usableRows * 2 >= rows) measured[j] = rows;
        }
        // With fewer than six measured bands the result is nothing, and since the callers wrap it
        // in answer(), the cascade ends there.
        if (std::count_if(measured.begin(), measured.end(), [](auto v) { return bool(v); }) < 6)
            return std::nullopt;
        // An unmeasured band takes the smaller of its nearest measured neighbours, a missing
        // side counting as the full depth.
        for (int j = 0; j < bandCount; ++j) {
            int value = 0;
            if (measured[j]) {
                value = *measured[j];
            } else {
                // Both searches read `measured`, not the values filled in here, so one estimate
                // never feeds another. If a pond's band 0 is unmeasured and band 1 is 20, left
                // stays 36 and the band gets 20.
                int left = rows, right = rows;
                for (int k = j - 1; k >= 0; --k)
                    if (measured[k]) {
                        left = *measured[k];
                        break;
                    }
                for (int k = j + 1; k < bandCount; ++k)
                    if (measured[k]) {
                        right = *measured[k];
                        break;
                    }
                value = std::min(left, right);
            }
            // Integer division rounds down: a deck row of 5 becomes 5 * 80 / 12 = 33. No value
            // exceeds `rows`, so the result stays within the 0...80 that valid() accepts.
            profile.push_back(value * 80 / rows);
        }
    }
    return VistaFit(kind, fits::unitFromCells(rect), paint, std::move(profile));
}

Branch deck(const Cells& cells) {
    const SceneSurvey& s = cells.survey();
    if (!(above(s, labels::cityscape, 0.3f) && above(s, labels::fence, 0.3f) &&
          above(s, labels::building, 0.3f)))
        return passes;
    Patches towers;
    for (const Patch& p : cells.patches(dimBlue)) {
        if (p.count >= 56 && p.box.midY() < 45 && upright(p, s.aspectRatio) > 1.5)
            towers.push_back(p);
    }
    // Both orders of a pair are tried, so the towers may be listed in any order. Here a is the
    // left one; b must start more than 2 columns past its right edge, with the tops at most 3 rows
    // apart. The first match gives a full-width rectangle from row 0 to the lower of the two
    // bottoms, in a's colour.
    for (const Patch& a : towers) {
        for (const Patch& b : towers) {
            if (std::abs(minY(b) - minY(a)) < 4 && minX(b) > maxX(a) + 2) {
                const geo::Rect rect{{0, 0}, {96, double(std::max(maxY(a), maxY(b)))}};
                return answer(fit(cells, Kind::deck, rect, a.color()));
            }
        }
    }
    return passes;
}

Branch walkway(const Cells& cells) {
    const SceneSurvey& s = cells.survey();
    if (!(above(s, labels::forest, 0.45f) && above(s, labels::fence, 0.2f))) return passes;
    Patches stems;
    for (const Patch& p : cells.patches(green)) {
        // A stem starts in the top four rows and is at least 15 rows tall.
        if (minY(p) < 4 && height(p) > 14 && p.count > 70) stems.push_back(p);
    }
    if (stems.size() < 3) return passes;
    geo::Rect rect = geo::Rect::null();
    for (const Patch& p : stems) rect = rect.unionWith(p.box);
    // The union of the stems must span more than 52 of the 96 columns, so three stems bunched in
    // one half of the photo do not make a walkway.
    if (!(rect.width() > 52)) return passes;
    return answer(fit(cells, Kind::path, rect, stems.front().color()));
}

Branch pond(const Cells& cells) {
    const SceneSurvey& s = cells.survey();
    if (!(above(s, labels::lake, 0.45f) && above(s, labels::structure, 0.3f))) return passes;
    const Patches patches = cells.patches(pale);
    // Only the first wide patch at the top is tried as the far shore.
    const auto far = std::find_if(patches.begin(), patches.end(),
                                  [](const Patch& p) { return minY(p) < 5 && width(p) >= 45; });
    if (far == patches.end()) return passes;
    // The near shore starts more than 10 rows below the far one and has its centre column within
    // the far one's width.
    const auto near = std::find_if(patches.begin(), patches.end(), [&](const Patch& p) {
        return minY(p) > maxY(*far) + 10 && width(p) >= 20 && p.count > 230 && p.box.midY() > 50 &&
               minX(*far) <= p.box.midX() && p.box.midX() <= maxX(*far);
    });
    if (near == patches.end()) return passes;
    // The bounds run from halfway down to the far shore's lower edge to the middle of the near
    // shore. With a far edge at row 20 and a near middle at 60, top is 10 and the height 50.
    const double top = maxY(*far) * 0.5;
    return answer(fit(cells, Kind::pond, {{0, top}, {96, near->box.midY() - top}}, near->color()));
}

Branch lookout(const Cells& cells) {
    const SceneSurvey& s = cells.survey();
    if (!(above(s, labels::hill, 0.55f) && above(s, labels::wood_processed, 0.2f) &&
          above(s, labels::fence, 0.15f)))
        return passes;
    const Patches patches = cells.patches(orange);
    if (patches.empty()) return passes;
    const Patch& l = patches.front();  // the largest only
    const double ratio = upright(l, s.aspectRatio);
    // The share of the box that the patch fills. 360 cells in a 30 by 20 box give 0.6, which
    // passes; a solid rectangle gives 1 and fails.
    const double fill = double(l.count) / (l.box.width() * l.box.height());
    if (!(l.count >= 90 && width(l) > 14 && fits::within(ratio, 0.3, 1.6) &&
          fits::within(fill, 0.35, 0.85) && l.box.midY() > 35 && l.box.midY() < 80))
        return passes;
    return answer(fit(cells, Kind::overlook, l.box, l.color()));
}

Branch harbor(const Cells& cells) {
    const SceneSurvey& s = cells.survey();
    if (!(above(s, labels::outdoor, 0.5f) && above(s, labels::lake, 0.5f) &&
          above(s, labels::hill, 0.4f) &&
          (above(s, labels::watercraft, 0.15f) || above(s, labels::boat, 0.15f))))
        return passes;
    int skyRows = 0;
    // Adds one for each of the top 16 rows with at least 60 sky-blue cells; half of them must
    // qualify.
    for (int y = 0; y <= 15; ++y) skyRows += cells.countInRow(y, 0, N - 1, skyBlue) >= 60;
    if (skyRows < 8) return passes;

    const Patches sky = cells.patches(skyBlue);
    // Water is found with the sky's own colour test, so position tells them apart. If the two join
    // into one patch, it starts in the sky, at or above row 30, and is rejected.
    const auto water = std::find_if(sky.begin(), sky.end(), [](const Patch& p) {
        return minY(p) > 30 && width(p) > 68 && p.count > 1200;
    });
    if (water == sky.end()) return passes;
    const int top = minY(*water);

    // Where the hillside above the water begins in each band.
    std::vector<std::int64_t> hill(bandCount, top);
    int risen = 0;
    for (int j = 0; j < bandCount; ++j) {
        int rows = 0, first = 0;
        for (int y = 10; y < top; ++y) {
            if (cells.countInRow(y, bandWidth * j, bandWidth * j + bandWidth - 1, hillside) >= 8) {
                if (rows++ == 0) first = y;
            }
        }
        // The rows need not be adjacent. Seven of them above `top` put the first at least 7 rows
        // up, so a measured band also counts as risen: with top = 40, the latest possible start is
        // 33. Other bands keep the waterline.
        if (rows >= 7) hill[j] = first;
        risen += hill[j] <= top - 7;
    }
    if (risen < 6) return passes;

    // Dark patches on the water with sky-blue water just below and above them.
    std::vector<geo::Point> boats;
    auto mostlyWater = [&](const Patch& d, int y) {
        const int half = (maxX(d) - minX(d)) / 2;
        return cells.countInRow(y, minX(d), maxX(d) - 1, skyBlue) > half;
    };
    for (const Patch& d : cells.patches(dark)) {
        // Four is the most valid() accepts.
        if (boats.size() == 4) break;
        // This also keeps the two mostlyWater() rows inside the survey: the one above the patch is
        // no higher than the water's top, and maxY(d), the first row below it, is still less than
        // the water's exclusive bottom.
        if (!(minY(d) > minY(*water) && maxY(*water) > maxY(d))) continue;
        if (!(width(d) >= 6 && width(d) <= 40 && height(d) >= 2)) continue;
        if (!(upright(d, s.aspectRatio) < 0.85)) continue;
        if (!(double(d.count) > d.box.height() * d.box.width() * 0.4)) continue;
        if (!mostlyWater(d, maxY(d)) || !mostlyWater(d, minY(d) - 1)) continue;
        const geo::Point centre{d.box.midX() / 96, d.box.midY() / 96};
        // A centre is dropped only when it is near an earlier one on both axes. Centres 12 columns
        // and 6 rows apart differ by 0.125 and 0.0625, so the second is skipped.
        const bool close = std::any_of(boats.begin(), boats.end(), [&](geo::Point q) {
            return std::abs(q.x - centre.x) <= 0.16 && std::abs(q.y - centre.y) <= 0.12;
        });
        if (!close) boats.push_back(centre);
    }
    if (boats.size() < 2) return passes;

    // The highest hillside row sets the top of the bounds, which reach the photo's bottom: m = 24
    // gives y = 0.25 and height 0.75. It is read before `hill` is moved into the record.
    const double m = double(*std::min_element(hill.begin(), hill.end()));
    return answer(VistaFit(Kind::harbor, {{0, m / 96}, {1, 1 - m / 96}}, water->color(),
                           std::move(hill), std::move(boats)));
}

// Once its warm floor is found, every failure of the suncatcher ends the cascade.
std::optional<VistaFit> suncatcher(const Cells& cells) {
    const Patches warmPatches = cells.patches(warm);
    const auto floor = std::find_if(warmPatches.begin(), warmPatches.end(), [](const Patch& p) {
        return minY(p) > 48 && width(p) > 40 && height(p) >= 9 && p.count >= 401;
    });
    if (floor == warmPatches.end()) return std::nullopt;

    int top = -1, bottom = -1;
    // Finds the first and last rows with at least 64 wood cells; rows between them may fall short.
    // The leaf count below uses this span.
    for (int y = 22; y <= 49; ++y) {
        if (cells.countInRow(y, 0, N - 1, wood) >= 64) {
            if (top < 0) top = y;
            bottom = y;
        }
    }
    if (top < 0 || bottom - top < 7) return std::nullopt;
    int leafRows = 0;
    for (int y = top; y < bottom; ++y) leafRows += cells.countInRow(y, 0, N - 1, leaf) >= 21;
    if (leafRows < 4) return std::nullopt;

    const Patches spots = cells.patches(bright);
    const auto spot = std::find_if(spots.begin(), spots.end(), [&](const Patch& p) {
        if (!(p.count >= 3 && width(p) <= 9 && height(p) <= 7 && minY(p) > top &&
              minY(*floor) > maxY(p) + 4 && minX(*floor) < p.box.midX() &&
              p.box.midX() < maxX(*floor)))
            return false;
        // Deep blue must show in one of the three rows under the spot. The gap of more than 4 rows
        // to the floor, tested above, keeps these rows clear of it and inside the survey.
        for (int y = maxY(p); y <= maxY(p) + 2; ++y)
            if (cells.countInRow(y, minX(p), maxX(p) - 1, deepBlue) > 0) return true;
        return false;
    });
    if (spot == spots.end()) return std::nullopt;
    return VistaFit(Kind::suncatcher, fits::unitFromCells(floor->box.unionWith(spot->box)),
                    floor->color(), {});
}

}  // namespace

std::optional<VistaFit> VistaFit::detect(const SceneSurvey& survey) {
    if (survey.scores.empty() || !above(survey, labels::outdoor, 0.4f)) return forestPool(survey);
    const Cells cells(survey);
    // A branch that reached the fit step has answered, record or nothing.
    for (const auto branch : {deck, walkway, pond, lookout, harbor}) {
        // Tests the outer optional only. The dereferenced result may itself be empty, and then
        // neither the later branches nor the forest pool are tried.
        if (Branch answer = branch(cells)) return *answer;
    }
    if (above(survey, labels::outdoor, 0.5f) && above(survey, labels::wood_processed, 0.5f) &&
        above(survey, labels::furniture, 0.25f) && above(survey, labels::table, 0.25f) &&
        above(survey, labels::fence, 0.3f)) {
        if (auto found = suncatcher(cells)) return found;
    }
    return forestPool(survey);
}

}  // namespace qv
