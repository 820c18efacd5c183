#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "main/core/SubjectPixels.h"
#include "platform/geometry/Vector.h"
#include "platform/scene/Node.h"

// Cast-metal statues: a reddish bronze figure with one arm raised becomes a seated figure with a
// hand raised (and flower offerings when the photo shows them at its foot); a green or blue
// patinated figure with a dark band at the head becomes a standing armoured figure.
namespace qv::StatueSculpture {

// Whether a cut-out shows a cast-metal statue, and the measurements its model is built from.
// The analysis calls it as its statue test.
struct Casting {
    double raisedHand = 0;  // +1 or −1: the raised side of a bronze figure; 0: patinated
    double head = 0;        // head scale, 0.82…1.16
    double width = 0;       // cut-out width / height
    geo::Vec3f metal;       // R, G, B on 0…255, its largest channel 128…200
    // Colours (0…255) of the bright, saturated pixels of the lower cut-out, in scan order; empty
    // when there are too few.
    std::vector<geo::Vec3f> flowers;

    // Reads the width, height and bytes only; the form is ignored. Nothing when the cut-out is
    // not a statue.
    static std::optional<Casting> fit(const SubjectPixels& pixels);

    friend bool operator==(const Casting&, const Casting&) = default;
};

// The statue on its round pedestal, named "statue"; nothing when the casting fails. Built from
// the grid alone: the photo's texture plays no part.
std::shared_ptr<scene::Node> make(const SubjectPixels& pixels);

}  // namespace qv::StatueSculpture
