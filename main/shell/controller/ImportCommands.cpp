/*
 * Turns a chosen folder, picked files, a drop or a Drive link into a ShelfAlbum for the loader.
 * Most routes lead through selectPhotos, which lists the files, asks the user to choose and loads
 * the choice; dropped files are loaded directly. The two imports are coroutines on the main
 * thread: they post the blocking job to the worker, wait for its Outcome, and check their stop
 * token before they touch the shelf again. Dialog callbacks hold a QPointer, because an answer can
 * arrive after the commands are gone.
 */
#include "main/shell/controller/ImportCommands.h"

#include <QPointer>
#include <algorithm>
#include <exception>

#include "main/collection/FolderPage.h"
#include "main/shell/controller/Quorvel.h"
#include "main/shell/stage/PlatformTexts.h"
#include "main/sources/GoogleDriveImport.h"
#include "main/sources/PhotoFileImport.h"
#include "main/sources/PhotoSourceError.h"
#include "platform/files/FileSystem.h"
#include "platform/tasks/MainTask.h"

namespace qv {
namespace {

// What a job on the worker thread hands back.
template <class T>
struct Outcome {
    // Set when the job returned; empty when it threw, and then `error` is set instead. The imports
    // therefore test `value` alone.
    std::optional<T> value;
    std::exception_ptr error;
};

// Runs `job` on the worker and passes its result to `done`, which is also called on the worker's
// thread. T must be named by the caller, since it can't be deduced from the arguments.
template <class T, class Job>
void runOn(tasks::Worker& worker, Job job, std::function<void(Outcome<T>)> done) {
    worker.post([job = std::move(job), done = std::move(done)]() mutable {
        Outcome<T> outcome;
        try {
            // Building the value in place spares T a default constructor.
            outcome.value.emplace(job());
        } catch (...) {
            // An exception must not leave the posted job, so it travels as a value and is examined
            // by the coroutine that waits.
            outcome.error = std::current_exception();
        }
        done(std::move(outcome));
    });
}

// A progress text of one import, shown on the main thread unless that import was cancelled or
// the commands are gone: a cancelled import never overwrites the line of the one that replaced
// it.
std::function<void(std::string)> reporter(QPointer<ImportCommands> self, Quorvel* app,
                                          std::stop_token stop) {
    return [self, app, stop](std::string text) {
        // The checks sit inside the posted function because `self` may be cleared on the main
        // thread at any moment; tested on the worker, it could go stale before the text is shown.
        // `app` is a plain pointer and is used after `self` has proved to be alive.
        tasks::onMainThread([self, app, stop, text = std::move(text)] {
            if (self && !stop.stop_requested()) app->shelf().showProgress(text);
        });
    };
}

// Tells whether a stored exception is a PhotoSourceError of the given kind, by throwing it again
// and catching it by type. The pointer must not be null, which holds for the callers here: they
// ask after finding `value` empty.
bool isError(const std::exception_ptr& error, PhotoSourceError::Case kind) {
    try {
        std::rethrow_exception(error);
    } catch (const PhotoSourceError& e) {
        return e.kind() == kind;
    } catch (...) {
        return false;
    }
}

// The key for comparing photos, so that two spellings of one file's path count as the same photo.
std::string canonicalPath(const files::FileURL& url) {
    return url.canonical().path();
}

}  // namespace

ImportCommands::ImportCommands(Quorvel& app, Services services)
    : app_(app), services_(std::move(services)) {
    // The loader keeps a function that holds `this`, so the destructor has to take it back.
    app_.loader().setFolderChooser([this] { return services_.dialogs.chooseFolder(); });
}

ImportCommands::~ImportCommands() {
    app_.loader().setFolderChooser({});
    // Requested before the members are destroyed, so a job still running on the worker can see the
    // stop while the worker is being shut down.
    app_.importTask().cancel();
}

bool ImportCommands::busy() const {
    return app_.services().panel.hasSheet();
}

// Shows the selection sheet for the album's files and loads the confirmed choice as a changed copy
// of the album. Nothing happens while the shelf is playing or for the demo album.
void ImportCommands::selectPhotos(const ShelfAlbum& album) {
    if (app_.shelf().mode() == Quorvel::Mode::playing) return;
    std::vector<files::FileURL> files;
    try {
        const auto& source = album.source.value();
        if (const auto* folder = std::get_if<ShelfAlbum::Source::Folder>(&source))
            files = FolderPage::files(folder->url);
        else if (const auto* list = std::get_if<ShelfAlbum::Source::Files>(&source))
            files = list->urls;
        else
            return;  // the demo album has no photos to choose
    } catch (const std::exception&) {
        // A folder that can't be read is handled like an empty one: the loader's alert appears and
        // no sheet opens.
        files.clear();
    }
    if (files.empty()) return app_.loader().alertNoPhotos();

    // An album without an approved set starts with all its files ticked, and excluded ones are
    // then unticked. With files a, b and c, nothing approved and b excluded, the sheet opens with
    // a and c selected.
    std::set<files::FileURL> selected =
        album.approved.value_or(std::set<files::FileURL>(files.begin(), files.end()));
    for (const files::FileURL& hidden : album.excluded) selected.erase(hidden);

    QPointer<ImportCommands> self(this);
    // The album is captured by value, because callers such as chooseFolder pass a temporary that
    // is gone when this call returns.
    services_.dialogs.presentSelection(
        files, selected, [self, album](std::set<files::FileURL> chosen) {
            // An empty choice leaves the shelf as it was.
            if (!self || chosen.empty()) return;
            ShelfAlbum copy = album;
            // The paths have to be collected before `chosen` is moved into the copy, as the pins
            // are checked against them afterwards.
            std::set<std::string> paths;
            for (const files::FileURL& url : chosen) paths.insert(canonicalPath(url));
            copy.approved = std::move(chosen);
            // The approved set now says everything about the choice. Exclusions, page and cursor
            // belong to the earlier selection and would carry it into the new one.
            copy.excluded.clear();
            copy.current.clear();
            copy.cursor.reset();
            // A pin survives if its photo was chosen. With a pinned at 0 and c at 2, choosing a
            // and b keeps the pin at 0 and drops the one at 2.
            std::erase_if(copy.pins,
                          [&](const auto& pin) { return !paths.count(canonicalPath(pin.second)); });
            try {
                self->app_.loader().load(copy, false, false, false, std::nullopt);
            } catch (const std::exception&) {
                return self->app_.loader().alertNoPhotos();
            }
            self->app_.commands().showAlbum();
        });
}

void ImportCommands::curate() {
    selectPhotos(app_.loader().activeAlbum());
}

void ImportCommands::chooseFolder() {
    if (app_.shelf().mode() == Quorvel::Mode::playing) return;
    const auto folder = services_.dialogs.chooseFolder();
    if (!folder) return;
    selectPhotos(
        ShelfAlbum(std::string(folder->lastComponent()), ShelfAlbum::Source::folder(*folder)));
}

void ImportCommands::choosePhotoFiles() {
    if (app_.shelf().mode() == Quorvel::Mode::playing || busy()) return;
    // Set before the picker opens, so that the callback clears it whenever it runs.
    picking_ = true;
    QPointer<ImportCommands> self(this);
    services_.dialogs.pickPhotos([self](std::vector<files::FileURL> picks) {
        if (!self) return;
        // Reset before the test for an empty result, so that closing the picker without a choice
        // also ends the picking state.
        self->picking_ = false;
        if (picks.empty()) return;
        // Cancelling comes before the new text: from here on the old import's queued reports fail
        // their stop check and can't overwrite it.
        self->app_.importTask().cancel();
        self->app_.shelf().showProgress("Importing " + std::to_string(picks.size()) +
                                        " photos\u2026");
        self->app_.importTask() = self->photoImport(std::move(picks)).start(self);
    });
}

// Copies the picked files on the worker, then offers the resulting folder in the selection sheet.
// The picks are taken by value so that they live in the coroutine's frame across the wait.
tasks::MainTask ImportCommands::photoImport(std::vector<files::FileURL> picks) {
    const std::stop_token stop = co_await tasks::stopToken();
    const auto report = reporter(this, &app_, stop);
    // Read here on the main thread, so the worker gets a plain path and needn't reach into the
    // controller.
    const std::filesystem::path root = app_.collection().root.filesystemPath();
    const Outcome<files::FileURL> outcome =
        co_await tasks::reply<Outcome<files::FileURL>>([&](auto done) {
            runOn<files::FileURL>(
                worker_,
                [picks, root, stop, report] {
                    return PhotoFileImport::importResults(
                        picks, root,
                        [&report](std::int64_t i, std::int64_t n) {
                            report("Importing " + std::to_string(i) + " of " + std::to_string(n) +
                                   "\u2026");
                        },
                        stop);
                },
                std::move(done));
        });
    // A cancelled import leaves at once, before clearing the progress line, which may already
    // belong to its successor.
    if (stop.stop_requested()) co_return;
    app_.shelf().showProgress(std::nullopt);
    if (!outcome.value) {
        app_.services().dialogs.sheet(Alert::of(outcome.error));
        co_return;
    }
    selectPhotos(ShelfAlbum(std::string(platformTexts::importedPhotosAlbum),
                            ShelfAlbum::Source::folder(*outcome.value)));
}

// Sorts a drop into cases: one folder opens the selection sheet, files outside desktop mode become
// a new album, several files on the desktop do too, and a single file on the desktop is fitted
// into the present shelf.
bool ImportCommands::drop(const std::vector<files::FileURL>& urls) {
    if (busy() || app_.shelf().mode() == Quorvel::Mode::playing || app_.services().pages.isOpen() ||
        urls.empty())
        return false;

    if (urls.size() == 1) {
        const auto status = files::linkStatus(urls[0].filesystemPath());
        if (status && status->type == files::FileStatus::Type::directory) {
            selectPhotos(ShelfAlbum(std::string(urls[0].lastComponent()),
                                    ShelfAlbum::Source::folder(urls[0])));
            return true;
        }
    }
    // Whatever isn't a regular file is skipped: a folder dropped with two photos leaves the two
    // photos, and two folders alone leave nothing, so the drop is refused.
    std::vector<files::FileURL> dropped;
    for (const files::FileURL& url : urls) {
        const auto status = files::linkStatus(url.filesystemPath());
        if (status && status->type == files::FileStatus::Type::regular) dropped.push_back(url);
    }
    if (dropped.empty()) return false;

    ShelfAlbum album("My memories", ShelfAlbum::Source::files(dropped));
    const bool onDesktop = app_.shelf().mode() == Quorvel::Mode::desktop;
    try {
        if (!onDesktop) {
            app_.loader().load(album, false, false, false, std::nullopt);
            // If the load left a sheet on the panel, the album isn't opened over it.
            if (!busy()) app_.commands().showAlbum();
            return true;
        }
        if (dropped.size() > 1) {
            app_.loader().load(album, false, true, false, std::nullopt);
            return true;
        }

        const files::FileURL& u = dropped[0];
        const std::vector<Photo> shelf = app_.shelf().orderedPhotos();
        std::vector<files::FileURL> list;
        for (const Photo& photo : shelf) list.push_back(photo.url);
        const auto at = std::find_if(list.begin(), list.end(), [&](const files::FileURL& url) {
            return canonicalPath(url) == canonicalPath(u);
        });
        // When the photo isn't on the shelf, `k` equals the list's size and is no valid index, so
        // `at` must be checked before `k` is used to reach a photo.
        const auto k = std::int64_t(at - list.begin());
        const ShelfAlbum& active = app_.loader().activeAlbum();
        // A photo already visible on the shelf is opened as a page and the shelf stays unchanged.
        // One whose place a gift holds goes on to be given a place below.
        if (at != list.end() && !active.gifts.count(k)) {
            app_.services().pages.showPhoto(*at, Quorvel::pageTitle(shelf[std::size_t(k)]));
            return true;
        }
        // The first unpinned place takes the photo; a gift standing there leaves the shelf.
        std::optional<std::int64_t> free;
        // The shelf has places 0 to 2. With pins at 0 and 1 the loop stops at 2; with all three
        // pinned the drop is refused with an explanation.
        for (std::int64_t slot = 0; slot < 3 && !free; ++slot)
            if (!active.pins.count(slot)) free = slot;
        if (!free) {
            app_.commands().explainFullShelf();
            return false;
        }
        const std::int64_t i = *free;
        // A photo hidden under a gift trades places, so none is lost: with a, b, c, the dropped
        // photo c and free place 0, the list becomes c, b, a. A new photo on a full shelf replaces
        // the one at the free place, giving u, b, c.
        if (at != list.end() && std::size_t(i) < list.size())
            std::swap(list[std::size_t(i)], list[std::size_t(k)]);
        else if (list.size() == 3)
            list[std::size_t(i)] = u;
        else
            list.push_back(u);

        album.source = ShelfAlbum::Source::files(list);
        album.current = list;
        // Other places keep their pins as long as the pinned photo is still in the list, since
        // `album` was built afresh and has none of its own.
        for (const auto& [slot, photo] : active.pins)
            if (slot != i && photo != u && std::find(list.begin(), list.end(), photo) != list.end())
                album.pins.emplace(slot, photo);
        for (const auto& [slot, gift] : active.gifts)
            if (slot != i) album.gifts.emplace(slot, gift);
        // `active` refers to the loader's own album, which this call may replace, so everything
        // needed from it has been copied into `album` by now.
        app_.loader().load(album, false, true, false, u);
        return true;
    } catch (const std::exception&) {
        app_.loader().alertNoPhotos();
        return false;
    }
}

void ImportCommands::importGoogleDrive() {
    if (app_.shelf().mode() == Quorvel::Mode::playing || busy()) return;
    Alert prompt;
    prompt.message = "Import a Google Drive folder";
    prompt.informative =
        "Paste any Google Drive folder link. Public folders import directly without sign-in; "
        "private folders prompt you to sign in with Google.";
    prompt.buttons = {"Import Folder", "Cancel"};
    prompt.field = Alert::TextField{.text = "",
                                    .accessibilityLabel = "Google Drive folder link",
                                    .size = {320, 24},
                                    .placeholder = "https://drive.google.com/drive/folders/..."};
    QPointer<ImportCommands> self(this);
    app_.services().dialogs.sheet(prompt, [self](const AlertResponse& response) {
        // Buttons are numbered in the order given above, so 0 is "Import Folder".
        if (!self || response.button != 0) return;
        const auto id = GoogleDriveImport::folderID(response.text);
        if (!id)
            return self->app_.services().dialogs.sheet(
                Alert::of(PhotoSourceError::invalidDriveURL()));
        // The first attempt is made without signing in; driveImport turns to an account if the
        // folder proves private.
        self->startGoogleDriveImport(*id, false);
    });
}

// Starts either attempt at a Drive import, replacing whatever import is running. As in
// choosePhotoFiles, the cancel has to precede the new progress text.
void ImportCommands::startGoogleDriveImport(const std::string& folderID, bool useAuth) {
    app_.importTask().cancel();
    app_.shelf().showProgress(useAuth ? "Connecting to Google Drive\u2026"
                                      : "Checking Google Drive folder\u2026");
    app_.importTask() = driveImport(folderID, useAuth).start(this);
}

// Downloads a Drive folder on the worker and offers it in the selection sheet. An attempt without
// sign-in that finds a private folder leads to a second one with `useAuth` set, directly or after
// the user agrees to sign in.
tasks::MainTask ImportCommands::driveImport(std::string folderID, bool useAuth) {
    const std::stop_token stop = co_await tasks::stopToken();
    const auto report = reporter(this, &app_, stop);
    const std::filesystem::path root = app_.collection().root.filesystemPath();
    const Outcome<GoogleDriveImport::ImportedFolder> outcome =
        co_await tasks::reply<Outcome<GoogleDriveImport::ImportedFolder>>([&](auto done) {
            runOn<GoogleDriveImport::ImportedFolder>(
                worker_,
                [this, folderID, useAuth, root, stop, report] {
                    const GoogleDriveImport::Progress downloads = [&report](std::int64_t done,
                                                                            std::int64_t total) {
                        report("Downloading " + std::to_string(done) + " of " +
                               std::to_string(total) + "\u2026");
                    };
                    if (!useAuth)
                        return GoogleDriveImport::importPublicFolder(
                            folderID, root, services_.http, downloads, stop, services_.endpoints);
                    // Obtained on the worker because it may have to wait. The "Connecting" text
                    // stays up until the token is there, and the listing text follows it.
                    const std::string token =
                        GoogleDriveAuth::validAccessToken(services_.auth, stop);
                    report("Listing Google Drive folder\u2026");
                    return GoogleDriveImport::importSignedInFolder(folderID, token, root,
                                                                   services_.http, downloads, stop,
                                                                   services_.endpoints);
                },
                std::move(done));
        });
    if (stop.stop_requested()) co_return;
    app_.shelf().showProgress(std::nullopt);
    if (outcome.value) {
        app_.shelf().updateControls();
        selectPhotos(
            ShelfAlbum(outcome.value->name, ShelfAlbum::Source::folder(outcome.value->directory)));
        co_return;
    }
    // The test of `useAuth` keeps this from repeating: a signed-in attempt that still meets a
    // private folder falls through to the alert.
    if (!useAuth && isError(outcome.error, PhotoSourceError::Case::privateFolderNeedsAuth)) {
        if (isSignedIn())
            startGoogleDriveImport(folderID, true);
        else
            promptGoogleSignIn(folderID);
        co_return;
    }
    // A refused or timed-out sign-in ends the import without a word.
    if (isError(outcome.error, PhotoSourceError::Case::oauthCancelled)) co_return;
    app_.services().dialogs.sheet(Alert::of(outcome.error));
}

// Asks before signing in, and repeats the import with an account when the user agrees. Without a
// client configuration no sign-in is possible, so that is reported instead of asking.
void ImportCommands::promptGoogleSignIn(const std::string& folderID) {
    Dialogs& dialogs = app_.services().dialogs;
    if (!GoogleDriveAuth::clientConfig(services_.auth))
        return dialogs.sheet(Alert::of(PhotoSourceError::oauthNotConfigured()));
    Alert question;
    question.message = "Sign in to Google Drive?";
    question.informative = std::string(platformTexts::signInInformative);
    question.buttons = {"Sign In with Google", "Cancel"};
    QPointer<ImportCommands> self(this);
    dialogs.sheet(question, [self, folderID](const AlertResponse& response) {
        if (self && response.button == 0) self->startGoogleDriveImport(folderID, true);
    });
}

void ImportCommands::signOutGoogleDrive() {
    GoogleDriveAuth::signOut(services_.auth);
    app_.shelf().updateControls();
}

bool ImportCommands::isSignedIn() const {
    return GoogleDriveAuth::isSignedIn(services_.auth);
}

}  // namespace qv
