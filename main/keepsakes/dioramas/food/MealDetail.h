#pragma once

#include <cstdint>
#include <vector>

#include "main/modelkit/Model.h"
#include "main/keepsakes/dioramas/food/MealFit.h"
#include "platform/geometry/Vector.h"

// The meal model's private pieces, here for its tests.
namespace qv::food::detail {

// How a sushi or roe portion is handed to the nigiri builder: the fish colour in channel units
// (it may pass 255) and the piece's depth across.
struct NigiriLook {
    geo::Vec3f fish;
    float depth;
};
// Pale fish (green 171 or more) outside a pair is brightened and made narrower; everything else
// is deepened and made wider.
NigiriLook nigiriLook(std::int64_t color, bool pair);

// The serving board under the sushi or roe pieces, added to the tray builder's node; returns
// the height of its top, 0.112.
double platter(const Model& tray, double width, double depth, bool pair,
               const std::vector<MealFit::Portion>& portions);

// The 128 × 128 RGBA bytes of the board's top: a grain with a soft shadow under every piece.
std::vector<std::uint8_t> boardTexture(double planeWidth, double planeHeight, bool pair,
                                       const std::vector<MealFit::Portion>& portions);

// The tabletop charcoal grill, added to the tray builder's node; returns the height of its grate,
// 0.296.
double grate(const Model& tray, double width, double depth);

}  // namespace qv::food::detail
