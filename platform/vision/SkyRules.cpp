// The rules of the open scene: the sky in its day, evening, overcast and
// night light, water and the water bodies under a flat horizon, and the
// ridge lines of hills and mountains. They measure photos only: a cut-out on
// transparency shows a thing, not a view.
#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <opencv2/imgproc.hpp>

#include "platform/vision/Labels.h"
#include "platform/vision/SceneRules.h"

namespace qv::vision {

using rules::ramp;

namespace {

constexpr double kBand = 0.4;  // the top share of the frame the sky is measured in

int bandRows(int H) {
    return std::max(1, int(std::ceil(kBand * H)));
}

SkyKind skyKindOf(const cv::Vec3b& rgb, const cv::Vec3b& hsv) {
    const int h = hsv[0], sat = hsv[1], v = hsv[2];
    if (v < 50) return rgb[2] >= rgb[0] ? SkyKind::night : SkyKind::none;  // not a warm dark
    if (h >= 90 && h <= 130 && sat >= 30) return SkyKind::day;  // blue, from noon to dusk
    if ((sat < 26 && v >= 150) || (sat < 45 && v >= 200)) return SkyKind::cloud;  // white, grey
    if ((h <= 25 || h >= 135) && sat >= 25 && v >= 90) return SkyKind::dusk;  // glow, pink, lilac
    return SkyKind::none;
}

// Keeps the components of `mask` that reach the top edge and hold at most
// half the bottom row: a backdrop all around a subject is no sky, unless it
// is a blue one with clouds or with the fade of a real sky, whose blue
// deepens towards the top (a kite seen from below).
cv::Mat1b topRegions(const cv::Mat1b& mask, const cv::Mat1b& kind, const cv::Mat3b& hsv) {
    const int H = mask.rows, W = mask.cols;
    cv::Mat1i cc;
    const int n = cv::connectedComponents(mask, cc, 8, CV_32S);
    const size_t N = size_t(std::max(n, 1));
    std::vector<int> top(N, 0), bottom(N, 0), area(N, 0), blue(N, 0), cloud(N, 0);
    std::vector<double> high(N, 0), highN(N, 0), low(N, 0), lowN(N, 0);
    for (int x = 0; x < W; ++x) {
        top[size_t(cc(0, x))] = 1;
        ++bottom[size_t(cc(H - 1, x))];
    }
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const size_t id = size_t(cc(y, x));
            ++area[id];
            blue[id] += kind(y, x) == uint8_t(SkyKind::day);
            cloud[id] += kind(y, x) == uint8_t(SkyKind::cloud);
            if (10 * y < H) high[id] += hsv(y, x)[2], highN[id] += 1;
            if (10 * y >= 9 * H) low[id] += hsv(y, x)[2], lowN[id] += 1;
        }
    std::vector<uint8_t> keep(N, 0);
    for (size_t id = 1; id < N; ++id) {
        const bool fades = highN[id] > 0 && lowN[id] > 0 &&
                           std::abs(low[id] / lowN[id] - high[id] / highN[id]) >= 30;
        const bool clouded = 30 * cloud[id] >= area[id];
        keep[id] = top[id] &&
                   (2 * bottom[id] <= W || (10 * blue[id] >= 3 * area[id] && (clouded || fades)));
    }
    cv::Mat1b kept(H, W, uint8_t(0));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) kept(y, x) = keep[size_t(cc(y, x))] ? 255 : 0;
    return kept;
}

// The mean RGB of the pixels of `mask`, or nothing.
std::optional<cv::Vec3d> meanColour(const cv::Mat3b& rgb, const cv::Mat1b& mask) {
    if (cv::countNonZero(mask) == 0) return std::nullopt;
    const cv::Scalar m = cv::mean(rgb, mask);
    return cv::Vec3d(m[0], m[1], m[2]);
}

}  // namespace

namespace rules {

cv::Mat1b skyLayer(const SceneImage& s) {
    const int H = s.rgb.rows, W = s.rgb.cols;
    cv::Mat1b kind(H, W, uint8_t(0));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (s.counted(y, x) && s.gradient(y, x) <= 40.0f) {
                const SkyKind k = skyKindOf(s.rgb(y, x), s.hsv(y, x));
                // An evening sky is smoother than the warm things it may
                // be mistaken for (petals, fur, wood).
                if (k != SkyKind::dusk || s.gradient(y, x) <= 20.0f) kind(y, x) = uint8_t(k);
            }
    // A day sky fades into cloud and glow, so those join one region; the
    // night sky is a region of its own, which must not run into dark ground.
    const cv::Mat1b lit = topRegions(
        (kind != uint8_t(SkyKind::none)) & (kind != uint8_t(SkyKind::night)), kind, s.hsv);
    const cv::Mat1b dark = topRegions(kind == uint8_t(SkyKind::night), kind, s.hsv);
    kind.setTo(0, ~(lit | dark));
    return kind;
}

}  // namespace rules

SkyReading readSky(const SceneImage& s) {
    SkyReading r;
    if (!s.opaque) return r;
    const int H = s.rgb.rows, W = s.rgb.cols, band = bandRows(H);
    std::array<double, 5> kinds{};  // pixels of each SkyKind in the band
    for (int y = 0; y < band; ++y)
        for (int x = 0; x < W; ++x) kinds[s.sky(y, x)] += 1;
    const double day = kinds[size_t(SkyKind::day)], cloud = kinds[size_t(SkyKind::cloud)],
                 dusk = kinds[size_t(SkyKind::dusk)], night = kinds[size_t(SkyKind::night)],
                 counted = double(band) * W;
    auto topShare = [&](std::initializer_list<SkyKind> kinds) {
        int n = 0;
        for (int x = 0; x < W; ++x)
            for (SkyKind k : kinds) n += s.sky(0, x) == uint8_t(k);
        return double(n) / W;
    };
    const bool blue = day >= 0.1 * counted;
    // Grey alone is as often a wall, a ceiling or a backdrop as an overcast
    // sky: it counts when it spans the top edge and outshines the ground.
    const cv::Mat1b sky = s.sky > 0, ground = ~sky;
    const cv::Mat1b grey = s.sky == uint8_t(SkyKind::cloud);
    double greyV = 0, groundV = 0, groundEdges = 0;
    if (cv::countNonZero(grey) > 0) greyV = cv::mean(s.hsv, grey)[2];
    if (cv::countNonZero(ground) > 0) {
        groundV = cv::mean(s.hsv, ground)[2];
        groundEdges = cv::mean(s.gradient, ground)[0];
    }
    // A sky leaves land under it: most columns turn to ground above 70 % of
    // the height (a white page or wall fills the frame instead), and land has
    // texture (a plain floor or table under a white wall has little).
    // And the ground is not more of the same white (a page between its
    // lines of text).
    int grounded = 0, under = 0, pale = 0;
    for (int x = 0; x < W; ++x) {
        int y = 0;
        while (y < H && s.sky(y, x)) ++y;
        grounded += y < 0.7 * H;
        for (int k = y; k < std::min(H, y + 10); ++k, ++under)
            pale += s.hsv(k, x)[1] < 26 && s.hsv(k, x)[2] >= 150;
    }
    const bool overcast = topShare({SkyKind::cloud, SkyKind::day}) >= 0.9 &&
                          greyV - groundV >= 60 && greyV >= 180 && grounded >= 0.8 * W &&
                          2 * pale <= under && groundEdges >= 15;
    // Evening colours are as often a warm wall: they count beside blue or
    // across the whole top edge.
    const bool evening =
        topShare({SkyKind::dusk, SkyKind::day, SkyKind::cloud}) >= 0.9 && dusk >= 0.15 * counted;
    // A blurred warm background behind a subject runs down beside it to the bottom of the frame;
    // an evening sky ends at the land or the sea under it.
    const int low = std::max(1, H / 5);
    int lowDusk = 0;
    for (int y = H - low; y < H; ++y)
        for (int x = 0; x < W; ++x) lowDusk += s.sky(y, x) == uint8_t(SkyKind::dusk);
    const bool backdrop = lowDusk > 0.05 * low * W;
    // A night sky spans the top, is blue-black rather than brown, and has
    // lights under it; a dark backdrop indoors has none of the three.
    bool nightSky = false;
    if (night > 0 && topShare({SkyKind::night}) >= 0.8) {
        const cv::Mat1b nightMask = s.sky == uint8_t(SkyKind::night);
        const cv::Scalar m = cv::mean(s.rgb, nightMask);
        int lights = 0;
        for (int y = band / 2; y < H; ++y)
            for (int x = 0; x < W; ++x) lights += !nightMask(y, x) && s.hsv(y, x)[2] >= 200;
        nightSky = m[2] - m[0] >= 3 && lights >= 0.003 * H * W;
    }
    r.day = day / counted;
    r.cloud = blue || overcast ? cloud / counted : 0;
    r.dusk = (blue || evening) && !backdrop ? dusk / counted : 0;
    r.night = nightSky ? night / counted : 0;
    return r;
}

float skyConfidence(const SkyReading& sky) {
    return ramp(sky.total(), 0.05, 0.45);
}

float sunsetConfidence(const SkyReading& sky) {
    return ramp(sky.dusk, 0.15, 0.45);
}

float nightSkyConfidence(const SkyReading& sky) {
    return ramp(sky.night, 0.3, 0.7);
}

namespace {

// Water pixels below the top third: blue to teal, or a smooth reflection of
// the sky's own colour, and never part of the sky regions.
cv::Mat1b waterPixels(const SceneImage& s) {
    const int H = s.rgb.rows, W = s.rgb.cols;
    cv::Mat1b water(H, W, uint8_t(0));
    if (!s.opaque) return water;
    const SkyReading reading = readSky(s);
    std::optional<cv::Vec3d> skyColour;
    if (reading.total() >= 0.1) skyColour = meanColour(s.rgb, s.sky > 0);
    const int from = H / 3;
    for (int y = from; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            if (s.sky(y, x)) continue;
            const cv::Vec3b p = s.hsv(y, x);
            bool wet = p[0] >= 85 && p[0] <= 130 && p[1] >= 40 && p[2] >= 50;
            if (!wet && skyColour && s.gradient(y, x) <= 60.0f) {
                const cv::Vec3b c = s.rgb(y, x);
                const double d = std::abs(c[0] - (*skyColour)[0]) +
                                 std::abs(c[1] - (*skyColour)[1]) +
                                 std::abs(c[2] - (*skyColour)[2]);
                wet = d <= 60;
            }
            water(y, x) = wet ? 255 : 0;
        }
    // Water lies under something else, the sky or a shore: a blue wash from
    // the top edge down is one sky or backdrop.
    for (int x = 0; x < W; ++x) {
        bool under = false;
        for (int y = 0; y < H; ++y) {
            if (y >= from && !under) water(y, x) = 0;
            const cv::Vec3b p = s.hsv(y, x);
            const bool blue = p[0] >= 85 && p[0] <= 130 && p[1] >= 30;
            under = under || s.sky(y, x) || (!blue && !water(y, x));
        }
    }
    // Water lies in wide sheets: rows where it holds less than half the
    // width are blue things, not water.
    for (int y = from; y < H; ++y)
        if (2 * cv::countNonZero(water.row(y)) < W) water.row(y).setTo(0);
    return water;
}

}  // namespace

float waterConfidence(const SceneImage& s) {
    const int H = s.rgb.rows, W = s.rgb.cols;
    if (!s.opaque || H < 4) return 0.0f;
    const cv::Mat1b water = waterPixels(s).rowRange(H / 2, H);
    const double share = double(cv::countNonZero(water)) / (double(H - H / 2) * W);
    return ramp(share, 0.15, 0.6);
}

WaterBody waterBodyConfidence(const SceneImage& s, float water) {
    WaterBody out;
    const int H = s.rgb.rows, W = s.rgb.cols;
    if (!s.opaque || water < 0.1f || H < 16) return out;
    // The horizon: the level line of the middle of the frame that the most
    // columns share (a level edge in a band three rows high; waves and
    // ripples make edges of every direction).
    cv::Mat1b grey, edges;
    cv::cvtColor(s.rgb, grey, cv::COLOR_RGB2GRAY);
    cv::GaussianBlur(grey, grey, cv::Size(3, 3), 0);
    cv::Canny(grey, edges, 30, 90);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (std::abs(s.gradientY(y, x)) < 2 * std::abs(s.gradientX(y, x))) edges(y, x) = 0;
    double best = 0;
    int row = -1;
    for (int y = std::max(1, int(0.15 * H)); y < std::min(H - 1, int(0.85 * H)); ++y) {
        int across = 0;
        for (int x = 0; x < W; ++x) across += edges(y - 1, x) || edges(y, x) || edges(y + 1, x);
        if (across > best) best = across, row = y;
    }
    if (row < 0) return out;
    const cv::Mat1b wet = waterPixels(s);
    auto share = [&](const cv::Mat1b& m, int y0, int y1) {
        y0 = std::clamp(y0, 0, H), y1 = std::clamp(y1, 0, H);
        return y1 > y0 ? double(cv::countNonZero(m.rowRange(y0, y1))) / (double(y1 - y0) * W) : 0;
    };
    const double below = share(wet, row + 2, row + 10);
    const double above = share(s.sky > 0, row - 6, row - 1);
    const float confidence = std::min({water, ramp(best / W, 0.4, 0.8), ramp(below, 0.3, 0.7)});
    // Sky right over the line: open sea; a shore between: a lake.
    const float open = ramp(above, 0.4, 0.8);
    out.ocean = confidence * open;
    out.lake = confidence * (1 - open);
    return out;
}

Landform landformConfidence(const SceneImage& s, float building) {
    Landform out;
    const int H = s.rgb.rows, W = s.rgb.cols;
    if (!s.opaque || H < 16 || W < 16) return out;
    const SkyReading reading = readSky(s);
    if (reading.total() < 0.15) return out;
    // The ridge: per column, the sky's depth from the top edge.
    std::vector<int> depth, column;
    for (int x = 0; x < W; ++x) {
        int y = 0;
        while (y < H && s.sky(y, x)) ++y;
        if (y == 0 || y >= H - 2) continue;  // no sky here, or no land under it
        depth.push_back(y);
        column.push_back(x);
    }
    if (depth.size() < 0.8 * W) return out;
    const size_t n = depth.size();
    // A ridge runs in slopes; tree tops and crowds make it rough, roofs and
    // poles make steps, and a sea or a plain keeps it level.
    double rough = 0, steps = 0, slopes = 0;
    for (size_t i = 0; i < n; ++i) {
        const size_t a = i < 4 ? 0 : i - 4, b = std::min(n, i + 5);
        std::vector<int> window(depth.begin() + long(a), depth.begin() + long(b));
        std::nth_element(window.begin(), window.begin() + long(window.size() / 2), window.end());
        rough += std::abs(depth[i] - window[window.size() / 2]) / double(H);
        if (i > 0 && std::abs(depth[i] - depth[i - 1]) > 0.05 * H) steps += 1;
        if (i + 8 < n) {
            const double slope = std::abs(depth[i + 8] - depth[i]) / 8.0;
            slopes += slope > 0.08 && slope < 1.5;
        }
    }
    rough /= double(n), steps /= double(n), slopes /= double(n);
    // The land right under the ridge is natural: its edges keep to no axis
    // (house fronts and roofs do).
    int strong = 0, alongAxes = 0;
    for (size_t i = 0; i < n; ++i)
        for (int y = depth[i] + 2; y < std::min(H, depth[i] + 12); ++y) {
            const int x = column[i];
            if (s.gradient(y, x) < 60.0f) continue;
            ++strong;
            alongAxes += rules::alongAxes(s.gradientX(y, x), s.gradientY(y, x));
        }
    const double made = strong > 0 ? double(alongAxes) / strong : 0;
    std::vector<int> order = depth;
    std::sort(order.begin(), order.end());
    const double rise =
        double(order[size_t(0.95 * double(n - 1))] - order[size_t(0.05 * double(n - 1))]) / H;
    // Building fronts in the frame make their roofs the skyline.
    const float ridge = (1 - ramp(rough, 0.004, 0.012)) * (1 - ramp(steps, 0.02, 0.08)) *
                        ramp(slopes, 0.4, 0.7) * (1 - ramp(made, 0.3, 0.45)) *
                        (1 - ramp(building, 0.3, 0.45));
    const float high = ramp(rise, 0.12, 0.25);
    out.mountain = ridge * high;
    out.hill = ridge * ramp(rise, 0.02, 0.06) * (1 - high);
    return out;
}

}  // namespace qv::vision
