/*
 * Opens and decodes a photo for the subcommands. Both failures are printed here, so a caller that
 * gets nothing only has to return its failure status.
 */
#include "tools/fit-probe/Photo.h"

#include <algorithm>

#include "main/cutout/SubjectLifter.h"
#include "platform/imageio/ImageSource.h"
#include "tools/common/Subcommands.h"

namespace qv::fitprobe {

std::optional<gfx::Image> uprightPhoto(const std::string& path) {
    const auto source = imageio::ImageSource::open(path);
    if (!source) {
        tools::fail(path + ": not a readable image");
        return std::nullopt;
    }
    const auto size = source->pixelSize();
    // The longer side as the limit asks for full size.
    auto photo = SubjectLifter::upright(*source, std::max(size.width, size.height));
    if (!photo) tools::fail(path + ": the image could not be decoded");
    return photo;
}

}  // namespace qv::fitprobe
