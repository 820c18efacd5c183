#pragma once

#include <memory>
#include <variant>

#include "main/keepsakes/dioramas/measured/MeasuredObject.h"
#include "main/core/SubjectPixels.h"
#include "main/keepsakes/charms/SceneCharm.h"
#include "platform/geometry/Rect.h"
#include "platform/graphics/Image.h"
#include "platform/scene/Node.h"

namespace qv {

// A decided keepsake: the built model, where it came from, and the part of the photo it stands
// for. It has no equality and is never stored as such; what is stored or given is made from its
// origin.
struct Sculpture {
    // What the keepsake was made from, with what is needed to store, give or rebuild it.
    class Origin {
    public:
        // A cut-out model: the subject grid and the texture the model was painted with.
        struct Cutout {
            SubjectPixels pixels;
            gfx::Image texture;
        };
        enum class Case { cutout, charm, fitted };
        using Value = std::variant<Cutout, SceneCharm, MeasuredObject>;

        explicit Origin(Value value) : value_(std::move(value)) {}

        Case kind() const { return static_cast<Case>(value_.index()); }
        const Value& value() const { return value_; }
        template <class T>
        const T* get() const {
            return std::get_if<T>(&value_);
        }

    private:
        Value value_;
    };

    std::shared_ptr<scene::Node> model;
    Origin origin;
    // Unit photo coordinates, origin at the top left, y down.
    geo::Rect bounds;
};

}  // namespace qv
