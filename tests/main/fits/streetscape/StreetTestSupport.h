#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "main/cutout/Finish.h"
#include "main/fits/streetscape/StreetscapeFit.h"
#include "platform/scene/Node.h"

namespace qv::test {

using Structure = StreetscapeFit::Structure;

// A record's fields with valid defaults, so that a table row names only what it changes:
// Fields{.structure = Structure::track, .bend = -1}.
struct Fields {
    Structure structure = Structure::bridge;
    geo::Rect bounds{{0.2, 0.1}, {0.6, 0.8}};
    std::int64_t paint = 0x557799;
    std::vector<std::int64_t> skyline = {40, 40, 40, 40, 40, 40, 40, 40};
    std::optional<bool> hasExhibit = std::nullopt;
    std::optional<double> rise = std::nullopt;
    std::optional<double> bend = std::nullopt;

    StreetscapeFit fit() const {
        return {structure, bounds, paint, skyline, hasExhibit, rise, bend};
    }
};

inline const scene::Box* boxOf(const scene::Node& node) {
    return node.geometry() ? node.geometry()->as<scene::Box>() : nullptr;
}

// The nodes below `root` (not the root itself), depth first, for which `match` holds.
inline std::vector<std::shared_ptr<scene::Node>> nodesWhere(
    const std::shared_ptr<scene::Node>& root,
    const std::function<bool(const scene::Node&)>& match) {
    std::vector<std::shared_ptr<scene::Node>> found;
    for (const auto& node : root->hierarchy()) {
        if (node != root && match(*node)) found.push_back(node);
    }
    return found;
}

inline bool near(double a, double b) {
    return std::abs(a - b) < 1e-9;
}

// The box parts of width × length (any height).
inline std::vector<std::shared_ptr<scene::Node>> boxes(const std::shared_ptr<scene::Node>& root,
                                                       double width, double length) {
    return nodesWhere(root, [&](const scene::Node& n) {
        const auto* box = boxOf(n);
        return box && near(box->width, width) && near(box->length, length);
    });
}

// The box parts of exactly these three sides.
inline std::vector<std::shared_ptr<scene::Node>> boxes(const std::shared_ptr<scene::Node>& root,
                                                       double width, double height, double length) {
    return nodesWhere(root, [&](const scene::Node& n) {
        const auto* box = boxOf(n);
        return box && near(box->width, width) && near(box->height, height) &&
               near(box->length, length);
    });
}

// The part's one material.
inline const scene::Material& materialOf(const scene::Node& node) {
    return *node.geometry()->firstMaterial();
}

// 0xRRGGBB of a part's diffuse colour.
inline std::int64_t colorOf(const scene::Node& node) {
    const scene::Color c = *materialOf(node).diffuse.color();
    auto channel = [](double v) { return std::int64_t(std::lround(v * 255)); };
    return channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

// Which finish dressed a material, told by what each finish sets.
inline std::optional<Finish> finishOf(const scene::Material& material) {
    for (Finish f : {Finish::glass, Finish::glaze, Finish::brass, Finish::aluminum, Finish::enamel,
                     Finish::maple}) {
        scene::Material reference;
        f.apply(reference);
        const scene::Color* specular = material.specular.color();
        if (material.lightingModel == reference.lightingModel &&
            material.shininess == reference.shininess && specular &&
            *specular == *reference.specular.color() &&
            material.reflective.intensity == reference.reflective.intensity &&
            (material.multiply.image() != nullptr) == (reference.multiply.image() != nullptr))
            return f;
    }
    return std::nullopt;
}

}  // namespace qv::test
