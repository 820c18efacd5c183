#pragma once

#include <filesystem>
#include <memory>
#include <opencv2/core.hpp>
#include <string>

#include "platform/geometry/Vector.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Node.h"

namespace qv::demo {

struct Sun {
    geo::Vec3d towards;  // direction the light travels
    cv::Vec3f color;     // sRGB 0...1
    double intensity;
};

// One demo photograph: a keepsake model standing on a textured ground in front of a painted,
// out-of-focus backdrop, photographed with a little lens and sensor character.
struct Setting {
    std::string file;  // e.g. "20230330_090428.jpg"
    std::string date;  // EXIF form, "2023:03:30 09:04:28"
    std::shared_ptr<scene::Node> model;
    double height = 1;  // the model is scaled to this height, standing on y = 0
    double yaw = 0;     // and turned by this about its vertical axis
    geo::Vec3d eye, target;
    double fieldOfView = 35;  // vertical, degrees

    cv::Mat ground;         // RGB float texture, tiled
    double groundTile = 1;  // scene units per texture repeat
    cv::Mat backdrop;       // RGB float, shown unlit on a wall far behind
    double backdropDistance = 8;

    Sun sun;
    Sun fill;
    cv::Vec3f ambient;
    double ambientIntensity = 400;
    double shadowStrength = 0.5;
    double shadowSoftness = 1;  // blur of the cast shadow, in thousandths of the image width
    double exposure = 1;
    cv::Vec3f grade{1, 1, 1};  // per-channel colour balance of the final picture
    unsigned seed = 1;
};

// The model's silhouette as the setting's camera sees it at width × height: its alpha, 0 ... 1
// (CV_32F).
cv::Mat silhouette(const Setting& setting, render::Renderer& renderer, int width, int height);

// Renders the photo at width × height and writes it as a JPEG with the setting's capture date
// in its EXIF data. Throws std::runtime_error on failure.
void makePhoto(const Setting& setting, render::Renderer& renderer, int width, int height,
               int quality, const std::filesystem::path& out);

}  // namespace qv::demo
