// The controller's gift commands: opening gift files, showing postcards in the gift viewer,
// keeping, saving and deleting them.
#include <QPointer>
#include <algorithm>

#include "main/shell/GiftScene.h"
#include "main/shell/Quorvel.h"

namespace qv {

void Quorvel::alertGiftFailure() {
    services_.dialogs.runModal(
        Alert{.message = "This gift could not be opened",
              .informative = "Choose an intact .quorvel postcard saved by Quorvel."});
}

void Quorvel::present(const Postcard& card, bool preview) {
    cancelReplacement();
    // Building the scene is a trial run: the object is dropped at the end of the block, and a gift
    // whose scene throws gets the alert and isn't passed to the pages.
    try {
        const GiftScene scene(card.item, services_.stage.templates(),
                              services_.stage.sceneRoot().get());
    } catch (const std::exception&) {
        alertGiftFailure();
        return;
    }
    if (mode == Mode::playing && !hasSheet()) showAlbum();
    services_.pages.presentGift(card, preview);
}

void Quorvel::removeGift(const std::string& id, const std::optional<Postcard>& received) {
    if (!received) return;
    Alert alert;
    alert.message = "Delete this gift from your book?";
    alert.informative = "This removes the saved copy from your shelves. The sender keeps theirs.";
    // "Cancel" first, so it is the default.
    alert.buttons = {"Cancel", "Delete Gift"};
    // The answer can come after the controller is gone, so the callback holds its own copies and a
    // QPointer that turns null then.
    services_.dialogs.sheet(
        alert, [self = QPointer<Quorvel>(this), id, card = *received](const AlertResponse& r) {
            if (!self || r.button != 1) return;
            // The stored copy goes first. If its removal throws, the albums keep their places for
            // the gift and the error is shown.
            try {
                self->collection.removeGift(id);
            } catch (...) {
                self->services_.dialogs.sheet(Alert::of(std::current_exception()));
                return;
            }
            if (self->transientGift && self->transientGift->second == card)
                self->transientGift.reset();
            // An album can hold one gift on several places, so entries are erased by id, from the
            // saved albums and from the separate active one.
            const auto dropFrom = [&id](ShelfAlbum& album) {
                std::erase_if(album.gifts, [&id](const auto& place) { return place.second == id; });
            };
            for (ShelfAlbum& album : self->library.albums) dropFrom(album);
            dropFrom(self->activeAlbum);
            self->refreshBook(self->activeAlbum, std::nullopt);
        });
}

}  // namespace qv
