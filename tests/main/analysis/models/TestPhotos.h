#pragma once

#include <stdexcept>
#include <string>

#include "main/analysis/Sculptor.h"
#include "platform/imageio/ImageSource.h"

namespace qv::test {

struct Photo {
    imageio::ImageSource source;
    gfx::Image image;  // upright at 768 pixels, as the analysis is given it
};

inline Photo open(const std::string& relative) {
    const std::string path = std::string(QUORVEL_TEST_PHOTOS_DIR) + "/" + relative;
    auto source = imageio::ImageSource::open(path);
    if (!source) throw std::runtime_error("missing test photo " + path);
    auto image = SubjectLifter::upright(*source, 768);
    if (!image) throw std::runtime_error("undecodable test photo " + path);
    return {*source, *image};
}

// The real models, counting the calls made of them and the saliency requests among them.
class CountingService : public vision::Service {
public:
    vision::Results perform(const vision::Requests& requests, const gfx::Image& image) override {
        ++calls;
        saliency +=
            requests.objectnessSaliency.has_value() + requests.attentionSaliency.has_value();
        return vision::modelService().perform(requests, image);
    }
    int calls = 0;
    int saliency = 0;
};

}  // namespace qv::test
