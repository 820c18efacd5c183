#pragma once

// Fixtures shared by the vision tests.

#include <gtest/gtest.h>

#include <QImageReader>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/vision/ModelService.h"

namespace qv::vision::fixtures {

// A real photo from the test-photo cache, turned upright by its EXIF orientation.
inline gfx::Image testPhoto(const std::string& relative) {
    const std::string path = std::string(QUORVEL_TEST_PHOTOS_DIR) + "/" + relative;
    QImageReader reader(QString::fromStdString(path));
    reader.setAutoTransform(true);
    auto image = gfx::Image::fromQImage(reader.read());
    if (!image) throw std::runtime_error("test photo missing or unreadable: " + path);
    return *image;
}

// The five screening requests together, as the photo evidence asks for them.
inline Requests screening() {
    Requests r;
    r.personSegmentation.emplace();
    r.humanRectangles.emplace();
    r.handPose.emplace();
    r.faceRectangles.emplace();
    r.animalRecognition.emplace();
    return r;
}

// Settings whose models folder (named `folder`, under the test's temporary
// directory) holds only the detectors: the COCO one and the everyday one that
// classification also runs.
inline ModelSettings onlyDetector(const std::string& folder) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / folder;
    std::filesystem::create_directories(dir);
    for (const char* file :
         {"centernet.onnx", "object_detection_ssd_mobilenetv2_oidv4_fp16.onnx"}) {
        std::filesystem::remove(dir / file);
        std::filesystem::create_symlink(defaultModelsDirectory() / file, dir / file);
    }
    ModelSettings s;
    s.directory = dir;
    return s;
}

}  // namespace qv::vision::fixtures
