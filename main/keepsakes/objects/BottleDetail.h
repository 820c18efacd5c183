#pragma once

// The bottle fit's records, for the bottle model and its tests.

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "main/keepsakes/objects/BottleSurface.h"
#include "main/keepsakes/objects/Mask.h"
#include "platform/geometry/Vector.h"
#include "platform/scene/Node.h"

namespace qv::BottleModel::detail {

// A bright blob at the bottom of the cut-out, with its inclusive bounding box.
struct Cap {
    std::vector<std::int64_t> pixels;  // pixel indices
    std::int64_t minX = 0, maxX = 0, minY = 0, maxY = 0;
};

// The line a bottle is measured along, from its cap up the picture. For a point p the along
// coordinate is a = (p − base)·up and the across one c = (p − base)·(up.y, −up.x); its row is a
// truncated toward zero.
struct Axis {
    geo::Vec2f base;       // middle of the cap box's bottom edge
    geo::Vec2f up{0, -1};  // unit, from the cap towards the bottle's far end
    float radius = 0;      // distance scale when pixels are shared out: 1.15 × cap width
    float capTop = 0;      // the cap's top row

    float along(geo::Vec2f p) const;
    float across(geo::Vec2f p) const;
};

// One fitted bottle, in grid pixels along its axis.
struct Bottle {
    Axis axis;
    float length = 0;     // 0.98 quantile of the along coordinates, more than 12
    float capLength = 0;  // largest along coordinate of the cap
    float capWidth = 0;
    float body = 0;              // body width
    float shoulder = 0;          // a whole row: where the width first reaches 0.9 × body
    std::vector<float> widths;   // smoothed width per row 0 … ⌊length⌋
    std::vector<float> centers;  // smoothed across coordinate of each row's middle
    std::optional<std::pair<float, float>> label;  // first … last row of the printed band
    geo::Vec3f capColor;                           // straight RGB 0...1, mean at least 0.86

    // The height it is modelled at: its length kept within 2.5 … 3.5 × body.
    float modelHeight() const;

    // This bottle turned the right way up, in grid pixels scaled by `unit`: "bottle" with
    // "body" and "cap". `share` caps the width sampled where a neighbour touches it (+∞ for
    // a single bottle); side is +1 for the left bottle, −1 for the right one. Nothing when
    // its label image can't be made.
    std::shared_ptr<scene::Node> node(const BottleSurface& surface, float unit, float share,
                                      float side) const;
};

// The accepted caps, at most two, left to right; nothing when there is no clear cap or pair.
std::optional<std::vector<Cap>> caps(const Mask& mask);

// One or two bottles standing on their caps, left to right; nothing when any test fails.
std::optional<std::vector<Bottle>> fit(const Mask& mask);

}  // namespace qv::BottleModel::detail
