/*
 * Recognises a rectangular tray of food in a cut-out and builds it as a wooden basket or a metal
 * griddle. The fit reduces the photo to two opaque rows, back and front, whose ends span a
 * trapezoid; `project` maps tray coordinates into that trapezoid. The colour census that accepts
 * or rejects the fit samples through this mapping, and the model later uses it again to texture
 * and raise the food. The model therefore relies on the grid and the two rows that passed the fit.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "main/keepsakes/objects/CraftDetail.h"
#include "main/modelkit/Lathe.h"
#include "main/modelkit/Model.h"
#include "main/modelkit/Parts.h"
#include "platform/scene/Geometry.h"
#include "platform/scene/Path.h"

namespace qv::CraftSculpture::detail {
namespace {

// There is no bounds check here: callers pass a column and a row already inside the grid.
const std::uint8_t* pixel(const SubjectPixels& pixels, std::int64_t column, std::int64_t row) {
    return &pixels.rgba[std::size_t(4 * (row * pixels.width + column))];
}

// The opaque run of one row: first opaque column to last, height 1; the zero rectangle for a
// row without opaque pixels.
geo::Rect span(const SubjectPixels& pixels, std::int64_t row) {
    std::int64_t first = -1, last = -1;
    if (row >= 0 && row < pixels.height) {
        for (std::int64_t x = 0; x < pixels.width; ++x) {
            if (pixel(pixels, x, row)[3] < 128) continue;
            if (first < 0) first = x;
            last = x;
        }
    }
    if (first < 0) return geo::Rect{};
    // Gaps inside the run count as part of it: opaque columns 3 and 7 alone give minX 3 and width
    // 5.
    return geo::Rect{{double(first), double(row)}, {double(last - first + 1), 1}};
}

// Numbers of samples, not pixels. One sample can count for two rim lines, as the one at i = 1, j =
// 1 does for `left` and `backRim`.
struct Census {
    int left = 0, right = 0, backRim = 0, frontRim = 0, food = 0, dark = 0;
};

// 21 × 21 samples in tray coordinates: rim colours on the four rim lines, food and dark
// colours inside.
Census census(const Tray& tray) {
    const SubjectPixels& g = tray.pixels;
    Census c;
    for (int i = 0; i <= 20; ++i) {
        for (int j = 0; j <= 20; ++j) {
            const geo::Vec2f p = tray.project(float(j) / 20.0f, float(i) / 20.0f);
            const auto column =
                std::clamp<std::int64_t>(std::int64_t(p.x * float(g.width)), 0, g.width - 1);
            const auto row =
                std::clamp<std::int64_t>(std::int64_t(p.y * float(g.height)), 0, g.height - 1);
            const std::uint8_t* s = pixel(g, column, row);
            if (s[3] < 128) continue;
            const int r = s[0], gr = s[1], b = s[2];
            const int hi = std::max({r, gr, b}), lo = std::min({r, gr, b});
            // Wood must be warm, falling from red to green to blue: (193, 138, 86) passes with
            // steps of 55 and 52. Metal passes when dark or nearly grey: (180, 183, 187) has a
            // spread of 7.
            const bool rim =
                tray.wood ? r >= 75 && r - gr >= 13 && gr - b >= 10 : hi <= 84 || hi - lo < 35;
            if (rim) {
                // The rim lines lie one step, 5 % of the tray, inside the fitted edges, and have
                // 21 samples each.
                c.left += j == 1;
                c.right += j == 19;
                c.backRim += i == 1;
                c.frontRim += i == 19;
            }
            if (i >= 3 && i <= 17 && j >= 3 && j <= 17) {
                const bool food = tray.wood ? r >= 71 && (b > gr + 6 || gr - b >= 61 || gr >= 166)
                                            : r >= 86 && r - gr >= 25 && gr - b >= 10;
                c.food += food;
                c.dark += hi <= 84;
            }
        }
    }
    return c;
}

}  // namespace

// Blends linearly between the back row (v = 0) and the front row (v = 1), then divides by the grid
// size to get a unit position from the top left. With left ends at 20 behind and 10 in front, u =
// 0 and v = 0.5 give column 15.
geo::Vec2f Tray::project(float u, float v) const {
    const auto bx = float(back.minX()), bw = float(back.width()), by = float(back.midY());
    const auto fx = float(front.minX()), fw = float(front.width()), fy = float(front.midY());
    return {((1 - v) * (bx + u * bw) + v * (fx + u * fw)) / float(pixels.width),
            ((1 - v) * by + v * fy) / float(pixels.height)};
}

// The checks run from cheap to costly: size and aspect, the band of wide rows, the straightness of
// the sides, then the colours. The first that fails ends the fit.
std::optional<Tray> Tray::fit(const SubjectPixels& pixels, bool wood) {
    if (!pixels.validShape()) return std::nullopt;
    const std::int64_t w = pixels.width, h = pixels.height;
    if (std::min(w, h) < 40) return std::nullopt;
    const double aspect = double(w) / double(h);
    if (wood ? !(aspect >= 0.85 && aspect <= 1.55) : !(aspect >= 1.65 && aspect <= 2.8)) {
        return std::nullopt;
    }
    // The band of wide rows.
    const auto r = rows(pixels);
    auto wide = [&](std::int64_t n) { return 3 * n >= 2 * w; };
    auto first = std::find_if(r.begin(), r.end(), wide);
    if (first == r.end()) return std::nullopt;
    const std::int64_t top = first - r.begin();
    // The distance from a reverse iterator to `rend` is the element's index plus one, hence the
    // -1. The search can't fail, because a wide row was found from the other end.
    std::int64_t bottom = std::int64_t(r.rend() - std::find_if(r.rbegin(), r.rend(), wide)) - 1;
    if (!(bottom - top >= (2 * h) / 3)) return std::nullopt;
    // A basket's lower third is its outer wall, not the opening.
    if (wood) bottom = top + (2 * (bottom - top)) / 3;

    // Two rows in from the band's ends avoids its ragged border. For wood with a band from 10 to
    // 100, `bottom` becomes 70 and the rows taken are 12 and 68.
    Tray tray{wood, pixels, span(pixels, top + 2), span(pixels, bottom - 2)};
    const geo::Rect &back = tray.back, &front = tray.front;
    if (!(back.width() > 0.62 * double(w) && front.width() > 0.72 * double(w))) {
        return std::nullopt;
    }
    // Straight sides between the back and the front row.
    for (int k = 1; k <= 3; ++k) {
        // At a quarter, half and three quarters of the way, both ends must lie within 4.5 % of the
        // width of the straight line. An empty row fails on its right end, since `span` gives 0
        // there while the line stays beyond 0.62 of the width.
        const double t = 0.25 * k;
        const auto row = std::int64_t(std::round(back.minY() + (front.minY() - back.minY()) * t));
        const geo::Rect s = span(pixels, row);
        if (!(std::abs(s.minX() - (back.minX() + (front.minX() - back.minX()) * t)) <
                  0.045 * double(w) &&
              std::abs(s.maxX() - (back.maxX() + (front.maxX() - back.maxX()) * t)) <
                  0.045 * double(w))) {
            return std::nullopt;
        }
    }
    const Census c = census(tray);
    // Out of 21 samples on each rim line, and 225 inside for food and for dark.
    if (std::min({c.left, c.right, c.backRim, c.frontRim}) < 9 || c.food < 12) {
        return std::nullopt;
    }
    if (!wood && c.dark < 55) return std::nullopt;
    return tray;
}

std::shared_ptr<scene::Node> Tray::make(const gfx::Image& texture) const {
    const double w = double(pixels.width), h = double(pixels.height);
    struct Sizes {
        double depth, wall, length, breadth, thickness;
        std::int64_t wallColor, baseColor;
        Finish finish;
        float foodScale, su, sv, v0, lift;
        double tilt;
    };
    // `length` is the depth less one thickness and `breadth` is 1 less one thickness, because
    // walls are placed by their centre lines; this puts the outer faces at depth / 2 and 0.5.
    // Change a thickness and both must follow. The griddle takes its depth from the photo: 200 ×
    // 100 gives 0.5, while 280 × 100 would give 0.357 and is raised to 0.43.
    const Sizes z = wood ? Sizes{0.9,           0.32,  0.835, 0.935, 0.065, 0xC18A56, 0x94633A,
                                 Finish::maple, 0.16f, 0.78f, 0.77f, 0.59f, 0.2f,     0.52}
                         : Sizes{std::max(h / w, 0.43),
                                 0.085,
                                 std::max(h / w, 0.43) - 0.032,
                                 0.968,
                                 0.032,
                                 0xB4B7BB,
                                 0x302E2B,
                                 Finish::aluminum,
                                 0.066f,
                                 0.89f,
                                 0.89f,
                                 0.5f,
                                 0.062f,
                                 0.65};
    const double D = z.depth, H = z.wall, L = z.length, B = z.breadth, T = z.thickness;
    const double c = std::min(0.15 * H, 0.006);

    Model model(z.finish, {});
    addPart(model, partBox(B, 0.035, L, 0.00525), z.baseColor, {0, 0.018, 0});
    for (int s : {-1, 1}) {
        addPart(model, partBox(1.0, H, T, c), z.wallColor, {0, H / 2, s * L / 2});
        // Shortened by both thicknesses, the side walls fit between the front and back walls
        // instead of overlapping them at the corners.
        addPart(model, partBox(T, H, D - 2 * T, c), z.wallColor, {s * B / 2, H / 2, 0});
        if (wood) {
            addPart(model, partBox(0.09, 0.07, 0.88 * D, 0.006), 0xD3AA77, {0.245 * s, -0.035, 0});
            scene::Path lashing;
            lashing.moveTo(0, -0.021);
            lashing.lineTo(0.079 * s, -0.034);
            lashing.lineTo(0.079 * s, 0.034);
            lashing.lineTo(0, 0.021);
            lashing.close();
            for (int s2 : {-1, 1}) {
                for (double y : {0.06, 0.16, 0.26}) {
                    // The extra 0.008 makes the lashing deeper than the wall, so it isn't buried
                    // in it.
                    addPart(model, scene::Geometry::shape(lashing, T + 0.008), 0x754325,
                            {0.425 * s, y, s2 * L / 2});
                }
            }
        } else {
            for (int k = -8; k <= 8; ++k) {
                // Ridges of D / 28 at steps of D / 20 leave gaps between them. The 0.484 is half
                // the griddle's breadth, the centre of its side wall.
                addPart(model, partBox(0.019, 0.004, D / 28, 0.0006), 0x37322E,
                        {0.484 * s, H, k * D / 20});
            }
        }
    }

    // The food: 49 square rings shrinking inwards, lifted by the photo's food colours and
    // textured through the tray's trapezoid.
    const std::int64_t gw = pixels.width, gh = pixels.height;
    // Averages a 5 × 5 pixel window into a height from 0 to 1. Each pixel is clamped before the
    // sum, so one bright pixel adds at most 1/25. On metal, (150, 100, 90) gives 40 / 65, about
    // 0.62.
    auto relief = [&](float x, float y) {
        float sum = 0;
        for (int i = -2; i <= 2; ++i) {
            const auto row = std::clamp<std::int64_t>(
                std::int64_t(float(gh) * (float(i) / float(gh) + y)), 0, gh - 1);
            for (int j = -2; j <= 2; ++j) {
                const auto col = std::clamp<std::int64_t>(
                    std::int64_t(float(gw) * (x + float(j) / float(gw))), 0, gw - 1);
                const std::uint8_t* p = &pixels.rgba[std::size_t(4 * (row * gw + col))];
                const float r = p[0], g = p[1], b = p[2];
                const float value =
                    wood ? std::max(r - 60, g - 50) / 65 : std::max(r - g - 10, r - b - 20) / 65;
                sum += std::clamp(value, 0.0f, 1.0f);
            }
        }
        return sum / 25;
    };
    const float innerWidth = 1 - 2 * float(T), innerDepth = float(D) - 2 * float(T);
    std::vector<std::vector<geo::Vec3f>> rings;
    std::vector<std::vector<geo::Vec2f>> uvs;
    for (int n = 0; n <= 48; ++n) {
        // `m` shrinks from 1 to 1/49 and `q` is the ring's half side. `e` starts at 0 and passes 1
        // at n = 10, so the outermost ring lies flat and the next nine rise gradually.
        const float m = 1 - float(n) / 49, q = 0.5f * m, e = 5 * (1 - m);
        std::vector<geo::Vec3f> ring;
        std::vector<geo::Vec2f> uv;
        for (int p = 0; p <= 160; ++p) {
            // The last point repeats the first to close the ring; setting its angle to exactly 0
            // avoids a seam from rounding in sin(2π).
            const float a = p == 160 ? 0.0f : std::numbers::pi_v<float> * float(p) / 80;
            const float sa = std::sin(a), ca = std::cos(a);
            // Pushes the circle out to a square: at 45° both coordinates become q, the corner. The
            // divisor never falls below about 0.707.
            const float k = q / std::max(std::abs(sa), std::abs(ca));
            const float xh = sa * k, zh = ca * k;
            const geo::Vec2f photo = project(0.5f + z.su * xh, z.v0 + z.sv * zh);
            float height = relief(photo.x, photo.y) * z.foodScale;
            if (e < 1) height *= e;
            ring.push_back({innerWidth * xh, height, innerDepth * zh});
            uv.push_back(photo);
        }
        rings.push_back(std::move(ring));
        uvs.push_back(std::move(uv));
    }
    auto foodMaterial = scene::Material::make();
    foodMaterial->lightingModel = scene::LightingModel::blinn;
    foodMaterial->diffuse.set(texture);
    auto food = lathe(rings, uvs, true, 1, foodMaterial);
    food->setName("food");
    food->setPosition({food->position().x, z.lift, food->position().z});
    model.node()->addChild(food);

    const geo::Vec3d euler = model.node()->eulerAngles();
    model.node()->setEulerAngles({z.tilt, euler.y, euler.z});
    // The tilt stays on the inner node, so a caller can turn or place the root without overwriting
    // it.
    auto root = scene::Node::make();
    root->addChild(model.node());
    return root;
}

}  // namespace qv::CraftSculpture::detail
