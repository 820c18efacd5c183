/*
 * Builds the materials, nodes and boxes that parts are made of. A part takes its paint hook from
 * the model and hangs below the model's node unless the options name another parent.
 */
#include "main/modelkit/Parts.h"

#include <algorithm>

namespace qv {

scene::Color srgbColor(std::int64_t color) {
    // 0xF1BC69 splits into 241, 188 and 105, each divided by 255. Red is not masked, so the colour
    // must fit in 24 bits.
    return scene::Color::sRGB(double(color >> 16) / 255, double((color >> 8) & 0xFF) / 255,
                              double(color & 0xFF) / 255);
}

std::shared_ptr<scene::Material> partMaterial(std::int64_t color, const Model& model,
                                              std::int64_t emission) {
    auto m = scene::Material::make();
    m->lightingModel = scene::LightingModel::lambert;
    m->diffuse.set(srgbColor(color));
    m->emission.set(srgbColor(emission));
    // The hook runs after the diffuse and emission are set, so it can replace both.
    if (model.paint()) model.paint()(color, *m);
    m->isDoubleSided = true;
    return m;
}

std::shared_ptr<scene::Node> addPart(const Model& model, std::shared_ptr<scene::Geometry> geometry,
                                     std::int64_t color, const geo::Vec3d& position,
                                     const PartOptions& options) {
    geometry->setMaterials({partMaterial(color, model, options.emission)});
    auto node = scene::Node::make(std::move(geometry));
    node->setPosition(position);
    (options.parent ? options.parent : model.node())->addChild(node);
    // Tests whether a component is present, not its value, so a named 0 does replace the node's
    // own.
    auto replaced = [](geo::Vec3d v, const Axes& axes) {
        if (axes.x) v.x = *axes.x;
        if (axes.y) v.y = *axes.y;
        if (axes.z) v.z = *axes.z;
        return v;
    };
    const Axes& e = options.euler;
    if (e.x || e.y || e.z) node->setEulerAngles(replaced(node->eulerAngles(), e));
    const Axes& s = options.scale;
    if (s.x || s.y || s.z) node->setScale(replaced(node->scale(), s));
    return node;
}

std::shared_ptr<scene::Geometry> partBox(double width, double height, double length,
                                         std::optional<double> chamfer) {
    // A height of 0.02 gives 0.003, and from 0.04 upwards the limit of 0.006 holds. An explicit
    // chamfer of 0 is kept.
    return scene::Geometry::box(width, height, length,
                                chamfer.value_or(std::min(0.15 * height, 0.006)));
}

}  // namespace qv
