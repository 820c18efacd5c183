/*
 * Carries the controller's larger requests out on the real stage by writing its layers' fields and
 * asking those layers to redraw. Ordinary figures sit in a vector indexed by a photo's card index,
 * while gifts lie in maps keyed by the same index, so a gift can stand where no figure exists.
 * Since a display call takes the gifts off, standGift has to follow it.
 */
#include "main/shell/panel/StageHost.h"

#include "main/shell/stage/Playback.h"

namespace qv {

void StageHost::setAlbumName(const std::string& name) {
    stage_.album.albumName = name;
    stage_.album.setNeedsDisplay();
    stage_.shelf.plaqueText = Stage::plaqueText(name, stage_.album.isDemo);
    stage_.shelf.setNeedsDisplay();
}

void StageHost::standGift(std::int64_t index, GiftStand gift) {
    // An index outside the vector or an empty entry only skips the hiding; the gift is still put
    // up.
    if (index >= 0 && std::size_t(index) < stage_.figures.size() &&
        stage_.figures[std::size_t(index)])
        stage_.figures[std::size_t(index)]->setHidden(true);
    stage_.models.root->addChild(gift.figure);
    // The figure and its slot go in under one key, because shelfFigure reads the first map and
    // giftSlot the second.
    stage_.giftFigures[index] = gift.figure;
    stage_.shelf.giftSlots[index] = Shelf::GiftSlot{.index = index,
                                                    .width = gift.width,
                                                    .sender = std::move(gift.sender),
                                                    .badge = gift.badge,
                                                    .open = std::move(gift.open)};
    stage_.shelf.setNeedsDisplay();
}

void StageHost::land(const std::vector<Photo>& ordered,
                     const std::function<bool(std::int64_t place)>& stays) {
    hop(stage_, ordered, stays);
}

void StageHost::setHoveredCaption(const std::optional<std::string>& caption) {
    if (stage_.shelf.hoveredCaption == caption) return;
    stage_.shelf.hoveredCaption = caption;
    stage_.shelf.setNeedsDisplay();
}

void StageHost::showLayers(PanelMode mode) {
    stage_.models.alpha = 1;
    stage_.shelf.alpha = 1;
    stage_.models.hidden = mode == PanelMode::ready;
    stage_.photoLift.hidden = mode != PanelMode::playing;
    setShowReplay(false);
    if (stage_.album.hovered) {
        stage_.album.hovered = false;
        stage_.album.setNeedsDisplay();
    }
}

void StageHost::endDrop(const Photo& photo, const Reveal& settled) {
    stage_.photoLift.hidden = true;
    stage_.photoLift.setLift(std::nullopt);
    // A negative index wraps to a huge value here, so the sign is tested on the original before
    // the entry is used.
    const auto i = std::size_t(photo.index);
    if (photo.index >= 0 && i < stage_.figures.size() && stage_.figures[i])
        Stage::position(*stage_.figures[i], settled.pose(photo));
}

void StageHost::setShowReplay(bool show) {
    if (stage_.shelf.showReplay == show) return;
    stage_.shelf.showReplay = show;
    stage_.shelf.setNeedsDisplay();
}

std::shared_ptr<scene::Node> StageHost::shelfFigure(std::int64_t index) const {
    // A gift wins over the figure it covers, and is looked up before the range test because its
    // index may lie outside the vector.
    if (const auto gift = stage_.giftFigures.find(index); gift != stage_.giftFigures.end())
        return gift->second;
    if (index < 0 || std::size_t(index) >= stage_.figures.size()) return nullptr;
    return stage_.figures[std::size_t(index)];
}

const Shelf::GiftSlot* StageHost::giftSlot(std::int64_t index) const {
    const auto slot = stage_.shelf.giftSlots.find(index);
    return slot == stage_.shelf.giftSlots.end() ? nullptr : &slot->second;
}

}  // namespace qv
