#pragma once

// The tower fit's repeat search. Private to the tower; tests reach it here.

#include <cstdint>
#include <optional>
#include <span>

namespace qv::detail::tower {

// The repeat of a brightness signal: the lag of its second differences' strongest
// autocorrelation and that lag's unnormalised correlation sum.
struct Pitch {
    std::int64_t step = 0;
    float dot = 0;
};

// The lag 3…min(a/4, 20) of the a = n − 2 second differences whose normalised correlation
// beats 0.38 and every earlier lag, among lags whose energy exceeds a. Callers pass at least 14
// values; nothing when no lag qualifies.
std::optional<Pitch> pitch(std::span<const float> values);

}  // namespace qv::detail::tower
