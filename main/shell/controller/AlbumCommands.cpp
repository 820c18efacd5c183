/*
 * Turns commands into edits of the active album or the shelf library and hands them to the loader.
 * setOrder, togglePin and excludePhoto change a copy of the active album, so a command that gives
 * up half way leaves the loader's album alone. Questions are put as sheets whose answers come back
 * through a QPointer, which is null once the controller is gone. loadDemo and resumeAlbum load
 * first and call showAlbum afterwards to bring the shelf back to its resting state.
 */
#include "main/shell/controller/AlbumCommands.h"

#include <QPointer>
#include <algorithm>
#include <set>

#include "main/shell/controller/Log.h"
#include "main/shell/controller/Quorvel.h"
#include "main/shell/stage/PlatformTexts.h"
#include "platform/crypto/Crypto.h"
#include "platform/text/Text.h"

namespace qv {

using files::FileURL;

AlbumCommands::AlbumCommands(Quorvel& app, const ControllerServices& services)
    : app_(app), services_(services) {}

// The result tells the caller whether to go on: after false the user has already seen the alert,
// and the caller should leave the view as it is.
bool AlbumCommands::loadForCommand(const ShelfAlbum& album, bool advancing) {
    try {
        app_.loader().load(album, advancing, false, false, std::nullopt);
        return true;
    } catch (const std::exception& error) {
        qCDebug(qvShell, "the album %s can't be loaded: %s", album.name.c_str(), error.what());
        app_.loader().alertNoPhotos();
        return false;
    }
}

void AlbumCommands::saveAlbum() {
    // With an unreadable library the loader's saveShelf writes nothing, so no name is asked for.
    if (app_.shelf().mode() == Quorvel::Mode::playing || !app_.loader().libraryReadable()) return;
    const ShelfAlbum& active = app_.loader().activeAlbum();
    Alert alert;
    alert.message = std::string(platformTexts::saveShelfMessage);
    alert.informative =
        AlbumLoader::isDemo(active)
            ? "Remember this shelf, its position and pinned keepsakes."
            : "Quorvel will reopen the selected photos and restore your pins at launch. New files "
              "need your approval. Choose Forget This Shelf to stop reopening it.";
    alert.buttons = {"Save Shelf", "Cancel"};
    Alert::TextField field;
    field.text = active.name;
    field.accessibilityLabel = "Shelf name";
    alert.field = std::move(field);
    services_.dialogs.sheet(alert, [self = QPointer<Quorvel>(&app_)](const AlertResponse& r) {
        if (!self) return;
        // A name of blanks alone is trimmed to nothing and treated like Cancel.
        const std::string name = shelfName(r.text);
        if (r.button != 0 || name.empty()) return;
        try {
            self->commands().rememberShelf(name);
        } catch (...) {
            self->services().dialogs.sheet(Alert::of(std::current_exception()));
        }
    });
}

std::string AlbumCommands::shelfName(const std::string& typed) {
    return text::graphemePrefix(text::trimmed(typed), 50);
}

void AlbumCommands::rememberShelf(const std::string& name) {
    // Album and library are edited as copies and assigned back after the last step on them, so an
    // exception on the way leaves the loader's state unchanged and reaches the sheet in saveAlbum.
    AlbumLoader& loader = app_.loader();
    ShelfAlbum album = loader.activeAlbum();
    album.name = name;
    // A folder album without an approved set takes the files it has now as approved; an existing
    // set is kept.
    if (album.source.folderURL() && !album.approved)
        album.approved = std::set<FileURL>(loader.candidates().begin(), loader.candidates().end());
    ShelfLibrary copy = loader.library();
    copy.remember(album);
    copy.origin = app_.shelf().shelfOrigin();
    copy.onDesktop = app_.shelf().mode() == Quorvel::Mode::desktop;
    copy.update(album, app_.collection().root);
    loader.library() = std::move(copy);
    loader.activeAlbum() = std::move(album);
    services_.stage.setAlbumName(loader.activeAlbum().name);
    app_.shelf().updateControls();
}

void AlbumCommands::forgetAlbum() {
    Alert alert;
    alert.message = "Forget this shelf?";
    alert.informative = std::string(platformTexts::forgetShelfInformative);
    alert.buttons = {"Forget Shelf", "Cancel"};
    services_.dialogs.sheet(alert, [self = QPointer<Quorvel>(&app_)](const AlertResponse& r) {
        if (!self || r.button != 0) return;
        AlbumLoader& loader = self->loader();
        // The forgotten album is still the active one while saveShelf runs; loadDemo replaces it
        // afterwards.
        loader.library().forget(loader.activeAlbum().id);
        loader.saveShelf();
        self->commands().loadDemo();
    });
}

void AlbumCommands::loadDemo() {
    try {
        app_.loader().load(AlbumLoader::demoAlbum(), false, false, false, std::nullopt);
    } catch (...) {
        services_.dialogs.sheet(Alert::of(std::current_exception()));
        return;
    }
    showAlbum();
}

void AlbumCommands::resumeAlbum(const std::string& id) {
    if (app_.shelf().mode() == Quorvel::Mode::playing) return;
    const auto& albums = app_.loader().library().albums;
    const auto saved = std::find_if(albums.begin(), albums.end(),
                                    [&](const ShelfAlbum& a) { return a.id.text() == id; });
    // An id that is no longer in the library is ignored without a message.
    if (saved == albums.end()) return;
    if (loadForCommand(*saved, false) && !services_.panel.hasSheet()) showAlbum();
}

void AlbumCommands::setOrder(const std::string& order) {
    ShelfPresenter& shelf = app_.shelf();
    if (shelf.mode() == Quorvel::Mode::playing) return;
    const auto named = std::find_if(rotationOrders.begin(), rotationOrders.end(),
                                    [&](const auto& c) { return c.raw == order; });
    if (named == rotationOrders.end()) return;
    // With the cursor cleared, the advancing load has no start photo, so the new order begins
    // afresh under a new seed.
    ShelfAlbum album = app_.loader().activeAlbum();
    album.order = named->value;
    album.cursor.reset();
    album.seed = crypto::randomSeed();
    if (services_.pages.isOpen()) shelf.layout(shelf.mode(), shelf.rootFrame().origin);
    if (loadForCommand(album, true)) shelf.updateControls();
}

void AlbumCommands::showAlbum() {
    ShelfPresenter& shelf = app_.shelf();
    app_.loader().cancelReplacement();
    shelf.showProgress(std::nullopt);
    shelf.desktop().restore();
    // Reduces a waiting wish to play, open the book or inspect a photo to plain shaping, so
    // finishLoading opens nothing when the preparation ends.
    if (services_.stage.card().preparation.kind() != AlbumCard::Preparation::Case::ready)
        app_.loader().setPreparation(AlbumCard::Preparation::shaping());
    shelf.stopPlayback();
    shelf.layout(Quorvel::Mode::ready, std::nullopt);
    services_.stage.display(Reveal{.time = -1, .count = 3, .order = {}});
    // Saved last, because saveShelf reads the shelf's mode and origin.
    app_.loader().saveShelf();
}

void AlbumCommands::explainFullShelf() {
    Alert alert;
    alert.message = "Unpin a keepsake first";
    alert.informative = "Every place on this shelf is pinned.";
    services_.dialogs.sheet(alert);
}

// An id that has a gift or pin entry loses it; otherwise the entry gets a free place. The changed
// copy goes to refreshBook, and a full shelf or an unknown photo returns before that.
void AlbumCommands::togglePin(const std::string& id, const std::optional<Postcard>& received) {
    const auto& transientGift = app_.shelf().transientGift();
    const std::vector<FileURL>& candidates = app_.loader().candidates();
    ShelfAlbum album = app_.loader().activeAlbum();
    auto gift = std::find_if(album.gifts.begin(), album.gifts.end(),
                             [&](const auto& g) { return g.second == id; });
    auto pin = std::find_if(album.pins.begin(), album.pins.end(),
                            [&](const auto& p) { return p.second.path() == id; });
    if (gift != album.gifts.end()) {
        album.gifts.erase(gift);
    } else if (pin != album.pins.end()) {
        album.pins.erase(pin);
    } else {
        // A place is free when it has neither pin nor gift: with three places and a pin on 0, free
        // is {1, 2}.
        std::vector<std::int64_t> free;
        for (std::int64_t slot = 0; slot < std::int64_t(album.current.size()); ++slot)
            if (!album.pins.contains(slot) && !album.gifts.contains(slot)) free.push_back(slot);
        if (free.empty()) {
            explainFullShelf();
            return;
        }
        if (!received) {
            const auto url = std::find_if(candidates.begin(), candidates.end(),
                                          [&](const FileURL& c) { return c.path() == id; });
            if (url == candidates.end()) return;
            // A photo already standing on a free place is pinned where it is; otherwise it takes
            // the first free place.
            const auto standing = std::find_if(free.begin(), free.end(), [&](std::int64_t s) {
                return album.current[std::size_t(s)] == *url;
            });
            const std::int64_t slot = standing != free.end() ? *standing : free.front();
            // Swapping keeps the displaced photo on the page. With current {a, b, c} and a gift
            // over place 2, pinning c picks place 0 and gives {c, b, a}. A photo not on the page
            // overwrites the one standing there.
            const auto elsewhere = std::find(album.current.begin(), album.current.end(), *url);
            if (elsewhere != album.current.end())
                std::iter_swap(elsewhere, album.current.begin() + slot);
            else
                album.current[std::size_t(slot)] = *url;
            album.pins.insert_or_assign(slot, *url);
        } else {
            // A gift being shown keeps its place if that is still free. Otherwise it takes the
            // middle free place: free {0, 1, 2} gives index 3 / 2 = 1, so place 1.
            std::optional<std::int64_t> slot;
            if (transientGift && transientGift->second == *received &&
                std::find(free.begin(), free.end(), transientGift->first) != free.end())
                slot = transientGift->first;
            album.gifts[slot.value_or(free[free.size() / 2])] = id;
        }
    }
    app_.refreshBook(album, received ? std::optional<std::string>(id) : std::nullopt);
}

void AlbumCommands::excludePhoto(const std::string& id) {
    const std::vector<FileURL>& candidates = app_.loader().candidates();
    const auto url = std::find_if(candidates.begin(), candidates.end(),
                                  [&](const FileURL& c) { return c.path() == id; });
    if (url == candidates.end() || AlbumLoader::isDemo(app_.loader().activeAlbum())) return;
    // Hiding the only candidate would leave the album without photos.
    if (candidates.size() == 1) {
        Alert alert;
        alert.message = "Keep at least one photo";
        alert.informative =
            "Choose another album or forget this shelf to stop showing the last photo.";
        services_.dialogs.sheet(alert);
        return;
    }
    const FileURL hidden = *url;
    ShelfAlbum album = app_.loader().activeAlbum();
    // The photo has to leave the pins as well as the current page, or the album would still give a
    // place to an excluded photo.
    std::erase_if(album.pins, [&](const auto& p) { return p.second == hidden; });
    album.excluded.insert(hidden);
    std::erase(album.current, hidden);
    ShelfPresenter& shelf = app_.shelf();
    if (services_.pages.isOpen()) shelf.layout(shelf.mode(), shelf.rootFrame().origin);
    // This load doesn't advance, so the rotation cursor stays unless it pointed at a file that is
    // no longer a candidate.
    if (loadForCommand(album, false)) app_.showBook();
}

}  // namespace qv
