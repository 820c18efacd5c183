/*
 * Checks how a plain state value becomes a menu, without any window. options builds the "Memories"
 * menu, shelfMenu extends it with the application's commands, and validateMenuItem decides
 * separately whether an item may be chosen in a given state. frequencyForTag leads from an
 * interval item's tag back to the setting. The tests largely start from one desktop state, change
 * a few fields and look items up by title.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "main/shell/panel/MenuModel.h"

namespace qv {
namespace {

// The titles of a menu, "-" for a separator.
std::vector<std::string> titles(const std::vector<MenuItem>& items) {
    std::vector<std::string> out;
    for (const MenuItem& item : items) out.push_back(item.separator ? "-" : item.title);
    return out;
}

// Searches the given level only, not submenus, and returns the first match or null. The pointer
// leads into the caller's vector, so that vector must outlive it and stay unchanged.
const MenuItem* find(const std::vector<MenuItem>& items, const std::string& title) {
    for (const MenuItem& item : items)
        if (item.title == title) return &item;
    return nullptr;
}

// The interval titles that close every expected "Memories" menu below, in menu order.
std::vector<std::string> intervals() {
    return {"Start of each day", "Every hour",    "Every 2 hours",
            "Every 4 hours",     "Every 8 hours", "Manually"};
}

// The left operand is a copy, so neither argument changes. A bare braced list cannot be an
// operand, which is why the cases below spell out the vector type.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// On the desktop, no page, nothing hidden, an unsaved folder album, signed out, not a demo run.
MenuState desktopFolder() {
    MenuState state;
    state.desktop = true;
    state.demoAlbum = false;
    // No saved shelf has this id yet, so the album counts as unsaved and the menu offers "Save
    // Shelf…". A saved entry with the id "A" turns that into renaming and forgetting.
    state.activeID = "A";
    return state;
}

TEST(MenuModelTest, ItemsByState) {
    struct Case {
        const char* name;
        MenuState state;
        std::vector<std::string> titles;
    };
    // Three changes in one state: the saved entry for "A" brings the rename, forget and "Saved
    // Shelves" items, hidden windows put "Restore Windows" on top, and being signed in adds the
    // sign-out item.
    MenuState saved = desktopFolder();
    saved.saved = {{"Kyoto", "A"}, {"Home", "B"}};
    saved.windowsHidden = true;
    saved.signedIn = true;
    // Built from the defaults, not from desktopFolder. Playing, size, rotation, order, saving,
    // focus and login items are all absent, and a line saying that changes last until quit stands
    // in the menu.
    MenuState demo;
    demo.rehearsal = true;
    // Whole lists are compared, so an item too many, a doubled separator or a changed order fails
    // just as a missing item does.
    const std::vector<Case> cases = {
        {"desktop folder album", desktopFolder(),
         std::vector<std::string>{"Play Album",
                                  "Shelf Size",
                                  "-",
                                  "Collection Book",
                                  "Open Gift…",
                                  "-",
                                  "Choose Local Folder…",
                                  "Import Photos…",
                                  "Import Google Drive Folder…",
                                  "Include Photo Frames",
                                  "Choose Photos for Rotation…",
                                  "Photo Order",
                                  "Save Shelf…",
                                  "Focus Shelf",
                                  "Open at Login",
                                  "Japan 2023 Demo",
                                  "-",
                                  "Next Memories",
                                  "-",
                                  "Change keepsakes"} +
             intervals()},
        {"saved, hidden windows, signed in", saved,
         std::vector<std::string>{"Restore Windows",
                                  "-",
                                  "Play Album",
                                  "Shelf Size",
                                  "-",
                                  "Collection Book",
                                  "Open Gift…",
                                  "-",
                                  "Choose Local Folder…",
                                  "Import Photos…",
                                  "Import Google Drive Folder…",
                                  "Sign Out of Google Drive",
                                  "Include Photo Frames",
                                  "Choose Photos for Rotation…",
                                  "Photo Order",
                                  "Rename Saved Shelf…",
                                  "Forget This Shelf…",
                                  "Saved Shelves",
                                  "Focus Shelf",
                                  "Open at Login",
                                  "Japan 2023 Demo",
                                  "-",
                                  "Next Memories",
                                  "-",
                                  "Change keepsakes"} +
             intervals()},
        {"demo album in a demo run, ready", demo,
         std::vector<std::string>{"Collection Book", "Open Gift…", "-", "Choose Local Folder…",
                                  "Import Photos…", "Import Google Drive Folder…",
                                  "Include Photo Frames", "Demo • Changes last until quit",
                                  "Japan 2023 Demo", "-", "Next Memories", "-",
                                  "Change keepsakes"} +
             intervals()},
    };
    for (const Case& c : cases) {
        const MenuModel menu = options(c.state);
        EXPECT_EQ(menu.title, "Memories");
        EXPECT_EQ(titles(menu.items), c.titles) << c.name;
    }

    // The saved shelves in library order, the active one checked, by their id.
    const MenuModel savedMenu = options(saved);
    // savedMenu is a named variable because this pointer leads into its items.
    const MenuItem* shelves = find(savedMenu.items, "Saved Shelves");
    ASSERT_TRUE(shelves);
    EXPECT_EQ(titles(shelves->submenu), (std::vector<std::string>{"Kyoto", "Home"}));
    // Kyoto is checked because its id "A" equals activeID. The title plays no part in resuming:
    // the item carries the id in represented, as "B" for Home.
    EXPECT_TRUE(shelves->submenu[0].checked);
    EXPECT_FALSE(shelves->submenu[1].checked);
    EXPECT_EQ(shelves->submenu[1].represented, "B");
    EXPECT_EQ(shelves->submenu[1].action, MenuAction::resumeAlbum);

    // A page over the desktop shelf takes its own items away.
    MenuState page = desktopFolder();
    page.pageOpen = true;
    const auto items = options(page).items;
    EXPECT_FALSE(find(items, "Play Album"));
    EXPECT_FALSE(find(items, "Focus Shelf"));
}

TEST(MenuModelTest, KeysTagsAndMarks) {
    MenuState state = desktopFolder();
    state.includeFrames = true;
    state.frequency = Frequency::fourHours;
    state.order = RotationOrder::anniversary;
    state.loginEnabled = true;
    // The items are moved out of the temporary menu into a vector that lives to the end of the
    // test, so pointers from find stay valid.
    const auto items = options(state).items;
    for (const auto& [title, key] :
         std::vector<std::pair<std::string, char>>{{"Collection Book", 'b'},
                                                   {"Open Gift…", 'g'},
                                                   {"Choose Local Folder…", 'o'},
                                                   {"Import Photos…", 'p'},
                                                   {"Import Google Drive Folder…", 'd'},
                                                   {"Next Memories", 'n'},
                                                   {"Focus Shelf", '2'}})
        EXPECT_EQ(find(items, title)->key, key) << title;
    // No key in this menu; shelfMenu is what gives the play item its 'r'.
    EXPECT_FALSE(find(items, "Play Album")->key);
    EXPECT_TRUE(find(items, "Include Photo Frames")->checked);
    EXPECT_TRUE(find(items, "Open at Login")->checked);
    const MenuItem* four = find(items, "Every 4 hours");
    EXPECT_TRUE(four->checked);
    // For this interval the tag is the number of hours; "Manually" has no hours and uses -1.
    EXPECT_EQ(four->tag, 4);
    EXPECT_EQ(find(items, "Manually")->tag, -1);
    EXPECT_FALSE(find(items, "Every hour")->checked);

    const MenuItem* order = find(items, "Photo Order");
    // Stops the test on a wrong size, since the entries are read by index next.
    ASSERT_EQ(order->submenu.size(), 3u);
    EXPECT_EQ(order->submenu[2].title, "On This Day");
    // The value behind the item differs from its title: "On This Day" stands for the anniversary
    // order.
    EXPECT_EQ(order->submenu[2].represented, "anniversary");
    EXPECT_TRUE(order->submenu[2].checked);
    EXPECT_FALSE(order->submenu[0].checked);
}

TEST(MenuModelTest, ShelfSizeMarkRoundsHalvesAwayFromZero) {
    struct Case {
        double zoom;
        std::optional<std::string> checked;
    };
    // The zoom is marked as a rounded percentage: 0.744 gives 74, which no entry has, so nothing
    // is checked. 0.745 lies on the half at 74.5 and must go up to 75; rounding halves to even
    // would give 74 and lose the mark.
    for (const Case& c : std::vector<Case>{{0.744, std::nullopt},
                                           {0.745, "75%"},
                                           {0.746, "75%"},
                                           {1.0, "100%"},
                                           {1.25, "125%"}}) {
        MenuState state = desktopFolder();
        state.shelfZoom = c.zoom;
        const MenuModel menu = options(state);
        const MenuItem* size = find(menu.items, "Shelf Size");
        ASSERT_TRUE(size);
        EXPECT_EQ(titles(size->submenu),
                  (std::vector<std::string>{"25%", "50%", "75%", "100%", "125%", "150%"}));
        std::optional<std::string> checked;
        for (const MenuItem& item : size->submenu) {
            // stoi stops at the percent sign, so "75%" must carry the tag 75.
            EXPECT_EQ(item.tag, std::stoi(item.title));
            if (item.checked) checked = item.title;
        }
        EXPECT_EQ(checked, c.checked) << c.zoom;
    }
}

TEST(MenuModelTest, Enabling) {
    MenuState state = desktopFolder();
    const auto items = options(state).items;
    // The items are built once and then validated against several states, which shows that
    // enabling depends on the state passed in and not on the one the menu was built from.
    const MenuItem& frames = *find(items, "Include Photo Frames");
    const MenuItem& next = *find(items, "Next Memories");
    const MenuItem& label = *find(items, "Change keepsakes");
    const MenuItem& size = *find(items, "Shelf Size");
    EXPECT_TRUE(validateMenuItem(frames, state));
    EXPECT_TRUE(validateMenuItem(size, state));
    // This line only heads the intervals below it, so it cannot be chosen even when nothing stands
    // in the way.
    EXPECT_FALSE(validateMenuItem(label, state));

    MenuState playing = state;
    playing.playing = true;
    playing.desktop = false;
    EXPECT_FALSE(validateMenuItem(frames, playing));
    // Playing blocks the change to photo frames but still lets the user ask for the next memories.
    EXPECT_TRUE(validateMenuItem(next, playing));
    MenuState page = state;
    page.pageOpen = true;
    EXPECT_FALSE(validateMenuItem(frames, page));

    MenuState sheet = state;
    sheet.sheetAttached = true;
    // An attached sheet disables the complete "Memories" menu, "Next Memories" included.
    for (const MenuItem& item : options(sheet).items) EXPECT_FALSE(validateMenuItem(item, sheet));
}

// The shelf's menu carries the application's commands with their keys shown but not bound by
// the panel (the application binds them); "Play Album" appears once.
TEST(MenuModelTest, TheShelfMenuEndsWithTheApplicationCommands) {
    struct Case {
        const char* name;
        MenuState state;
        bool playFirst;  // the "Memories" menu's own "Play Album" takes the key
    };
    // Off the desktop the "Memories" menu has no play item, so shelfMenu has to supply one in its
    // tail.
    MenuState ready = desktopFolder();
    ready.desktop = false;
    MenuState page = desktopFolder();
    page.pageOpen = true;
    const std::vector<Case> cases = {
        {"album card", ready, false},
        {"desktop", desktopFolder(), true},
        {"desktop under a page", page, false},
    };
    for (const Case& c : cases) {
        // Both menus come from the same state, so they can be compared index by index further
        // down. The play item is left out there, because shelfMenu gives it a key that the item
        // from options lacks.
        const std::vector<MenuItem> memories = options(c.state).items;
        const std::vector<MenuItem> items = shelfMenu(c.state).items;
        std::vector<std::string> tail = {"-", "Show Album", "-", "Quit Quorvel"};
        // Goes in after the first separator, making the tail "-", "Play Album", "-", "Show Album",
        // and so on: the tail then has six entries less the second separator, five in all.
        if (!c.playFirst) tail.insert(tail.begin() + 1, "Play Album");
        // Must hold before going on: the tail is cut from the end and the loop below indexes items
        // by positions in memories.
        ASSERT_EQ(items.size(), memories.size() + tail.size()) << c.name;
        const std::vector<std::string> all = titles(items);
        EXPECT_EQ(std::vector<std::string>(all.end() - long(tail.size()), all.end()), tail)
            << c.name;
        // Exactly one in each case, whether it leads the menu or sits in the tail.
        EXPECT_EQ(std::count(all.begin(), all.end(), "Play Album"), 1) << c.name;
        for (const auto& [title, action, key] :
             {std::tuple{"Play Album", MenuAction::play, 'r'},
              std::tuple{"Show Album", MenuAction::showAlbum, '1'},
              std::tuple{"Quit Quorvel", MenuAction::quit, 'q'}}) {
            const MenuItem* item = find(items, title);
            ASSERT_TRUE(item) << c.name << " " << title;
            EXPECT_EQ(item->action, action) << c.name << " " << title;
            EXPECT_EQ(item->key, key) << c.name << " " << title;
            EXPECT_TRUE(item->applicationKey) << c.name << " " << title;
        }
        // The rest of the menu is the "Memories" menu as it was.
        for (std::size_t i = 0; i < memories.size(); ++i)
            if (memories[i].action != MenuAction::play) EXPECT_EQ(items[i], memories[i]) << c.name;
        // Only the plain desktop case opens with the play item. Under a page it moves to the tail,
        // although desktop is still true.
        EXPECT_EQ(items.front().action == MenuAction::play, c.playFirst) << c.name;
    }
    // Quitting is never held back by a sheet; showing the album is.
    MenuState sheet = desktopFolder();
    sheet.sheetAttached = true;
    const auto items = shelfMenu(sheet).items;
    EXPECT_TRUE(validateMenuItem(*find(items, "Quit Quorvel"), sheet));
    EXPECT_FALSE(validateMenuItem(*find(items, "Show Album"), sheet));
    EXPECT_TRUE(validateMenuItem(*find(items, "Show Album"), desktopFolder()));
}

TEST(MenuModelTest, OnlyTheSixIntervalTagsAreIntervals) {
    // A valid tag leads back to its setting: 4 to four hours, -1 to manual and 0 to daily, so zero
    // is a real choice and not a missing value.
    EXPECT_EQ(frequencyForTag(4), Frequency::fourHours);
    EXPECT_EQ(frequencyForTag(-1), Frequency::manual);
    EXPECT_EQ(frequencyForTag(0), Frequency::daily);
    // Neighbours such as 3 and 5 are refused, not rounded to 4. INT64_MAX guards against
    // narrowing: its low 32 bits are all ones, which read as a 32-bit integer would be -1 and pass
    // for manual.
    for (const std::int64_t tag : std::vector<std::int64_t>{3, 5, -2, 16, INT64_MAX})
        EXPECT_FALSE(frequencyForTag(tag));
}

}  // namespace
}  // namespace qv
