/*
 * Reads a crane barge out of a cut-out's silhouette and rebuilds it from simple solids. Fitting
 * lists the opaque columns of each row, then looks for the hull, crane top, elbow, jib and crane
 * base in that order; later tests lean on positions found earlier, and the first one that fails
 * ends the fit with nothing. The measurements are stored as fractions of the picture's width, so
 * building needs no pixels. Building combines them with fixed heights and colours for the parts
 * the silhouette does not give.
 */
#include "main/keepsakes/objects/Barge.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "main/modelkit/Model.h"
#include "main/modelkit/Parts.h"
#include "platform/scene/Geometry.h"

namespace qv {

namespace {

constexpr std::int64_t hullRed = 0x9E3928;
constexpr std::int64_t deckGrey = 0x637477;
constexpr std::int64_t cream = 0xFFEDCE;
constexpr std::int64_t windowBlue = 0x29536B;
constexpr std::int64_t steel = 0x222936;
constexpr std::int64_t orange = 0xFFAA38;

// The per-channel median colour of a row's opaque pixels.
std::int64_t medianColor(const SubjectPixels& pixels, std::int64_t y,
                         const std::vector<std::int64_t>& columns) {
    std::int64_t color = 0;
    std::vector<std::uint8_t> values(columns.size());
    for (int c = 0; c < 3; ++c) {
        for (std::size_t i = 0; i < columns.size(); ++i)
            values[i] = pixels.rgba[std::size_t(4 * (y * pixels.width + columns[i]) + c)];
        std::sort(values.begin(), values.end());
        // Red goes in first and ends in the top byte. An even count takes the upper middle value,
        // index 2 of 4, and columns must not be empty.
        color = (color << 8) | values[values.size() / 2];
    }
    return color;
}

}  // namespace

std::optional<Barge> Barge::fit(const SubjectPixels& pixels) {
    if (!pixels.validShape()) return std::nullopt;
    const std::int64_t W = pixels.width, H = pixels.height;
    if (!(H < W) || H < 40) return std::nullopt;

    std::vector<std::vector<std::int64_t>> rows(static_cast<std::size_t>(H));
    for (std::int64_t y = 0; y < H; ++y) {
        for (std::int64_t x = 0; x < W; ++x) {
            // Columns are added from left to right, so front() is a row's leftmost opaque pixel
            // and back() its rightmost, whatever gaps lie between.
            if (pixels.rgba[std::size_t(4 * (y * W + x) + 3)] >= 128)
                rows[std::size_t(y)].push_back(x);
        }
    }
    auto row = [&](std::int64_t y) -> const std::vector<std::int64_t>& {
        return rows[std::size_t(y)];
    };
    auto count = [&](std::int64_t y) { return std::int64_t(row(y).size()); };

    // The hull: the widest row of the bottom quarter, the upper one on a tie.
    std::int64_t C = (3 * H) / 4;
    for (std::int64_t y = C + 1; y < H; ++y) {
        if (count(y) > count(C)) C = y;
    }
    // For W = 300 the hull row needs at least 201 opaque pixels, which also makes back() valid
    // below.
    if (count(C) <= (2 * W) / 3) return std::nullopt;
    // E serves as both the hull's right end and its length, since the left end is counted as
    // column 0.
    const std::int64_t E = row(C).back();

    // The top of the crane must lie in the top eighth.
    std::int64_t j = 0;
    while (j < H && count(j) < 2) ++j;
    if (!(j < H / 8)) return std::nullopt;
    const std::int64_t topFirst = row(j).front();

    // The elbow: the mid-height row reaching furthest right, beyond the hull's end.
    std::int64_t F = H / 4;
    // An empty row counts as column 0, so it can't win the strict comparison below.
    auto lastColumn = [&](std::int64_t y) { return row(y).empty() ? 0 : row(y).back(); };
    for (std::int64_t y = F + 1; y < (3 * H) / 5; ++y) {
        if (lastColumn(y) > lastColumn(F)) F = y;
    }
    if (row(F).empty()) return std::nullopt;
    const std::int64_t G = row(F).back();
    // With W = 240 and E = 200 the elbow must reach beyond column 220.
    if (G <= E + W / 12) return std::nullopt;

    // The jib: a sparse row spanning far to the left.
    std::optional<std::int64_t> M;
    for (std::int64_t y = H / 6; y < F && !M; ++y) {
        // Few pixels over a wide span means thin, separate pieces: at W = 240, fewer than 40
        // pixels spread over more than 80 columns. The loop stops at the uppermost such row.
        if (!row(y).empty() && count(y) < W / 6 && row(y).back() - row(y).front() > W / 3) M = y;
    }
    if (!M) return std::nullopt;
    const std::int64_t t = row(*M).front();
    // From left to right the order must be jib end, crane top, elbow, with clear gaps between
    // them.
    if (!(t + W / 4 < topFirst && topFirst < G - W / 16)) return std::nullopt;

    const std::int64_t K = (2 * H) / 3;
    if (row(K).empty()) return std::nullopt;
    const std::int64_t kMid = row(K)[row(K).size() / 2];
    if (!(t < kMid && kMid < topFirst && count(K) < W / 3)) return std::nullopt;

    std::vector<std::int64_t> superstructure;
    // Never ends up empty: row j has at least two pixels, and j < H / 8 lies above F, which is at
    // least H / 4.
    for (std::int64_t y = j; y < F; ++y) {
        if (!row(y).empty()) superstructure.push_back(y);
    }
    const std::int64_t craneRow = superstructure[superstructure.size() / 2];

    const double w = double(W), half = double(E) / 2;
    // The elbow is moved in from the silhouette's outer edge: W = 240, E = 200 and G = 230 give
    // (220 - 100) / 240 = 0.5. Adding 0.09 sets the hull row about level with the top of make's
    // hull box, 0.057 + 0.034 = 0.091.
    return Barge{.length = double(E) / w,
                 .craneX = (double(kMid) - half) / w,
                 .elbowX = (double(G - W / 24) - half) / w,
                 .elbowY = double(C - (F + H / 12)) / w + 0.09,
                 .topX = (double(topFirst) - half) / w,
                 .topY = double(C - j) / w + 0.09,
                 .jibX = (double(t) - half) / w,
                 .jibY = double(C - *M) / w + 0.09,
                 .hullColor = medianColor(pixels, C, row(C)),
                 .craneColor = medianColor(pixels, craneRow, row(craneRow))};
}

std::shared_ptr<scene::Node> Barge::make() const {
    Model model;
    model.node()->setName("barge");
    const double L = length, D = 0.39 * L, xc = -0.3 * L;
    auto part = [&](std::shared_ptr<scene::Geometry> geometry, std::int64_t color,
                    const geo::Vec3d& at, const PartOptions& options = {}) {
        addPart(model, std::move(geometry), color, at, options);
    };
    auto box = [&](double w, double h, double l, double chamfer, std::int64_t color,
                   const geo::Vec3d& at) {
        part(scene::Geometry::box(w, h, l, chamfer), color, at);
    };
    // A box of the given section from (x1, y1) to (x2, y2), turned about z.
    auto bar = [&](geo::Vec2d from, geo::Vec2d to, double section, double chamfer,
                   std::int64_t color, double z = 0) {
        // The box is built along x around its own centre, so it is placed at the midpoint and
        // turned: (0, 0) to (0.3, 0.4) gives a length of 0.5 at (0.15, 0.2).
        const geo::Vec2d d = to - from, mid = (from + to) * 0.5;
        part(scene::Geometry::box(std::hypot(d.x, d.y), section, section, chamfer), color,
             {mid.x, mid.y, z}, {.euler = {.z = std::atan2(d.y, d.x)}});
    };
    // Turns parts built around the y axis to lie along z, so tyres face outwards and pins run
    // through the boom.
    const PartOptions upright{.euler = {.x = std::numbers::pi / 2}};

    // The three layers overlap slightly in height (0 to 0.026, 0.023 to 0.091, 0.087 to 0.099),
    // which leaves no gap between them.
    box(0.96 * L, 0.026, 0.94 * D, 0.0052, hullRed, {0, 0.013, 0});
    box(L, 0.068, D, 0.012, hullColor, {0, 0.057, 0});
    box(1.01 * L, 0.012, 1.02 * D, 0.0024, deckGrey, {0, 0.093, 0});
    box(0.14, 0.069, 0.16, 0.012, cream, {xc, 0.134, 0});
    box(0.12, 0.046, 0.14, 0.0092, windowBlue, {xc, 0.19, 0});
    box(0.15, 0.014, 0.16, 0.0028, cream, {xc, 0.218, 0});
    // The posts are 0.144 deep against the window block's 0.14, so they stand out and divide the
    // glass.
    for (const double x : {xc - 0.05, xc, xc + 0.05})
        box(0.008, 0.048, 0.144, 0.0096, cream, {x, 0.19, 0});
    for (const double side : {-1.0, 1.0}) {
        const double z = side * D / 2;
        // The outermost tyres sit at 3/7 of L, inside the hull's end at L / 2, and the rail's half
        // length of 0.44 L just passes the last posts.
        for (int i = -3; i <= 3; ++i) {
            part(scene::Geometry::torus(0.021, 0.007), steel, {i * L / 7, 0.065, z}, upright);
            box(0.004, 0.033, 0.004, 0.0066, cream, {i * L / 7, 0.115, z});
        }
        box(0.88 * L, 0.004, 0.004, 0.0008, orange, {0, 0.131, z});
    }

    const geo::Vec2d base{craneX, 0.175}, elbow{elbowX, elbowY}, top{topX, topY}, jib{jibX, jibY};
    const geo::Vec2d heel{craneX - 0.071, 0.15};
    part(scene::Geometry::cylinder(0.081, 0.054), steel, {craneX, 0.126, 0});
    box(0.15, 0.064, 0.13, 0.012, craneColor, {craneX, 0.175, 0});
    bar(base, elbow, 0.036, 0.00504, craneColor);
    bar(elbow, top, 0.028, 0.00392, craneColor);
    box(0.074, 0.078, 0.078, 0.012, craneColor, {elbowX, elbowY, 0});
    for (const geo::Vec2d& pin : {base, elbow, top})
        part(scene::Geometry::cylinder(0.018, 0.09), orange, {pin.x, pin.y, 0}, upright);
    for (const double z : {-0.018, 0.018}) bar(heel, jib, 0.009, 0.00126, steel, z);
    // Eight rungs divide the jib into seven equal steps, both ends included; 7.0 keeps the
    // division from truncating to 0.
    for (int k = 0; k <= 7; ++k) {
        const geo::Vec2d p = heel + (jib - heel) * (k / 7.0);
        box(0.007, 0.007, 0.04, 0.0014, craneColor, {p.x, p.y, 0});
    }
    bar(jib, base, 0.003, 0.00042, steel);
    // The hoist line ends at 0.23, inside the hook block, which spans 0.213 to 0.239.
    bar(jib, {jibX, 0.23}, 0.003, 0.00042, steel);
    box(0.019, 0.026, 0.02, 0.0052, orange, {jibX, 0.226, 0});
    return model.node();
}

}  // namespace qv
