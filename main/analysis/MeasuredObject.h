#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "main/fits/PhotoGeometry.h"
#include "main/fits/streetscape/StreetscapeFit.h"
#include "platform/geometry/Rect.h"
#include "platform/json/Coding.h"
#include "platform/scene/Node.h"

namespace qv {

// One measured fit of any fit family: the payload of a fitted keepsake wherever it is kept or
// given (analysis records, gift files). A family is one alternative of Record with its case name
// at the same position in caseNames, in the families' fixed order.
class MeasuredObject {
public:
    using Record = std::variant<StreetscapeFit>;
    static constexpr std::array<std::string_view, std::variant_size_v<Record>> caseNames{"street"};

    explicit MeasuredObject(Record record) : record_(std::move(record)) {}

    const Record& record() const { return record_; }
    // The case name.
    std::string_view caseName() const { return caseNames[record_.index()]; }

    std::string title() const;
    geo::Rect bounds() const;
    // The record's own test, then bounds of positive width and height inside the unit square
    // (edges included).
    bool valid() const;
    // The record's diorama (an empty node for an invalid record).
    std::shared_ptr<scene::Node> model() const;

    // {"<case>": {"_0": record}}. Decoding counts only case names; not exactly one is the
    // one-key type mismatch. Validity is not tested here (a record's own decoder may).
    void encode(json::Writer& out) const;
    static MeasuredObject decode(const json::Reader& in);

    friend bool operator==(const MeasuredObject&, const MeasuredObject&) = default;

private:
    Record record_;
};

}  // namespace qv
