// The lantern charm: the built-in stone lantern alone, a shrine lantern, a box lantern, the stone
// lantern by a pond, or a red paper lantern hanging from a post.
#include <cmath>
#include <numbers>

#include "main/recipes/Miniatures.h"
#include "main/modelkit/Model.h"
#include "main/keepsakes/charms/CharmParts.h"

namespace qv {

using namespace charm;

namespace {

constexpr double pi = std::numbers::pi;

// The colours the scenes share.
struct Palette {
    uint32_t stone, roof, glow;
};

// The parts overlap in height so that no gap shows: the glowing core runs from 0.604 to 0.92,
// while the brass ring below ends at 0.62 and the roof starts at 0.913.
void shrineLantern(Model& model, const Palette& c) {
    model.ring({{0.31, 0.15}, {0.31, 0.21}, {0.18, 0.25}, {0.13, 0.5}, {0.25, 0.55}}, c.stone, 8);
    model.ring({{0.29, 0.54}, {0.28, 0.6}, {0.24, 0.62}}, brass, 8);
    addPart(model, cylinder(0.228, 0.316), c.glow, {0, 0.762, 0}, {.emission = 0x652414});
    // Eight posts at steps of 45 degrees, the first at the front (+z) and the third at +x. Their
    // circle, 0.231, is just outside the core's radius of 0.228, so about half of each post stands
    // out.
    for (int k = 0; k < 8; ++k) {
        const double a = k * pi / 4;
        addPart(model, cylinder(0.023, 0.34), c.stone,
                {0.231 * std::sin(a), 0.76, 0.231 * std::cos(a)});
    }
    model.ring({{0.26, 0.913}, {0.44, 0.962}, {0.44, 0.99}, {0.22, 1.04}, {0.06, 1.17}}, c.roof, 8);
    model.ring({{0.443, 0.98}, {0.444, 1.002}}, brass, 8);
    addPart(model, sphere(0.069), brass, {0, 1.177, 0});
}

void boxLantern(Model& model, const Palette& c) {
    addPart(model, partBox(0.81, 0.065, 0.48), c.stone, {0, 0.18, 0});
    addPart(model, partBox(0.63, 0.76, 0.35), c.glow, {0, 0.583, 0}, {.emission = 0x562000});
    for (int s : {-1, 1}) {
        for (int m = -2; m <= 2; ++m) {
            addPart(model, partBox(0.023, 0.77, 0.022), c.stone, {0.115 * m, 0.58, 0.18 * s});
        }
        addPart(model, partBox(0.062, 0.81, 0.41), c.roof, {0.34 * s, 0.58, 0});
    }
    // The bars are 0.399 deep against the glowing box's 0.35, so one bar passes through it and
    // shows on the front and the back.
    for (double y : {0.29, 0.4, 0.81, 0.92}) {
        addPart(model, partBox(0.67, 0.025, 0.399), c.stone, {0, y, 0});
    }
    addPart(model, partBox(0.83, 0.065, 0.5), c.roof, {0, 0.992, 0});
    addPart(model, scene::Geometry::torus(0.134, 0.018), brass, {0, 1.06, 0},
            {.euler = {.x = pi / 2}});
}

// A brighter photo makes the lantern taller.
void pondSetting(Model& model, int light) {
    addPart(model, partBox(1.17, 0.035, 0.53), 0x387C80, {0, 0.165, 0});
    auto lantern = Miniatures::lantern();
    lantern->setPosition({-0.11, 0.18, 0});
    // Height alone follows the light, from 0.84 at 0 to 1.06 at 255. The product with 0.22 is
    // taken first, so the division by 255 is not an integer one.
    lantern->setScale({0.88, 0.84 + 0.22 * light / 255, 0.88});
    model.node()->addChild(lantern);
    constexpr uint32_t pebbles[] = {0x7C786E, 0xB0A482, 0x989079};
    for (int h = 0; h < 3; ++h) {
        addPart(model, sphere(0.108 - 0.015 * h), pebbles[h],
                {0.34 + 0.065 * h, 0.18, 0.16 * (h - 1)}, {.scale = {.y = 0.55}});
    }
}

void hangingLantern(Model& model, const Palette& c, uint32_t accent) {
    const uint32_t paper = mix(0xEF4222, accent, 22);
    addPart(model, partBox(0.09, 1.04, 0.12), c.stone, {-0.418, 0.67, 0});
    addPart(model, partBox(0.995, 0.071, 0.13), c.roof, {0, 1.132, 0});
    addPart(model, partBox(0.022, 0.18, 0.022), brass, {0.09, 1.02, 0});
    // Eleven discs make the bulge: the radius falls with the square of i, from 0.318 in the middle
    // to 0.193 at both ends. Each is 0.06 thick at steps of 0.057, so neighbours overlap; a larger
    // step would open gaps. The dark rings are 0.004 wider to stay visible.
    for (int i = -5; i <= 5; ++i) {
        const double radius = 0.318 - 0.005 * i * i;
        addPart(model, cylinder(radius, 0.06), paper, {0.09, 0.651 + 0.057 * i, 0},
                {.emission = 0x411004});
        addPart(model, cylinder(radius + 0.004, 0.008), 0x921C16, {0.09, 0.638 + 0.057 * i, 0});
    }
    // The caps cover the outer faces of the end discs, at 0.336 and 0.966.
    for (double y : {0.322, 0.979}) addPart(model, cylinder(0.171, 0.062), c.roof, {0.09, y, 0});
    addPart(model, cylinder(0.012, 0.131), brass, {0.09, 0.232, 0});
    addPart(model, sphere(0.046), brass, {0.09, 0.214, 0});
}

}  // namespace

void SceneCharm::lantern(Model& model) const {
    if (!appearance) {
        auto lantern = Miniatures::lantern();
        const auto p = lantern->position();
        // 0.148 is the top of the stand that mounted() builds; x and z stay as the miniature has
        // them.
        lantern->setPosition({p.x, 0.148, p.z});
        model.node()->addChild(lantern);
        return;
    }
    // A brighter photo gives a paler glow.
    const Palette colors{.stone = mix(0x732919, accent, 30),
                         .roof = trimDark(shade),
                         .glow = mix(0xFFB33C, 0xFFEDC8, 48 * appearance->light / 255)};
    const auto detail = appearance->detail;
    if (detail == Detail::statue) {
        shrineLantern(model, colors);
    } else if (detail == Detail::window) {
        boxLantern(model, colors);
    } else if (detail == Detail::stone) {
        pondSetting(model, appearance->light);
    } else {
        // Any other detail, and none at all, ends here, which agrees with the title "Hanging
        // lantern" for a lantern whose appearance has no detail.
        hangingLantern(model, colors, accent);
    }
}

}  // namespace qv
