#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <string>

#include "main/analysis/PhotoAnalysis.h"
#include "main/analysis/Sculpture.h"
#include "platform/scene/Geometry.h"
#include "platform/scene/Node.h"

namespace qv::test {

// The demo photos as shipped, and the test photos of the Debian packages.
inline const std::string kResources = QUORVEL_SOURCE_DIR "/resources";
inline const std::string kLanternPhoto = kResources + "/20230330_090428.jpg";
inline const std::string kPagodaPhoto = kResources + "/20230402_173054.jpg";
inline const std::string kGundamPhoto = kResources + "/20230330_162856.jpg";
inline const std::string kSkimage = QUORVEL_TEST_PHOTOS_DIR "/python3-skimage";
inline const std::string kGoexif = QUORVEL_TEST_PHOTOS_DIR "/golang-github-rwcarlsen-goexif-dev";

// The bytes of an opaque picture of one colour in a format Qt writes ("JPEG", "PNG").
inline std::string picture(int width, int height, QRgb colour = qRgb(90, 140, 200),
                           const char* format = "JPEG") {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 60);
    return bytes.toStdString();
}

// A keepsake model whose bounding box is width × height × 1.
inline std::shared_ptr<scene::Node> boxModel(double width, double height) {
    return scene::Node::make(scene::Geometry::box(width, height, 1, 0));
}

inline Sculpture sculpture(Sculpture::Origin::Value origin, double width = 1, double height = 1) {
    return {boxModel(width, height), Sculpture::Origin(std::move(origin)), {{0, 0}, {1, 1}}};
}

// An analysis that keeps what it was asked and answers at once with `answer`.
class FakeAnalysis : public PhotoAnalysis {
public:
    explicit FakeAnalysis(Skippable<Sculpture> answer) : answer_(std::move(answer)) {}

    void collectible(gfx::Image bitmap, SubjectChoice choice, imageio::ImageSource source,
                     Reply reply) override {
        bitmaps.push_back(std::move(bitmap));
        choices.push_back(std::move(choice));
        sources.push_back(std::move(source));
        reply(answer_);
    }

    std::vector<gfx::Image> bitmaps;
    std::vector<SubjectChoice> choices;
    std::vector<imageio::ImageSource> sources;

private:
    Skippable<Sculpture> answer_;
};

}  // namespace qv::test
