/*
 * Measures a dish in a cut-out and sweeps its cross-section into one closed mesh. The outline
 * supplies the directions for the rim colour and for the mesh rings; the rim colour is the
 * reference for telling food from glaze, both when choosing plate or bowl and when raising the
 * well. Rings are then added in order from the well's centre outwards, over the rim, down the wall
 * and in to the base centre, each joined to the one before. The triangles are sorted into four
 * lists whose order must match the materials.
 */
#include "main/keepsakes/objects/DishModel.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "main/keepsakes/objects/DishDetail.h"
#include "main/keepsakes/objects/Carving.h"
#include "main/modelkit/Finish.h"
#include "platform/geometry/Numeric.h"
#include "platform/scene/Geometry.h"

namespace qv::DishModel {

using namespace detail;

using geo::Vec2d;
using geo::Vec2f;
using geo::Vec3f;

namespace {

// Must equal the size of `Outline`: a ring adds one vertex per direction, and its triangles find
// the previous ring by stepping back this many.
constexpr int sides = 128;

// The straight-from-the-bytes colour of the pixel at a unit position (top-left origin), or
// nothing when it is not subject. Positions are clamped into the grid.
std::optional<Vec3f> sample(const SubjectPixels& pixels, double x, double y) {
    const auto column =
        std::clamp<std::int64_t>(std::int64_t(x * double(pixels.width)), 0, pixels.width - 1);
    const auto row =
        std::clamp<std::int64_t>(std::int64_t(y * double(pixels.height)), 0, pixels.height - 1);
    const std::uint8_t* p = &pixels.rgba[std::size_t(4 * (row * pixels.width + column))];
    if (p[3] < 128) return std::nullopt;
    return Vec3f{float(p[0]) / 255.0f, float(p[1]) / 255.0f, float(p[2]) / 255.0f};
}

// The mean distance to the rim colour over an 8 × 8 grid of positions; 0 without subject.
float bandDifference(const SubjectPixels& pixels, Vec3f rim, Vec2d x, Vec2d y) {
    // `x` and `y` are ranges, from their first to their second component, with both ends sampled.
    // Distances are between colours with channels from 0 to 1.
    float sum = 0;
    int count = 0;
    for (int i = 0; i <= 7; ++i) {
        for (int j = 0; j <= 7; ++j) {
            const auto color = sample(pixels, x.x + double(i) * (x.y - x.x) / 7.0,
                                      y.x + double(j) * (y.y - y.x) / 7.0);
            if (!color) continue;
            sum += geo::distance(*color, rim);
            ++count;
        }
    }
    return count > 0 ? sum / float(count) : 0.0f;
}

std::shared_ptr<scene::Material> ceramic(Vec3f color) {
    auto material = scene::Material::make();
    material->diffuse.set(scene::Color::sRGB(color.x, color.y, color.z));
    Finish::glaze.apply(*material);
    return material;
}

}  // namespace

Outline detail::outline(const SubjectPixels& pixels) {
    const bool square = pixels.form == SubjectPixels::Form::rectangularDish;
    Outline directions;
    for (int k = 0; k < sides; ++k) {
        const double a = double(k) * 2.0 * std::numbers::pi / double(sides);
        // For the square dish at 45°, both powers are 0.0625, so f is about 1.297 and the corner
        // lies near (0.917, 0.917) instead of (0.707, 0.707).
        const double f =
            square ? std::pow(std::pow(std::cos(a), 8.0) + std::pow(std::sin(a), 8.0), -1.0 / 8.0)
                   : 1.0;
        directions[std::size_t(k)] = Vec2d{std::cos(a), std::sin(a)} * f;
    }
    return directions;
}

geo::Vec3f detail::rimColor(const SubjectPixels& pixels, const Outline& outline) {
    std::array<std::vector<float>, 3> channels;
    for (const Vec2d& p : outline) {
        if (auto c = sample(pixels, 0.5 + 0.45 * p.x, 0.5 + 0.45 * p.y)) {
            channels[0].push_back(c->x);
            channels[1].push_back(c->y);
            channels[2].push_back(c->z);
        }
    }
    // The three channels are filled together, so testing one is enough. The median below needs at
    // least one value.
    if (channels[0].empty()) return {0.91f, 0.91f, 0.91f};
    // The upper median, index count / 2.
    auto median = [](std::vector<float>& values) {
        // Four values give index 2, the third smallest. `nth_element` reorders the vector in
        // place, and channels are treated separately, so the result need not be the colour of an
        // actual pixel.
        const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
        std::nth_element(values.begin(), middle, values.end());
        return *middle;
    };
    return {median(channels[0]), median(channels[1]), median(channels[2])};
}

Shape detail::shape(const SubjectPixels& pixels, geo::Vec3f rim) {
    const double squareness = std::min(double(pixels.height) / double(pixels.width), 1.0);
    // Low differences mean glaze, and a band without subject pixels counts as such with 0. For the
    // far wall, top 0.30 against bottom 0.18 passes, while 0.25 against 0.18 fails the 1.45 ratio,
    // which asks for more than 0.261.
    const float top = bandDifference(pixels, rim, {0.28, 0.72}, {0.14, 0.34});
    const float bottom = bandDifference(pixels, rim, {0.28, 0.72}, {0.74, 0.93});
    const float centre = bandDifference(pixels, rim, {0.36, 0.64}, {0.36, 0.64});
    const float edges = (bandDifference(pixels, rim, {0.38, 0.62}, {0.08, 0.20}) +
                         bandDifference(pixels, rim, {0.38, 0.62}, {0.80, 0.92})) /
                        2.0f;
    // The far inner wall shows content while the near outer wall shows glaze; or the dish is
    // seen from above, its content in the middle and glaze at both edges.
    const bool farWall = top > 0.22f && bottom < 0.22f && top > 1.45f * bottom;
    const bool fromAbove = squareness > 0.72 && edges < 0.14f && centre > 0.28f;

    bool deep = false;
    if (pixels.form != SubjectPixels::Form::rectangularDish) {
        // A flag that is set wins over the cues, whether true or false. A rectangular dish ignores
        // both and stays shallow.
        deep = pixels.deepBowl.value_or(squareness > 0.65 && (farWall || fromAbove));
    }
    // A flatter cut-out means a dish seen more from the side: squareness 0.7 gives 0.385, below
    // about 0.56 the depth stays at 0.31, and above about 0.91 at 0.5.
    const double shallowDepth = std::clamp(squareness * 0.55, 0.31, 0.5);
    // The values follow the order of `Shape`'s fields, so reordering those changes the dish
    // without a compile error.
    if (deep) return {true, 0.5, 0.36, 0.98, 0.465, 0.42};
    const bool square = pixels.form == SubjectPixels::Form::rectangularDish;
    return {false, shallowDepth, square ? 0.16 : 0.14, 0.86, 0.48, 0.72};
}

std::shared_ptr<scene::Node> make(const SubjectPixels& pixels, const gfx::Image& texture) {
    // Every pixel and relief index below stays inside grids of a valid shape.
    if (!pixels.validShape()) return nullptr;
    const auto w = pixels.width, h = pixels.height;
    const Outline directions = outline(pixels);
    const Vec3f rim = rimColor(pixels, directions);
    const Shape dish = shape(pixels, rim);
    const auto relief = Carving::contours(pixels.rgba, int(w), int(h), rim);

    auto well = scene::Material::make();
    well->lightingModel = scene::LightingModel::blinn;
    well->locksAmbientWithDiffuse = true;
    well->diffuse.set(texture);
    // The photo is split between reflected and emitted light, so the food stays visible where
    // little light falls.
    well->diffuse.intensity = 0.78;
    well->emission.set(texture);
    well->emission.intensity = 0.18;
    well->specular.set(scene::Color::genericGray(0.08));
    auto gold = scene::Material::make();
    gold->diffuse.set(scene::Color::sRGB(220.0 / 255.0, 163.0 / 255.0, 84.0 / 255.0));
    Finish::brass.apply(*gold);

    std::vector<Vec3f> positions;
    std::vector<Vec2f> uvs;
    // Triangle indices by material: 0 well, 1 glaze, 2 gold, 3 dark glaze.
    std::array<std::vector<std::uint32_t>, 4> lists;
    const double sinT = std::sin(dish.tilt), cosT = std::cos(dish.tilt);
    // A ring of vertices at radius share k and height d above the dish plane, which is turned
    // by the tilt about x; the band between it and the previous ring goes to `list`.
    auto ring = [&](double k, auto height, int list) {
        const auto start = std::uint32_t(positions.size());
        for (const Vec2d& p : directions) {
            const Vec2d uv{0.5 + dish.textureScale * k * p.x, 0.5 + dish.textureScale * k * p.y};
            const double d = height(uv);
            const double x = 0.5 * k * p.x, f = -dish.depth * k * p.y;
            // Without tilt the dish would stand upright, facing +z; the tilt turns its face
            // upwards. `f` is negative for the lower half of the photo, which therefore comes to
            // lie lower and nearer the viewer.
            positions.push_back(
                Vec3f{float(x), float(d * sinT + f * cosT), float(d * cosT - f * sinT)});
            uvs.push_back(uv.to<float>());
        }
        // The first ring has no predecessor, and `a - sides` would wrap around below zero.
        if (list < 0) return;
        for (std::uint32_t m = 0; m < sides; ++m) {
            // The modulo joins the last direction to the first. No doubled seam vertex is needed,
            // because texture positions come from the flat photo and don't wrap round the dish.
            const std::uint32_t a = start + m, b = start + (m + 1) % sides;
            // This winding faces the well towards the viewer. Because the rings follow the section
            // in one direction, the same order faces outwards on the wall and the base too.
            lists[std::size_t(list)].insert(lists[std::size_t(list)].end(),
                                            {a - sides, b, a, a - sides, b - sides, b});
        }
    };
    auto flat = [](double d) { return [d](Vec2d) { return d; }; };

    // The well: the food's roughness and relief fade out towards its edge.
    auto pixel = [&](std::int64_t column, std::int64_t row) {
        column = std::clamp<std::int64_t>(column, 0, w - 1);
        row = std::clamp<std::int64_t>(row, 0, h - 1);
        return &pixels.rgba[std::size_t(4 * (row * w + column))];
    };
    auto reliefAt = [&](std::int64_t column, std::int64_t row) {
        // Columns −1 … w and rows −1 … h are the relief's border cells.
        column = std::clamp<std::int64_t>(column, -1, w);
        row = std::clamp<std::int64_t>(row, -1, h);
        // The border makes a relief row w + 2 cells long and shifts both indices by one: with w =
        // 10, pixel (0, 0) is cell 13.
        return double(relief[std::size_t((row + 1) * (w + 2) + column + 1)]);
    };
    for (int e = 0; e <= 48; ++e) {
        const double k = 0.918 * double(e) / 48.0;
        // Full strength up to k = 0.718, then a linear fall to 0 at 0.918, so the well's edge is
        // level where the rim begins.
        const double fade = std::clamp((0.918 - k) * 5.0, 0.0, 1.0);
        ring(
            k,
            [&](Vec2d uv) {
                float roughness = 0;
                for (int dy = -2; dy <= 2; ++dy) {
                    for (int dx = -2; dx <= 2; ++dx) {
                        const std::uint8_t* p = pixel(std::int64_t(uv.x * double(w) + dx),
                                                      std::int64_t(uv.y * double(h) + dy));
                        // Pixels that aren't subject add nothing, yet the sum is still divided by
                        // 25, so the surface is calmer near the cut-out's edge.
                        if (p[3] < 128) continue;
                        const Vec3f c{float(p[0]) / 255.0f, float(p[1]) / 255.0f,
                                      float(p[2]) / 255.0f};
                        roughness += std::min(geo::distance(c, rim), 1.0f);
                    }
                }
                const double bump = 0.012 + 0.047 * double(roughness) / 25.0;
                // Relief values belong to pixel centres, hence the half: a position of 3.5 pixels
                // reads column 3 unmixed. Between centres the four neighbours are blended.
                const double X = uv.x * double(w) - 0.5, Y = uv.y * double(h) - 0.5;
                const auto cx = std::int64_t(X), cy = std::int64_t(Y);
                const double fx = X - std::floor(X), fy = Y - std::floor(Y);
                const double value =
                    ((1 - fx) * reliefAt(cx, cy) + fx * reliefAt(cx + 1, cy)) * (1 - fy) +
                    fy * ((1 - fx) * reliefAt(cx, cy + 1) + fx * reliefAt(cx + 1, cy + 1));
                return (dish.rim - 0.023) + (bump + value * 0.079) * fade;
            },
            e == 0 ? -1 : 0);
    }
    const double H = dish.rim, S = dish.footShare;
    ring(0.958, flat(H), 1);          // rim inside
    ring(0.982, flat(H + 0.004), 2);  // rim top, gold
    ring(1.0, flat(H - 0.005), 1);    // rim lip
    ring(0.995, flat(H - 0.023), 1);  // rim outside
    ring(0.985, flat(H - 0.037), 2);  // gold line
    for (int n = 1; n <= 16; ++n) {   // the wall, a quarter circle down to the foot
        // n = 0 would repeat the gold line at 0.985 and H - 0.037, so the loop starts at 1. At n =
        // 16 the wall reaches radius S and height 0.036, above the foot ring.
        const double angle = double(n) * std::numbers::pi / 32.0;
        ring(S + (0.985 - S) * std::cos(angle), flat(0.036 + (H - 0.073) * (1.0 - std::sin(angle))),
             1);
    }
    ring(S, flat(0.012), 3);       // foot
    ring(S - 0.01, flat(0.0), 2);  // foot edge, gold
    ring(0.0, flat(0.0), 3);       // base centre

    // Smooth normals summed over all four lists, so they run on across the lists' borders.
    std::vector<Vec3f> normals(positions.size());
    for (const auto& list : lists) {
        for (std::size_t t = 0; t + 2 < list.size(); t += 3) {
            const Vec3f &A = positions[list[t]], &B = positions[list[t + 1]],
                        &C = positions[list[t + 2]];
            // Left unnormalised, the cross product weights a face by its area, and the zero-area
            // triangles at the two centres add nothing.
            const Vec3f face = geo::cross(B - A, C - A);
            for (int j = 0; j < 3; ++j) normals[list[t + std::size_t(j)]] += face;
        }
    }
    for (Vec3f& normal : normals) {
        normal = geo::normalize(normal);
        if (normal == Vec3f{}) normal = {0, 1, 0};
    }

    std::vector<scene::GeometryElement> elements;
    // This empties the lists, so it has to come after the normals are summed.
    for (auto& list : lists) elements.push_back({std::move(list)});
    auto geometry = scene::Geometry::custom(
        {scene::GeometrySource::vertices(positions), scene::GeometrySource::normals(normals),
         scene::GeometrySource::texcoords(uvs)},
        std::move(elements));
    // Materials pair with elements by position, in the order of `lists`.
    geometry->setMaterials({well, ceramic(rim), gold, ceramic(rim * 0.66f)});
    auto node = scene::Node::make(geometry);
    node->setName(dish.deep ? "bowl" : "plate");
    return node;
}

}  // namespace qv::DishModel
