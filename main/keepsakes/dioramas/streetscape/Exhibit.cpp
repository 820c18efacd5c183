#include <algorithm>
#include <cmath>
#include <exception>

#include "main/keepsakes/dioramas/Log.h"
#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"
#include "platform/glb/GLBLoader.h"
#include "platform/files/Resources.h"

namespace qv {

const std::shared_ptr<const scene::Node>& StreetscapeFit::exhibit() {
    // Made once, behind the initialiser's guard; a failure is final and silent, and the
    // crossing is then built without the exhibit.
    static const std::shared_ptr<const scene::Node> node =
        []() -> std::shared_ptr<const scene::Node> {
        try {
            return glb::load(files::resourcePath("Vaveduze.glb"));
        } catch (const std::exception& error) {
            qCWarning(qvDioramas, "the exhibit Vaveduze.glb can't be loaded: %s", error.what());
            return nullptr;
        } catch (...) {
            qCWarning(qvDioramas, "the exhibit Vaveduze.glb can't be loaded");
            return nullptr;
        }
    }();
    return node;
}

void StreetscapeFit::addExhibit(scene::Node& parent, double height, double width) {
    if (const auto& node = exhibit()) placeExhibit(*node, parent, height, width);
}

void StreetscapeFit::placeExhibit(const scene::Node& exhibit, scene::Node& parent, double height,
                                  double width) {
    // A tree without meshes, a flat model or a box out of range would give an infinite scale
    // and NaN positions: such an exhibit is left out like a missing one.
    const auto box = exhibit.boundsIfAny();
    if (!box) return;
    const geo::Vec3d lo = box->min, hi = box->max;
    const bool finite = std::isfinite(lo.x) && std::isfinite(lo.y) && std::isfinite(lo.z) &&
                        std::isfinite(hi.x) && std::isfinite(hi.y) && std::isfinite(hi.z);
    if (!finite || !(hi.x - lo.x > 0) || !(hi.y - lo.y > 0)) return;
    // Both ratios are tested, so that a NaN one can't hide behind min.
    const double kx = width / (hi.x - lo.x), ky = (height - 0.025) / (hi.y - lo.y);
    if (!(kx > 0 && ky > 0)) return;
    const double k = std::min(kx, ky);
    if (!std::isfinite(k)) return;

    // The clone shares the robot's geometries and materials; only its own node is set.
    auto clone = exhibit.clone();
    if (!clone) return;
    clone->setScale({k, k, k});
    clone->setPosition({-(lo.x + hi.x) * k / 2, 0.115 - lo.y * k, -0.13 - (lo.z + hi.z) * k / 2});
    clone->setName("Vaveduze");
    parent.addChild(clone);
}

}  // namespace qv
