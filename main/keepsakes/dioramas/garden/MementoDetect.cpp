// Reading a souvenir photo's survey: the labels pick one kind, colour patches of the 96 x 96 grid
// place it and give its accent.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "main/core/Labels.h"
#include "main/keepsakes/dioramas/FitRanges.h"
#include "main/keepsakes/dioramas/garden/MementoFit.h"
#include "main/survey/SceneSurvey.h"

namespace qv {
namespace {

using Kind = MementoFit::Kind;
using Patch = SceneSurvey::Patch;
using Color = SceneSurvey::Color;
constexpr int N = SceneSurvey::side;

bool above(const SceneSurvey& s, std::string_view label, float threshold) {
    return score(s.scores, label) > threshold;
}

int spreadOf(int r, int g, int b) {
    return std::max({r, g, b}) - std::min({r, g, b});
}

// A box's height over its width in photo pixels.
double aspectOf(const SceneSurvey& s, const geo::Rect& box) {
    // Cells are as wide and high as the photo's sides allow, so the ratio must be undone: 20 x 30
    // cells in a photo of ratio 1.5 give 30 / (20 * 1.5) = 1.
    return box.height() / (box.width() * s.aspectRatio);
}

// The largest patch that passes `test`, if any cell does.
std::optional<Patch> largest(const SceneSurvey& s, const SceneSurvey::CellTest& test) {
    auto patches = s.patches(test);
    if (patches.empty()) return std::nullopt;
    // Relies on patches() listing the largest patch first.
    return patches.front();
}

// Cells of columns [x0, x1] and rows [y0, y1] (clamped to the grid) that pass `test`.
template <class Test>
int countCells(const SceneSurvey& s, int x0, int x1, int y0, int y1, Test test) {
    // Both ends are inclusive; a rectangle wholly off the grid counts 0.
    int count = 0;
    for (int y = std::max(y0, 0); y <= std::min(y1, N - 1); ++y)
        for (int x = std::max(x0, 0); x <= std::min(x1, N - 1); ++x) count += test(s(x, y)) ? 1 : 0;
    return count;
}

bool darkAt(Color c, int level) {
    return std::max({c.red, c.green, c.blue}) <= level;
}

// The record of `kind` over the cell rectangle clipped to the grid, if its ranges hold.
std::optional<MementoFit> fit(const SceneSurvey& s, Kind kind, const geo::Rect& cells,
                              std::int64_t accent) {
    // Clipping comes first, so a box that runs off the grid is judged by the part left inside, and
    // its aspect is taken from that part.
    const geo::Rect bounds = fits::unitFromCells(cells.intersection({{0, 0}, {N, N}}));
    // Written as a negated test so that a NaN size is turned away along with an empty one, before
    // the division below.
    if (!(bounds.width() > 0 && bounds.height() > 0)) return std::nullopt;
    const double aspect = bounds.height() / (s.aspectRatio * bounds.width());
    if (!fits::isColor(accent) || !geo::Rect{{0, 0}, {1, 1}}.contains(bounds) ||
        !fits::within(aspect, 0.5, 3))
        return std::nullopt;
    return MementoFit(kind, bounds, aspect, accent);
}

// A ticket or a menu: one large, compact patch of pale paper.
std::optional<MementoFit> paper(const SceneSurvey& s) {
    const auto p = largest(s, [](int r, int g, int b) {
        return std::min({r, g, b}) >= 151 && spreadOf(r, g, b) < 35;
    });
    // The patch must fill over half of its box, which drops ragged or ring-shaped pale areas; 451
    // cells are about a twentieth of the grid.
    if (!p || p->count < 451 || !(double(p->count) > 0.5 * p->box.width() * p->box.height()))
        return std::nullopt;
    const double asp = aspectOf(s, p->box);
    // The shape chooses between the two kinds, whichever label pair led here; an aspect from 1.4
    // to 1.45 is neither.
    if (asp > 1.45 && above(s, labels::ticket, 0.08f)) return fit(s, Kind::tag, p->box, p->color());
    if (asp < 1.4 && above(s, labels::tableware, 0.4f))
        return fit(s, Kind::menu, p->box, p->color());
    return std::nullopt;
}

// A pink head on a yellow body below it.
std::optional<MementoFit> plush(const SceneSurvey& s) {
    const auto p = largest(s, [](int r, int g, int b) {
        return r >= 158 && g >= 101 && b > g + 6 && r - g >= 19 && std::abs(r - b) <= 49;
    });
    const auto q = largest(
        s, [](int r, int g, int b) { return r >= 167 && g >= 140 && r - g < 50 && g - b >= 41; });
    if (!p || !q || std::min(p->count, q->count) < 81) return std::nullopt;
    // Rows grow downwards: the body's middle lies lower than the head's, their boxes touch or
    // overlap in height, and their centres differ by less than 0.4 of the body's width.
    if (!(q->box.midY() > p->box.midY() && p->box.maxY() >= q->box.minY() &&
          std::abs(p->box.midX() - q->box.midX()) < 0.4 * q->box.width()))
        return std::nullopt;
    return fit(s, Kind::plush, p->box.unionWith(q->box), p->color());
}

// A red crest on an orange base beneath it.
std::optional<MementoFit> statue(const SceneSurvey& s) {
    const auto p = largest(
        s, [](int r, int g, int b) { return r >= 111 && g <= 63 && r - g >= 86 && b < 86; });
    const auto q = largest(
        s, [](int r, int g, int b) { return r >= 199 && g >= 95 && r - g >= 49 && g - b >= 21; });
    if (!p || !q || std::min(p->count, q->count) < 101) return std::nullopt;
    const geo::Rect &top = p->box, &base = q->box;
    // Unlike the plush, a gap is allowed here, up to half the base's height (10 rows for a base of
    // 20), but the two must share some columns.
    if (!(base.minY() > top.midY() && top.maxY() + 0.5 * base.height() >= base.minY() &&
          base.maxX() > top.minX() && top.maxX() > base.minX()))
        return std::nullopt;
    return fit(s, Kind::statue, top.unionWith(base), p->color());
}

// Two gold lids, each on a silver can, side by side.
std::optional<MementoFit> cans(const SceneSurvey& s) {
    const auto silver = [](Color c) {
        return c.red >= 127 && c.blue - c.red >= 4 && c.blue - c.red <= 44 &&
               std::abs(c.red - c.green) <= 19;
    };
    std::vector<Patch> lids;
    for (const Patch& c : s.patches([](int r, int g, int b) {
             return r >= 131 && r - b >= 29 && g - b >= 23 && std::abs(r - g) <= 24;
         })) {
        const double asp = aspectOf(s, c.box);
        if (c.count < 4 || c.count > 65 || !fits::within(asp, 0.5, 1.65)) continue;
        const int x = int(c.box.midX()), y = int(c.box.midY());
        // The window is 17 x 9 cells, so about a third of its 153 must be silver. Near the grid's
        // edge the window shrinks but the 49 stays.
        if (countCells(s, x - 8, x + 8, y - 4, y + 4, silver) >= 49) lids.push_back(c);
    }
    // A third lid-like patch rejects the photo, since nothing here tells which two belong
    // together.
    if (lids.size() != 2) return std::nullopt;
    const geo::Rect &a = lids[0].box, &b = lids[1].box;
    const double dx = std::abs(a.midX() - b.midX());
    const double dy = std::abs(a.midY() - b.midY());
    // The ratio brings dx to the scale of rows, so the line between the lids may rise at most 1.25
    // times its run in the photo.
    if (!fits::within(dx, 10, 48) || !(dy < 1.25 * dx * s.aspectRatio)) return std::nullopt;
    // Each can twice as tall as wide in the photo, its lid 0.35 of the way down.
    const double w = 1.2 * dx;
    // In cells the height needs the photo's ratio: lids 20 columns apart at ratio 1.5 give w = 24
    // and h = 72, with the can's top 25.2 rows above the lid's middle.
    const double h = 2 * w * s.aspectRatio;
    const auto can = [&](const geo::Rect& lid) {
        return geo::Rect{{lid.midX() - w / 2, lid.midY() - 0.35 * h}, {w, h}};
    };
    return fit(s, Kind::cans, can(a).unionWith(can(b)), lids[0].color());
}

// Coloured glass held by dark leading, on a dark base.
std::optional<MementoFit> lamp(const SceneSurvey& s) {
    std::vector<Patch> glass;
    for (const Patch& p : s.patches([](int r, int g, int b) {
             return std::max({r, g, b}) >= 151 && spreadOf(r, g, b) >= 61;
         })) {
        if (p.count >= 6 && p.box.minY() >= 12 && p.box.maxY() <= 76) glass.push_back(p);
    }
    if (glass.empty()) return std::nullopt;
    // Negative insets grow the box, by 24 columns and 20 rows on each side. The reach stays fixed
    // around the first patch, so glass cannot chain outwards from patch to patch.
    const geo::Rect reach = glass.front().box.insetBy(-24, -20);
    std::int64_t total = 0;
    std::array<std::int64_t, 3> sum{};
    // The null rectangle adds nothing to a union, so the first patch sets the box.
    geo::Rect u = geo::Rect::null();
    for (const Patch& p : glass) {
        if (!p.box.intersects(reach)) continue;
        total += p.count;
        for (std::size_t c = 0; c < 3; ++c) sum[c] += p.sum[c];
        u = u.unionWith(p.box);
    }
    if (total < 45 || u.width() < 16 || u.height() < 10 || u.maxY() > 76 || !(u.width() < 74))
        return std::nullopt;
    // The box's far edges are exclusive: x1 is the last glass column, while y1 is the first row
    // beneath the glass.
    const int x0 = int(u.minX()), x1 = int(u.maxX()) - 1;
    const int y1 = int(u.maxY());
    // The leading: dark cells in among the glass itself.
    if (countCells(s, x0, x1, int(u.minY()), y1 - 1, [](Color c) { return darkAt(c, 84); }) < 18)
        return std::nullopt;
    const int top = std::min(y1, N - 1);
    // The base is sought in a strip as high as the glass, at least 12 rows: glass on rows 20 to 39
    // gives rows 40 to 59.
    const int bottom = std::min(y1 - 1 + std::max(int(u.height()), 12), N - 1);
    if (bottom <= top + 4) return std::nullopt;
    const int n = (x1 - x0 + 1) * (bottom - top + 1);
    const int k = countCells(s, x0, x1, top, bottom, [](Color c) { return darkAt(c, 104); });
    // Two fifths of the strip must be dark, at a looser level than the leading's.
    if (!(n > 0 && 10 * k >= 4 * n)) return std::nullopt;
    // Summing before dividing weights each patch by its cells; total is at least 45 here, so the
    // division holds.
    const std::int64_t accent = (sum[0] / total) << 16 | (sum[1] / total) << 8 | (sum[2] / total);
    const geo::Rect withBase{{u.minX(), u.minY()}, {u.width(), double(bottom) - u.minY() + 1}};
    return fit(s, Kind::lamp, withBase, accent);
}

}  // namespace

// The first label rule that matches decides alone: when its reader finds no fitting patches the
// result is empty, and later kinds are not tried. The order of the tests therefore matters for
// photos that carry several labels.
std::optional<MementoFit> MementoFit::detect(const SceneSurvey& s) {
    if (s.scores.empty()) return std::nullopt;
    if ((above(s, labels::ticket, 0.08f) && above(s, labels::receipt, 0.08f)) ||
        (above(s, labels::printed_page, 0.55f) && above(s, labels::tableware, 0.4f)))
        return paper(s);
    if (above(s, labels::stuffed_animals, 0.22f)) return plush(s);
    if (above(s, labels::statue, 0.5f) && above(s, labels::toy, 0.1f)) return statue(s);
    if (above(s, labels::cup, 0.45f)) return cans(s);
    if (above(s, labels::stained_glass, 0.4f) && score(s.scores, labels::outdoor) < 0.4f)
        return lamp(s);
    return std::nullopt;
}

}  // namespace qv
