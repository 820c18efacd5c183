#pragma once

#include <cstdint>
#include <span>
#include <vector>

// The two region helpers of the dessert detector, here for its tests.
namespace qv::food::detail {

// The 4-connected region of the pixels that carry the label of `start` in a row-major grid of
// `width` columns, breadth first (above, below, left, right), the start first. Every pixel is
// set to 0 as it is taken, so no pixel is listed twice or joins a later region; a neighbour
// counts only within one column, so a region never wraps from a row's end to the next row.
// A start without a label (0) gives an empty list.
std::vector<int> component(int start, std::span<std::uint8_t> labels, int width);

// The colour 0xRRGGBB of the listed pixels of an RGBA bitmap (4 bytes a pixel): in each
// channel the value two thirds up its sorted values (position ⌊2n/3⌋), not the median. The
// list must not be empty.
std::int64_t color(std::span<const int> pixels, std::span<const std::uint8_t> rgba);

}  // namespace qv::food::detail
