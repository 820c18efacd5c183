// A level crossing: a track across the front half, a road across it front to back, the
// crossing signal with its crossbuck and two red lamps on the right and a lowered barrier on
// the left. Only the signal follows the record's rise; the photo's colour marks the post, the
// crossbuck, the barrier housing and the arm.
#include <algorithm>
#include <numbers>

#include "main/modelkit/Parts.h"
#include "main/keepsakes/dioramas/streetscape/StreetPalette.h"
#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"

namespace qv {

void StreetscapeFit::railSignal(Model& model) const {
    // The post's top and the crossbuck's centre.
    const double H = std::min(std::max(rise_ ? *rise_ * 0.68 + 0.53 : 0.972, 0.83), 1.24);
    const std::int64_t P = paint_;

    addPart(model, partBox(0.54, 0.024, 0.91), 0xB7B3A5, {0, 0.124, 0});
    for (int i = -6; i <= 6; ++i) {
        addPart(model, partBox(0.067, 0.054, 0.42), 0x69432E, {0.098 * i, 0.14, 0.16});
    }
    for (int s : {-1, 1}) {
        const double z = 0.16 + 0.138 * s;
        addPart(model, partBox(1.28, 0.04, 0.028), street::dark, {0, 0.184, z});
        addPart(model, partBox(1.28, 0.013, 0.04), street::steel, {0, 0.21, z});
        addPart(model, partBox(0.146, 0.093, 0.146), 0x61696D, {0.4 * s, 0.16, -0.156});
    }

    addPart(model, partBox(0.068, H - 0.2, 0.068), street::dark, {0.4, (H + 0.2) / 2, -0.156});
    const double band = (H - 0.2) / 10;
    for (int n = 0; n <= 4; ++n) {
        addPart(model, partBox(0.07, band, 0.07), P,
                {0.4, 0.2 + (n + 0.5) * (H - 0.2) / 5, -0.156});
    }
    for (int s : {-1, 1}) {
        addPart(model, partBox(0.49, 0.078, 0.042), P, {0.4, H, -0.108 + 0.016 * s},
                {.euler = {.z = 0.61 * s}});
        const double x = 0.4 + 0.106 * s;
        addPart(model, scene::Geometry::cylinder(0.079, 0.12), street::dark, {x, H - 0.25, -0.093},
                {.euler = {.x = std::numbers::pi / 2}});
        addPart(model, scene::Geometry::sphere(0.055), 0xBD2C21, {x, H - 0.25, -0.034},
                {.scale = {.z = 0.42}, .emission = 0x610A08});
    }
    addPart(model, partBox(0.32, 0.043, 0.048), street::steel, {0.4, H - 0.25, -0.173});
    addPart(model, partBox(0.084, 0.074, 0.09), street::dark, {0.4, H, -0.074});

    addPart(model, partBox(0.074, 0.29, 0.074), street::dark, {-0.4, 0.334, -0.156});
    addPart(model, partBox(0.16, 0.132, 0.15), P, {-0.4, 0.47, -0.156});
    addPart(model, partBox(0.82, 0.038, 0.038), street::dark, {0, 0.47, -0.079});
    for (int i = -3; i <= 3; ++i) {
        addPart(model, partBox(0.055, 0.041, 0.041), P, {0.112 * i, 0.47, -0.079});
    }
}

}  // namespace qv
