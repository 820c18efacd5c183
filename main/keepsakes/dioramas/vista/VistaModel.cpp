// The vista frame: the validity gate, the deck as the street terrace, and for every other kind
// a base slab under the kind's parts; the pond, walkway and lookout are built here on a plate.
#include <algorithm>
#include <cmath>

#include "main/modelkit/Model.h"
#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"
#include "main/keepsakes/dioramas/vista/DioramaParts.h"
#include "main/keepsakes/dioramas/vista/VistaFit.h"

namespace qv {

using namespace diorama;

std::shared_ptr<scene::Node> VistaFit::model() const {
    if (!valid()) return scene::Node::make();
    if (kind_ == Kind::deck) {
        // A valid deck is a valid street record: the same bounds and paint tests, eight
        // profile values 0...80 as the skyline, and a rise of 0.04...1.
        auto deck = StreetscapeFit(StreetscapeFit::Structure::terrace, bounds_, paint_, profile_,
                                   std::nullopt, bounds_.height())
                        .model();
        deck->setName(title());
        return deck;
    }

    Model model(Finish::maple, {});
    model.node()->setName(title());
    const double L = kind_ == Kind::path ? 1.02 : 0.74;
    addPart(model, partBox(1.0, 0.066, L, 0.006), 0x825333, {0, 0.033, 0});

    // The first three stand on a plate whose top is at y = 0.1; the pond's plate is its water.
    auto plate = [&](std::int64_t color) {
        addPart(model, partBox(0.99, 0.034, L - 0.01, 0.0051), color, {0, 0.083, 0});
    };
    switch (kind_) {
        case Kind::path:
            plate(0xD7AE73);
            buildWalkway(model);
            break;
        case Kind::overlook:
            plate(0xD7AE73);
            buildOverlook(model);
            break;
        case Kind::pond:
            plate(paint_);
            buildPond(model);
            break;
        case Kind::harbor:
            buildHarbor(model);
            break;
        case Kind::suncatcher:
            buildSuncatcher(model);
            break;
        case Kind::reflectingPool:
            buildReflectingPool(model);
            break;
        case Kind::deck:
            break;
    }
    return model.node();
}

// Four boathouses on a green bank behind the water, each as tall as its pair of profile bands
// lets it be, a log jetty with a mooring post and ripples.
void VistaFit::buildPond(Model& model) const {
    addPart(model, partBox(0.99, 0.058, 0.325, 0.006), 0x73844B, {0, 0.128, -0.2});
    for (int i = 0; i < 4; ++i) {
        const double x = 0.242 * i - 0.363;
        const double H = 0.31 - 0.001 * double(profile_[2 * i] + profile_[2 * i + 1]);
        const std::int64_t c = i % 2 == 0 ? 0xC77C43 : 0xF4DBB8;
        addPart(model, partBox(0.205, H, 0.211), c, {x, 0.157 + H / 2, -0.2});
        // The triangle is drawn in the shape's own x-y; the quarter turn lays its ridge along
        // x, across the house.
        scene::Path gable;
        gable.moveTo(-0.106, 0);
        gable.lineTo(0.106, 0);
        gable.lineTo(0, 0.07);
        gable.close();
        addPart(model, scene::Geometry::shape(std::move(gable), 0.205), c, {x, 0.157 + H, -0.2},
                {.euler = {.y = pi / 2}});
        for (int s : {-1, 1}) {
            addPart(model, partBox(0.238, 0.023, 0.159, 0.003), 0x404F65,
                    {x, H + 0.19, -0.2 + 0.066 * s}, {.euler = {.x = 0.52 * s}});
            for (int k = -1; k <= 1; ++k) {
                addPart(model, partBox(0.041, 0.42 * H, 0.013, std::min(0.063 * H, 0.006)),
                        0x514344, {x + 0.061 * k, 0.157 + H / 2, -0.2 + 0.107 * s});
            }
        }
    }
    for (int F = -2; F <= 2; ++F) {
        addPart(model, partBox(0.3, 0.033, 0.033, 0.00495), 0x825333,
                {-0.146, 0.114, 0.175 + 0.036 * F});
    }
    addPart(model, partBox(0.019, 0.124, 0.019, 0.006), 0xB98F64, {-0.093, 0.187, 0.175});
    for (int i = 0; i < 5; ++i) {
        addPart(model, partBox(0.122, 0.005, 0.009, 0.00075), 0xE3F2EC,
                {0.09 + 0.127 * (i % 3), 0.101, 0.024 + 0.068 * i});
    }
}

// A plank walkway between two zig-zag rows of bamboo poles, as tall as the photo's subject,
// each leaning in towards the walk with its rings; railings on both sides.
void VistaFit::buildWalkway(Model& model) const {
    for (int E = -4; E <= 4; ++E) {
        addPart(model, partBox(0.41, 0.025, 0.102, 0.00375), E % 2 != 0 ? 0xC59663 : 0xB68654,
                {0, 0.11, 0.11 * E});
    }
    for (int s : {-1, 1}) {
        for (int B = 0; B <= 8; ++B) {
            const double h = 0.68 + 0.49 * bounds_.height() + 0.069 * ((7 * B) % 5);
            const double z = 0.109 * (B - 4);
            const double x = B % 2 == 0 ? 0.42 * s : 0.328 * s;
            auto pole = addPart(model, cylinder(0.038, h), B % 3 == 0 ? 0x719352 : paint_,
                                {x, 0.098 + h / 2, z});
            for (int k = -2; k <= 2; ++k) {
                addPart(model, cylinder(0.042, 0.016), 0x9EB267, {0, k * h / 5, 0},
                        {.parent = pole});
            }
            // Its rings are its children and tilt with it.
            pole->setEulerAngles({0, 0, 0.035 * (B % 3) * s});
            if (B % 2 == 0) {
                addPart(model, partBox(0.038, 0.232, 0.038, 0.006), 0x825333,
                        {0.221 * s, 0.214, z});
            }
        }
        for (double y : {0.193, 0.293}) {
            addPart(model, partBox(0.031, 0.035, 0.934, 0.00525), 0xC79049, {0.221 * s, y, 0});
        }
    }
}

// Three conical hills behind a lookout pavilion in the photo's colour, as wide as its subject.
void VistaFit::buildOverlook(Model& model) const {
    for (int i = -1; i <= 1; ++i) {
        const double Hc = 0.27 + 0.086 * (i + 1);
        addPart(model, cone(0.035, 0.22, Hc), i == 0 ? 0x68869A : 0x779888,
                {0.27 * i, 0.1 + Hc / 2, -0.14});
    }
    const double W = std::min(bounds_.width() + 0.48, 0.85);
    addPart(model, partBox(W, 0.219, 0.208, 0.006), paint_, {0, 0.208, 0.17});
    addPart(model, partBox(W + 0.04, 0.024, 0.247, 0.0036), 0xFFCE77, {0, 0.328, 0.17});
    for (int s : {-1, 1}) {
        const double zs = 0.17 + 0.107 * s;
        for (int k = -1; k <= 1; ++k) {
            addPart(model, partBox(W / 3 - 0.007, 0.197, 0.012, 0.006), 0xDA8C2A,
                    {k * W / 3, 0.21, zs});
        }
        // Both corner blocks stand in front of the front face, one at each end.
        addPart(model, partBox(0.052, 0.027, 0.017, 0.00405), 0x594F43,
                {0.4 * W * s, 0.276, 0.288});
    }
}

}  // namespace qv
