/*
 * Builds food models from a cut-out's measured colours and proportions. `make` measures the grid
 * again and checks that the measurement still agrees with the stored form before it picks a
 * builder. Nigiri and sweets are put together from rounded boxes, lathed slices and small grains
 * gathered into shared meshes, while the pastry is a dome raised over the subject's outline and
 * covered with the photo. Colours travel as vectors on the 0 to 255 scale until `paint` turns them
 * into a material. Y points up, and the pieces are placed by fixed offsets that depend on one
 * another.
 */
#include "main/keepsakes/objects/FoodSculpture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "main/keepsakes/objects/FoodDetail.h"
#include "main/modelkit/Lathe.h"
#include "platform/geometry/Quaternion.h"
#include "platform/scene/Geometry.h"

namespace qv::FoodSculpture {

using namespace detail;

using geo::Vec2f;
using geo::Vec3f;

namespace {

constexpr float pi = std::numbers::pi_v<float>;

// |v|^e with the sign of v: squares a circle towards a rounded box for e < 1.
float signedPower(float v, float e) {
    // `pow` gives NaN for a negative base with a fractional exponent, so the sign is taken off and
    // put back: −0.25 with e = 0.5 becomes −0.5.
    return std::copysign(std::pow(std::abs(v), e), v);
}

std::shared_ptr<scene::Node> box(float width, float height, float length, float chamfer,
                                 std::shared_ptr<scene::Material> material) {
    auto geometry = scene::Geometry::box(width, height, length, chamfer);
    geometry->setMaterials({std::move(material)});
    return scene::Node::make(geometry);
}

// The stripes and sheen of a fish slice, 192 × 96: tuna's fine bands or salmon's broad ones.
std::optional<gfx::Image> sliceImage(Vec3f fish, bool red, int slice) {
    constexpr int width = 192, height = 96;
    const Vec3f stripeColor{255, 203, 162};
    const float exponent = red ? 9.0f : 5.0f, strength = red ? 0.45f : 0.2f;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(4 * width * height);
    for (int row = 0; row < height; ++row) {
        const float v = float(row) / float(height);
        for (int column = 0; column < width; ++column) {
            const float x = float(column) / float(width);
            // A small wave added to the stripe phase, so that the bands waver instead of running
            // straight.
            const float w =
                0.07f * std::sin(19.0f * x + 8.0f * v) + 0.025f * std::sin(-17.0f * x + 42.0f * v);
            // The phase grows mainly with x for the red fish and with v for the other, so the
            // bands run across the slice in one case and along it in the other.
            const float g = red ? 1.4f * std::abs(0.12f * std::sin(5.0f * x) + v - 0.44f) + 5.4f * x
                                : 0.21f * std::sin(6.0f * x) + 3.2f * v;
            // Negative cosine values are cut to 0, leaving plain flesh between the stripes. The
            // higher exponent of the red fish narrows its bands.
            const float stripe = std::pow(std::max(std::cos(2.0f * pi * (w + g)), 0.0f), exponent) *
                                 (0.3f * std::cos(15.0f * x + 5.0f * v) + 0.64f);
            const float shade =
                1.06f +
                0.065f * std::sin(179.0f * x + 21.0f * v) * std::sin(-121.0f * x + 95.0f * v) -
                0.09f * std::cos(13.0f * x) - 0.06f * float(slice);
            const Vec3f base = fish * shade;
            const Vec3f c = (stripeColor - base) * stripe * strength + base;
            for (float channel : {c.x, c.y, c.z}) {
                // Clamped before the cast, because converting an out-of-range float to a byte is
                // undefined; the shading can push a channel above 255.
                bytes.push_back(std::uint8_t(std::clamp(std::trunc(channel), 0.0f, 255.0f)));
            }
            bytes.push_back(255);
        }
    }
    return rgbaImage(bytes, width, height);
}

// One fish slice draped over the rice: a lathe of 73 cross-sections along x.
std::shared_ptr<scene::Node> slice(Vec3f fish, float depth, bool red, int e) {
    // Half the slice's thickness. With `top0` at 0.32 + t0 the underside lies at 0.32 in the
    // middle, just inside the rice block, whose top is at 0.33.
    const float t0 = red ? 0.111f : 0.083f;
    const float reach = red ? 0.55f : 0.61f;
    const float w0 = (red ? 0.57f : 0.34f) * depth;
    // The red slice lies in the middle; the two others are centred a quarter of the depth to
    // either side.
    const float z0 = red ? 0.0f : (float(e) - 0.5f) * 0.5f * depth;
    const float top0 = 0.32f + t0;
    std::vector<std::vector<Vec3f>> rings;
    std::vector<std::vector<Vec2f>> uvs;
    for (int g = 0; g <= 72; ++g) {
        const float s = 2.0f * float(g) / 72.0f - 1.0f;
        // Rounds off the ends. J is 1 in the middle, and the floor of 0.001 leaves about 0.2 at s
        // = ±1, so the end rings keep some size and don't shrink to a point.
        const float J = std::pow(std::max(1.0f - std::pow(s, 6.0f), 0.001f), 0.23f);
        const float L = s * reach + 0.032f * float(e);
        const float hw = w0 * J * (1.0f + 0.048f * std::sin(10.0f * L));
        const float th = J * t0;
        // Bends the ends down over the rice. The fourth power keeps the middle flat and reaches a
        // drop of 0.17 at |L| = 0.59.
        const float top = top0 - 0.17f * std::pow(std::abs(L) / 0.59f, 4.0f);
        auto& ring = rings.emplace_back();
        auto& uv = uvs.emplace_back();
        for (int p = 0; p <= 48; ++p) {
            const float a = float(p) * pi / 24.0f;
            // Exponents below 1 square the ellipse, giving the slice flat faces and rounded edges.
            const float P = signedPower(std::cos(a), 0.58f), Q = signedPower(std::sin(a), 0.55f);
            const float z = hw * P + z0;
            ring.push_back({L + 0.024f * P,
                            top - 0.25f * (z / depth) * (z / depth) +
                                0.012f * std::sin(8.0f * L + z / depth) - Q * th +
                                0.024f * float(e),
                            z});
            uv.push_back({float(g) / 72.0f, (P + 1.0f) / 2.0f});
        }
    }
    auto material = paint(fish, Finish::glaze);
    // The material already has the plain fish colour, which stays if no image can be made.
    if (auto image = sliceImage(fish, red, e)) material->diffuse.set(*image);
    return lathe(rings, uvs, true, 1, material);
}

std::shared_ptr<scene::Node> sweets(const Sample& sample) {
    const geo::Rect& pale = sample.pale.box;
    const geo::Rect& yellow = sample.yellow.box;
    // Follows the photo's proportions within limits that keep the parts fitting together. A pale
    // box of 100 × 100 gives H = 0.48; yellow half as wide as the pale gives 0.145 for T, which is
    // raised to 0.2.
    const float H = std::clamp(0.48f * float(pale.height() / pale.width()), 0.39f, 0.55f);
    const float T = std::clamp(0.29f * float(yellow.width() / pale.width()), 0.2f, 0.245f);
    const Vec3f block = sample.pale.mean() * 1.08f, topping = sample.yellow.mean() * 0.88f;

    auto root = scene::Node::make();
    // Builds two pieces, moved and turned in opposite directions. Raising each by H / 2 puts its
    // base on y = 0, and children of the piece measure from its centre.
    for (const float s : {-1.0f, 1.0f}) {
        auto node = box(0.55f, H, 0.51f, 0.065f, paint(block, Finish::enamel));
        node->setPosition({0.294 * s, H / 2.0f, 0.069 * s});
        node->setEulerAngles({0, 0.09 * s, 0});
        std::array<Grains, 3> crumbs;
        for (int i = 0; i < 256; ++i) {
            // Steps of 2.4 radians, close to the golden angle, with a square-root radius spread
            // the crumbs evenly without visible rows. Adding s gives the two pieces different
            // patterns.
            const float D = std::sqrt(float(i) / 256.0f), b = 2.4f * float(i) + s;
            // Deals the crumbs in turn to three meshes, one for each shade below, so 256 crumbs
            // cost three nodes.
            crumbs[std::size_t(i % 3)].add(
                {signedPower(std::sin(b), 0.33f) * T * D,
                 H / 2.0f + 0.024f + 0.012f * std::sin(41.0f * b) - 0.014f * std::pow(D, 6.0f),
                 signedPower(std::cos(b), 0.33f) * T * D * 0.93f},
                {0.018f, 0.012f + 0.009f * (1.0f - D), 0.018f}, 0, 0);
        }
        // Fills the gaps between the crumbs. Its top is 0.021 above the block, slightly below the
        // crumbs' usual centres.
        auto slab = box(1.93f * T, 0.042f, 1.78f * T, 0.021f, paint(topping, Finish::enamel));
        slab->setPosition({0, H / 2.0f, 0});
        node->addChild(slab);
        const std::array<float, 3> shades{0.87f, 1.0f, 1.13f};
        for (std::size_t g = 0; g < 3; ++g) {
            node->addChild(crumbs[g].model(sample.yellow.mean() * shades[g]));
        }
        root->addChild(node);
    }
    return root;
}

// The outline of the pastry: the subject's extent from the centre in 96 directions, ray by
// ray until a step leaves the grid or the subject.
std::vector<Vec2f> pastryOutline(const SubjectPixels& pixels) {
    const float cx = float(pixels.width) / 2.0f, cy = float(pixels.height) / 2.0f;
    const std::int64_t m = std::max(pixels.width, pixels.height);
    std::vector<Vec2f> outline;
    for (int n = 0; n <= 96; ++n) {
        const float angle = float(n) * pi / 48.0f;
        const float s = std::sin(angle), c = std::cos(angle);
        std::int64_t radius = 0;
        for (std::int64_t k = 1; k <= m; ++k) {
            const float x = cx + float(k) * s, y = cy + float(k) * c;
            // Tested before the cast to an index, so a ray that leaves the grid can't read outside
            // it.
            if (!(x >= 0 && x < float(pixels.width) && y >= 0 && y < float(pixels.height))) break;
            const auto i = std::int64_t(y) * pixels.width + std::int64_t(x);
            if (pixels.rgba[std::size_t(4 * i + 3)] < 200) break;
            radius = k;
        }
        // The last of the 97 points repeats the first direction and closes the ring. A ray blocked
        // at its first step gives a point at the centre.
        outline.push_back(Vec2f{s, c} * float(radius));
    }
    return outline;
}

std::shared_ptr<scene::Node> pastry(const SubjectPixels& pixels, const gfx::Image& texture,
                                    Vec3f golden) {
    const auto outline = pastryOutline(pixels);
    const float width = float(pixels.width), height = float(pixels.height);
    // Divides both axes by the width, which keeps the outline's proportions. The photo's downward
    // y becomes +z, towards the viewer.
    auto ring = [&](float f, float y) {
        std::vector<Vec3f> points;
        for (const Vec2f& p : outline) points.push_back({f * p.x / width, y, f * p.y / width});
        return points;
    };
    // The crust widens from 0.76 of the outline at the base to the full outline at height 0.13,
    // where the dome's first ring starts.
    auto crust = lathe({ring(0.76f, 0), ring(0.92f, 0.04f), ring(1, 0.13f)}, std::nullopt, false, 1,
                       paint(golden * 0.72f, Finish::enamel));
    crust->setName("crust");

    std::vector<std::vector<Vec3f>> rings;
    std::vector<std::vector<Vec2f>> uvs;
    // Stops at 24/50 of π, about 86 degrees, so the last ring still has 0.06 of the outline's size
    // and the dome ends near height 0.45.
    for (int k = 0; k <= 24; ++k) {
        const float c = std::cos(float(k) * pi / 50.0f);
        const float h = 0.13f + 0.32f * std::sin(float(k) * pi / 50.0f);
        // Texture scale of the ring, 0.96 at the rim so that samples stay just inside the
        // subject's edge. Here x is divided by the width and y by the height, because texture
        // coordinates span 0 to 1 on both axes.
        const float f = (0.6f * c + 0.4f * (1.0f - float(k) / 25.0f)) * 0.96f;
        rings.push_back(ring(c, h));
        auto& uv = uvs.emplace_back();
        for (const Vec2f& p : outline)
            uv.push_back({p.x * f / width + 0.5f, p.y * f / height + 0.5f});
    }
    auto baked = scene::Material::make();
    baked->lightingModel = scene::LightingModel::blinn;
    baked->diffuse.set(texture);
    auto top = lathe(rings, uvs, true, 1, baked);
    top->setName("pastry top");

    // The tilt sits on an inner node, which leaves the returned root without a rotation of its
    // own.
    auto turned = scene::Node::make();
    turned->setEulerAngles({0.42, 0, 0});
    turned->addChild(crust);
    turned->addChild(top);
    auto root = scene::Node::make();
    root->addChild(turned);
    return root;
}

}  // namespace

// The right-hand rotation acts first: the grain is tilted about z, then turned about y. The
// semi-axes must not be zero, as the normals divide by them.
void detail::Grains::add(Vec3f position, Vec3f size, float yaw, float tilt) {
    const geo::Quatf q =
        geo::Quatf::fromAxisAngle({0, 1, 0}, yaw) * geo::Quatf::fromAxisAngle({0, 0, 1}, tilt);
    for (int t = 0; t <= 6; ++t) {
        const float lat = float(t - 3) * pi / 6.0f;
        for (int i = 0; i <= 9; ++i) {
            const float lon = float(i) * pi / 5.0f;
            const Vec3f local{size.x * std::cos(lat) * std::sin(lon), size.y * std::sin(lat),
                              size.z * std::cos(lat) * std::cos(lon)};
            // An ellipsoid's normal follows position divided by the squared semi-axis, so the
            // unit-sphere direction is divided by `size` where the point is multiplied by it.
            const Vec3f normal{std::cos(lat) * std::sin(lon) / size.x, std::sin(lat) / size.y,
                               std::cos(lat) * std::cos(lon) / size.z};
            points.push_back(q.act(local) + position);
            normals.push_back(q.act(geo::normalize(normal)));
            const auto c = std::int32_t(points.size() - 1);
            // Column 9 joins back to column 0 of its row, so no seam vertices are needed: in a
            // first grain, vertex 19 connects to 10, giving the triangles 19, 10, 20 and 19, 20,
            // 29.
            const std::int32_t n = i < 9 ? c + 1 : c - 9;
            // Ten columns in five rows for each kind make the 100 triangles. The first kind has
            // two corners on its own row and is dropped at the lower pole; the second has two on
            // the next row and is dropped before the upper one.
            if (t >= 1 && t <= 5) triangles.insert(triangles.end(), {c, n, n + 10});
            if (t <= 4) triangles.insert(triangles.end(), {c, n + 10, c + 10});
        }
    }
}

// Copies the gathered data, so the grains remain usable afterwards.
std::shared_ptr<scene::Node> detail::Grains::model(Vec3f color) const {
    scene::GeometryElement element;
    element.indices.assign(triangles.begin(), triangles.end());
    auto geometry = scene::Geometry::custom(
        {scene::GeometrySource::vertices(points), scene::GeometrySource::normals(normals)},
        {std::move(element)});
    geometry->setMaterials({paint(color, Finish::enamel)});
    return scene::Node::make(geometry);
}

// Takes channels from 0 to 255 and clamps them, so callers may brighten a mean beyond 255, as
// `sweets` does with its factors of 1.08 and 1.13.
std::shared_ptr<scene::Material> paint(Vec3f color, Finish finish) {
    auto channel = [](float v) { return double(std::clamp(v / 255.0f, 0.0f, 1.0f)); };
    auto material = scene::Material::make();
    material->diffuse.set(scene::Color::sRGB(channel(color.x), channel(color.y), channel(color.z)));
    finish.apply(*material);
    return material;
}

std::shared_ptr<scene::Node> nigiri(Vec3f fish, float depth, bool red, std::int64_t seedCount,
                                    Vec3f seedColor) {
    auto root = scene::Node::make();
    root->setName("nigiri");
    auto rice =
        box(0.84f, 0.32f, depth - 0.06f, 0.14f, paint({234.6f, 218.96f, 188.6f}, Finish::enamel));
    rice->setPosition({0, 0.17, 0});
    root->addChild(rice);

    // A ring of grains in five rows round the rice block.
    Grains grains;
    // Sets the grain ring just inside the rice block's depth, so that the grains stick out of its
    // sides.
    const float h = 0.5f * depth - 0.032f;
    for (int i = 0; i <= 4; ++i) {
        const float o = float(i - 2) * 0.5f;
        // Draws the lowest and highest rows in by 0.072 and the middle one not at all, which gives
        // the side a bulge.
        const float t = 0.072f * o * o;
        const float a = 0.415f - t, b = h - t, y0 = 0.166f + 0.114f * o;
        for (int j = 0; j <= 31; ++j) {
            // Shifts each row by 0.44 of a step against the one below, so that the grains don't
            // stack in columns.
            const float u = (float(j) + 0.44f * float(i)) * pi / 16.0f;
            const float k = float(32 * i + j) * 2.4f;
            grains.add({signedPower(std::sin(u), 0.64f) * a, y0 + 0.008f * std::sin(k),
                        signedPower(std::cos(u), 0.64f) * b},
                       {0.059f, 0.036f, 0.036f}, 0.22f * std::cos(k) + u, 0.65f * std::sin(k));
        }
    }
    root->addChild(grains.model({255, 238, 205}));

    for (int e = 0; e < (red ? 1 : 2); ++e) root->addChild(slice(fish, depth, red, e));

    if (!red) {
        // Repeats the height and curve that `slice` uses for fish that isn't red; if one changes,
        // the other must follow, or the seeds will float or sink.
        const float top0 = 0.32f + 0.083f;
        Grains seeds;
        for (std::int64_t n = 0; n < seedCount; ++n) {
            // The spiral is centred on a quarter of the depth, which is the middle of the second
            // slice. A count of 0 skips the loop and so the division.
            const float r = std::sqrt(float(n) / float(seedCount)), b = 2.4f * float(n);
            const float x = 0.22f * r * std::sin(b);
            const float z = (0.21f * r * std::cos(b) + 0.25f) * depth;
            const float y = top0 - 0.17f * std::pow(std::abs(x) / 0.59f, 4.0f) -
                            0.25f * (z / depth) * (z / depth) +
                            0.012f * std::sin(8.0f * x + z / depth) + 0.083f + 0.029f;
            seeds.add({x, y, z}, {0.032f, 0.015f, 0.019f}, 3.0f * b, 0);
        }
        root->addChild(seeds.model(seedColor));
    }
    return root;
}

// Null when the grid can't be measured, has no form, or its measured form differs from the stored
// one. A pastry that fails its test also ends there, since `form()` yields just sweets, nigiri or
// nothing.
std::shared_ptr<scene::Node> make(const SubjectPixels& pixels, const gfx::Image& texture) {
    const auto sample = Sample::measure(pixels);
    if (!sample || !pixels.form) return nullptr;
    std::shared_ptr<scene::Node> model;
    if (pixels.form == SubjectPixels::Form::pastry && sample->isPastry(pixels)) {
        model = pastry(pixels, texture, sample->golden.mean());
    } else if (sample->form() != pixels.form) {
        return nullptr;
    } else if (pixels.form == SubjectPixels::Form::nigiri) {
        // Chooses one red slice or two orange ones with seeds. The seed count grows with the
        // bright share: 200 bright of 4000 opaque pixels give 20, within the limits of 12 and 38.
        const bool red = sample->red.count > sample->opaque / 2;
        // opaque > 0: the sample holds more than a third of the grid.
        const std::int64_t seeds =
            std::clamp<std::int64_t>(sample->bright.count * 400 / sample->opaque, 12, 38);
        // Longer subjects get a shallower piece: an aspect of 1.5 gives a depth of 0.52.
        model = nigiri(red ? sample->red.mean() : sample->orange.mean(),
                       std::clamp(0.78f / sample->aspect, 0.42f, 0.62f), red, seeds,
                       sample->bright.mean());
    } else {
        model = sweets(*sample);
    }
    model->setName(std::string(SubjectPixels::rawValue(*pixels.form)));
    return model;
}

}  // namespace qv::FoodSculpture
