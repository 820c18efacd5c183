// Fitting bottles that stand on their caps: the caps are bright blobs at the bottom of the
// cut-out, an axis grows up from each, the pixels are shared out between the axes, each axis is
// straightened along the middle of its bottle, and each bottle is measured row by row.

#include <algorithm>
#include <cmath>
#include <limits>

#include "main/keepsakes/objects/BottleDetail.h"

namespace qv::BottleModel::detail {

using geo::Vec2f;

float Axis::along(Vec2f p) const {
    return geo::dot(p - base, up);
}

// For an axis pointing straight up the picture this direction is (-1, 0), so positive values lie
// to the left: base (50, 100) and p (53, 80) give along 20 and across -3.
float Axis::across(Vec2f p) const {
    return geo::dot(p - base, Vec2f{up.y, -up.x});
}

namespace {

// Indices run row by row: i = 7 at width 5 is column 2 of row 1, centre (2.5, 1.5).
Vec2f pixelCentre(std::int64_t i, std::int64_t width) {
    return {float(i % width) + 0.5f, float(i / width) + 0.5f};
}

// Zero for any grey and larger for stronger colour; caps need a low value and label pixels a high
// one.
float spread(geo::Vec3f c) {
    return std::max({c.x, c.y, c.z}) - std::min({c.x, c.y, c.z});
}

bool isBright(const Mask& mask, std::int64_t i) {
    const geo::Vec3f c = mask.color(i);
    // Accepts pale, nearly neutral colours: (0.9, 0.8, 0.75) passes, while (1, 0.9, 0.6) is bright
    // enough but its spread of 0.4 is too large.
    return (c.x + c.y + c.z) / 3.0f >= 0.68f && spread(c) <= 0.2f;
}

// The 4-connected blobs of `bright`, numbered in the order of their first pixel.
std::vector<Cap> blobs(const std::vector<bool>& bright, std::int64_t width, std::int64_t height) {
    std::vector<Cap> found;
    std::vector<bool> seen(bright.size(), false);
    // An explicit stack keeps a large blob from causing deep recursion.
    std::vector<std::int64_t> stack;
    for (std::int64_t start = 0; start < std::int64_t(bright.size()); ++start) {
        if (!bright[std::size_t(start)] || seen[std::size_t(start)]) continue;
        Cap cap;
        cap.minX = cap.maxX = start % width;
        cap.minY = cap.maxY = start / width;
        // Pixels are marked when pushed, not when popped, so none enters the stack or a blob
        // twice.
        seen[std::size_t(start)] = true;
        stack.push_back(start);
        while (!stack.empty()) {
            const std::int64_t i = stack.back();
            stack.pop_back();
            cap.pixels.push_back(i);
            const std::int64_t x = i % width, y = i / width;
            cap.minX = std::min(cap.minX, x);
            cap.maxX = std::max(cap.maxX, x);
            cap.minY = std::min(cap.minY, y);
            cap.maxY = std::max(cap.maxY, y);
            auto visit = [&](bool inside, std::int64_t j) {
                // The edge test must come first: it keeps j within the picture and stops a blob
                // from running on from one row's end into the next row.
                if (inside && bright[std::size_t(j)] && !seen[std::size_t(j)]) {
                    seen[std::size_t(j)] = true;
                    stack.push_back(j);
                }
            };
            visit(x > 0, i - 1);
            visit(x < width - 1, i + 1);
            visit(y > 0, i - width);
            visit(y < height - 1, i + width);
        }
        found.push_back(std::move(cap));
    }
    return found;
}

// A blob is a cap when it is not tiny, at least 4 pixels wide, fills 40 % of its box and has
// at most twice its width of subject below it.
bool isCap(const Cap& cap, const Mask& mask, std::int64_t area) {
    const auto count = std::int64_t(cap.pixels.size());
    const std::int64_t boxWidth = cap.maxX - cap.minX + 1, boxHeight = cap.maxY - cap.minY + 1;
    // The blob must hold at least 1/200 of the subject, 100 pixels of 20000; multiplying instead
    // of dividing avoids rounding.
    if (count * 200 < area || cap.maxX - cap.minX < 3) return false;
    if (2 * boxWidth * boxHeight > 5 * count) return false;
    // The bottle stands on its cap, so little may lie beneath it: a cap 20 wide tolerates 40
    // opaque pixels in the columns below its box.
    std::int64_t below = 0;
    for (std::int64_t y = cap.maxY + 1; y < mask.height; ++y) {
        for (std::int64_t x = cap.minX; x <= cap.maxX; ++x) {
            below += mask.opaque[std::size_t(y * mask.width + x)];
        }
    }
    return below <= 2 * boxWidth;
}

// Gives every opaque pixel to the axis it lies nearest to, relative to the axis's radius, among
// the axes it does not lie behind; -1 for none.
void assign(const std::vector<std::int64_t>& opaque, const std::vector<Axis>& axes,
            std::int64_t width, std::vector<int>& owner) {
    for (const std::int64_t i : opaque) {
        const Vec2f p = pixelCentre(i, width);
        int best = -1;
        float bestScore = 0;
        for (std::size_t k = 0; k < axes.size(); ++k) {
            // Two pixels of slack keep the ragged lower edge of a cap with its own axis.
            if (!(axes[k].along(p) >= -2.0f)) continue;
            // Dividing by the radius lets a wider cap claim more. With radii 23 and 11.5, a pixel
            // 12 from the first axis and 8 from the second scores 0.52 against 0.70 and goes to
            // the first.
            const float score = std::abs(axes[k].across(p)) / axes[k].radius;
            // On a tie the earlier axis, the left one, keeps the pixel.
            if (best < 0 || score < bestScore) {
                best = int(k);
                bestScore = score;
            }
        }
        owner[std::size_t(i)] = best;
    }
}

// Turns the axis about its base to follow the middles of its rows above the cap (a least-squares
// line through the base); false when no row is wide enough to have a middle.
bool straighten(Axis& axis, int k, const std::vector<int>& owner, std::int64_t width) {
    float sxy = 0, syy = 0;
    for (std::int64_t y = 0; float(y) < axis.capTop; ++y) {
        float smallest = std::numeric_limits<float>::infinity();
        float largest = -std::numeric_limits<float>::infinity();
        for (std::int64_t x = 0; x < width; ++x) {
            if (owner[std::size_t(y * width + x)] != k) continue;
            smallest = std::min(smallest, float(x) + 0.5f);
            largest = std::max(largest, float(x) + 0.5f);
        }
        // A row without pixels of this axis gives minus infinity here, so it is skipped along with
        // the narrow ones.
        if (!(largest - smallest >= 2.0f)) continue;
        const Vec2f d = Vec2f{(smallest + largest) / 2.0f, float(y) + 0.5f} - axis.base;
        sxy += d.x * d.y;
        syy += d.y * d.y;
    }
    // Stays zero when no row counted, and the slope below would divide by it.
    if (!(syy > 0)) return false;
    // sxy / syy is the change in x per row down, so its sign flips for a step up. Middles drifting
    // 10 to the right over 100 rows up give a slope of -0.1 and a direction of (0.1, -1) before
    // normalizing.
    axis.up = geo::normalize(Vec2f{-sxy / syy, -1.0f});
    return true;
}

// Row r of a bottle holds the pixels with r ≤ a < r + 1; pixels before row 0 or beyond the last
// row are left out.
std::optional<std::int64_t> rowOf(float a, std::int64_t rows) {
    // Written as a negated range test so that NaN is refused too; for the values left, truncation
    // equals rounding down.
    if (!(a >= 0 && a < float(rows))) return std::nullopt;
    return std::int64_t(a);
}

// Measures one bottle in stages, each using the last: length, width profile, cap, body width,
// shoulder, proportion tests, then label and cap colour. A failed test gives nothing, but a
// missing label does not.
std::optional<Bottle> measure(const Mask& mask, const Axis& axis, const Cap& cap,
                              const std::vector<std::int64_t>& pixels) {
    const std::int64_t width = mask.width;
    Bottle bottle;
    bottle.axis = axis;
    // Both lists run parallel to pixels: entry p belongs to pixels[p], and the loops below rely on
    // that order.
    std::vector<float> along, across;
    along.reserve(pixels.size());
    across.reserve(pixels.size());
    for (const std::int64_t i : pixels) {
        along.push_back(axis.along(pixelCentre(i, width)));
        across.push_back(axis.across(pixelCentre(i, width)));
    }

    // The quantile keeps a few stray pixels at the far end from stretching the bottle.
    const auto length = quantile(along, 0.98f);
    if (!length || !(*length > 12.0f)) return std::nullopt;
    bottle.length = *length;
    // A length of 40.6 gives 41 rows, 0 to 40; pixels beyond them are dropped by rowOf.
    const std::int64_t n = std::int64_t(bottle.length) + 1;

    constexpr float inf = std::numeric_limits<float>::infinity();
    // A row that receives no pixel keeps lo above hi, which is how the smoothing below recognizes
    // it.
    std::vector<float> lo(std::size_t(n), inf), hi(std::size_t(n), -inf);
    for (std::size_t p = 0; p < pixels.size(); ++p) {
        if (auto r = rowOf(along[p], n)) {
            lo[std::size_t(*r)] = std::min(lo[std::size_t(*r)], across[p]);
            hi[std::size_t(*r)] = std::max(hi[std::size_t(*r)], across[p]);
        }
    }
    bottle.widths.resize(std::size_t(n));
    bottle.centers.resize(std::size_t(n));
    std::vector<float> widths, middles;
    for (std::int64_t b = 0; b < n; ++b) {
        widths.clear();
        middles.clear();
        // The median runs over up to seven rows and the window shrinks at the ends, so row 0 uses
        // rows 0 to 3. A notch in a single row has little effect.
        for (std::int64_t r = std::max<std::int64_t>(b - 3, 0); r <= std::min(b + 3, n - 1); ++r) {
            const auto i = std::size_t(r);
            if (!(hi[i] >= lo[i])) continue;
            // The coordinates are pixel centres, so 3.5 to 9.5 covers seven pixels, not six.
            widths.push_back(hi[i] - lo[i] + 1.0f);
            middles.push_back((lo[i] + hi[i]) / 2.0f);
        }
        // A gap with no pixels within three rows either way means the shape isn't one connected
        // bottle, and there would be no value to take a median of.
        if (widths.empty()) return std::nullopt;
        bottle.widths[std::size_t(b)] = *quantile(widths, 0.5f);
        bottle.centers[std::size_t(b)] = *quantile(middles, 0.5f);
    }

    float capAlong = -inf, capLeast = inf, capMost = -inf;
    for (const std::int64_t i : cap.pixels) {
        capAlong = std::max(capAlong, axis.along(pixelCentre(i, width)));
        capLeast = std::min(capLeast, axis.across(pixelCentre(i, width)));
        capMost = std::max(capMost, axis.across(pixelCentre(i, width)));
    }
    bottle.capLength = capAlong;
    bottle.capWidth = capMost - capLeast + 1.0f;
    if (!(bottle.capLength > 0 && bottle.capLength < 0.3f * bottle.length)) return std::nullopt;

    // The body is sampled from 30 % of the way beyond the cap to 95 % of the length: cap 10 and
    // length 100 give rows 37 to 95.
    const std::int64_t from =
        std::min(n - 1, std::int64_t(bottle.capLength + 0.3f * (bottle.length - bottle.capLength)));
    // The maximum keeps at least one row in the range.
    const std::int64_t to = std::max(std::int64_t(0.95f * bottle.length), from);
    bottle.body = *quantile(
        std::vector<float>(bottle.widths.begin() + from, bottle.widths.begin() + to + 1), 0.8f);

    std::optional<std::int64_t> shoulder;
    // Starting 4 % of the length past the cap keeps the shoulder strictly above capLength, which
    // halfWidth relies on when it divides by their difference.
    for (auto r = std::int64_t(std::ceil(bottle.capLength + 0.04f * bottle.length)); r < n; ++r) {
        if (bottle.widths[std::size_t(r)] >= 0.9f * bottle.body) {
            shoulder = r;
            break;
        }
    }
    if (!shoulder) return std::nullopt;
    bottle.shoulder = float(*shoulder);

    // Allows a lean of up to about 35 degrees from vertical.
    const bool upright = std::abs(axis.up.x) <= 0.57f;
    // A cap 20 wide allows a body of 30 to 76, and a body 50 wide a length of 80 to 250.
    const bool bodyFitsCap =
        1.5f * bottle.capWidth <= bottle.body && bottle.body <= 3.8f * bottle.capWidth;
    const bool lengthFitsBody =
        1.6f * bottle.body <= bottle.length && bottle.length <= 5.0f * bottle.body;
    if (!upright || !bodyFitsCap || !lengthFitsBody || !(bottle.shoulder <= 0.6f * bottle.length))
        return std::nullopt;

    // The label band: the longest run of rows whose inner 70 % is colourful enough.
    std::vector<std::int64_t> inner(std::size_t(n), 0), colourful(std::size_t(n), 0);
    for (std::size_t p = 0; p < pixels.size(); ++p) {
        if (!(along[p] >= bottle.shoulder)) continue;
        auto r = rowOf(along[p], n);
        if (!r) continue;
        const auto i = std::size_t(*r);
        // Leaves out the outer 15 % on either side, where edge pixels could distort the share of
        // colour.
        if (std::abs(across[p] - bottle.centers[i]) <= 0.35f * bottle.widths[i]) {
            ++inner[i];
            if (spread(mask.color(pixels[p])) >= 0.18f) ++colourful[i];
        }
    }
    std::int64_t bestStart = 0, bestLength = 0, runLength = 0;
    for (std::int64_t r = *shoulder; r < n; ++r) {
        // Counts are pooled over up to five rows, so a plain line within the print needn't end the
        // run.
        std::int64_t innerSum = 0, colourfulSum = 0;
        for (std::int64_t j = std::max<std::int64_t>(r - 2, 0); j <= std::min(r + 2, n - 1); ++j) {
            innerSum += inner[std::size_t(j)];
            colourfulSum += colourful[std::size_t(j)];
        }
        // Without the first test, rows that have no inner pixels would pass as 0 >= 0.
        const bool labelRow = innerSum > 0 && float(colourfulSum) >= 0.35f * float(innerSum);
        runLength = labelRow ? runLength + 1 : 0;
        // The strict comparison keeps the run nearest the shoulder when two are equally long.
        if (runLength > bestLength) {
            bestLength = runLength;
            bestStart = r - runLength + 1;
        }
    }
    // At length 100 the run must cover at least 10 rows; otherwise label stays unset.
    if (bestLength > 0 && float(bestLength) >= 0.1f * bottle.length) {
        bottle.label = std::pair{float(bestStart), float(bestStart + bestLength - 1)};
    }

    // The cap's colour: per-channel lower medians, mixed towards white up to a mean of 0.86.
    std::vector<float> reds, greens, blues;
    for (const std::int64_t i : cap.pixels) {
        const geo::Vec3f c = mask.color(i);
        reds.push_back(c.x);
        greens.push_back(c.y);
        blues.push_back(c.z);
    }
    geo::Vec3f color{*quantile(reds, 0.5f), *quantile(greens, 0.5f), *quantile(blues, 0.5f)};
    const float mean = (color.x + color.y + color.z) / 3.0f;
    if (mean < 0.86f) {
        // A mean of 0.7 gives s = 0.16 / 0.3, about 0.53, and lands on 0.86. The divisor exceeds
        // 0.14 because the mean is below 0.86.
        const float s = (0.86f - mean) / (1.0f - mean);
        color = color + (geo::Vec3f{1, 1, 1} - color) * s;
    }
    bottle.capColor = color;
    return bottle;
}

// Half the width of a bottle's simple silhouette at along coordinate a.
float halfWidth(const Bottle& b, float a) {
    if (a < b.capLength) return b.capWidth / 2.0f;
    // Widens linearly from cap to body: cap width 20, body 50, capLength 10 and shoulder 30 give
    // 10 + 15 * 0.5 = 17.5 at a = 20.
    if (a < b.shoulder) {
        return b.capWidth / 2.0f +
               (b.body / 2.0f - b.capWidth / 2.0f) * (a - b.capLength) / (b.shoulder - b.capLength);
    }
    return b.body / 2.0f;
}

// Whether the silhouettes of the bottles cover the cut-out (and little else).
bool covers(const std::vector<Bottle>& bottles, const Mask& mask) {
    // Compares the pixels in both shapes with those in either one. A pixel inside two bottles
    // counts once, and both subject left uncovered and silhouette over empty background lower the
    // ratio.
    std::int64_t united = 0, overlap = 0;
    for (std::int64_t i = 0; i < mask.width * mask.height; ++i) {
        const Vec2f p = pixelCentre(i, mask.width);
        const bool inside = std::any_of(bottles.begin(), bottles.end(), [&](const Bottle& b) {
            const float a = b.axis.along(p);
            return a >= -1.0f && a <= b.length + 1.0f &&
                   std::abs(b.axis.across(p)) <= 1.0f + halfWidth(b, a);
        });
        const bool opaque = mask.opaque[std::size_t(i)];
        united += inside || opaque;
        overlap += inside && opaque;
    }
    return united >= 1 && float(overlap) >= 0.72f * float(united);
}

}  // namespace

std::optional<std::vector<Cap>> caps(const Mask& mask) {
    const std::int64_t width = mask.width, height = mask.height;
    // The index arithmetic below and in the helpers depends on the mask having exactly width *
    // height entries.
    if (width <= 0 || height <= 0 || std::int64_t(mask.opaque.size()) != width * height)
        return std::nullopt;
    const auto first = std::find(mask.opaque.begin(), mask.opaque.end(), true);
    if (first == mask.opaque.end()) return std::nullopt;
    const auto last = std::find(mask.opaque.rbegin(), mask.opaque.rend(), true);
    const std::int64_t top = (first - mask.opaque.begin()) / width;
    const std::int64_t bottom = (mask.opaque.rend() - last - 1) / width;
    // Only the part from 55 % of the subject's height downwards is searched, so pale areas higher
    // up can't become caps: top 10 and bottom 110 start at row 65.
    const std::int64_t start = top + ((bottom - top) * 11) / 20;

    std::vector<bool> bright(mask.opaque.size(), false);
    for (std::int64_t i = start * width; i < width * height; ++i) {
        bright[std::size_t(i)] = mask.opaque[std::size_t(i)] && isBright(mask, i);
    }
    const auto area = std::int64_t(std::count(mask.opaque.begin(), mask.opaque.end(), true));
    std::vector<Cap> found;
    for (Cap& blob : blobs(bright, width, height)) {
        if (isCap(blob, mask, area)) found.push_back(std::move(blob));
    }

    std::stable_sort(found.begin(), found.end(),
                     [](const Cap& a, const Cap& b) { return a.pixels.size() > b.pixels.size(); });
    if (found.empty()) return std::nullopt;
    if (found.size() >= 3) {
        // A third blob at least a third the size of the second makes the choice unclear: beside a
        // second of 90 pixels, one of 30 rejects the picture and one of 29 is dropped.
        if (3 * found[2].pixels.size() >= found[1].pixels.size()) return std::nullopt;
        found.resize(2);
    }
    // Left to right is the order in which fit compares the two bottles and returns them.
    std::stable_sort(found.begin(), found.end(),
                     [](const Cap& a, const Cap& b) { return a.minX < b.minX; });
    return found;
}

std::optional<std::vector<Bottle>> fit(const Mask& mask) {
    const auto found = caps(mask);
    if (!found) return std::nullopt;
    std::vector<Axis> axes;
    for (const Cap& cap : *found) {
        // Adding 1 turns inclusive pixel indices into box edges: columns 10 to 19 have their
        // middle at 15. Later passes change up alone; base, radius and capTop stay as set here.
        axes.push_back({
            .base = {float(cap.minX + cap.maxX + 1) / 2.0f, float(cap.maxY + 1)},
            .up = {0, -1},
            .radius = 1.15f * float(cap.maxX - cap.minX + 1),
            .capTop = float(cap.minY),
        });
    }

    std::vector<std::int64_t> opaque;
    for (std::int64_t i = 0; i < mask.width * mask.height; ++i) {
        if (mask.opaque[std::size_t(i)]) opaque.push_back(i);
    }
    // The last pass's assignment stays, made before that pass's straightening.
    std::vector<int> owner(mask.opaque.size(), -1);
    // Sharing out needs the axes and straightening needs the shares, so the two alternate,
    // starting from vertical axes. All pixels are assigned before any axis turns, which keeps the
    // result independent of the order of the axes.
    for (int pass = 0; pass < 5; ++pass) {
        assign(opaque, axes, mask.width, owner);
        for (std::size_t k = 0; k < axes.size(); ++k) {
            if (!straighten(axes[k], int(k), owner, mask.width)) return std::nullopt;
        }
    }

    std::vector<Bottle> bottles;
    for (std::size_t k = 0; k < axes.size(); ++k) {
        std::vector<std::int64_t> pixels;
        for (const std::int64_t i : opaque) {
            if (owner[std::size_t(i)] == int(k)) pixels.push_back(i);
        }
        auto bottle = measure(mask, axes[k], (*found)[k], pixels);
        // One bottle that can't be measured rejects the whole picture rather than leaving a
        // partial result.
        if (!bottle) return std::nullopt;
        bottles.push_back(std::move(*bottle));
    }

    if (bottles.size() == 2) {
        const Bottle &left = bottles[0], &right = bottles[1];
        auto farEnd = [](const Bottle& b) { return b.axis.base.x + b.axis.up.x * b.length; };
        // The bases must be at least half the summed cap widths apart, 22 for caps of 20 and 24,
        // and the far ends must keep the same left-to-right order, so the bottles can't cross.
        if (!(right.axis.base.x - left.axis.base.x >= (left.capWidth + right.capWidth) / 2.0f) ||
            !(farEnd(right) > farEnd(left)))
            return std::nullopt;
    }
    // Comes last because it needs the finished measurements of all bottles; it catches subjects
    // whose parts pass one by one but whose outline isn't that of bottles.
    if (!covers(bottles, mask)) return std::nullopt;
    return bottles;
}

}  // namespace qv::BottleModel::detail
