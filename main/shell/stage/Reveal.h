#pragma once

#include <QPainterPath>
#include <cstdint>
#include <vector>

#include "main/collection/Photo.h"
#include "platform/geometry/Point.h"

namespace qv {

struct Lift;

// u clamped to 0 ... 1 (NaN counting as 0), eased in and out: u·u·(3 − 2u).
double smoothstep(double u);

// Where a keepsake figure stands and how it turns, in design points (y down); figures are one unit
// high, so `height` is their uniform scale. Opacity 0 hides the figure.
struct Pose {
    double x = 0;
    double y = 0;
    double height = 0;
    double yaw = 0;
    double pitch = 0;
    double roll = 0;
    double opacity = 0;

    friend bool operator==(const Pose&, const Pose&) = default;
};

// One moment of a playback: the seconds since it began (-1 before any), the number of photos
// and their card indices in shelf order.
struct Reveal {
    // Photo i is lifted during [3.1 i, 3.1 i + 3.1); the stage then settles for 1.32 seconds.
    static constexpr double slot = 3.1, settleLength = 1.32;

    double time = 0;
    std::int64_t count = 3;
    std::vector<std::int64_t> order;

    // The horizontal centre of the photo's keepsake in design points: around 1013, 120.32
    // apart while photos are revealed, settling over 1.32 seconds after the last one (3.1
    // seconds each) around 840, 188 apart. A photo whose index is not in `order` stands at its
    // index.
    double x(const Photo& photo) const;

    // The shelf's floor line y: 527 rising to 421 over the settle, dipping by up to 2 points
    // as each photo's figure lands (0.2 seconds from 2.68 into its slot) until the last slot.
    double floor() const;
    // The settle's progress, 0 ... 1 over 1.32 seconds after the last slot.
    double settle() const;
    // The lift of `photo` at this moment, landing on its place on the floor line.
    Lift lift(const Photo& photo) const;
    // Its figure's pose.
    Pose pose(const Photo& photo) const;
};

// One photo being lifted off the album card.
struct Lift {
    // The age from which a figure stands on its place; the literal is the double the timeline
    // was tuned with.
    static constexpr double landed = 2.6799999999999997;

    Photo photo;
    // Seconds since this photo's turn began.
    double age = 0;
    // Where its keepsake lands, and its height on the shelf.
    geo::Point landing;
    double targetHeight = 0;
    bool onShelf = false;

    // How strongly the print is bent (from 0.36 to 0.54 seconds) and blurred (from 0.48 to
    // 0.88 seconds), 0 ... 1; both let go again from 2.68 to 2.84 seconds.
    double bend() const;
    double blur() const;

    // The figure's height at rest, while carried (at most 164), and the point it hovers at
    // above the shelf, (1000, 174 + 0.465 h).
    double heroHeight() const;
    double liftedHeight() const;
    geo::Point hover() const;

    // The figure's pose at this age: peeling off the card, crossing and landing; or, for a
    // drop on the shelf, growing out of its print.
    Pose pose() const;
    // The base point of the subject at progress e of its arc from the card to the hover point.
    geo::Point crossing(double e) const;
    // The dotted trail behind the subject: up to 16 lines off the card, 48 along the arc and 32
    // down to the landing, which it reaches at 2.68 seconds.
    QPainterPath path() const;
};

}  // namespace qv
