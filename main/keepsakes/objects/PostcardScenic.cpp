// The scenic postcard tests: whether a photo's survey shows a street or skyline view, and where
// its horizon lies.

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <vector>

#include "main/core/Labels.h"
#include "main/cutout/SubjectLifter.h"
#include "main/keepsakes/objects/PostcardDetail.h"
#include "main/keepsakes/objects/PostcardModel.h"

namespace qv::PostcardModel {

namespace {

// The literal bounds below go with a side of 96: 16 strips of 6 cells or 24 of 4 cover it exactly,
// rows run to 95, and the results are divided by 96. Another side would need all of them changed
// together.
constexpr int N = SceneSurvey::side;
using Color = SceneSurvey::Color;
using Cell = std::optional<Color>;

// These groups are read through signal(), which takes the highest score in a group, so a further
// label can raise a group's signal but not dilute it.
constexpr std::string_view people[] = {labels::people, labels::adult, labels::child};
constexpr std::string_view signs[] = {labels::sign, labels::street_sign};
constexpr std::string_view roads[] = {labels::road, labels::road_other};
constexpr std::string_view city[] = {labels::building, labels::cityscape};
// Unlike roads, this group also holds the plain street label. It decides whether pavement must be
// found, while roads sets how strong a sign may be.
constexpr std::string_view streets[] = {labels::road, labels::road_other, labels::street};
constexpr std::string_view nature[] = {labels::canyon, labels::cliff, labels::rocks,
                                       labels::forest, labels::hill,  labels::mountain,
                                       labels::desert};
constexpr std::string_view water[] = {labels::ocean, labels::lake, labels::river,
                                      labels::water_body, labels::beach};
constexpr std::string_view skyEvents[] = {labels::night_sky, labels::sunset_sunrise, labels::sun,
                                          labels::moon};
// The dashboard label is not in this group because exterior() gives it a limit of its own, which
// the caller chooses.
constexpr std::string_view interiors[] = {labels::interior_room, labels::interior_shop,
                                          labels::tachometer};
constexpr std::string_view vehicles[] = {labels::vehicle, labels::automobile, labels::car,
                                         labels::truck, labels::bus};

// A cell's colour, or nothing when the detectors leave it out.
Cell cell(const SceneSurvey& survey, int x, int y) {
    if (survey.excluded[std::size_t(y * N + x)]) return std::nullopt;
    return survey(x, y);
}

// The largest difference of one channel between two colours.
int difference(const Color& a, const Color& b) {
    return std::max(
        {std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
}

// Green counts double, so the weights add up to 4 and the result stays in the range of the
// channels.
int brightness(const Color& c) {
    return (c.red + 2 * c.green + c.blue) / 4;
}

// The integer mean of the present colours, or nothing when none is.
template <class Colors>
Cell mean(const Colors& colors) {
    // Missing cells add to neither the sum nor the count, so they don't darken the mean. Reds of
    // 10 and 13 with one missing cell give 23 / 2 = 11.
    int sum[3] = {0, 0, 0}, count = 0;
    for (const Cell& c : colors) {
        if (!c) continue;
        sum[0] += c->red, sum[1] += c->green, sum[2] += c->blue;
        ++count;
    }
    if (count == 0) return std::nullopt;
    return Color{sum[0] / count, sum[1] / count, sum[2] / count};
}

// One strip of the horizon search: the row colour of every row, missing where too few of its
// cells are present.
using Strip = std::array<Cell, N>;

// Both ends are included, so rows k - 4 to k - 1 are four rows. Missing rows are skipped, and the
// sample is missing only when all of its rows are.
Cell sample(const Strip& strip, int first, int last) {
    return mean(std::span(strip).subspan(std::size_t(first), std::size_t(last - first + 1)));
}

// The row of a strip below which the sky ends: where the colour steps sharply and the rows
// below are darker or less blue than those above, best score above 25.
std::optional<int> edgeRow(const Strip& strip) {
    // A candidate has to beat 25 outright. A later row replaces an earlier one only with a higher
    // score, so the upper row wins a tie.
    int best = 25, sharp = 0;
    std::optional<int> row;
    // These limits keep the widest window, k - 4 to k + 8, inside the strip: rows 2 to 94 at the
    // extremes.
    for (int k = 6; k <= 86; ++k) {
        // Five rows past an edge that scored above 79 the search ends, so a still stronger edge
        // further down can't take the horizon's place.
        if (row && k >= *row + 5 && best > 79) break;
        const Cell above = sample(strip, k - 4, k - 1);
        if (!above) continue;
        const Cell below = sample(strip, k, k + 3), far = sample(strip, k + 4, k + 8);
        if (!below || !far) continue;
        const Cell &upper = strip[std::size_t(k - 1)], &lower = strip[std::size_t(k)];
        // The samples can exist although one of the two rows at the step is missing, and the step
        // itself needs both.
        if (!upper || !lower) continue;
        const int edge = difference(*upper, *lower);
        // The thirteenth sharp step ends the search, since so many steps mean a busy strip. A row
        // found before that is still returned.
        if (edge >= 16 && ++sharp > 12) break;
        const int near =
            std::max(brightness(*above) - brightness(*below), above->blue - below->blue);
        const int distant =
            std::max(brightness(*above) - brightness(*far), above->blue - far->blue);
        // The weakest of the three measures decides. An edge of 20, a near drop of 40 and a
        // distant drop of 30 give min(60, 40, 38) = 38. The distant rows keep a thin dark line
        // from passing as the end of the sky.
        const int score = std::min({3 * edge, near, distant + 8});
        if (score > best) {
            best = score;
            row = k;
        }
    }
    return row;
}

// Whether the strip is clear sky above `row`: most of its rows present, few colour jumps.
bool clearAbove(const Strip& strip, int row) {
    int present = 0, jumps = 0;
    // This points at the last present row, so a jump is also noticed across a gap of missing rows.
    const Color* previous = nullptr;
    for (int y = 0; y < row; ++y) {
        const Cell& c = strip[std::size_t(y)];
        if (!c) continue;
        if (previous && difference(*previous, *c) > 24) ++jumps;
        previous = &*c;
        ++present;
    }
    // For row 40 at least 30 rows must be present, and 30 present rows allow three jumps (24) but
    // not four (32).
    return present >= (3 * row) / 4 && present >= 8 * jumps;
}

}  // namespace

namespace detail {

float signal(const LabelScores& scores, std::span<const std::string_view> labels) {
    float best = 0;
    for (std::string_view label : labels) best = std::max(best, score(scores, label));
    return best;
}

std::optional<Facade> facade(const SceneSurvey& survey, std::int64_t left) {
    // The band is six columns wide, so its left column may be at most 90.
    if (left < 0 || left > N - 6) return std::nullopt;
    std::array<std::array<Cell, 6>, N> band;
    for (int y = 0; y < N; ++y) {
        for (int i = 0; i < 6; ++i)
            band[std::size_t(y)][std::size_t(i)] = cell(survey, int(left) + i, y);
    }
    // A row's contrast is the largest step between two side by side cells. A pair with a missing
    // cell adds nothing, so a fully excluded row has contrast 0 and counts as quiet.
    std::array<int, N> contrast{};
    for (int y = 0; y < N; ++y) {
        const auto& r = band[std::size_t(y)];
        for (std::size_t i = 0; i + 1 < 6; ++i) {
            if (r[i] && r[i + 1])
                contrast[std::size_t(y)] =
                    std::max(contrast[std::size_t(y)], difference(*r[i], *r[i + 1]));
        }
    }
    std::array<int, 49> upper{};
    std::copy_n(contrast.begin(), 49, upper.begin());
    std::sort(upper.begin(), upper.end());
    // The sixth smallest contrast of the upper 49 rows stands for the noise of the sky. Above 19,
    // at least 44 of those rows are busy and no sky can be told from the building.
    const int sky = upper[5];
    if (sky > 19) return std::nullopt;
    // The threshold for a strong step follows the noise: a sky of 2 gives the floor of 10, a sky
    // of 8 gives 24.
    const int T = std::max(3 * sky, 10);

    auto strongRows = [&](int first, int last) {
        return int(std::count_if(contrast.begin() + first, contrast.begin() + last + 1,
                                 [T](int c) { return c >= T; }));
    };
    std::optional<int> roof;
    // The roof is the topmost strong row with at most one strong row among the six above it and at
    // least two in both stretches below. Stopping at r = 62 keeps r + 23 inside the grid and the
    // roof between 6 and 68.
    for (int r = 0; r <= 62 && !roof; ++r) {
        if (contrast[std::size_t(r + 6)] >= T && 6 - strongRows(r, r + 5) >= 5 &&
            strongRows(r + 7, r + 14) >= 2 && strongRows(r + 15, r + 23) >= 2)
            roof = r + 6;
    }
    if (!roof) return std::nullopt;

    // The cap of 88 also keeps row y + 1 inside the band in the second loop below.
    const int zoneEnd = std::min(*roof + 32, 88);
    // Counts the five upright boundaries between neighbouring columns that are strong in at least
    // five rows of the zone, as the sides of stacked windows would be.
    int strongBoundaries = 0;
    for (std::size_t i = 0; i + 1 < 6; ++i) {
        int rows = 0;
        for (int y = *roof; y < zoneEnd; ++y) {
            const auto& r = band[std::size_t(y)];
            rows += r[i] && r[i + 1] && difference(*r[i], *r[i + 1]) >= T;
        }
        strongBoundaries += rows >= 5;
    }
    // Counts the rows where at least two cells differ strongly from the cell beneath. Windows need
    // both counts, so upright stripes or level bands alone don't pass.
    int strongZoneRows = 0;
    for (int y = *roof; y < zoneEnd; ++y) {
        int cells = 0;
        for (std::size_t i = 0; i < 6; ++i) {
            const Cell &a = band[std::size_t(y)][i], &b = band[std::size_t(y + 1)][i];
            cells += a && b && difference(*a, *b) >= T;
        }
        strongZoneRows += cells >= 2;
    }
    return Facade{.roof = *roof,
                  .windows = strongBoundaries >= 2 && strongZoneRows >= 5,
                  .lowerDetail = strongRows(74, 95) >= 6};
}

std::optional<std::int64_t> horizon(const SceneSurvey& survey) {
    const bool panorama = survey.aspectRatio >= 2.5;
    // A panorama gets more and narrower strips. In both layouts a row needs half of its strip's
    // cells to have a colour.
    const int width = panorama ? 4 : 6, count = panorama ? 24 : 16, least = panorama ? 2 : 3;
    std::vector<std::pair<Strip, int>> kept;
    for (int s = 0; s < count; ++s) {
        Strip strip;
        for (int y = 0; y < N; ++y) {
            // Sized for the wider strip. In a panorama the last two cells stay missing and mean()
            // skips them.
            std::array<Cell, 6> cells;
            int present = 0;
            for (int i = 0; i < width; ++i)
                present += bool(cells[std::size_t(i)] = cell(survey, s * width + i, y));
            if (present >= least) strip[std::size_t(y)] = mean(cells);
        }
        if (const auto row = edgeRow(strip)) kept.emplace_back(strip, *row);
    }
    // At least 12 of 16 strips, or 18 of 24, must show an edge. This also ensures that the median
    // below has rows to choose from.
    if (4 * int(kept.size()) < 3 * count) return std::nullopt;
    std::vector<int> rows;
    for (const auto& [strip, row] : kept) rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    const int m = rows[rows.size() / 2];
    const auto near =
        std::count_if(rows.begin(), rows.end(), [m](int r) { return std::abs(r - m) <= 12; });
    // Agreement is measured against all strips, not just the kept ones. With exactly 12 of 16
    // kept, every one of them must lie within 12 rows of the median.
    if (4 * int(near) < 3 * count) return std::nullopt;
    const auto clear = std::count_if(kept.begin(), kept.end(),
                                     [](const auto& k) { return clearAbove(k.first, k.second); });
    if (int(clear) < count / 2) return std::nullopt;
    return m;
}

bool pavement(const SceneSurvey& survey, std::int64_t horizon) {
    // Below row 76 too few rows would remain to follow a road towards the viewer.
    if (horizon > 76 || !(score(survey.scores, labels::road) > 0.45f ||
                          score(survey.scores, labels::road_other) > 0.45f))
        return false;

    // The road patch at the bottom middle: enough cells, nearly grey, mostly alike.
    std::vector<Color> patch;
    for (int y = 84; y <= 95; ++y) {
        for (int x = 38; x <= 57; ++x) {
            if (const Cell c = cell(survey, x, y)) patch.push_back(*c);
        }
    }
    // The patch has 12 rows of 20 cells, so 180 is three quarters of it. The check also makes the
    // mean below certain to exist.
    if (patch.size() < 180) return false;
    const Color road = *mean(std::vector<Cell>(patch.begin(), patch.end()));
    const int channels[3] = {road.red, road.green, road.blue};
    if (*std::max_element(channels, channels + 3) - *std::min_element(channels, channels + 3) > 40)
        return false;
    if (std::count_if(patch.begin(), patch.end(),
                      [&](const Color& c) { return difference(c, road) <= 17; }) < 160)
        return false;

    const int tint = road.blue - road.red, roadBrightness = brightness(road);
    // The tint test catches colour shifts that the channel test lets through. Against a road of
    // 100, 100, 100 a cell of 120, 120, 120 is road, but 120, 110, 100 is not, as its tint is off
    // by 20.
    auto roadLike = [&](const Cell& c) {
        return c && difference(*c, road) <= 31 && std::abs((c->blue - c->red) - tint) < 15;
    };
    // Road cells, with painted markings up to two cells wide taken as road inside a run.
    auto inRun = [&](int x, int y) {
        // A bright cell passes if road follows one or two cells to its right, so the first cell of
        // a three-cell marking already ends the run. The limit of 93 keeps x + 2 inside the grid.
        const Cell c = cell(survey, x, y);
        if (roadLike(c)) return true;
        return c && x <= 93 && brightness(*c) > roadBrightness + 22 &&
               (roadLike(cell(survey, x + 1, y)) || roadLike(cell(survey, x + 2, y)));
    };

    struct Run {
        // The end is the first column after the run.
        int y, start, end;
        int width() const { return end - start; }
    };
    std::vector<Run> runs;
    for (int y = int(horizon) + 2; y < N; ++y) {
        std::optional<Run> widest;
        for (int x = 0; x < N;) {
            // A run starts on a road cell; a marking only continues one.
            if (!roadLike(cell(survey, x, y))) {
                ++x;
                continue;
            }
            // The scan leaves x on the first cell after the run, where the outer loop goes on. A
            // run touching the left or right border is dropped because its true side can't be
            // seen.
            const int start = x++;
            while (x < N && inRun(x, y)) ++x;
            // The run counts when it lies between present cells that are not road.
            if (x < N && cell(survey, x, y) && start > 0 && cell(survey, start - 1, y) &&
                x - start >= 6 && (!widest || x - start > widest->width()))
                widest = Run{y, start, x};
        }
        if (widest) runs.push_back(*widest);
    }

    // A road in perspective: a chain of runs, each within two rows of the last, each covering
    // it and up to 12 cells wider, ending wider on both sides.
    for (std::size_t i = 0; i < runs.size() && runs[i].y <= horizon + 22; ++i) {
        const Run& first = runs[i];
        // A run that doesn't fit is passed over while it is within two rows of the current one.
        // Runs 40-48, 39-49, 37-51, 35-54 and 33-56 on successive rows make a chain of five that
        // grows from 8 to 23 cells, past the 20 required, so the road is found.
        Run current = first;
        int length = 1;
        for (std::size_t j = i + 1; j < runs.size() && runs[j].y <= current.y + 2; ++j) {
            const Run& next = runs[j];
            if (next.start <= current.start && next.end >= current.end &&
                current.width() < next.width() && next.width() <= current.width() + 12) {
                current = next;
                ++length;
                if (length >= 5 && current.start < first.start && current.end > first.end &&
                    current.width() >= first.width() + 12)
                    return true;
            }
        }
    }
    return false;
}

}  // namespace detail

// Dashboards, interiors and vehicles point to a photo taken from inside or of a vehicle, so each
// must stay below its limit.
bool exterior(const LabelScores& scores, float dashboardLimit) {
    return score(scores, labels::dashboard) < dashboardLimit &&
           detail::signal(scores, interiors) < 0.1f && detail::signal(scores, vehicles) < 0.4f;
}

// The result is a fraction of the photo's height from the top, a roof line for a city and a
// horizon otherwise. The label tests come first, and the grid is scanned only for photos that pass
// them.
std::optional<double> scenicHorizon(const SceneSurvey& survey) {
    using Kind = charm::Kind;
    using detail::signal;
    const LabelScores& scores = survey.scores;
    if (survey.kind && *survey.kind != Kind::skyline && *survey.kind != Kind::sunset)
        return std::nullopt;
    if (scores.empty()) return std::nullopt;
    if (!(score(scores, labels::outdoor) > 0.45f && score(scores, labels::sky) > 0.3f))
        return std::nullopt;
    if (!(signal(scores, people) < 0.1f) || SubjectLifter::indicatesWildlife(scores))
        return std::nullopt;
    // A sign is tolerated up to 0.4, or further when a road scores higher: a sign of 0.5 passes
    // beside a road of 0.6.
    if (!(signal(scores, signs) < std::max(signal(scores, roads), 0.4f))) return std::nullopt;

    const bool skyline = survey.kind == Kind::skyline;
    const bool tall = score(scores, labels::skyscraper) > 0.2f;
    const float cityScore = signal(scores, city);
    // Once taken, this branch decides alone. A city that fails its tests is not tried again as an
    // open horizon.
    if (cityScore > 0.55f || (skyline && tall && cityScore > 0.2f)) {
        if (!exterior(scores, tall ? 0.4f : 0.1f) || !(score(scores, labels::water_body) < 0.4f))
            return std::nullopt;
        std::vector<std::int64_t> roofs;
        int windowed = 0, detailed = 0;
        for (std::int64_t left = 0; left <= 90; left += 6) {
            const auto band = detail::facade(survey, left);
            // All 16 bands must show a roof under sky, so one band without a facade turns the
            // photo away.
            if (!band) return std::nullopt;
            roofs.push_back(band->roof);
            windowed += band->windows;
            detailed += band->lowerDetail;
        }
        // A dashboard score of 0.1 or more gets this far only with a skyscraper, and then asks for
        // stronger proof: 12 windowed bands and 8 with lower detail instead of 9 windowed ones.
        const bool enough =
            score(scores, labels::dashboard) >= 0.1f ? windowed > 11 && detailed > 7 : windowed > 8;
        if (!enough) return std::nullopt;
        std::sort(roofs.begin(), roofs.end());
        // The upper median of the 16 roofs, so a few very tall or low ones don't move it much. Row
        // 24 gives 0.25.
        return double(roofs[8]) / 96;
    }

    if (skyline || !exterior(scores, 0.1f)) return std::nullopt;
    // City scores from 0.4 to 0.55 thus fail here unless the skyline case above took them.
    if (!(std::max(score(scores, labels::storefront), cityScore) < 0.4f)) return std::nullopt;
    const float streetScore = signal(scores, streets);
    if (streetScore < 0.25f && std::max(signal(scores, nature), signal(scores, water)) < 0.15f &&
        !(signal(scores, skyEvents) > 0.5f))
        return std::nullopt;
    const auto h = detail::horizon(survey);
    if (!h) return std::nullopt;
    // A street view needs a visible road below the horizon; nature, water and sky views skip this
    // test.
    if (streetScore >= 0.25f && !detail::pavement(survey, *h)) return std::nullopt;
    return double(*h) / 96;
}

}  // namespace qv::PostcardModel
