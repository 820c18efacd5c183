// Photos without a theme read as street structures: a railway crossing or riverside buildings
// under an open sky, else the hillside searches and the night storefront below the street start.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "main/core/Labels.h"
#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"
#include "main/keepsakes/dioramas/streetscape/SurveyReading.h"

namespace qv {
namespace {

using street::at;
using street::cellBounds;
using street::N;
using street::Rgb;

bool signal(Rgb c) {
    return c.r >= 151 && c.g >= 111 && c.g - c.b >= 29 && c.r - c.b >= 41;
}
bool lit(Rgb c) {
    return c.max() >= 135;
}
bool daylightCell(Rgb c) {
    return c.r >= 75 && c.b >= c.r + 5 && c.g >= c.r && std::max(c.g, c.b) - c.r <= 65;
}

struct Post {
    int x, y;
};

// A level bar of signal cells under a lamp: a signal post 9 to 42 rows above the bar with a
// second one just below it, within two columns.
std::optional<geo::Rect> railwayCrossing(const SceneSurvey& survey) {
    std::vector<Post> posts;
    std::vector<int> columns;
    for (int y = 8; y <= 84; ++y) {
        columns.clear();
        for (int x = 0; x < N; ++x) {
            if (signal(at(survey, x, y))) columns.push_back(x);
        }
        if (columns.empty()) continue;
        const int first = columns.front(), last = columns.back();
        if (columns.size() >= 8 && last - first >= 38) {
            for (const Post& p : posts) {
                if (y - p.y < 9 || y - p.y > 42) continue;
                const bool paired = std::any_of(posts.begin(), posts.end(), [&](const Post& q) {
                    return q.y - p.y >= 1 && q.y - p.y <= 5 && std::abs(q.x - p.x) < 3;
                });
                if (paired) return cellBounds(0, p.y, N, y - p.y + 10);
            }
        } else if (last - first >= 4 && last - first <= 22) {
            // A lamp is small and set in something darker: a run lit all round adds nothing.
            const int centre = (first + last) / 2;
            bool allLit = true;
            for (int d = 0; d < 3; ++d) {
                allLit = allLit && lit(at(survey, centre - 1 + d, y + 1)) &&
                         lit(at(survey, centre - 1 + d, y));
            }
            if (!allLit) posts.push_back({centre, y});
        }
    }
    return std::nullopt;
}

// The longest run of daylight cells in the row as [start, end), the leftmost of equal runs.
std::pair<int, int> channel(const SceneSurvey& survey, int row) {
    std::pair<int, int> best{0, 0};
    for (int x = 0, start = 0; x <= N; ++x) {
        if (x < N && daylightCell(at(survey, x, row))) continue;
        if (x - start > best.second - best.first) best = {start, x};
        start = x + 1;
    }
    return best;
}

}  // namespace

std::optional<StreetscapeFit> StreetscapeFit::daylight(const SceneSurvey& survey) {
    std::vector<std::int64_t> skyline = roofline(survey);
    const auto [loIt, hiIt] = std::minmax_element(skyline.begin(), skyline.end());
    const int lo = int(*loIt), hi = int(*hiIt);
    if (lo > 43 || hi - lo < 5) return std::nullopt;
    // The water shows as a daylight channel that widens toward the viewer under its middle.
    const auto [a1, b1] = channel(survey, 52);
    const auto [a2, b2] = channel(survey, 68);
    const int w = b2 - a2, middle = (a1 + b1) / 2;
    if (b1 - a1 < 9 || w < (b1 - a1) + 8 || w >= 86 || middle < a2 || middle >= b2) {
        return std::nullopt;
    }
    street::Samples water;
    for (int x = a2; x < b2; ++x) street::add(water, at(survey, x, 68));
    return StreetscapeFit(Structure::river, cellBounds(0, lo, N, 80 - lo), color(water),
                          std::move(skyline), std::nullopt, w / 96.0);
}

std::optional<StreetscapeFit> StreetscapeFit::landscape(const SceneSurvey& survey,
                                                        int streetStart) {
    const LabelScores& scores = survey.scores;
    auto above = [&](std::string_view label, float threshold) {
        return score(scores, label) > threshold;
    };

    if (above(labels::outdoor, 0.6f) && above(labels::sky, 0.4f)) {
        if (above(labels::railroad, 0.3f) && above(labels::traffic_light, 0.4f)) {
            if (const auto bounds = railwayCrossing(survey)) {
                // No lower limit: a very wide photo gives a flat record, which valid() drops.
                const double rise =
                    std::min(bounds->size.height / (bounds->size.width * survey.aspectRatio), 4.0);
                return StreetscapeFit(Structure::railSignal, *bounds, 0xF5B925, roofline(survey),
                                      std::nullopt, rise);
            }
        }
        if (above(labels::river, 0.4f) &&
            std::max(score(scores, labels::apartment), score(scores, labels::building)) > 0.35f) {
            if (auto river = daylight(survey)) return river;
        }
    }

    // Only here does presence matter: a missing "outdoor" allows no street start at all.
    const bool outdoorKnown = scores.contains(labels::outdoor);
    const float u = score(scores, labels::outdoor);
    const int s = streetStart;
    if ((outdoorKnown && s > 79) || (!outdoorKnown && s > 0)) return std::nullopt;
    if (s <= 0 && score(scores, labels::people) >= 0.3f) return std::nullopt;

    auto storefrontGate = [&]() -> std::optional<StreetscapeFit> {
        if (above(labels::street, 0.35f) && above(labels::window, 0.4f) &&
            above(labels::storefront, 0.25f) && above(labels::building, 0.25f)) {
            return shop(survey);
        }
        return std::nullopt;
    };
    if (u > 0.5f) {
        if (above(labels::stairs, 0.5f) && above(labels::structure, 0.5f)) {
            return hillside(survey, true, std::max(s, 24));
        }
        if (s != 0) return std::nullopt;
        if (above(labels::railroad, 0.5f) && above(labels::track_rail, 0.5f)) {
            return hillside(survey, false, 24);
        }
        return storefrontGate();
    }
    if (s != 0 || !(u > 0.4f)) return std::nullopt;
    return storefrontGate();
}

}  // namespace qv
