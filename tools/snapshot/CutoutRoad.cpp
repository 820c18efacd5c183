/*
 * Takes one image file through SubjectLifter's steps in order (decode, select, grid, texture) and
 * turns a failed decode, selection or grid into a message that starts with the path.
 */
#include "tools/snapshot/CutoutRoad.h"

#include <algorithm>

#include "main/cutout/SubjectLifter.h"
#include "platform/imageio/ImageSource.h"
#include "platform/vision/Vision.h"

namespace qv::snapshot {

std::variant<CutoutSubject, std::string> cutOut(const std::string& path) {
    auto source = imageio::ImageSource::open(path);
    if (!source) return path + ": not a readable image";
    const auto size = source->pixelSize();
    // The size asked for is the file's own longer side, 4000 for a 4000 by 3000 photo.
    auto photo = SubjectLifter::upright(*source, std::max(size.width, size.height));
    if (!photo) return path + ": the image could not be decoded";

    auto skipped = [&](SkipReason reason) {
        return path + ": " + std::string(message(reason)) + " (" + std::string(name(reason)) + ")";
    };
    SubjectLifter sculptor(vision::modelService());
    auto cut = sculptor.select(*photo, SubjectChoice::automatic());
    if (!cut) return skipped(cut.reason());
    auto grid = SubjectLifter::grid(cut->image);
    if (!grid) return skipped(grid.reason());
    // A grid can be returned and still fail this test, so callers only receive pixels that passed
    // validShape.
    if (!grid->pixels.validShape()) return skipped(SkipReason::size);
    return CutoutSubject{std::move(grid->pixels),
                         SubjectLifter::texture(&*source, cut->image, cut->bounds)};
}

}  // namespace qv::snapshot
