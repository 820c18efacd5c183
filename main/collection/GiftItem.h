#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "main/keepsakes/dioramas/measured/MeasuredObject.h"
#include "main/core/SubjectPixels.h"
#include "main/core/TurnedProfile.h"
#include "main/keepsakes/charms/SceneCharm.h"
#include "platform/geometry/Point.h"
#include "platform/json/Coding.h"

namespace qv {

// The built-in keepsakes of the demonstration album, stored as their raw value 0, 1 or 2.
enum class Keepsake { lantern, pagoda, gundam };

inline constexpr std::array<json::RawCase<Keepsake, std::int64_t>, 3> keepsakes{{
    {Keepsake::lantern, 0},
    {Keepsake::pagoda, 1},
    {Keepsake::gundam, 2},
}};
constexpr const auto& jsonRawValues(std::type_identity<Keepsake>) {
    return keepsakes;
}

// "Garden lantern", "Kyoto pagoda", "Gundam".
std::string_view title(Keepsake keepsake);
// The outline of the subject in the keepsake's demo photo, in path order, in the space of the
// keepsake's crop rectangle (units of three thumbnail pixels, y down).
std::vector<geo::Point> outline(Keepsake keepsake);

// What a gift carries: a built-in keepsake, a cut-out grid, a turned profile, a scene charm or a
// measured fit. Stored as {"<case>": {"_0": payload}} in gift files and analysis records.
class GiftItem {
public:
    enum class Case { prepared, subject, profile, charm, fitted };
    using Value = std::variant<Keepsake, SubjectPixels, TurnedProfile, SceneCharm, MeasuredObject>;
    static constexpr std::array<std::string_view, 5> caseNames{"prepared", "subject", "profile",
                                                               "charm", "fitted"};

    explicit GiftItem(Value value) : value_(std::move(value)) {}

    Case kind() const { return static_cast<Case>(value_.index()); }
    const Value& value() const { return value_; }
    template <class T>
    const T* get() const {
        return std::get_if<T>(&value_);
    }

    // "Garden lantern", "Collectible postcard", "Personal miniature", the charm's or the
    // measured object's own title.
    std::string title() const;
    // The test an item passes before it is written: a grid's valid shape, a profile's or a
    // measured object's validity; built-in keepsakes and charms always pass (a charm's decoder
    // already bounds every field).
    bool passesWriteTest() const;

    void encode(json::Writer& out) const;
    static GiftItem decode(const json::Reader& in);

    friend bool operator==(const GiftItem&, const GiftItem&) = default;

private:
    Value value_;
};

}  // namespace qv
