#include <algorithm>
#include <cstdint>
#include <vector>

#include "main/cutout/Carving.h"
#include "main/cutout/SubjectPixels.h"
#include "platform/imageio/ImageSource.h"
#include "tools/snapshot/Commands.h"

namespace qv::snapshot {
namespace {

// The grid's longer side, as the cut-out makes it, and the texture's, at about the resolution
// the cut-out paints with.
constexpr int gridLimit = 192;
constexpr int textureLimit = 1024;

}  // namespace

ModelOrError reliefModel(std::span<const std::string> inputs) {
    const std::string& path = inputs[0];
    auto source = imageio::ImageSource::open(path);
    if (!source) return path + ": not a readable image";
    auto small = source->thumbnail(gridLimit);
    auto large = source->thumbnail(textureLimit);
    if (!small || !large) return path + ": the image could not be decoded";

    // The subject is what the image's own alpha marks (alpha 128 or more); the grid is cropped
    // to its bounding box and every other pixel is cleared.
    const auto w = small->width(), h = small->height();
    const std::vector<uint8_t> bytes = small->rgbaBytes();
    int64_t left = w, top = h, right = -1, bottom = -1;
    for (int64_t y = 0; y < h; ++y) {
        for (int64_t x = 0; x < w; ++x) {
            if (bytes[4 * (y * w + x) + 3] < 128) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return path + ": no subject: no pixel has an alpha of 128 or more";

    SubjectPixels pixels;
    pixels.width = right - left + 1;
    pixels.height = bottom - top + 1;
    pixels.rgba.assign(4 * pixels.width * pixels.height, 0);
    for (int64_t y = 0; y < pixels.height; ++y) {
        for (int64_t x = 0; x < pixels.width; ++x) {
            const uint8_t* from = &bytes[4 * ((y + top) * w + x + left)];
            if (from[3] < 128) continue;
            std::copy(from, from + 4, &pixels.rgba[4 * (y * pixels.width + x)]);
        }
    }
    if (!pixels.validShape()) {
        return path + ": the subject (" + std::to_string(pixels.width) + " x " +
               std::to_string(pixels.height) +
               " pixels) is too small or too elongated to be modelled";
    }

    // The same rectangle of the photo at the texture's resolution.
    const double sx = double(large->width()) / w, sy = double(large->height()) / h;
    auto texture = large->cropped(left * sx, top * sy, pixels.width * sx, pixels.height * sy);
    if (!texture) return path + ": the subject's texture could not be cut out";

    auto model =
        Carving::make(int(pixels.width), int(pixels.height), pixels.rgba, *texture, pixels.form);
    if (!model) return path + ": the carving gave no model";
    return model;
}

}  // namespace qv::snapshot
