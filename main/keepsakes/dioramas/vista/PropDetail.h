#pragma once

// Rules of the prop builders that their tests check on values no record can produce exactly.

#include <algorithm>

namespace qv::detail::prop {

// The shop sign's lettering: the uniform scale that fits a text box of w × h (the text's own
// units) into 0.64 across and 0.59 of the face height F. The guards keep an empty text (no
// glyphs: 0 × 0) finite.
inline double letteringScale(double w, double h, double F) {
    const double a = h >= 1 ? 0.59 * F / h : 0.59 * F;
    return std::min(0.64 / std::max(w, 1.0), a);
}

// The window seat's back rows: a second one only above a window of 0.94.
inline int backRows(double windowHeight) {
    return windowHeight > 0.94 ? 2 : 1;
}

}  // namespace qv::detail::prop
