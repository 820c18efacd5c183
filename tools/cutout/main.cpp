// Runs the cut-out road on one photo with the real vision models and prints
// what came out as one JSON object, for tuning and for scripts.
//
//   cutout PHOTO [--point X,Y | --crop X,Y,W,H | --frame]

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "main/cutout/SubjectLifter.h"
#include "platform/imageio/ImageSource.h"
#include "platform/json/Value.h"
#include "platform/vision/Vision.h"

namespace {

using namespace qv;

// Splits at commas and wants exactly count numbers: for a count of 2, "0.5,0.25" gives both
// values, while "0.5" and "1,2,3" give nothing.
std::optional<std::vector<double>> numbers(const std::string& text, size_t count) {
    std::vector<double> values;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, ',')) {
        try {
            size_t used = 0;
            values.push_back(std::stod(part, &used));
            // stod reads only as far as it can, so "3px" would pass as 3 without this check.
            if (used != part.size()) return std::nullopt;
        } catch (const std::exception&) {
            // stod throws when a part holds no number, as the empty middle of "1,,2", or one out
            // of a double's range.
            return std::nullopt;
        }
    }
    if (values.size() != count) return std::nullopt;
    return values;
}

// Goes to standard error, so standard output carries nothing but JSON.
int usage() {
    std::cerr << "usage: cutout PHOTO [--point X,Y | --crop X,Y,W,H | --frame]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Two words are the photo alone, which keeps the automatic choice; three allow only --frame,
    // and four an option with its numbers.
    if (argc < 2 || argc > 4) return usage();
    SubjectChoice choice = SubjectChoice::automatic();
    if (argc >= 3) {
        const std::string option = argv[2];
        if (option == "--frame" && argc == 3) {
            choice = SubjectChoice::frame();
        } else if (option == "--point" && argc == 4) {
            auto v = numbers(argv[3], 2);
            if (!v) return usage();
            choice = SubjectChoice::subject({(*v)[0], (*v)[1]});
        } else if (option == "--crop" && argc == 4) {
            auto v = numbers(argv[3], 4);
            if (!v) return usage();
            choice = SubjectChoice::crop(geo::Rect{(*v)[0], (*v)[1], (*v)[2], (*v)[3]});
        } else {
            return usage();
        }
    }

    auto source = imageio::ImageSource::open(argv[1]);
    if (!source) {
        std::cerr << "cutout: " << argv[1] << " is not a readable image\n";
        return 1;
    }
    // The photo as displayed: upright, at its full size.
    const auto size = source->pixelSize();
    // The longer side is the same before and after a quarter turn: a 4000 × 3000 photo passes 4000
    // whether or not upright turns it.
    auto photo = SubjectLifter::upright(*source, std::max(size.width, size.height));
    if (!photo) {
        std::cerr << "cutout: " << argv[1] << " could not be decoded\n";
        return 1;
    }

    auto print = [](const json::OrderedValue& record) {
        std::cout << json::write(record) << "\n";
    };
    // A skip is a result, not a failure: it prints an object with the reason alone and the status
    // stays 0. Status 1 is kept for photos that can't be opened or decoded.
    auto skip = [&](SkipReason reason) { print({{"skip", std::string(name(reason))}}); };
    SubjectLifter sculptor(vision::modelService());
    auto cut = sculptor.select(*photo, choice);
    if (!cut) {
        skip(cut.reason());
        return 0;
    }
    // The grid is made from the cut-out picture, so it has to wait for a successful select; its
    // own refusal is reported in the same form.
    auto grid = SubjectLifter::grid(cut->image);
    if (!grid) {
        skip(grid.reason());
        return 0;
    }
    // Made only to report its size; its pixels aren't written anywhere.
    auto texture = SubjectLifter::texture(&*source, cut->image, cut->bounds);
    const geo::Rect& b = cut->bounds;
    json::OrderedValue report;
    report["width"] = grid->pixels.width;
    report["height"] = grid->pixels.height;
    // The first pair is the minimum corner and the second the size, not the opposite corner: a
    // rectangle from (10, 20) to (110, 70) gives 10, 20 and then 100, 50.
    report["bounds"] = {{b.minX(), b.minY()}, {b.width(), b.height()}};
    report["ownAlpha"] = cut->hasOriginalAlpha;
    report["flatGraphic"] = cut->isFlatGraphic();
    report["texture"] = {texture.width(), texture.height()};
    print(report);
    return 0;
}
