// The gate charm: a vermilion shrine gate with inward-leaning pillars, a tie beam, a plaque on its
// strut and a curved two-layer top beam; in a pool with the lake detail, between hanging lanterns
// on stone steps with any other appearance, bare without one.
#include <tuple>

#include "main/modelkit/Model.h"
#include "main/keepsakes/charms/CharmParts.h"

namespace qv {

using namespace charm;

namespace {

struct Colors {
    uint32_t red, trim;
};

// The gate stands in the pool on four legs joined by cross-ties.
void lake(Model& model, const Colors& c) {
    addPart(model, partBox(1.23, 0.081, 0.564), 0x208B97, {0, 0.18, 0});
    for (int k = -3; k <= 3; ++k) {
        const bool wide = k % 2 == 0;
        addPart(model, partBox(wide ? 0.103 : 0.062, 0.006, 0.018), 0xB1E5CA,
                {0.151 * k, 0.222, wide ? 0.211 : 0.136});
    }
    for (int s : {-1, 1}) {
        for (double z : {-0.207, 0.207})
            addPart(model, cylinder(0.044, 0.353), c.red, {s * 0.39, 0.391, z});
        addPart(model, partBox(0.092, 0.042, 0.53), c.trim, {s * 0.39, 0.559, 0});
    }
}

// Glowing lanterns hanging from the tie beam's ends over stone plinths, and three steps.
void lanternsAndSteps(Model& model, const Colors& c) {
    for (int s : {-1, 1}) {
        addPart(model, partBox(0.18, 0.1, 0.24), 0x968673, {s * 0.39, 0.198, 0});
        addPart(model, cylinder(0.009, 0.14), brass, {s * 0.511, 0.716, 0});
        addPart(model, sphere(0.083), cream, {s * 0.511, 0.575, 0},
                {.scale = {.y = 1.37}, .emission = 0x744200});
        for (double y : {0.463, 0.687})
            addPart(model, cylinder(0.049, 0.025), c.trim, {s * 0.511, y, 0});
    }
    // Each step 0.082 narrower, 0.078 shorter and 0.048 higher than the one below.
    for (const auto& [width, length, y] :
         {std::tuple{0.68, 0.358, 0.173}, std::tuple{0.598, 0.28, 0.221},
          std::tuple{0.516, 0.202, 0.269}}) {
        addPart(model, partBox(width, 0.051, length), 0xB6ACA4, {0, y, 0});
    }
}

}  // namespace

void SceneCharm::gate(Model& model) const {
    const Colors c{.red = mix(0xF54616, accent, 15), .trim = trimDark(shade)};
    if (appearance && appearance->detail == Detail::lake) {
        lake(model, c);
    } else if (appearance) {
        lanternsAndSteps(model, c);
    }

    // Every pillar piece sits on the pillar's axis, which leans inward by 0.05.
    const struct {
        double radius, height, y;
        uint32_t color;
    } pillar[] = {{0.062, 0.88, 0.59, c.red},
                  {0.074, 0.17, 0.235, c.trim},
                  {0.068, 0.02, 0.33, brass},
                  {0.082, 0.04, 0.975, c.trim}};
    for (int s : {-1, 1}) {
        for (const auto& piece : pillar) {
            addPart(model, cylinder(piece.radius, piece.height), piece.color,
                    {s * (0.396 - 0.05 * piece.y), piece.y, 0}, {.euler = {.z = 0.05 * s}});
        }
    }

    addPart(model, partBox(1.16, 0.057, 0.085), c.red, {0, 0.8, 0});
    addPart(model, partBox(0.095, 0.2, 0.08), c.red, {0, 0.91, 0});
    addPart(model, partBox(0.12, 0.158, 0.04), brass, {0, 0.91, 0.061});
    addPart(model, partBox(0.096, 0.136, 0.015), c.trim, {0, 0.91, 0.085});
    for (int k = -2; k <= 2; ++k) {
        addPart(model, partBox(0.027, 0.013, 0.008), brass, {0, 0.91 + 0.022 * k, 0.095});
    }

    for (int i = -6; i <= 6; ++i) {  // each segment turned along the curve y = 0.11 x² + 1.04
        const double x = 0.105 * i, y = 0.11 * x * x + 1.04;
        const PartOptions slope{.euler = {.z = 0.22 * x}};
        addPart(model, partBox(0.114, 0.085, 0.135, 0.002), c.red, {x, y, 0}, slope);
        addPart(model, partBox(0.118, 0.036, 0.19, 0.003), c.trim, {x, y + 0.057, 0}, slope);
    }
}

}  // namespace qv
