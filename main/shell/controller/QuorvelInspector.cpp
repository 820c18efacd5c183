// The controller's side of the photo inspector: opening a photo's page, and storing the subject
// the user applied there.

#include <QGuiApplication>
#include <QPointer>
#include <QThread>
#include <algorithm>
#include <cmath>

#include "main/collection/MemoryNote.h"
#include "main/pages/DisplayName.h"
#include "main/pages/PhotoInspector.h"
#include "main/shell/controller/Log.h"
#include "main/shell/controller/Quorvel.h"
#include "main/shell/stage/Stage.h"
#include "platform/imageio/ImageSource.h"

namespace qv {
namespace {

// The upright size of image 0: orientations 5 to 8 turn it a quarter.
geo::Size uprightSize(const imageio::ImageSource& source) {
    const auto size = source.pixelSize();
    // A 4000 by 3000 image stored with orientation 6 comes out as 3000 by 4000, while orientations
    // 1 to 4 keep the stored order of the sides.
    const bool turned = source.orientation() >= 5;
    return turned ? geo::Size{double(size.height), double(size.width)}
                  : geo::Size{double(size.width), double(size.height)};
}

// Keeps an actor alive for a reply in flight. The reply ends on the main thread, and the actor
// with it once its call is over, so closing a page never waits for its analysis. Only when no
// application is left to take the reply does it end on the actor's own thread, which can't join
// itself: the actor is then left to the ending process.
struct ActorHold {
    std::shared_ptr<AnalysisActor> actor;
    ActorHold(std::shared_ptr<AnalysisActor> held) : actor(std::move(held)) {}
    ActorHold(ActorHold&&) = default;
    ActorHold(const ActorHold&) = default;
    // The pointer moved to the heap is deliberately never deleted: it keeps the count above zero,
    // so the actor's destructor can't run on this thread. A hold that was moved from is empty and
    // skips this, so just the hold that still owns the actor decides.
    ~ActorHold() {
        const QCoreApplication* app = QCoreApplication::instance();
        if (actor && (!app || QThread::currentThread() != app->thread()))
            new std::shared_ptr<AnalysisActor>(std::move(actor));
    }
};

}  // namespace

// Fits the image into 78% of the visible width and 77% of its height, then adds 140 to the height
// and applies the floor of 600 by 400. For 4000 by 3000 on 1240 by 640 the ratios are 0.242 and
// 0.164. The smaller wins and gives about 657 by 633. Both image sides must be positive because
// they are divisors, and a small image is scaled up since the ratio has no cap of 1.
geo::Size Quorvel::inspectorSize(geo::Size image, const geo::Rect& visible) {
    const double s =
        std::min(0.78 * visible.width() / image.width, 0.77 * visible.height() / image.height);
    return {std::max(image.width * s, 600.0), std::max(image.height * s + 140, 400.0)};
}

void Quorvel::showPhoto(const files::FileURL& url, const std::string& title) {
    services_.pages.showPhoto(url, title);
}

// Returns null when the card isn't ready, the file can't be opened or decoded, its size is empty,
// or no Photo can be made for it. These exits all come before the inspector is allocated, so none
// of them leaves a widget behind.
DetailPage* Quorvel::photoPage(const files::FileURL& url, const std::string& title,
                               std::function<void()> back) {
    const AlbumCard& card = services_.stage.card();
    if (!(card.preparation == AlbumCard::Preparation::ready())) return nullptr;

    const auto source = imageio::ImageSource::open(url.path());
    if (!source) return nullptr;
    const geo::Size imageSize = uprightSize(*source);
    if (!(imageSize.width > 0 && imageSize.height > 0)) return nullptr;
    const auto screen = services_.panel.screen();
    const geo::Rect visible = screen ? screen->visibleFrame : geo::Rect{{0, 0}, {1240, 640}};
    const geo::Size pageSize = inspectorSize(imageSize, visible);
    // Decoded no larger than the page shows it on this screen, so a huge photo neither waits
    // for a full decode nor meets Qt's allocation limit.
    const double ratio = screen ? screen->devicePixelRatio : 1;
    // The scale at which the image appears on the page, with 160 of the height not available to
    // it. In the 4000 by 3000 case this is min(0.164, 473 / 3000), about 0.158, so a screen of
    // ratio 2 asks for 1261 pixels on the longest side. The minimum with that side itself keeps
    // the request from exceeding the original.
    const double shown =
        std::min(pageSize.width / imageSize.width, (pageSize.height - 160) / imageSize.height);
    const double longest = std::max(imageSize.width, imageSize.height);
    const auto decoded =
        source->thumbnail(std::int64_t(std::ceil(std::min(longest, longest * shown * ratio))));
    if (!decoded) return nullptr;

    const MemoryNote note = MemoryNote::read(url, collection_.root);
    // The card's own record is preferred, because it can carry a keepsake that was already made. A
    // photo that isn't on the card gets a bare record as place 0 of 1.
    std::optional<Photo> record;
    for (const Photo& photo : card.photos)
        if (photo.url == url) {
            record = photo;
            break;
        }
    // Must be read before the record is filled in below, or it would be false for every photo.
    const bool regenerate = !record;
    if (!record) {
        try {
            record.emplace(url, 0, 1);
        } catch (const std::exception& error) {
            qCDebug(qvShell, "the photo %s can't be inspected: %s", url.path().c_str(),
                    error.what());
            return nullptr;
        }
    }

    // The page's callbacks may run after the controller is gone. The QPointer then reads null and
    // they do nothing.
    const QPointer<Quorvel> self(this);
    // A copy, since the record itself is moved into the inspector's contents further down, while
    // applying still needs the photo as it was opened.
    const Photo opened = *record;
    PhotoInspector::Callbacks callbacks{
        .apply =
            [self, opened](const SubjectChoice& choice, const std::optional<Sculpture>& result) {
                if (self) self->editSubject(opened, choice, result);
            },
        .saveStory =
            [self, url](const std::string& caption, const std::vector<files::FileURL>& related) {
                if (!self) return;
                try {
                    MemoryNote::saveCaption(url, self->collection().root, caption, related);
                } catch (const std::exception& error) {
                    self->services().dialogs.sheet(Alert::of(error));
                }
            },
        .openRelated =
            [self](const files::FileURL& related) {
                if (self) self->showPhoto(related, fileTitle(related));
            },
    };
    PhotoInspector::Stage stage{
        .sceneRoot = services_.stage.sceneRoot(),
        .templates = services_.stage.templates(),
        .figure = [](std::shared_ptr<scene::Node> model) -> std::shared_ptr<scene::Node> {
            // An exception becomes a null figure here, so a model that can't be shown doesn't
            // unwind through the inspector.
            try {
                return Stage::figure(std::move(model));
            } catch (const std::exception& error) {
                qCDebug(qvShell, "the inspector's keepsake has no figure: %s", error.what());
                return nullptr;
            }
        },
    };
    auto* inspector = new PhotoInspector(
        PhotoInspector::Contents{
            .image = decoded->qimage(),
            .imageSize = imageSize,
            .photo = std::move(*record),
            .choice = note.choice,
            .caption = note.caption,
            .related = note.related,
            .regenerate = regenerate,
        },
        std::move(stage), inspectorAnalysis(services_.sculptors), std::move(callbacks));
    return new DetailPage(DetailPage::Photo{url}, title + " \u00B7 " + card.albumName, inspector,
                          pageSize, std::move(back));
}

// Makes one actor per inspector and shares it among the calls of the returned function. With no
// factory, or one that yields null, each request is answered at once as unavailable. Otherwise the
// reply carries a hold on the actor, so the actor outlives the page until the answer has been
// delivered.
PhotoInspector::Analysis Quorvel::inspectorAnalysis(const ActorFactory& actors) {
    std::shared_ptr<AnalysisActor> actor = actors ? actors() : nullptr;
    return [actor](const Photo& photo, const SubjectChoice& choice, std::stop_token stop,
                   PhotoAnalysis::Reply reply) {
        if (!actor) {
            reply(SkipReason::unavailable);
            return;
        }
        actor->collectible({photo.url, photo.thumbnail, choice, photo.source}, std::move(stop),
                           [hold = ActorHold(actor), reply = std::move(reply)](
                               Skippable<Sculpture> result) { reply(std::move(result)); });
    };
}

// Stores the choice first, then brings the collection and the shelf in line with it. The steps run
// from the most lasting to the most visible, and a failed save ends the edit before anything else
// has changed.
void Quorvel::editSubject(const Photo& photo, const SubjectChoice& choice,
                          const std::optional<Sculpture>& result) {
    if (photo.kind) return;
    try {
        MemoryNote::saveChoice(photo.url, collection_.root, choice);
    } catch (const std::exception& error) {
        services_.dialogs.sheet(Alert::of(error));
        return;
    }
    loader_.renewAnalysis();

    Photo edited = photo;
    AlbumLoader::keep(edited, result);
    // The choice is already stored with the photo by now. If the album no longer offers the photo,
    // the collection and the shelf stay as they are.
    if (std::ranges::find(loader_.candidates(), photo.url) == loader_.candidates().end()) return;

    try {
        collection_.collect({{edited.url, edited.giftItem()}});
        // Set only after the collection has accepted the edit, since an exception from collect
        // skips it.
        photoWasEdited_ = true;

        const std::vector<Photo>& shown = services_.stage.card().photos;
        std::vector<Photo> photos;
        const bool onCard = std::any_of(shown.begin(), shown.end(),
                                        [&](const Photo& p) { return p.url == photo.url; });
        // A photo on the card is swapped in place, so the others keep their index and order.
        if (onCard) {
            for (const Photo& p : shown) photos.push_back(p.url == photo.url ? edited : p);
        } else {
            // A photo from outside the card joins only while there is room: two shown photos
            // become three, and a card of three or more stays unchanged.
            if (shown.size() > 2) return;
            std::vector<Photo> previous = shelf_.orderedPhotos();
            previous.push_back(edited);
            const auto count = std::int64_t(previous.size());
            // Each Photo holds its index and the total, so the earlier ones are made anew: 0 and 1
            // of 2 become 0 and 1 of 3, with the edited one as 2 of 3. Their titles and keepsakes
            // are carried over by hand, because a new Photo starts without them.
            for (std::int64_t i = 0; i < count; ++i) {
                const Photo& before = previous[std::size_t(i)];
                Photo made(before.url, i, count,
                           AlbumLoader::demoKind(before.url, services_.resources));
                made.localTitle = fileTitle(before.url);
                if (before.sculpture) AlbumLoader::keep(made, before.sculpture);
                photos.push_back(std::move(made));
            }
            // The album's order has to list the same URLs as the new card, or the shelf order
            // could no longer be matched to it.
            loader_.activeAlbum().current.clear();
            for (const Photo& p : photos) loader_.activeAlbum().current.push_back(p.url);
        }
        services_.stage.install(photos, loader_.activeAlbum().name, false, {});
    } catch (const std::exception& error) {
        // The choice saved at the start stands even when the collection or the stage fails here.
        services_.dialogs.sheet(Alert::of(error));
        return;
    }
    shelf_.showProgress(std::nullopt);
    if (shelf_.mode() == Mode::desktop) {
        shelf_.presentShelf(false);
    } else {
        services_.stage.display(Reveal{.time = -1, .count = 3, .order = {}});
        // On the desktop presentShelf saves the shelves as its own last steps. This branch doesn't
        // pass through it and has to save them itself.
        loader_.saveShelf();
    }
}

}  // namespace qv
