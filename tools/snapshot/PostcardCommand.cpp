#include <algorithm>
#include <iostream>
#include <string>

#include "main/cutout/SubjectLifter.h"
#include "main/keepsakes/objects/Dispatch.h"
#include "platform/imageio/ImageSource.h"
#include "tools/snapshot/Commands.h"

namespace qv::snapshot {
namespace {

// `snapshot postcard PHOTO OUT.png`: the whole photo as a picture postcard, the way the analysis
// keeps a scenic view: an opaque grid of the entire photo with form `postcard`, built through the
// builder dispatch with the photo (about 1024 pixels on its longer side) as its texture. The
// root node's name goes to standard output.
ModelOrError postcardModel(const tools::Arguments& arguments) {
    const std::string& path = arguments.positional[0];
    auto source = imageio::ImageSource::open(path);
    if (!source) return path + ": not a readable image";
    auto photo = SubjectLifter::upright(*source, 1024);
    if (!photo) return path + ": the image could not be decoded";
    auto grid = SubjectLifter::grid(*photo);
    if (!grid) return path + ": " + std::string(message(grid.reason()));
    grid->pixels.form = SubjectPixels::Form::postcard;
    auto built = model(grid->pixels, *photo);
    if (!built)
        return path + ": the photo makes no postcard (its grid is " +
               std::to_string(grid->pixels.width) + " × " + std::to_string(grid->pixels.height) +
               ")";
    std::cout << built->name().value_or("") << std::endl;
    return built;
}

const ModelRegistration postcardCommand{
    {.name = "postcard", .inputs = "PHOTO", .inputCount = 1, .model = postcardModel}};

}  // namespace
}  // namespace qv::snapshot
