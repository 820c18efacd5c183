#include "tools/demo-photos/Crops.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace qv::demo {

namespace {

// The thumbnail's units: three of its pixels.
constexpr double kUnit = 3;
// The subject spans this much of its crop along the tighter side.
constexpr double kFill = 0.78;

double cross(cv::Point2d o, cv::Point2d a, cv::Point2d b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Visvalingam-Whyatt: drops the point spanning the smallest triangle with its neighbours until
// `count` are left, so the points kept are the ones that shape the outline most.
std::vector<cv::Point2d> simplified(std::vector<cv::Point2d> ring, std::size_t count) {
    while (ring.size() > count) {
        std::size_t weakest = 0;
        double smallest = INFINITY;
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const auto& prev = ring[(i + ring.size() - 1) % ring.size()];
            const auto& next = ring[(i + 1) % ring.size()];
            const double area = std::abs(cross(prev, ring[i], next));
            if (area < smallest) smallest = area, weakest = i;
        }
        ring.erase(ring.begin() + std::ptrdiff_t(weakest));
    }
    return ring;
}

}  // namespace

bool printCrop(const std::string& name, const Setting& setting, const CardCrop& card,
               render::Renderer& renderer, int photoWidth, int photoHeight) {
    // The thumbnail of 2760 pixels on the long side, as the photo record makes it.
    const double scale = 2760.0 / std::max(photoWidth, photoHeight);
    const int width = int(std::lround(photoWidth * scale));
    const int height = int(std::lround(photoHeight * scale));
    cv::Mat mask;
    cv::compare(silhouette(setting, renderer, width, height), 0.5, mask, cv::CMP_GT);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(mask, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    if (contours.empty()) {
        std::fprintf(stderr, "%s: the model is not in the picture\n", name.c_str());
        return false;
    }
    const auto& contour = *std::max_element(
        contours.begin(), contours.end(),
        [](const auto& a, const auto& b) { return cv::contourArea(a) < cv::contourArea(b); });

    // The crop: the tile's aspect, centred on the silhouette, inside the thumbnail.
    const cv::Rect box = cv::boundingRect(contour);
    const double unitsWide = std::floor(width / kUnit), unitsHigh = std::floor(height / kUnit);
    const double left = std::floor(box.x / kUnit), right = std::ceil((box.x + box.width) / kUnit);
    const double top = std::floor(box.y / kUnit), bottom = std::ceil((box.y + box.height) / kUnit);
    double cropHeight = std::ceil(std::max(bottom - top, (right - left) / card.aspect) / kFill);
    cropHeight = std::min({cropHeight, unitsHigh, std::floor(unitsWide / card.aspect)});
    const double cropWidth = std::round(cropHeight * card.aspect);
    const double x =
        std::clamp(std::round((left + right - cropWidth) / 2), 0.0, unitsWide - cropWidth);
    const double y =
        std::clamp(std::round((top + bottom - cropHeight) / 2), 0.0, unitsHigh - cropHeight);
    std::printf("%s crop %g %g %g %g\n", name.c_str(), x, y, cropWidth, cropHeight);

    // The outline in units, its pixel centres, turned to run up the left side from the lowest
    // left point.
    std::vector<cv::Point> rough;
    cv::approxPolyDP(contour, rough, 1.0, true);
    std::vector<cv::Point2d> ring;
    for (const cv::Point& p : rough) ring.push_back({(p.x + 0.5) / kUnit, (p.y + 0.5) / kUnit});
    ring = simplified(ring, std::size_t(card.outlinePoints));
    double area = 0;
    for (std::size_t i = 0; i < ring.size(); ++i)
        area += cross({0, 0}, ring[i], ring[(i + 1) % ring.size()]);
    if (area < 0) std::reverse(ring.begin(), ring.end());
    const auto lowestLeft = std::min_element(ring.begin(), ring.end(), [](auto a, auto b) {
        const double ay = std::round(a.y), by = std::round(b.y);
        return ay != by ? ay > by : a.x < b.x;
    });
    std::rotate(ring.begin(), lowestLeft, ring.end());
    std::printf("%s outline", name.c_str());
    for (const auto& p : ring) std::printf(" %ld,%ld", std::lround(p.x), std::lround(p.y));
    std::printf("\n");
    return true;
}

}  // namespace qv::demo
