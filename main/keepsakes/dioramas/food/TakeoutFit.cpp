/*
 * Turns a photo survey into a record of two foods lying side by side, and moves that record to and
 * from JSON. Detection runs in one direction: label scores choose a kind, that kind's finder picks
 * two colour patches, and measure turns them into bounds, split and accent. A finder that fails
 * yields an empty pair, which measure passes on as no result. Detected records have passed
 * valid(), while constructed or decoded ones have not been tested.
 */
#include "main/keepsakes/dioramas/food/TakeoutFit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "main/core/LabelScores.h"
#include "main/core/Labels.h"
#include "main/keepsakes/dioramas/FitRanges.h"
#include "main/keepsakes/dioramas/food/SurveyBounds.h"

namespace qv {

TakeoutFit::TakeoutFit(Kind kind, geo::Rect bounds, double split, std::int64_t accent)
    : kind_(kind), bounds_(bounds), split_(split), accent_(accent) {}

std::string TakeoutFit::title() const {
    switch (kind_) {
        case Kind::coffee:
            return "Coffee for two";
        case Kind::roe:
            return "Salmon roe and uni";
        case Kind::fries:
            return "Fries and croquette";
    }
    // Reached only if kind_ holds a value outside the enumerators.
    return "";
}

// The split limits mean neither half may be more than three times as wide as the other: widths 10
// and 30 give 0.25, which still passes.
bool TakeoutFit::valid() const {
    return fits::isUnitRegion(bounds_) && fits::within(split_, 0.25, 0.75) &&
           fits::isColor(accent_);
}

void TakeoutFit::encode(json::ObjectWriter& out) const {
    out.field("kind", kind_);
    out.field("bounds", bounds_);
    out.field("split", split_);
    out.field("accent", accent_);
}

TakeoutFit TakeoutFit::decode(const json::ObjectReader& in) {
    const auto kind = in.field<Kind>("kind");
    const auto bounds = in.field<geo::Rect>("bounds");
    const auto split = in.field<double>("split");
    const auto accent = in.field<std::int64_t>("accent");
    return {kind, bounds, split, accent};
}

// --- Detection ---

namespace {

using Patch = SceneSurvey::Patch;
using Patches = std::vector<Patch>;

bool cup(int r, int g, int b) {
    return b > r + 10 && b > g + 5 && r <= 59 && b < 115;
}
bool roe(int r, int g, int b) {
    return r >= 206 && g >= 42 && r - g >= 87 && b < 48;
}
// Overlaps with roe where red leads green by 87 to 91: (206, 118, 30) passes both tests.
bool uni(int r, int g, int b) {
    return r >= 176 && g >= 106 && g - b >= 81 && r - g < 92;
}
bool fries(int r, int g, int b) {
    return r >= 136 && r - g >= 56 && g - b >= 32 && b < 70;
}
// Green sits closer to blue here than in fries: (160, 60, 40) passes only this test, (160, 80, 40)
// only fries.
bool check(int r, int g, int b) {
    return r >= 151 && r - g >= 71 && g - b < 35 && b < 92;
}

// The patches a half may be: at least 24 cells, the box's vertical centre strictly inside
// rows 12…84, largest first.
Patches patches(const SceneSurvey& survey, const SceneSurvey::CellTest& test) {
    Patches kept;
    // Filtering keeps the survey's order, and the finders rely on it when they take [0] and [1] as
    // the largest patches.
    for (const Patch& p : survey.patches(test)) {
        if (p.count >= 24 && p.box.midY() > 12 && p.box.midY() < 84) kept.push_back(p);
    }
    return kept;
}

// The two halves of a pair and how far its box reaches beyond them, in cells.
struct Pair {
    Patch first, second;
    double grow;
};

std::optional<Pair> coffee(const SceneSurvey& s) {
    Patches cups;
    for (const Patch& p : patches(s, cup)) {
        // The grid is square whatever the photo's shape, so the width is scaled by the aspect
        // ratio first: 20 by 30 cells at 1.5 gives a ratio of 1.
        const double ratio = p.box.height() / (p.box.width() * s.aspectRatio);
        if (ratio >= 0.55 && ratio <= 1.6) cups.push_back(p);
    }
    if (cups.size() < 2) return std::nullopt;
    const geo::Rect &a = cups[0].box, &b = cups[1].box;
    const double tall = std::max(a.height(), b.height());
    if (!(std::abs(a.midY() - b.midY()) < 0.6 * tall)) return std::nullopt;
    // Centre distance in widths of the larger patch; at width 20 the centres must be 34 to 80
    // cells apart.
    const double apart = std::abs(a.midX() - b.midX()) / a.width();
    if (!(apart >= 1.7 && apart <= 4)) return std::nullopt;
    // The margin is the taller patch's height, far wider than the 2 cells the other kinds use.
    return Pair{cups[0], cups[1], tall};
}

// The uni is the first half, the roe the second.
std::optional<Pair> roeAndUni(const SceneSurvey& s) {
    const Patches roes = patches(s, roe);
    if (roes.empty()) return std::nullopt;
    const Patches unis = patches(s, uni);
    if (unis.empty()) return std::nullopt;
    if (!(std::min(unis[0].count, roes[0].count) > 60)) return std::nullopt;
    return Pair{unis[0], roes[0], 2};
}

// The fries are confirmed by a deeper red near the first half.
std::optional<Pair> friesAndCroquette(const SceneSurvey& s) {
    const Patches halves = patches(s, fries);
    // Since patches come largest first, testing the second covers both halves.
    if (halves.size() < 2 || !(halves[1].count > 100)) return std::nullopt;
    const Patches checks = patches(s, check);
    if (checks.empty()) return std::nullopt;
    const geo::Point centre{checks[0].box.midX(), checks[0].box.midY()};
    // The negative inset grows the box by 8 cells on each side, and only the largest check patch
    // is tried.
    if (!halves[0].box.insetBy(-8, -8).contains(centre)) return std::nullopt;
    return Pair{halves[0], halves[1], 2};
}

std::optional<TakeoutFit> measure(TakeoutFit::Kind kind, const std::optional<Pair>& pair) {
    if (!pair) return std::nullopt;
    const geo::Rect &a = pair->first.box, &b = pair->second.box;
    // Widths 20 and 30 with centres 25 apart give 0.5, where the boxes just touch; smaller values
    // mean they overlap horizontally.
    const double apart = std::abs(a.midX() - b.midX()) / (a.width() + b.width());
    if (!(apart >= 0.2 && apart <= 2)) return std::nullopt;
    if (!(std::abs(a.midY() - b.midY()) <= std::max(a.height(), b.height()))) return std::nullopt;
    // Growing comes before clipping to the grid, so a pair near the photo's edge still gets bounds
    // inside the unit square.
    const geo::Rect box = a.unionWith(b).insetBy(-pair->grow, -pair->grow);
    // Scaled by 1/96 into the unit square.
    TakeoutFit fit(kind, fits::unitFromCells(box.intersection(food::surveyGrid)),
                   a.width() / (a.width() + b.width()), pair->second.color());
    // Rejects lopsided pairs, among others: widths 10 and 40 give a split of 0.2.
    if (!fit.valid()) return std::nullopt;
    return fit;
}

}  // namespace

std::optional<TakeoutFit> TakeoutFit::detect(const SceneSurvey& survey) {
    auto above = [&](std::string_view label, float threshold) {
        return score(survey.scores, label) > threshold;
    };
    // The first pair the scores name is the only one tried.
    if (above(labels::coffee, 0.3f) && above(labels::cup, 0.6f))
        return measure(Kind::coffee, coffee(survey));
    if (above(labels::roe, 0.5f) && above(labels::food, 0.5f))
        return measure(Kind::roe, roeAndUni(survey));
    if (above(labels::fries, 0.65f) && above(labels::container, 0.5f))
        return measure(Kind::fries, friesAndCroquette(survey));
    return std::nullopt;
}

}  // namespace qv
