#pragma once

// The keepsake decision of one photo as the photo record asks for it: the 768-pixel oriented
// thumbnail as the bitmap, the file as the image source, the real vision models. Shared by
// `keepsake` and `snapshot keepsake`.
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "main/analysis/Sculptor.h"
#include "platform/imageio/ImageSource.h"
#include "platform/vision/Vision.h"

namespace qv::tools::keepsake {

// The numbers of "X,Y" or "X,Y,W,H"; nothing when the text isn't `count` numbers.
inline std::optional<std::vector<double>> numbers(const std::string& text, std::size_t count) {
    std::vector<double> values;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) {
        char* end = nullptr;
        const double v = std::strtod(part.c_str(), &end);
        if (part.empty() || *end != '\0') return std::nullopt;
        values.push_back(v);
    }
    if (values.size() != count) return std::nullopt;
    return values;
}

// The choice of `--point X,Y`, `--crop X,Y,W,H` or `--frame` (automatic without any); nothing
// for a malformed value.
inline std::optional<SubjectChoice> choice(const std::optional<std::string>& point,
                                           const std::optional<std::string>& crop, bool frame) {
    if (frame) return SubjectChoice::frame();
    if (point) {
        const auto v = numbers(*point, 2);
        if (!v) return std::nullopt;
        return SubjectChoice::subject({(*v)[0], (*v)[1]});
    }
    if (crop) {
        const auto v = numbers(*crop, 4);
        if (!v) return std::nullopt;
        return SubjectChoice::crop({{(*v)[0], (*v)[1]}, {(*v)[2], (*v)[3]}});
    }
    return SubjectChoice::automatic();
}

struct Decision {
    Skippable<Sculpture> result = SkipReason::unavailable;
    DecisionTrace trace;
    double ms = 0;
};

// Nothing when the photo can't be opened or decoded.
inline std::optional<Decision> decide(const std::string& path, const SubjectChoice& choice) {
    const auto source = imageio::ImageSource::open(path);
    if (!source) return std::nullopt;
    const auto bitmap = source->thumbnail(768);
    if (!bitmap) return std::nullopt;
    Sculptor sculptor(vision::modelService());
    Decision decision;
    const auto start = std::chrono::steady_clock::now();
    decision.result = sculptor.collectible(*bitmap, choice, &*source, {}, &decision.trace);
    decision.ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return decision;
}

}  // namespace qv::tools::keepsake
