// Two lines that run away from the viewer and draw together toward the top: the edges of a
// stairway or the rails of a railway, found between pairs of rows, paired and confirmed.
//
// Up to 16,384 pairs a row may reach a confirmation, so each is kept to a walk over the G + 1
// rows of its lines: whatever a confirmation counts across columns is tabled once per search
// (step edges per group of 8 columns, sleeper and ballast cells as running counts per row).
#include <algorithm>
#include <array>
#include <bitset>
#include <cstdlib>
#include <optional>
#include <vector>

#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"
#include "main/keepsakes/dioramas/streetscape/SurveyReading.h"

namespace qv {
namespace {

using street::at;
using street::green;
using street::N;
using street::Rgb;
using street::Samples;
using Rail = StreetscapeFit::Rail;

constexpr int kMaxMarks = 40;
constexpr int kMaxRails = 128;

bool stairsMark(Rgb c) {
    return c.r >= 56 && c.r > std::max(c.g, c.b) + 17;
}
bool sleeper(Rgb c) {
    return c.r > c.g + 29 && c.g > c.b + 8;
}
bool ballast(Rgb c) {
    return c.g >= 70 && c.g < 191 && c.max() - c.min() < 42;
}
bool riser(Rgb c) {
    return c.r > std::max(c.g, c.b) + 30;
}

// The rail's column on row j + m, truncating toward zero as the line is drawn.
int position(const Rail& rail, int m, int G) {
    return rail.far + (rail.near - rail.far) * m / G;
}

// What the search reads of rows `start` to 95.
class HillsideCells {
public:
    struct Row {
        std::vector<int> marks;  // columns 3...92, left to right
        std::bitset<N> isMark;
        std::bitset<N> nearMark;  // a mark within one column
        // Railway: sleeper and ballast cells in the columns before x, for x = 0...96.
        std::array<std::uint8_t, N + 1> sleepersBefore{};
        std::array<std::uint8_t, N + 1> ballastBefore{};
        // Stairs: whether at least 6 of the columns x...x + 7 are brighter in green by more
        // than 13 than the row above, for x = 0...88.
        std::bitset<N> stepEdge;
    };

    HillsideCells(const SceneSurvey& survey, bool stairs, int start)
        : survey_(survey), G_(stairs ? 10 : 16), rows_(N) {
        for (int y = start; y < N; ++y) {
            Row& row = rows_[y];
            for (int x = 0; x < N; ++x) {
                const Rgb c = at(survey, x, y);
                row.sleepersBefore[x + 1] = row.sleepersBefore[x] + sleeper(c);
                row.ballastBefore[x + 1] = row.ballastBefore[x] + ballast(c);
                if (x < 3 || x > 92) continue;
                const bool mark =
                    stairs ? stairsMark(c)
                           : (c.max() <= 99 && c.g + 22 < std::min(green(survey, x - 3, y),
                                                                   green(survey, x + 3, y))) ||
                                 sleeper(c);
                if (!mark) continue;
                row.marks.push_back(x);
                row.isMark.set(x);
            }
            row.nearMark = row.isMark | row.isMark << 1 | row.isMark >> 1;
            if (stairs && y > 0) {
                std::bitset<N> brighter;
                for (int x = 0; x < N; ++x) {
                    brighter[x] = green(survey, x, y) > green(survey, x, y - 1) + 13;
                }
                for (int x = 0; x + 8 <= N; ++x)
                    row.stepEdge[x] = ((brighter >> x) & std::bitset<N>(0xFF)).count() >= 6;
            }
        }
    }

    const Row& row(int y) const { return rows_[y]; }

    // Step edges between the lines, and red riser cells on them: the riser cells, or none.
    std::optional<Samples> stairsConfirmation(int j, const Rail& a, const Rail& b) {
        if (a.far - a.near < 4 || b.near - b.far < 3) return std::nullopt;
        if (!(a.near + 3 < b.near - 11)) return std::nullopt;
        if (stepsRow_ != j) countSteps(j);
        int stairGroups = 0;
        for (int x0 = a.near + 3; x0 < b.near - 11; x0 += 8) stairGroups += steps_[x0] >= 3;
        if (stairGroups < 2) return std::nullopt;

        Samples risers;
        for (const Rail* rail : {&a, &b}) {
            for (int m = 0; m <= G_; ++m) {
                const int p = position(*rail, m, G_);
                for (int x = p - 1; x <= p + 1; ++x) {
                    const Rgb c = at(survey_, x, j + m);
                    if (rows_[j + m].isMark[x] && riser(c)) street::add(risers, c);
                }
            }
        }
        if (risers.size() < 6) return std::nullopt;
        return risers;
    }

    // Brown sleepers across the middle between the rails and grey ballast beside them: the
    // sleeper cells of the brown rows, or none.
    std::optional<Samples> railwayConfirmation(int j, const Rail& a, const Rail& b) const {
        if (std::abs(a.near - a.far) + std::abs(b.near - b.far) < 10) return std::nullopt;
        const int dFar = b.far - a.far, dNear = b.near - a.near;
        auto middle = [&](int m) {  // the middle columns [from, to) of row j + m
            const int left = position(a, m, G_), span = dFar + (dNear - dFar) * m / G_;
            const int q = span / 4;
            return std::pair{left + q, left + span - q};
        };
        auto brown = [&](int m) {
            const Row& row = rows_[j + m];
            const auto [from, to] = middle(m);
            return 2 * (row.sleepersBefore[to] - row.sleepersBefore[from]) >= to - from;
        };
        int sleepers = 0, stones = 0, woodCells = 0;
        for (int m = 0; m <= G_; ++m) {
            const Row& row = rows_[j + m];
            const int left = position(a, m, G_), span = dFar + (dNear - dFar) * m / G_;
            if (brown(m)) {
                const auto [from, to] = middle(m);
                woodCells += row.sleepersBefore[to] - row.sleepersBefore[from];
                sleepers += m == 0 || !brown(m - 1);
            }
            // Columns x < left - 4 and x > left + span + 4.
            const int before = std::clamp(left - 4, 0, N),
                      after = std::clamp(left + span + 5, 0, N);
            stones += row.ballastBefore[before] + (row.ballastBefore[N] - row.ballastBefore[after]);
        }
        if (sleepers < 3 || stones < 60 || woodCells < 6) return std::nullopt;

        Samples wood;
        for (int m = 0; m <= G_; ++m) {
            if (!brown(m)) continue;
            const auto [from, to] = middle(m);
            for (int x = from; x < to; ++x) {
                if (sleeper(at(survey_, x, j + m))) street::add(wood, at(survey_, x, j + m));
            }
        }
        return wood;
    }

private:
    // The steps of each group of 8 columns over rows j + 1 to min(j + G + 8, 95), walking
    // down: an edge row at least 2 rows below the previous step.
    void countSteps(int j) {
        const int bottom = std::min(j + G_ + 8, 95);
        for (int x0 = 0; x0 + 8 <= N; ++x0) {
            int steps = 0, previous = -2;
            for (int k = j + 1; k <= bottom; ++k) {
                if (k >= previous + 2 && rows_[k].stepEdge[x0]) ++steps, previous = k;
            }
            steps_[x0] = steps;
        }
        stepsRow_ = j;
    }

    const SceneSurvey& survey_;
    int G_;
    std::vector<Row> rows_;
    std::array<int, N> steps_{};
    int stepsRow_ = -1;
};

}  // namespace

std::optional<StreetscapeFit> StreetscapeFit::hillside(const SceneSurvey& survey, bool stairs,
                                                       int start) {
    if (start < 0 || start >= 80) return std::nullopt;
    const int G = stairs ? 10 : 16;
    HillsideCells cells(survey, stairs, start);

    int best = 0;
    std::optional<StreetscapeFit> found;
    std::vector<Rail> rails;
    for (int j = start; j <= 79; ++j) {
        const auto& top = cells.row(j);
        const auto& bottom = cells.row(j + G);
        if (top.marks.size() > kMaxMarks || bottom.marks.size() > kMaxMarks) continue;

        rails.clear();
        for (int far : top.marks) {
            for (int near : bottom.marks) {
                if (std::abs(far - near) > 5 * G) continue;
                // G - 1 of its G + 1 rows must confirm it: stop at the third miss.
                Rail rail{far, near, 0};
                int misses = 0;
                for (int m = 0; m <= G && misses <= 2; ++m) {
                    if (cells.row(j + m).nearMark[position(rail, m, G)]) {
                        ++rail.hits;
                    } else {
                        ++misses;
                    }
                }
                if (misses <= 2) rails.push_back(rail);
            }
            if (rails.size() > kMaxRails) break;
        }
        if (rails.empty() || rails.size() > kMaxRails) continue;

        for (const Rail& a : rails) {
            for (const Rail& b : rails) {
                const int dFar = b.far - a.far, dNear = b.near - a.near;
                if (dFar < (stairs ? 16 : 8) || dNear < dFar + 6 || dNear < (stairs ? 34 : 21)) {
                    continue;
                }
                // The score first: it is what keeps the confirmations few.
                const int pairScore = a.hits + b.hits + dNear / 8;
                if (pairScore <= best) continue;
                const auto collected =
                    stairs ? cells.stairsConfirmation(j, a, b) : cells.railwayConfirmation(j, a, b);
                if (!collected) continue;
                const int x = std::min(a.far, a.near);
                const geo::Rect bounds = street::cellBounds(x, j, std::max(b.far, b.near) - x + 1,
                                                            std::min(j + G + 8, N) - j);
                const double rise = geo::clampSafe(G / (dNear * survey.aspectRatio), 0.04, 4.0);
                std::optional<double> bend;
                if (!stairs) bend = ((a.far + b.far) - (a.near + b.near)) / 192.0;
                found = StreetscapeFit(stairs ? Structure::stairs : Structure::track, bounds,
                                       color(*collected), std::vector<std::int64_t>(8, j),
                                       std::nullopt, rise, bend);
                best = pairScore;
            }
        }
    }
    return found;
}

}  // namespace qv
