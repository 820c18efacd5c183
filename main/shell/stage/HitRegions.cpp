/*
 * Maps a point to what lies there by testing regions in a fixed order and returning at the first
 * hit; a point outside them all still gets a default kind.
 */
#include "main/shell/stage/HitRegions.h"

namespace qv::HitRegions {

CardHit card(geo::Point p, std::span<const geo::Rect> tiles) {
    using Kind = CardHit::Kind;
    if (cardMainButton.contains(p)) return {Kind::mainButton};
    if (cardFolderLink.contains(p)) return {Kind::folderLink};
    if (cardBookButton.contains(p)) return {Kind::bookButton};
    if (cardNamePill.contains(p)) return {Kind::namePill};
    // Where tiles overlap, the lowest index wins.
    for (std::size_t i = 0; i < tiles.size(); ++i)
        if (tiles[i].contains(p)) return {Kind::photo, i};
    return {Kind::window};
}

ShelfHit shelf(geo::Point p, bool fullSize,
               std::span<const std::pair<std::int64_t, geo::Rect>> badges) {
    using Kind = ShelfHit::Kind;
    // The pill and the replay button start at y 454, inside the lower band from 406, so they must
    // be tested before it.
    if (fullSize && shelfCollectionPill.contains(p)) return {Kind::collection};
    if (fullSize && shelfReplayButton.contains(p)) return {Kind::replay};
    for (const auto& [slot, badge] : badges)
        if (badge.contains(p)) return {Kind::gift, slot};
    if (p.y >= shelfLowerBand) return {Kind::lowerBand};
    return {Kind::keepsakes};
}

}  // namespace qv::HitRegions
