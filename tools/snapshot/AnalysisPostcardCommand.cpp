#include <charconv>
#include <iostream>
#include <string>

#include "main/analysis/Sculptor.h"
#include "platform/imageio/ImageSource.h"
#include "tools/snapshot/Commands.h"

namespace qv::snapshot {
namespace {

// `snapshot analysis-postcard PHOTO HORIZON OUT.png`: the picture postcard the analysis makes
// of a scenic photo, from its upright copy at 2048 pixels, cropped around HORIZON (a fraction
// of the height from the top). The root node's name and the crop's unit bounds go to standard
// output.
ModelOrError analysisPostcard(const tools::Arguments& arguments) {
    const std::string& path = arguments.positional[0];
    const std::string& text = arguments.positional[1];
    double horizon = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), horizon);
    if (error != std::errc() || end != text.data() + text.size() || !(horizon >= 0) ||
        !(horizon <= 1))
        return "HORIZON: not a fraction of the height from 0 to 1: " + text;
    auto source = imageio::ImageSource::open(path);
    if (!source) return path + ": not a readable image";
    auto photo = SubjectLifter::upright(*source, 2048);
    if (!photo) return path + ": the image could not be decoded";
    auto card = Sculptor::postcard(*photo, horizon);
    if (!card) return path + ": the photo makes no postcard";
    const geo::Rect& b = card->bounds;
    std::cout << card->model->name().value_or("") << " " << b.minX() << "," << b.minY() << ","
              << b.width() << "," << b.height() << std::endl;
    return card->model;
}

const ModelRegistration analysisPostcardCommand{{.name = "analysis-postcard",
                                                 .inputs = "PHOTO HORIZON",
                                                 .inputCount = 2,
                                                 .model = analysisPostcard}};

}  // namespace
}  // namespace qv::snapshot
