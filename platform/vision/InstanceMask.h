#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/graphics/PixelBuffer.h"

namespace qv::vision {

// A set of instance labels (1...N).
using IndexSet = std::set<int>;

// The foreground of one image split into instances: an 8-bit label mask at the
// segmenter's own resolution plus a soft foreground confidence at the same
// resolution, from which masks and masked copies of the image are made at the
// image's own size.
class InstanceMaskObservation {
public:
    // labels: width * height bytes, row 0 at the top, 0 = background and any
    // other value an instance. softness: the foreground confidence 0...1 of
    // each mask pixel, or empty for a hard mask (1 on every instance pixel).
    // source: the image the mask belongs to. Throws Error when the sizes
    // disagree or a size is not positive.
    InstanceMaskObservation(std::vector<uint8_t> labels, int width, int height,
                            std::vector<float> softness, gfx::Image source);

    // 'L008' at the segmenter's resolution: 0 background, 1...N instances.
    const gfx::PixelBuffer& instanceMask() const { return mask_; }
    // Every label present in the mask.
    const IndexSet& allInstances() const { return all_; }

    // 'L00f' at exactly the source image's size: the soft foreground of the
    // chosen instances, 0 elsewhere. Throws Error for an empty set or a label
    // the mask doesn't hold.
    gfx::PixelBuffer scaledMask(const IndexSet& instances) const;

    // The source image with the scaled mask of the chosen instances as its
    // alpha (premultiplied), cropped to the box of its visible pixels when
    // asked. Throws Error as scaledMask does, and when nothing is visible.
    gfx::Image maskedImage(const IndexSet& instances, bool croppedToInstancesExtent) const;

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& labels() const { return labels_; }
    const std::vector<float>& softness() const { return softness_; }
    const gfx::Image& source() const { return source_; }

private:
    std::vector<float> scaled(const IndexSet& instances) const;

    std::vector<uint8_t> labels_;
    int width_, height_;
    std::vector<float> softness_;
    gfx::Image source_;
    gfx::PixelBuffer mask_;
    IndexSet all_;
};

}  // namespace qv::vision
