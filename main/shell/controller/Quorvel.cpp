#include "main/shell/controller/Quorvel.h"

#include <sys/stat.h>

#include <QDate>
#include <QString>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <set>

#include "main/collection/MemoryNote.h"
#include "main/pages/DisplayName.h"
#include "main/shell/controller/Log.h"
#include "main/shell/stage/GiftScene.h"
#include "main/shell/stage/PlatformTexts.h"
#include "platform/crypto/Crypto.h"
#include "platform/crypto/Uuid.h"
#include "platform/files/FileError.h"
#include "platform/files/FileSystem.h"
#include "platform/geometry/Numeric.h"
#include "platform/json/Coding.h"
#include "platform/text/Text.h"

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

std::set<FileURL> asSet(const std::vector<FileURL>& urls) {
    return {urls.begin(), urls.end()};
}

ShelfAlbum demoAlbum() {
    return ShelfAlbum(crypto::Uuid::random(), "Japan 2023", ShelfAlbum::Source::demo(),
                      crypto::randomSeed());
}

bool isDemo(const ShelfAlbum& album) {
    return std::holds_alternative<ShelfAlbum::Source::Demo>(album.source.value());
}

// A demonstration run's collection folder: made here and nowhere else, private.
FileURL makeDemoFolder(const std::filesystem::path& temporary) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::filesystem::path path =
            temporary / ("Quorvel-demo-" + crypto::Uuid::random().text());
        if (::mkdir(path.c_str(), 0700) == 0) {
            ::chmod(path.c_str(), 0700);  // whatever the umask took away
            return FileURL::fromPath(path.string());
        }
        if (errno != EEXIST) break;
    }
    // Without a folder of its own the run stores nothing anywhere it could read back.
    return FileURL::fromPath(
        (temporary / ("Quorvel-demo-" + crypto::Uuid::random().text())).string());
}

}  // namespace

Frequency Quorvel::frequencyForHours(std::optional<std::int64_t> hours) {
    // The range first: adding 1 to a stored maximum would overflow.
    if (!hours || *hours < -1 || *hours > 8) return Frequency::daily;
    static constexpr std::array<Frequency, 10> table{
        Frequency::manual, Frequency::daily,     Frequency::hourly, Frequency::twoHours,
        Frequency::daily,  Frequency::fourHours, Frequency::daily,  Frequency::daily,
        Frequency::daily,  Frequency::eightHours};
    return table[std::size_t(*hours + 1)];
}

double Quorvel::storedZoom(std::optional<double> zoom) {
    return zoom && std::isfinite(*zoom) ? *zoom : 1.0;
}

Quorvel::Quorvel(Services services)
    : collection(services.collection),
      rehearsal(services.rehearsal),
      activeAlbum(demoAlbum()),
      sculptor(services.sculptors ? services.sculptors() : nullptr),
      resources(services.resources),
      desktop(services.system),
      services_(std::move(services)) {
    if (!rehearsal) {
        if (const auto& store = services_.settings) {
            includeFrames = store->boolValue("includeFrames").value_or(false);
            shelfZoom = storedZoom(store->doubleValue("shelfZoom"));
            frequency = frequencyForHours(store->integerValue("rotationHours"));
        }
    } else {
        collection.root = makeDemoFolder(services_.temporaryFolder);
        shelfZoom = 1;
        frequency = Frequency::manual;
    }
    services_.panel.sheetEnded = [self = QPointer<Quorvel>(this)] {
        if (self) self->sheetEnded();
    };
}

Quorvel::~Quorvel() {
    preparation.cancel();
    importTask.cancel();
}

void Quorvel::cancelReplacement() {
    if (!replacingShelf) return;
    preparation.cancel();
    replacingShelf = false;
    setPreparation(AlbumCard::Preparation::ready());
    showProgress(std::nullopt);
}

Reveal Quorvel::settled() const {
    const auto count = std::int64_t(services_.stage.card().photos.size());
    Reveal reveal{.time = double(count) * 3.1 + 2.4, .count = count, .order = {}};
    for (const Photo& photo : orderedPhotos()) reveal.order.push_back(photo.index);
    return reveal;
}

void Quorvel::setPreparation(AlbumCard::Preparation state) {
    services_.stage.card().preparation = std::move(state);
    services_.stage.redisplayCard();
}

void Quorvel::showProgress(const std::optional<std::string>& text) {
    services_.panel.setProgress(text);
}

void Quorvel::updateControls() {
    services_.panel.setRestoreButtonVisible(!desktop.hidden().empty());
    positionRestoreButton();
    services_.panel.rebuildMenu();
}

void Quorvel::alertNoPhotos() {
    services_.dialogs.runModal(
        Alert{.message = std::string(noPhotosMessage),
              .informative = std::string(platformTexts::noReadablePhotosInformative),
              .buttons = {},
              .field = std::nullopt});
}

bool Quorvel::loadForCommand(const ShelfAlbum& album, bool advancing) {
    try {
        load(album, advancing, false, false, std::nullopt);
        return true;
    } catch (const std::exception& error) {
        qCDebug(qvShell, "the album %s can't be loaded: %s", album.name.c_str(), error.what());
        alertNoPhotos();
        return false;
    }
}

std::vector<Photo> Quorvel::demoPhotos() const {
    std::vector<Photo> photos;
    for (std::size_t i = 0; i < demoFiles.size(); ++i)
        photos.emplace_back(resources.appending(demoFiles[i].first), std::int64_t(i), 3,
                            demoFiles[i].second);
    return photos;
}

// ---- Loading

void Quorvel::restoreSession() {
    auto cardURLs = [this] {
        std::vector<FileURL> urls;
        for (const Photo& photo : services_.stage.card().photos) urls.push_back(photo.url);
        return urls;
    };
    activeAlbum.current = candidates = cardURLs();
    if (!rehearsal) {
        const FileURL file = collection.root.appending(ShelfLibrary::fileName);
        library = ShelfLibrary();
        if (std::filesystem::exists(file.filesystemPath())) {
            try {
                library = json::decode<ShelfLibrary>(
                    files::readRegularFile(file.filesystemPath(), 64 << 20));
            } catch (const std::exception& error) {
                qCWarning(qvShell, "the shelf library %s can't be read: %s", file.path().c_str(),
                          error.what());
                libraryReadable = false;
                library = ShelfLibrary();
            }
        }
        shelfOrigin = library.origin;

        const auto& args = services_.arguments;
        if (args.size() == 3 && args[1] == "--album") {
            try {
                useFolder(FileURL::fromPath(args[2]), std::nullopt);
            } catch (const std::exception& error) {
                qCDebug(qvShell, "the album folder %s can't be used: %s", args[2].c_str(),
                        error.what());
                alertNoPhotos();
            }
        } else if (library.selected) {
            const auto saved =
                std::find_if(library.albums.begin(), library.albums.end(),
                             [&](const auto& a) { return a.id == *library.selected; });
            if (saved != library.albums.end()) {
                const bool onDesktop = library.onDesktop;
                try {
                    load(*saved, false, false, onDesktop, std::nullopt);
                    if (onDesktop) return;
                } catch (const std::exception& error) {
                    qCWarning(qvShell, "the saved album %s can't be loaded: %s",
                              saved->name.c_str(), error.what());
                    setPreparation(AlbumCard::Preparation::ready());
                    activeAlbum.current = candidates = cardURLs();
                }
            }
        }
    }
    if (!hasSheet()) showAlbum();
}

void Quorvel::useFolder(const FileURL& folder, const std::optional<FileURL>& after) {
    ShelfAlbum album(crypto::Uuid::random(), std::string(folder.lastComponent()),
                     ShelfAlbum::Source::folder(folder), crypto::randomSeed());
    album.cursor = after;
    load(album, after.has_value(), false, false, std::nullopt);
}

void Quorvel::load(const ShelfAlbum& album, bool advancing, bool quiet, bool restoreDesktop,
                   const std::optional<FileURL>& drop) {
    auto copy = std::make_shared<ShelfAlbum>(album);
    std::vector<Photo> photos;
    std::vector<FileURL> pageCandidates, backups;
    const bool demo = isDemo(*copy);
    if (!demo) {
        copy->resolveFolder();
        std::optional<FileURL> start;
        if (advancing) {
            start = copy->cursor;
            if (copy->order == RotationOrder::anniversary && copy->lastRotation) {
                const auto& calendar = today().calendar;
                const auto last = calendar.components(*copy->lastRotation);
                if (!last || last != calendar.components(today().clock())) start.reset();
            }
        }
        const RotationOptions options = copy->rotationOptions(!advancing);
        const auto page = [&] {
            if (const FileURL* folder = copy->source.folderURL())
                return FolderPage(*folder, FolderPage::list(*folder), start, resources, options,
                                  today());
            const auto& selection = std::get<ShelfAlbum::Source::Files>(copy->source.value());
            return FolderPage::ofSelection(selection.urls, start, resources, options, today());
        }();
        photos = page.photos;
        pageCandidates = page.candidates;
        backups = page.remaining;
        copy->place(page);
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
        if (asSet(copy->current) != asSet(pageCandidates)) copy->current = pageCandidates;
    }

    const bool replacing =
        mode == Mode::desktop && (advancing || drop || (quiet && !includeFrames));
    if (drop &&
        std::none_of(photos.begin(), photos.end(), [&](const Photo& p) { return p.url == *drop; }))
        throw files::FileError(files::FileError::Code::corruptFile);
    endDrop();
    if (!replacing) services_.stage.install(photos, copy->name, demo, {});
    preparation.cancel();
    if (demo || asSet(pageCandidates) != asSet(candidates))
        sculptor = services_.sculptors ? services_.sculptors() : nullptr;
    replacingShelf = replacing;
    showProgress(std::nullopt);
    if (!replacing) {
        activeAlbum = *copy;
        candidates = pageCandidates;
        transientGift.reset();
    }
    setPreparation(drop ? AlbumCard::Preparation::inspectWhenReady(*drop)
                        : AlbumCard::Preparation::shaping());
    if (restoreDesktop) layout(Mode::desktop, std::nullopt);

    if (std::any_of(photos.begin(), photos.end(), [](const Photo& p) { return !p.kind; })) {
        if (mode == Mode::desktop && !replacing && includeFrames) presentShelf(false);
        preparation = prepare(Preparation{.photos = std::move(photos),
                                          .album = copy,
                                          .backups = std::move(backups),
                                          .candidates = std::move(pageCandidates),
                                          .replacing = replacing,
                                          .quiet = quiet,
                                          .restoreDesktop = restoreDesktop,
                                          .passed = album})
                          .start(this);
        return;
    }
    finishLoading(*copy, pageCandidates, photos, replacing, quiet, {});
}

void Quorvel::finishLoading(ShelfAlbum album, const std::vector<FileURL>& files,
                            const std::vector<Photo>& photos, bool install, bool quiet,
                            const Matched& matched) {
    if (album.id == activeAlbum.id) {
        album.name = activeAlbum.name;
        album.bookmark = activeAlbum.bookmark;
        album.approved = activeAlbum.approved;
    }
    const AlbumCard::Preparation pending = services_.stage.card().preparation;
    if (install) services_.stage.install(photos, album.name, isDemo(album), matched);

    setPreparation(AlbumCard::Preparation::ready());
    activeAlbum = std::move(album);
    candidates = files;
    if (replacingShelf) transientGift.reset();
    replacingShelf = false;
    showProgress(std::nullopt);

    if (mode == Mode::desktop) {
        presentShelf(quiet && pending.kind() == AlbumCard::Preparation::Case::shaping);
        collectPage();
        if (photos.empty()) showProgress(std::string(noMiniatures));
    } else {
        saveShelf();
    }
    if (hasSheet() || services_.pages.isOpen()) return;
    switch (pending.kind()) {
        case AlbumCard::Preparation::Case::playWhenReady:
            play();
            break;
        case AlbumCard::Preparation::Case::bookWhenReady:
            openBook(std::nullopt);
            break;
        case AlbumCard::Preparation::Case::inspectWhenReady: {
            const FileURL& url = *pending.photo();
            const auto photo = std::find_if(photos.begin(), photos.end(),
                                            [&](const Photo& p) { return p.url == url; });
            if (photo == photos.end()) {
                services_.pages.showPhoto(url, fileTitle(url));
            } else if (services_.reduceMotion() || mode != Mode::desktop) {
                services_.pages.showPhoto(url, pageTitle(*photo));
            } else {
                dropping = *photo;
                began = services_.frames.now();
                drawDrop(0);
                if (!services_.headless && dropping)
                    dropLink = services_.frames.link([self = QPointer<Quorvel>(this)] {
                        if (self) self->drawDrop(self->services_.frames.now() - self->began);
                    });
            }
            break;
        }
        case AlbumCard::Preparation::Case::ready:
        case AlbumCard::Preparation::Case::shaping:
            break;
    }
}

void Quorvel::saveShelf() {
    if (!libraryReadable || rehearsal) return;
    library.origin = shelfOrigin;
    if (services_.stage.card().preparation.kind() == AlbumCard::Preparation::Case::ready)
        library.onDesktop = mode != Mode::ready;
    try {
        library.update(activeAlbum, collection.root);
    } catch (...) {
        collectionError = std::current_exception();
    }
}

// ---- The preparation of a page

tasks::MainTask Quorvel::prepare(Preparation inputs) {
    const std::stop_token stop = co_await tasks::stopToken();
    const ShelfAlbum& preparing = *inputs.album;

    std::vector<FileURL> visit;
    for (bool giftSlots : {false, true})
        for (std::size_t i = 0; i < inputs.photos.size(); ++i)
            if (preparing.gifts.contains(std::int64_t(i)) == giftSlots)
                visit.push_back(inputs.photos[i].url);
    visit.insert(visit.end(), inputs.backups.begin(), inputs.backups.end());

    std::vector<FileURL> accepted;
    std::map<FileURL, std::string> skips;
    AnalysisActor::Keepsakes keepsakes;
    const std::string couldNotRun(message(SkipReason::unavailable));

    for (std::size_t v = 0; v < visit.size(); ++v) {
        if (stop.stop_requested()) co_return;
        if (accepted.size() == inputs.photos.size()) break;
        const FileURL& url = visit[v];
        if (mode == Mode::desktop)
            showProgress("Checking " + std::to_string(v + 1) + " of " +
                         std::to_string(visit.size()));

        std::optional<Photo> photo;
        for (const Photo& p : inputs.photos)
            if (p.url == url) photo = p;
        if (!photo) {
            try {
                photo.emplace(url, 0, 1, demoKind(url, resources));
                photo->localTitle = fileTitle(url);
            } catch (const std::exception& error) {
                qCDebug(qvShell, "the photo %s can't be read: %s", url.path().c_str(),
                        error.what());
                skips[url] = couldNotRun;
                continue;
            }
        }
        const SubjectChoice choice = MemoryNote::read(url, collection.root).choice;
        if (photo->kind || choice.kind() == SubjectChoice::Case::frame) {
            accepted.push_back(url);
            continue;
        }
        const std::shared_ptr<AnalysisActor> actor = sculptor;
        if (!actor) {
            if (includeFrames)
                accepted.push_back(url);
            else
                skips[url] = couldNotRun;
            continue;
        }
        AnalysisActor::Request request{url, photo->thumbnail, choice, photo->source};
        auto result = co_await tasks::reply<std::shared_ptr<Skippable<Sculpture>>>(
            [&](std::function<void(std::shared_ptr<Skippable<Sculpture>>)> done) {
                actor->collectible(
                    std::move(request), stop,
                    [done = std::move(done)](Skippable<Sculpture> outcome) {
                        done(std::make_shared<Skippable<Sculpture>>(std::move(outcome)));
                    });
            });
        if (result->ok()) {
            keepsakes.insert_or_assign(url, std::move(result->value()));
            accepted.push_back(url);
        } else if (includeFrames) {
            accepted.push_back(url);
        } else {
            skips[url] = std::string(message(result->reason()));
        }
    }
    if (stop.stop_requested()) co_return;

    Matched matched;
    if (const std::shared_ptr<AnalysisActor> actor = sculptor) {
        std::vector<FileURL> visited = accepted;
        for (const auto& [url, text] : skips) visited.push_back(url);
        AnalysisActor::Keepsakes pairing =
            preparing.gifts.empty() ? keepsakes : AnalysisActor::Keepsakes{};
        matched = co_await tasks::reply<Matched>([&](std::function<void(Matched)> done) {
            actor->pair(std::move(pairing), inputs.candidates, std::move(visited), stop,
                        std::move(done));
        });
    }
    if (stop.stop_requested()) co_return;

    ShelfAlbum finishing = inputs.replacing ? preparing : activeAlbum;
    std::vector<Photo> finals;
    try {
        if (skips.empty()) {
            finals = inputs.photos;
        } else {
            collection.recordSkips(skips);
            if (accepted.empty()) {
                finishing.current.clear();
                finishing.cursor.reset();
            } else {
                RotationOptions options;
                options.order = finishing.order;
                options.seed = finishing.seed;
                options.approved = finishing.approved;
                options.excluded = finishing.excluded;
                options.pins = finishing.pins;
                for (const auto& [slot, gift] : finishing.gifts) options.covered.insert(slot);
                options.includeBackingPhotos = true;
                const FolderPage page =
                    FolderPage::ofSelection(accepted, std::nullopt, resources, options, today());
                finals = page.photos;
                finishing.place(page);
                if (accepted.size() + skips.size() == visit.size()) {
                    finishing.cursor = page.last;
                } else {
                    std::optional<FileURL> last;
                    for (const Photo& p : page.photos)
                        if (!finishing.pins.contains(p.index) && !finishing.gifts.contains(p.index))
                            last = p.url;
                    finishing.cursor = last ? last : inputs.passed.cursor;
                }
            }
        }
        for (Photo& photo : finals) {
            const auto found = keepsakes.find(photo.url);
            if (found != keepsakes.end()) keep(photo, found->second);
        }
        finishLoading(finishing, inputs.candidates, finals, true, inputs.quiet, matched);
    } catch (...) {
        preparationFailed(inputs, std::current_exception());
    }
}

void Quorvel::preparationFailed(const Preparation& inputs, std::exception_ptr error) {
    replacingShelf = false;
    setPreparation(AlbumCard::Preparation::ready());
    showProgress(std::nullopt);
    if (inputs.restoreDesktop && !hasSheet()) showAlbum();
    if (!inputs.quiet) services_.dialogs.sheet(Alert::of(error));
}

// ---- Rotation

void Quorvel::schedule(bool resuming) {
    timer.reset();
    if (!(resuming && library.due)) {
        const json::Date now = today().clock();
        switch (frequency) {
            case Frequency::hourly:
                library.due = json::Date{now.sinceReferenceDate + 3600};
                break;
            case Frequency::twoHours:
                library.due = json::Date{now.sinceReferenceDate + 7200};
                break;
            case Frequency::fourHours:
                library.due = json::Date{now.sinceReferenceDate + 14400};
                break;
            case Frequency::eightHours:
                library.due = json::Date{now.sinceReferenceDate + 28800};
                break;
            case Frequency::manual:
                library.due.reset();
                break;
            case Frequency::daily: {
                library.due.reset();
                const auto& calendar = today().calendar;
                if (const auto day = calendar.components(now)) {
                    const QDate next =
                        QDate(int(day->year), int(day->month), int(day->day)).addDays(1);
                    if (next.isValid())
                        library.due = calendar.startOfDay(
                            {.year = next.year(), .month = next.month(), .day = next.day()});
                }
                break;
            }
        }
    }
    saveShelf();
    if (library.due)
        timer = services_.timers.at(*library.due, [self = QPointer<Quorvel>(this)] {
            if (self) self->automaticChange();
        });
}

void Quorvel::automaticChange() {
    const bool free =
        mode != Mode::playing && !dropping && !services_.pages.isOpen() && !hasSheet() &&
        services_.stage.card().preparation.kind() == AlbumCard::Preparation::Case::ready;
    if (free) {
        advance(true);
        schedule(false);
        return;
    }
    timer = services_.timers.after(15, [self = QPointer<Quorvel>(this)] {
        if (self) self->automaticChange();
    });
}

void Quorvel::advance(bool automatic) {
    if (mode == Mode::playing) return;
    if (isDemo(activeAlbum)) {
        if (mode == Mode::desktop) {
            std::vector<std::size_t> unpinned;
            for (std::size_t i = 0; i < activeAlbum.current.size(); ++i)
                if (!activeAlbum.pins.contains(std::int64_t(i))) unpinned.push_back(i);
            if (!unpinned.empty()) {
                const auto before = activeAlbum.current;
                for (std::size_t k = 0; k < unpinned.size(); ++k)
                    activeAlbum.current[unpinned[(k + 1) % unpinned.size()]] = before[unpinned[k]];
            }
            transientGift.reset();
            presentShelf(automatic);
        } else if (mode == Mode::ready && !automatic) {
            play();
        }
        return;
    }
    try {
        load(activeAlbum, true, automatic, false, std::nullopt);
    } catch (const std::exception& error) {
        qCDebug(qvShell, "the next photos of %s can't be loaded: %s", activeAlbum.name.c_str(),
                error.what());
        if (!automatic) alertNoPhotos();
    }
}

void Quorvel::nextMemories() {
    if (hasSheet()) return;
    cancelReplacement();
    if (services_.pages.isOpen()) layout(mode, rootFrame.origin);
    advance(false);
}

// ---- Album commands

void Quorvel::saveAlbum() {
    if (mode == Mode::playing || !libraryReadable) return;
    Alert alert;
    alert.message = std::string(platformTexts::saveShelfMessage);
    alert.informative =
        isDemo(activeAlbum)
            ? "Remember this shelf, its position and pinned keepsakes."
            : "Quorvel will reopen the selected photos and restore your pins at launch. New files "
              "need your approval. Choose Forget This Shelf to stop reopening it.";
    alert.buttons = {"Save Shelf", "Cancel"};
    alert.field = Alert::TextField{.text = activeAlbum.name, .accessibilityLabel = "Shelf name"};
    services_.dialogs.sheet(alert, [self = QPointer<Quorvel>(this)](const AlertResponse& r) {
        if (!self) return;
        const std::string name = shelfName(r.text);
        if (r.button != 0 || name.empty()) return;
        try {
            self->rememberShelf(name);
        } catch (...) {
            self->services_.dialogs.sheet(Alert::of(std::current_exception()));
        }
    });
}

std::string Quorvel::shelfName(const std::string& typed) {
    return text::graphemePrefix(text::trimmed(typed), 50);
}

void Quorvel::rememberShelf(const std::string& name) {
    ShelfAlbum album = activeAlbum;
    album.name = name;
    if (album.source.folderURL() && !album.approved) album.approved = asSet(candidates);
    ShelfLibrary copy = library;
    copy.remember(album);
    copy.origin = shelfOrigin;
    copy.onDesktop = mode == Mode::desktop;
    copy.update(album, collection.root);
    library = std::move(copy);
    activeAlbum = std::move(album);
    services_.stage.setAlbumName(activeAlbum.name);
    updateControls();
}

void Quorvel::forgetAlbum() {
    Alert alert;
    alert.message = "Forget this shelf?";
    alert.informative = std::string(platformTexts::forgetShelfInformative);
    alert.buttons = {"Forget Shelf", "Cancel"};
    services_.dialogs.sheet(alert, [self = QPointer<Quorvel>(this)](const AlertResponse& r) {
        if (!self || r.button != 0) return;
        self->library.forget(self->activeAlbum.id);
        self->saveShelf();
        self->loadDemo();
    });
}

void Quorvel::loadDemo() {
    try {
        load(demoAlbum(), false, false, false, std::nullopt);
    } catch (...) {
        services_.dialogs.sheet(Alert::of(std::current_exception()));
        return;
    }
    showAlbum();
}

void Quorvel::resumeAlbum(const std::string& id) {
    if (mode == Mode::playing) return;
    const auto saved = std::find_if(library.albums.begin(), library.albums.end(),
                                    [&](const ShelfAlbum& a) { return a.id.text() == id; });
    if (saved == library.albums.end()) return;
    if (loadForCommand(*saved, false) && !hasSheet()) showAlbum();
}

void Quorvel::setOrder(const std::string& order) {
    if (mode == Mode::playing) return;
    const auto named = std::find_if(rotationOrders.begin(), rotationOrders.end(),
                                    [&](const auto& c) { return c.raw == order; });
    if (named == rotationOrders.end()) return;
    ShelfAlbum album = activeAlbum;
    album.order = named->value;
    album.cursor.reset();
    album.seed = crypto::randomSeed();
    if (services_.pages.isOpen()) layout(mode, rootFrame.origin);
    if (loadForCommand(album, true)) updateControls();
}

void Quorvel::showAlbum() {
    cancelReplacement();
    showProgress(std::nullopt);
    desktop.restore();
    if (services_.stage.card().preparation.kind() != AlbumCard::Preparation::Case::ready)
        setPreparation(AlbumCard::Preparation::shaping());
    displayLink.reset();
    layout(Mode::ready, std::nullopt);
    services_.stage.display(Reveal{.time = -1, .count = 3, .order = {}});
    saveShelf();
}

std::vector<Photo> Quorvel::orderedPhotos() const {
    const auto& card = services_.stage.card().photos;
    std::vector<Photo> ordered;
    for (const FileURL& url : activeAlbum.current) {
        const auto photo =
            std::find_if(card.begin(), card.end(), [&](const Photo& p) { return p.url == url; });
        if (photo != card.end()) ordered.push_back(*photo);
    }
    return ordered.size() == card.size() ? ordered : card;
}

void Quorvel::explainFullShelf() {
    Alert alert;
    alert.message = "Unpin a keepsake first";
    alert.informative = "Every place on this shelf is pinned.";
    services_.dialogs.sheet(alert);
}

void Quorvel::togglePin(const std::string& id, const std::optional<Postcard>& received) {
    ShelfAlbum album = activeAlbum;
    auto gift = std::find_if(album.gifts.begin(), album.gifts.end(),
                             [&](const auto& g) { return g.second == id; });
    auto pin = std::find_if(album.pins.begin(), album.pins.end(),
                            [&](const auto& p) { return p.second.path() == id; });
    if (gift != album.gifts.end()) {
        album.gifts.erase(gift);
    } else if (pin != album.pins.end()) {
        album.pins.erase(pin);
    } else {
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
            const auto standing = std::find_if(free.begin(), free.end(), [&](std::int64_t s) {
                return album.current[std::size_t(s)] == *url;
            });
            const std::int64_t slot = standing != free.end() ? *standing : free.front();
            const auto elsewhere = std::find(album.current.begin(), album.current.end(), *url);
            if (elsewhere != album.current.end())
                std::iter_swap(elsewhere, album.current.begin() + slot);
            else
                album.current[std::size_t(slot)] = *url;
            album.pins.insert_or_assign(slot, *url);
        } else {
            std::optional<std::int64_t> slot;
            if (transientGift && transientGift->second == *received &&
                std::find(free.begin(), free.end(), transientGift->first) != free.end())
                slot = transientGift->first;
            album.gifts[slot.value_or(free[free.size() / 2])] = id;
        }
    }
    refreshBook(album, received ? std::optional<std::string>(id) : std::nullopt);
}

void Quorvel::excludePhoto(const std::string& id) {
    const auto url = std::find_if(candidates.begin(), candidates.end(),
                                  [&](const FileURL& c) { return c.path() == id; });
    if (url == candidates.end() || isDemo(activeAlbum)) return;
    if (candidates.size() == 1) {
        Alert alert;
        alert.message = "Keep at least one photo";
        alert.informative =
            "Choose another album or forget this shelf to stop showing the last photo.";
        services_.dialogs.sheet(alert);
        return;
    }
    const FileURL hidden = *url;
    ShelfAlbum album = activeAlbum;
    std::erase_if(album.pins, [&](const auto& p) { return p.second == hidden; });
    album.excluded.insert(hidden);
    std::erase(album.current, hidden);
    if (services_.pages.isOpen()) layout(mode, rootFrame.origin);
    if (loadForCommand(album, false)) showBook();
}

// ---- Layout

void Quorvel::layout(Mode next, const std::optional<geo::Point>& restoring) {
    endDrop();
    const auto screen = services_.panel.screen();
    if (!screen) return;
    const geo::Rect& v = screen->visibleFrame;
    handling.clear();
    pinch.reset();
    services_.stage.setHoveredCaption(std::nullopt);

    const ShelfLayout sizing = shelfLayout(v, restoring ? restoring : shelfOrigin);
    const double f = sizing.base;
    playback = next == Mode::playing ? std::optional<ShelfLayout>(sizing) : std::nullopt;
    if (services_.pages.isOpen()) services_.pages.closeAll();

    mode = next;
    services_.panel.setToolTip(std::nullopt);
    services_.panel.setLevel(next);
    services_.panel.setCardOnSurface(std::nullopt);

    ShelfStage& stage = services_.stage;
    auto setStage = [&](const geo::Rect& frame) {
        if (!(stage.frame() == frame)) stage.setFrame(frame);
    };
    switch (next) {
        case Mode::ready: {
            const geo::Size p{764 * f, 408 * f};
            const geo::Point o = restoring
                                     ? *restoring
                                     : geo::Point{v.midX() - p.width / 2, v.midY() - p.height / 2};
            // At most the far edge first, so that a panel larger than the frame keeps its near
            // edge.
            services_.panel.setFrame({{std::max(std::min(o.x, v.maxX() - p.width), v.minX()),
                                       std::max(std::min(o.y, v.maxY() - p.height), v.minY())},
                                      p});
            setStage({{-52 * f, -101 * f}, {1240 * f, 640 * f}});
            break;
        }
        case Mode::playing:
            services_.panel.setFrame(v);
            setStage(sizing.playbackStage(crossfade ? 1 : 0));
            if (crossfade)
                services_.panel.setCardOnSurface(geo::Rect{
                    {(v.width() - 756 * f) / 2, (v.height() - 400 * f) / 2}, {756 * f, 400 * f}});
            break;
        case Mode::desktop:
            positionShelf(sizing);
            break;
    }
    updateControls();
    stage.showLayers(next);
    if (!services_.headless) services_.panel.orderFront(next != Mode::desktop);
    installInteractions();
}

ShelfLayout Quorvel::shelfLayout(const geo::Rect& v,
                                 const std::optional<geo::Point>& origin) const {
    if (origin) return ShelfLayout::sized(shelfZoom, v, *origin);
    // The shelf rectangle's place on a stage centred at the fit scale: its centre lies 220
    // points right of the stage's and 15 above it (y down).
    const ShelfLayout centred = ShelfLayout::sized(shelfZoom, v, v.origin);
    return ShelfLayout::sized(shelfZoom, v,
                              {v.midX() + 220 * centred.base - centred.frame.width() / 2,
                               v.midY() - 15 * centred.base - centred.frame.height() / 2});
}

// ---- Playback and the shelf

void Quorvel::play() {
    if (hasSheet()) return;
    if (services_.stage.card().preparation.kind() != AlbumCard::Preparation::Case::ready) {
        setPreparation(AlbumCard::Preparation::playWhenReady());
        return;
    }
    if (services_.stage.card().photos.empty()) {
        showBook();
        return;
    }
    if (mode == Mode::desktop && !services_.pages.isOpen())
        shelfOrigin = services_.panel.frame().origin;
    displayLink.reset();
    transientGift.reset();
    pendingLanding = false;
    crossfade = services_.reduceMotion();
    layout(Mode::playing, std::nullopt);
    if (const auto screen = services_.panel.screen()) {
        desktop.reveal(desktop::Screen{.frame = screen->frame,
                                       .devicePixelRatio = screen->devicePixelRatio,
                                       .display = screen->display});
        updateControls();
    }
    renderFrame(0);
    if (services_.headless || mode != Mode::playing) return;
    began = services_.frames.now();
    displayLink = services_.frames.link([self = QPointer<Quorvel>(this)] {
        if (self) self->renderFrame(self->services_.frames.now() - self->began);
    });
}

void Quorvel::renderFrame(double t) {
    const bool over =
        services_.renderPlayback ? services_.renderPlayback(*this, t) : t >= settled().time;
    if (!over || mode != Mode::playing) return;
    displayLink.reset();
    layout(Mode::desktop, std::nullopt);
    presentShelf(false);
    collectPage();
}

void Quorvel::drawDrop(double t) {
    if (!dropping) return;
    if (services_.drawDrop) services_.drawDrop(*this, t);
    if (t < 1.24) return;
    const Photo photo = *dropping;
    endDrop();
    if (!hasSheet() && !services_.pages.isOpen())
        services_.pages.showPhoto(photo.url, pageTitle(photo));
}

void Quorvel::endDrop() {
    if (!dropping) return;
    dropLink.reset();
    const Photo photo = std::move(*dropping);
    dropping.reset();
    services_.stage.endDrop(photo, settled());
}

void Quorvel::presentShelf(bool landing) {
    endDrop();
    if (activeAlbum.current.empty())
        for (const Photo& photo : services_.stage.card().photos)
            activeAlbum.current.push_back(photo.url);
    const Reveal rest = settled();
    services_.stage.display(rest);

    std::map<std::string, Postcard> kept;
    if (!activeAlbum.gifts.empty()) {
        try {
            for (auto& [id, card] : collection.gifts()) kept.insert_or_assign(id, std::move(card));
        } catch (const std::exception& error) {
            qCWarning(qvShell, "the kept gifts can't be read: %s", error.what());
        }
    }
    const std::vector<Photo> ordered = orderedPhotos();
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        const Photo& photo = ordered[i];
        std::optional<Postcard> card;
        if (const auto id = activeAlbum.gifts.find(std::int64_t(i)); id != activeAlbum.gifts.end())
            if (const auto found = kept.find(id->second); found != kept.end()) card = found->second;
        if (!card && transientGift && transientGift->first == std::int64_t(i))
            card = transientGift->second;
        if (!card) continue;
        std::optional<GiftScene> scene;
        try {
            scene.emplace(card->item, services_.stage.templates(),
                          services_.stage.sceneRoot().get());
        } catch (const std::exception& error) {
            qCDebug(qvShell, "the gift on %s has no keepsake scene: %s", photo.url.path().c_str(),
                    error.what());
            continue;
        }
        const double x = rest.x(photo);
        const double floor = rest.floor();
        auto figure = scene->figure->clone();
        figure->setScale({scene->height, scene->height, scene->height});
        figure->setPosition({x, scene->height / 2 + 640 - floor, 0});
        services_.stage.standGift(
            photo.index, GiftStand{.figure = figure,
                                   .width = scene->width,
                                   .sender = card->from,
                                   .badge = {{x - 60, floor + 9}, {120, 21}},
                                   .open = [self = QPointer<Quorvel>(this), postcard = *card] {
                                       if (self) self->present(postcard, false);
                                   }});
    }
    installInteractions();
    saveShelf();
    if (landing && !services_.reduceMotion()) {
        pendingLanding = true;
        revealTimer = services_.timers.after(
            3,
            [self = QPointer<Quorvel>(this)] {
                if (self) self->landIfVisible();
            },
            true);
        landIfVisible();
    }
}

void Quorvel::landIfVisible() {
    // Nothing to land, or never here: the timer would only wake to find the same.
    if (!pendingLanding || mode != Mode::desktop || services_.reduceMotion()) {
        revealTimer.reset();
        return;
    }
    // Not yet: the timer tries again.
    if (services_.pages.isOpen() || !services_.panel.isVisible() || services_.panel.isMinimized() ||
        grabPoint || pinch)
        return;
    const auto screen = services_.panel.screen();
    if (!screen ||
        !desktop.isShelfVisible(services_.panel.frame(),
                                desktop::Screen{.frame = screen->frame,
                                                .devicePixelRatio = screen->devicePixelRatio,
                                                .display = screen->display}))
        return;
    pendingLanding = false;
    revealTimer.reset();
    services_.stage.land(orderedPhotos(), [this](std::int64_t place) {
        return activeAlbum.pins.contains(place) || activeAlbum.gifts.contains(place);
    });
}

void Quorvel::collectPage() {
    if (services_.stage.card().isDemo) return;
    std::vector<CollectionStore::Outcome> visible;
    const std::vector<Photo> ordered = orderedPhotos();
    for (std::size_t i = 0; i < ordered.size(); ++i)
        if (!activeAlbum.gifts.contains(std::int64_t(i)))
            visible.push_back({ordered[i].url, ordered[i].giftItem()});
    try {
        collection.collect(visible);
        collectionError = nullptr;
    } catch (...) {
        collectionError = std::current_exception();
    }
}

// ---- Handling the keepsakes

void Quorvel::installInteractions() {
    if (mode != Mode::desktop || services_.pages.isOpen()) return;
    ShelfStage& stage = services_.stage;
    const Reveal rest = settled();
    const double floor = rest.floor();
    std::vector<ShelfInteraction::Item> items;
    for (const Photo& photo : orderedPhotos()) {
        auto node = stage.shelfFigure(photo.index);
        const Shelf::GiftSlot* slot = stage.giftSlot(photo.index);
        const double h = node ? node->scale().y : 0;
        // One shelf place wide, from just above the figure's top down to the floor line.
        items.push_back({.title = slot ? "Gift from " + slot->sender : pageTitle(photo),
                         .rect = {{rest.x(photo) - 94, floor - h - 3}, {188, h + 3}},
                         .node = std::move(node)});
    }
    const QPointer<Quorvel> self(this);
    handling.install(
        stage.figureScene(), std::move(items), services_.reduceMotion(),
        [self](std::size_t i) {
            if (self) self->openItem(i);
        },
        [self](std::size_t i, std::size_t j) {
            if (self) self->moveItem(i, j);
        });
    updateCaption(handling.hovered);
}

void Quorvel::openItem(std::size_t place) {
    const std::vector<Photo> ordered = orderedPhotos();
    if (place >= ordered.size()) return;
    const Photo& photo = ordered[place];
    if (const Shelf::GiftSlot* slot = services_.stage.giftSlot(photo.index)) {
        // A copy: opening the gift pushes a page, which clears the shelf's slots.
        const auto open = slot->open;
        if (open) open();
        return;
    }
    services_.pages.showPhoto(photo.url, pageTitle(photo));
}

void Quorvel::moveItem(std::size_t from, std::size_t to) {
    if (mode != Mode::desktop ||
        services_.stage.card().preparation.kind() != AlbumCard::Preparation::Case::ready)
        return;
    const auto n = std::int64_t(activeAlbum.current.size());
    activeAlbum.move(std::int64_t(from), std::int64_t(to));
    if (transientGift && std::int64_t(from) < n && std::int64_t(to) < n) {
        std::vector<std::int64_t> places(static_cast<std::size_t>(n));
        for (std::int64_t p = 0; p < n; ++p) places[std::size_t(p)] = p;
        places.erase(places.begin() + std::ptrdiff_t(from));
        places.insert(places.begin() + std::ptrdiff_t(to), std::int64_t(from));
        const auto at = std::find(places.begin(), places.end(), transientGift->first);
        if (at != places.end()) transientGift->first = at - places.begin();
    }
    presentShelf(false);
}

std::optional<Keepsake> Quorvel::demoKind(const FileURL& url, const FileURL& resources) {
    for (const auto& [file, kind] : demoFiles)
        if (files::contentsEqual(url.filesystemPath(), resources.appending(file).filesystemPath()))
            return kind;
    return std::nullopt;
}

void Quorvel::keep(Photo& photo, std::optional<Sculpture> result) {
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
    photo.sculpture = std::move(result);
}

std::string Quorvel::pageTitle(const Photo& photo) {
    return displayName(photo);
}

}  // namespace qv
