/*
 * Keeps what it is told instead of drawing it: installs, reveals and drops are appended to lists,
 * while the card state and plaque hold the latest values.
 */
#include "main/shell/StageRecorder.h"

#include "platform/files/FileError.h"

namespace qv {

void StageRecorder::setAlbumName(const std::string& name) {
    cardState.albumName = name;
    plaque = name;
}

void StageRecorder::install(const std::vector<Photo>& photos, const std::string& title, bool demo,
                            const Matched& matched) {
    // Thrown before anything is recorded, so the previous card state and plaque stay.
    if (failInstall) throw files::FileError(files::FileError::Code::corruptFile);
    Install record;
    record.title = title;
    record.demo = demo;
    for (const Photo& photo : photos) record.photos.push_back(photo.url);
    for (const auto& [url, node] : matched) record.matched.push_back(url);
    installs.push_back(std::move(record));
    cardState.photos = photos;
    cardState.albumName = title;
    cardState.isDemo = demo;
    plaque = title;
}

void StageRecorder::display(const Reveal& reveal) {
    displays.push_back(reveal);
    gifts.clear();
    // The resting reveal has time -1 and doesn't count as playing; time 0 already does.
    cardState.playing = reveal.time >= 0;
}

void StageRecorder::endDrop(const Photo& photo, const Reveal&) {
    drops.push_back(photo.url);
}

}  // namespace qv
