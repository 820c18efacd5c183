/*
 * Builds the matrix afresh from the camera's fields at each call; unusable values are replaced in
 * locals and the fields stay as set.
 */
#include "platform/scene/Camera.h"

#include <cmath>

namespace qv::scene {

geo::Mat4d Camera::projection(double aspect) const {
    if (!(aspect > 0) || !std::isfinite(aspect)) aspect = 1;
    double n = zNear, f = zFar;
    geo::Mat4d p;
    double depth = f - n;
    bool depthOk = std::isfinite(depth) && depth > 0 && std::isfinite(n);
    if (usesOrthographicProjection) {
        double top = orthographicScale;
        if (!(std::abs(top) > 0) || !std::isfinite(top)) top = 1;
        p(0, 0) = 1 / (top * aspect);
        p(1, 1) = 1 / top;
        if (depthOk) {
            p(2, 2) = -2 / depth;
            p(2, 3) = -(f + n) / depth;
        } else {
            p(2, 2) = 0;
        }
        return p;
    }
    double fov = fieldOfView * M_PI / 180;
    if (!(fov > 0 && fov < M_PI)) fov = M_PI / 3;
    double cot = 1 / std::tan(fov / 2);
    p(0, 0) = cot / aspect;
    p(1, 1) = cot;
    p(3, 2) = -1;
    p(3, 3) = 0;
    if (depthOk && n > 0) {
        // Maps z = −near to −1 and z = −far to 1 after the divide by w = −z. With 1 and 100, z =
        // −100 gives (10100 − 200) / 99 = 100, over w = 100.
        p(2, 2) = -(f + n) / depth;
        p(2, 3) = -2 * f * n / depth;
    } else {
        p(2, 2) = -1;
        p(2, 3) = 0;
    }
    return p;
}

}  // namespace qv::scene
