#pragma once

#include <cstdint>
#include <span>
#include <utility>

#include "platform/geometry/Point.h"
#include "platform/geometry/Rect.h"

namespace qv {

// What a press on the panel's surface reaches. No layer takes a mouse event itself: the
// controller decides from the location, by these regions, first match first.
namespace HitRegions {

// The album card, in its own coordinates (0, 0, 756, 400), y down.
inline constexpr geo::Rect cardMainButton{{561, 329}, {165, 44}};
inline constexpr geo::Rect cardFolderLink{{137, 327}, {155, 26}};
inline constexpr geo::Rect cardBookButton{{415, 329}, {136, 44}};
inline constexpr geo::Rect cardNamePill{{535, 24}, {193, 36}};
// Where the options menu opens under the name pill: its bottom-left corner.
inline constexpr geo::Point cardMenuAnchor{535, 60};

// The desktop shelf, in the stage's design space (1240 x 640), y down.
inline constexpr geo::Rect shelfCollectionPill{{532, 454}, {95, 26}};
inline constexpr geo::Rect shelfReplayButton{{1084, 454}, {64, 26}};
// From this y down the shelf's board moves the panel.
inline constexpr double shelfLowerBand = 406;

struct CardHit {
    enum class Kind { mainButton, folderLink, bookButton, namePill, photo, window };
    Kind kind = Kind::window;
    std::size_t photo = 0;  // the index into the tiles for `photo`
    friend bool operator==(const CardHit&, const CardHit&) = default;
};

// A press on the card; `tiles` are the page's photos' tiles in card order. Elsewhere the press
// drags the window.
CardHit card(geo::Point p, std::span<const geo::Rect> tiles);

struct ShelfHit {
    enum class Kind { collection, replay, gift, lowerBand, keepsakes };
    Kind kind = Kind::keepsakes;
    std::int64_t slot = 0;  // the shelf place of the gift for `gift`
    friend bool operator==(const ShelfHit&, const ShelfHit&) = default;
};

// A press on the desktop shelf; `badges` are the gift slots' (place, badge) in place order. A
// compact shelf has no collection pill and no replay button: presses there fall through.
ShelfHit shelf(geo::Point p, bool fullSize,
               std::span<const std::pair<std::int64_t, geo::Rect>> badges);

}  // namespace HitRegions

}  // namespace qv
