#pragma once

#include <cstdint>

#include "platform/geometry/Rect.h"

namespace qv {

// What every layer of the stage has beside the state it draws from: its frame in its parent's
// coordinates (y down), its alpha, whether it is hidden, and how often it was asked to redraw.
// A layer draws only when asked; the count lets tests see which changes ask.
struct LayerView {
    geo::Rect frame;
    double alpha = 1;
    bool hidden = false;
    std::int64_t redraws = 0;

    void setNeedsDisplay() { ++redraws; }
};

}  // namespace qv
