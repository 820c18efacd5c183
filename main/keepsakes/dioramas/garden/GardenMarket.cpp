// The market lane: a paved slab between two rows of four stalls. Each stall opens on both faces
// with a lit panel under an awning, and hangs a lantern and a blossom spray over the lane; each
// row has a tiled roof, a shopfront with a signed lintel at the front and louvres at the back.
#include <algorithm>
#include <cmath>
#include <optional>

#include "main/modelkit/Model.h"
#include "main/modelkit/Parts.h"
#include "main/keepsakes/dioramas/garden/GardenFit.h"
#include "platform/scene/Geometry.h"

namespace qv {

void GardenFit::market(Model& model, double eaveRatio, double openingRatio,
                       std::optional<double> drop) {
    // W: each row's centre line off the lane's; H: the rows' height.
    const double W = drop ? 0.35 + 0.16 * openingRatio : 0.395 + 0.13 * openingRatio;
    const double H = drop ? 0.43 + 0.54 * *drop : 0.67 - eaveRatio;
    auto box = [&](double w, double h, double l, std::optional<double> chamfer, std::int64_t color,
                   const geo::Vec3d& at, const PartOptions& options = {}) {
        addPart(model, partBox(w, h, l, chamfer), color, at, options);
    };
    const std::optional<double> varying;  // min(0.15 h, 0.006)

    box(1.34, 0.065, 1.25, 0.006, 0x958777, {0, 0.0325, 0});
    for (const double s : {-1.0, 1.0}) {
        const double X = W * s;
        box(0.36, H, 1.16, varying, 0x593520, {X, 0.5 * H + 0.065, 0});
        for (int k = 0; k < 4; ++k) {
            const double z = 0.29 * k - 0.435;
            for (const double t : {-1.0, 1.0}) {
                box(0.016, 0.66 * H, 0.23, varying, 0xFFD990, {X + 0.184 * t, 0.34 * H + 0.1, z},
                    {.emission = 0x643802});
                box(0.024, 0.22 * H, 0.25, varying, 0xB12C23, {X + 0.192 * t, 0.81 * H + 0.07, z});
                box(0.057, 0.025, 0.26, 0.00375, 0x92532A, {X + 0.191 * t, 0.087, z});
                box(0.018, 0.66 * H, 0.014, varying, 0x593520, {X + 0.197 * t, 0.34 * H + 0.1, z});
                box(0.016, 0.016, 0.235, 0.0024, 0x593520, {X + 0.197 * t, 0.45 * H + 0.1, z});
            }
            addPart(model, scene::Geometry::sphere(0.052), 0xDF3122, {X - 0.241 * s, H - 0.04, z});
            box(0.018, 0.1, 0.018, 0.006, 0x402914, {X - 0.232 * s, H + 0.02, z});
            // The spray leans out over the lane.
            auto spray = scene::Node::make();
            spray->setPosition({X - 0.15 * s, H + 0.105, z});
            spray->setEulerAngles({0, 0, 0.81 * s});
            model.node()->addChild(spray);
            box(0.013, 0.25, 0.013, 0.006, 0x694233, {0, 0.125, 0}, {.parent = spray});
            for (int n = 1; n <= 5; ++n) {
                addPart(model, scene::Geometry::sphere(0.026), n == 3 ? 0xFFB5C9 : 0xFFE5E6,
                        {0, 0.05 * n, 0.014 * std::sin(3.7 * n)}, {.parent = spray});
            }
        }
        box(0.44, 0.04, 1.23, 0.006, 0xA33227, {X, H + 0.08, 0});
        box(0.447, 0.017, 1.242, 0.00255, 0xD5AE56, {X, H + 0.096, 0});
        for (int k = -2; k <= 2; ++k) {
            box(0.406, 0.96 * H, 0.024, varying, 0x68351E, {X, 0.48 * H + 0.065, 0.29 * k});
        }
        for (int k = -10; k <= 10; ++k) {
            addPart(model, scene::Geometry::cylinder(0.034, 0.49), 0x325258,
                    {X, H + 0.124, 0.058 * k}, {.euler = {.z = 1.45 * s}});
        }
        // The shopfront at the front end.
        box(0.29, H - 0.12, 0.016, varying, 0xE1B268, {X, 0.5 * (H - 0.12) + 0.085, 0.585});
        box(0.35, 0.082, 0.055, 0.006, 0xA33227, {X, H + 0.008, 0.593});
        for (int k = -2; k <= 2; ++k) {
            box(0.045, 0.051, 0.018, 0.006, 0xFFE3B6, {X + 0.06 * k, H + 0.008, 0.619});
            box(0.015, H - 0.11, 0.024, varying, 0x68351E,
                {X + 0.055 * k, 0.5 * (H - 0.12) + 0.085, 0.59});
        }
        // The louvred back.
        box(0.3, H - 0.05, 0.02, varying, 0x311F1A, {X, 0.5 * (H - 0.05) + 0.09, -0.585});
        const double q = (H - 0.065) / 7;
        for (int k = 0; k <= 6; ++k) {
            box(0.28, 0.91 * q, 0.016, 0.003, 0xA66035, {X, (k + 0.5) * q + 0.097, -0.597},
                {.euler = {.x = 0.17}});
        }
        box(0.027, H, 0.033, varying, 0x593520, {X, 0.5 * H + 0.065, -0.607});
        box(0.11, 0.026, 0.025, 0.0039, 0xD5AE56, {X, 0.5 * H + 0.065, -0.615});
    }
    for (int k = -4; k <= 4; ++k) {
        box(0.36, 0.01, 0.12, 0.0015, 0xC4C3B7, {0, 0.067, 0.134 * k});
    }
}

}  // namespace qv
