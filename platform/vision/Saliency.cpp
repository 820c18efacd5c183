/*
 * Brings a foreground confidence map and the detector's boxes into one form, a list of salient
 * objects with bottom-left unit rects. Boxes found on the map are first divided by its size;
 * detector boxes are already in unit coordinates.
 */
#include "platform/vision/Saliency.h"

#include "platform/vision/Instances.h"

namespace qv::vision {

// The new y is the box's lower edge: y 0.2 with height 0.3 gives 0.5.
geo::Rect toBottomLeft(const cv::Rect2f& r) {
    return {{double(r.x), 1.0 - double(r.y) - double(r.height)},
            {double(r.width), double(r.height)}};
}

std::vector<SalientObject> attentionObjects(const cv::Mat1f& confidence) {
    cv::Mat1i labels;
    std::vector<SalientObject> out;
    const float W = float(confidence.cols), H = float(confidence.rows);
    for (const Component& c : foregroundComponents(confidence, labels)) {
        const cv::Rect2f unit(c.box.x / W, c.box.y / H, c.box.width / W, c.box.height / H);
        out.push_back({toBottomLeft(unit), c.meanConfidence});
    }
    return out;
}

std::vector<SalientObject> objectnessObjects(const std::vector<Detection>& detections) {
    std::vector<SalientObject> out;
    for (const Detection& d : suppressOverlaps(detections, 0.5f, false))
        out.push_back({toBottomLeft(d.box), d.score});
    return out;
}

}  // namespace qv::vision
