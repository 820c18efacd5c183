#pragma once

#include <opencv2/core.hpp>

namespace qv::demo {

// Procedural surfaces and backdrops, RGB floats 0...1 (CV_32FC3). Each is drawn from its own
// seed, so a run always paints the same pictures.

// Grey-beige pebbles with patches of moss, seamless enough to tile.
cv::Mat gravelWithMoss(int size, unsigned seed);
// Pale granite slabs with grout lines, a strip of raked gravel either side.
cv::Mat stonePaving(int size, unsigned seed);
// Oiled oak boards running along x.
cv::Mat oakTable(int size, unsigned seed);

// Out-of-focus garden: shrubs and trees in morning light with a little sky at the top.
cv::Mat gardenBackdrop(cv::Size size, unsigned seed);
// Evening sky over a dark line of trees and distant hills.
cv::Mat eveningBackdrop(cv::Size size, unsigned seed);
// A room's wall in afternoon light from a window, with a shelf's blur.
cv::Mat roomBackdrop(cv::Size size, unsigned seed);

}  // namespace qv::demo
