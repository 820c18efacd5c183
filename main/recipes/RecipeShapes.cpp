/*
 * Turns a shape word and its list of numbers into parts of a model. A table pairs a word with a
 * check of its operands and a builder, and the public functions look the word up there. Builders
 * index their operands without testing the count, so the check has to pass first;
 * RecipeShapes::build keeps that order. Nothing is remembered between calls: the result goes into
 * the model passed in.
 */
#include "main/recipes/RecipeShapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "main/modelkit/Parts.h"
#include "main/recipes/RecipeText.h"
#include "platform/scene/Geometry.h"

namespace qv {

namespace {

using Operands = std::span<const double>;

bool evenAtLeast(Operands v, std::size_t minimum) {
    return v.size() >= minimum && v.size() % 2 == 0;
}

bool acceptsBox(Operands v) {
    // Position, three sides that must be positive, then the chamfer, which may be any number
    // because buildBox clamps it.
    return v.size() == 7 && v[3] > 0 && v[4] > 0 && v[5] > 0;
}
bool acceptsOval(Operands v) {
    return v.size() == 6 && v[3] > 0 && v[4] > 0 && v[5] > 0;
}
bool acceptsTurn(Operands v) {
    return evenAtLeast(v, 4);
}
bool acceptsPlate(Operands v) {
    // One offset, the depth and at least three x, y points make eight the minimum; an odd count
    // would leave a point without its y.
    return evenAtLeast(v, 8) && v[1] > 0;
}
bool acceptsArch(Operands v) {
    // The opening v[3] must be narrower than the width v[0], or the legs buildArch draws would
    // have no width at the base.
    return v.size() == 4 && v[0] > 0 && v[1] > 0 && v[2] > 0 && v[3] > 0 && v[0] > v[3];
}
bool acceptsRoof(Operands v) {
    return v.size() == 3 && v[0] > 0 && v[1] > 0;
}
bool acceptsSpray(Operands v) {
    return v.size() == 5 && v[3] > 0 && RecipeText::isWholeNumber(v[4]) && v[4] >= 1 && v[4] <= 100;
}

void buildBox(Model& model, std::int64_t color, Operands v) {
    const double width = v[3], height = v[4], length = v[5];
    // Held just under half the smallest side so that opposite chamfers can't meet, and raised to
    // zero when negative: a 10 by 4 by 6 box asking for 3 gets 1.96.
    const double chamfer = std::max(0.0, std::min(v[6], 0.49 * std::min({width, height, length})));
    auto geometry = scene::Geometry::box(width, height, length, chamfer);
    geometry->as<scene::Box>()->chamferSegmentCount = 3;
    addPart(model, geometry, color, {v[0], v[1], v[2]});
}

void buildOval(Model& model, std::int64_t color, Operands v) {
    auto geometry = scene::Geometry::sphere(1);
    geometry->as<scene::Sphere>()->segmentCount = 24;
    addPart(model, geometry, color, {v[0], v[1], v[2]},
            {.scale = {.x = v[3], .y = v[4], .z = v[5]}});
}

void buildTurn(Model& model, std::int64_t color, Operands v) {
    Model::Profile profile;
    for (std::size_t i = 0; i + 1 < v.size(); i += 2) profile.emplace_back(v[i], v[i + 1]);
    model.ring(profile, color, 48);
}

void buildPlate(Model& model, std::int64_t color, Operands v) {
    const double depth = v[1];
    scene::Path path;
    path.moveTo(v[2], v[3]);
    for (std::size_t i = 4; i + 1 < v.size(); i += 2) path.lineTo(v[i], v[i + 1]);
    path.close();
    auto geometry = scene::Geometry::shape(std::move(path), depth);
    // The bevel grows with the depth up to a ceiling: depth 2 gives 0.32, while depth 5 would give
    // 0.8 and is held at 0.65.
    geometry->as<scene::Shape>()->chamferRadius = std::min(0.16 * depth, 0.65);
    addPart(model, geometry, color, {0, 0, v[0]});
}

void buildArch(Model& model, std::int64_t color, Operands v) {
    const double w = v[0], h = v[1], d = v[2], o = v[3];
    scene::Path path;
    path.moveTo(-0.5 * w, 0);
    path.lineTo(-0.5 * o, 0);
    path.lineTo(-0.5 * o, 0.14 * h);
    // Since -cos(a) runs from near -1 to 1, the arc goes left to right. It peaks at k = 15 with
    // height 0.78 h and ends at 0.14 h on the right side. The opening is therefore a notch in one
    // closed outline, not a separate hole.
    for (int k = 1; k <= 30; ++k) {
        const double a = k * std::numbers::pi / 30;
        path.lineTo(-std::cos(a) * 0.5 * o, (0.14 + 0.64 * std::sin(a)) * h);
    }
    path.lineTo(0.5 * o, 0);
    path.lineTo(0.5 * w, 0);
    path.lineTo(0.41 * w, h);
    path.lineTo(-0.41 * w, h);
    path.close();
    auto geometry = scene::Geometry::shape(std::move(path), d);
    geometry->as<scene::Shape>()->chamferRadius = std::min(0.07 * h, 0.13 * d);
    addPart(model, geometry, color, {0, 0, 0});
}

void buildRoof(Model& model, std::int64_t color, Operands v) {
    model.roof(v[0], v[1], v[2], color, 36);
}

void buildSpray(Model& model, std::int64_t color, Operands v) {
    const double x = v[0], y = v[1], z = v[2], R = v[3];
    const int n = int(v[4]);
    for (int k = 0; k < n; ++k) {
        // Golden-angle spiral: the balls fill a dome evenly without lining up.
        const double a = 2.39996 * k;
        const double f = double(k) / n;
        // The square root keeps the density even, because outer rings have more area: a quarter of
        // the way through the count, rho is already half of R.
        const double rho = R * std::sqrt(f);
        auto geometry = scene::Geometry::sphere((0.32 + 0.09 * std::cos(4 * a)) * R);
        geometry->as<scene::Sphere>()->segmentCount = 12;
        addPart(model, geometry, color,
                {x + rho * std::cos(a), y + (0.5 - 0.52 * f + 0.12 * std::sin(3 * a)) * R,
                 z + rho * std::sin(a)},
                {.scale = {.y = 0.77}});
    }
}

struct ShapeKind {
    std::string_view word;
    bool (*accepts)(Operands);
    void (*build)(Model&, std::int64_t, Operands);
};

// The array size has to grow with a new entry, and the entry needs both functions, since they are
// called without a null test.
constexpr std::array<ShapeKind, 7> shapeKinds{{
    {"box", acceptsBox, buildBox},
    {"oval", acceptsOval, buildOval},
    {"turn", acceptsTurn, buildTurn},
    {"plate", acceptsPlate, buildPlate},
    {"arch", acceptsArch, buildArch},
    {"roof", acceptsRoof, buildRoof},
    {"spray", acceptsSpray, buildSpray},
}};

const ShapeKind* find(std::string_view word) {
    for (const auto& kind : shapeKinds)
        if (kind.word == word) return &kind;
    return nullptr;
}

}  // namespace

bool RecipeShapes::isShapeWord(std::string_view word) {
    return find(word) != nullptr;
}

bool RecipeShapes::accepts(std::string_view word, std::span<const double> operands) {
    const ShapeKind* kind = find(word);
    return kind && kind->accepts(operands);
}

bool RecipeShapes::build(std::string_view word, Model& model, std::int64_t color,
                         std::span<const double> operands) {
    const ShapeKind* kind = find(word);
    if (!kind || !kind->accepts(operands)) return false;
    kind->build(model, color, operands);
    return true;
}

}  // namespace qv
