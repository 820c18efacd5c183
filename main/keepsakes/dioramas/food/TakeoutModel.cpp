#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "main/modelkit/Model.h"
#include "main/modelkit/Parts.h"
#include "main/keepsakes/dioramas/food/TakeoutFit.h"

namespace qv {
namespace {

using scene::Geometry;

// Two cups side by side, the dark one on the left, their heights traded by the split.
void coffee(const Model& root, double split, std::int64_t accent) {
    const Model::Profile body{{0, 0},        {0.18, 0},     {0.18, 0.02},
                              {0.24, 0.49},  {0.246, 0.5},  {0.24, 0.51},
                              {0.225, 0.51}, {0.225, 0.48}, {0, 0.48}};
    for (const double s : {-1.0, 1.0}) {
        Model cup(Finish::glaze, {});
        cup.ring(body, s < 0 ? 0xB88160 : 0xFFECD2, 40);
        cup.ring({{0.226, 0.482}, {0, 0.482}}, s < 0 ? 0x733C27 : 0xC38853, 40);
        cup.ring({{0.21, 0.485}, {0.17, 0.485}}, 0xF3D4A1, 40);
        addPart(cup, Geometry::sphere(0.105), accent, {0, 0.23, 0.195}, {.scale = {.z = 0.24}});
        for (const double x : {-0.019, 0.019})
            addPart(cup, Geometry::sphere(0.032), 0xFFE7B1, {x, 0.23, 0.221},
                    {.euler = {.z = -0.35}, .scale = {.x = 0.48, .y = 1, .z = 0.28}});
        cup.node()->setPosition({0.27 * s, 0, 0});
        cup.node()->setScale({1, 1 + s * (split - 0.5), 1});
        root.node()->addChild(cup.node());
    }
}

// An invalid record's split may be as large as JSON allows, and the uni's breadth doubles it;
// held to the largest finite value, the model stays finite for every record.
double finite(double value) {
    constexpr double most = std::numeric_limits<double>::max();
    return std::clamp(value, -most, most);
}

// A tub under a row of uni on the left of the split and a spiral of roe on its right.
void roe(Model& root, double split, std::int64_t accent) {
    const double t = 0.7 * (split - 0.5);
    root.ring({{0, 0}, {0.3, 0}, {0.4, 0.22}, {0.39, 0.25}, {0, 0.25}}, 0xBB6A28, 36);
    root.ring({{0.39, 0.25}, {0.39, 0.27}, {0, 0.27}}, 0xFFEDC8, 36);
    for (int u = -2; u <= 2; ++u)
        addPart(root, Geometry::sphere(0.13), u % 2 == 0 ? 0xFFAC20 : 0xED8512,
                {0.5 * t - 0.15, 0.31, 0.103 * u},
                {.euler = {.y = 0.12 * u},
                 .scale = {
                     .x = finite(2 * split * (1.36 - 0.15 * std::abs(u))), .y = 0.78, .z = 0.52}});
    addPart(root, Geometry::sphere(0.285), 0xFFEDC8, {0, 0.249, 0}, {.scale = {.y = 0.36}});
    for (int i = 0; i < 78; ++i) {
        const double d = 0.34 * std::sqrt(i / 78.0), a = 2.4 * i, x = d * std::cos(a);
        if (x >= t)
            addPart(root, Geometry::sphere(0.049), i % 3 == 0 ? 0xFF7812 : accent,
                    {x, 0.31 + 0.09 * (1 - d / 0.34), d * std::sin(a)});
    }
}

// A walled tray of fries, spread wider by the split, and a crumbed croquette beside it.
void fries(const Model& root, double split, std::int64_t accent) {
    addPart(root, partBox(1, 0.05, 0.72, 0.006), 0xBB8554, {0, 0.025, 0});
    addPart(root, partBox(1, 0.12, 0.025, 0.006), 0xD8AB76, {0, 0.1, -0.35});
    addPart(root, partBox(0.025, 0.12, 0.71, 0.006), 0xD8AB76, {-0.49, 0.1, 0});
    addPart(root, partBox(1, 0.12, 0.025, 0.006), 0xD8AB76, {0, 0.1, 0.35});
    addPart(root, partBox(0.025, 0.12, 0.71, 0.006), 0xD8AB76, {0.49, 0.1, 0});
    for (int k = 0; k < 18; ++k)
        addPart(root, partBox(0.052, 0.05, 0.32 + 0.04 * (k % 4), 0.008),
                k % 2 != 0 ? 0xE89926 : 0xFFC548,
                {0.125 * split * (k % 6) - 0.4, 0.075 + 0.05 * (k / 6), 0.045},
                {.euler = {.y = 0.27 * std::sin(3.8 * k)}});
    addPart(root, Geometry::sphere(0.115), 0xB82112, {-0.22, 0.119, -0.215}, {.scale = {.y = 0.6}});
    const double cx = 0.55 * split - 0.04;
    addPart(root, Geometry::sphere(0.21), accent, {cx, 0.154, 0},
            {.scale = {.x = 0.93, .y = 0.5, .z = 1.22}});
    for (int j = 0; j < 68; ++j) {
        const double d = 0.19 * std::sqrt(j / 68.0), a = 2.4 * j;
        addPart(root, Geometry::sphere(0.015), j % 2 != 0 ? 0xBB6223 : 0xE59847,
                {cx + d * std::cos(a), 0.154 + 0.1 * std::sqrt(1 - d * d / 0.04),
                 1.22 * d * std::sin(a)});
    }
}

}  // namespace

// Built for every record, valid or not (nothing here divides by a field); the measured-object
// wrapper is what keeps invalid ones off the shelf.
std::shared_ptr<scene::Node> TakeoutFit::model() const {
    Model root(Finish::enamel, {});
    root.node()->setName(title());
    switch (kind_) {
        case Kind::coffee:
            coffee(root, split_, accent_);
            break;
        case Kind::roe:
            roe(root, split_, accent_);
            break;
        case Kind::fries:
            fries(root, split_, accent_);
            break;
    }
    return root.node();
}

}  // namespace qv
