// The controller's gift commands: opening gift files, showing postcards in the gift viewer,
// keeping, saving and deleting them.
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

#include "main/shell/controller/Log.h"
#include "main/shell/controller/Quorvel.h"
#include "main/shell/stage/GiftScene.h"
#include "platform/files/FileSystem.h"

namespace qv {

namespace {

constexpr const char* saveMessage =
    "Share this file with someone who has Quorvel. Your keepsake stays in your book.";

}  // namespace

// Built at the first call and kept until the program ends, so the returned reference stays valid.
const std::string& Quorvel::giftType() {
    // The shared-mime-info type of resources/linux, a sub-class of application/json.
    static const std::string type = "application/x-quorvel-postcard";
    return type;
}

void Quorvel::alertGiftFailure() {
    services_.dialogs.runModal(
        Alert{.message = "This gift could not be opened",
              .informative = "Choose an intact .quorvel postcard saved by Quorvel.",
              .buttons = {},
              .field = std::nullopt});
}

void Quorvel::chooseGift() {
    // A chosen file goes straight to openGift, past the pending gift and the conditions it waits
    // for. A cancelled panel gives no file and nothing happens.
    if (const auto file = services_.dialogs.chooseGiftFile()) openGift(*file);
}

void Quorvel::openFiles(const std::vector<files::FileURL>& files) {
    if (files.empty()) return;
    // Replaces a gift that is still waiting. If it can't be opened now, it stays pending until a
    // later call finds a card with photos and no sheet.
    pendingGift_ = files.front();
    openPendingGift();
}

void Quorvel::openPendingGift() {
    if (!pendingGift_) return;
    if (services_.stage.card().photos.empty() || hasSheet()) return;
    const files::FileURL file = *pendingGift_;
    // Cleared before opening, because openGift can run a modal alert: a call arriving meanwhile
    // would otherwise open the same file twice. It also means that an unreadable file isn't tried
    // again.
    pendingGift_.reset();
    openGift(file);
}

void Quorvel::sheetEnded() {
    // Next turn, so the sheet is fully gone when the test for one runs.
    QTimer::singleShot(0, this, [self = QPointer<Quorvel>(this)] {
        if (self) self->openPendingGift();
    });
}

void Quorvel::openGift(const files::FileURL& file) {
    std::optional<Postcard> card;
    try {
        card = Postcard::read(file.path());
    } catch (const std::exception& error) {
        qCDebug(qvShell, "the gift %s can't be read: %s", file.path().c_str(), error.what());
        alertGiftFailure();
        return;
    }
    present(*card, false);
}

// Builds the scene before touching the mode or the pages, so a card that can't be drawn ends in an
// alert with the current page still showing.
void Quorvel::present(const Postcard& card, bool preview) {
    loader_.cancelReplacement();
    std::optional<GiftScene> scene;
    try {
        scene.emplace(card.item, services_.stage.templates(), services_.stage.sceneRoot().get());
    } catch (const std::exception& error) {
        qCDebug(qvShell, "the gift has no keepsake scene: %s", error.what());
        alertGiftFailure();
        return;
    }
    // The session's one action: a preview is saved to a file, a received gift is kept in the
    // collection. An error from keeping it is caught here and shown, so it doesn't escape into the
    // page that made the call.
    auto action = [self = QPointer<Quorvel>(this), preview, card] {
        if (!self) return;
        // Saving or keeping closes the page whose session owns this closure: nothing of the
        // closure may be used once the call has begun.
        Quorvel* const app = self;
        const Postcard gift = card;
        if (preview) {
            app->saveGift(gift);
            return;
        }
        try {
            app->receive(gift);
        } catch (...) {
            app->services().dialogs.runModal(Alert::of(std::current_exception()));
        }
    };
    auto session = std::make_shared<GiftSession>(
        card,
        GiftSession::Model{.scene = scene->root,
                           .camera = scene->camera,
                           .figure = scene->figure,
                           .width = scene->width,
                           .height = scene->height,
                           .yaw = scene->yaw},
        preview, std::move(action),
        services_.giftServices ? services_.giftServices() : GiftSession::Services{});
    // Leaves playback for the album before the gift's page goes up, unless a sheet is open.
    if (shelf_.mode() == Mode::playing && !hasSheet()) commands_.showAlbum();
    services_.pages.presentGift(std::move(session));
}

void Quorvel::saveGift(const Postcard& card) {
    const GiftSession* shown = services_.pages.topGift();
    // Goes on only if the top page is a gift preview, since success closes the top page.
    if (!shown || !shown->preview()) return;
    services_.dialogs.saveGiftFile(
        saveMessage, [self = QPointer<Quorvel>(this), card](std::optional<files::FileURL> file) {
            // No file means that the panel was cancelled; the preview stays open, as it does after
            // a failed write, so saving can be tried again.
            if (!self || !file) return;
            try {
                files::writeAtomically(file->path(), card.encoded());
            } catch (...) {
                self->services().dialogs.runModal(Alert::of(std::current_exception()));
                return;
            }
            self->services().pages.previousPage();
        });
}

// With 5 photos the middle is 2. If 1 and 2 are taken, place 0 is held first at distance 2, then 3
// wins at distance 1, and 4 is no nearer. If only 2 is taken, 1 and 3 tie and 1 stays. A count of
// 0 gives none.
std::optional<std::int64_t> Quorvel::freePlace(std::int64_t count, const ShelfAlbum& album) {
    std::optional<std::int64_t> best;
    const std::int64_t middle = count / 2;
    for (std::int64_t s = 0; s < count; ++s) {
        if (album.gifts.contains(s) || album.pins.contains(s)) continue;
        // Ascending, so a tie keeps the lower place.
        if (!best || std::llabs(s - middle) < std::llabs(*best - middle)) best = s;
    }
    return best;
}

void Quorvel::receive(const Postcard& card) {
    // Has to stay first: if it throws, playback, layout and the standing gift are still untouched.
    collection_.keep(card);
    loader_.cancelReplacement();
    shelf_.stopPlayback();
    shelf_.transientGift().reset();
    shelf_.layout(Mode::desktop, std::nullopt);
    const auto count = std::int64_t(services_.stage.card().photos.size());
    // The standing gift was reset above, so without a free place it stays empty and the book is
    // opened instead. It must be set before presentShelf, which shows the shelf.
    if (const auto place = freePlace(count, loader_.activeAlbum()))
        shelf_.transientGift() = {{*place, card}};
    shelf_.presentShelf(false);
    if (shelf_.transientGift()) {
        const auto screen = services_.panel.screen();
        // A gift standing on a shelf that can be seen needs no book. With no screen, or a shelf
        // out of sight, control falls through to the book.
        if (screen && shelf_.desktop().isShelfVisible(
                          services_.panel.frame(),
                          desktop::Screen{.frame = screen->frame,
                                          .devicePixelRatio = screen->devicePixelRatio,
                                          .display = screen->display}))
            return;
    }
    std::optional<std::string> id;
    // The id is looked up by comparing postcards, and the first equal one is taken. If none
    // matches, the book opens without a selection.
    for (const auto& [kept, postcard] : collection_.gifts())
        if (postcard == card) {
            id = kept;
            break;
        }
    openBook(id);
}

void Quorvel::removeGift(const std::string& id, const std::optional<Postcard>& received) {
    if (!received) return;
    Alert alert;
    alert.message = "Delete this gift from your book?";
    alert.informative = "This removes the saved copy from your shelves. The sender keeps theirs.";
    // "Cancel" first, so it is the default; "Delete Gift" answers as the second button.
    alert.buttons = {"Cancel", "Delete Gift"};
    services_.dialogs.sheet(
        alert, [self = QPointer<Quorvel>(this), id, card = *received](const AlertResponse& r) {
            if (!self || r.button != 1) return;
            try {
                // Deleted from the collection first: a failure returns with the albums and the
                // standing gift as they were.
                self->collection_.removeGift(id);
            } catch (...) {
                self->services().dialogs.sheet(Alert::of(std::current_exception()));
                return;
            }
            // The standing gift holds a place and a postcard but no id, so it is matched by its
            // content.
            if (self->shelf_.transientGift() && self->shelf_.transientGift()->second == card)
                self->shelf_.transientGift().reset();
            const auto dropFrom = [&id](ShelfAlbum& album) {
                std::erase_if(album.gifts, [&id](const auto& place) { return place.second == id; });
            };
            // The id is dropped from each album of the library and from the active album as well,
            // so no place still refers to the deleted gift when refreshBook takes the album over.
            for (ShelfAlbum& album : self->loader().library().albums) dropFrom(album);
            dropFrom(self->loader().activeAlbum());
            self->refreshBook(self->loader().activeAlbum(), std::nullopt);
        });
}

}  // namespace qv
