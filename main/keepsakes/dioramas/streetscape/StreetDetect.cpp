// Skyline and sunset photos read as street structures: the sunset city over the clear columns,
// the eight-band roofline, and the cascade of label tests each confirmed by cell tests.
#include <algorithm>
#include <optional>

#include "main/core/Labels.h"
#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"
#include "main/keepsakes/dioramas/streetscape/SurveyReading.h"

namespace qv {
namespace {

using street::at;
using street::cellBounds;
using street::collectRow;
using street::countInRow;
using street::N;
using street::Rgb;
using street::Samples;

// Dark cells count, and so do bright ones whose red exceeds blue by more than 60: (200, 150, 120)
// is no sky here, which also takes in strongly orange sunset sky.
bool nonSky(Rgb c) {
    return c.max() < 139 || c.b + 60 < c.r;
}
bool sunsetCell(Rgb c) {
    return c.r >= 176 && c.g >= 119 && c.b + 24 < c.r;
}
bool lawn(Rgb c) {
    return c.g > c.r + 12 && c.g > c.b + 8;
}
// Blue must exceed green as well, so pinks and crimsons pass while orange does not.
bool banner(Rgb c) {
    return c.r >= 151 && c.r > c.g + 38 && c.b > c.g + 12;
}
bool lensSky(Rgb c) {
    return c.b >= 121 && c.b > c.r + 65 && c.b > c.g + 20 && c.g > c.r + 28;
}
bool white(Rgb c) {
    return c.min() > 188;
}
// Dim and not warm, which sets buildings apart from a glowing sky.
bool facade(Rgb c) {
    return c.b >= c.r - 10 && c.g < 126;
}
bool glow(Rgb c) {
    return c.r > 188 && c.g > 132 && c.b < c.g && c.r - c.b > 38;
}

// The record every sunset scene and cascade branch makes: the roofline, the rise of its bounds.
StreetscapeFit measured(StreetscapeFit::Structure structure, const geo::Rect& bounds,
                        std::int64_t paint, const std::vector<std::int64_t>& skyline,
                        double aspectRatio) {
    return {structure,   bounds, paint, skyline, std::nullopt, street::rise(bounds, aspectRatio),
            std::nullopt};
}

// In detect() an invalid record ends the search with nothing; later branches are not tried in its
// place.
std::optional<StreetscapeFit> ifValid(StreetscapeFit fit) {
    if (!fit.valid()) return std::nullopt;
    return fit;
}

}  // namespace

// Splits the grid into eight bands of 12 columns and gives for each the first row, from the top,
// where at least 7 of the 12 cells are not sky. Smaller values mean taller roofs.
std::vector<std::int64_t> StreetscapeFit::roofline(const SceneSurvey& survey) {
    // 80 remains for a band where no row from 0 to 79 qualifies.
    std::vector<std::int64_t> values(8, 80);
    for (int band = 0; band < 8; ++band) {
        for (int y = 0; y < 80; ++y) {
            if (countInRow(survey, y, 12 * band, 12 * band + 11, nonSky) > 6) {
                values[band] = y;
                break;
            }
        }
    }
    return values;
}

// Takes the widest clear stretch of columns, cuts it into eight bands and finds a roof row in
// each, then asks for glow above and texture below in enough of them. One band without a usable
// roof rejects the photo.
std::optional<StreetscapeFit> StreetscapeFit::sunsetCity(const SceneSurvey& survey) {
    // The longest run of columns with no excluded cell in rows 0...35, the leftmost of equals.
    int c = 0, n = 0;
    // x runs on to N so that a run touching the right edge is closed too; clear starts false
    // there, which keeps the excluded array from being read past its row.
    for (int x = 0, runStart = 0; x <= N; ++x) {
        bool clear = x < N;
        for (int y = 0; clear && y <= 35; ++y) clear = !survey.excluded[N * y + x];
        if (clear) continue;
        if (x - runStart > n) c = runStart, n = x - runStart;
        runStart = x + 1;
    }
    // Forty-eight columns also guarantee bands of at least 6 cells.
    if (n < 48) return std::nullopt;

    // Up to 7 leftover columns on the right are dropped: a run of 50 gives g = 6 and uses 48.
    const int g = n / 8;
    std::vector<std::int64_t> roofs;
    Samples glowCells;
    int glowing = 0, textured = 0;
    for (int k = 0; k < 8; ++k) {
        const int x0 = c + g * k, x1 = x0 + g - 1;
        // Becomes the first row where at least a third of the band is facade, 4 cells of 12, or 36
        // if there is none.
        int l = 0;
        while (l <= 35 && 3 * countInRow(survey, l, x0, x1, facade) < g) ++l;
        // A roof above row 6 would leave too little sky to judge.
        if (l > 35 || l < 6) return std::nullopt;
        roofs.push_back(l);

        int bandGlow = 0;
        // The cells are collected from all bands, even those that fall short of two full rows of
        // glow, and later give the paint.
        for (int y = 0; y < l; ++y) bandGlow += collectRow(survey, y, x0, x1, glow, glowCells);
        glowing += bandGlow >= 2 * g;

        int busyRows = 0;
        for (int y = l; y <= 35; ++y) {
            int lo = 255, hi = 0;
            for (int x = x0; x <= x1; ++x) {
                lo = std::min(lo, street::green(survey, x, y));
                hi = std::max(hi, street::green(survey, x, y));
            }
            // A row is busy when its greens spread by more than 24. Three such rows are needed, so
            // a roof at row 34 or 35 can never count as textured.
            busyRows += hi - lo > 24;
        }
        textured += busyRows > 2;
    }
    const auto [lowest, highest] = std::minmax_element(roofs.begin(), roofs.end());
    // At least half the bands must glow and half be textured, and the roofs must differ by 4 rows
    // or more, since a level edge is no skyline. Four glowing bands also ensure that there are
    // cells to average for the colour.
    if (glowing < 4 || textured < 4 || *highest - *lowest <= 3) return std::nullopt;
    // The width covers just the eight bands, and 0.375 is the 36 rows searched out of 96.
    return StreetscapeFit(Structure::sunsetSkyline, {{c / 96.0, 0}, {8 * g / 96.0, 0.375}},
                          color(glowCells), roofs);
}

// The order of the tests decides, since the first branch to build a record returns its outcome. A
// sunset photo never reaches the crosswalk, billboard, telescope or fence tests, because its block
// returns on every path.
std::optional<StreetscapeFit> StreetscapeFit::detect(const SceneSurvey& survey) {
    if (survey.kind != charm::Kind::skyline && survey.kind != charm::Kind::sunset) {
        return std::nullopt;
    }
    const LabelScores& scores = survey.scores;
    const bool sunset = survey.kind == charm::Kind::sunset;
    const bool roofAndHill =
        score(scores, labels::roof) > 0.2f && score(scores, labels::hill) > 0.4f;
    if (sunset && score(scores, labels::cityscape) > 0.6f &&
        score(scores, labels::building) > 0.6f && !(score(scores, labels::storefront) > 0.2f) &&
        !roofAndHill) {
        // Always valid: its run fits the grid, its roofs lie in rows 6...35 and it glows.
        if (auto city = sunsetCity(survey)) return city;
    }

    const std::vector<std::int64_t> skyline = roofline(survey);
    const auto [loIt, hiIt] = std::minmax_element(skyline.begin(), skyline.end());
    const int lo = int(*loIt), hi = int(*hiIt);
    // Gives up when all roofs lie in the top ten rows or none begins above row 68.
    if (hi < 10 || lo > 67) return std::nullopt;
    auto record = [&](Structure structure, const geo::Rect& bounds, std::int64_t paint) {
        return ifValid(measured(structure, bounds, paint, skyline, survey.aspectRatio));
    };

    if (sunset) {
        Samples warm;
        // Only the middle 64 columns are sampled. The cells serve both as proof of a sunset and as
        // the paint of the lane or veranda.
        for (int y = 10; y <= 55; ++y) collectRow(survey, y, 16, 79, sunsetCell, warm);
        if (warm.size() < 21) return std::nullopt;
        if (score(scores, labels::storefront) > 0.2f && lo + 5 < hi) {
            // Reaches 25 rows below the lowest roof, cut at the grid's end: roofs from 20 to 60
            // give rows 20 to 84.
            return record(Structure::lane, cellBounds(0, lo, N, std::min(hi + 25, N) - lo),
                          color(warm));
        }
        if (!roofAndHill) return std::nullopt;
        // The veranda stands at the taller end, as wide as the bands that reach near it.
        const int a = int(skyline[0]), z = int(skyline[7]), m = std::min(a, z);
        // Counts bands anywhere in the photo, not just those next to the chosen end. That end
        // always counts itself, so k is at least 1.
        const auto k = int(std::count_if(skyline.begin(), skyline.end(),
                                         [m](std::int64_t v) { return v < m + 6; }));
        // Never narrower than two bands; three bands near the height give 36 columns.
        const int f = k < 2 ? 24 : 12 * k;
        // On equal ends the veranda goes to the left.
        return record(Structure::veranda,
                      cellBounds(z < a ? N - f : 0, m, f, std::min(m + 26, N) - m), color(warm));
    }

    if (score(scores, labels::crosswalk) > 0.6f && score(scores, labels::structure) > 0.5f &&
        lo + 10 < hi) {
        auto crossing = record(Structure::crossing, cellBounds(0, lo, N, 92 - lo), 0xD8612A);
        // Asked only of a valid record, and then only ever true or absent.
        if (crossing && survey.recognizesExhibit()) crossing->hasExhibit_ = true;
        return crossing;
    }

    if (score(scores, labels::billboards) > 0.25f) {
        int first = -1, last = -1;
        Samples grass;
        for (int y = 48; y <= 94; ++y) {
            // Lawn must fill more than 60 cells of a row. Rows in between may fail, as only the
            // first and last matter for the extent.
            if (countInRow(survey, y, 0, N - 1, lawn) <= 60) continue;
            collectRow(survey, y, 0, N - 1, lawn, grass);
            if (first < 0) first = y;
            last = y;
        }
        if (first >= 0 && last - first >= 5) {
            return record(Structure::bridge, cellBounds(0, first, N, std::min(last + 8, N) - first),
                          color(grass));
        }
        if (score(scores, labels::arch) > 0.12f || score(scores, labels::banner) > 0.12f) {
            for (int y = 12; y <= 47; ++y) {
                // The first row with 12 banner cells settles the result; lower rows are not
                // compared.
                if (countInRow(survey, y, 0, N - 1, banner) < 12) continue;
                Samples cloth;
                int x1 = N, x2 = -1;
                for (int x = 0; x < N; ++x) {
                    if (!banner(at(survey, x, y))) continue;
                    street::add(cloth, at(survey, x, y));
                    x1 = std::min(x1, x);
                    // x only grows, so the last match is the rightmost.
                    x2 = x;
                }
                const int left = std::max(x1 - 10, 0), right = std::min(x2 + 25, N);
                // The banner's row becomes the middle of the height: a banner in row 20 gives 40
                // rows from the top, and the cap of 94 applies at row 47.
                return record(Structure::arch,
                              cellBounds(left, 0, right - left, std::min(2 * y, 94)), color(cloth));
            }
        }
    }

    if (score(scores, labels::hill) > 0.4f && score(scores, labels::optical_equipment) > 0.4f) {
        // Stopping at 12 and 83 keeps the 18 columns of the box inside the grid, and starting at
        // row 10 does the same for the ten rows above the lens.
        for (int x = 12; x <= 83; ++x) {
            Samples lens;
            int first = -1, last = -1;
            for (int y = 10; y <= 64; ++y) {
                if (!lensSky(at(survey, x, y))) continue;
                street::add(lens, at(survey, x, y));
                if (first < 0) first = y;
                last = y;
            }
            // At least 10 blue cells within 30 rows; a taller spread is more likely open sky than
            // a lens.
            if (lens.size() < 10 || last - first > 29) continue;
            bool rim = false;
            // A white cell within the ten rows above the blue stands for the rim.
            for (int y = first - 10; y < first && !rim; ++y) rim = white(at(survey, x, y));
            if (!rim) continue;
            // For x = 40 and blue from row 30 to 50 the box covers columns 31 to 48 and rows 20 to
            // 51.
            return record(Structure::telescope,
                          cellBounds(x - 9, first - 10, 18, last - first + 12), color(lens));
        }
    }

    if (score(scores, labels::fence) > 0.45f && score(scores, labels::raw_glass) > 0.2f &&
        lo > 12) {
        std::vector<std::int64_t> sorted = skyline;
        std::sort(sorted.begin(), sorted.end());
        // The upper of the two middle values, so a single very tall or low band does not move the
        // terrace.
        const int s = int(sorted[4]);
        // Starts 8 rows above that roof and runs to the bottom, as 104 - s is 96 - (s - 8). With
        // lo above 12 the top cannot go negative.
        return record(Structure::terrace, cellBounds(0, s - 8, N, 104 - s), 0x80B3CE);
    }
    return std::nullopt;
}

}  // namespace qv
