#pragma once

#include <concepts>
#include <memory>
#include <string>

#include "platform/geometry/Rect.h"
#include "platform/scene/Node.h"

namespace qv {

// What every fitted-model record offers its callers (the measured-object wrapper, the gift
// miniatures). Records are plain values; they share this interface, not a base class.
//
//   title()   the display name of the fitted model;
//   bounds()  where in the photo it was measured, in the photo's unit square (top-left origin);
//   valid()   every range check of the record passes;
//   model()   a new scene tree of the diorama on every call; never fails (a family that tests
//             valid() first gives an empty, unnamed node for an invalid record).
template <class T>
concept PhotoGeometry = requires(const T& fit) {
    { fit.title() } -> std::same_as<std::string>;
    { fit.bounds() } -> std::same_as<geo::Rect>;
    { fit.valid() } -> std::same_as<bool>;
    { fit.model() } -> std::same_as<std::shared_ptr<scene::Node>>;
};

}  // namespace qv
