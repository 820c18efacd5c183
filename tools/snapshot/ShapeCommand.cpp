#include <iostream>
#include <string>

#include "main/analysis/Sculptor.h"
#include "platform/imageio/ImageSource.h"
#include "tools/snapshot/Commands.h"

namespace qv::snapshot {
namespace {

// `snapshot shape PHOTO OUT.png`: the photo's automatic cut-out (from its upright copy at 768
// pixels, as the analysis tests take it) routed to its keepsake by the analysis with the vision
// models; the form (or "relief") goes to standard error. A photo that stays a photo fails with
// the reason's case name.
ModelOrError shape(const tools::Arguments& arguments) {
    const std::string& path = arguments.positional[0];
    auto source = imageio::ImageSource::open(path);
    if (!source) return path + ": not a readable image";
    auto photo = SubjectLifter::upright(*source, 768);
    if (!photo) return path + ": the image could not be decoded";
    vision::Service& vision = vision::modelService();
    const SubjectLifter lifter(vision);
    auto cutout = lifter.select(*photo, SubjectChoice::automatic());
    if (!cutout) return path + ": " + std::string(name(cutout.reason()));
    Sculptor::PhotoScan scan(vision, *photo);
    auto made = Sculptor::shape(std::move(*cutout), scan, SubjectChoice::automatic(), &*source);
    if (!made) return path + ": " + std::string(name(made.reason()));
    const auto& form = made->origin.get<Sculpture::Origin::Cutout>()->pixels.form;
    std::cerr << (form ? SubjectPixels::rawValue(*form) : "relief") << std::endl;
    return made->model;
}

const ModelRegistration shapeCommand{
    {.name = "shape", .inputs = "PHOTO", .inputCount = 1, .model = shape}};

}  // namespace
}  // namespace qv::snapshot
