#pragma once

#include "platform/geometry/Point.h"
#include "platform/geometry/Rect.h"

namespace qv {

// A page pushed over the shelf for the book, a photo or a gift. So far its sizing rule.
struct DetailPage {
    // The panel frame for a page preferring `preferredSize`: shrunk to fit the visible frame
    // (never grown), centred on `around`, then moved inside the visible frame.
    static geo::Rect fit(geo::Size preferredSize, const geo::Rect& around, const geo::Rect& in);
};

}  // namespace qv
