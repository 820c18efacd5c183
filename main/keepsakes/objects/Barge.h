#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "main/core/SubjectPixels.h"
#include "platform/scene/Node.h"

namespace qv {

// A crane barge fitted to a wide, low cut-out: the hull's length and colour and where the
// silhouette puts the crane's base, boom joints and jib end. Lengths are in units of the
// cut-out's width; x is measured from the middle of the hull, y is the height above the hull
// row plus 0.09.
struct Barge {
    double length = 0;              // hull length
    double craneX = 0;              // the crane base
    double elbowX = 0, elbowY = 0;  // end of the lower boom
    double topX = 0, topY = 0;      // end of the upper boom
    double jibX = 0, jibY = 0;      // end of the lattice jib, where the hoist line hangs
    std::int64_t hullColor = 0;     // 0xRRGGBB median colour of the hull row
    std::int64_t craneColor = 0;    // of a row of the superstructure

    // The barge of a cut-out wider than high and at least 40 high whose silhouette shows a long
    // hull low down, a boom overhanging its end and a thin jib above; nothing otherwise (the
    // test for the barge form).
    static std::optional<Barge> fit(const SubjectPixels& pixels);

    // Hull, deck, cabin, fender tyres and rails along both sides, and the crane: a node "barge".
    std::shared_ptr<scene::Node> make() const;
};

}  // namespace qv
