#pragma once

#include <optional>
#include <variant>

#include "platform/geometry/Point.h"
#include "platform/geometry/Rect.h"
#include "platform/json/Coding.h"

namespace qv {

// How the subject of a photo is chosen. Points and rects are unit coordinates of the photo as
// displayed, origin top left; values outside 0...1 are allowed here and clipped by the lifting.
class SubjectChoice {
public:
    enum class Case { automatic, subject, crop, frame };

    // Lift the most prominent subject, refusing one cut off by the photo's edges.
    struct Automatic {
        friend bool operator==(const Automatic&, const Automatic&) = default;
    };
    // Lift the subject nearest to this point.
    struct Subject {
        geo::Point point;
        friend bool operator==(const Subject&, const Subject&) = default;
    };
    // Lift the subject found inside this part of the photo.
    struct Crop {
        geo::Rect rect;
        friend bool operator==(const Crop&, const Crop&) = default;
    };
    // Lift nothing: the photo stays a framed photo.
    struct Frame {
        friend bool operator==(const Frame&, const Frame&) = default;
    };

    using Value = std::variant<Automatic, Subject, Crop, Frame>;

    SubjectChoice() = default;  // automatic
    explicit SubjectChoice(Value value) : value_(value) {}

    static SubjectChoice automatic() { return SubjectChoice(Automatic{}); }
    static SubjectChoice subject(geo::Point point) { return SubjectChoice(Subject{point}); }
    static SubjectChoice crop(geo::Rect rect) { return SubjectChoice(Crop{rect}); }
    static SubjectChoice frame() { return SubjectChoice(Frame{}); }

    Case kind() const { return static_cast<Case>(value_.index()); }
    const Value& value() const { return value_; }
    // The payloads, present only for their own case.
    std::optional<geo::Point> point() const;
    std::optional<geo::Rect> rect() const;

    // Same case and equal payload: points exactly, rects by rect equality (standardized), so a
    // NaN coordinate is never equal.
    friend bool operator==(const SubjectChoice&, const SubjectChoice&) = default;

    // {"automatic": {}}, {"subject": {"_0": [x, y]}}, {"crop": {"_0": [[x, y], [w, h]]}},
    // {"frame": {}}.
    void encode(json::Writer& out) const;
    static SubjectChoice decode(const json::Reader& in);

private:
    Value value_;
};

}  // namespace qv
