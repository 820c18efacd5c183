#include <algorithm>
#include <string>

#include "main/cutout/Carving.h"
#include "main/cutout/CutoutSculptor.h"
#include "platform/imageio/ImageSource.h"
#include "platform/vision/Vision.h"
#include "tools/snapshot/Commands.h"

namespace qv::snapshot {

namespace {

// `snapshot relief IMAGE OUT.png`: the carved relief of the image's subject. The subject goes
// through the cut-out road as the analysis takes it: lifted automatically (by the image's own
// alpha, else by the vision models), gridded, then textured from the photo.
ModelOrError reliefModel(const tools::Arguments& arguments) {
    const std::string& path = arguments.positional[0];
    auto source = imageio::ImageSource::open(path);
    if (!source) return path + ": not a readable image";
    const auto size = source->pixelSize();
    auto photo = CutoutSculptor::upright(*source, std::max(size.width, size.height));
    if (!photo) return path + ": the image could not be decoded";

    auto skipped = [&](SkipReason reason) {
        return path + ": " + std::string(message(reason)) + " (" + std::string(name(reason)) + ")";
    };
    CutoutSculptor sculptor(vision::modelService());
    auto cut = sculptor.select(*photo, SubjectChoice::automatic());
    if (!cut) return skipped(cut.reason());
    auto grid = CutoutSculptor::grid(cut->image);
    if (!grid) return skipped(grid.reason());
    if (!grid->pixels.validShape()) return skipped(SkipReason::size);
    auto texture = CutoutSculptor::texture(&*source, cut->image, cut->bounds);

    const SubjectPixels& pixels = grid->pixels;
    auto model = Carving::make(int(pixels.width), int(pixels.height), pixels.rgba, texture,
                               pixels.form);
    if (!model) return path + ": the carving gave no model";
    return model;
}

const ModelRegistration relief{
    {.name = "relief", .inputs = "IMAGE", .inputCount = 1, .model = reliefModel}};

}  // namespace
}  // namespace qv::snapshot
