#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "main/collection/Photo.h"
#include "main/shell/stage/LayerView.h"
#include "main/shell/stage/Reveal.h"
#include "platform/geometry/Rect.h"

namespace qv {

// The shelf layer's state: the board the keepsakes stand on, its plaque, its controls and the
// gifts standing on its places.
struct Shelf : LayerView {
    // A gift standing on one shelf place, with the badge naming its sender.
    struct GiftSlot {
        std::int64_t index = 0;
        // The gift figure's width in design points.
        double width = 0;
        std::string sender;
        // In design points.
        geo::Rect badge;
        // Run when the badge is clicked.
        std::function<void()> open;
    };

    std::vector<Photo> photos;
    // The private caption of the keepsake under the pointer, shown on the plaque instead.
    std::optional<std::string> hoveredCaption;
    std::string plaqueText = "JAPAN · 2023";
    // The reveal state of the stage's last display.
    Reveal reveal{.time = 0, .count = 3, .order = {}};
    bool showReplay = false;
    bool showsBook = false;
    // By shelf place.
    std::map<std::int64_t, GiftSlot> giftSlots;
};

}  // namespace qv
