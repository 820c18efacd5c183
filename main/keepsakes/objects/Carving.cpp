#include "main/keepsakes/objects/Carving.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "main/modelkit/Finish.h"
#include "platform/geometry/Numeric.h"
#include "platform/scene/Geometry.h"

namespace qv {
namespace {

using Form = SubjectPixels::Form;

constexpr float thicknessLevel = 0.75f;
constexpr float outlineLevel = 0.7f;

std::shared_ptr<scene::Material> woodMaterial() {
    auto m = scene::Material::make();
    m->diffuse.set(Carving::baseColor());
    Finish::maple.apply(*m);
    return m;
}

}  // namespace

const scene::Color& Carving::edgeColor() {
    static const scene::Color color = scene::Color::genericRGB(0.86, 0.71, 0.53, 1);
    return color;
}

const scene::Color& Carving::baseColor() {
    static const scene::Color color = scene::Color::genericRGB(0.66, 0.45, 0.29, 1);
    return color;
}

std::shared_ptr<scene::Node> Carving::make(int w, int h, std::span<const uint8_t> rgba,
                                           const gfx::Image& texture, std::optional<Form> form) {
    if (w < 1 || w > 192 || h < 1 || h > 192) return nullptr;
    if (rgba.size() != 4 * std::size_t(w) * std::size_t(h)) return nullptr;
    const int W = w + 2, H = h + 2;
    const std::size_t cells = std::size_t(W) * std::size_t(H);

    // 1–2. The subject mask, without lone pixels and with pinholes filled, decided on the mask
    // as it was before the pass.
    CellMask raw(cells, false);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) raw[(y + 1) * W + x + 1] = rgba[4 * (y * w + x) + 3] >= 128;
    }
    CellMask mask = raw;
    for (int r = 1; r <= h; ++r) {
        for (int c = 1; c <= w; ++c) {
            int i = r * W + c, neighbours = 0;
            for (int dr = -1; dr <= 1; ++dr) {
                for (int dc = -1; dc <= 1; ++dc) {
                    if ((dr || dc) && raw[i + dr * W + dc]) ++neighbours;
                }
            }
            if (raw[i] && neighbours <= 1) mask[i] = false;
            if (!raw[i] && neighbours >= 6) mask[i] = true;
        }
    }

    // 3–4. Heights: a rounded profile rising like a circle of radius R from the outline and
    // growing gently where the subject is thicker than the cap.
    const Field D = distanceToEdge(mask, W, H);
    const Field K = coveringRadius(D, mask, W, H);
    const float m = float(std::min(w, h));
    const float cap = (form == Form::figurine ? 0.38f : 0.16f) * m;
    Field Ct;
    if (form == Form::figurine) Ct = contours(rgba, w, h, std::nullopt);
    Field e(cells, 0.0f);
    for (int r = 0; r < H; ++r) {
        for (int c = 0; c < W; ++c) {
            int i = r * W + c;
            if (!mask[i]) continue;
            float R = std::min(cap, K[i]);
            float q = std::min(R, D[i]);
            float height = std::max(D[i] - cap, 0.0f) * 0.1f + std::sqrt((2 * R - q) * q) * 0.75f;
            if (form == Form::snack) {
                // A crinkled chip: vertical ridges, swelling to the middle, flat near the ends.
                float u = float(c) / float(w + 1), v = float(r) / float(h + 1);
                float ramp = std::clamp((std::min(v, 1 - v) - 0.055f) * 9, 0.0f, 1.0f);
                height = ramp * 0.21f * m * std::sqrt(std::sin(std::numbers::pi_v<float> * u)) +
                         0.6f * std::cos(90 * u) + 1.4f;
            } else if (form == Form::building) {
                height = std::min(2.0f, q) + (float(r) / float(h) * 0.08f + 0.22f) * m;
            } else if (form == Form::figurine) {
                height += std::min(0.055f * m, q) * Ct[i];
            }
            e[i] = height;
        }
    }

    // 5. Front triangles over every square of four cells whose subject corners number three or
    // four; vertices are numbered in order of first use.
    std::vector<int> vertexOf(cells, -1);
    std::vector<int> vertexCell;
    std::vector<std::uint32_t> front;
    for (int r = 0; r <= h; ++r) {
        for (int c = 0; c <= w; ++c) {
            const int corner[4] = {r * W + c, (r + 1) * W + c, (r + 1) * W + c + 1, r * W + c + 1};
            std::uint32_t chosen[4];
            int count = 0;
            for (int cell : corner) {
                if (mask[cell]) chosen[count++] = std::uint32_t(cell);
            }
            if (count < 3) continue;
            for (int j = 0; j < count; ++j) {
                int cell = int(chosen[j]);
                if (vertexOf[cell] < 0) {
                    vertexOf[cell] = int(vertexCell.size());
                    vertexCell.push_back(cell);
                }
                chosen[j] = std::uint32_t(vertexOf[cell]);
            }
            front.insert(front.end(), {chosen[0], chosen[1], chosen[2]});
            if (count == 4) front.insert(front.end(), {chosen[0], chosen[2], chosen[3]});
        }
    }
    const auto n = std::uint32_t(vertexCell.size());

    // 6. Back twins, wound the other way.
    std::vector<std::uint32_t> back;
    back.reserve(front.size());
    for (std::size_t t = 0; t < front.size(); t += 3) {
        back.insert(back.end(), {front[t] + n, front[t + 2] + n, front[t + 1] + n});
    }

    // 7. The outline: edges used by exactly one front triangle. Kept in first-seen order so the
    // wall order is deterministic.
    // Both ends of an edge are cells of one square, so an edge has a slot by its upper-left
    // cell and one of four directions.
    std::vector<std::int32_t> edgeSlot(4 * cells, -1);
    auto slotOf = [&](std::uint32_t a, std::uint32_t b) {
        int ca = vertexCell[a], cb = vertexCell[b];
        int lo = std::min(ca, cb), step = std::max(ca, cb) - lo;
        int direction = step == 1 ? 0 : step == W - 1 ? 1 : step == W ? 2 : 3;
        return std::size_t(lo) * 4 + std::size_t(direction);
    };
    std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;
    std::vector<bool> live;
    for (std::size_t t = 0; t < front.size(); t += 3) {
        for (int j = 0; j < 3; ++j) {
            std::uint32_t a = front[t + j], b = front[t + (j + 1) % 3];
            std::int32_t& slot = edgeSlot[slotOf(a, b)];
            if (slot >= 0 && live[slot] && edges[slot] == std::pair{b, a}) {
                live[slot] = false;
                slot = -1;
                continue;
            }
            slot = std::int32_t(edges.size());
            edges.emplace_back(a, b);
            live.push_back(true);
        }
    }
    std::vector<std::vector<std::uint32_t>> outlineNeighbours(n);
    std::vector<std::uint32_t> walls;
    auto link = [&](std::uint32_t a, std::uint32_t b) {
        auto& list = outlineNeighbours[a];
        if (std::find(list.begin(), list.end(), b) == list.end()) list.push_back(b);
    };
    for (std::size_t k = 0; k < edges.size(); ++k) {
        if (!live[k]) continue;
        auto [a, b] = edges[k];
        link(a, b);
        link(b, a);
        walls.insert(walls.end(), {b, a, a + n, b, a + n, b + n});
    }

    // 8. Positions: the outline smoothed twice along itself, then scaled so one row is 1/h.
    std::vector<geo::Vec2f> flat(n);
    for (std::uint32_t v = 0; v < n; ++v) {
        flat[v] = {float(vertexCell[v] % W), float(vertexCell[v] / W)};
    }
    for (int pass = 0; pass < 2; ++pass) {
        const auto old = flat;
        for (std::uint32_t v = 0; v < n; ++v) {
            const auto& nb = outlineNeighbours[v];
            if (nb.size() == 2) flat[v] = old[v] * 0.5f + (old[nb[0]] + old[nb[1]]) * 0.25f;
        }
    }
    const float cx = float(w + 1) / 2, cy = float(h + 1) / 2, fh = float(h);
    std::vector<geo::Vec3f> positions(2 * std::size_t(n));
    std::vector<geo::Vec2f> uvs(2 * std::size_t(n));
    float maxZ = 0;
    for (std::uint32_t v = 0; v < n; ++v) {
        auto [x, y] = flat[v];
        bool outline = !outlineNeighbours[v].empty();
        float z = outline && form != Form::building ? outlineLevel
                                                    : std::max(e[vertexCell[v]], thicknessLevel);
        geo::Vec3f p{(x - cx) / fh, (cy - y) / fh, z / fh};
        positions[v] = p;
        positions[v + n] = {p.x, p.y, form == Form::platter ? 0.0f : -p.z};
        maxZ = std::max({maxZ, p.z, positions[v + n].z});
        // Texture pixel centres land on the cells' centres.
        geo::Vec2f uv{float((double(x) - 0.5) / w), float((double(y) - 0.5) / h)};
        uvs[v] = uvs[v + n] = uv;
    }

    // 9. Elements. A cut-out that fills nearly its whole grid (a card, a sign) shows plain wood
    // at the back instead of a mirrored picture.
    std::vector<std::uint32_t> first, second;
    if (!form && std::uint64_t(n) * 10 >= 9 * std::uint64_t(w) * std::uint64_t(h)) {
        first = front;
        second = back;
        second.insert(second.end(), walls.begin(), walls.end());
    } else {
        first = front;
        first.insert(first.end(), back.begin(), back.end());
        second = walls;
    }

    // 10. Smooth normals; walls share their vertices with the faces, so the outline shades as a
    // rounded edge.
    std::vector<geo::Vec3f> normals(positions.size());
    for (const auto* list : {&first, &second}) {
        for (std::size_t t = 0; t + 2 < list->size(); t += 3) {
            std::uint32_t i0 = (*list)[t], i1 = (*list)[t + 1], i2 = (*list)[t + 2];
            geo::Vec3f face =
                geo::cross(positions[i1] - positions[i0], positions[i2] - positions[i0]);
            normals[i0] += face;
            normals[i1] += face;
            normals[i2] += face;
        }
    }
    for (auto& normal : normals) {
        normal = geo::normalize(normal);
        if (normal == geo::Vec3f{}) normal = {0, 0, 1};
    }

    // 11. Geometry and materials.
    auto faceMaterial = scene::Material::make();
    Finish::enamel.apply(*faceMaterial);
    int reach = std::max(2, int(2 * texture.width() / w) + 1);
    gfx::Image picture = bleed(texture, reach).value_or(texture);
    faceMaterial->diffuse.set(picture);
    faceMaterial->diffuse.intensity = 0.8;
    faceMaterial->emission.set(picture);
    faceMaterial->emission.intensity = 0.2;

    auto edgeMaterial = scene::Material::make();
    edgeMaterial->lightingModel = scene::LightingModel::blinn;
    edgeMaterial->diffuse.set(edgeColor());
    edgeMaterial->locksAmbientWithDiffuse = true;
    edgeMaterial->specular.set(scene::Color::genericGray(0.08));

    scene::GeometryElement e1, e2;
    e1.indices = std::move(first);
    e2.indices = std::move(second);
    auto geometry = scene::Geometry::custom(
        {scene::GeometrySource::vertices(positions), scene::GeometrySource::normals(normals),
         scene::GeometrySource::texcoords(uvs)},
        {std::move(e1), std::move(e2)});
    geometry->setMaterials({faceMaterial, edgeMaterial});
    auto relief = scene::Node::make(geometry);
    relief->setName(form ? std::string(SubjectPixels::rawValue(*form)) : std::string("carving"));

    // 12. The base.
    if (form == Form::snack) return relief;
    if (form == Form::platter) {
        // A board behind the flat-backed relief, tilted back so the picture lies almost flat.
        auto board = scene::Geometry::box(double(w) / h + 0.13, 1.13, 0.075, 0.035);
        board->setMaterials({woodMaterial()});
        auto base = scene::Node::make(board);
        base->setName("base");
        base->setPosition({0, 0, -0.037});
        relief->addChild(base);
        auto holder = scene::Node::make();
        holder->setName("platter");
        holder->addChild(relief);
        relief->setEulerAngles({-1.08, 0, 0});
        return holder;
    }

    // The base sits under the subject's foot, centred on it as far as the subject's width
    // allows, its top 0.015 above the lowest vertex row so the relief stands in it. Without
    // any vertex (an empty or speckled grid) it stands centred under the grid's bottom row.
    const double thickness = 2.0 * maxZ;
    int maxRow = h;
    double span = 0, meanColumn = cx;
    if (n > 0) {
        maxRow = 0;
        for (int cell : vertexCell) maxRow = std::max(maxRow, cell / W);
        int bandTop = maxRow - std::max(1, h / 10);
        int lo = W, hi = -1;
        double sum = 0;
        int count = 0;
        for (int cell : vertexCell) {
            if (cell / W < bandTop) continue;
            int column = cell % W;
            lo = std::min(lo, column);
            hi = std::max(hi, column);
            sum += column;
            ++count;
        }
        span = hi - lo;
        meanColumn = sum / count;
    }
    const double aspect = double(w) / h;
    const double width =
        std::min(aspect + 0.06, std::max({0.36, (span + 1) / h + 0.14, double(w) / (2.0 * h)}));
    const double depth =
        std::min(std::max(0.28 * width, thickness), std::max(thickness + 0.06, 0.16));
    const double slack = std::max(0.0, (aspect + 0.06 - width) / 2);
    auto block = scene::Geometry::box(width, 0.05, depth, 0.01);
    block->setMaterials({woodMaterial()});
    auto base = scene::Node::make(block);
    base->setName("base");
    base->setPosition({geo::clampSafe((meanColumn - cx) / h, -slack, slack),
                       (cy - maxRow) / double(h) - 0.025 + 0.015, 0});
    relief->addChild(base);
    return relief;
}

}  // namespace qv
