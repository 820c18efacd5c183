/*
 * Builds the menus as plain values from a snapshot of the state and decides which items can be
 * chosen. The options function lays out the "Memories" menu in display order, with addLibraryItems
 * supplying the part that depends on the album, and shelfMenu extends that result with the
 * application's commands. Items carry an action plus a tag or a represented text as its argument.
 * One interval table serves both the menu and the way back from a tag to a frequency, so the two
 * cannot drift apart.
 */
#include "main/shell/panel/MenuModel.h"

#include <algorithm>
#include <cmath>

#include "main/shell/stage/PlatformTexts.h"

namespace qv {
namespace {

MenuItem command(std::string title, MenuAction action, std::optional<char> key = std::nullopt) {
    MenuItem item;
    item.title = std::move(title);
    item.action = action;
    item.key = key;
    return item;
}

// With the action none and no submenu, validateMenuItem refuses the item, so it shows as text that
// cannot be chosen.
MenuItem label(std::string title) {
    return command(std::move(title), MenuAction::none);
}

// The holder keeps the action none and is enabled only because its submenu is not empty. An empty
// list would leave it looking like a plain label.
MenuItem submenu(std::string title, std::vector<MenuItem> items) {
    MenuItem item = label(std::move(title));
    item.submenu = std::move(items);
    return item;
}

struct Interval {
    Frequency frequency;
    const char* title;
    std::int64_t tag;
};
// The order here is the order in the menu. Tags must stay distinct, since frequencyForTag returns
// the first match.
constexpr Interval intervals[] = {
    {Frequency::daily, "Start of each day", 0},  {Frequency::hourly, "Every hour", 1},
    {Frequency::twoHours, "Every 2 hours", 2},   {Frequency::fourHours, "Every 4 hours", 4},
    {Frequency::eightHours, "Every 8 hours", 8}, {Frequency::manual, "Manually", -1},
};

void addLibraryItems(std::vector<MenuItem>& items, const MenuState& state) {
    if (!state.demoAlbum) {
        items.push_back(command("Choose Photos for Rotation…", MenuAction::curate));
        std::vector<MenuItem> orders;
        for (const auto& [order, title] : {std::pair{RotationOrder::filename, "By Name"},
                                           std::pair{RotationOrder::shuffle, "Shuffled"},
                                           std::pair{RotationOrder::anniversary, "On This Day"}}) {
            MenuItem item = command(title, MenuAction::setOrder);
            // The raw value is dereferenced unchecked, so an order listed here must have one in
            // the JSON mapping.
            item.represented = std::string(*json::rawValueOf(order));
            item.checked = order == state.order;
            orders.push_back(std::move(item));
        }
        items.push_back(submenu("Photo Order", std::move(orders)));
    }

    // True when the active album is among the saved shelves, which decides between renaming or
    // forgetting it and saving it for the first time.
    const bool saved = std::any_of(state.saved.begin(), state.saved.end(),
                                   [&](const auto& s) { return s.id == state.activeID; });
    // Tested before the saved state, so a demonstration run shows the label and offers no saving,
    // renaming or forgetting, even for a saved shelf.
    if (state.rehearsal) {
        items.push_back(label("Demo • Changes last until quit"));
    } else if (saved) {
        // Renaming sends the same action as "Save Shelf…" below; only the title differs.
        items.push_back(command("Rename Saved Shelf…", MenuAction::saveAlbum));
        items.push_back(command("Forget This Shelf…", MenuAction::forgetAlbum));
    } else {
        items.push_back(command("Save Shelf…", MenuAction::saveAlbum));
    }

    if (!state.saved.empty()) {
        std::vector<MenuItem> shelves;
        for (const auto& shelf : state.saved) {
            MenuItem item = command(shelf.name, MenuAction::resumeAlbum);
            // The id identifies the shelf to resume, so two shelves with the same name remain
            // distinct choices.
            item.represented = shelf.id;
            item.checked = shelf.id == state.activeID;
            shelves.push_back(std::move(item));
        }
        items.push_back(submenu("Saved Shelves", std::move(shelves)));
    }

    if (state.desktop && !state.pageOpen)
        items.push_back(command("Focus Shelf", MenuAction::focusShelf, '2'));
    if (!state.rehearsal) {
        MenuItem login = command("Open at Login", MenuAction::toggleLogin);
        login.checked = state.loginEnabled;
        items.push_back(std::move(login));
    }
}

}  // namespace

MenuModel options(const MenuState& state) {
    std::vector<MenuItem> items;
    if (state.windowsHidden) {
        items.push_back(command("Restore Windows", MenuAction::restoreWindows));
        items.push_back(MenuItem::line());
    }
    if (state.desktop && !state.pageOpen) {
        items.push_back(command("Play Album", MenuAction::play));
        // Halves away from zero: 0.745 checks 75%.
        const double percent = std::round(state.shelfZoom * 100);
        std::vector<MenuItem> sizes;
        for (const std::int64_t tag : {25, 50, 75, 100, 125, 150}) {
            MenuItem item = command(std::to_string(tag) + "%", MenuAction::chooseSize);
            item.tag = tag;
            // A size is checked only on an exact match after rounding: a zoom of 0.752 checks 75%,
            // while 0.6 gives 60 and leaves all six unchecked.
            item.checked = double(tag) == percent;
            sizes.push_back(std::move(item));
        }
        items.push_back(submenu("Shelf Size", std::move(sizes)));
        items.push_back(MenuItem::line());
    }
    items.push_back(command("Collection Book", MenuAction::showBook, 'b'));
    items.push_back(command("Open Gift…", MenuAction::chooseGift, 'g'));
    items.push_back(MenuItem::line());
    items.push_back(command("Choose Local Folder…", MenuAction::chooseFolder, 'o'));
    items.push_back(
        command(std::string(platformTexts::importPhotosItem), MenuAction::choosePhotoFiles, 'p'));
    items.push_back(command("Import Google Drive Folder…", MenuAction::importGoogleDrive, 'd'));
    if (state.signedIn)
        items.push_back(command("Sign Out of Google Drive", MenuAction::signOutGoogleDrive));
    MenuItem frames = command("Include Photo Frames", MenuAction::toggleFrames);
    frames.checked = state.includeFrames;
    items.push_back(std::move(frames));
    addLibraryItems(items, state);
    items.push_back(command("Japan 2023 Demo", MenuAction::demo));
    items.push_back(MenuItem::line());
    items.push_back(command("Next Memories", MenuAction::nextMemories, 'n'));
    items.push_back(MenuItem::line());
    items.push_back(label("Change keepsakes"));
    for (const Interval& interval : intervals) {
        MenuItem item = command(interval.title, MenuAction::changeFrequency);
        item.tag = interval.tag;
        // The check mark compares frequencies, not tags, so the numbers in the table can be chosen
        // freely as long as they are distinct.
        item.checked = interval.frequency == state.frequency;
        items.push_back(std::move(item));
    }
    return {"Memories", std::move(items)};
}

MenuModel shelfMenu(const MenuState& state) {
    MenuModel menu = options(state);
    // Marks the key as the application's own, which tells the panel not to bind a second shortcut
    // for it.
    const auto applicationCommand = [](std::string title, MenuAction action, char key) {
        MenuItem item = command(std::move(title), action, key);
        item.applicationKey = true;
        return item;
    };
    std::vector<MenuItem>& items = menu.items;
    items.push_back(MenuItem::line());
    // "Play Album" is present already when the shelf is on the desktop with no page open. The
    // search covers the top level only, where options puts it.
    const auto play = std::find_if(items.begin(), items.end(), [](const MenuItem& item) {
        return item.action == MenuAction::play;
    });
    if (play != items.end()) {
        // The item is changed in place, before anything more is appended: push_back may reallocate
        // the vector and invalidate the iterator.
        play->key = 'r';
        play->applicationKey = true;
    } else {
        // Without an earlier "Play Album", one is added here, so the finished menu has the command
        // exactly once.
        items.push_back(applicationCommand("Play Album", MenuAction::play, 'r'));
    }
    items.push_back(applicationCommand("Show Album", MenuAction::showAlbum, '1'));
    items.push_back(MenuItem::line());
    items.push_back(applicationCommand("Quit Quorvel", MenuAction::quit, 'q'));
    return menu;
}

bool validateMenuItem(const MenuItem& item, const MenuState& state) {
    // Quitting is the application's, not the shelf's: a sheet does not hold it back.
    if (item.action == MenuAction::quit) return true;
    if (state.sheetAttached) return false;
    // This must come before the test for none, because a submenu's holder carries that action and
    // would be disabled along with its contents.
    if (!item.submenu.empty()) return true;
    // Covers labels and separators alike, as a separator keeps the default action.
    if (item.action == MenuAction::none) return false;
    if (item.action == MenuAction::toggleFrames) return !state.playing && !state.pageOpen;
    return true;
}

std::optional<Frequency> frequencyForTag(std::int64_t tag) {
    // Only exact tags match: 4 gives the four-hour interval, while 3 gives nothing.
    for (const Interval& interval : intervals)
        if (interval.tag == tag) return interval.frequency;
    return std::nullopt;
}

}  // namespace qv
