/*
 * Measures a cut-out by counting and averaging its pixels in one pass, then builds a scene from
 * the resulting Casting. When the fit finds no statue, make() stops with null; otherwise a
 * Sculpture holds the body node and materials while one figure is assembled, and the finished body
 * is scaled, lowered and put below a root. The helpers at the end are what both figures are
 * assembled from.
 */
#include "main/keepsakes/objects/StatueSculpture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "main/keepsakes/objects/StatueDetail.h"
#include "main/modelkit/Finish.h"
#include "main/modelkit/Lathe.h"
#include "platform/scene/Geometry.h"

namespace qv::StatueSculpture {

std::optional<Casting> Casting::fit(const SubjectPixels& pixels) {
    const std::int64_t W = pixels.width, H = pixels.height;
    // The shape is checked before any byte is read. The minimum height also keeps every row band
    // passed to `widest` non-empty: at H = 48 the head band is rows 4 to 8.
    if (!pixels.validShape() || H < 48 || !(H / 2 < W) || !(W < (6 * H) / 5)) return std::nullopt;

    std::vector<std::int64_t> counts(std::size_t(H), 0);
    std::int64_t dark = 0, n = 0, side = 0;
    geo::Vec3f sum{};
    std::vector<geo::Vec3f> flowers;
    std::vector<std::int64_t> columns;
    for (std::int64_t y = 0; y < H; ++y) {
        columns.clear();
        for (std::int64_t x = 0; x < W; ++x) {
            const std::uint8_t* p = &pixels.rgba[std::size_t(4 * (y * W + x))];
            if (p[3] < 128) continue;
            columns.push_back(x);
            const geo::Vec3f c{float(p[0]), float(p[1]), float(p[2])};
            const float hi = std::max({c.x, c.y, c.z}), lo = std::min({c.x, c.y, c.z});
            if (H / 6 <= y && y < H / 3 && hi < 44) ++dark;
            // Taking the upper half without near-black pixels keeps the pedestal, offerings and
            // deep shadow from tinting the metal colour.
            if (y < H / 2 && hi > 32) {
                sum += c;
                ++n;
            }
            if (y > (3 * H) / 5 && hi > 180 && hi - lo > 65) flowers.push_back(c);
        }
        counts[std::size_t(y)] = std::int64_t(columns.size());
        // A raised arm leaves a gap beside the trunk; its side is told by the pixel counts on
        // either side of the gap, not by the gap's column.
        if (H / 3 <= y && y < H / 2) {
            const auto k = std::int64_t(columns.size());
            // Each row votes once, at its first wide gap with enough pixels on both sides, so
            // stray specks do not count. With 10 pixels left of the gap and 40 right, i is 9,
            // below 25, and the vote is −1: the arm is the smaller part.
            for (std::int64_t i = 0; i + 1 < k; ++i) {
                const std::size_t at = std::size_t(i);
                if (columns[at + 1] - columns[at] > W / 14 && i + 1 >= W / 16 &&
                    k - 1 - i >= W / 16) {
                    side += i < k / 2 ? -1 : 1;
                    break;
                }
            }
        }
    }

    auto widest = [&](std::int64_t from, std::int64_t to) {
        return *std::max_element(counts.begin() + from, counts.begin() + to);
    };
    const std::int64_t head = widest(H / 12, H / 5), body = widest(H / 2, (2 * H) / 3),
                       base = widest((3 * H) / 4, (9 * H) / 10);
    // The last condition also guarantees that n is not 0 for the division below. For W = 80 and H
    // = 100 the head must be 17 to 39 pixels wide and n above 800.
    if (!(W / 5 < head && head < W / 2 && (3 * head) / 2 < body && (2 * W) / 3 < base &&
          (W * H) / 10 < n)) {
        return std::nullopt;
    }

    const geo::Vec3f mean = sum / float(n);
    Casting casting;
    // A reddish figure without a clear side is rejected, as the patina test needs green above red.
    // At H = 100, one side must lead by at least 5 rows.
    if (mean.x > mean.z + 14 && mean.x > mean.y && std::abs(side) >= H / 20) {
        casting.raisedHand = side > 0 ? 1 : -1;
    } else if (mean.y > mean.x + 12 && mean.z > mean.x + 10 && dark > (head * H) / 40 &&
               body > (3 * W) / 4 && base < (19 * W) / 20) {
        casting.raisedHand = 0;
    } else {
        return std::nullopt;
    }
    // The largest channel brought into 128…200, the channels' ratios kept.
    const float m = std::max({mean.x, mean.y, mean.z});
    // A mean of (90, 60, 40) becomes about (128, 85, 57). m is above 0 because each averaged pixel
    // has a channel over 32.
    const float t = m < 128 ? 128 : std::min(m, 200.0f);
    casting.metal = mean * t / m;
    // A head 36% as wide as the cut-out gives scale 1.
    casting.head = std::clamp(double(head) / (0.36 * double(W)), 0.82, 1.16);
    casting.width = double(W) / double(H);
    if (std::int64_t(flowers.size()) > (W * H) / 200) casting.flowers = std::move(flowers);
    return casting;
}

std::shared_ptr<scene::Node> make(const SubjectPixels& pixels) {
    auto casting = Casting::fit(pixels);
    if (!casting) return nullptr;
    detail::Sculpture sculpture(*casting);
    // NaN is not 0 either: the seated figure.
    if (casting->raisedHand != 0) {
        sculpture.seated();
    } else {
        sculpture.armored();
    }
    const auto& body = sculpture.body();
    // Only x and z take the cut-out's proportions, so the height stays about 1 and the shift by
    // −0.5 centres it on the root.
    body->setScale({casting->width, 1, casting->width});
    body->setPosition({0, -0.5, 0});
    auto root = scene::Node::make();
    root->setName("statue");
    root->addChild(body);
    return root;
}

}  // namespace qv::StatueSculpture

namespace qv::StatueSculpture::detail {

constexpr float pi = std::numbers::pi_v<float>;

// The materials read fit_, not the moved-from parameter, so fit_ must stay declared before them in
// the class. With the metal's largest channel at most 200, edge_ reaches at most 252.
Sculpture::Sculpture(Casting fit)
    : body_(scene::Node::make()),
      fit_(std::move(fit)),
      metal_(paint(fit_.metal)),
      shadow_(paint(0.43f * fit_.metal)),
      edge_(paint(1.26f * fit_.metal)) {}

std::shared_ptr<scene::Material> Sculpture::paint(const geo::Vec3f& color) {
    auto material = scene::Material::make();
    material->diffuse.set(
        scene::Color::genericRGB(color.x / 255.0, color.y / 255.0, color.z / 255.0));
    Finish::brass.apply(*material);
    return material;
}

std::shared_ptr<scene::Node> Sculpture::turn(const std::shared_ptr<scene::Node>& parent,
                                             std::shared_ptr<scene::Material> material,
                                             const Profile& profile, double depth) {
    std::vector<std::vector<geo::Vec3f>> rings;
    for (const auto& [y, r] : profile) {
        std::vector<geo::Vec3f> ring;
        // Runs a full turn from the back, where z is −r; the 65th point repeats the first place to
        // close the ring.
        for (int i = 0; i <= 64; ++i) {
            const float theta = pi + float(i) * pi / 32;
            ring.push_back({r * std::sin(theta), y, r * std::cos(theta)});
        }
        rings.push_back(std::move(ring));
    }
    auto node = lathe(rings, std::nullopt, true, 1, std::move(material));
    const geo::Vec3d scale = node->scale();
    node->setScale({scale.x, scale.y, depth});
    parent->addChild(node);
    return node;
}

std::shared_ptr<scene::Node> Sculpture::head(double y) {
    auto node = scene::Node::make();
    node->setName("head");
    node->setPosition({0, y, 0.026});
    node->setScale({fit_.head, 1, fit_.head});
    body_->addChild(node);
    return node;
}

std::shared_ptr<scene::Node> Sculpture::sphere(int segments, const geo::Vec3d& scale,
                                               const geo::Vec3d& position,
                                               std::shared_ptr<scene::Material> material,
                                               const geo::Vec3d& euler,
                                               std::shared_ptr<scene::Node> parent) {
    // The radius of 1 makes `scale` the ellipsoid's half-axes. The geometry is new on each call,
    // so its segment count and material affect this part alone.
    auto geometry = scene::Geometry::sphere(1);
    geometry->as<scene::Sphere>()->segmentCount = segments;
    geometry->setMaterials({std::move(material)});
    auto node = scene::Node::make(std::move(geometry));
    node->setScale(scale);
    node->setPosition(position);
    if (euler != geo::Vec3d{}) node->setEulerAngles(euler);
    (parent ? parent : body_)->addChild(node);
    return node;
}

}  // namespace qv::StatueSculpture::detail
