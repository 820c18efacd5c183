/*
 * Picks the description line from the card's state; the first match wins, so a demo album keeps
 * its line whatever is being prepared.
 */
#include "main/shell/stage/AlbumCard.h"

#include <algorithm>

#include "main/shell/stage/PlatformTexts.h"

namespace qv {

std::string AlbumCard::descriptionText() const {
    if (isDemo) return "Three photos with prepared 3D models.";
    if (preparation != Preparation::ready()) return std::string(platformTexts::makingKeepsakes);
    // Has to come before all_of, which is true for an empty list.
    if (photos.empty()) return "Try another folder or review skipped photos.";
    const auto framed = [](const Photo& photo) { return !photo.kind && !photo.sculpture; };
    if (std::all_of(photos.begin(), photos.end(), framed)) return "Your framed photos are ready.";
    if (std::none_of(photos.begin(), photos.end(), framed)) return "Your miniatures are ready.";
    return "Miniatures and framed photos are ready.";
}

}  // namespace qv
