/*
 * Turns a photo's survey into a measured record of a food scene, and checks, encodes and decodes
 * that record. detect() lets the label scores pick the scene to look for, then the matching
 * function tests colour patches or, for buns, single cells, and yields nothing unless its tests
 * hold. The four patch readings return a region in survey cells and an accent, which finish()
 * turns into a record in the unit square; the bun scan builds its record itself. The helpers keep
 * no state and hand their results back by value.
 */
#include "main/keepsakes/dioramas/food/PlatterFit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "main/core/LabelScores.h"
#include "main/core/Labels.h"
#include "main/cutout/SubjectLifter.h"
#include "main/keepsakes/dioramas/FitRanges.h"
#include "main/keepsakes/dioramas/food/SurveyBounds.h"
#include "platform/geometry/Numeric.h"

namespace qv {

PlatterFit::PlatterFit(Kind kind, geo::Rect bounds, std::int64_t accent, double depth,
                       std::optional<std::vector<std::int64_t>> bunColors)
    : kind_(kind),
      bounds_(bounds),
      accent_(accent),
      depth_(depth),
      bunColors_(std::move(bunColors)) {}

std::string PlatterFit::title() const {
    switch (kind_) {
        case Kind::pastry:
            return "Sugar-dusted pastry";
        case Kind::tasting:
            return "Tasting plate";
        case Kind::takoyaki:
            return "Takoyaki";
        case Kind::bowls:
            return "Noodle sets for two";
        case Kind::buns:
            return "Pan-fried buns";
    }
    return "";
}

// Bun colours must be present exactly when the kind is buns, so even an empty list on a pastry
// fails. The presence test has to come first because the later ones dereference the optional.
// model() relies on this check before it reads the colours.
bool PlatterFit::valid() const {
    if (kind_ == Kind::buns) {
        if (!bunColors_ || bunColors_->size() != 6) return false;
        if (!std::all_of(bunColors_->begin(), bunColors_->end(), fits::isColor)) return false;
    } else if (bunColors_) {
        return false;
    }
    return fits::isUnitRegion(bounds_) && fits::isColor(accent_) && fits::within(depth_, 0.5, 1);
}

void PlatterFit::encode(json::ObjectWriter& out) const {
    out.field("kind", kind_);
    out.field("bounds", bounds_);
    out.field("accent", accent_);
    out.field("depth", depth_);
    out.optionalField("bunColors", bunColors_);
}

PlatterFit PlatterFit::decode(const json::ObjectReader& in) {
    const auto kind = in.field<Kind>("kind");
    const auto bounds = in.field<geo::Rect>("bounds");
    const auto accent = in.field<std::int64_t>("accent");
    const auto depth = in.field<double>("depth");
    auto bunColors = in.optionalField<std::vector<std::int64_t>>("bunColors");
    return {kind, bounds, accent, depth, std::move(bunColors)};
}

// --- Detection ---

namespace {

constexpr int N = SceneSurvey::side;
using Patches = std::vector<SceneSurvey::Patch>;

bool pale(int r, int g, int b) {
    return r >= 201 && g >= 171 && g - b > 20 && r - g < 55;
}
// The colour tests are independent, so one cell can pass several: (230, 190, 120) is both pale and
// golden, and sugar and crust patches may therefore overlap.
bool golden(int r, int g, int b) {
    return r >= 171 && g >= 106 && g - b >= 56 && r - g >= 26;
}
bool blue(int r, int g, int b) {
    return b >= 101 && b - r > 40 && b - g > 30;
}
bool dark(int r, int g, int b) {
    return r < 140 && g < 125 && b < 120 && r - b < 45;
}
// Red is judged by proportion, so the test scales with brightness: (120, 50, 40) passes, while
// (120, 60, 40) fails because red is not more than twice green.
bool red(int r, int g, int b) {
    return r >= 116 && r > 2 * g && r > 2 * b;
}
bool green(int r, int g, int b) {
    return g >= 71 && r - g < 7 && g - b > 32;
}
// Some bright pan cells pass as well, (230, 200, 150) for one, which is why bunSpot also demands
// contrast with the surround.
bool bunCell(int r, int g, int b) {
    return r >= 101 && g >= 91 && g - b >= 41 && r - g <= 95;
}

// The measured region in cells and its accent colour.
struct Measure {
    geo::Rect region;
    std::int64_t accent;
};

// Height over width in photo pixels.
double ratio(const geo::Rect& box, double aspect) {
    // The survey has as many cells across as down, so the photo's aspect has to be put back into
    // the width. A box 40 wide and 30 high at aspect 1.5 gives 30 / 60 = 0.5, whether it is
    // measured in cells or in unit coordinates.
    return box.height() / (box.width() * aspect);
}

// The pan of the buns: bright cells the analysis has not excluded.
bool bright(const SceneSurvey& s, int c, int r) {
    if (s.excluded[r * N + c]) return false;
    const auto [red, green, blue] = s(c, r);
    // The differences cap how warm a bright cell may be: (230, 200, 150) passes with 80 and 30,
    // while (230, 190, 120) fails with red 110 above blue.
    return red >= 181 && green >= 156 && blue >= 99 && red - blue <= 101 && red - green <= 53;
}

// One bun sampled inside an ellipse against its surround, or nothing when too much of either
// is excluded, too few inner cells look like a bun or the bun doesn't stand out.
std::optional<std::int64_t> bunSpot(const SceneSurvey& s, double cx, double cy, double rx,
                                    double ry) {
    int inner = 0, excludedInner = 0, surround = 0, excludedSurround = 0, buns = 0;
    std::array<int, 3> in{}, out{};
    // No index is checked here. bunCandidate's spots span 0.05 to 0.95 of the pan's width and 0.1
    // to 0.9 of its height, and the pan itself lies within the grid.
    for (int j = int(std::trunc(cy - ry)); j <= int(std::trunc(cy + ry)); ++j) {
        for (int i = int(std::trunc(cx - rx)); i <= int(std::trunc(cx + rx)); ++i) {
            const double d = std::hypot((i - cx) / rx, (j - cy) / ry);
            const bool excluded = s.excluded[j * N + i];
            const auto [r, g, b] = s(i, j);
            // Cells from 0.75 to 1.05 of the ellipse's radius count for neither side, so a blurred
            // or slightly misplaced edge doesn't mix bun and pan colours.
            if (d < 0.75) {
                if (excluded) {
                    ++excludedInner;
                    continue;
                }
                ++inner;
                in[0] += r;
                in[1] += g;
                in[2] += b;
                if (bunCell(r, g, b)) ++buns;
            } else if (d > 1.05) {
                if (excluded) {
                    ++excludedSurround;
                    continue;
                }
                ++surround;
                out[0] += r;
                out[1] += g;
                out[2] += b;
            }
        }
    }
    // The first two tests also reject zero counts, since 0 >= 0, and so guard the divisions below.
    // More than two thirds of the inner cells must look like bun: of 30, 20 are too few and 21
    // enough.
    if (excludedInner >= inner || excludedSurround >= surround || 3 * buns <= 2 * inner)
        return std::nullopt;
    int contrast = 0;
    for (int k = 0; k < 3; ++k) {
        in[k] /= inner;
        contrast += std::abs(in[k] - out[k] / surround);
    }
    if (contrast <= 36) return std::nullopt;
    // The averages are packed as 0xRRGGBB, so 200, 150 and 90 become 0xC8965A.
    return std::int64_t(in[0]) << 16 | in[1] << 8 | in[2];
}

// A pan whose bright run starts at (x0, y) and ends before x1, with six buns on it.
std::optional<PlatterFit> bunCandidate(const SceneSurvey& s, int x0, int x1, int y) {
    const int length = x1 - x0;
    const double a = s.aspectRatio;
    // In double until it is known to be a sound height, so no aspect can overflow it.
    const double height = std::min(double(N - y), std::trunc(0.75 * a * length));
    // Written as a negation so that a NaN aspect fails too. At aspect 1 a run of 40 cells asks for
    // 30 rows; near the bottom of the grid fewer remain, and the pan is dropped unless they number
    // at least 24 and exceed half the width.
    if (!(height >= 24 && height > 0.5 * a * length)) return std::nullopt;
    const int h = int(height);

    // The pan's left and right edges must be bright on most of its rows.
    const int e = length / 8;
    auto rowsWithBright = [&](int c0, int c1) {
        int rows = 0;
        for (int j = y; j < y + h; ++j) {
            for (int c = c0; c < c1; ++c) {
                if (bright(s, c, j)) {
                    ++rows;
                    break;
                }
            }
        }
        return rows;
    };
    // With 30 rows, at least 21 must have a bright cell near each edge. The window reaches an
    // eighth of the length to either side, which leaves room for a slanting edge.
    const int need = 2 * h / 3;
    if (rowsWithBright(std::max(x0 - e, 0), std::min(x0 + e, N)) <= need ||
        rowsWithBright(std::max(x1 - e, 0), std::min(x1 + e, N)) <= need)
        return std::nullopt;

    // Top left, middle, right, then the bottom row of three.
    std::vector<std::int64_t> colors;
    // For a pan 40 by 30 cells the centres lie 8, 20 and 32 cells from the left and 9 and 21 from
    // the top, each with radii of 6. One failed spot rejects the whole pan.
    for (int k = 0; k < 6; ++k) {
        const double cx = x0 + (0.2 + 0.3 * (k % 3)) * length;
        const double cy = y + (k < 3 ? 0.3 : 0.7) * h;
        const auto color = bunSpot(s, cx, cy, 0.15 * length, 0.2 * h);
        if (!color) return std::nullopt;
        colors.push_back(*color);
    }
    // Copied out first, because the list is moved into the record in the same call that takes the
    // accent.
    const std::int64_t accent = colors[0];
    return PlatterFit(PlatterFit::Kind::buns,
                      {{x0 / double(N), y / double(N)}, {length / double(N), h / double(N)}},
                      accent, h / (a * length), std::move(colors));
}

std::optional<PlatterFit> bunScan(const SceneSurvey& s) {
    // Rows are tried from the top and the first pan that passes wins. A run that fails doesn't end
    // the search, so the same pan can still be found from a lower row.
    for (int y = 0; y < 72; ++y) {
        int x = 0;
        while (x < N) {
            if (!bright(s, x, y)) {
                ++x;
                continue;
            }
            const int x0 = x;
            while (x < N && bright(s, x, y)) ++x;
            const int x1 = x;
            // The cell at x1 is already known not to be bright, or lies past the edge, so it can
            // be skipped.
            x = x1 + 1;
            if (x1 - x0 < 30 || x1 - x0 > 89) continue;
            if (auto fit = bunCandidate(s, x0, x1, y)) return fit;
        }
    }
    return std::nullopt;
}

// Sugar over a golden crust on a blue plate.
std::optional<Measure> pastry(const SceneSurvey& s) {
    const Patches sugars = s.patches(pale);
    if (sugars.empty()) return std::nullopt;
    const auto& sugar = sugars[0];
    const double r = ratio(sugar.box, s.aspectRatio);
    if (sugar.count < 191 || !(r >= 0.45 && r <= 1.4)) return std::nullopt;

    const Patches crusts = s.patches(golden);
    if (crusts.empty()) return std::nullopt;
    const auto& crust = crusts[0];
    // Rows count downwards, so the crust's middle must lie lower in the photo than the sugar's,
    // and their boxes must meet.
    if (crust.count < 56 || !crust.box.intersects(sugar.box) ||
        !(crust.box.midY() > sugar.box.midY()))
        return std::nullopt;

    // The negative inset grows the box by 8 cells on each side, so the plate need only come close
    // to the sugar.
    const geo::Rect near = sugar.box.insetBy(-8, -8);
    const Patches plates = s.patches(blue);
    if (std::none_of(plates.begin(), plates.end(),
                     [&](const auto& p) { return p.count >= 51 && p.box.intersects(near); }))
        return std::nullopt;
    return Measure{sugar.box.unionWith(crust.box), crust.color()};
}

// A red item and a pale one apart on a dark board.
std::optional<Measure> tasting(const SceneSurvey& s) {
    const Patches boards = s.patches(dark);
    const auto board = std::find_if(boards.begin(), boards.end(), [&](const auto& p) {
        const double r = ratio(p.box, s.aspectRatio);
        return p.count >= 301 && r >= 0.25 && r <= 0.8;
    });
    if (board == boards.end()) return std::nullopt;

    const Patches reds = s.patches(red);
    const auto first = std::find_if(reds.begin(), reds.end(), [&](const auto& p) {
        return p.count >= 33 && board->box.contains(p.box);
    });
    if (first == reds.end()) return std::nullopt;

    const Patches pales = s.patches(pale);
    if (std::none_of(pales.begin(), pales.end(), [&](const auto& p) {
            // The pale item must be more than a fifth of the board's width to the side of the red
            // one: over 10 cells on a board of 50.
            return p.count >= 11 && board->box.contains(p.box) &&
                   std::abs(p.box.midX() - first->box.midX()) > 0.2 * board->box.width();
        }))
        return std::nullopt;
    return Measure{board->box, first->color()};
}

// Pale balls around a green topping.
std::optional<Measure> takoyaki(const SceneSurvey& s) {
    const Patches toppings = s.patches(green);
    if (toppings.empty() || toppings[0].count < 25) return std::nullopt;
    const auto& topping = toppings[0];
    // The search area stays fixed around the topping. A ball found widens the region but not the
    // reach for further balls.
    const geo::Rect near = topping.box.insetBy(-16, -10);
    geo::Rect region = topping.box;
    int balls = 0;
    for (const auto& p : s.patches(pale)) {
        if (p.count >= 41 && p.box.intersects(near)) {
            region = region.unionWith(p.box);
            ++balls;
        }
    }
    if (balls < 2) return std::nullopt;
    return Measure{region.insetBy(-9, -4), topping.color()};
}

// Two blue bowls set apart diagonally, with red contents.
std::optional<Measure> bowls(const SceneSurvey& s) {
    Patches found;
    for (const auto& p : s.patches(blue)) {
        // Only the first two patches that are large enough are compared; a later one is not tried
        // if these lie too close together.
        if (p.count >= 37) found.push_back(p);
        if (found.size() == 2) break;
    }
    if (found.size() < 2) return std::nullopt;
    const geo::Rect &a = found[0].box, &b = found[1].box;
    if (!(std::abs(a.midX() - b.midX()) > 28 && std::abs(a.midY() - b.midY()) > 15))
        return std::nullopt;
    const Patches reds = s.patches(red);
    if (reds.empty() || reds[0].count < 86) return std::nullopt;
    return Measure{a.unionWith(b).unionWith(reds[0].box).insetBy(-8, -3), reds[0].color()};
}

std::optional<PlatterFit> finish(PlatterFit::Kind kind, const std::optional<Measure>& measure,
                                 double aspect) {
    if (!measure) return std::nullopt;
    // Clipping comes before the ratio, so that depth describes the bounds actually stored. A ratio
    // of 0.3 is raised to 0.5, the least that valid() accepts.
    const geo::Rect bounds = food::clippedToUnit(measure->region);
    return PlatterFit(kind, bounds, measure->accent,
                      geo::clampSafe(ratio(bounds, aspect), 0.5, 1.0));
}

}  // namespace

std::optional<PlatterFit> PlatterFit::detect(const SceneSurvey& survey) {
    const LabelScores& scores = survey.scores;
    if (scores.empty()) return std::nullopt;
    auto above = [&](std::string_view label, float threshold) {
        return score(scores, label) > threshold;
    };
    const float people = std::max(score(scores, labels::people), score(scores, labels::hand));
    // Buns go first because a failed scan falls through. With food at 0.4 and bread at 0.1, a
    // photo without a pan still reaches the pastry reading.
    if (above(labels::food, 0.35f) && !SubjectLifter::indicatesWildlife(scores) && people < 0.5f) {
        if (auto buns = bunScan(survey)) return buns;
    }
    // Each of these readings is final: a failed measurement tries no later scene.
    if (above(labels::bread, 0.07f) && above(labels::food, 0.07f))
        return finish(Kind::pastry, pastry(survey), survey.aspectRatio);
    if (above(labels::cheese, 0.07f) && above(labels::plate, 0.12f))
        return finish(Kind::tasting, tasting(survey), survey.aspectRatio);
    if (above(labels::carton, 0.2f) && above(labels::vegetable, 0.2f) && above(labels::food, 0.2f))
        return finish(Kind::takoyaki, takoyaki(survey), survey.aspectRatio);
    if (above(labels::bowl, 0.6f) && above(labels::soup, 0.4f))
        return finish(Kind::bowls, bowls(survey), survey.aspectRatio);
    return std::nullopt;
}

}  // namespace qv
