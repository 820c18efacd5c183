/*
 * Paints the ground textures and backdrops pixel by pixel or from many small shapes, as RGB
 * floats. Each painter starts its own generator from the seed and draws everything from it in
 * sequence, so the same seed and size repeat the picture, while adding, removing or moving one
 * random draw changes all that follows. The grounds use noise that joins at opposite edges because
 * they are repeated; the backdrops are shown once and use plain noise.
 */
#include "tools/demo-photos/Textures.h"

#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "tools/demo-photos/Canvas.h"

namespace qv::demo {
namespace {

// The weight isn't clamped: outside 0...1 it would run past the two colours, so callers keep it
// within.
cv::Vec3f mix(cv::Vec3f a, cv::Vec3f b, float t) {
    return a * (1 - t) + b * t;
}

cv::Vec3f rgb(int r, int g, int b) {
    return cv::Vec3f(r / 255.f, g / 255.f, b / 255.f);
}

// Draws a filled ellipse whose colour darkens towards its lower edge, so pebbles and leaves
// read as lit from above.
void shadedEllipse(cv::Mat& canvas, cv::Point2f centre, cv::Size2f axes, float angle,
                   cv::Vec3f colour, float shade) {
    // The rectangle wants full widths while axes holds half-widths, hence the doubling.
    cv::ellipse(canvas, cv::RotatedRect(centre, cv::Size2f(axes.width * 2, axes.height * 2), angle),
                cv::Scalar(colour[0] * shade, colour[1] * shade, colour[2] * shade), -1,
                cv::LINE_AA);
    // A smaller ellipse in the full colour, moved up. Unrotated, it leaves a dark rim of 0.07 of
    // the half-height above and 0.43 below. The shift ignores the angle, so the light comes from
    // above however the shape is turned.
    cv::ellipse(canvas,
                cv::RotatedRect(centre - cv::Point2f(0, axes.height * 0.18f),
                                cv::Size2f(axes.width * 1.5f, axes.height * 1.5f), angle),
                cv::Scalar(colour[0], colour[1], colour[2]), -1, cv::LINE_AA);
}

// Wraps a point so that shapes crossing one edge also appear at the opposite one.
template <class Draw>
void wrapped(int size, cv::Point2f p, float reach, Draw draw) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const cv::Point2f q = p + cv::Point2f(float(dx * size), float(dy * size));
            // Skips copies that can't touch the canvas. With size 100, a shape at x = 98 with
            // reach 5 is drawn again at -2, but not at 198. The reach must be at least the shape's
            // longest half-axis, or needed copies go missing.
            if (q.x + reach < 0 || q.y + reach < 0 || q.x - reach > size || q.y - reach > size)
                continue;
            draw(q);
        }
}

cv::Mat tileableNoise(int size, int cells, int octaves, cv::RNG& rng) {
    // Noise made on a larger canvas and cross-faded at the seams.
    const int pad = size / 4;
    // The cells are spread over the padded canvas: at size 2048 it is 2560 wide, so 9 cells leave
    // about 7.2 across the texture.
    cv::Mat big = fractalNoise(cv::Size(size + pad, size + pad), cells, octaves, rng);
    cv::Mat out(size, size, CV_32F);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            auto at = [&](int xx, int yy) { return big.at<float>(yy, xx); };
            // The weight is 0 at the left and top edges and reaches 1 after the pad. Column 0 is
            // therefore taken from column `size` of the large canvas, the natural neighbour of the
            // last column, and the join doesn't show when the texture repeats.
            const float fx = x < pad ? float(x) / pad : 1.f, fy = y < pad ? float(y) / pad : 1.f;
            const float a = at(x, y), b = x < pad ? at(x + size, y) : a;
            // The lookups beyond `size` exist only within the pad; elsewhere a stands in and has
            // no effect on the result.
            const float c = y < pad ? at(x, y + size) : a,
                        d = (x < pad && y < pad) ? at(x + size, y + size) : a;
            const float top = b * (1 - fx) + a * fx, bottom = d * (1 - fx) + c * fx;
            out.at<float>(y, x) = bottom * (1 - fy) + top * fy;
        }
    return out;
}

}  // namespace

cv::Mat gravelWithMoss(int size, unsigned seed) {
    cv::RNG rng(seed);
    cv::Mat canvas(size, size, CV_32FC3, cv::Scalar(0.36, 0.34, 0.30));
    const std::vector<cv::Vec3f> stones{rgb(168, 160, 146), rgb(140, 134, 124), rgb(190, 183, 168),
                                        rgb(120, 114, 104), rgb(158, 146, 128), rgb(176, 172, 164)};
    // One stone for every 90 pixels: 46,603 at size 2048, with half-widths of about 8 to 19
    // pixels, so they overlap and leave little of the base colour showing.
    const int count = size * size / 90;
    for (int i = 0; i < count; ++i) {
        const cv::Point2f p(rng.uniform(0.f, float(size)), rng.uniform(0.f, float(size)));
        const float r = rng.uniform(size / 260.f, size / 110.f);
        const cv::Size2f axes(r, r * rng.uniform(0.6f, 0.95f));
        const float angle = rng.uniform(0.f, 180.f);
        cv::Vec3f colour = stones[std::size_t(rng.uniform(0, int(stones.size())))];
        colour *= rng.uniform(0.85f, 1.12f);
        const float shade = rng.uniform(0.55f, 0.7f);
        // All random values are drawn before this call, so the copies at opposite edges are the
        // same stone. The reach is r because the other axis is shorter.
        wrapped(size, p, r,
                [&](cv::Point2f q) { shadedEllipse(canvas, q, axes, angle, colour, shade); });
    }
    // The blur grows with the size. Below 768 the sigma is under 0.3 and the canvas stays as it
    // is.
    canvas = blurred(canvas, size / 2048.0 * 0.8);

    // Moss where the noise is high, in cushions of fine grain.
    cv::Mat patches = tileableNoise(size, 9, 5, rng);
    cv::Mat grain = tileableNoise(size, 160, 2, rng);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The grain moves the moss limit by up to 0.125 either way, which frays the edges of
            // the patches.
            const float n = patches.at<float>(y, x) + 0.25f * (grain.at<float>(y, x) - 0.5f);
            // Moss starts at 0.6 and is full at 0.72. A patch value of 0.62 with grain 0.7 gives n
            // = 0.67 and t of about 0.58.
            const float t = std::clamp((n - 0.6f) / 0.12f, 0.f, 1.f);
            if (t <= 0) continue;
            const float g = grain.at<float>(y, x);
            const cv::Vec3f moss = mix(rgb(70, 92, 38), rgb(128, 146, 62), g);
            auto& px = canvas.at<cv::Vec3f>(y, x);
            // The grain also sets the opacity, between 75 and 100 percent of t, so darker moss
            // lets more of the stones through.
            px = mix(px, moss, t * (0.75f + 0.25f * g));
        }
    return canvas;
}

cv::Mat stonePaving(int size, unsigned seed) {
    cv::RNG rng(seed);
    // Raked gravel: fine light grain in long furrows.
    cv::Mat grain = tileableNoise(size, 420, 2, rng);
    cv::Mat canvas(size, size, CV_32FC3);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Exactly 40 waves fit the height, so the furrows continue across the top and bottom
            // edges; at 2048 they are about 51 pixels apart.
            const float furrow = 0.5f + 0.5f * std::sin(float(y) / size * 2 * float(CV_PI) * 40);
            // Stays between 0.6 and 0.91, so the gravel never reaches white.
            const float v = 0.6f + 0.26f * grain.at<float>(y, x) + 0.05f * furrow;
            canvas.at<cv::Vec3f>(y, x) = cv::Vec3f(v * 0.97f, v * 0.94f, v * 0.88f);
        }
    // A path of granite slabs across the middle third, running towards the viewer.
    const int left = size / 3, right = 2 * size / 3;
    cv::Mat speckle = tileableNoise(size, 300, 2, rng);
    int y = 0;
    while (y < size) {
        // Each pass lays one row of two slabs; the last row is cut at the canvas edge by the loop
        // limit below.
        const int h = int(rng.uniform(size / 9.f, size / 6.f));
        // The joint keeps a twelfth of the size from both sides of the path: at 1200 the path runs
        // from 400 to 800 and the joint falls between 500 and 700.
        const int split = int(rng.uniform(float(left) + size / 12.f, float(right) - size / 12.f));
        for (int part = 0; part < 2; ++part) {
            const int x0 = part == 0 ? left : split, x1 = part == 0 ? split : right;
            const float tone = rng.uniform(0.56f, 0.68f);
            const cv::Vec3f base(tone, tone * 0.98f, tone * 0.95f);
            for (int yy = y; yy < std::min(size, y + h); ++yy)
                for (int xx = x0; xx < x1; ++xx) {
                    // Measured from each slab's own edges, in fixed pixels. Two slabs side by side
                    // each add 4, making a joint of 8, while rows are parted by the 4 at the top
                    // of the lower one.
                    const bool grout = yy - y < 4 || xx - x0 < 4 || x1 - xx < 4;
                    const float s = speckle.at<float>(yy, xx);
                    // A middling speckle of 0.5 leaves the slab's tone as it is; the extremes
                    // change it by 12 percent.
                    canvas.at<cv::Vec3f>(yy, xx) =
                        grout ? cv::Vec3f(0.30f, 0.29f, 0.27f) : base * (0.88f + 0.24f * s);
                }
        }
        y += h;
    }
    return blurred(canvas, size / 2048.0 * 0.7);
}

cv::Mat oakTable(int size, unsigned seed) {
    cv::RNG rng(seed);
    cv::Mat canvas(size, size, CV_32FC3);
    cv::Mat fibre = tileableNoise(size, 6, 5, rng);
    cv::Mat pores = tileableNoise(size, 400, 2, rng);
    const int boards = 6;
    std::vector<float> tones, offsets;
    for (int b = 0; b < boards; ++b) {
        tones.push_back(rng.uniform(0.88f, 1.1f));
        offsets.push_back(rng.uniform(0.f, 100.f));
    }
    for (int y = 0; y < size; ++y) {
        // At size 1200 each board is 200 rows high, so row 450 belongs to board 2. As y stays
        // below size, the index can't pass the last board.
        const int b = y * boards / size;
        // The remainder grows by 6 per row, so being under 18 picks the first three rows of each
        // board.
        const bool seam = (y * boards) % size < boards * 3;
        for (int x = 0; x < size; ++x) {
            // Grain lines along x, bent by low-frequency noise.
            const float n = fibre.at<float>(y, x);
            // About 51 waves cross the whole height. Each board's own offset breaks the lines at
            // the seams, and the noise shifts them by up to about four and a half waves, which
            // gives the bends.
            const float ring =
                0.5f + 0.5f * std::sin((float(y) / size * 160 + offsets[b] + n * 14) * 2.f);
            const float v = tones[b] * (0.9f + 0.07f * ring + 0.06f * pores.at<float>(y, x));
            // v works twice, as the blend between dark and light wood and as brightness. It lies
            // between about 0.79 and 1.13, so the blend weight stays within 0.09...0.43.
            cv::Vec3f wood = mix(rgb(150, 100, 58), rgb(196, 148, 96), v - 0.7f) * v;
            if (seam) wood *= 0.55f;
            canvas.at<cv::Vec3f>(y, x) = wood;
        }
    }
    return blurred(canvas, size / 2048.0 * 0.6);
}

cv::Mat gardenBackdrop(cv::Size size, unsigned seed) {
    cv::RNG rng(seed);
    cv::Mat canvas(size, CV_32FC3);
    // Pale morning sky at the top, fading into the foliage.
    for (int y = 0; y < size.height; ++y) {
        const float t = float(y) / size.height;
        // Goes from (0.78, 0.84, 0.88) in the top row to nearly (0.48, 0.59, 0.48) at the bottom.
        canvas.row(y).setTo(cv::Scalar(0.78 - 0.3 * t, 0.84 - 0.25 * t, 0.88 - 0.4 * t));
    }
    const std::vector<cv::Vec3f> leaves{rgb(46, 74, 34),  rgb(62, 96, 40),   rgb(88, 120, 52),
                                        rgb(36, 58, 30),  rgb(110, 138, 64), rgb(74, 88, 44),
                                        rgb(140, 60, 52), rgb(52, 82, 58)};
    // Clumps: shrubs low, trees higher; each clump is many leaf blobs, lighter on top.
    for (int c = 0; c < 160; ++c) {
        const float cx = rng.uniform(0.f, float(size.width));
        const float cy = rng.uniform(size.height * 0.12f, size.height * 1.05f);
        const float spread = rng.uniform(size.width / 30.f, size.width / 10.f);
        cv::Vec3f colour = leaves[std::size_t(rng.uniform(0, int(leaves.size())))];
        // Only the reddish entry has a red value above 0.5. One in four of its picks is kept and
        // the rest turn green, so about 5 of the 160 clumps are red on average.
        if (colour[0] > 0.5f && rng.uniform(0, 4) != 0) colour = leaves[1];  // few maples
        for (int i = 0; i < 90; ++i) {
            const float dx = float(rng.gaussian(spread)), dy = float(rng.gaussian(spread * 0.55));
            const float r = rng.uniform(size.width / 260.f, size.width / 90.f);
            // y grows downwards, so leaves below the clump's centre are darker: 1.1 at the centre,
            // 0.6 one spread below, 1.35 half a spread above.
            const float light = std::clamp(1.1f - dy / (spread * 2.f), 0.6f, 1.35f);
            const cv::Vec3f leaf = colour * light * rng.uniform(0.85f, 1.1f);
            cv::circle(canvas, cv::Point2f(cx + dx, cy + dy), int(r),
                       cv::Scalar(leaf[0], leaf[1], leaf[2]), -1, cv::LINE_AA);
        }
    }
    // A few sunlit flecks.
    for (int i = 0; i < 260; ++i) {
        // The flecks are drawn after the clumps so that they lie on top, and they leave the upper
        // fifth of the picture free.
        const cv::Point2f p(rng.uniform(0.f, float(size.width)),
                            rng.uniform(size.height * 0.2f, float(size.height)));
        const float r = rng.uniform(size.width / 400.f, size.width / 160.f);
        cv::circle(canvas, p, int(r), cv::Scalar(0.62, 0.72, 0.38), -1, cv::LINE_AA);
    }
    // Far out of focus: leaves melt into soft discs.
    return blurred(canvas, size.width / 500.0);
}

cv::Mat eveningBackdrop(cv::Size size, unsigned seed) {
    cv::RNG rng(seed);
    cv::Mat canvas(size, CV_32FC3);
    cv::Mat clouds = fractalNoise(size, 4, 6, rng);
    const int horizon = int(size.height * 0.78);
    for (int y = 0; y < size.height; ++y) {
        // Is 0 at the top and 1 from the horizon down. With a height of 1000 the horizon is row
        // 780, and the two sky blends meet in the same colour at row 468, so no edge shows.
        const float t = std::clamp(float(y) / horizon, 0.f, 1.f);
        // Deep blue overhead to a warm peach glow at the horizon.
        const cv::Vec3f sky = t < 0.6f
                                  ? mix(rgb(64, 98, 156), rgb(150, 162, 196), t / 0.6f)
                                  : mix(rgb(150, 162, 196), rgb(246, 178, 128), (t - 0.6f) / 0.4f);
        for (int x = 0; x < size.width; ++x) {
            const float n = clouds.at<float>(y, x);
            // Clouds start at noise 0.52, are full at 0.70 and thin to half strength at the
            // horizon. Noise 0.61 at t = 0.5 gives 0.375.
            const float cloud = std::clamp((n - 0.52f) / 0.18f, 0.f, 1.f) * (1 - t * 0.5f);
            const cv::Vec3f lit = mix(rgb(250, 214, 190), rgb(196, 150, 160), t);
            canvas.at<cv::Vec3f>(y, x) = mix(sky, lit, cloud * 0.7f);
        }
    }
    // Hills, then a tree line with an uneven top, both dark against the glow.
    cv::Mat ridge = fractalNoise(cv::Size(size.width, 1), 5, 5, rng);
    // One row of noise serves as a height for each column: 5 cells make broad hills, 60 make the
    // small bumps of the crowns.
    cv::Mat crowns = fractalNoise(cv::Size(size.width, 1), 60, 4, rng);
    for (int x = 0; x < size.width; ++x) {
        // For a height of 1000 the hill's edge lies between rows 610 and 730, and the tree line
        // between 670 and 760.
        const int hill = int(horizon - size.height * (0.05 + 0.12 * ridge.at<float>(0, x)));
        const int trees = int(horizon - size.height * (0.02 + 0.09 * crowns.at<float>(0, x)));
        for (int y = std::max(0, hill); y < size.height; ++y) {
            cv::Vec3f c = rgb(88, 92, 120);
            if (y >= trees) c = rgb(34, 44, 42) * (0.9f + 0.2f * float(y - trees) / size.height);
            canvas.at<cv::Vec3f>(y, x) = c;
        }
    }
    return canvas;
}

cv::Mat roomBackdrop(cv::Size size, unsigned seed) {
    cv::RNG rng(seed);
    cv::Mat canvas(size, CV_32FC3);
    cv::Mat plaster = fractalNoise(size, 30, 4, rng);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            // Window light falling in from the upper left.
            const float dx = float(x) / size.width - 0.2f, dy = float(y) / size.height - 0.25f;
            // Brightest, at 0.96, a fifth of the way across and a quarter down, falling to about
            // 0.62 in the opposite corner. With the plaster's factor of at most 1.02 the wall
            // stays below 1.
            const float light = 0.62f + 0.34f * std::exp(-(dx * dx * 5 + dy * dy * 7));
            const float n = 0.97f + 0.05f * plaster.at<float>(y, x);
            canvas.at<cv::Vec3f>(y, x) = rgb(236, 226, 208) * light * n;
        }
    // A shelf on the right with books and a potted plant, far out of focus.
    const int shelfY = int(size.height * 0.74);
    cv::rectangle(
        canvas, cv::Rect(int(size.width * 0.56), shelfY, int(size.width * 0.26), size.height / 60),
        cv::Scalar(0.42, 0.30, 0.20), -1);
    float x = size.width * 0.585f;
    const std::vector<cv::Vec3f> spines{rgb(120, 40, 36), rgb(40, 70, 110), rgb(200, 170, 90),
                                        rgb(60, 90, 60), rgb(170, 160, 150)};
    // The last book may start just short of 74 percent of the width and is at most a sixtieth
    // wide, so the row still ends on the shelf, which reaches 82 percent.
    while (x < size.width * 0.74f) {
        const float w = rng.uniform(size.width / 120.f, size.width / 60.f);
        const float h = rng.uniform(size.height * 0.11f, size.height * 0.16f);
        const cv::Vec3f c = spines[std::size_t(rng.uniform(0, int(spines.size())))];
        // The top is set one book height above the shelf, so books of different heights stand on
        // the same line.
        cv::rectangle(canvas, cv::Rect(int(x), int(shelfY - h), int(w), int(h)),
                      cv::Scalar(c[0], c[1], c[2]), -1);
        x += w + 2;
    }
    // The radius is slightly less than the centre's height above the shelf, so the plant's disc
    // ends just over the board.
    cv::circle(canvas, cv::Point(int(size.width * 0.78), int(shelfY - size.height * 0.09)),
               size.height / 12, cv::Scalar(0.25, 0.42, 0.22), -1, cv::LINE_AA);
    // Skirting board at the bottom.
    cv::rectangle(canvas, cv::Rect(0, int(size.height * 0.93), size.width, size.height),
                  cv::Scalar(0.86, 0.84, 0.80), -1);
    return canvas;
}

}  // namespace qv::demo
