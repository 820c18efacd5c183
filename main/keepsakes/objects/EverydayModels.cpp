// The everyday keepsakes: the mug and the stemmed glass, turned on the lathe, and the carved
// reliefs of the other everyday forms.

#include "main/keepsakes/objects/EverydayModels.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "main/keepsakes/objects/BottleModel.h"
#include "main/keepsakes/objects/EverydayDetail.h"
#include "main/keepsakes/objects/Carving.h"
#include "main/modelkit/Finish.h"
#include "main/modelkit/Lathe.h"
#include "platform/scene/Geometry.h"
#include "platform/scene/Material.h"

namespace qv::EverydayModels {

namespace detail {

// Reads only from `profile`, so a smoothed radius never feeds the next one. The window is cut
// short at the ends: of ten pairs, the first takes the mean of radii 0 to 3 and the sixth that of
// radii 2 to 8. An empty profile gives an empty one.
Profile smoothed(const Profile& profile) {
    const auto n = std::int64_t(profile.size());
    Profile out;
    out.reserve(profile.size());
    for (std::int64_t i = 0; i < n; ++i) {
        const std::int64_t lo = std::max<std::int64_t>(0, i - 3), hi = std::min(n - 1, i + 3);
        double sum = 0;
        for (std::int64_t j = lo; j <= hi; ++j) sum += profile[std::size_t(j)].second;
        out.emplace_back(profile[std::size_t(i)].first, sum / double(hi - lo + 1));
    }
    return out;
}

}  // namespace detail

namespace {

using detail::Profile;
using Material = std::shared_ptr<scene::Material>;

// 65 points around the axis at each (level, radius) pair, from the back (−z) round to the back.
std::vector<std::vector<geo::Vec3f>> rings(const Profile& profile) {
    // The angle starts at π, which is the back, and passes the front (+z) at i = 32. Points 0 and
    // 64 coincide but are kept apart so that a texture can have u = 0 on one side of the seam and
    // u = 1 on the other.
    std::vector<std::vector<geo::Vec3f>> out;
    for (const auto& [y, r] : profile) {
        auto& ring = out.emplace_back();
        for (int i = 0; i <= 64; ++i) {
            const double a = (2.0 * i / 64 + 1) * std::numbers::pi;
            ring.push_back(geo::Vec3d{r * std::sin(a), y, r * std::cos(a)}.to<float>());
        }
    }
    return out;
}

// Texture coordinates, where given, need one row per profile pair with 65 entries, matching what
// `rings` builds.
std::shared_ptr<scene::Node> turned(
    const Profile& profile, Material material,
    const std::optional<std::vector<std::vector<geo::Vec2f>>>& uvs = std::nullopt) {
    return lathe(rings(profile), uvs, true, 1.0f, std::move(material));
}

// Makes a fresh material on each call, so a caller may change it afterwards, as `glass` does with
// the transparency.
Material colored(scene::Color color, Finish finish) {
    auto material = scene::Material::make();
    material->diffuse.set(color);
    finish.apply(*material);
    return material;
}

// Measures in units of the cut-out's height: the foot is at y = 0, the lip at y = 1, and radii use
// the same scale. A body that can't be found or a label that can't be made gives null before any
// node is built.
std::shared_ptr<scene::Node> mug(const SubjectPixels& pixels, const gfx::Image& texture) {
    const auto body = detail::mugBody(pixels);
    if (!body) return nullptr;
    const std::int64_t lo = body->lower, hi = body->upper;
    const auto height = double(pixels.height);

    // The rim shows how much of the top the photo sees: probe a column near the body's edge
    // away from the handle for its first opaque row.
    const std::int64_t x0 = lo > 0 ? (hi - 1) - (hi - lo) / 16 : hi / 16;
    // Stays 0 when the probed column has no opaque pixel, which then gives the smallest `top`.
    double rimDepth = 0;
    for (std::int64_t i = 0; i < pixels.height; ++i) {
        if (pixels.rgba[std::size_t(4 * (i * pixels.width + x0) + 3)] >= 128) {
            rimDepth = 2.6 * double(i);
            break;
        }
    }
    // The share of the photo's height taken up by the opening. With 200 rows and the first opaque
    // one at row 20, it is 2.6 · 20 / 200 = 0.26, enough for the drink to be built below.
    const double top = std::clamp(rimDepth / height, 0.055, 0.48);
    const auto label = BottleModel::label(pixels, texture, *body, float(top));
    if (!label) return nullptr;

    auto node = scene::Node::make();
    node->setName("mug");
    // Half the body's width without the handle: a body 120 columns wide on 200 rows gives a radius
    // of 0.3.
    const double t = 0.5 * double(hi - lo) / height;
    const Material cream =
        colored(scene::Color::sRGB(245.0 / 255, 233.0 / 255, 212.0 / 255), Finish::glaze);
    auto printed = scene::Material::make();
    Finish::glaze.apply(*printed);
    printed->diffuse.set(*label);

    // Ends at level 0.96 with radius t, exactly where the cream lip begins, so that the two
    // surfaces meet. Change both together.
    const Profile bodyProfile{
        {0, 0.72 * t}, {0.035, 0.83 * t}, {0.14, 0.96 * t}, {0.5, 1.02 * t}, {0.96, t}};
    // v runs from 1 at the foot to 0 at level 0.96, and u = 0.5 falls on the front, so the middle
    // of the label faces the viewer.
    std::vector<std::vector<geo::Vec2f>> uvs;
    for (const auto& [y, r] : bodyProfile) {
        auto& row = uvs.emplace_back();
        for (int i = 0; i <= 64; ++i) row.push_back({float(i / 64.0), float(1 - y / 0.96)});
    }
    auto bodyNode = turned(bodyProfile, printed, uvs);
    bodyNode->setName("body");
    node->addChild(bodyNode);
    // The levels rise to 1.0 and then fall to 0.95 at a smaller radius, which folds the lip over
    // into the cup and gives the wall a visible thickness.
    node->addChild(turned(
        {{0.96, t}, {0.985, t}, {1.0, 0.965 * t}, {0.99, 0.91 * t}, {0.95, 0.9 * t}}, cream));

    // Below this share the mug is seen nearly from the side, so the photo has too little of the
    // drink to show.
    if (top > 0.18) {
        // A domed surface in 17 shrinking rings, showing the top of the photo.
        const double centre = double(lo + hi) / (2 * double(pixels.width));
        const double spread = 0.44 * double(hi - lo) / double(pixels.width);
        std::vector<std::vector<geo::Vec3f>> surface;
        std::vector<std::vector<geo::Vec2f>> coordinates;
        // s goes from 1 down to 1/17 and so never collapses a ring to a point. The outer ring, of
        // radius 0.89t at level 0.973, fits just inside the lip's 0.9t, and the dome rises to
        // about 1.073 in the middle.
        for (int c = 0; c <= 16; ++c) {
            const double s = 1 - c / 17.0, y = 0.973 + 0.1 * (1 - s * s);
            auto& ring = surface.emplace_back();
            auto& uv = coordinates.emplace_back();
            for (int i = 0; i <= 64; ++i) {
                const double a = i * std::numbers::pi / 32;
                ring.push_back(geo::Vec3d{0.89 * t * s * std::sin(a), y, 0.89 * t * s * std::cos(a)}
                                   .to<float>());
                // Maps the round surface onto the flattened ellipse at the top of the photo,
                // centred on the body's columns. The factor 0.44 instead of 0.5 keeps the samples
                // off its edge: with `top` at 0.3, v runs from 0.018 to 0.282.
                uv.push_back(geo::Vec2d{centre + s * std::sin(a) * spread,
                                        (s * std::cos(a) * 0.44 + 0.5) * top}
                                 .to<float>());
            }
        }
        auto drinkMaterial = scene::Material::make();
        drinkMaterial->diffuse.set(texture);
        auto drink = lathe(surface, coordinates, true, 1.0f, drinkMaterial);
        drink->setName("drink");
        node->addChild(drink);
        auto angles = node->eulerAngles();
        // Tips the top about 15 degrees towards the viewer so that the drink can be seen. The
        // handle is added to the same node later and tilts along.
        angles.x = 0.27;
        node->setEulerAngles(angles);
    }

    // What the handle adds to the width. A 170 × 200 cut-out with a body of 120 columns has a
    // reach of 0.25, a ring radius R of 0.175 and x = 0.323; the outer edge x + R + 0.052 is then
    // 0.55, which is t + reach, so the model ends where the photo does.
    const double reach = (double(pixels.width) - double(hi - lo)) / height;
    const double R = std::max(0.7 * reach, 0.08);
    auto torus = scene::Geometry::torus(R, 0.052);
    torus->setMaterials({cream});
    auto handle = scene::Node::make(torus);
    handle->setName("handle");
    handle->setEulerAngles({std::numbers::pi / 2, 0, 0});
    // Dividing by R cancels the ring's own radius, so the handle keeps one height on every mug
    // while its width follows the photo.
    handle->setScale({1, 1, 0.29 / R});
    const double x = t + reach - R - 0.052;
    // A body that starts right of column 0 has its handle on the left, hence the negative side.
    handle->setPosition({lo > 0 ? -x : x, 0.54, 0});
    node->addChild(handle);
    return node;
}

std::shared_ptr<scene::Node> glass(const SubjectPixels& pixels) {
    const auto r = detail::stem(pixels);
    if (!r) return nullptr;
    const std::int64_t w = pixels.width, h = pixels.height;
    // Uses the mug's scale: `e` is half the cut-out's width and `V` the level where the stem meets
    // the bowl. Row 150 of 300 gives V = 0.5.
    const double e = 0.5 * double(w) / double(h), V = 1 - double(*r) / double(h);

    auto material =
        colored(scene::Color::sRGB(102.0 / 255, 134.0 / 255, 154.0 / 255), Finish::glass);
    material->transparency = 0.32;

    // The bowl follows the cut-out's rows upward from the stem; the middle pixel of a row is
    // liquid when low in the bowl or coloured unlike clear glass.
    Profile bowl, liquid;
    geo::Vec3d liquidSum;
    // Rows count downwards, so walking y down yields the bottom-up order a profile needs. The
    // topmost thirtieth is left out, which keeps the levels below the 0.995 of the lip added
    // afterwards.
    for (std::int64_t y = *r; y >= (h < 30 ? 1 : h / 30); --y) {
        std::int64_t f = -1, l = -1;
        for (std::int64_t x = 0; x < w; ++x) {
            if (pixels.rgba[std::size_t(4 * (y * w + x) + 3)] < 128) continue;
            if (f < 0) f = x;
            l = x;
        }
        if (f < 0) continue;
        // Takes the row's outer extent, so see-through gaps inside the glass don't narrow it. The
        // floor of 0.12e stops thin rows from pinching the bowl shut.
        const double radius = std::max(0.12 * e, 0.5 * double(l - f + 1) / double(h));
        const double q = 1 - double(y) / double(h);
        bowl.emplace_back(q, radius);
        const std::uint8_t* p = &pixels.rgba[std::size_t(4 * (y * w + (f + l) / 2))];
        const geo::Vec3d c{p[0] / 255.0, p[1] / 255.0, p[2] / 255.0};
        // Liquid stays below level 0.86. Within 0.05 above the stem a row counts whatever its
        // colour; higher up, red must exceed green by 0.07 or blue exceed red by 0.12.
        if (q < 0.86 && (q < V + 0.05 || c.x > c.y + 0.07 || c.z > c.x + 0.12)) {
            liquid.emplace_back(q, 0.92 * radius);
            liquidSum += c;
        }
    }
    // Also ensures that `bowl.back()` below has an element to read.
    if (bowl.size() < 6) return nullptr;
    const double a = bowl.back().second;
    // Turns the edge over into a lip. It is appended before the smoothing, which therefore blends
    // it into the wall.
    bowl.insert(bowl.end(), {{0.995, a}, {1.0, 0.97 * a}, {0.99, 0.94 * a}});

    auto node = scene::Node::make();
    node->setName("stemware");
    // Reaches 0.028 above V, so the stem overlaps the bowl's lowest rows and leaves no gap.
    node->addChild(turned({{0, 0.71 * e},
                           {0.012, 0.76 * e},
                           {0.026, 0.65 * e},
                           {0.047, 0.16 * e},
                           {0.085, 0.071 * e},
                           {V, 0.078 * e},
                           {V + 0.028, 0.15 * e}},
                          material));
    node->addChild(turned(detail::smoothed(bowl), material));
    // The band counted regardless of colour covers about h/20 rows, so it can't pass this test
    // alone: on 300 rows it gives some 15, and 31 are needed. A clear, empty glass thus gets no
    // liquid.
    if (std::int64_t(liquid.size()) > h / 10) {
        const geo::Vec3d mean = liquidSum / double(liquid.size());
        node->addChild(
            turned(detail::smoothed(liquid),
                   colored(scene::Color::genericRGB(mean.x, mean.y, mean.z), Finish::glaze)));
    }
    return node;
}

}  // namespace

// Goes by the form already stored in the grid and doesn't look at labels. A mug or glass that
// can't be read gives null here rather than a relief.
std::shared_ptr<scene::Node> make(const SubjectPixels& pixels, const gfx::Image& texture) {
    using Form = SubjectPixels::Form;
    if (!pixels.validShape() || !pixels.form) return nullptr;
    auto carving = [&] {
        return Carving::make(int(pixels.width), int(pixels.height), pixels.rgba, texture,
                             pixels.form);
    };
    switch (*pixels.form) {
        case Form::mug:
            return mug(pixels, texture);
        case Form::stemware:
            return glass(pixels);
        case Form::figurine:
        case Form::platter:
            return carving();
        case Form::snack:
        case Form::building:
            return detail::dense(pixels) ? carving() : nullptr;
        // Includes `pagoda` and `tower`, which `classify` can return but which are not built here.
        default:
            return nullptr;
    }
}

}  // namespace qv::EverydayModels
