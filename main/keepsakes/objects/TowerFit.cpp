// The tower fit: the facade's window grid measured as the repeat of brightness profiles, either
// straight across a solid block or along the best of 13 shears of a leaning facade.

#include <algorithm>
#include <cmath>
#include <vector>

#include "main/keepsakes/objects/TowerDetail.h"
#include "main/keepsakes/objects/TowerModel.h"

namespace qv {

namespace detail::tower {

std::optional<Pitch> pitch(std::span<const float> values) {
    const std::size_t n = values.size();
    if (n < 3) return std::nullopt;
    std::vector<float> d(n - 2);
    for (std::size_t i = 0; i + 2 < n; ++i) d[i] = values[i + 1] - (values[i] + values[i + 2]) / 2;
    const auto a = std::int64_t(d.size());
    const std::int64_t lastLag = a < 80 ? a / 4 : 20;
    std::optional<Pitch> answer;
    float best = 0.38f;
    for (std::int64_t k = 3; k <= lastLag; ++k) {
        float S = 0, E = 0;
        for (std::int64_t j = 0; j + k < a; ++j) {
            S += 2 * d[std::size_t(j)] * d[std::size_t(j + k)];
            E += d[std::size_t(j)] * d[std::size_t(j)] +
                 d[std::size_t(j + k)] * d[std::size_t(j + k)];
        }
        if (E > float(a) && S > best * E) {
            answer = Pitch{k, S};
            best = S / E;
        }
    }
    return answer;
}

}  // namespace detail::tower

namespace {

using detail::tower::Pitch;
using detail::tower::pitch;

// The grid's bytes with their sides, for reading pixels by column and row.
struct Pixels {
    const SubjectPixels& grid;
    std::int64_t W = grid.width, H = grid.height;

    const std::uint8_t* at(std::int64_t x, std::int64_t y) const {
        return &grid.rgba[std::size_t(4 * (y * W + x))];
    }
    bool subject(std::int64_t x, std::int64_t y) const { return at(x, y)[3] >= 128; }
    bool inside(std::int64_t x, std::int64_t y) const { return x >= 0 && x < W && y >= 0 && y < H; }
};

// The best of the shears −6 … 6 by the `dot` of its repeat (strictly larger replaces, so a tie
// keeps the more negative shear), with that shear; nothing when no shear measures.
template <class Line>
std::optional<std::pair<Pitch, std::int64_t>> bestShear(const Line& line) {
    std::optional<std::pair<Pitch, std::int64_t>> best;
    for (std::int64_t s = -6; s <= 6; ++s) {
        const auto result = line(s);
        if (result && result->dot > (best ? best->first.dot : 0.0f)) best = {{*result, s}};
    }
    return best;
}

}  // namespace

std::optional<BottleModel::Columns> TowerModel::isolatedFacade(const SubjectPixels& pixels) {
    if (!pixels.validShape()) return std::nullopt;
    const Pixels p{pixels};
    const std::int64_t rows = p.W < p.H ? (2 * p.H) / 3 : p.H;
    std::int64_t first = -1, last = -1, count = 0;
    for (std::int64_t x = 0; x < p.W; ++x) {
        std::int64_t subject = 0;
        for (std::int64_t y = 0; y < rows; ++y) subject += p.subject(x, y);
        if (5 * subject < 4 * rows) continue;
        if (first < 0) first = x;
        last = x;
        ++count;
    }
    if (count < 32 || last - first + 1 != count || !(5 * count < 4 * p.H && 5 * count < 4 * p.W))
        return std::nullopt;
    return BottleModel::Columns{first, last + 1};
}

std::optional<TowerModel> TowerModel::fit(const SubjectPixels& pixels) {
    if (!pixels.validShape()) return std::nullopt;
    const Pixels p{pixels};
    const std::int64_t W = p.W, H = p.H;
    if (W < 32 || H < 64 || !(5 * W < 4 * H)) return std::nullopt;

    // Regions: inner columns inside a tenth of the width on each side; the band of rows from a
    // fifth of the height to a twelfth above the bottom; the profiles' first rows and columns.
    const std::int64_t e = H / 20;
    const std::int64_t u = W / 10, innerWidth = W - 2 * u;
    const std::int64_t top = H / 5, bottom = H - H / 12;
    std::int64_t profileRows = (bottom - top) / 4;
    if (profileRows < 5) profileRows = 4;
    const std::int64_t profileColumns = innerWidth < 3 ? 1 : innerWidth / 3;

    std::vector<float> columnProfile(std::size_t(W), 0), rowProfile(std::size_t(H), 0);
    std::vector<geo::Vec3f> rowColor(static_cast<std::size_t>(H));
    std::vector<std::int64_t> filled(std::size_t(H), 0);
    for (std::int64_t y = 0; y < H; ++y) {
        std::int64_t sum[3] = {0, 0, 0};
        for (std::int64_t x = u; x < W - u; ++x) {
            const std::uint8_t* c = p.at(x, y);
            if (c[3] < 128) continue;
            if (y >= top && y < top + profileRows)
                columnProfile[std::size_t(x)] += float(c[1]) / float(profileRows);
            if (x < u + profileColumns)
                rowProfile[std::size_t(y)] += float(c[1]) / float(profileColumns);
            for (int k = 0; k < 3; ++k) sum[k] += c[k];
            ++filled[std::size_t(y)];
        }
        if (const auto f = float(filled[std::size_t(y)]); f > 0)
            rowColor[std::size_t(y)] = {float(sum[0]) / f, float(sum[1]) / f, float(sum[2]) / f};
    }
    // The mean of the row colours of `count` rows from `first`.
    auto meanColor = [&](std::int64_t first, std::int64_t count) {
        geo::Vec3f sum;
        for (std::int64_t y = first; y < first + count; ++y) sum += rowColor[std::size_t(y)];
        return sum / float(count);
    };

    bool solid = 5 * filled[std::size_t(e)] >= 4 * innerWidth;
    for (std::int64_t y = top; y < bottom && solid; ++y)
        solid = 20 * filled[std::size_t(y)] >= 19 * innerWidth;

    const auto facade = isolatedFacade(pixels).value_or(BottleModel::Columns{0, W});
    const std::int64_t span = facade.upper - facade.lower;
    const std::int64_t left = facade.lower + span / 6, right = facade.upper - span / 6;
    const std::int64_t sampleEnd = (3 * H) / 5, sampleRows = sampleEnd - top;
    const std::int64_t cy = (sampleEnd + top) / 2, cx = (left + right) / 2;

    std::int64_t bayStep = 0, floorStep = 0, columnShear = 0, rowShear = 0;
    bool block = false;
    if (solid) {
        const auto bays =
            pitch(std::span(columnProfile).subspan(std::size_t(u), std::size_t(innerWidth)));
        const auto floors =
            bays ? pitch(std::span(rowProfile).subspan(std::size_t(top), std::size_t(bottom - top)))
                 : std::nullopt;
        if (bays && floors) {
            block = true;
            bayStep = bays->step;
            floorStep = floors->step;
        }
    }
    if (!block) {
        // Green along sheared lines of the facade: each line is one column (or row) whose
        // samples drift s/30 of a pixel sideways per pixel from the middle line. A line with
        // fewer than 4/5 of its samples on the subject spoils the shear.
        auto sheared = [&](std::int64_t lines0, std::int64_t lines1, std::int64_t along0,
                           std::int64_t along1, bool columns) {
            return [&, lines0, lines1, along0, along1,
                    columns](std::int64_t s) -> std::optional<Pitch> {
                std::vector<float> values;
                values.reserve(std::size_t(lines1 - lines0));
                for (std::int64_t line = lines0; line < lines1; ++line) {
                    std::int64_t sum = 0, k = 0;
                    for (std::int64_t a = along0; a < along1; ++a) {
                        const std::int64_t px = columns ? line + (a - cy) * s / 30 : a;
                        const std::int64_t py = columns ? a : line + (a - cx) * s / 30;
                        if (!p.inside(px, py) || !p.subject(px, py)) continue;
                        sum += p.at(px, py)[1];
                        ++k;
                    }
                    if (5 * k < 4 * (along1 - along0)) return std::nullopt;
                    values.push_back(float(sum) / float(k));
                }
                return pitch(values);
            };
        };
        const auto bays = bestShear(sheared(left, right, top, sampleEnd, true));
        if (!bays) return std::nullopt;
        const auto floors = bestShear(sheared(top, sampleEnd, left, right, false));
        if (!floors) return std::nullopt;
        bayStep = bays->first.step;
        columnShear = bays->second;
        floorStep = floors->first.step;
        rowShear = floors->second;
    }

    // The crown: the row below the top band where the mean colour of e rows changes most, by
    // more than 34; a later row replaces only with a strictly larger change.
    std::int64_t crownRow = 0;
    if (block) {
        float best = 34;
        for (std::int64_t m = 2 * e; m <= H / 4; ++m) {
            const float change = geo::length(meanColor(m, e) - meanColor(m - e, e));
            if (change > best) {
                best = change;
                crownRow = m;
            }
        }
    }

    const std::int64_t measured = block ? W : span;
    std::int64_t bays = measured / bayStep;
    if (bays < 5) bays = 4;
    bays = std::min<std::int64_t>(bays, 18);
    std::int64_t floors = (H - crownRow) / floorStep;
    if (floors < 6) floors = 5;
    floors = std::min<std::int64_t>(floors, 32);

    const geo::Vec3f roof =
        block ? meanColor(std::max<std::int64_t>(0, crownRow / 2 - H / 40), e) : meanColor(top, e);
    const geo::Vec3f middle = block ? rowColor[std::size_t(H / 2)] : meanColor(H / 2, e);
    const float brightness = block ? 1.43f : 0.75f;

    // One 8 × 8 block per window, sampled at the window's centre and shaded darker towards its
    // lower left.
    const std::int64_t textureWidth = bays * 8, textureHeight = floors * 8;
    std::vector<std::uint8_t> bytes(std::size_t(4 * textureWidth * textureHeight));
    for (std::int64_t y = 0; y < textureHeight; ++y) {
        for (std::int64_t x = 0; x < textureWidth; ++x) {
            const std::int64_t j = x / 8, k = y / 8;
            const std::int64_t blockX = W / 16 + (2 * j + 1) * (W - W / 8) / (2 * bays);
            const std::int64_t blockY = crownRow + (2 * k + 1) * (H - e - crownRow) / (2 * floors);
            std::int64_t sx = blockX, sy = blockY;
            if (!block) {
                const std::int64_t c = left + (2 * j + 1) * (right - left) / (2 * bays);
                const std::int64_t r = top + (k * floorStep + floorStep / 2) % sampleRows;
                const std::int64_t qx = c + (r - cy) * columnShear / 30;
                const std::int64_t qy = r + (c - cx) * rowShear / 30;
                if (p.inside(qx, qy)) sx = qx, sy = qy;
            }
            const geo::Vec3f base = block ? rowColor[std::size_t(blockY)] : middle;
            const std::uint8_t* sample = p.at(sx, sy);
            const bool onSubject = sample[3] >= 128;
            const float shade = float(x % 8 - y % 8 + 8) * 0.125f * 0.27f + brightness;
            std::uint8_t* out = &bytes[std::size_t(4 * (y * textureWidth + x))];
            const float channels[3] = {base.x, base.y, base.z};
            for (int ch = 0; ch < 3; ++ch) {
                const float value =
                    onSubject ? 0.28f * channels[ch] + 0.72f * float(sample[ch]) : channels[ch];
                out[ch] = std::uint8_t(std::clamp(std::trunc(value * shade), 0.0f, 255.0f));
            }
            out[3] = 255;
        }
    }
    auto glass = rgbaImage(bytes, textureWidth, textureHeight);
    if (!glass) return std::nullopt;

    return TowerModel{.width = double(measured) / double(H),
                      .bays = bays,
                      .floors = floors,
                      .crown = double(crownRow) / double(H),
                      .glass = *glass,
                      .middle = middle,
                      .roof = roof};
}

}  // namespace qv
