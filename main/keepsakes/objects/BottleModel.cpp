#include "main/keepsakes/objects/BottleModel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "main/keepsakes/objects/BottleDetail.h"
#include "main/modelkit/Lathe.h"
#include "platform/geometry/Numeric.h"

namespace qv::BottleModel {

using namespace detail;

using geo::Vec2f;
using geo::Vec3f;
using geo::Vec4f;

namespace {

constexpr float pi = std::numbers::pi_v<float>;

// The angle of point k of a ring of `sides` sides, 0 (and the repeated seam) at the back.
float ringAngle(int k, int sides) {
    return pi + 2.0f * pi * float(k) / float(sides);
}

Vec3f ringPoint(float radius, float y, float angle) {
    return {radius * std::sin(angle), y, radius * std::cos(angle)};
}

std::shared_ptr<scene::Node> named(std::shared_ptr<scene::Node> node, const char* name) {
    node->setName(name);
    return node;
}

}  // namespace

float detail::Bottle::modelHeight() const {
    return std::min(std::max(length, 2.5f * body), 3.5f * body);
}

std::shared_ptr<scene::Node> detail::Bottle::node(const BottleSurface& surface, float unit,
                                                  float share, float side) const {
    // Model heights y run from the bottom of the body (the far end of the photographed bottle)
    // up to the top of the cap; the fit's rows map onto them in reverse.
    const float rho = body / 2.0f;
    const float H = modelHeight();
    const float capRadius = std::min(std::max(capWidth / 2.0f, 0.36f * rho), 0.62f * rho);
    const float neckRadius = 0.84f * capRadius;
    const float capHeight = H * std::min(std::max(capLength / length, 0.07f), 0.11f);
    const float neckHeight = H * std::min(std::max((shoulder - capLength) / length, 0.12f), 0.26f);
    const float capBase = H - capHeight;
    const float neckTop = capBase - 0.045f * H;
    const float bodyTop = neckTop - neckHeight;  // above 0.5·H by the clamps above
    const auto rows = std::int64_t(widths.size());
    const auto row65 = std::int64_t(0.65f * length);  // at least 7: length is more than 12
    const float width65 = widths[std::size_t(row65)];

    // The drift of the bottle's middle per row relative to its axis.
    const float lean =
        (centers[std::size_t(row65)] + side * std::max(0.0f, width65 - share) / 2.0f) /
        float(row65);

    // Where the body stops: where it narrows below its width at 65 %, or past the label.
    auto firstNarrower = [&](std::int64_t from, float limit) {
        for (std::int64_t r = from; r < rows; ++r) {
            if (widths[std::size_t(r)] < limit) return r;
        }
        return rows;
    };
    const std::int64_t narrows = firstNarrower(row65, 0.91f * width65);
    float bodyEnd = std::max(shoulder + 1.0f, float(narrows - 2));
    if (label && label->second > bodyEnd) {
        const std::int64_t ends = firstNarrower(narrows, 0.7f * width65);
        bodyEnd = std::max(bodyEnd, std::min(label->second + 0.08f * length, float(ends - 2)));
    }

    const Vec2f across{axis.up.y, -axis.up.x};
    // Where to sample the photo across the bottle at row position f ≥ 0. A row wider than the
    // share is taken to be widened on the neighbour's side, so its middle moves away from it.
    auto scanline = [&](float f) {
        const std::int64_t i = std::min(std::int64_t(f), rows - 1);
        const std::int64_t j = std::min(i + 1, rows - 1);
        const float t = f - float(i);
        const float wi = widths[std::size_t(i)], wj = widths[std::size_t(j)];
        const float w = wi + (wj - wi) * t;
        const float radius = 0.49f * std::min(share, w);
        auto middle = [&](std::int64_t r) {
            return centers[std::size_t(r)] +
                   side * std::max(widths[std::size_t(r)] - share, 0.0f) / 2.0f;
        };
        const float m = middle(i) + (middle(j) - middle(i)) * t;
        const Vec2f origin = axis.base + axis.up * f + across * m;
        // The lean fades in after the shoulder and out before the body end.
        const float k =
            lean * geo::clampSafe(std::min(bodyEnd - f, f - shoulder) / (0.24f * body), 0.0f, 1.0f);
        return BottleSurface::Row{origin, (across - axis.up * k) * radius, radius};
    };

    std::optional<std::pair<float, float>> band;
    if (label) {
        const float reach = bodyEnd - shoulder;
        band = std::pair{bodyTop * (1.0f - (label->second - shoulder) / reach),
                         bodyTop * (1.0f - (label->first - shoulder) / reach)};
    }

    // The arcs that follow the label's printed lines best: consecutive rows differ most.
    BottleSurface::Fit arcs{};
    if (label && label->second - label->first + 1.0f > 3.0f) {
        std::vector<BottleSurface::Row> labelRows;
        for (auto r = std::int64_t(label->first); r <= std::int64_t(label->second); ++r) {
            labelRows.push_back(scanline(float(r)));
        }
        const Vec2f dir = geo::normalize(labelRows.back().origin - labelRows.front().origin);
        float best = 0;
        for (int ia = -5; ia <= 5; ++ia) {
            const float a = float(ia) * 0.075f;
            for (int ib = -9; ib <= 9; ++ib) {
                const float b = float(ib) * 0.1f;
                const BottleSurface::Fit trial{a, b};
                float score = 0;
                Vec4f previous{};
                for (std::size_t r = 0; r < labelRows.size(); ++r) {
                    const Vec4f sum = surface.rowSum(labelRows[r], dir, trial);
                    const Vec4f mean = sum / std::max(sum.w, 1.0f);
                    if (r > 0) score += geo::lengthSquared(mean - previous);
                    previous = mean;
                }
                const float total = (1.0f - 0.1f * b * b - a * a) * score;
                if (total > best) {
                    best = total;
                    arcs = trial;
                }
            }
        }
    }

    auto rowAt = [&](float y) {
        float f = y >= bodyTop
                      ? capLength + (capBase - y) * (shoulder - capLength) / (capBase - bodyTop)
                      : shoulder + (bodyTop - y) * (bodyEnd - shoulder) / bodyTop;
        f = geo::clampSafe(f, 0.0f, bodyEnd);
        BottleSurface::Row row = scanline(f);
        // The bending fades in below the shoulder and out towards the body end.
        row.radius *= geo::clampSafe(
            std::min((bodyEnd - f) / (0.4f * body), (f - shoulder) / (body / 2.0f)), 0.0f, 1.0f);
        return row;
    };
    const auto image = surface.wrap(body, capBase, axis.up, arcs, band, 0.2f, rowAt);
    if (!image) return nullptr;

    // The body: neck with a collar, shoulder, a proud label, grooves and a rounded bottom.
    const float corner = 0.12f * rho, spacing = 0.055f * H, groove = 0.012f * H;
    const float gap = 0.045f * H;
    auto radiusAt = [&](float y) {
        if (y >= neckTop) {
            return std::abs(y - (neckTop + 0.4f * gap)) <= 0.14f * gap ? 1.22f * neckRadius
                                                                       : neckRadius;
        }
        if (y >= bodyTop) {
            return neckRadius +
                   (rho - neckRadius) * (1.0f + std::cos(pi * (y - bodyTop) / neckHeight)) / 2.0f;
        }
        if (band && band->first <= y && y <= band->second) return 1.012f * rho;
        float r = y < corner
                      ? (rho - corner) + std::sqrt(corner * corner - (corner - y) * (corner - y))
                      : rho;
        const float q = spacing * std::round(y / spacing);
        const bool grooved =
            q > 2.0f * corner + groove && q < bodyTop - 2.0f * groove &&
            (!band || q < band->first - 2.0f * groove || q > band->second + 2.0f * groove);
        if (grooved && std::abs(y - q) < groove) {
            r -= 0.035f * rho * (1.0f + std::cos(pi * (y - q) / groove)) / 2.0f;
        }
        return r;
    };
    std::vector<std::vector<Vec3f>> bodyRings;
    std::vector<std::vector<Vec2f>> bodyUVs;
    for (int r = 0; r <= 240; ++r) {
        const float y = capBase * float(r) / 240.0f;
        const float radius = radiusAt(y);
        auto& ring = bodyRings.emplace_back();
        auto& uv = bodyUVs.emplace_back();
        for (int k = 0; k <= 64; ++k) {
            ring.push_back(ringPoint(radius, y, ringAngle(k, 64)));
            uv.push_back({float(k) / 64.0f, 1.0f - float(r) / 240.0f});
        }
    }
    auto glass = printedMaterial(*image, Finish::glass, 0.85, 0.2);
    glass->diffuse.wrapS = glass->diffuse.wrapT = scene::WrapMode::clamp;
    auto bodyNode = named(lathe(bodyRings, bodyUVs, false, unit, glass), "body");

    // The cap: knurled below a rounded top edge.
    const float fillet = 0.3f * capHeight;
    std::vector<std::vector<Vec3f>> capRings;
    for (int i = 0; i <= 24; ++i) {
        const float y = (capBase - 0.01f * H) + float(i) * (0.01f * H + capHeight) / 24.0f;
        const float d = y - (H - fillet);
        auto& ring = capRings.emplace_back();
        for (int k = 0; k <= 112; ++k) {
            const float phi = ringAngle(k, 112);
            const float radius =
                d > 0 ? capRadius - fillet + std::sqrt(std::max(0.0f, fillet * fillet - d * d))
                      : capRadius * (1.0f + 0.035f * std::cos(28.0f * phi));
            ring.push_back(ringPoint(radius, y, phi));
        }
    }
    auto plastic = scene::Material::make();
    plastic->lightingModel = scene::LightingModel::blinn;
    plastic->diffuse.set(scene::Color::genericRGB(capColor.x, capColor.y, capColor.z));
    plastic->locksAmbientWithDiffuse = true;
    plastic->specular.set(scene::Color::genericGray(0.25));
    plastic->shininess = 0.4;
    auto capNode = named(lathe(capRings, std::nullopt, true, unit, plastic), "cap");

    auto bottle = named(scene::Node::make(), "bottle");
    bottle->addChild(bodyNode);
    bottle->addChild(capNode);
    return bottle;
}

std::shared_ptr<scene::Node> make(const SubjectPixels& pixels, const gfx::Image& texture) {
    if (!pixels.validShape()) return nullptr;
    const Mask mask(pixels);
    const auto bottles = fit(mask);
    if (!bottles) return nullptr;
    float tallest = 0;
    for (const Bottle& b : *bottles) tallest = std::max(tallest, b.modelHeight());
    const float unit = 1.0f / tallest;
    const auto surface = BottleSurface::make(texture, mask);
    if (!surface) return nullptr;

    // Where two bottles touch, a row of one may take in pixels of the other: each bottle's share
    // of their summed width at 65 % caps the width sampled for it.
    std::vector<float> shares(bottles->size(), std::numeric_limits<float>::infinity());
    if (bottles->size() == 2) {
        float w65 = 0, capWidths = 0;
        for (const Bottle& b : *bottles) {
            w65 += b.widths[std::size_t(0.65f * b.length)];
            capWidths += b.capWidth;
        }
        for (std::size_t i = 0; i < 2; ++i) shares[i] = (*bottles)[i].capWidth * w65 / capWidths;
    }
    std::vector<float> xs{0};
    for (std::size_t i = 1; i < bottles->size(); ++i) {
        xs.push_back(xs.back() + ((*bottles)[i - 1].body + (*bottles)[i].body) / 2.0f +
                     0.01f * tallest);
    }

    auto root = named(scene::Node::make(), "bottles");
    for (std::size_t i = 0; i < bottles->size(); ++i) {
        auto node = (*bottles)[i].node(*surface, unit, shares[i], i == 0 ? 1.0f : -1.0f);
        if (!node) return nullptr;
        node->setPosition({unit * xs[i] - unit * xs.back() / 2.0f, 0, 0});
        root->addChild(node);
    }
    return root;
}

std::shared_ptr<scene::Node> upright(const SubjectPixels& pixels, const TurnedProfile& profile,
                                     const gfx::Image& texture) {
    if (!profile.valid() || !pixels.validShape()) return nullptr;
    const auto surface = BottleSurface::make(texture, Mask(pixels));
    if (!surface) return nullptr;

    std::vector<float> half;
    for (const std::int64_t r : profile.radii) half.push_back(float(r) / 2.0f);
    const float width = float(profile.width), height = float(profile.height);
    // A horizontal line across the middle of the cut-out at the matching height.
    auto rowAt = [&](float y) {
        const float v = y / height;
        const float p = 32.0f * v;
        const auto i = std::size_t(std::clamp<std::int64_t>(std::int64_t(p), 0, 31));
        const float r = half[i] + (half[i + 1] - half[i]) * (p - float(i));
        return BottleSurface::Row{{width / 2.0f, (1.0f - v) * (height - 1.0f) + 0.5f}, {r, 0}, r};
    };
    const auto image = surface->wrap(width, height, {0, -1}, {}, std::nullopt, 0, rowAt);
    if (!image) return nullptr;

    std::vector<std::vector<Vec3f>> rings;
    std::vector<std::vector<Vec2f>> uvs;
    for (int i = 0; i <= 32; ++i) {
        const float y = float(i) / 32.0f;
        const float radius = half[std::size_t(i)] / height;
        auto& ring = rings.emplace_back();
        auto& uv = uvs.emplace_back();
        for (int k = 0; k <= 64; ++k) {
            ring.push_back(ringPoint(radius, y, ringAngle(k, 64)));
            uv.push_back({float(k) / 64.0f, 1.0f - float(i) / 32.0f});
        }
    }
    auto body = named(
        lathe(rings, uvs, true, 1, printedMaterial(*image, Finish::glass, 0.85, 0.18)), "body");
    auto root = named(scene::Node::make(), "bottles");
    root->addChild(body);
    return root;
}

std::optional<gfx::Image> label(const SubjectPixels& pixels, const gfx::Image& texture,
                                Columns columns, float top) {
    if (!pixels.validShape()) return std::nullopt;
    const auto surface = BottleSurface::make(texture, Mask(pixels));
    if (!surface) return std::nullopt;
    const float d = float(columns.upper - columns.lower), x0 = float(columns.lower);
    const float h = float(pixels.height);
    // The whole length is the band, so every row takes its back colour from the label's lower
    // fifth, middle or upper fifth and nothing is softened.
    return surface->wrap(d, h, {0, -1}, {}, std::pair{0.0f, h}, 0, [&](float y) {
        return BottleSurface::Row{
            {x0 + d / 2.0f, h * (0.945f - (y / h) * (0.945f - top))}, {d / 2.0f, 0}, d / 2.0f};
    });
}

}  // namespace qv::BottleModel
