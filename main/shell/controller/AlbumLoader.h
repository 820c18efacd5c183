#pragma once

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "main/analysis/Sculpture.h"
#include "main/collection/FolderPage.h"
#include "main/collection/Photo.h"
#include "main/collection/ShelfAlbum.h"
#include "main/collection/ShelfLibrary.h"
#include "main/shell/controller/AnalysisActor.h"
#include "main/shell/controller/ControllerServices.h"
#include "platform/files/FileURL.h"
#include "platform/tasks/MainTask.h"

namespace qv {

class Quorvel;

// The album's life on the shelf: the saved shelves restored at launch, an album's page built and
// prepared photo by photo through the analysis actor (with backups and skip records), and the
// common end of every load. Owns the active album, the saved shelves and the analysis actor.
class AlbumLoader {
public:
    using Matched = ShelfStage::Matched;

    AlbumLoader(Quorvel& app, const ControllerServices& services, bool includeFrames);
    AlbumLoader(const AlbumLoader&) = delete;
    AlbumLoader& operator=(const AlbumLoader&) = delete;
    ~AlbumLoader();

    // At launch: the saved shelves, then the folder of "--album" or the selected saved album.
    void restoreSession();
    // A new album of a local folder, loaded after `after` when given.
    void useFolder(const files::FileURL& folder, const std::optional<files::FileURL>& after);
    // Builds the album's page and shows it, or keeps the old shelf on the desktop while the new
    // page is prepared. Throws the page build's, the demo photos', the installation's errors,
    // and the corrupt-file error for a `drop` that is not on the page.
    void load(const ShelfAlbum& album, bool advancing, bool quiet, bool restoreDesktop,
              const std::optional<files::FileURL>& drop);
    // The common end of every load: the figures, the active album, the shelf presented or
    // saved, and the action that waited for the load. Throws the installation's error first.
    void finishLoading(ShelfAlbum album, const std::vector<files::FileURL>& files,
                       const std::vector<Photo>& photos, bool install, bool quiet,
                       const Matched& matched);
    // Abandons a shelf replacement under way: its preparation stops, the card is ready again.
    void cancelReplacement();
    // Writes "Shelf.json" unless it was unreadable at launch or this is a demonstration run.
    void saveShelf();
    // The "No readable local photos" alert, application-modal.
    void alertNoPhotos();
    // Where "Choose Folder…" of the unreadable saved album's alert asks for its folder: the
    // import commands' folder chooser. None offers no choice.
    void setFolderChooser(std::function<std::optional<files::FileURL>()> choose) {
        chooseFolder_ = std::move(choose);
    }
    // The saved album selected at launch whose folder could not be read; it stays selected in
    // "Shelf.json" until another album is loaded or its folder is chosen again.
    const std::optional<crypto::Uuid>& unreadableAlbum() const { return unreadable_; }
    void setPreparation(AlbumCard::Preparation state);
    // Replaces the analysis actor with a fresh one (an empty cache of views).
    void renewAnalysis();

    // The built-in keepsake whose demo photo in `resources` has the same content as `url`.
    static std::optional<Keepsake> demoKind(const files::FileURL& url,
                                            const files::FileURL& resources);
    // `photo` with `result` as its keepsake: its cut-out the result's bounds in the tile, or
    // the tile without one.
    static void keep(Photo& photo, std::optional<Sculpture> result);
    // A fresh demo album, and whether an album is one.
    static ShelfAlbum demoAlbum();
    static bool isDemo(const ShelfAlbum& album);

    ShelfAlbum& activeAlbum() { return activeAlbum_; }
    const ShelfAlbum& activeAlbum() const { return activeAlbum_; }
    // The saved shelves ("Shelf.json").
    ShelfLibrary& library() { return library_; }
    const ShelfLibrary& library() const { return library_; }
    // "Shelf.json" could be read at launch (or was absent): only then is it written.
    bool libraryReadable() const { return libraryReadable_; }
    // The eligible photos of the active album's page.
    std::vector<files::FileURL>& candidates() { return candidates_; }
    const std::vector<files::FileURL>& candidates() const { return candidates_; }
    const tasks::MainTask& preparation() const { return preparation_; }
    // Asks the preparation under way to stop, leaving the card as it is.
    void cancelPreparation() { preparation_.cancel(); }
    // A desktop shelf stays up while its replacement is prepared.
    bool replacingShelf() const { return replacingShelf_; }
    // "Include Photo Frames": photos without a keepsake stay on the shelf as framed photos.
    bool includeFrames() const { return includeFrames_; }
    void setIncludeFrames(bool include) { includeFrames_ = include; }

private:
    // What the preparation of a page starts from.
    struct Preparation {
        std::vector<Photo> photos;
        // Shared with the load that started it.
        std::shared_ptr<ShelfAlbum> album;
        std::vector<files::FileURL> backups;
        std::vector<files::FileURL> candidates;
        bool replacing = false;
        bool quiet = false;
        bool restoreDesktop = false;
        // The album as the caller passed it to the load.
        ShelfAlbum passed;
    };
    // What the visit of a page's photos found.
    struct Visit {
        // The photos in the order they are visited: the page's (gift places last), then backups.
        std::vector<files::FileURL> order;
        std::vector<files::FileURL> accepted;
        std::map<files::FileURL, std::string> skips;
        AnalysisActor::Keepsakes keepsakes;
    };
    // What the analysis of one photo of the visit needs, or none when it is settled without.
    struct Pending {
        AnalysisActor::Request request;
        std::shared_ptr<AnalysisActor> actor;
    };

    tasks::MainTask prepare(Preparation inputs);
    static std::vector<files::FileURL> visitOrder(const Preparation& inputs);
    // Settles the photo at `url` without analysis where it can; else what to ask the actor.
    std::optional<Pending> screen(const files::FileURL& url, const Preparation& inputs,
                                  Visit& visit);
    void record(const files::FileURL& url, Skippable<Sculpture> result, Visit& visit) const;
    // The page of the accepted photos with the album's places, cursor and keepsakes.
    std::vector<Photo> finalPhotos(const Preparation& inputs, const Visit& visit,
                                   ShelfAlbum& finishing);
    // The preparation failed after its visit.
    void preparationFailed(const Preparation& inputs, std::exception_ptr error);
    std::vector<Photo> demoPhotos() const;
    // The sheet over the album card for the saved album whose folder could not be read.
    void offerFolderAgain();
    // Points the unreadable saved album at a folder the user chose and loads it; an album that
    // still can't be loaded alerts and changes nothing.
    void relocate(const files::FileURL& folder);
    FolderPage::Today today() const { return services_.today; }

    Quorvel& app_;
    const ControllerServices& services_;

    ShelfAlbum activeAlbum_;
    ShelfLibrary library_;
    bool libraryReadable_ = true;
    std::vector<files::FileURL> candidates_;
    bool replacingShelf_ = false;
    bool includeFrames_ = false;
    std::shared_ptr<AnalysisActor> sculptor_;
    // Replaced actors may still be finishing a call; they are waited for when the loader goes.
    std::vector<std::weak_ptr<AnalysisActor>> replaced_;
    tasks::MainTask preparation_;
    std::optional<crypto::Uuid> unreadable_;
    std::function<std::optional<files::FileURL>()> chooseFolder_;
};

}  // namespace qv
