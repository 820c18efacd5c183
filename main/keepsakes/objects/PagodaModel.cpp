/*
 * Recognises a tiered tower from its silhouette and builds a miniature of it from four measured
 * numbers. Fitting reduces each pixel row to its outermost opaque columns, finds the eaves as
 * peaks of those columns on either side, and gives up as soon as their count, span or spacing or
 * the spire's height is implausible. Building reads the struct's fields and no pixels. It works in
 * heights from 0 at the ground to 1 at the spire's tip and moves the whole down by half at the
 * end.
 */
#include "main/keepsakes/objects/PagodaModel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "main/modelkit/Model.h"
#include "main/modelkit/Parts.h"
#include "platform/scene/Geometry.h"

namespace qv {

namespace {

constexpr std::int64_t red = 0x602323;   // bodies, slabs and the door
constexpr std::int64_t gold = 0xEEB048;  // the door strip, spire rings and finial
constexpr std::int64_t defaultAccent = 0x70432B;

// The rows, from the top down, where a side's reach (how far the silhouette sticks out on that
// side) peaks as an eave: beyond 2/3 of the width, above the k rows over it and not below the
// k rows under it, with the silhouette drawn in by at least d somewhere on both sides.
std::vector<std::int64_t> tips(const std::vector<std::int64_t>& reach, std::int64_t W,
                               std::int64_t H) {
    // Both distances grow with the cut-out and have a floor for small ones: H = 150 and W = 96
    // give k = 10 rows and d = 6 columns.
    const std::int64_t k = H < 75 ? 5 : H / 15, d = W >= 48 ? W / 16 : 3;
    std::vector<std::int64_t> found;
    // Starting k rows in and stopping k rows short keeps i − j and i + j inside the grid.
    for (std::int64_t i = k; i < H - k; ++i) {
        const std::int64_t r = reach[std::size_t(i)];
        if (r <= (2 * W) / 3) continue;
        bool peak = true, drawnAbove = false, drawnBelow = false;
        for (std::int64_t j = 1; j <= k && peak; ++j) {
            const std::int64_t above = reach[std::size_t(i - j)], below = reach[std::size_t(i + j)];
            // Strict above but not below, so an eave whose edge is several equal rows thick counts
            // once, at its top row.
            peak = above < r && below <= r;
            drawnAbove = drawnAbove || above <= r - d;
            drawnBelow = drawnBelow || below <= r - d;
        }
        if (peak && drawnAbove && drawnBelow) found.push_back(i);
    }
    return found;
}

}  // namespace

std::optional<PagodaModel> PagodaModel::fit(const SubjectPixels& pixels) {
    if (!pixels.validShape()) return std::nullopt;
    const std::int64_t W = pixels.width, H = pixels.height;
    if (H < 64 || W >= H) return std::nullopt;
    auto at = [&](std::int64_t x, std::int64_t y) {
        return &pixels.rgba[std::size_t(4 * (y * W + x))];
    };

    const auto rows = static_cast<std::size_t>(H);
    std::vector<std::int64_t> first(rows), last(rows), leftReach(rows), rightReach(rows);
    for (std::int64_t y = 0; y < H; ++y) {
        std::int64_t lo = -1, hi = -1;
        for (std::int64_t x = 0; x < W; ++x) {
            if (at(x, y)[3] < 128) continue;
            if (lo < 0) lo = x;
            hi = x;
        }
        if (lo < 0) return std::nullopt;
        first[std::size_t(y)] = lo, last[std::size_t(y)] = hi;
        // Both reaches grow outwards, the left one being counted from the right edge, so one peak
        // test serves both sides: W = 60 and lo = 5 give a left reach of 54.
        leftReach[std::size_t(y)] = W - 1 - lo, rightReach[std::size_t(y)] = hi;
    }

    const auto left = tips(leftReach, W, H), right = tips(rightReach, W, H);
    const auto& longer = left.size() >= right.size() ? left : right;
    const auto& shorter = left.size() >= right.size() ? right : left;
    const auto count = std::int64_t(longer.size());
    // One side may miss a single eave. As count is at least 3, the shorter list still holds two
    // tips, which the front() calls below rely on.
    if (count < 3 || count > 7 || std::int64_t(shorter.size()) < count - 1) return std::nullopt;

    const std::int64_t span = longer.back() - longer.front();
    if (span < (2 * H) / 5) return std::nullopt;
    const std::int64_t spacing = span / (count - 1);
    for (const auto* list : {&left, &right}) {
        for (std::size_t i = 1; i < list->size(); ++i) {
            const std::int64_t gap = (*list)[i] - (*list)[i - 1];
            // Tips at rows 60, 100, 142 and 180 give a spacing of 40, so gaps from 28 to 52 pass.
            // A tip missing from the middle of the shorter list roughly doubles a gap and fails
            // here; one missing at an end can pass.
            if (double(std::abs(gap - spacing)) > 0.3 * double(spacing)) return std::nullopt;
        }
    }

    // The spire ends at the first row above the first eave that is a quarter of the width wide.
    const std::int64_t firstEave = std::min(left.front(), right.front());
    // Stays at the first eave when no row above it is wide enough.
    std::int64_t spire = firstEave;
    for (std::int64_t y = 0; y < firstEave; ++y) {
        if (last[std::size_t(y)] - first[std::size_t(y)] + 1 >= W / 4) {
            spire = y;
            break;
        }
    }
    // For H = 240 this accepts spire rows 20 to 95.
    if (spire < H / 12 || spire >= (2 * H) / 5) return std::nullopt;

    // The lacquer: the strongly red opaque pixels below the first eave, scaled to a red of 0x94.
    std::int64_t sum[3] = {0, 0, 0};
    for (std::int64_t y = firstEave; y < H; ++y) {
        for (std::int64_t x = 0; x < W; ++x) {
            const std::uint8_t* p = at(x, y);
            if (p[3] > 200 && double(p[0]) > 1.5 * double(std::max(p[1], p[2]))) {
                for (int c = 0; c < 3; ++c) sum[c] += p[c];
            }
        }
    }
    // Only the ratios to red matter: sums in the proportion 120 : 60 : 40 give 148, 74 and 49, or
    // 0x944A31. Green and blue were each below two thirds of red in every counted pixel, so the
    // scaled values stay under 99 and can't spill into the neighbouring byte. The sum of red is
    // zero only when no pixel counted.
    const std::int64_t accent =
        sum[0] > 0 ? (0x94 << 16) | ((sum[1] * 148 / sum[0]) << 8) | (sum[2] * 148 / sum[0])
                   : defaultAccent;

    return PagodaModel{.tiers = count,
                       .width = std::clamp(double(W) / double(H) * 0.34, 0.15, 0.26),
                       .spire = double(spire) / double(H),
                       .accent = accent};
}

std::shared_ptr<scene::Node> PagodaModel::make() const {
    // The taper below divides by n − 1, so a tower needs more than one tier; fit gives at least 3.
    const auto n = double(tiers);
    const double s = spire, b = width;
    Model model;
    auto box = [&](double w, double h, double l, std::int64_t color, const geo::Vec3d& at,
                   std::shared_ptr<scene::Node> parent = nullptr) {
        addPart(model, partBox(w, h, l), color, at, {.parent = std::move(parent)});
    };

    const double base = 1.56 * b;
    box(base, 0.022, base, 0x706761, {0, 0.011, 0});
    box(0.95 * base, 0.016, 0.95 * base, 0xD8C3A6, {0, 0.03, 0});
    // Centred on the front edge of the base (half of 1.56 b), on the same side as the door.
    box(0.36 * base, 0.018, 0.066, 0xAEA49A, {0, 0.009, 0.78 * b});

    // The storeys share what is left between the base's top at 0.038 and the spire's foot at 1 −
    // s, with 0.28 of a storey spare for the top roof. For s = 0.2 and five tiers, l = 0.762 /
    // 5.28 ≈ 0.144.
    const double l = (1 - s - 0.038) / (n + 0.28);
    for (std::int64_t u = 0; u < tiers; ++u) {
        const bool top = u == tiers - 1;
        const double y0 = 0.038 + double(u) * l;
        // The storeys narrow evenly from b at the bottom to 0.81 b at the top; with five tiers the
        // middle one is 0.905 b.
        const double core = (1 - 0.19 * double(u) / (n - 1)) * b, outer = 1.04 * core;
        const double f = top ? 0.87 : 1;
        box(outer, f * l, outer, red, {0, y0 + f * l / 2, 0});
        box(1.34 * outer, 0.012, 1.34 * outer, red, {0, y0 + 0.005, 0});
        // Slightly narrower than the slab under it, so a red rim shows around the accent colour.
        box(1.29 * outer, 0.007, 1.29 * outer, accent, {0, y0 + 0.011, 0});

        for (int F = 0; F < 4; ++F) {
            auto face = scene::Node::make();
            // Each wall is laid out once as if facing +z, at distance h from the axis, and its
            // node's quarter turns carry it round the tower. Face 0 is the front.
            face->setEulerAngles({0, F * std::numbers::pi / 2, 0});
            model.node()->addChild(face);
            const double h = outer / 2;
            const bool door = u == 0 && F == 0;
            box(outer, 0.54 * l, 0.006, 0xECD3A5, {0, y0 + 0.42 * l, h}, face);
            // Seven posts a sixth of the wall apart, so the outer two stand at its corners.
            for (int i = -3; i <= 3; ++i) {
                const double x = i * outer / 6;
                box(0.009, 0.74 * l, 0.014, accent, {x, y0 + 0.44 * l, h + 0.006}, face);
                box(0.018, 0.012, 0.033, accent, {x, y0 + 0.7 * l, h + 0.015}, face);
                box(0.009, 0.006, 0.009, 0xFFDA96, {x, y0 + 0.7 * l, h + 0.032}, face);
            }
            box(1.24 * outer, 0.009, 0.018, accent, {0, y0 + 0.58 * l, h + 0.009}, face);
            if (door) {
                box(0.34 * outer, 0.51 * l, 0.014, red, {0, y0 + 0.33 * l, h + 0.014}, face);
                box(0.004, 0.48 * l, 0.005, gold, {0, y0 + 0.33 * l, h + 0.022}, face);
            } else {
                // The railing stands over the accent slab's edge, at half of 1.29 outer. The
                // door's face goes without one, which leaves the entrance open.
                box(1.31 * outer, 0.007, 0.007, accent, {0, y0 + 0.31 * l, 1.29 * h}, face);
                for (int g = -2; g <= 2; ++g)
                    box(0.005, 0.25 * l, 0.006, accent, {0.31 * g * outer, y0 + 0.22 * l, 1.29 * h},
                        face);
            }
        }

        // The roof is drawn at radius 40 in its own units and scaled down to the core.
        const double R = core / 40, rise = top ? 0.54 : 0.38;
        Model roof;
        // Dividing the heights by R cancels the scale set below, so they end up as fractions of
        // the storey height l while the radius becomes the core's width.
        roof.roof(40, rise * l / R, 0.24 * l / R, 0x394353, 18);
        roof.node()->setName("roof");
        roof.node()->setPosition({0, y0 + 0.79 * l, 0});
        roof.node()->setScale({R, R, R});
        model.node()->addChild(roof.node());
    }

    // Pairs of radius and height. The third point stays below 0.99 because fit admits no spire
    // shorter than about a twelfth of the height.
    model.ring(
        {{0.042, 1 - s}, {0.027, 1 - s + 0.02}, {0.009, 1 - s + 0.034}, {0.004, 0.99}, {0, 1}},
        0x805021, 20);
    for (int m = 0; m < 9; ++m) {
        // The nine rings sit between 0.16 and 0.784 of the spire's height and shrink from radius
        // 0.032 to 0.0152 on the way up.
        const double o = (1 - s) + (0.16 + 0.078 * m) * s, r = 0.032 - 0.0021 * m;
        const std::pair<double, double> ring[] = {
            {0.006, o}, {r, o + 0.003}, {r, o + 0.007}, {0.006, o + 0.01}};
        auto at = [](const std::pair<double, double>& p, double theta) {
            return geo::Vec3d{p.first * std::sin(theta), p.second, p.first * std::cos(theta)};
        };
        // Joins neighbouring profile points into three bands of 20 quads: underside, rim and upper
        // side.
        for (std::size_t i = 1; i < std::size(ring); ++i) {
            for (int e = 1; e <= 20; ++e) {
                const double t0 = (e - 1) * 2 * std::numbers::pi / 20,
                             t1 = e * 2 * std::numbers::pi / 20;
                const auto &a = ring[i - 1], &c = ring[i];
                model.quad(at(a, t0), at(a, t1), at(c, t1), at(c, t0), gold);
            }
        }
        model.finishMesh();
    }
    addPart(model, scene::Geometry::sphere(0.009), gold, {0, 0.99, 0});

    // The shift sits on the inner node, so a caller can position the returned node without losing
    // the centring.
    model.node()->setPosition({0, -0.5, 0});
    auto pagoda = scene::Node::make();
    pagoda->setName("pagoda");
    pagoda->addChild(model.node());
    return pagoda;
}

}  // namespace qv
