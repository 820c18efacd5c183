/*
 * Assembles a standing sign from boxes, cylinders and two flat photo faces, attached as direct
 * children of one root node. Heights follow the photo: a row at share v of the image height lands
 * at y = 1.07 - v, so the header crop and the sign crop below it meet at `shoulder` without a gap.
 * The size, the inset and the two shared materials are the board's own members; the screw and face
 * materials are made here.
 */
#include <numbers>

#include "main/keepsakes/objects/CraftDetail.h"
#include "main/modelkit/Parts.h"
#include "platform/scene/Geometry.h"

namespace qv::CraftSculpture::detail {

std::shared_ptr<scene::Node> Board::make(const gfx::Image& texture) const {
    auto root = scene::Node::make();
    auto add = [&](std::shared_ptr<scene::Geometry> geometry,
                   std::shared_ptr<scene::Material> material, const geo::Vec3d& position,
                   const char* name = nullptr, double eulerX = 0) {
        auto node = attach(*root, std::move(geometry), std::move(material), position);
        if (name) node->setName(name);
        if (eulerX != 0) node->setEulerAngles({eulerX, 0, 0});
    };
    // A face shows a crop of the photo (pixels, top-left origin) on a rounded plane.
    const auto W = double(texture.width()), H = double(texture.height());
    // An empty crop leaves the material with its finish and no photo, and the plane is still
    // added.
    auto face = [&](double width, double height, double x, double y, double cropWidth,
                    double cropHeight) {
        auto plane = scene::Geometry::plane(width, height);
        plane->as<scene::Plane>()->cornerRadius = 0.01;
        auto material = scene::Material::make();
        Finish::enamel.apply(*material);
        if (auto crop = texture.cropped(x, y, cropWidth, cropHeight)) material->diffuse.set(*crop);
        return std::pair{plane, material};
    };
    auto screw = [] {
        auto material = scene::Material::make();
        material->diffuse.set(scene::Color::sRGB(210 / 255.0, 214 / 255.0, 216 / 255.0));
        Finish::aluminum.apply(*material);
        return material;
    };

    const double b = (1 - 2 * inset) * width;
    add(partBox(b, 1.0, 0.09, 0.012), lacquer, {0, 0.57, 0}, "board");
    auto [signFace, signMaterial] = face(b, 0.92 - shoulder, W * inset, H * shoulder,
                                         W * (1 - 2 * inset), H * (0.92 - shoulder));
    // The board's front lies at z = 0.045, so 0.046 keeps the face just clear of it. Its lower
    // edge, y = 0.15, is hidden by the sill, which reaches up to 0.1545.
    add(signFace, signMaterial, {0, 1.07 - (shoulder + 0.92) / 2, 0.046});
    add(partBox(b, 0.085, 0.023, 0.00575), trim, {0, 0.112, 0.052}, "sill");
    add(partBox(width, shoulder, 0.045, 0.01125), trim, {0, 1.07 - shoulder / 2, 0.065}, "header");
    auto [headerFace, headerMaterial] = face(width, shoulder, 0, 0, W, H * shoulder);
    add(headerFace, headerMaterial, {0, 1.07 - shoulder / 2, 0.089});
    // The side frames behind the board, left first.
    for (double x : {-0.36 * b, 0.36 * b}) {
        add(scene::Geometry::cylinder(0.017, 0.01), screw(), {x, 0.112, 0.064}, nullptr,
            std::numbers::pi / 2);
        add(scene::Geometry::cylinder(0.017, 0.01), screw(), {x, 0.78, -0.121}, nullptr,
            std::numbers::pi / 2);
        add(partBox(0.09, 0.05, 0.42, 0.012), trim, {x, 0.025, -0.05}, "foot");
        add(partBox(0.055, 0.94, 0.05, 0.012), lacquer, {x, 0.51, -0.066}, "rail");
        // The 0.3 rad lean brings the strut's top to about z = -0.067, on the rail, and its bottom
        // to about z = -0.23, inside the foot.
        add(partBox(0.038, 0.56, 0.038, 0.0095), trim, {x, 0.3, -0.15}, nullptr, 0.3);
    }
    add(partBox(0.82 * b, 0.046, 0.04, 0.01), trim, {0, 0.78, -0.1}, "crossbar");
    return root;
}

}  // namespace qv::CraftSculpture::detail
