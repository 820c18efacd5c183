/*
 * Turns the detector's person boxes into body boxes fitted to a pose. Each unit box becomes a
 * pixel box, then a square region whose crop goes through the network; landmarks are mapped back
 * to image pixels through that same region, which stays with the pose so that its silhouette can
 * be placed too. Fitting the boxes needs only the finished poses and no network, so one set of
 * passes can serve several uses. A default pose, with presence 0, stands for a person without a
 * pass and leaves the detector's box as it is.
 */
#include "platform/vision/PoseLandmarks.h"

#include <algorithm>
#include <cmath>
#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/vision/Error.h"
#include "platform/vision/SsdDecoding.h"

namespace qv::vision {

namespace {

// The output's full row count, needed for the shape check; decodePose reads only the first
// kPoseBodyLandmarks rows.
constexpr int kPoseLandmarks = 39;
constexpr int kPoseValues = 5;

// The shares are added on both sides: with fx 0.15, x 100 and width 200 become x 70 and width 260.
cv::Rect2f grown(const cv::Rect2f& r, float fx, float fy) {
    return {r.x - r.width * fx, r.y - r.height * fy, r.width * (1 + 2 * fx),
            r.height * (1 + 2 * fy)};
}

// The square region at size x size, black where it leaves the image; the
// part inside is area-averaged, as people boxes are usually far larger.
cv::Mat3b regionCrop(const cv::Mat3b& rgb, const cv::Rect2f& region, int size) {
    cv::Mat3b out(size, size, cv::Vec3b(0, 0, 0));
    const float s = float(size) / region.width;
    const cv::Rect2f inside = region & cv::Rect2f(0, 0, float(rgb.cols), float(rgb.rows));
    // Rounding position and width separately can pass the image's edge: in a 100 pixel wide image,
    // x 10.5 and width 89.5 round to 11 and 90, ending at 101. The second clip keeps rgb(src)
    // within bounds, where OpenCV would otherwise throw.
    const cv::Rect src = cv::Rect(int(std::lround(inside.x)), int(std::lround(inside.y)),
                                  int(std::lround(inside.width)), int(std::lround(inside.height))) &
                         cv::Rect(0, 0, rgb.cols, rgb.rows);
    if (src.empty()) return out;
    // Places the visible part inside the square: a 200 pixel region starting at x -50, read at
    // size 256, has s 1.28, so image column 0 lands in column 64. The start stops at size - 1 and
    // the end is at least one past it, so the resize target is never empty, however thin the part.
    const int x0 = std::clamp(int(std::lround((src.x - region.x) * s)), 0, size - 1);
    const int y0 = std::clamp(int(std::lround((src.y - region.y) * s)), 0, size - 1);
    const int x1 = std::clamp(int(std::lround((src.br().x - region.x) * s)), x0 + 1, size);
    const int y1 = std::clamp(int(std::lround((src.br().y - region.y) * s)), y0 + 1, size);
    const cv::Rect dst(x0, y0, x1 - x0, y1 - y0);
    cv::Mat3b part;
    cv::resize(rgb(src), part, dst.size(), 0, 0, cv::INTER_AREA);
    part.copyTo(out(dst));
    return out;
}

}  // namespace

cv::Rect2f poseRegion(const cv::Rect2f& box) {
    const float side = 1.25f * std::max(box.width, box.height);
    return {box.x + box.width / 2 - side / 2, box.y + box.height / 2 - side / 2, side, side};
}

int Pose::visibleCount() const {
    return int(std::count_if(landmarks.begin(), landmarks.end(),
                             [](const auto& l) { return l.has_value(); }));
}

// Coordinates arrive in input pixels and leave in image pixels: with a region at x 100 and 512
// wide, the scale is 2 and an input x of 128 becomes 356. The region must be square, as its width
// scales both axes. Landmarks that fail a check stay nullopt, keeping their index.
Pose decodePose(const cv::Mat& landmarks, const cv::Mat& presence, const cv::Rect2f& region) {
    if (landmarks.type() != CV_32F || presence.type() != CV_32F ||
        landmarks.total() != size_t(kPoseLandmarks * kPoseValues) || presence.total() != 1)
        throw Error("pose landmarks: unexpected output shapes");
    Pose pose;
    pose.presence = presence.ptr<float>()[0];
    if (!std::isfinite(pose.presence)) pose.presence = 0;
    const float* v = landmarks.ptr<float>();
    const float scale = region.width / float(kPoseInput);
    for (int i = 0; i < kPoseBodyLandmarks; ++i) {
        const float* l = v + i * kPoseValues;
        if (!(std::isfinite(l[0]) && std::isfinite(l[1]))) continue;
        // Written as a negated >= so that a NaN confidence is dropped as well; a plain < would let
        // it through.
        if (!(sigmoid(l[3]) >= kLandmarkVisibilityThreshold &&
              sigmoid(l[4]) >= kLandmarkVisibilityThreshold))
            continue;
        pose.landmarks[size_t(i)] = cv::Point2f(region.x + l[0] * scale, region.y + l[1] * scale);
    }
    return pose;
}

std::optional<cv::Rect2f> tightenedBox(const Pose& pose, const cv::Rect2f& person, cv::Size image) {
    if (!(pose.presence >= kPosePresenceThreshold) || pose.visibleCount() < 6) return std::nullopt;
    const auto& l = pose.landmarks;
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    bool head = false, feet = false;
    for (int i = 0; i < kPoseBodyLandmarks; ++i) {
        if (!l[size_t(i)]) continue;
        const cv::Point2f p = *l[size_t(i)];
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
        head = head || i <= 10;
        feet = feet || i >= 27;
    }
    // A pair with a missing end measures 0 and so drops out of the maxima below.
    auto width = [&](int a, int b) {
        return l[size_t(a)] && l[size_t(b)] ? float(cv::norm(*l[size_t(a)] - *l[size_t(b)])) : 0.0f;
    };
    // Bodies seen from the side have narrow shoulders: the torso's length
    // measures them too.
    const float torso = 0.5f * std::max(width(11, 23), width(12, 24));
    // The share of the landmarks' extent gives u a usable size when neither a shoulder pair, a hip
    // pair nor one side of the torso was seen.
    const float u =
        std::max({width(11, 12), width(23, 24), torso, 0.2f * std::max(x1 - x0, y1 - y0)});
    // Clothes, hair and what a person holds reach past the joints by no
    // measure the landmarks give; the sides only ever grow.
    const float left = std::min(person.x, x0 - 0.25f * u);
    const float right = std::max(person.x + person.width, x1 + 0.25f * u);
    // For example, with u 100, a topmost landmark at y 130 puts the top at 70, and a lowest one at
    // 480 puts the bottom at 510. For a person box from y 100 to 500 both lie within the 15 %
    // limit, 40 to 560, applied next.
    const float top = head ? y0 - 0.6f * u : person.y;
    const float bottom = feet ? y1 + 0.3f * u : person.y + person.height;
    const cv::Rect2f body(left, top, right - left, bottom - top);
    const cv::Rect2f box = body & grown(person, 0.15f, 0.15f) &
                           cv::Rect2f(0, 0, float(image.width), float(image.height));
    // The top can end up below the bottom when the head is found beneath the person box and no
    // foot is seen; callers then keep the detector's box.
    if (!(box.width > 0 && box.height > 0)) return std::nullopt;
    return box;
}

// Only the element count is checked, so extra dimensions of size 1 are accepted. The values are
// read as one continuous run in row order: index 300 is row 1, column 44.
void readSilhouette(Pose& pose, const cv::Mat& logits) {
    if (logits.type() != CV_32F || logits.total() != size_t(kPoseInput) * kPoseInput)
        throw Error("pose landmarks: unexpected silhouette shape");
    cv::Mat1f m(kPoseInput, kPoseInput);
    const float* v = logits.ptr<float>();
    for (size_t i = 0; i < m.total(); ++i)
        m(int(i / kPoseInput), int(i % kPoseInput)) = sigmoid(v[i]);
    // Assigning a cv::Mat shares its pixels, so copies of this pose refer to the same silhouette;
    // m is allocated anew on each call, which keeps different people apart.
    pose.silhouette = m;
}

Pose poseOf(Network& net, const cv::Mat3b& rgb, const Detection& d) {
    const float W = float(rgb.cols), H = float(rgb.rows);
    const cv::Rect2f person(d.box.x * W, d.box.y * H, d.box.width * W, d.box.height * H);
    const cv::Rect2f region = poseRegion(person);
    const cv::Mat3b crop = regionCrop(rgb, region, kPoseInput);
    // Bytes become floats in 0...1 and the channels keep their RGB order. The empty size means no
    // further resizing, so the crop must already have the input's size.
    const cv::Mat blob =
        cv::dnn::blobFromImage(crop, 1.0 / 255, cv::Size(), cv::Scalar(), false, false);
    // The order of the names fixes the meaning of o: landmarks, then presence, then silhouette.
    auto o = net.forward(blob, {"Identity", "Identity_1", "Identity_2"});
    Pose pose = decodePose(o[0], o[1], region);
    readSilhouette(pose, o[2]);
    pose.region = region;
    return pose;
}

std::vector<PersonPose> detectPoses(Network& net, const cv::Mat3b& rgb,
                                    const std::vector<Detection>& detections) {
    std::vector<PersonPose> out;
    for (const Detection& d : detections) {  // sorted by score
        if (d.cocoClass != 0) continue;
        PersonPose p{d, {}};
        // The limit counts people rather than detections, so other classes use up no passes. From
        // the seventh person on, the pose stays at its default.
        if (out.size() < size_t(kMaximumPosePasses)) p.pose = poseOf(net, rgb, d);
        out.push_back(std::move(p));
    }
    return out;
}

std::vector<Body> bodiesOf(const std::vector<PersonPose>& poses, cv::Size image) {
    const float W = float(image.width), H = float(image.height);
    std::vector<Body> bodies;
    // Gives one body per person in the same order. The score is always the detector's; only the
    // box changes, going to pixels for the fit and back to unit coordinates.
    for (const PersonPose& p : poses) {
        const Detection& d = p.person;
        Body body{d.score, d.box};
        const cv::Rect2f person(d.box.x * W, d.box.y * H, d.box.width * W, d.box.height * H);
        if (auto tight = tightenedBox(p.pose, person, image))
            body.box = cv::Rect2f(tight->x / W, tight->y / H, tight->width / W, tight->height / H);
        bodies.push_back(body);
    }
    return bodies;
}

std::vector<Body> detectBodies(Network& net, const cv::Mat3b& rgb,
                               const std::vector<Detection>& detections) {
    return bodiesOf(detectPoses(net, rgb, detections), rgb.size());
}

}  // namespace qv::vision
