/*
 * Computes the playback's geometry purely from time: Reveal places the whole row and its floor,
 * and hands each photo a Lift that turns its own age into a pose, print effects and a trail. The
 * stages of a lift are overlapping eased windows whose end values match the next stage's start, so
 * changing one time or offset usually means changing its partner in pose(), crossing() or path().
 */
#include "main/shell/stage/Reveal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/geometry/Numeric.h"

namespace qv {

namespace {

// The print lets go as the figure lands.
constexpr double kRelease = Lift::landed;

// The trail's descent starts this much before the subject's; the literal as tuned.
constexpr double kTrailDescent = 2.0799999999999996;
constexpr double kSlot = Reveal::slot, kSettle = Reveal::settleLength;
constexpr double pi = std::numbers::pi;

double released(double age) {
    // Stays 1 up to the landing at 2.68 seconds and reaches 0 at 2.84.
    return 1 - smoothstep((age - kRelease) / 0.16);
}

// The window of `length` seconds from `start`, at `age`.
double window(double age, double start, double length) {
    return smoothstep((age - start) / length);
}

geo::Rect bounds(const QPainterPath& path) {
    const QRectF r = path.boundingRect();
    return {{r.x(), r.y()}, {r.width(), r.height()}};
}

// The album card's place on the stage: cut-outs and tiles are in card coordinates.
constexpr double kCardX = 56, kCardY = 105;

geo::Rect onStage(const geo::Rect& r) {
    return r.offsetBy(kCardX, kCardY);
}

}  // namespace

double smoothstep(double u) {
    const double v = geo::clampSafe(u, 0.0, 1.0);
    return v * v * (3 - 2 * v);
}

double Reveal::settle() const {
    return smoothstep((time - kSlot * double(count)) / kSettle);
}

double Reveal::x(const Photo& photo) const {
    const auto found = std::find(order.begin(), order.end(), photo.index);
    const double i = double(found == order.end() ? photo.index : found - order.begin());
    const double s = settle();
    // With three photos the centres start at 892.68, 1013 and 1133.32 and settle at 652, 840 and
    // 1028.
    return 1013 - 173 * s + (0.36 * s + 0.64) * 188 * (i - (double(count) - 1) / 2);
}

double Reveal::floor() const {
    double bounce = 0;
    if (time < kSlot * double(count)) {
        // The sine is 0 at both ends of its window, so the dip starts and ends without a jump.
        bounce = 2 * std::sin(pi * smoothstep((std::fmod(time, kSlot) - kRelease) / 0.2));
    }
    return 527 - 106 * settle() + bounce;
}

Lift Reveal::lift(const Photo& photo) const {
    return Lift{.photo = photo,
                .age = time - kSlot * double(photo.index),
                .landing = {x(photo), floor()},
                .targetHeight = (0.64 + 0.36 * settle()) * photo.height(),
                .onShelf = false};
}

Pose Reveal::pose(const Photo& photo) const {
    return lift(photo).pose();
}

double Lift::bend() const {
    return smoothstep((age - 0.36) / 0.18) * released(age);
}

double Lift::blur() const {
    return smoothstep((age - 0.48) / 0.4) * released(age);
}

double Lift::heroHeight() const {
    return photo.height();
}

double Lift::liftedHeight() const {
    return std::min(0.93 * heroHeight(), 164.0);
}

geo::Point Lift::hover() const {
    return {1000, 174 + 0.465 * heroHeight()};
}

geo::Point Lift::crossing(double e) const {
    const geo::Rect r = onStage(bounds(photo.cutout));
    // This is the base of the figure where the peel in pose() ends: 68 to the right and 32 up (12
    // + 12 + 8), plus half the carried height.
    const geo::Point a{r.midX() + 68, r.midY() - 32 + liftedHeight() / 2}, b = hover();
    return {a.x + (b.x - a.x) * e, a.y + (b.y - a.y) * e - 56 * std::sin(pi * e)};
}

Pose Lift::pose() const {
    const double a = age, h = heroHeight(), H = targetHeight;
    Pose pose;
    if (onShelf) {
        const geo::Rect cb = bounds(photo.cutout), tile = photo.tile;
        const double xs = cb.midX() - tile.midX() + landing.x;
        const double ys = cb.midY() - tile.midY() + landing.y - 145;
        const double s1 = window(a, 0, 0.64), s2 = window(a, 0.43, 0.65);
        const double s3 = window(a, 0.65, 0.46), n = std::sin(pi * s3);
        const double y0 = ys - 26 * s1;
        pose.x = xs + (landing.x - xs) * s1;
        // pose.y is the figure's centre, so it ends half a height above the floor line; the 21
        // point hop fades out by then.
        pose.y = y0 + ((landing.y - H / 2) - y0) * s3 - 21 * n;
        pose.height = cb.height() + (H - cb.height()) * s2;
        pose.yaw = 0.3 * n + photo.yaw() * s3;
        pose.pitch = 0.105 * s3;
        pose.roll = -0.04 * n;
        pose.opacity = window(a, 0.45, 0.29);
        return pose;
    }
    const geo::Rect r = onStage(bounds(photo.cutout));
    const double lifted = liftedHeight();
    const double t1 = window(a, 0.7, 1.5), t2 = window(a, 2.26, 0.42);
    if (a < 1.12) {
        const double a1 = window(a, 0.18, 0.3), a2 = window(a, 0.48, 0.12);
        const double j = window(a, 0.6, 0.52);
        pose.height = r.height() + (lifted - r.height()) * j;
        pose.x = r.midX() + 68 * j;
        pose.y = r.midY() - 12 * (a1 + a2) - 8 * j;
    } else {
        // At 1.12 seconds e is 0 and the peel's j has reached 1, so height and position carry on
        // from the branch above.
        const double e = window(a, 1.12, 0.86);
        const double f = lifted + (0.93 * h - lifted) * e;
        pose.height = f + (H - f) * t2;
        if (a < 2.26) {
            const geo::Point p = crossing(e);
            pose.x = p.x;
            // crossing() gives the base point, and half the height turns it into the centre.
            pose.y = p.y - pose.height / 2;
        } else {
            const double l = hover().y, w = (2 - t2) * t2;
            // Sideways travel eases out while the fall below goes with the square: at t2 = 0.5 the
            // figure is 75% of the way across but 25% of the way down.
            pose.x = 1000 + (landing.x - 1000) * w + 36 * std::sin(pi * t2);
            pose.y = l + (landing.y - l) * t2 * t2 - pose.height / 2;
        }
    }
    const double g = photo.kind == Keepsake::gundam ? -0.11 : 0;
    pose.yaw = 0.5 * std::sin(pi * t1) + photo.yaw() * t1;
    pose.pitch = g + (0.105 - g) * t1;
    // The lean builds up during the descent and is gone 0.1 seconds after the landing.
    pose.roll = -0.05 * t2 * (1 - window(a, kRelease, 0.1));
    pose.opacity = window(a, 0.65, 0.32);
    return pose;
}

QPainterPath Lift::path() const {
    const geo::Rect r = onStage(bounds(photo.cutout));
    const double j = window(age, 0.6, 0.52), e = window(age, 1.12, 0.86);
    const geo::Point s0{r.midX(), r.maxY() - 24}, c0 = crossing(0), c1 = crossing(0.01);
    const double dx = c0.x - s0.x, dy = c0.y - s0.y;
    // The bend that makes the rise meet the arc along its direction; an arc leaving straight up
    // (a cut-out right below the hover point) gets none.
    const double m = (c1.y - c0.y) / (c1.x - c0.x), bend = dy - m * dx;
    const double k = std::isfinite(bend) ? bend : 0;

    QPainterPath path(QPointF(s0.x, s0.y));
    for (int i = 1; i <= 16; ++i) {
        // Scaling by j draws only the stretch covered so far, always with 16 lines.
        const double b = double(i) / 16 * j;
        path.lineTo(s0.x + dx * b, s0.y + dy * b + k * b * (1 - b));
    }
    if (e > 0) {
        for (int i = 1; i <= 48; ++i) {
            const geo::Point p = crossing(double(i) / 48 * e);
            path.lineTo(p.x, p.y);
        }
    }
    // The trail starts down at 2.08 seconds, 0.18 before the figure does at 2.26, and both arrive
    // at 2.68.
    const double d = (age - kTrailDescent) / 0.6;
    if (d > 0) {
        const double g = smoothstep(std::min(d, 1.0)), l = hover().y;
        for (int i = 1; i <= 32; ++i) {
            const double u = double(i) / 32 * g;
            // The same curve as the descent in pose(), without the half height because the trail
            // follows the base; change both together.
            path.lineTo(36 * std::sin(pi * u) + 1000 + (2 - u) * u * (landing.x - 1000),
                        l + (landing.y - l) * u * u);
        }
    }
    return path;
}

}  // namespace qv
