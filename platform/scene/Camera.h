#pragma once

#include <memory>

#include "platform/geometry/Matrix.h"

namespace qv::scene {

// A point of view, attached to a node; it looks along the node's −z with +y up.
class Camera {
public:
    static std::shared_ptr<Camera> make() { return std::make_shared<Camera>(); }
    std::shared_ptr<Camera> copy() const { return std::make_shared<Camera>(*this); }

    bool usesOrthographicProjection = false;
    // Half the visible height in scene units; the half width is this times the aspect.
    double orthographicScale = 1;
    // Vertical field of view in degrees (perspective only).
    double fieldOfView = 60;
    double zNear = 1;
    double zFar = 100;

    // OpenGL clip-space projection for a viewport of the given width / height. A non-finite or
    // non-positive aspect counts as 1; a degenerate depth range or scale gives a matrix without
    // NaN (depth then collapses), so a bad camera draws nothing rather than garbage.
    geo::Mat4d projection(double aspect) const;
};

}  // namespace qv::scene
