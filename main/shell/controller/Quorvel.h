#pragma once

#include <QImage>
#include <QObject>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "main/collection/CollectionStore.h"
#include "main/collection/Photo.h"
#include "main/collection/Postcard.h"
#include "main/collection/ShelfAlbum.h"
#include "main/pages/Book.h"
#include "main/pages/PhotoInspector.h"
#include "main/shell/controller/AlbumCommands.h"
#include "main/shell/controller/AlbumLoader.h"
#include "main/shell/controller/AnalysisActor.h"
#include "main/shell/controller/ControllerServices.h"
#include "main/shell/controller/RotationSchedule.h"
#include "main/shell/controller/ShelfPresenter.h"
#include "main/shell/panel/DetailPage.h"
#include "platform/files/FileURL.h"
#include "platform/geometry/Rect.h"
#include "platform/render/Renderer.h"
#include "platform/tasks/MainTask.h"

namespace qv {

// The application's controller: it turns an album into figures on the stage. Its four rooms
// do the work: the loader restores, builds and prepares the album's page; the rotation moves it
// on; the album commands change it; the shelf presenter shows it and plays it. The controller
// owns them with the services and the collection, and carries the book, gift and inspector
// commands. Windows, dialogs, pages, timers, the frame clock and the analysis come in as
// services, so the whole of it runs headless. Every member runs on the main thread.
class Quorvel : public QObject {
public:
    using Mode = PanelMode;
    using Matched = ShelfStage::Matched;
    using Services = ControllerServices;

    explicit Quorvel(Services services);
    ~Quorvel() override;
    Quorvel(const Quorvel&) = delete;
    Quorvel& operator=(const Quorvel&) = delete;

    AlbumLoader& loader() { return loader_; }
    const AlbumLoader& loader() const { return loader_; }
    RotationSchedule& rotation() { return rotation_; }
    const RotationSchedule& rotation() const { return rotation_; }
    AlbumCommands& commands() { return commands_; }
    ShelfPresenter& shelf() { return shelf_; }
    const ShelfPresenter& shelf() const { return shelf_; }
    const Services& services() const { return services_; }

    // The collection of this run (a demonstration run's lives in its own temporary folder), and
    // the last error of storing what was collected.
    CollectionStore& collection() { return collection_; }
    const CollectionStore& collection() const { return collection_; }
    const std::exception_ptr& collectionError() const { return collectionError_; }
    void setCollectionError(std::exception_ptr error) { collectionError_ = std::move(error); }
    // Why a demonstration run has no folder of its own (a files::FileError); the launch shows it
    // and ends the run.
    const std::exception_ptr& demoFolderError() const { return demoFolderError_; }
    // The task of the import under way (a photo import or a Drive import, never both).
    tasks::MainTask& importTask() { return importTask_; }

    // The collection book (QuorvelBook.cpp). `showBook` opens it, or has the load under way
    // open it; `openBook` brings an open book back unchanged, or builds a new one (after a
    // photo edit, or to show the received gift `selecting`); `refreshBook` adopts a changed
    // album, reloading only when its photos changed, and reopens a book that was on top.
    void showBook();
    void openBook(const std::optional<std::string>& selecting);
    void refreshBook(const ShelfAlbum& album, const std::optional<std::string>& selecting);
    // A photo was edited since the book was built: the next book is built anew.
    bool photoWasEdited() const { return photoWasEdited_; }
    void setPhotoWasEdited(bool edited) { photoWasEdited_ = edited; }

    // The gift commands (QuorvelGifts.cpp).
    // The gift file type: the shared-mime-info type of ".quorvel" files.
    static const std::string& giftType();
    // "Open Gift…": the open panel, then the chosen file.
    void chooseGift();
    // Files handed over by the desktop: the first becomes the pending gift, then it is tried.
    void openFiles(const std::vector<files::FileURL>& files);
    // Opens the pending gift once the album card has photos and no sheet is open.
    void openPendingGift();
    const std::optional<files::FileURL>& pendingGift() const { return pendingGift_; }
    void setPendingGift(std::optional<files::FileURL> file) { pendingGift_ = std::move(file); }
    // A sheet of the panel ended: the pending gift is tried one event-loop turn later.
    void sheetEnded();
    // Reads a gift file and shows it; the gift-failure alert when it can't be read.
    void openGift(const files::FileURL& file);
    // Shows a postcard in the gift viewer: the user's own preview, or a received gift. A card
    // whose item makes no miniature shows the gift-failure alert instead.
    void present(const Postcard& card, bool preview);
    // The preview's save panel; a file written closes the preview.
    void saveGift(const Postcard& card);
    // Keeps a received gift in the collection and stands it on a free shelf place, or opens the
    // book on it. Throws the collection's error before anything else changes.
    void receive(const Postcard& card);
    // The shelf place a received gift stands on among `count` photos: of the places without a
    // gift or a pin, the nearest to count / 2, the lower on a tie; none when all are taken.
    static std::optional<std::int64_t> freePlace(std::int64_t count, const ShelfAlbum& album);
    // Deletes a kept gift (its id and postcard) after the user confirms it in a sheet; an entry
    // without a postcard is no gift and does nothing.
    void removeGift(const std::string& id, const std::optional<Postcard>& received);
    // "This gift could not be opened", application-modal.
    void alertGiftFailure();

    // The photo inspector (QuorvelInspector.cpp).
    // The title of a photo's page: its display name.
    static std::string pageTitle(const Photo& photo);
    // `showPhoto` opens a photo's page through the page stack, which asks `photoPage` for it:
    // none while the card is not ready, for an image that can't be read and for a file that
    // gives no photo record. `back` is what the page's back button does.
    void showPhoto(const files::FileURL& url, const std::string& title);
    DetailPage* photoPage(const files::FileURL& url, const std::string& title,
                          std::function<void()> back);
    // The inspector's own analysis: a fresh actor of `actors` (none replies `unavailable`).
    static PhotoInspector::Analysis inspectorAnalysis(const ActorFactory& actors);
    // The page's size for an image of `image` points on a screen's visible frame.
    static geo::Size inspectorSize(geo::Size image, const geo::Rect& visible);
    // Stores what the user applied in the inspector of `photo` (the record as the page opened):
    // the choice in the caption file, a fresh analysis actor, the keepsake recorded and, for a
    // photo of the card, the figures installed again. Failures are sheets on the panel; what
    // was done before one stays done.
    void editSubject(const Photo& photo, const SubjectChoice& choice,
                     const std::optional<Sculpture>& result);

private:
    bool hasSheet() const { return services_.panel.hasSheet(); }
    // The book's data and callbacks (QuorvelBook.cpp).
    std::shared_ptr<BookView> makeBook(const std::optional<std::string>& selecting);
    // A keepsake's 320 × 320 picture for the book; a null image when it can't be drawn.
    QImage keepsakePicture(const GiftItem& item);

    Services services_;
    CollectionStore collection_;
    std::exception_ptr collectionError_;
    std::exception_ptr demoFolderError_;
    std::optional<files::FileURL> pendingGift_;
    bool photoWasEdited_ = false;
    tasks::MainTask importTask_;

    // After the services and the collection, which they read from their first call on.
    ShelfPresenter shelf_;
    AlbumLoader loader_;
    RotationSchedule rotation_;
    AlbumCommands commands_;

    // Draws the book's keepsake pictures; made with the first one.
    std::unique_ptr<render::Renderer> pictures_;
};

}  // namespace qv
