/*
 * Builds closed, smooth-shaded meshes from stacked rings. `turnedPart` samples a profile into
 * rings around the y axis and passes them to `lathe`, which lays out vertices, joins neighbouring
 * rings, adds the caps and then derives normals from the finished triangles. Ring points come
 * first in the vertex list, so point k of ring i has index i * c + k; the index arithmetic depends
 * on that order, and cap centres must be appended after them.
 */
#include "main/modelkit/Lathe.h"

#include <cstdint>
#include <numbers>

#include "platform/scene/Geometry.h"

namespace qv {

std::shared_ptr<scene::Node> lathe(const std::vector<std::vector<geo::Vec3f>>& rings,
                                   const std::optional<std::vector<std::vector<geo::Vec2f>>>& uvs,
                                   bool closeTop, float unit,
                                   std::shared_ptr<scene::Material> material) {
    const std::size_t n = rings.size();
    // The first ring fixes the count; extra points in longer rings are ignored.
    const std::size_t c = n > 0 ? rings.front().size() : 0;
    // Rings shorter than the first are padded with their last point (or the origin) so a
    // malformed stack still gives a well-formed mesh.
    auto ringPoint = [&](std::size_t i, std::size_t k) {
        const auto& ring = rings[i];
        if (k < ring.size()) return ring[k];
        return ring.empty() ? geo::Vec3f{} : ring.back();
    };
    auto uvPoint = [&](std::size_t i, std::size_t k) {
        // Dereferences `uvs`, so call it only when coordinates were given. Missing rings read as
        // (0, 0).
        if (i >= uvs->size()) return geo::Vec2f{};
        const auto& ring = (*uvs)[i];
        if (k < ring.size()) return ring[k];
        return ring.empty() ? geo::Vec2f{} : ring.back();
    };

    std::vector<geo::Vec3f> positions;
    std::vector<geo::Vec2f> texcoords;
    std::vector<std::uint32_t> indices;
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t k = 0; k < c; ++k) {
            positions.push_back(ringPoint(i, k) * unit);
            if (uvs) texcoords.push_back(uvPoint(i, k));
        }
    }
    // Written as i + 1 < n because n - 1 would wrap around for an empty stack.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        for (std::size_t k = 0; k + 1 < c; ++k) {
            // Two triangles per quad: with c = 3, the first quad gives (0, 1, 4) and (0, 4, 3).
            // The last point is never joined to the first, so only a repeated seam point closes
            // the ring.
            auto a = std::uint32_t(i * c + k), b = std::uint32_t(a + c);
            indices.insert(indices.end(), {a, a + 1, b + 1, a, b + 1, b});
        }
    }

    // A cap's centre is the mean of all the ring's points, the repeated seam point included.
    auto addCentre = [&](std::size_t ringIndex) {
        geo::Vec3f sum{};
        geo::Vec2f uvSum{};
        for (std::size_t k = 0; k < c; ++k) {
            sum += ringPoint(ringIndex, k);
            if (uvs) uvSum += uvPoint(ringIndex, k);
        }
        // `ringPoint` returns unscaled points, so the mean needs `unit` just as the ring vertices
        // did.
        positions.push_back(c > 0 ? sum / float(c) * unit : geo::Vec3f{});
        if (uvs) texcoords.push_back(c > 0 ? uvSum / float(c) : geo::Vec2f{});
        return std::uint32_t(positions.size() - 1);
    };
    if (n > 0) {
        std::uint32_t bottom = addCentre(0);
        for (std::size_t k = 0; k + 1 < c; ++k) {
            // Wound opposite to the top cap, so that the two face away from each other. Caps reuse
            // the wall's ring vertices, which blends the normals at the rim; a profile that
            // repeats its end ring keeps the edge crisp.
            indices.insert(indices.end(), {bottom, std::uint32_t(k + 1), std::uint32_t(k)});
        }
        if (closeTop) {
            std::uint32_t top = addCentre(n - 1);
            auto base = std::uint32_t((n - 1) * c);
            for (std::size_t k = 0; k + 1 < c; ++k) {
                indices.insert(indices.end(),
                               {top, base + std::uint32_t(k), base + std::uint32_t(k + 1)});
            }
        }
    }

    // Area-weighted vertex normals; the seam's two copies share one normal.
    std::vector<geo::Vec3f> normals(positions.size());
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const auto &v0 = positions[indices[t]], &v1 = positions[indices[t + 1]],
                   &v2 = positions[indices[t + 2]];
        // Left unnormalised on purpose: its length is twice the triangle's area, which provides
        // the weighting.
        geo::Vec3f face = geo::cross(v1 - v0, v2 - v0);
        for (int j = 0; j < 3; ++j) normals[indices[t + j]] += face;
    }
    // Must run after all faces are added and before normalising, or the seam would show as a
    // shading line. The c > 0 test keeps c - 1 from wrapping.
    for (std::size_t i = 0; i < n && c > 0; ++i) {
        std::size_t first = i * c, last = i * c + c - 1;
        geo::Vec3f sum = normals[first] + normals[last];
        normals[first] = normals[last] = sum;
    }
    for (auto& normal : normals) {
        normal = geo::normalize(normal);
        // A zero normal, possible where no triangle uses the vertex, becomes straight up so
        // shading has a direction.
        if (normal == geo::Vec3f{}) normal = {0, 1, 0};
    }

    std::vector<scene::GeometrySource> sources{scene::GeometrySource::vertices(positions),
                                               scene::GeometrySource::normals(normals)};
    if (uvs) sources.push_back(scene::GeometrySource::texcoords(texcoords));
    scene::GeometryElement element;
    element.indices = std::move(indices);
    auto geometry = scene::Geometry::custom(std::move(sources), {std::move(element)});
    geometry->setMaterials({std::move(material)});
    return scene::Node::make(geometry);
}

std::shared_ptr<scene::Node> turnedPart(const std::vector<std::pair<float, float>>& profile,
                                        std::shared_ptr<scene::Material> material,
                                        std::optional<std::pair<float, float>> printRange) {
    constexpr int steps = 64;
    std::vector<std::vector<geo::Vec3f>> rings;
    std::optional<std::vector<std::vector<geo::Vec2f>>> uvs;
    if (printRange) uvs.emplace();
    for (const auto& [y, r] : profile) {
        std::vector<geo::Vec3f> ring;
        std::vector<geo::Vec2f> uv;
        // The inclusive bound makes 65 points, the last meeting the first, up to rounding, with u
        // = 1 instead of 0.
        for (int j = 0; j <= steps; ++j) {
            // Runs from pi to 3 pi: j = 0 lies at z = -r, and j = 32, where u = 0.5, at z = +r.
            float a = (2.0f * float(j) / float(steps) + 1.0f) * std::numbers::pi_v<float>;
            ring.push_back({r * std::sin(a), y, r * std::cos(a)});
            if (printRange) {
                auto [lo, hi] = *printRange;
                // For a band 2 ... 6, height 6 gives v = 0, height 3 gives 0.75 and height 7 gives
                // -0.25.
                float span = hi - lo;
                // An empty band has no height to spread the print over; keep v finite.
                float v = span != 0 ? 1.0f - (y - lo) / span : 0.0f;
                uv.push_back({float(j) / float(steps), v});
            }
        }
        rings.push_back(std::move(ring));
        if (uvs) uvs->push_back(std::move(uv));
    }
    return lathe(rings, uvs, true, 1.0f, std::move(material));
}

}  // namespace qv
