// The prop frame and the light installation: a stepped crimson plinth carrying two glowing
// spheres that touch as two balls resting on one plane would, each on three concentric rings,
// with a row of small lamps along each side of the plinth.
#include <cmath>

#include "main/modelkit/Model.h"
#include "main/keepsakes/dioramas/vista/DioramaParts.h"
#include "main/keepsakes/dioramas/vista/PropFit.h"

namespace qv {

using namespace diorama;

namespace {

Finish defaultFinish(PropFit::Shape shape) {
    switch (shape) {
        case PropFit::Shape::spheres:
            return Finish::glaze;
        case PropFit::Shape::cap:
        case PropFit::Shape::board:
            return Finish::enamel;
        case PropFit::Shape::tower:
            return Finish::aluminum;
        case PropFit::Shape::veranda:
        case PropFit::Shape::bench:
            return Finish::maple;
    }
    return Finish::enamel;
}

}  // namespace

std::shared_ptr<scene::Node> PropFit::model() const {
    Model model(defaultFinish(shape_), prop::accents());
    if (!valid()) return model.node();
    model.node()->setName(title());
    switch (shape_) {
        case Shape::spheres:
            spheres(model);
            break;
        case Shape::cap:
            cap(model);
            break;
        case Shape::board:
            board(model);
            break;
        case Shape::tower:
            tower(model);
            break;
        case Shape::veranda:
            veranda(model);
            break;
        case Shape::bench:
            bench(model);
            break;
    }
    return model.node();
}

void PropFit::spheres(Model& model) const {
    addPart(model, partBox(1.38, 0.05, 1.1, 0.017), 0x411328, {0, 0.025, 0});
    addPart(model, partBox(1.48, 0.035, 1.2, 0.014), 0x73152B, {0, 0.0525, 0});
    addPart(model, partBox(1.43, 0.03, 1.17, 0.015), 0x870F30, {0, 0.085, 0});

    constexpr double R1 = 0.438;
    const double R2 = 0.24 + 0.18 * proportion_;
    // A taller photo sets the pair further apart in depth; the side offset then keeps the
    // centres 2·√(R1·R2) apart across, where two resting balls touch (1.752 = 4·R1).
    const double d = heightToWidth_ ? clampSafe(1.22 * *heightToWidth_, 0.26, 0.55) : 0.3416;
    const double s = std::sqrt(1.752 * R2 - d * d);

    struct Ball {
        double x, z, radius;
        std::int64_t color;
    };
    for (const Ball& b : {Ball{-s / 2, d / 2, R1, paint_}, Ball{s / 2, -d / 2, R2, trim_}}) {
        for (int k = 1; k <= 3; ++k) {
            addPart(model, torus(k * b.radius * 0.225, 0.009), b.color, {b.x, 0.102, b.z},
                    {.emission = 0x83100D});
        }
        auto ball = addPart(model, sphere(b.radius), b.color, {b.x, b.radius + 0.1, b.z},
                            {.emission = 0x4A0B07});
        // A warm highlight instead of the finish's grey one.
        ball->geometry()->firstMaterial()->specular.set(srgbColor(0xE1866E));
    }

    // The lower block's front and back faces carry seven lamps, its ends five.
    for (int k = 0; k < 4; ++k) {
        Model side = model.side(k);
        const bool even = k % 2 == 0;
        const int n = even ? 3 : 2;
        for (int i = -n; i <= n; ++i) {
            addPart(side, partBox(0.146, 0.023, 0.014, 0.00345), 0xF73744,
                    {i * 0.178, 0.022, even ? 0.55 : 0.69}, {.emission = 0x631617});
        }
    }
}

}  // namespace qv
