/*
 * Builds the collection book from the current album and the stored collection, and puts it on the
 * page stack. showBook checks whether a book may open now; openBook then brings back the open one
 * or pushes a new one from makeBook. refreshBook takes over a changed album first and goes through
 * openBook only if the book was on top. When the card is not ready, the request is left in its
 * preparation for the load to fulfil.
 */
#include <QMetaObject>
#include <QPointer>
#include <algorithm>
#include <set>

#include "main/pages/DisplayName.h"
#include "main/shell/controller/Log.h"
#include "main/shell/controller/PageStack.h"
#include "main/shell/controller/Quorvel.h"
#include "main/shell/stage/GiftScene.h"
#include "main/sources/PhotoSelection.h"

namespace qv {

namespace {

using files::FileURL;

std::string nextLabel(Frequency frequency) {
    switch (frequency) {
        case Frequency::daily:
            return "Tomorrow";
        case Frequency::manual:
            return "Next Memories";
        default:
            return "Next rotation";
    }
}

// An unknown id gives the size of the list, one past the last position, so a caller that isn't
// sure of the id has to compare the result with the size.
std::int64_t positionOf(const BookEntries& entries, const std::string& id) {
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const auto& entry) { return entry->id == id; });
    return std::int64_t(found - entries.begin());
}

}  // namespace

void Quorvel::showBook() {
    // A sheet or playback drops the request altogether; only a card that isn't ready has it
    // remembered.
    if (hasSheet() || shelf_.mode() == Mode::playing) return;
    if (services_.stage.card().preparation.kind() != AlbumCard::Preparation::Case::ready) {
        loader_.setPreparation(AlbumCard::Preparation::bookWhenReady());
        return;
    }
    openBook(std::nullopt);
}

void Quorvel::openBook(const std::optional<std::string>& selecting) {
    if (shelf_.mode() == Mode::playing) return;
    ShellPages& pages = services_.pages;
    if (const auto at = pages.bookIndex()) {
        // A selection or an edited photo rules out reuse, because the open book was built from
        // older inputs. Otherwise pages above the book are left: with the book at 0 and a depth of
        // 2, 1 < 2 returns to it, while a book already on top needs nothing.
        if (!selecting && !photoWasEdited_) {
            // The open book comes back as it was, its pick and page kept.
            if (*at + 1 < pages.depth()) pages.returnTo(*at);
            return;
        }
        // A book at index 0 has no page beneath to fall back on, so the shelf is laid out again in
        // its present mode and place instead.
        if (*at > 0)
            pages.removeFrom(*at);
        else
            shelf_.layout(shelf_.mode(), shelf_.rootFrame().origin);
    }
    photoWasEdited_ = false;
    pages.pushBook(makeBook(selecting));
}

std::shared_ptr<BookView> Quorvel::makeBook(const std::optional<std::string>& selecting) {
    const AlbumCard& card = services_.stage.card();
    const bool ready = card.preparation.kind() == AlbumCard::Preparation::Case::ready;
    // Comes before the collection is read further down, so that what the page adds can be counted
    // in this book. An error of storing is shown next, but the book is still built with what there
    // is.
    if (ready) shelf_.collectPage();
    if (collectionError_) services_.dialogs.runModal(Alert::of(collectionError_));

    // When the loader has no candidates, the card's own photos stand in, so progress isn't worked
    // out from an empty list while photos are on show.
    std::vector<FileURL> urls = loader_.candidates();
    if (urls.empty())
        for (const Photo& photo : card.photos) urls.push_back(photo.url);
    std::vector<CollectionStore::Outcome> live;
    if (ready)
        for (const Photo& photo : PageStack::visiblePhotos(*this))
            live.push_back({photo.url, photo.giftItem()});
    CollectionStore::Progress progress = collection_.progress(urls, live);

    // The closures below live in the book and may be called after the controller is gone. They
    // hold this guarded pointer and do nothing once it is null.
    const QPointer<Quorvel> self(this);
    // Gives back a closure with its own copy of the item; the picture is drawn when that closure
    // is called, not while the book is being built.
    const auto picture = [self](const GiftItem& item) {
        return [self, item] { return self ? self->keepsakePicture(item) : QImage(); };
    };
    BookView::Inputs inputs;
    // A photo's entry has its path as id and a gift's has its collection id. The pin, exclude and
    // remove callbacks hand these ids on to the commands.
    for (auto& [url, item] : progress.collected) {
        auto entry = std::make_shared<BookEntry>(url.path(),
                                                 card.isDemo ? item.title() : fileTitle(url), item);
        // Captures the title and not the entry: an entry holding a shared pointer to itself
        // through its own closure would not be freed.
        entry->openPhoto = [self, url = url, title = entry->title] {
            if (self) self->showPhoto(url, title);
        };
        entry->thumbnail = picture(item);
        inputs.entries.push_back(std::move(entry));
    }
    for (auto& [id, postcard] : collection_.gifts()) {
        auto entry = std::make_shared<BookEntry>(id, postcard.title.value_or(postcard.item.title()),
                                                 postcard.item);
        entry->thumbnail = picture(postcard.item);
        // Moved last, since the title, item and picture above are still read from the postcard.
        entry->received = std::move(postcard);
        inputs.gifts.push_back(std::move(entry));
    }
    inputs.album = card.albumName;
    inputs.demo = card.isDemo;
    inputs.total = progress.total;
    inputs.nextLabel = nextLabel(rotation_.frequency());
    inputs.skipped = std::move(progress.skipped);
    inputs.pinned = loader_.activeAlbum().pinnedIDs();

    BookView::State state;
    if (card.isDemo) {
        state.drafts = SavedDrafts::demonstration();
    } else {
        // Set in this branch alone, so a demonstration book gets no draft store. Drafts that are
        // absent start empty, and the unreadable flag is passed on beside them.
        inputs.draftStore = collection_;
        CollectionStore::DraftsFile saved = collection_.readDrafts();
        state.drafts = saved.drafts.value_or(SavedDrafts::empty());
        inputs.draftsUnreadable = saved.unreadable;
    }

    inputs.openSkipped = [self](const FileURL& url) {
        if (self) self->showPhoto(url, fileTitle(url));
    };
    inputs.preview = [self](const Postcard& postcard) {
        if (self) self->present(postcard, true);
    };
    inputs.openGift = [self](const Postcard& postcard) {
        if (self) self->present(postcard, false);
    };
    inputs.togglePin = [self](const BookEntry& entry) {
        if (self) self->commands().togglePin(entry.id, entry.received);
    };
    inputs.removeGift = [self](const BookEntry& entry) {
        if (self) self->removeGift(entry.id, entry.received);
    };
    inputs.exclude = [self](const BookEntry& entry) {
        if (self) self->commands().excludePhoto(entry.id);
    };
    inputs.skippedThumbnail = [](const FileURL& url) -> std::optional<QImage> {
        const auto image = PhotoSelection::thumbnail(url);
        if (!image) return std::nullopt;
        return image->qimage();
    };
    inputs.saveFailed = [self](std::exception_ptr error) {
        // After the page is gone, not while its widgets are taken down.
        if (self)
            QMetaObject::invokeMethod(
                self.data(),
                [self, error] {
                    if (self) self->services_.dialogs.runModal(Alert::of(error));
                },
                Qt::QueuedConnection);
    };

    // The skipped photos come first only if nothing was collected and no gift was asked for.
    state.reviewingSkipped =
        inputs.entries.empty() && !inputs.skipped.empty() && !selecting.has_value();
    // Pages hold four entries, counted with the pinned ones first: a pick at position 9 is on page
    // 9 / 4 = 2. Counting in the unsorted order could open the wrong page.
    if (const auto pick = BookView::defaultPick(inputs.entries))
        state.collectedPage =
            positionOf(BookView::pinnedFirst(inputs.entries, inputs.pinned), pick->id) / 4;
    if (selecting) {
        const BookEntries gifts = BookView::pinnedFirst(inputs.gifts, inputs.pinned);
        // A gift that isn't found gives the size of the list, and the book then opens without a
        // selection.
        const std::int64_t at = positionOf(gifts, *selecting);
        if (at < std::int64_t(gifts.size())) {
            state.shelf = BookView::Shelf::received;
            state.giftID = selecting;
            state.receivedPage = at / 4;
        }
    }
    return std::make_shared<BookView>(std::move(inputs), std::move(state));
}

// An item without a scene gives a null image. The renderer is made once and kept; if making it
// fails, the pointer stays null and the next picture tries again.
QImage Quorvel::keepsakePicture(const GiftItem& item) {
    std::optional<GiftScene> scene;
    try {
        scene.emplace(item, services_.stage.templates(), services_.stage.sceneRoot().get());
    } catch (const std::exception&) {
        return {};
    }
    if (!pictures_) pictures_ = render::Renderer::create(1);
    if (!pictures_) return {};
    const auto image = pictures_->render(*scene->root, *scene->camera, 320, 320, 4);
    return image ? image->qimage() : QImage();
}

void Quorvel::refreshBook(const ShelfAlbum& album, const std::optional<std::string>& selecting) {
    ShellPages& pages = services_.pages;
    const auto book = pages.bookIndex();
    // Worked out before the layout and the load below, and used again at the end to decide on
    // reopening.
    const bool reopen = book && *book + 1 == pages.depth();
    if (reopen) shelf_.layout(shelf_.mode(), shelf_.rootFrame().origin);
    std::set<FileURL> shown;
    for (const Photo& photo : services_.stage.card().photos) shown.insert(photo.url);
    // Compared as sets, so a mere change of order or a repeated photo doesn't cause a reload. The
    // album is then adopted in place, and a gift standing for the moment is taken off.
    if (std::set<FileURL>(album.current.begin(), album.current.end()) == shown) {
        loader_.activeAlbum() = album;
        shelf_.transientGift().reset();
        if (shelf_.mode() == Mode::desktop)
            shelf_.presentShelf(false);
        else
            loader_.saveShelf();
    } else {
        // Whatever is thrown ends in the same alert, and the return leaves the book unopened.
        try {
            loader_.load(album, false, false, false, std::nullopt);
        } catch (const std::exception& error) {
            qCDebug(qvShell, "the album %s can't be loaded: %s", album.name.c_str(), error.what());
            loader_.alertNoPhotos();
            return;
        } catch (...) {
            loader_.alertNoPhotos();
            return;
        }
    }
    if (!reopen) return;
    // A reload under way opens the book when it is done.
    if (services_.stage.card().preparation.kind() == AlbumCard::Preparation::Case::ready)
        openBook(selecting);
    else
        loader_.setPreparation(AlbumCard::Preparation::bookWhenReady());
}

}  // namespace qv
