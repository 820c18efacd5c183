#pragma once

// The dish's measurements, for the dish model and its tests.

#include <array>

#include "main/core/SubjectPixels.h"
#include "platform/geometry/Vector.h"

namespace qv::DishModel::detail {

// 128 directions of the dish's outline, one per vertex of each ring: the unit circle, or for a
// `rectangularDish` a superellipse of exponent 8 touching it at 0°, 90°, 180° and 270°.
using Outline = std::array<geo::Vec2d, 128>;
Outline outline(const SubjectPixels& pixels);

// The glaze colour: per-channel upper medians of the subject pixels on the rim ring at 0.45
// of the cut-out's size; light grey when none of them is subject.
geo::Vec3f rimColor(const SubjectPixels& pixels, const Outline& outline);

struct Shape {
    bool deep = false;
    double depth = 0;         // e: how far the dish reaches forward, per unit of radius
    double rim = 0;           // H: the rim's height above the dish plane
    double tilt = 0;          // t: radians about x, towards the viewer
    double textureScale = 0;  // s
    double footShare = 0;     // S: the foot's radius per unit of radius
};

// Plate or bowl and its proportions, from the form, the deep-bowl flag or, without one, the
// cut-out's own cues: a far inner wall showing content, or a square view from above.
Shape shape(const SubjectPixels& pixels, geo::Vec3f rim);

}  // namespace qv::DishModel::detail
