#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>

namespace qv::geo {

// The one clamp for derived values. std::clamp and min(max(...)) pass NaN through; here NaN
// gives the lower bound and an infinity gives the bound on its side. T is deduced from v only,
// so clampSafe(someFloat, 0.0, 1.0) clamps in float.
template <class T>
constexpr T clampSafe(T v, std::type_identity_t<T> lo, std::type_identity_t<T> hi) {
    if (!(v >= lo)) return lo;  // below, -inf or NaN
    if (v > hi) return hi;
    return v;
}

// Checked double -> integer conversion for values that come from outside: nullopt unless v is
// finite and its truncation toward zero fits the target. Round first (std::round) where
// "rounded" is meant; this only truncates.
inline std::optional<std::int64_t> toInt64(double v) {
    // 2^63 is exact in double; the valid range is [-2^63, 2^63).
    constexpr double limit = 9223372036854775808.0;
    if (!std::isfinite(v) || !(v >= -limit) || !(v < limit)) return std::nullopt;
    return static_cast<std::int64_t>(v);
}

inline std::optional<int> toInt(double v) {
    if (!std::isfinite(v)) return std::nullopt;
    double t = std::trunc(v);
    if (t < static_cast<double>(std::numeric_limits<int>::min()) ||
        t > static_cast<double>(std::numeric_limits<int>::max()))
        return std::nullopt;
    return static_cast<int>(t);
}

}  // namespace qv::geo
