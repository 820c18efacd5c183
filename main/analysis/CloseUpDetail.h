#pragma once

#include <cstdint>
#include <vector>

#include "main/cutout/Canvas.h"
#include "platform/geometry/Rect.h"
#include "platform/graphics/Image.h"

// Pieces the close-up reading's searches share, seen by its tests.
namespace qv::detail {

// Component indices largest first; equal sizes keep their index order.
std::vector<std::size_t> bySize(const std::vector<std::int64_t>& sizes);

// A component's inclusive pixel extent; `rect` is the union of its 1 × 1 pixel squares.
struct PixelBox {
    std::int64_t minX, minY, maxX, maxY;
    geo::Rect rect() const {
        return {{double(minX), double(minY)}, {double(maxX - minX + 1), double(maxY - minY + 1)}};
    }
};
// The box of every component of a labelling of an image `width` pixels wide.
std::vector<PixelBox> componentBoxes(const Labelling& labelling, std::int64_t width);

// The compact red patches (fish, roe) of a 320-pixel copy of the photo, grown by 0.55 of their
// larger side and clipped, in the unit square; at most 3, largest first. A patch within 2 pixels
// of the copy's edge is none.
std::vector<geo::Rect> redRegions(const gfx::Image& photo);

// How a band's cut-out with `bounds` stands to its `region`: too small or sticking out, inside
// it, or (tea only) wider than 0.9 but vertically inside, which only a round dish may be.
enum class BandFit { rejected, inside, wide };
BandFit bandFit(const geo::Rect& region, const geo::Rect& bounds, bool tea);

}  // namespace qv::detail
