#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "main/collection/FolderPage.h"

namespace qv {

// The commands the "Memories" menu sends to the controller.
enum class MenuAction {
    none,  // a label or the holder of a submenu
    restoreWindows,
    play,
    chooseSize,  // tag: the percentage
    showBook,
    chooseGift,
    chooseFolder,
    choosePhotoFiles,
    importGoogleDrive,
    signOutGoogleDrive,
    toggleFrames,
    curate,
    setOrder,  // represented: "filename", "shuffle" or "anniversary"
    saveAlbum,
    forgetAlbum,
    resumeAlbum,  // represented: the album id's UUID text
    focusShelf,
    toggleLogin,
    demo,
    nextMemories,
    changeFrequency,  // tag: the interval's raw value
    showAlbum,
    quit,
};

// One item of a menu as a value, so the menu can be checked without a window.
struct MenuItem {
    bool separator = false;
    std::string title;
    MenuAction action = MenuAction::none;
    // A letter or digit taken with Ctrl.
    std::optional<char> key;
    // The key is the application's own, live in every window: the menu shows it, the panel
    // binds no second shortcut for it.
    bool applicationKey = false;
    std::optional<std::int64_t> tag;
    std::optional<std::string> represented;
    bool checked = false;
    // An item with a submenu has the submenu's title.
    std::vector<MenuItem> submenu;

    static MenuItem line() {
        MenuItem item;
        item.separator = true;
        return item;
    }
    friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

struct MenuModel {
    std::string title;
    std::vector<MenuItem> items;
    friend bool operator==(const MenuModel&, const MenuModel&) = default;
};

// What the menu is built from, read off the controller at the moment it is shown.
struct MenuState {
    bool desktop = false;  // the shelf is on the desktop
    bool playing = false;
    bool pageOpen = false;
    bool sheetAttached = false;
    bool includeFrames = false;
    Frequency frequency = Frequency::daily;
    double shelfZoom = 1;
    bool rehearsal = false;  // a demonstration run
    bool demoAlbum = true;   // the active album's source is the demo
    RotationOrder order = RotationOrder::filename;
    // The saved shelves in library order: name and id text; and the active album's id text.
    struct SavedShelf {
        std::string name, id;
    };
    std::vector<SavedShelf> saved;
    std::string activeID;
    bool windowsHidden = false;  // the desktop reveal hides applications
    bool signedIn = false;       // Google Drive credentials are stored
    bool loginEnabled = false;   // the login item is enabled
};

// The "Memories" menu, built afresh each time it is shown.
MenuModel options(const MenuState& state);

// The shelf's options menu, opened by the right click and "•••": the "Memories" menu, then the
// application's commands (there is no menu bar to hold them): "Play Album", "Show Album" and
// "Quit Quorvel" with their Ctrl+R, Ctrl+1 and Ctrl+Q. Where the "Memories" menu already offers
// "Play Album" that item shows the key instead.
MenuModel shelfMenu(const MenuState& state);

// Whether an item can be chosen: "Quit Quorvel" always; nothing else while a sheet is attached; "Include Photo Frames" not
// while the album plays or a page is open; labels never.
bool validateMenuItem(const MenuItem& item, const MenuState& state);

// The rotation interval of a menu tag: only -1, 0, 1, 2, 4 and 8 are one.
std::optional<Frequency> frequencyForTag(std::int64_t tag);

}  // namespace qv
