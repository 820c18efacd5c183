// The vegetation rules: leafy texture and where it lies in the frame, and
// the blooms set among it. These are the labels that keep plants out of the
// cut-out keepsakes, so a made green thing (a circuit board, a green wall)
// must stay below them.
#include <algorithm>
#include <cmath>
#include <complex>
#include <opencv2/imgproc.hpp>

#include "platform/vision/Labels.h"
#include "platform/vision/SceneRules.h"

namespace qv::vision {

using rules::ramp;

namespace {

bool isGreen(const cv::Vec3b& hsv) {
    return hsv[0] >= 35 && hsv[0] <= 90 && hsv[1] >= 40 && hsv[2] >= 25;
}

// A bloom colour: saturated and bright, any hue but green, and not the dull
// orange of fur, wood and clay.
bool isBloom(const cv::Vec3b& hsv) {
    const int h = hsv[0], sat = hsv[1], v = hsv[2];
    if (sat < 90 || v < 90 || (h >= 28 && h <= 92)) return false;
    return !(h >= 5 && h <= 22 && v < 210);
}

double share(const cv::Mat1b& of, const cv::Mat1b& in, cv::Range rows) {
    const int n = cv::countNonZero(in.rowRange(rows));
    return n > 0 ? double(cv::countNonZero(of.rowRange(rows) & in.rowRange(rows))) / n : 0;
}

// How made the foliage's edges look: leaves turn every way, a circuit board
// or a striped wall keeps to one direction or to the image axes.
// The edges counted are those among the foliage: on and next to it.
float madeness(const SceneImage& s) {
    cv::Mat1b among;
    cv::dilate(s.foliage, among, cv::Mat1b(5, 5, uint8_t(1)));
    std::complex<double> twice = 0;
    double axes = 0, weight = 0;
    for (int y = 0; y < s.rgb.rows; ++y)
        for (int x = 0; x < s.rgb.cols; ++x) {
            const float m = s.gradient(y, x);
            if (!among(y, x) || !s.inner(y, x) || m < 60.0f) continue;
            const double a = std::atan2(s.gradientY(y, x), s.gradientX(y, x));
            twice += double(m) * std::polar(1.0, 2 * a);
            axes += m * std::cos(4 * a);
            weight += m;
        }
    if (weight <= 0) return 0;
    return std::max(ramp(axes / weight, 0.15, 0.4), ramp(std::abs(twice) / weight, 0.5, 0.8));
}

// The share of the counted pixels in blooms: components of bloom colour, of
// a flower's size, with foliage or green around them.
double bloomShare(const SceneImage& s, int counted) {
    const int H = s.rgb.rows, W = s.rgb.cols;
    cv::Mat1b bloom(H, W, uint8_t(0)), green(H, W, uint8_t(0));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            if (!s.counted(y, x)) continue;
            bloom(y, x) = isBloom(s.hsv(y, x)) ? 255 : 0;
            green(y, x) = isGreen(s.hsv(y, x)) ? 255 : 0;
        }
    cv::Mat1i cc, stats;
    cv::Mat1d centroids;
    const int n = cv::connectedComponentsWithStats(bloom, cc, stats, centroids, 8, CV_32S);
    const cv::Mat1b ring = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(9, 9));
    double blooms = 0;
    for (int i = 1; i < n; ++i) {
        const int area = stats(i, cv::CC_STAT_AREA);
        if (area < 0.001 * counted || area > 0.5 * counted) continue;
        const cv::Rect box =
            cv::Rect(stats(i, cv::CC_STAT_LEFT) - 5, stats(i, cv::CC_STAT_TOP) - 5,
                     stats(i, cv::CC_STAT_WIDTH) + 10, stats(i, cv::CC_STAT_HEIGHT) + 10) &
            cv::Rect(0, 0, W, H);
        const cv::Mat1b self = cc(box) == i;
        cv::Mat1b around;
        cv::dilate(self, around, ring);
        around &= ~self & s.counted(box);
        const int aroundN = cv::countNonZero(around);
        if (aroundN == 0) continue;
        const double leafy =
            double(cv::countNonZero(around & (green(box) | s.foliage(box)))) / aroundN;
        if (leafy >= 0.3) blooms += area;
    }
    return counted > 0 ? blooms / counted : 0;
}

// A cut-out tree: its crown (the top 70 % of its rows) leafy, its foot (the
// bottom 15 %) a narrow trunk.
float cutoutTree(const SceneImage& s) {
    const int H = s.rgb.rows;
    std::vector<int> width(static_cast<size_t>(H));
    int top = -1, bottom = -1, widest = 0;
    for (int y = 0; y < H; ++y) {
        width[size_t(y)] = cv::countNonZero(s.counted.row(y));
        if (width[size_t(y)] > 0) {
            if (top < 0) top = y;
            bottom = y;
            widest = std::max(widest, width[size_t(y)]);
        }
    }
    if (top < 0 || bottom - top < 10) return 0;
    const int rows = bottom - top + 1;
    const int crownEnd = top + int(0.7 * rows),
              footStart = bottom + 1 - std::max(1, int(0.15 * rows));
    double foot = 0;
    for (int y = footStart; y <= bottom; ++y) foot += width[size_t(y)];
    foot /= double(bottom + 1 - footStart) * widest;
    const double crown = share(s.foliage, s.counted, cv::Range(top, crownEnd));
    return ramp(crown, 0.15, 0.4) * (1 - ramp(foot, 0.25, 0.5));
}

}  // namespace

namespace rules {

cv::Mat1b foliageLayer(const SceneImage& s) {
    const int H = s.rgb.rows, W = s.rgb.cols;
    cv::Mat1b edges = s.gradient > 60.0f, nearEdge;
    cv::dilate(edges, nearEdge, cv::Mat1b(3, 3, uint8_t(1)));
    cv::Mat1b leafy(H, W, uint8_t(0));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            leafy(y, x) = s.inner(y, x) && nearEdge(y, x) && isGreen(s.hsv(y, x)) ? 255 : 0;
    return leafy;
}

}  // namespace rules

Vegetation vegetationConfidence(const SceneImage& s) {
    Vegetation out;
    const int H = s.rgb.rows;
    const int counted = cv::countNonZero(s.counted);
    if (counted == 0 || H < 8) return out;
    int green = 0;  // counted like the foliage: inside the opaque region
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < s.rgb.cols; ++x) green += s.inner(y, x) && isGreen(s.hsv(y, x));
    const int foliage = cv::countNonZero(s.foliage);
    // On a cut-out, leaves are edges all through; a flat green fill (a
    // drawing, a painted toy) has them only along its outline. (A photo's
    // blurred background is flat green too, and still leaves.)
    const float dense = green > 0 ? ramp(double(foliage) / green, 0.45, 0.7) : 0.0f;
    const float natural = (1 - madeness(s)) * (s.opaque ? 1.0f : dense);
    const double leafy = double(foliage) / counted;
    out.vegetation = natural * ramp(leafy, 0.05, 0.3);

    const double flowers = bloomShare(s, counted);
    out.flower = ramp(flowers, 0.005, 0.04) * ramp(double(green) / counted, 0.05, 0.15) * natural;

    if (!s.opaque) {
        out.tree = natural * cutoutTree(s);
        return out;
    }
    const double upper = share(s.foliage, s.counted, cv::Range(0, H / 2));
    const double lower = share(s.foliage, s.counted, cv::Range(H - H * 2 / 5, H));
    out.grass = natural * ramp(lower, 0.3, 0.7);
    out.forest = natural * std::min(ramp(leafy, 0.35, 0.65), ramp(upper, 0.3, 0.6));
    // Foliage in the top half is a tree's crown when some sky shows: without
    // any, it is as often a lawn or a hedge seen from above.
    const float open = ramp(readSky(s).total(), 0.01, 0.05);
    out.tree = natural * ramp(upper, 0.08, 0.35) * std::max(open, out.forest);
    return out;
}

}  // namespace qv::vision
