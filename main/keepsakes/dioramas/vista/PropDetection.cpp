// The prop rules: each theme's fixed cell tests on the 96 x 96 survey.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "main/core/Labels.h"
#include "main/keepsakes/dioramas/FitRanges.h"
#include "main/keepsakes/dioramas/vista/PropFit.h"
#include "main/survey/SceneSurvey.h"
#include "platform/geometry/Numeric.h"

namespace qv {
namespace {

using Shape = PropFit::Shape;
using Color = SceneSurvey::Color;
// Looks for a prop in the colour survey and returns its shape, bounds, colours and proportions, or
// nullopt when a test fails. PropFit::detect picks a rule from the survey's kind and, for some
// kinds, its label scores. The rule counts cells that pass fixed colour tests, mostly in a Tally,
// rejects counts that are too small and ends in record, which converts and clamps the result.
// Rules keep no state between calls; only the lamp tally is handed on, from lantern to windowSeat.
constexpr int N = SceneSurvey::side;

// The count, channel sums and bounding cells of the cells added.
struct Tally {
    std::int64_t count = 0;
    std::array<std::int64_t, 3> sum{};
    // Starting values beyond the grid let the first cell set all four. With no cells, width()
    // would be -96, so callers check the count before using the box.
    int minX = N, minY = N, maxX = -1, maxY = -1;

    void add(int x, int y, Color c) {
        ++count;
        sum[0] += c.red;
        sum[1] += c.green;
        sum[2] += c.blue;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    // Each channel's truncated mean, packed 0xRRGGBB; 0 for no cells.
    std::int64_t color() const {
        if (count == 0) return 0;
        return (sum[0] / count) << 16 | (sum[1] / count) << 8 | (sum[2] / count);
    }
    // The cells covered, in cell units.
    geo::Rect box() const {
        return {{double(minX), double(minY)}, {double(maxX - minX + 1), double(maxY - minY + 1)}};
    }
    int width() const { return maxX - minX + 1; }
    int height() const { return maxY - minY + 1; }
};

bool above(const SceneSurvey& s, std::string_view label, float threshold) {
    return score(s.scores, label) > threshold;
}

// The record every rule ends with: bounds from the cell rectangle, the ratio and the
// rectangle's height-to-width in the photo's proportions, both clamped.
PropFit record(const SceneSurvey& s, Shape shape, const geo::Rect& cells, std::int64_t paint,
               std::int64_t trim, double ratio) {
    // Cells are square only in a square photo, so the width is scaled by the aspect ratio: 48 x 24
    // cells at 1.5 give 24 / 72 = 0.33.
    const double heightToWidth = cells.size.height / (s.aspectRatio * cells.size.width);
    return {shape, fits::unitFromCells(cells),      paint,
            trim,  geo::clampSafe(ratio, 0.1, 1.0), geo::clampSafe(heightToWidth, 0.2, 2.5)};
}

std::optional<PropFit> lightInstallation(const SceneSurvey& s) {
    Tally red, amber;
    for (int y = 6; y <= 81; ++y) {
        for (int x = 8; x <= 91; ++x) {
            const Color c = s(x, y);
            if (!(c.red > 205 && c.blue < 110)) continue;
            // Greens of 33 to 65, and of 155 or more, count as neither colour, which keeps the two
            // tallies apart.
            if (c.green <= 32) {
                red.add(x, y, c);
            } else if (c.green > 65 && c.green < 155) {
                amber.add(x, y, c);
            }
        }
    }
    if (red.count < 1101 || amber.count < 351 || amber.width() <= 12 || amber.height() <= 18)
        return std::nullopt;
    // The root turns a ratio of areas into one of lengths: 400 amber cells to 1600 red give 0.5.
    // The check above rules out a zero red count.
    const double share = std::sqrt(double(amber.count) / double(red.count));
    return record(s, Shape::spheres, red.box().unionWith(amber.box()), red.color(), amber.color(),
                  share);
}

std::optional<PropFit> festivalHat(const SceneSurvey& s) {
    // The candidates, by cell index; a component's cells leave the set as it grows.
    std::vector<bool> candidate(SceneSurvey::cellCount, false);
    for (int y = 0; y <= 59; ++y) {
        for (int x = 0; x < N; ++x) {
            const Color c = s(x, y);
            candidate[N * y + x] =
                c.red > 150 && c.green > 125 && c.blue + 86 < c.green && c.red - c.green <= 64;
        }
    }
    std::optional<Tally> taken;
    // A component must beat this, so the smallest hat has 66 cells.
    std::int64_t best = 65;
    std::vector<int> stack;
    // Seeds in index order, so of equal qualifying components the first seed's stays.
    for (int seed = 0; seed < SceneSurvey::cellCount; ++seed) {
        if (!candidate[seed]) continue;
        // Cells are cleared when they go on the stack, not when they come off, so none is pushed
        // or counted twice.
        candidate[seed] = false;
        Tally component;
        stack.assign(1, seed);
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            component.add(i % N, i / N, s(i % N, i / N));
            for (const int n : {i - N, i + N, i - 1, i + 1}) {
                // Left and right stay within the row: a wrap changes the column by 95.
                if (n < 0 || n >= SceneSurvey::cellCount || std::abs(n % N - i % N) > 1 ||
                    !candidate[n])
                    continue;
                candidate[n] = false;
                stack.push_back(n);
            }
        }
        if (component.count > best && component.width() >= 10 && component.width() < 58 &&
            component.height() >= 7) {
            best = component.count;
            taken = component;
        }
    }
    if (!taken) return std::nullopt;
    const geo::Rect box = taken->box();
    return record(s, Shape::cap, box, taken->color(), 0xE99313, box.size.height / box.size.width);
}

std::optional<PropFit> cablewayTower(const SceneSurvey& s) {
    auto green = [&](int x, int y) { return s(x, y).green; };
    int column = 0, best = 0;
    // This range keeps the later reads at column - 17 and column + 17 within the grid, at 1 to 94.
    for (int e = 18; e <= 77; ++e) {
        for (const int slant : {-1, 0, 1}) {
            int count = 0;
            for (int y = 14; y <= 43; ++y) {
                // The mast may lean: e is its column in rows 15 to 25, where the shift is 0, and
                // by row 43 the shift is 3 cells.
                const int cx = e + slant * ((y - 20) / 6);  // truncates toward zero
                if (std::min(green(cx - 3, y), green(cx + 3, y)) - green(cx, y) > 12) ++count;
            }
            if (count > best) {
                best = count;
                column = e;
            }
        }
    }
    if (best < 10) return std::nullopt;

    int cableRow = 0, cableCount = 0;
    for (int y = 8; y <= 31; ++y) {
        int count = 0;
        for (int x = column - 17; x <= column + 17; ++x) {
            // A cable shows as a row darker than the one three rows above it; starting at row 8
            // keeps y - 3 inside the grid.
            if (green(x, y - 3) - green(x, y) > 15) ++count;
        }
        if (count > cableCount) {
            cableCount = count;
            cableRow = y;
        }
    }
    if (cableCount < 9) return std::nullopt;

    Tally mast;
    for (int y = cableRow; y <= 43; ++y) mast.add(column, y, s(column, y));
    // The box starts two rows above the cable and always ends after row 43, as cableRow - 2 + 46 -
    // cableRow = 44.
    const geo::Rect cells{{double(column - 17), double(cableRow - 2)}, {35, double(46 - cableRow)}};
    return record(s, Shape::tower, cells, mast.color(), 0x304255, cableCount / 35.0);
}

// Lantern photos: the lamp cells of the top rows and the rows full of them.
struct Lamps {
    Tally cells;
    int rows = 0;
};

Lamps lamps(const SceneSurvey& s) {
    Lamps lamps;
    for (int y = 0; y <= 21; ++y) {
        int inRow = 0;
        for (int x = 0; x < N; ++x) {
            const Color c = s(x, y);
            if (c.blue + 15 < c.red && c.green <= 146 && c.green + 6 < c.red) {
                lamps.cells.add(x, y, c);
                ++inRow;
            }
        }
        // Counts full rows wherever they lie in the top 22; they need not be adjacent.
        if (inRow > 32) ++lamps.rows;
    }
    return lamps;
}

std::optional<PropFit> windowSeat(const SceneSurvey& s, const Lamps& lamps) {
    Tally panes;
    int widest = 0;
    for (int y = 12; y <= 31; ++y) {
        int inRow = 0;
        for (int x = 0; x < N; ++x) {
            const Color c = s(x, y);
            if (std::min({c.red, c.green, c.blue}) > 176) {
                panes.add(x, y, c);
                ++inRow;
            }
        }
        widest = std::max(widest, inRow);
    }
    if (widest < 19 || panes.count < 131) return std::nullopt;
    // The seat takes the full width from below the lamp rows down to row 87. At most 22 rows can
    // be full, so the height stays at 65 or more.
    const geo::Rect cells{{0, double(lamps.rows)}, {96, double(87 - lamps.rows)}};
    return record(s, Shape::bench, cells, lamps.cells.color(), panes.color(), widest / 96.0);
}

std::optional<PropFit> lantern(const SceneSurvey& s) {
    const Lamps found = lamps(s);
    if (found.cells.count <= 250 || found.rows <= 3 || s.scores.empty()) return std::nullopt;
    // The window label settles the choice: a failed window seat does not go on to the veranda
    // test.
    if (above(s, labels::window, 0.55f)) return windowSeat(s, found);
    if (!above(s, labels::outdoor, 0.5f) || found.rows < 12) return std::nullopt;
    return record(s, Shape::veranda, {{10, 0}, {86, 57}}, found.cells.color(), 0x94603A,
                  found.rows / 24.0);
}

std::optional<PropFit> shopSign(const SceneSurvey& s) {
    auto cream = [](Color c) { return c.red > 160 && c.green > 140 && c.blue <= 114; };
    Tally board, creamCells;
    std::vector<int> feet;
    for (int x = 0; x < N; ++x) {
        int lowest = -1;
        for (int y = 0; y <= 55; ++y) {
            const Color c = s(x, y);
            if (c.green > 50 && c.red + 27 < c.green && c.red + 22 < c.blue) {
                board.add(x, y, c);
                lowest = y;
            } else if (y > 20 && cream(c)) {
                creamCells.add(x, y, c);
            }
        }
        // Each column gives the row of its lowest board cell, and columns whose board ends above
        // row 11 are left out.
        if (lowest >= 11) feet.push_back(lowest);
    }
    if (board.count < 901 || creamCells.count < 301 || feet.size() < 66) return std::nullopt;

    std::sort(feet.begin(), feet.end());
    const int median = feet[feet.size() / 2];  // the upper middle for an even count
    int footRow = median + 1;
    // Searches upwards for the lowest row with at least 24 cream cells. It starts at the bottom of
    // the grid, beyond the 56 rows tallied above.
    for (int y = N - 1; y >= median; --y) {
        int inRow = 0;
        for (int x = 0; x < N; ++x) inRow += cream(s(x, y));
        if (inRow > 23) {
            footRow = y + 1;
            break;
        }
    }
    // With a median of 40, a last cream row of 70 gives a height of 71; with none found, the
    // minimum of 58 applies.
    const geo::Rect cells{{0, 0}, {96, double(std::max(median + 18, footRow))}};
    return record(s, Shape::board, cells, board.color(), creamCells.color(), median / 56.0);
}

}  // namespace

std::optional<PropFit> PropFit::detect(const SceneSurvey& survey) {
    if (!survey.kind) return std::nullopt;
    // The cable car and palette rules read colours alone, so they also work when the survey has no
    // scores.
    switch (*survey.kind) {
        case charm::Kind::balloons:
            if (survey.scores.empty()) return std::nullopt;
            // A failed light installation does not fall back to the hat.
            if (above(survey, labels::balloon, 0.55f)) return lightInstallation(survey);
            if (above(survey, labels::headgear, 0.1f) && above(survey, labels::costume, 0.18f))
                return festivalHat(survey);
            return std::nullopt;
        case charm::Kind::cableCar:
            return cablewayTower(survey);
        case charm::Kind::lantern:
            return lantern(survey);
        case charm::Kind::palette:
            return shopSign(survey);
        default:
            return std::nullopt;
    }
}

}  // namespace qv
