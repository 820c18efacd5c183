#pragma once

// The statue's builder state. Private to the statue family; tests reach it here.

#include <memory>
#include <utility>
#include <vector>

#include "main/keepsakes/objects/StatueSculpture.h"
#include "platform/geometry/Vector.h"
#include "platform/scene/Material.h"
#include "platform/scene/Node.h"

namespace qv::StatueSculpture::detail {

// One figure under construction: every part goes below `body`, in materials derived from the
// casting's metal colour.
class Sculpture {
public:
    using Profile = std::vector<std::pair<float, float>>;  // (height, radius), bottom up

    explicit Sculpture(Casting fit);

    // A generic-RGB colour of `color` / 255 (not clamped) in the brass finish.
    static std::shared_ptr<scene::Material> paint(const geo::Vec3f& color);
    // A shell turned from `profile` with its seam at the back, top closed, its z scale set to
    // `depth`, added to `parent`.
    static std::shared_ptr<scene::Node> turn(const std::shared_ptr<scene::Node>& parent,
                                             std::shared_ptr<scene::Material> material,
                                             const Profile& profile, double depth);

    // The node "head" at (0, y, 0.026), scaled by the casting's head size across, in `body`.
    std::shared_ptr<scene::Node> head(double y);
    // A seated figure with one hand raised, flowers at its feet when the casting found them.
    void seated();
    // A standing armoured figure.
    void armored();

    const std::shared_ptr<scene::Node>& body() const { return body_; }
    const Casting& fit() const { return fit_; }

private:
    // A unit sphere part of `segments` segments, scaled and placed, in `parent` (the body when
    // null).
    std::shared_ptr<scene::Node> sphere(int segments, const geo::Vec3d& scale,
                                        const geo::Vec3d& position,
                                        std::shared_ptr<scene::Material> material,
                                        const geo::Vec3d& euler = {},
                                        std::shared_ptr<scene::Node> parent = nullptr);
    void headFeatures(const std::shared_ptr<scene::Node>& head);
    void flowers();

    std::shared_ptr<scene::Node> body_;
    Casting fit_;
    std::shared_ptr<scene::Material> metal_, shadow_, edge_;
};

}  // namespace qv::StatueSculpture::detail
