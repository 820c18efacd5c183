/*
 * Finds the connected regions of a foreground confidence map and divides a region where detector
 * boxes point to several objects in it. splitInstances() gets size-ordered components from
 * foregroundComponents(), lets objectsIn() pick the boxes that matter for each, and gives every
 * component pixel to the box with the smallest reach(). Undersized parts are then merged and the
 * rest numbered by area. A component's id is its index plus one, in the label image as well as in
 * the loops. Detections should arrive highest score first, because the earlier of two overlapping
 * boxes wins.
 */
#include "platform/vision/Instances.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <opencv2/imgproc.hpp>

namespace qv::vision {

namespace {

constexpr double kSpeckShare = 0.0005;  // components under this share of the mask are noise
constexpr double kMinBoxFill = 0.25;    // the component must fill this much of a box
constexpr double kMinShare = 0.10;      // a box must hold this much of the component...
constexpr double kMaxShare = 0.85;      // ...but not nearly all of it
constexpr float kSameObjectIou = 0.5f;
constexpr double kNestedShare = 0.8;  // a box mostly inside another names the same object

// A 320 x 320 mask gives ceil(51.2) = 52 pixels; the floor of 4 takes over for masks of 8000
// pixels or fewer.
int minimumArea(const cv::Mat& m) {
    return std::max(4, int(std::ceil(kSpeckShare * double(m.rows) * double(m.cols))));
}

// A detector box in mask pixels.
struct PixelBox {
    cv::Rect2d rect;
    float score;
};

// Normalised Chebyshev distance from a box centre: < 1 inside the box, equal
// for pixels at the same relative position in boxes of different sizes.
double reach(const PixelBox& b, double x, double y) {
    // Half sizes are kept to at least 0.5 so that a very thin box can't cause a division by zero.
    // For a 20 x 10 box centred on (20, 5), the point (25, 9) gives max(5/10, 4/5) = 0.8.
    const double hw = std::max(b.rect.width / 2, 0.5), hh = std::max(b.rect.height / 2, 0.5);
    const double cx = b.rect.x + b.rect.width / 2, cy = b.rect.y + b.rect.height / 2;
    return std::max(std::abs(x - cx) / hw, std::abs(y - cy) / hh);
}

// The boxes that name separate objects inside one component.
std::vector<PixelBox> objectsIn(const cv::Mat1i& labels, int id, const Component& c,
                                const std::vector<Detection>& detections) {
    std::vector<PixelBox> boxes;
    const cv::Rect2d frame(0, 0, labels.cols, labels.rows);
    for (const Detection& d : detections) {  // highest score first
        // Detector boxes are fractions of the frame; they are scaled to mask pixels and clipped to
        // the mask.
        const cv::Rect2d r = cv::Rect2d(d.box.x * labels.cols, d.box.y * labels.rows,
                                        d.box.width * labels.cols, d.box.height * labels.rows) &
                             frame;
        // Rounds outwards so that partly covered pixels count: 2.4 to 5.2 becomes columns 2 to 5.
        // Cutting to c.box loses nothing, as no pixel outside it has this id.
        const cv::Rect px = cv::Rect(int(std::floor(r.x)), int(std::floor(r.y)),
                                     int(std::ceil(r.x + r.width)) - int(std::floor(r.x)),
                                     int(std::ceil(r.y + r.height)) - int(std::floor(r.y))) &
                            c.box;
        if (px.area() <= 0 || r.area() <= 0) continue;
        int inside = 0;
        for (int y = px.y; y < px.y + px.height; ++y) {
            const int* row = labels[y];
            for (int x = px.x; x < px.x + px.width; ++x) inside += row[x] == id;
        }
        // The fill test uses the whole clipped box, not just its overlap with the component. For a
        // component of 1000 pixels, a 40 x 50 box needs at least 500 of them inside (a quarter of
        // 2000) and at most 850.
        if (inside < kMinBoxFill * r.area() || inside < kMinShare * c.area ||
            inside > kMaxShare * c.area)
            continue;
        bool same = false;
        for (const PixelBox& k : boxes) {
            // The nested test catches what IoU misses: a 10 x 10 box inside a 30 x 30 one has an
            // IoU of only 0.11, yet is wholly covered. Classes aren't compared, so overlapping
            // boxes of different classes also count as one object.
            const double inter = (k.rect & r).area();
            if (iou(cv::Rect2f(k.rect), cv::Rect2f(r)) > kSameObjectIou ||
                inter >= kNestedShare * std::min(k.rect.area(), r.area()))
                same = true;
        }
        if (!same) boxes.push_back({r, d.score});
    }
    return boxes;
}

}  // namespace

std::vector<Component> foregroundComponents(const cv::Mat1f& confidence, cv::Mat1i& labels) {
    const cv::Mat1b fg = confidence >= kForegroundThreshold;
    cv::Mat stats, centroids;
    cv::Mat1i raw;
    // n counts the background as label 0, so the loops over components start at 1.
    const int n = cv::connectedComponentsWithStats(fg, raw, stats, centroids, 8, CV_32S);
    const int minArea = minimumArea(confidence);
    std::vector<double> sums(size_t(std::max(n, 1)), 0.0);
    for (int y = 0; y < raw.rows; ++y) {
        const int* l = raw[y];
        const float* c = confidence[y];
        for (int x = 0; x < raw.cols; ++x)
            if (l[x]) sums[size_t(l[x])] += c[x];
    }
    std::vector<int> order;
    for (int i = 1; i < n; ++i)
        if (stats.at<int>(i, cv::CC_STAT_AREA) >= minArea) order.push_back(i);
    // Equal areas keep OpenCV's label order, which makes the numbering repeatable.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return stats.at<int>(a, cv::CC_STAT_AREA) > stats.at<int>(b, cv::CC_STAT_AREA);
    });
    // Entries left at 0 send background and dropped specks to 0. With raw areas 50, 3 and 200 and
    // a minimum of 4, labels 1, 2, 3 map to 2, 0, 1.
    std::vector<int> remap(size_t(std::max(n, 1)), 0);
    std::vector<Component> out;
    for (int i : order) {
        Component c;
        c.box = cv::Rect(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                         stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT));
        c.area = stats.at<int>(i, cv::CC_STAT_AREA);
        c.meanConfidence = float(sums[size_t(i)] / c.area);
        out.push_back(c);
        remap[size_t(i)] = int(out.size());
    }
    labels.create(raw.size());
    for (int y = 0; y < raw.rows; ++y) {
        const int* src = raw[y];
        int* dst = labels[y];
        for (int x = 0; x < raw.cols; ++x) dst[x] = remap[size_t(src[x])];
    }
    return out;
}

cv::Mat1b splitInstances(const cv::Mat1f& confidence, const std::vector<Detection>& detections) {
    cv::Mat1i comp;
    const std::vector<Component> components = foregroundComponents(confidence, comp);
    const int minArea = minimumArea(confidence);

    // Parts: (component id, box index) -> part id; each part becomes an instance.
    cv::Mat1i part(comp.size(), 0);
    // Part 0 means background and its area stays 0, so real part ids start at 1.
    std::vector<int> partArea(1, 0);  // index 0 unused
    for (size_t ci = 0; ci < components.size(); ++ci) {
        const int id = int(ci) + 1;
        const Component& c = components[ci];
        const std::vector<PixelBox> boxes = objectsIn(comp, id, c, detections);
        const int first = int(partArea.size());
        // A single box has no rival to divide the pixels with, so the component stays whole.
        const int count = boxes.size() >= 2 ? int(boxes.size()) : 1;
        partArea.resize(partArea.size() + size_t(count), 0);
        for (int y = c.box.y; y < c.box.y + c.box.height; ++y) {
            const int* l = comp[y];
            int* p = part[y];
            for (int x = c.box.x; x < c.box.x + c.box.width; ++x) {
                if (l[x] != id) continue;
                int best = 0;
                if (count > 1) {
                    // Measured from pixel centres. Pixels outside all the boxes still go to the
                    // one with the smallest reach, and a tie stays with the earlier box.
                    double bestReach = reach(boxes[0], x + 0.5, y + 0.5);
                    for (int b = 1; b < count; ++b) {
                        const double r = reach(boxes[size_t(b)], x + 0.5, y + 0.5);
                        if (r < bestReach) bestReach = r, best = b;
                    }
                }
                p[x] = first + best;
                ++partArea[size_t(first + best)];
            }
        }
        if (count > 1) {
            // A sliver a box barely reached joins the component's largest part.
            int largest = first;
            // The largest part is fixed before merging and never merged away itself. Areas 400, 30
            // and 200 with a minimum of 52 become 430, 0 and 200.
            for (int b = first; b < first + count; ++b)
                if (partArea[size_t(b)] > partArea[size_t(largest)]) largest = b;
            for (int b = first; b < first + count; ++b) {
                if (b == largest || partArea[size_t(b)] >= minArea) continue;
                // Scanning the component's box is enough, because part ids aren't shared between
                // components.
                for (int y = c.box.y; y < c.box.y + c.box.height; ++y) {
                    int* p = part[y];
                    for (int x = c.box.x; x < c.box.x + c.box.width; ++x)
                        if (p[x] == b) p[x] = largest;
                }
                partArea[size_t(largest)] += partArea[size_t(b)];
                partArea[size_t(b)] = 0;
            }
        }
    }

    std::vector<int> order;
    // Parts emptied by merging are skipped, so they leave no gaps in the final numbering.
    for (size_t i = 1; i < partArea.size(); ++i)
        if (partArea[i] > 0) order.push_back(int(i));
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return partArea[size_t(a)] > partArea[size_t(b)]; });
    std::vector<uint8_t> label(partArea.size(), 0);
    // Labels must fit in a byte: only the 255 largest parts get one, and any beyond that keep 0
    // and become background.
    for (size_t i = 0; i < order.size() && i < 255; ++i) label[size_t(order[i])] = uint8_t(i + 1);

    cv::Mat1b out(comp.size());
    for (int y = 0; y < out.rows; ++y) {
        const int* p = part[y];
        uint8_t* o = out[y];
        for (int x = 0; x < out.cols; ++x) o[x] = label[size_t(p[x])];
    }
    return out;
}

}  // namespace qv::vision
