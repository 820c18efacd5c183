// The made-structure rule: buildings show straight edges along the image
// axes, long lines, and those lines repeated (storeys, window columns). Fur,
// foliage and a cut-out's own straight outline show at most one of these.
#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "platform/vision/Labels.h"
#include "platform/vision/SceneRules.h"

namespace qv::vision {

using rules::ramp;

namespace rules {

AxisLines axisLines(const SceneImage& s, double minLengthShare) {
    AxisLines out;
    const int H = s.rgb.rows, W = s.rgb.cols;
    if (H < 3 || W < 3) return out;
    cv::Mat1b grey, edges;
    cv::cvtColor(s.rgb, grey, cv::COLOR_RGB2GRAY);
    cv::GaussianBlur(grey, grey, cv::Size(3, 3), 0);
    cv::Canny(grey, edges, 30, 90);
    edges &= s.inner;
    std::vector<cv::Vec4i> lines;
    cv::HoughLinesP(edges, lines, 1, CV_PI / 180, 20, minLengthShare * std::min(W, H), 3);
    for (const cv::Vec4i& l : lines) {
        const double angle = std::abs(std::atan2(l[3] - l[1], l[2] - l[0])) * 180.0 / CV_PI;
        if (std::abs(angle - 90.0) <= 8.0)
            out.vertical.push_back(l);
        else if (angle <= 8.0 || angle >= 172.0)
            out.horizontal.push_back(l);
    }
    return out;
}

}  // namespace rules

namespace {

// How many separate positions (more than 4 pixels apart) the lines take.
int distinctPositions(std::vector<double> at) {
    std::sort(at.begin(), at.end());
    int n = 0;
    double last = -1e9;
    for (double v : at) {
        if (v - last > 4) ++n;
        last = v;
    }
    return n;
}

}  // namespace

float buildingConfidence(const SceneImage& s) {
    const int H = s.rgb.rows, W = s.rgb.cols;
    // Made structures put most strong edges along the image axes (natural
    // scenes spread them over all directions: about 22 % within 10 degrees).
    int strong = 0, alongAxes = 0, counted = 0;
    for (int y = 1; y < H - 1; ++y) {
        for (int x = 1; x < W - 1; ++x) {
            if (!s.inner(y, x)) continue;
            ++counted;
            if (s.gradient(y, x) < 60.0f) continue;
            ++strong;
            alongAxes += rules::alongAxes(s.gradientX(y, x), s.gradientY(y, x));
        }
    }
    if (counted == 0 || strong < 0.02 * counted) return 0.0f;
    const double axisShare = double(alongAxes) / strong;

    // ...long straight edges, vertical or horizontal, in frame heights and
    // widths...
    const rules::AxisLines lines = rules::axisLines(s, 0.1);
    double frames = 0;
    for (const cv::Vec4i& l : lines.vertical) frames += std::abs(l[3] - l[1]) / double(H);
    for (const cv::Vec4i& l : lines.horizontal) frames += std::abs(l[2] - l[0]) / double(W);
    // ...repeated: several separate columns and several separate rows, which
    // may be shorter (the pillars of one storey, a pagoda's or a terrace's)...
    const rules::AxisLines shorter = rules::axisLines(s, 0.07);
    std::vector<double> columns, rows;
    for (const cv::Vec4i& l : shorter.vertical) columns.push_back((l[0] + l[2]) / 2.0);
    for (const cv::Vec4i& l : shorter.horizontal) rows.push_back((l[1] + l[3]) / 2.0);
    const int repeats = std::min(distinctPositions(columns), distinctPositions(rows));
    // ...and not leaves: where foliage covers the frame, its edges and the
    // trunks and stems among it are what lines there are.
    const double leafy = double(cv::countNonZero(s.foliage)) / counted;
    return float(std::cbrt(double(ramp(axisShare, 0.30, 0.50)) * ramp(frames, 1.5, 4.5) *
                           ramp(repeats, 0, 3))) *
           (1 - ramp(leafy, 0.1, 0.3));
}

}  // namespace qv::vision
