#pragma once

namespace qv::geo {

// Builder coordinates are double throughout; equality is exact, so NaN never compares equal.
struct Point {
    double x = 0, y = 0;
    friend constexpr bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0, height = 0;
    friend constexpr bool operator==(const Size&, const Size&) = default;
};

}  // namespace qv::geo
