#pragma once

#include <QObject>
#include <optional>
#include <string>
#include <vector>

#include "main/shell/panel/ImportDialogs.h"
#include "main/sources/GoogleDriveAuth.h"
#include "main/sources/GoogleEndpoints.h"
#include "platform/tasks/MainTask.h"
#include "platform/tasks/Worker.h"

namespace qv {

class Quorvel;
struct ShelfAlbum;

// The controller's commands that fill the shelf with photos from this computer or a Google
// Drive folder: a chosen folder, dropped folders and files, picked photo files, a Drive link.
// Each ends in the selection sheet, the album load, or both. The photo import and the Drive
// import share the controller's one `importTask`: starting either cancels the other, and a
// cancelled import shows nothing more (its late progress reports included). Blocking work runs
// on a worker thread of its own. Lives on the main thread, no longer than the controller.
class ImportCommands : public QObject {
public:
    struct Services {
        ImportDialogs& dialogs;
        http::Client& http;
        GoogleDriveAuth::Services auth;
        GoogleEndpoints endpoints = {};
    };

    ImportCommands(Quorvel& app, Services services);
    ~ImportCommands() override;

    // The selection sheet for an album; confirming loads it from its first page.
    void selectPhotos(const ShelfAlbum& album);
    // "Choose Photos for Rotation…": the sheet for the active album.
    void curate();
    void chooseFolder();
    // "Import Photos…": picked image files copied into an import folder of the collection.
    void choosePhotoFiles();
    // Files dropped on the surface; true when the drop was taken.
    bool drop(const std::vector<files::FileURL>& urls);
    // "Import Google Drive Folder…": asks for the link.
    void importGoogleDrive();
    void signOutGoogleDrive();
    bool isSignedIn() const;
    // The photo picker is open.
    bool isPicking() const { return picking_; }

private:
    void startGoogleDriveImport(const std::string& folderID, bool useAuth);
    void promptGoogleSignIn(const std::string& folderID);
    tasks::MainTask photoImport(std::vector<files::FileURL> picks);
    tasks::MainTask driveImport(std::string folderID, bool useAuth);
    bool busy() const;

    Quorvel& app_;
    Services services_;
    bool picking_ = false;
    // Last: its running job ends before the services it uses.
    tasks::Worker worker_{"import"};
};

}  // namespace qv
