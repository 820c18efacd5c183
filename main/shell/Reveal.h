#pragma once

#include <cstdint>
#include <vector>

#include "main/collection/Photo.h"
#include "platform/geometry/Point.h"

namespace qv {

// u clamped to 0 ... 1 (NaN counting as 0), eased in and out: u·u·(3 − 2u).
double smoothstep(double u);

// One moment of a playback: the seconds since it began (-1 before any), the number of photos
// and their card indices in shelf order.
struct Reveal {
    double time = 0;
    std::int64_t count = 3;
    std::vector<std::int64_t> order;

    // The horizontal centre of the photo's keepsake in design points: around 1013, 120.32
    // apart while photos are revealed, settling over 1.32 seconds after the last one (3.1
    // seconds each) around 840, 188 apart. A photo whose index is not in `order` stands at its
    // index.
    double x(const Photo& photo) const;
};

// One photo being lifted off the album card.
struct Lift {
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
};

}  // namespace qv
