#pragma once

#include <optional>
#include <string>

#include "main/collection/Postcard.h"
#include "main/collection/ShelfAlbum.h"
#include "main/shell/controller/ControllerServices.h"

namespace qv {

class Quorvel;

// The album commands of the menu and the book: saving, forgetting and resuming shelves, the demo
// album, the rotation order, the album card, pins and excluded photos.
class AlbumCommands {
public:
    AlbumCommands(Quorvel& app, const ControllerServices& services);
    AlbumCommands(const AlbumCommands&) = delete;
    AlbumCommands& operator=(const AlbumCommands&) = delete;

    void saveAlbum();
    // A typed shelf name as kept: trimmed, at most 50 characters.
    static std::string shelfName(const std::string& typed);
    void rememberShelf(const std::string& name);
    void forgetAlbum();
    void loadDemo();
    void resumeAlbum(const std::string& id);
    void setOrder(const std::string& order);
    void showAlbum();
    void explainFullShelf();
    // Pins or unpins a book entry (a photo's path, or a received gift's id with its postcard).
    void togglePin(const std::string& id, const std::optional<Postcard>& received);
    void excludePhoto(const std::string& id);

private:
    // A load of an album command (no drop, not quiet); the no-photos alert when it throws.
    bool loadForCommand(const ShelfAlbum& album, bool advancing);

    Quorvel& app_;
    const ControllerServices& services_;
};

}  // namespace qv
