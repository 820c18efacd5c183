/*
 * Logs what the stage is told and keeps enough state to answer for the card, the figures and the
 * gift slots. install() rebuilds the figures, while display() clears the gifts, so standGift() has
 * to follow the display() it belongs to.
 */
#include "testing/shell/StageRecorder.h"

#include "platform/files/FileError.h"

namespace qv {

void StageRecorder::setAlbumName(const std::string& name) {
    cardState.albumName = name;
    plaque = name;
}

void StageRecorder::install(const std::vector<Photo>& photos, const std::string& title, bool demo,
                            const Matched& matched) {
    // Thrown before anything is recorded, so a failed install leaves the log, figures and card as
    // they were.
    if (failInstall) throw files::FileError(files::FileError::Code::corruptFile);
    Install record;
    record.title = title;
    record.demo = demo;
    for (const Photo& photo : photos) record.photos.push_back(photo.url);
    for (const auto& [url, node] : matched) record.matched.push_back(url);
    installs.push_back(std::move(record));
    figures.clear();
    for (std::size_t i = 0; i < photos.size(); ++i) {
        auto figure = scene::Node::make();
        figure->addChild(scene::Node::make());
        figures.push_back(std::move(figure));
    }
    cardState.photos = photos;
    cardState.albumName = title;
    cardState.isDemo = demo;
    plaque = title;
}

void StageRecorder::display(const Reveal& reveal) {
    displays.push_back(reveal);
    gifts.clear();
    standing.clear();
    cardState.playing = reveal.time >= 0;
}

void StageRecorder::standGift(std::int64_t index, GiftStand gift) {
    // Filled before the move below, because both entries are built from the same gift.
    standing[index] = Shelf::GiftSlot{.index = index,
                                      .width = gift.width,
                                      .sender = gift.sender,
                                      .badge = gift.badge,
                                      .open = gift.open};
    gifts[index] = std::move(gift);
}

std::shared_ptr<scene::Node> StageRecorder::shelfFigure(std::int64_t index) const {
    // A gift that brings no figure falls through to the installed figure at the same index.
    if (const auto gift = gifts.find(index); gift != gifts.end() && gift->second.figure)
        return gift->second.figure;
    if (index < 0 || std::size_t(index) >= figures.size()) return nullptr;
    return figures[std::size_t(index)];
}

// The pointer leads into the map, so it is good only until the next display() clears it.
const Shelf::GiftSlot* StageRecorder::giftSlot(std::int64_t index) const {
    const auto slot = standing.find(index);
    return slot == standing.end() ? nullptr : &slot->second;
}

void StageRecorder::endDrop(const Photo& photo, const Reveal&) {
    drops.push_back(photo.url);
}

}  // namespace qv
