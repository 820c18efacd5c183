/*
 * Finds portions of food in a grid of survey colours and keeps them as a record that can be
 * checked and coded. Detection picks a theme, marks the cells whose colours fit its rule, then
 * repeatedly measures the fullest window of marks and clears the marks around it. The portions and
 * the rectangle around their centres pass from the first marking to a second one, which sushi
 * alone may run. The result is scaled to the scene's own span, shortened where neighbours would
 * overlap, and returned if valid() holds.
 */
#include "main/keepsakes/dioramas/food/MealFit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "main/core/Labels.h"
#include "main/keepsakes/dioramas/FitRanges.h"
#include "main/keepsakes/dioramas/food/SurveyBounds.h"
#include "platform/geometry/Numeric.h"

namespace qv {

MealFit::MealFit(geo::Rect bounds, bool grill, std::vector<Portion> portions)
    : bounds_(bounds), grill_(grill), portions_(std::move(portions)) {}

std::string MealFit::title() const {
    if (grill_) return "Tabletop grill";
    return portions_.size() == 2 ? "Nigiri pair" : "Sushi platter";
}

bool MealFit::valid() const {
    if (!fits::isUnitRegion(bounds_)) return false;
    if (portions_.size() < 2 || portions_.size() > 12) return false;
    // The limit is inclusive because measure() can give exactly −π/2: a clump upright in the grid
    // has sxy = 0 and sxx < syy.
    constexpr double quarterTurn = 1.5707963267948966;
    return std::all_of(portions_.begin(), portions_.end(), [](const Portion& p) {
        return fits::within(p.width, 0.08, 1) && fits::isColor(p.color) && std::abs(p.x) <= 1 &&
               std::abs(p.z) <= 1 && std::abs(p.yaw) <= quarterTurn;
    });
}

void MealFit::Portion::encode(json::ObjectWriter& out) const {
    out.field("x", x);
    out.field("z", z);
    out.field("width", width);
    out.field("color", color);
    out.field("yaw", yaw);
}

MealFit::Portion MealFit::Portion::decode(const json::ObjectReader& in) {
    Portion p;
    p.x = in.field<double>("x");
    p.z = in.field<double>("z");
    p.width = in.field<double>("width");
    p.color = in.field<std::int64_t>("color");
    p.yaw = in.field<double>("yaw");
    return p;
}

void MealFit::encode(json::ObjectWriter& out) const {
    out.field("bounds", bounds_);
    out.field("grill", grill_);
    out.field("portions", portions_);
}

MealFit MealFit::decode(const json::ObjectReader& in) {
    const auto bounds = in.field<geo::Rect>("bounds");
    const auto grill = in.field<bool>("grill");
    auto portions = in.field<std::vector<Portion>>("portions");
    return {bounds, grill, std::move(portions)};
}

// --- Detection ---

namespace {

constexpr int N = SceneSurvey::side;

enum class Rule { grill, roe, sushi, paleSushi };

// One theme's window (2W + 1 columns by 2R + 1 rows) and measures.
struct Theme {
    // Half extents: the window runs w columns and r rows to each side of its seed, so 11 by 5
    // cells for sushi.
    int w, r;
    // Must stay equal to (2w + 1)(2r + 1), since the fill is the count divided by it.
    int windowCells;
    // depthStretch over the aspect ratio turns rows into column units; fill is the share of the
    // window that the marks must exceed.
    double depthStretch, lengthScale, fill;
    std::size_t leastPortions;
    Rule firstPass;
};

// A fill of 0.36 over 55 cells is 19.8, so a sushi window needs 20 marks; the grill needs 5 of 21
// and roe 128 of 255.
constexpr Theme sushiTheme{5, 2, 55, 1.24, 1.25, 0.36, 2, Rule::sushi};
constexpr Theme grillTheme{3, 1, 21, 1.62, 1.08, 0.23, 3, Rule::grill};
constexpr Theme roeTheme{8, 7, 255, 1.06, 1.25, 0.5, 2, Rule::roe};

// A portion in survey units: centre column x, centre row z, length, colour, yaw.
struct Candidate {
    double x, z, length;
    std::int64_t color;
    double yaw;
    friend bool operator==(const Candidate&, const Candidate&) = default;
};

// Only these cells can be marked.
constexpr int firstRow = 24, lastRow = 72, firstColumn = 4, lastColumn = 91;
// A quarter of the whole grid, although marks can lie only in 49 rows of 88 columns.
constexpr int tooManyMarks = SceneSurvey::cellCount / 4;

bool dark(const SceneSurvey::Color& c) {
    return std::max({c.red, c.green, c.blue}) < 65;
}

bool marks(Rule rule, const SceneSurvey& survey, int c, int r, const geo::Rect& paleReach) {
    const auto [red, green, blue] = survey(c, r);
    switch (rule) {
        case Rule::grill:
            // The reddish colour alone is not enough: a dark cell must lie exactly three rows
            // above or below.
            return red >= 116 && red - green >= 25 && blue >= 50 && green - blue <= 44 &&
                   (dark(survey(c, r - 3)) || dark(survey(c, r + 3)));
        case Rule::roe:
            return red >= 201 && red - green >= 51 && blue >= 73 && green - blue < 60;
        case Rule::sushi:
            return red >= 146 && red - green >= 63 && blue >= 49 && green - blue < 30;
        case Rule::paleSushi:
            // Even pure white passes these colour limits, so the position near portions already
            // found has to narrow the match.
            return red >= 204 && green >= 161 && blue >= 134 && green - blue <= 51 &&
                   paleReach.contains(geo::Point{double(c), double(r)});
    }
    return false;
}

// One pass over a fresh marking: portions are grown around the densest windows until the
// fill falls to the theme's threshold or twelve are known. False when a quarter of the grid
// is marked, which ends the detection.
class Pass {
public:
    Pass(const SceneSurvey& survey, const Theme& theme, bool grill, double f)
        : survey_(survey), theme_(theme), grill_(grill), f_(f) {}

    bool run(Rule rule, std::vector<Candidate>& candidates, geo::Rect& united) {
        // Negative insets grow the rectangle by 14 columns and 5 rows. It is fixed before the
        // search, so portions found in this pass do not widen it.
        const geo::Rect paleReach = united.insetBy(-14, -5);
        int count = 0;
        // The same Pass may run twice, so marks left by the first rule must go.
        marked_.fill(false);
        for (int r = firstRow; r <= lastRow; ++r) {
            for (int c = firstColumn; c <= lastColumn; ++c) {
                if (marks(rule, survey_, c, r, paleReach)) {
                    marked_[r * N + c] = true;
                    ++count;
                }
            }
        }
        // This comes before the search, so a second pass can end the detection even when twelve
        // portions are already known.
        if (count >= tooManyMarks) return false;

        while (candidates.size() < 12) {
            const auto seed = bestWindow(candidates);
            if (!seed) break;
            const Candidate found = measure(seed->first, seed->second);
            candidates.push_back(found);
            // Adds one cell around the centre, not the portion's extent: centres at columns 40 and
            // 60 give a width of 21.
            united = united.unionWith({{found.x - 0.5, found.z - 0.5}, {1, 1}});
            for (int r = firstRow; r <= lastRow; ++r) {
                for (int c = firstColumn; c <= lastColumn; ++c) {
                    if (near(found, c, r)) marked_[r * N + c] = false;
                }
            }
        }
        return true;
    }

private:
    const SceneSurvey& survey_;
    const Theme& theme_;
    bool grill_;
    double f_;
    std::array<bool, SceneSurvey::cellCount> marked_{};
    // Marked cells above and left of each grid corner, for window counts in constant time.
    std::array<int, (N + 1) * (N + 1)> sums_{};

    // Within a portion's own window reach, where no other window may start.
    bool near(const Candidate& k, int c, int r) const {
        // For sushi this means less than 10 columns and less than 5 rows from the measured centre,
        // which may differ from the seed.
        return std::abs(k.x - c) < 2 * theme_.w && std::abs(k.z - r) < 2 * theme_.r + 1;
    }

    // Counts marks with both ends included, from four corner sums. Nothing is clipped here, so
    // callers must pass bounds inside the grid.
    int windowCount(int c0, int c1, int r0, int r1) const {
        constexpr int M = N + 1;
        return sums_[(r1 + 1) * M + c1 + 1] - sums_[r0 * M + c1 + 1] - sums_[(r1 + 1) * M + c0] +
               sums_[r0 * M + c0];
    }

    // The seed of the fullest window (the first in index order among equals) when its fill
    // beats the theme's threshold.
    std::optional<std::pair<int, int>> bestWindow(const std::vector<Candidate>& candidates) {
        constexpr int M = N + 1;
        // Rebuilt for each search because run() clears marks after every portion. Row 0 and column
        // 0 of the sums stay zero.
        for (int r = 0; r < N; ++r) {
            for (int c = 0; c < N; ++c) {
                sums_[(r + 1) * M + c + 1] = sums_[r * M + c + 1] + sums_[(r + 1) * M + c] -
                                             sums_[r * M + c] + int(marked_[r * N + c]);
            }
        }
        std::optional<std::pair<int, int>> best;
        int most = 0;
        for (int r = firstRow; r <= lastRow; ++r) {
            for (int c = firstColumn; c <= lastColumn; ++c) {
                if (!marked_[r * N + c]) continue;
                // Later grill portions must start within 20 columns and 5 rows of the first one,
                // which had the fullest window.
                if (grill_ && !candidates.empty() &&
                    (std::abs(candidates[0].x - c) > 20 || std::abs(candidates[0].z - r) > 5))
                    continue;
                // Marks near this pass's own portions are already cleared; this test is for those
                // of an earlier pass, whose cells may be marked again.
                if (std::any_of(candidates.begin(), candidates.end(),
                                [&](const Candidate& k) { return near(k, c, r); }))
                    continue;
                // Columns are clipped because column 4 less roe's 8 is negative; rows need no
                // clipping at the top, as the lowest is 24 − 7 = 17.
                const int n = windowCount(std::max(0, c - theme_.w), std::min(N - 1, c + theme_.w),
                                          r - theme_.r, r + theme_.r);
                if (n > most) {
                    most = n;
                    best = {c, r};
                }
            }
        }
        // A window clipped at the grid's edge still counts against the full window.
        if (!best || !(double(most) / theme_.windowCells > theme_.fill)) return std::nullopt;
        return best;
    }

    // Takes centre, colour and shape from the marked cells of the seed's window. The seed must
    // itself be marked, which keeps n above zero.
    Candidate measure(int seedC, int seedR) const {
        struct Cell {
            int c, r;
        };
        std::vector<Cell> cells;
        cells.reserve(theme_.windowCells);
        long sumC = 0, sumR = 0;
        std::array<long, 3> sum{};
        for (int r = seedR - theme_.r; r <= seedR + theme_.r; ++r) {
            for (int c = std::max(0, seedC - theme_.w); c <= std::min(N - 1, seedC + theme_.w);
                 ++c) {
                if (!marked_[r * N + c]) continue;
                cells.push_back({c, r});
                sumC += c;
                sumR += r;
                const auto [red, green, blue] = survey_(c, r);
                sum[0] += red;
                sum[1] += green;
                sum[2] += blue;
            }
        }
        const auto n = long(cells.size());
        const double mx = double(sumC) / double(n), my = double(sumR) / double(n);
        // Whole-number means packed as 0xRRGGBB: 200, 120 and 100 give 0xC87864.
        const std::int64_t color = (sum[0] / n) << 16 | (sum[1] / n) << 8 | (sum[2] / n);

        double sxx = 0, sxy = 0, syy = 0;
        for (const Cell& cell : cells) {
            // Rows are stretched to column units first, or the angle and length would be skewed.
            const double dx = cell.c - mx, dy = (cell.r - my) * f_;
            sxx += dx * dx;
            sxy += dx * dy;
            syy += dy * dy;
        }
        // (t + h) / 2 is the scatter along the long axis, and h is zero for a clump with no
        // direction.
        const double t = sxx + syy, h = std::hypot(sxx - syy, 2 * sxy);
        // A nearly round clump keeps yaw 0. The minus sign is there because z grows towards the
        // viewer while a positive yaw turns the long axis away.
        const double yaw = h > 0.12 * t ? 0.5 * std::atan2(-2 * sxy, sxx - syy) : 0;
        // An even bar of length L has variance L² / 12, hence the 6 with t + h. Eleven cells in
        // one row give √120 ≈ 10.95, times 1.25 ≈ 13.7 for sushi; the floor there is 8.75.
        const double length =
            std::max(std::sqrt((t + h) * 6 / double(n)) * theme_.lengthScale, 1.75 * theme_.w);
        return {mx, my, length, color, yaw};
    }
};

const Theme* themeOf(const SceneSurvey& survey) {
    if (!survey.kind) return nullptr;
    switch (*survey.kind) {
        case charm::Kind::sushi:
            return &sushiTheme;
        case charm::Kind::grill:
            return &grillTheme;
        case charm::Kind::roe:
            return score(survey.scores, labels::salmon) > 0.15f ? &roeTheme : nullptr;
        default:
            return nullptr;
    }
}

// How far a portion of length `length` turned by `yaw` reaches in the direction `angle`.
double reach(double length, double yaw, double angle) {
    // The angles are added because yaw runs opposite to an angle measured with z downwards. Length
    // 10 reaches 5.9 along its axis and 3.3 across it.
    return length * std::hypot(0.59 * std::cos(yaw + angle), 0.33 * std::sin(yaw + angle));
}

}  // namespace

std::optional<MealFit> MealFit::detect(const SceneSurvey& survey) {
    const Theme* theme = themeOf(survey);
    if (!theme) return std::nullopt;
    const bool grill = theme == &grillTheme;
    // For sushi a row counts as 1.24 columns at aspect ratio 1 and as 0.62 at 2 or more.
    const double f = theme->depthStretch / geo::clampSafe(survey.aspectRatio, 0.4, 2.0);

    std::vector<Candidate> candidates;
    geo::Rect united = geo::Rect::null();
    Pass pass(survey, *theme, grill, f);
    if (!pass.run(theme->firstPass, candidates, united)) return std::nullopt;
    // The pale rule searches around what the first pass found. With fewer than two portions it is
    // skipped and the count below rejects the survey.
    if (theme == &sushiTheme && candidates.size() >= 2 &&
        !pass.run(Rule::paleSushi, candidates, united))
        return std::nullopt;
    if (candidates.size() < theme->leastPortions) return std::nullopt;

    const double spread = std::max(united.width(), united.height() * f);
    // Centres must spread over more than 10 columns for sushi, which also keeps the divisor span
    // above zero.
    if (spread <= 2 * theme->w) return std::nullopt;
    double span = spread;
    // Including the longest portion keeps every width at 1 or less.
    for (const Candidate& k : candidates) span = std::max(span, k.length);
    const double midX = united.midX(), midY = united.midY();

    std::vector<Portion> portions;
    portions.reserve(candidates.size());
    for (const Candidate& a : candidates) {
        // Neighbours shorten a portion so that the two outlines, ellipses of the unshrunk
        // lengths, just meet between their centres.
        double fitted = a.length;
        for (const Candidate& b : candidates) {
            // Its distance to itself is zero and would shrink it to nothing.
            if (b == a) continue;
            const double dx = b.x - a.x, dy = (b.z - a.z) * f;
            const double angle = std::atan2(dy, dx);
            // Two level portions of length 10 with centres 10 columns apart reach 11.8 together,
            // so each is cut to 10 · 10 / 11.8 ≈ 8.5. Using the unshrunk lengths makes the order
            // of portions irrelevant.
            fitted = std::min(fitted,
                              std::hypot(dx, dy) * a.length /
                                  (reach(a.length, a.yaw, angle) + reach(b.length, b.yaw, angle)));
        }
        // The floor of 0.08 is the least width valid() accepts, so a crowded portion does not void
        // the record.
        portions.push_back({.x = (a.x - midX) / span,
                            .z = (a.z - midY) * f / span,
                            .width = std::max(fitted / span, 0.08),
                            .color = a.color,
                            .yaw = a.yaw});
    }
    // united holds centres alone, so it is grown to take in the food around them: 10 columns and 4
    // rows on each side for sushi.
    MealFit fit(food::clippedToUnit(united.insetBy(-2 * theme->w, -(theme->r + 2))), grill,
                std::move(portions));
    if (!fit.valid()) return std::nullopt;
    return fit;
}

}  // namespace qv
