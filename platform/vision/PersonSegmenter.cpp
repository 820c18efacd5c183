/*
 * Turns a photo into an 8-bit mask of its people. personConfidence picks one of two networks by
 * the photo's shape and returns a coarse confidence map from 0 to 1. personMask resizes that map,
 * fits it to the picture's edges with guidedFilter, zeroes it outside the given regions and then
 * merges in the pose silhouettes; toPixelBuffer copies the result out. Regions, as personRegions
 * makes them, are fractions of the picture, so they hold at any mask size until pixelsOf turns
 * them into pixels.
 */
#include "platform/vision/PersonSegmenter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/vision/Error.h"
#include "platform/vision/Frame.h"

namespace qv::vision {

// True from an aspect of 3:2 up: 1500 x 1000 gives 3000 >= 3000, while 1400 x 1000 gives 2800 and
// stays square. The 64-bit products can't overflow.
bool usesLandscapeModel(int width, int height) {
    return 2 * int64_t(width) >= 3 * int64_t(height);
}

cv::Mat1f personConfidence(Network& square, Network& landscape, const cv::Mat3b& rgb) {
    const bool wide = usesLandscapeModel(rgb.cols, rgb.rows);
    const int w = 256, h = wide ? 144 : 256;
    const cv::Mat3b input = resized(rgb, w, h);
    const cv::Mat blob =
        cv::dnn::blobFromImage(input, 1.0 / 255, cv::Size(), cv::Scalar(), false, false);
    cv::Mat out = wide ? landscape.forward(blob, {"segment_back"})[0]
                       : square.forward(blob, {"activation_10"})[0];
    if (out.type() != CV_32F || out.total() != size_t(w) * h)
        throw Error("person segmenter: unexpected output shape");
    cv::Mat1f conf(h, w);
    std::memcpy(conf.data, out.ptr<float>(), sizeof(float) * size_t(w) * h);
    // NaNs go first, since comparisons with NaN are false and the clamps below couldn't be relied
    // on to remove them.
    cv::patchNaNs(conf, 0);
    cv::min(conf, 1.0f, conf);
    cv::max(conf, 0.0f, conf);
    return conf;
}

cv::Mat1f guidedFilter(const cv::Mat1f& I, const cv::Mat1f& p, int r, float eps) {
    const cv::Size k(2 * r + 1, 2 * r + 1);
    auto mean = [&](const cv::Mat1f& m) {
        cv::Mat1f out;
        cv::boxFilter(m, out, CV_32F, k, cv::Point(-1, -1), true, cv::BORDER_REPLICATE);
        return out;
    };
    const cv::Mat1f mI = mean(I), mp = mean(p);
    const cv::Mat1f corrI = mean(I.mul(I)), corrIp = mean(I.mul(p));
    const cv::Mat1f varI = corrI - mI.mul(mI), covIp = corrIp - mI.mul(mp);
    cv::Mat1f a = covIp / (varI + eps);
    cv::Mat1f b = mp - a.mul(mI);
    return mean(a).mul(I) + mean(b);
}

std::vector<cv::Rect2f> personRegions(const std::vector<Detection>& detections,
                                      const std::vector<Face>& faces, cv::Size rgb) {
    std::vector<cv::Rect2f> regions;
    const cv::Rect2f unit(0, 0, 1, 1);
    for (const Detection& d : detections) {
        if (d.cocoClass != 0) continue;
        const cv::Rect2f& b = d.box;
        regions.push_back(cv::Rect2f(b.x - 0.1f * b.width, b.y - 0.1f * b.height, 1.2f * b.width,
                                     1.2f * b.height) &
                          unit);
    }
    const float W = float(rgb.width), H = float(rgb.height);
    for (const Face& f : faces) {
        // Face boxes are in pixels, unlike detections. In a picture 1000 wide, a face at x 400 of
        // width 100 gives w 0.1 and centre 0.45, so its region runs from 0.25 to 0.65, and down to
        // the bottom edge.
        const float w = f.box.width / W, x = f.box.x / W + w / 2;
        const float top = (f.box.y - 0.5f * f.box.height) / H;
        regions.push_back(cv::Rect2f(x - 2 * w, top, 4 * w, 1 - top) & unit);
    }
    return regions;
}

namespace {

cv::Rect pixelsOf(const cv::Rect2f& unit, cv::Size size) {
    if (!(std::isfinite(unit.x) && std::isfinite(unit.y) && std::isfinite(unit.width) &&
          std::isfinite(unit.height)))
        return {};
    const int x0 =
        std::clamp(int(std::floor(std::clamp(unit.x, 0.0f, 1.0f) * size.width)), 0, size.width);
    const int y0 =
        std::clamp(int(std::floor(std::clamp(unit.y, 0.0f, 1.0f) * size.height)), 0, size.height);
    const float r = std::clamp(unit.x + unit.width, 0.0f, 1.0f);
    const float b = std::clamp(unit.y + unit.height, 0.0f, 1.0f);
    // The start is rounded down and the end up, so partly covered pixels count: 0.255 to 0.355 of
    // 100 pixels becomes 25 to 36. x1 never falls below x0, so the rectangle always fits the
    // image.
    const int x1 = std::clamp(int(std::ceil(r * size.width)), x0, size.width);
    const int y1 = std::clamp(int(std::ceil(b * size.height)), y0, size.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

// The pose's silhouette at the mask's size, 0 outside its person's region.
cv::Mat1f silhouetteIn(const PersonPose& p, cv::Size rgb, cv::Size size) {
    cv::Mat1f out(size, 0.0f);
    const Pose& pose = p.pose;
    // Written as a negated >= so that a NaN presence is refused too.
    if (!(pose.presence >= kPosePresenceThreshold) || pose.silhouette.empty()) return out;
    const float sx = float(size.width) / float(rgb.width),
                sy = float(size.height) / float(rgb.height);
    // Picture pixels per silhouette pixel, used for both axes: a region 512 wide over 256 columns
    // gives 2, and a mask at half the picture's size brings that to 1.
    const float step = pose.region.width / float(pose.silhouette.cols);
    const cv::Matx23f map(step * sx, 0, pose.region.x * sx, 0, step * sy, pose.region.y * sy);
    cv::Mat1f placed;
    cv::warpAffine(pose.silhouette, placed, map, size, cv::INTER_LINEAR, cv::BORDER_CONSTANT, 0);
    const cv::Rect2f& b = p.person.box;
    const cv::Rect keep = pixelsOf(
        {b.x - 0.1f * b.width, b.y - 0.1f * b.height, 1.2f * b.width, 1.2f * b.height}, size);
    placed(keep).copyTo(out(keep));
    return out;
}

}  // namespace

cv::Mat1b personMask(const cv::Mat1f& confidence, const cv::Mat3b& rgb, cv::Size image,
                     const std::vector<cv::Rect2f>& regions, const std::vector<PersonPose>& poses) {
    const int longest = std::max(image.width, image.height);
    const int side = std::min(kPersonMaskSide, longest);
    const double scale = double(side) / longest;
    const cv::Size size(std::max(1, int(std::lround(image.width * scale))),
                        std::max(1, int(std::lround(image.height * scale))));
    cv::Mat1f p;
    cv::resize(confidence, p, size, 0, 0, cv::INTER_LINEAR);
    cv::Mat1b grey;
    cv::cvtColor(resized(rgb, size.width, size.height), grey, cv::COLOR_RGB2GRAY);
    cv::Mat1f guide;
    grey.convertTo(guide, CV_32F, 1.0 / 255);
    // The window grows with the mask: a side of 1024 gives radius 8, and sides under 256 give 1.
    const int radius = std::max(1, side / 128);
    cv::Mat1f q = guidedFilter(guide, p, radius, 1e-2f);
    cv::Mat1b inside(size, uchar(0));
    for (const cv::Rect2f& r : regions) inside(pixelsOf(r, size)).setTo(255);
    q.setTo(0, inside == 0);
    // Joined after the cut to the regions, so a silhouette can add people the regions missed;
    // taking the maximum never lowers a confidence.
    for (const PersonPose& pose : poses) {
        const cv::Mat1f outline = silhouetteIn(pose, rgb.size(), size);
        cv::Mat joined;
        cv::max(cv::Mat(q), cv::Mat(outline), joined);
        q = joined;
    }
    cv::Mat1b mask;
    q.convertTo(mask, CV_8U, 255.0);  // saturating, rounded
    return mask;
}

gfx::PixelBuffer toPixelBuffer(const cv::Mat1b& mask) {
    auto buffer = gfx::PixelBuffer::allocate(gfx::PixelFormat::oneComponent8, mask.cols, mask.rows);
    if (!buffer) throw Error("person segmenter: can't allocate the mask");
    auto* base = static_cast<uint8_t*>(buffer->mutableBaseAddress());
    // Copied row by row, as the buffer's rows may be longer than the mask's.
    for (int y = 0; y < mask.rows; ++y)
        std::memcpy(base + size_t(y) * size_t(buffer->bytesPerRow()), mask.ptr(y),
                    size_t(mask.cols));
    return *buffer;
}

}  // namespace qv::vision
