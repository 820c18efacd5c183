/*
 * Decides which album stands on the shelf and gets keepsakes for its photos. Launch, folder
 * choices and commands lead to load, which picks a page and either finishes at once or starts the
 * prepare coroutine. prepare screens photos one by one, waits for the analysis actor, pairs the
 * keepsakes and passes the result to finishLoading. activeAlbum_ and candidates_ describe the
 * standing shelf: load sets them at once, except when it replaces a desktop page, where the old
 * ones stay until finishLoading. A newer load cancels the preparation before it, and saveShelf
 * puts the outcome in the library.
 */
#include "main/shell/controller/AlbumLoader.h"

#include <QPointer>
#include <algorithm>
#include <array>
#include <set>

#include "main/collection/MemoryNote.h"
#include "main/pages/DisplayName.h"
#include "main/shell/controller/Log.h"
#include "main/shell/controller/Quorvel.h"
#include "main/shell/stage/PlatformTexts.h"
#include "platform/crypto/Crypto.h"
#include "platform/crypto/Uuid.h"
#include "platform/files/Bookmark.h"
#include "platform/files/FileError.h"
#include "platform/files/FileSystem.h"
#include "platform/json/Coding.h"

namespace qv {

namespace {

using files::FileURL;

constexpr std::string_view noPhotosMessage = "No readable local photos";
constexpr std::string_view noMiniatures = "No miniatures found. Open the book to review photos.";

// The demo photos in the resources folder, in the order their contents are compared.
constexpr std::array<std::pair<const char*, Keepsake>, 3> demoFiles{{
    {"20230330_090428.jpg", Keepsake::lantern},
    {"20230402_173054.jpg", Keepsake::pagoda},
    {"20230330_162856.jpg", Keepsake::gundam},
}};

// Lets two lists be compared regardless of order and repeats.
std::set<FileURL> asSet(const std::vector<FileURL>& urls) {
    return {urls.begin(), urls.end()};
}

}  // namespace

// Without a sculptor factory sculptor_ is null, and screen then decides photos without an
// analysis.
AlbumLoader::AlbumLoader(Quorvel& app, const ControllerServices& services, bool includeFrames)
    : app_(app),
      services_(services),
      activeAlbum_(demoAlbum()),
      includeFrames_(includeFrames),
      sculptor_(services.sculptors ? services.sculptors() : nullptr) {}

AlbumLoader::~AlbumLoader() {
    // The stop request goes out before the actors are finished, so that running calls can see it.
    preparation_.cancel();
    // A call still running would otherwise go on past the end of the process's objects.
    replaced_.emplace_back(sculptor_);
    // An actor that is already gone, or a null sculptor_, locks to null and is passed over.
    for (const std::weak_ptr<AnalysisActor>& held : replaced_)
        if (const std::shared_ptr<AnalysisActor> actor = held.lock()) actor->finish();
}

// Each call gives a new id and seed, so a demo album is recognised by its source and not by its
// id.
ShelfAlbum AlbumLoader::demoAlbum() {
    return ShelfAlbum(crypto::Uuid::random(), "Japan 2023", ShelfAlbum::Source::demo(),
                      crypto::randomSeed());
}

bool AlbumLoader::isDemo(const ShelfAlbum& album) {
    return std::holds_alternative<ShelfAlbum::Source::Demo>(album.source.value());
}

void AlbumLoader::cancelReplacement() {
    // Only a replacement is cancelled here. The preparation of an album that is already active
    // goes on, since its photos are installed and still wait for their keepsakes.
    if (!replacingShelf_) return;
    preparation_.cancel();
    replacingShelf_ = false;
    setPreparation(AlbumCard::Preparation::ready());
    app_.shelf().showProgress(std::nullopt);
}

void AlbumLoader::setPreparation(AlbumCard::Preparation state) {
    services_.stage.card().preparation = std::move(state);
    services_.stage.redisplayCard();
}

// A waiting prepare may still hold the old actor, so only a weak pointer to it is kept, for the
// destructor to finish it. Expired entries are dropped first, which keeps the list from growing
// with each load.
void AlbumLoader::renewAnalysis() {
    std::erase_if(replaced_, [](const auto& held) { return held.expired(); });
    if (sculptor_) replaced_.emplace_back(sculptor_);
    sculptor_ = services_.sculptors ? services_.sculptors() : nullptr;
}

void AlbumLoader::alertNoPhotos() {
    services_.dialogs.runModal(
        Alert{.message = std::string(noPhotosMessage),
              .informative = std::string(platformTexts::noReadablePhotosInformative),
              .buttons = {},
              .field = std::nullopt});
}

std::vector<Photo> AlbumLoader::demoPhotos() const {
    std::vector<Photo> photos;
    for (std::size_t i = 0; i < demoFiles.size(); ++i)
        photos.emplace_back(services_.resources.appending(demoFiles[i].first), std::int64_t(i), 3,
                            demoFiles[i].second);
    return photos;
}

// ---- Loading

void AlbumLoader::restoreSession() {
    auto cardURLs = [this] {
        std::vector<FileURL> urls;
        for (const Photo& photo : services_.stage.card().photos) urls.push_back(photo.url);
        return urls;
    };
    // The photos on the stage's card are the starting point, so the album and the candidates agree
    // even when nothing below loads.
    activeAlbum_.current = candidates_ = cardURLs();
    if (!services_.rehearsal) {
        const FileURL file = app_.collection().root.appending(ShelfLibrary::fileName);
        library_ = ShelfLibrary();
        // A missing file is an ordinary first start: the library stays empty and can be written.
        if (std::filesystem::exists(file.filesystemPath())) {
            try {
                library_ = json::decode<ShelfLibrary>(
                    files::readRegularFile(file.filesystemPath(), 64 << 20));
            } catch (const std::exception& error) {
                qCWarning(qvShell, "the shelf library %s can't be read: %s", file.path().c_str(),
                          error.what());
                // Keeps saveShelf from writing the empty library over a file that couldn't be
                // read.
                libraryReadable_ = false;
                library_ = ShelfLibrary();
            }
        }
        app_.shelf().setShelfOrigin(library_.origin);

        const auto& args = services_.arguments;
        // A folder given on the command line takes precedence over the saved selection.
        if (args.size() == 3 && args[1] == "--album") {
            try {
                useFolder(FileURL::fromPath(args[2]), std::nullopt);
            } catch (const std::exception& error) {
                qCDebug(qvShell, "the album folder %s can't be used: %s", args[2].c_str(),
                        error.what());
                alertNoPhotos();
            }
        } else if (library_.selected) {
            const auto saved =
                std::find_if(library_.albums.begin(), library_.albums.end(),
                             [&](const auto& a) { return a.id == *library_.selected; });
            if (saved != library_.albums.end()) {
                // Read before the load, which can end in saveShelf and change library_.onDesktop.
                const bool onDesktop = library_.onDesktop;
                try {
                    load(*saved, false, false, onDesktop, std::nullopt);
                    // Leaves before showAlbum, which would lay the shelf out in ready mode again.
                    if (onDesktop) return;
                } catch (const std::exception& error) {
                    qCWarning(qvShell, "the saved album %s can't be loaded: %s",
                              saved->name.c_str(), error.what());
                    // The failed load may have left other state behind, so the card, the album's
                    // page and the candidates are set back to what the stage shows.
                    setPreparation(AlbumCard::Preparation::ready());
                    activeAlbum_.current = candidates_ = cardURLs();
                    // A folder moved elsewhere or gone: the user is told and may find it.
                    if (saved->source.folderURL()) unreadable_ = saved->id;
                }
            }
        }
    }
    if (!services_.panel.hasSheet()) app_.commands().showAlbum();
    if (unreadable_ && !services_.panel.hasSheet()) offerFolderAgain();
}

void AlbumLoader::offerFolderAgain() {
    std::vector<std::string> buttons;
    // Without a chooser the list stays empty and the sheet only informs.
    if (chooseFolder_) buttons = {"Choose Folder\u2026", "Not Now"};
    services_.dialogs.sheet(
        Alert{.message = std::string(noPhotosMessage),
              .informative = std::string(platformTexts::noReadablePhotosInformative),
              .buttons = std::move(buttons),
              .field = std::nullopt},
        [self = QPointer<Quorvel>(&app_)](const AlertResponse& response) {
            if (!self || response.button != 0) return;
            AlbumLoader& loader = self->loader();
            // The callback is attached even when there is no chooser, so it is tested again before
            // the call.
            if (!loader.chooseFolder_) return;
            if (const auto folder = loader.chooseFolder_()) loader.relocate(*folder);
        });
}

void AlbumLoader::relocate(const FileURL& folder) {
    if (!unreadable_) return;
    const auto saved = std::find_if(library_.albums.begin(), library_.albums.end(),
                                    [&](const auto& a) { return a.id == *unreadable_; });
    if (saved == library_.albums.end()) return;
    // The folder and bookmark change in a copy, so if the chosen folder fails too, the saved album
    // is untouched and unreadable_ stays set for saveShelf.
    ShelfAlbum album = *saved;
    try {
        album.moveFolder(folder);
        album.bookmark = files::Bookmark::make(folder);
        load(album, false, false, false, std::nullopt);
    } catch (const std::exception& error) {
        qCDebug(qvShell, "the folder %s can't be used: %s", folder.path().c_str(), error.what());
        alertNoPhotos();
        return;
    }
    unreadable_.reset();
}

void AlbumLoader::useFolder(const FileURL& folder, const std::optional<FileURL>& after) {
    ShelfAlbum album(crypto::Uuid::random(), std::string(folder.lastComponent()),
                     ShelfAlbum::Source::folder(folder), crypto::randomSeed());
    // Given a photo to continue after, the load advances from it; without one the page has no
    // start photo.
    album.cursor = after;
    load(album, after.has_value(), false, false, std::nullopt);
}

// Picks the page on a copy of the album, so a bad folder or a missing dropped photo throws before
// the running drop, the stage or the earlier preparation is touched. Callers rely on the exception
// to learn that the album can't be used. Photos that need analysis make the load finish later, in
// prepare; a return therefore doesn't mean that the shelf is ready.
void AlbumLoader::load(const ShelfAlbum& album, bool advancing, bool quiet, bool restoreDesktop,
                       const std::optional<FileURL>& drop) {
    ShelfPresenter& shelf = app_.shelf();
    auto copy = std::make_shared<ShelfAlbum>(album);
    std::vector<Photo> photos;
    std::vector<FileURL> pageCandidates, backups;
    const bool demo = isDemo(*copy);
    if (!demo) {
        copy->resolveFolder();
        std::optional<FileURL> start;
        if (advancing) {
            start = copy->cursor;
            // Anniversary order goes on from the cursor only while the last rotation has the same
            // calendar components as now; when they differ or can't be found, the page starts
            // afresh.
            if (copy->order == RotationOrder::anniversary && copy->lastRotation) {
                const auto& calendar = today().calendar;
                const auto last = calendar.components(*copy->lastRotation);
                if (!last || last != calendar.components(today().clock())) start.reset();
            }
        }
        const RotationOptions options = copy->rotationOptions(!advancing);
        const auto page = [&] {
            if (const FileURL* folder = copy->source.folderURL())
                return FolderPage(*folder, FolderPage::list(*folder), start, services_.resources,
                                  options, today());
            const auto& selection = std::get<ShelfAlbum::Source::Files>(copy->source.value());
            return FolderPage::ofSelection(selection.urls, start, services_.resources, options,
                                           today());
        }();
        photos = page.photos;
        pageCandidates = page.candidates;
        backups = page.remaining;
        copy->place(page);
        // Reloading keeps the cursor while its file is still a candidate, compared by canonical
        // path so that two spellings of one file match. Advancing, or a lost cursor, moves it to
        // the page's last photo and stamps the rotation time.
        const bool cursorKept =
            copy->cursor && std::any_of(pageCandidates.begin(), pageCandidates.end(),
                                        [&, canonical = copy->cursor->canonical()](const auto& c) {
                                            return c.canonical() == canonical;
                                        });
        if (advancing || !cursorKept) {
            copy->cursor = page.last;
            copy->lastRotation = today().clock();
        }
    } else {
        photos = demoPhotos();
        for (const Photo& photo : photos) pageCandidates.push_back(photo.url);
        // Compared as sets, so a demo page that was rearranged keeps its order.
        if (asSet(copy->current) != asSet(pageCandidates)) copy->current = pageCandidates;
    }

    // A page is replaced behind the standing one only on the desktop, for a load that advances or
    // brings a dropped photo, or for a quiet one when frames are not included. Another reload
    // there takes the stage at once.
    const bool replacing =
        shelf.mode() == Quorvel::Mode::desktop && (advancing || drop || (quiet && !includeFrames_));
    // A drop that didn't make it onto the chosen page can't be shown, so the load fails here while
    // nothing has changed yet.
    if (drop &&
        std::none_of(photos.begin(), photos.end(), [&](const Photo& p) { return p.url == *drop; }))
        throw files::FileError(files::FileError::Code::corruptFile);
    shelf.endDrop();
    // Shows the photos before their keepsakes are known; finishLoading installs them again after a
    // preparation.
    if (!replacing) services_.stage.install(photos, copy->name, demo, {});
    // The older prepare sees the stop before it publishes anything, so it can't overwrite this
    // load.
    preparation_.cancel();
    // Must run while candidates_ still holds the previous files. The same set of files keeps its
    // actor, and a different set or the demo gets a new one, before prepare reads sculptor_.
    if (demo || asSet(pageCandidates) != asSet(candidates_)) renewAnalysis();
    replacingShelf_ = replacing;
    shelf.showProgress(std::nullopt);
    if (!replacing) {
        activeAlbum_ = *copy;
        candidates_ = pageCandidates;
        shelf.transientGift().reset();
    }
    setPreparation(drop ? AlbumCard::Preparation::inspectWhenReady(*drop)
                        : AlbumCard::Preparation::shaping());
    if (restoreDesktop) shelf.layout(Quorvel::Mode::desktop, std::nullopt);

    // Photos with a built-in kind need no analysis. The demo page therefore finishes at once, as
    // does an empty page, while a single photo without a kind starts a preparation.
    if (std::any_of(photos.begin(), photos.end(), [](const Photo& p) { return !p.kind; })) {
        if (shelf.mode() == Quorvel::Mode::desktop && !replacing && includeFrames_)
            shelf.presentShelf(false);
        preparation_ = prepare(Preparation{.photos = std::move(photos),
                                           .album = copy,
                                           .backups = std::move(backups),
                                           .candidates = std::move(pageCandidates),
                                           .replacing = replacing,
                                           .quiet = quiet,
                                           .restoreDesktop = restoreDesktop,
                                           .passed = album})
                           .start(&app_);
        return;
    }
    // Only a replacement still has to be installed; otherwise the figures were put up above.
    finishLoading(*copy, pageCandidates, photos, replacing, quiet, {});
}

void AlbumLoader::finishLoading(ShelfAlbum album, const std::vector<FileURL>& files,
                                const std::vector<Photo>& photos, bool install, bool quiet,
                                const Matched& matched) {
    ShelfPresenter& shelf = app_.shelf();
    // The user may have renamed or approved this album while it was being prepared, as
    // rememberShelf does, so these fields come from the active album and not from the older copy.
    if (album.id == activeAlbum_.id) {
        album.name = activeAlbum_.name;
        album.bookmark = activeAlbum_.bookmark;
        album.approved = activeAlbum_.approved;
    }
    // Read before the state is set to ready below, because it holds what the user asked for in the
    // meantime.
    const AlbumCard::Preparation pending = services_.stage.card().preparation;
    if (install) services_.stage.install(photos, album.name, isDemo(album), matched);

    setPreparation(AlbumCard::Preparation::ready());
    activeAlbum_ = std::move(album);
    candidates_ = files;
    // For a load that isn't a replacement, load has already cleared the transient gift.
    if (replacingShelf_) shelf.transientGift().reset();
    replacingShelf_ = false;
    shelf.showProgress(std::nullopt);

    if (shelf.mode() == Quorvel::Mode::desktop) {
        // True only for a quiet load whose state is still plain shaping, so nobody has asked to
        // play, read or inspect since.
        shelf.presentShelf(quiet && pending.kind() == AlbumCard::Preparation::Case::shaping);
        shelf.collectPage();
        if (photos.empty()) shelf.showProgress(std::string(noMiniatures));
    } else {
        saveShelf();
    }
    // A waiting wish is dropped rather than opened on top of a sheet or page.
    if (services_.panel.hasSheet() || services_.pages.isOpen()) return;
    switch (pending.kind()) {
        case AlbumCard::Preparation::Case::playWhenReady:
            shelf.play();
            break;
        case AlbumCard::Preparation::Case::bookWhenReady:
            app_.openBook(std::nullopt);
            break;
        case AlbumCard::Preparation::Case::inspectWhenReady: {
            const FileURL& url = *pending.photo();
            const auto photo = std::find_if(photos.begin(), photos.end(),
                                            [&](const Photo& p) { return p.url == url; });
            // The dropped photo can be missing here when its analysis skipped it; its page then
            // opens under the file's name. The drop animation is for the desktop with motion
            // allowed.
            if (photo == photos.end())
                services_.pages.showPhoto(url, fileTitle(url));
            else if (services_.reduceMotion() || shelf.mode() != Quorvel::Mode::desktop)
                services_.pages.showPhoto(url, Quorvel::pageTitle(*photo));
            else
                shelf.dropIn(*photo);
            break;
        }
        case AlbumCard::Preparation::Case::ready:
        case AlbumCard::Preparation::Case::shaping:
            break;
    }
}

// Stores origin, mode and active album in the library. It does nothing in a rehearsal or after an
// unreadable library file, and a failure is kept as the collection error instead of being thrown
// to the caller.
void AlbumLoader::saveShelf() {
    if (!libraryReadable_ || services_.rehearsal) return;
    library_.origin = app_.shelf().shelfOrigin();
    // While a preparation is running the earlier onDesktop value stays, so a passing mode isn't
    // recorded. Playback counts as desktop.
    if (services_.stage.card().preparation.kind() == AlbumCard::Preparation::Case::ready)
        library_.onDesktop = app_.shelf().mode() != Quorvel::Mode::ready;
    try {
        // The unreadable saved album stays the one launch tries, while nothing replaced it.
        if (unreadable_ && !isDemo(activeAlbum_)) unreadable_.reset();
        library_.update(activeAlbum_, app_.collection().root);
        // With the demo standing in for a lost folder, update can leave nothing selected. The lost
        // album's id is then put back and the library written with it.
        if (unreadable_ && !library_.selected) {
            library_.selected = unreadable_;
            ShelfLibrary::write(library_, app_.collection().root.appending(ShelfLibrary::fileName));
        }
    } catch (...) {
        app_.setCollectionError(std::current_exception());
    }
}

// ---- The preparation of a page

tasks::MainTask AlbumLoader::prepare(Preparation inputs) {
    const std::stop_token stop = co_await tasks::stopToken();
    // inputs is taken by value and lives in the coroutine's frame, so this reference stays valid
    // across the waits.
    const ShelfAlbum& preparing = *inputs.album;

    Visit visit{.order = visitOrder(inputs), .accepted = {}, .skips = {}, .keepsakes = {}};
    for (std::size_t v = 0; v < visit.order.size(); ++v) {
        if (stop.stop_requested()) co_return;
        // Backups are visited only until the page is full. With 3 photos and 5 backups, one
        // skipped photo and a good first backup end the visit after 4 of 8.
        if (visit.accepted.size() == inputs.photos.size()) break;
        const FileURL& url = visit.order[v];
        if (app_.shelf().mode() == Quorvel::Mode::desktop)
            app_.shelf().showProgress("Checking " + std::to_string(v + 1) + " of " +
                                      std::to_string(visit.order.size()));
        std::optional<Pending> pending = screen(url, inputs, visit);
        if (!pending) continue;
        // pending owns a share of the actor, so it lives through the wait even if renewAnalysis
        // replaces sculptor_ meanwhile.
        auto result = co_await tasks::reply<std::shared_ptr<Skippable<Sculpture>>>(
            [&](std::function<void(std::shared_ptr<Skippable<Sculpture>>)> done) {
                pending->actor->collectible(
                    std::move(pending->request), stop,
                    [done = std::move(done)](Skippable<Sculpture> outcome) {
                        done(std::make_shared<Skippable<Sculpture>>(std::move(outcome)));
                    });
            });
        record(url, std::move(*result), visit);
    }
    // A stop during the last analysis is caught here, since the loop may end without testing
    // again.
    if (stop.stop_requested()) co_return;

    Matched matched;
    if (const std::shared_ptr<AnalysisActor> actor = sculptor_) {
        std::vector<FileURL> visited = visit.accepted;
        for (const auto& [url, text] : visit.skips) visited.push_back(url);
        // An album with gifts passes no keepsakes, so none are joined, but the call is still made
        // to refresh the album's views.
        AnalysisActor::Keepsakes pairing =
            preparing.gifts.empty() ? visit.keepsakes : AnalysisActor::Keepsakes{};
        matched = co_await tasks::reply<Matched>([&](std::function<void(Matched)> done) {
            actor->pair(std::move(pairing), inputs.candidates, std::move(visited), stop,
                        std::move(done));
        });
    }
    if (stop.stop_requested()) co_return;

    // A replacement isn't active yet and finishes from its own copy. Otherwise the active album is
    // taken, with the changes made to it during the waits.
    ShelfAlbum finishing = inputs.replacing ? preparing : activeAlbum_;
    try {
        // finalPhotos also edits finishing, so it has to run before the album is moved into
        // finishLoading.
        const std::vector<Photo> finals = finalPhotos(inputs, visit, finishing);
        finishLoading(std::move(finishing), inputs.candidates, finals, true, inputs.quiet, matched);
    } catch (...) {
        preparationFailed(inputs, std::current_exception());
    }
}

// Visible places come first, then those covered by gifts, then the backups. With three photos and
// a gift on place 1 the order is 0, 2, 1, followed by the backups.
std::vector<FileURL> AlbumLoader::visitOrder(const Preparation& inputs) {
    std::vector<FileURL> order;
    for (bool giftSlots : {false, true})
        for (std::size_t i = 0; i < inputs.photos.size(); ++i)
            if (inputs.album->gifts.contains(std::int64_t(i)) == giftSlots)
                order.push_back(inputs.photos[i].url);
    order.insert(order.end(), inputs.backups.begin(), inputs.backups.end());
    return order;
}

// Returns a request only for a photo that needs analysis. In the other cases the photo has already
// been entered in visit as accepted or skipped, and prepare moves on.
std::optional<AlbumLoader::Pending> AlbumLoader::screen(const FileURL& url,
                                                        const Preparation& inputs, Visit& visit) {
    const std::string couldNotRun(message(SkipReason::unavailable));
    std::optional<Photo> photo;
    for (const Photo& p : inputs.photos)
        if (p.url == url) photo = p;
    if (!photo) {
        // A backup: its record is made here, and a file that gives none is skipped.
        try {
            photo.emplace(url, 0, 1, demoKind(url, services_.resources));
            photo->localTitle = fileTitle(url);
        } catch (const std::exception& error) {
            qCDebug(qvShell, "the photo %s can't be read: %s", url.path().c_str(), error.what());
            visit.skips[url] = couldNotRun;
            return std::nullopt;
        }
    }
    const SubjectChoice choice = MemoryNote::read(url, app_.collection().root).choice;
    // Built-in kinds and photos the user wants framed are accepted without a keepsake.
    if (photo->kind || choice.kind() == SubjectChoice::Case::frame) {
        visit.accepted.push_back(url);
        return std::nullopt;
    }
    // Without an actor a photo can at best stand in a frame, so includeFrames_ decides between
    // accepting and skipping it.
    if (!sculptor_) {
        if (includeFrames_)
            visit.accepted.push_back(url);
        else
            visit.skips[url] = couldNotRun;
        return std::nullopt;
    }
    return Pending{.request = {url, photo->thumbnail, choice, photo->source}, .actor = sculptor_};
}

// A failed analysis skips the photo with its reason, unless frames are included; then it is
// accepted without an entry in keepsakes.
void AlbumLoader::record(const FileURL& url, Skippable<Sculpture> result, Visit& visit) const {
    if (result.ok()) {
        visit.keepsakes.insert_or_assign(url, std::move(result.value()));
        visit.accepted.push_back(url);
    } else if (includeFrames_) {
        visit.accepted.push_back(url);
    } else {
        visit.skips[url] = std::string(message(result.reason()));
    }
}

// Without skips the page stays as load chose it. Otherwise a new page is made from the accepted
// photos alone, and finishing gets its places and cursor. Keepsakes are attached at the end in
// both cases.
std::vector<Photo> AlbumLoader::finalPhotos(const Preparation& inputs, const Visit& visit,
                                            ShelfAlbum& finishing) {
    std::vector<Photo> finals;
    if (visit.skips.empty()) {
        finals = inputs.photos;
    } else {
        app_.collection().recordSkips(visit.skips);
        // With nothing accepted the page is empty, and finishLoading shows the no-miniatures
        // message on the desktop.
        if (visit.accepted.empty()) {
            finishing.current.clear();
            finishing.cursor.reset();
        } else {
            RotationOptions options;
            options.order = finishing.order;
            options.seed = finishing.seed;
            options.approved = finishing.approved;
            options.excluded = finishing.excluded;
            options.pins = finishing.pins;
            // Places under gifts are passed as covered, so the new page keeps to the album's gifts
            // as well as its pins.
            for (const auto& [slot, gift] : finishing.gifts) options.covered.insert(slot);
            options.includeBackingPhotos = true;
            const FolderPage page = FolderPage::ofSelection(visit.accepted, std::nullopt,
                                                            services_.resources, options, today());
            finals = page.photos;
            finishing.place(page);
            // Equal counts mean the visit reached its end. With 3 accepted and 1 skipped out of 8
            // it stopped early, and 4 backups weren't looked at.
            if (visit.accepted.size() + visit.skips.size() == visit.order.size()) {
                finishing.cursor = page.last;
            } else {
                // The visit stopped early: the cursor stays on the last rotating photo shown.
                std::optional<FileURL> last;
                for (const Photo& p : page.photos)
                    if (!finishing.pins.contains(p.index) && !finishing.gifts.contains(p.index))
                        last = p.url;
                // If pins and gifts hold the whole page, no rotating photo was shown and the
                // cursor the album came with is kept.
                finishing.cursor = last ? last : inputs.passed.cursor;
            }
        }
    }
    for (Photo& photo : finals) {
        const auto found = visit.keepsakes.find(photo.url);
        if (found != visit.keepsakes.end()) keep(photo, found->second);
    }
    return finals;
}

void AlbumLoader::preparationFailed(const Preparation& inputs, std::exception_ptr error) {
    replacingShelf_ = false;
    setPreparation(AlbumCard::Preparation::ready());
    app_.shelf().showProgress(std::nullopt);
    // The desktop was already laid out for this album, so a failed restore goes back to the album
    // card.
    if (inputs.restoreDesktop && !services_.panel.hasSheet()) app_.commands().showAlbum();
    // A quiet load fails without telling the user.
    if (!inputs.quiet) services_.dialogs.sheet(Alert::of(error));
}

// Goes by file contents, so a renamed copy of a demo photo still gets its built-in keepsake.
// Nothing is returned when no demo file is equal.
std::optional<Keepsake> AlbumLoader::demoKind(const FileURL& url, const FileURL& resources) {
    for (const auto& [file, kind] : demoFiles)
        if (files::contentsEqual(url.filesystemPath(), resources.appending(file).filesystemPath()))
            return kind;
    return std::nullopt;
}

// The keepsake's bounds are fractions of the tile. A tile at (100, 50) sized 200 by 100 with
// bounds at (0.25, 0.1) sized 0.5 by 0.8 gives a cutout at (150, 60) sized 100 by 80. Without a
// result the whole tile is the cutout.
void AlbumLoader::keep(Photo& photo, std::optional<Sculpture> result) {
    const geo::Rect& t = photo.tile;
    QPainterPath path;
    if (result) {
        const geo::Rect& b = result->bounds;
        path.addRect(t.minX() + t.width() * b.minX(), t.minY() + t.height() * b.minY(),
                     b.width() * t.width(), b.height() * t.height());
    } else {
        path.addRect(t.minX(), t.minY(), t.width(), t.height());
    }
    photo.cutout = path;
    // Moved last, because the bounds used above belong to result.
    photo.sculpture = std::move(result);
}

}  // namespace qv
