/*
 * Gathers the controller's present state for the menu and carries out chosen items, passing most
 * of them to the imports, the shelf, the rotation or the album commands. An item is checked
 * against a freshly read state before it runs. The frames and rotation settings are changed in the
 * running program first and then stored through one shared write, so a failed store doesn't undo
 * the change.
 */
#include "main/shell/controller/MenuCommands.h"

#include "main/shell/controller/ImportCommands.h"
#include "main/shell/controller/Quorvel.h"

namespace qv {

MenuCommands::MenuCommands(Quorvel& app, ImportCommands& imports, desktop::LoginItem login,
                           std::function<void(const MenuItem&)> others)
    : app_(app), imports_(imports), login_(std::move(login)), others_(std::move(others)) {}

// Reads everything anew on each call and keeps nothing, so building the menu and checking an item
// both see the state of that moment.
MenuState MenuCommands::state() const {
    MenuState s;
    s.desktop = app_.shelf().mode() == Quorvel::Mode::desktop;
    s.playing = app_.shelf().mode() == Quorvel::Mode::playing;
    s.pageOpen = app_.services().pages.isOpen();
    s.sheetAttached = app_.services().panel.hasSheet();
    s.includeFrames = app_.loader().includeFrames();
    s.frequency = app_.rotation().frequency();
    s.shelfZoom = app_.shelf().shelfZoom();
    s.rehearsal = app_.services().rehearsal;
    s.demoAlbum = std::holds_alternative<ShelfAlbum::Source::Demo>(
        app_.loader().activeAlbum().source.value());
    s.order = app_.loader().activeAlbum().order;
    for (const ShelfAlbum& album : app_.loader().library().albums)
        s.saved.push_back({album.name, album.id.text()});
    s.activeID = app_.loader().activeAlbum().id.text();
    s.windowsHidden = !app_.shelf().desktop().hidden().empty();
    s.signedIn = imports_.isSignedIn();
    // In a rehearsal the first test ends the expression, so the login item isn't even asked for
    // its status.
    s.loginEnabled =
        !app_.services().rehearsal && login_.status() == desktop::LoginItem::Status::enabled;
    return s;
}

void MenuCommands::perform(const MenuItem& item) {
    // The menu may have been built some time ago. An item that was enabled then can be disabled by
    // now, for instance because a page has opened.
    if (!validateMenuItem(item, state())) return;
    switch (item.action) {
        case MenuAction::play:
            return app_.shelf().play();
        case MenuAction::chooseFolder:
            return imports_.chooseFolder();
        case MenuAction::choosePhotoFiles:
            return imports_.choosePhotoFiles();
        case MenuAction::importGoogleDrive:
            return imports_.importGoogleDrive();
        case MenuAction::signOutGoogleDrive:
            return imports_.signOutGoogleDrive();
        case MenuAction::toggleFrames:
            return toggleFrames();
        case MenuAction::curate:
            return imports_.curate();
        case MenuAction::setOrder:
            return app_.commands().setOrder(item.represented.value_or(""));
        case MenuAction::saveAlbum:
            return app_.commands().saveAlbum();
        case MenuAction::forgetAlbum:
            return app_.commands().forgetAlbum();
        case MenuAction::resumeAlbum:
            return app_.commands().resumeAlbum(item.represented.value_or(""));
        case MenuAction::toggleLogin:
            return toggleLogin();
        case MenuAction::demo:
            return app_.commands().loadDemo();
        case MenuAction::nextMemories:
            return app_.rotation().nextMemories();
        case MenuAction::changeFrequency:
            return changeFrequency(item.tag.value_or(-2));
        case MenuAction::showBook:
            return app_.showBook();
        case MenuAction::chooseSize:
            return app_.shelf().chooseSize(item.tag.value_or(100));
        case MenuAction::chooseGift:
            return app_.chooseGift();
        case MenuAction::showAlbum:
            return app_.commands().showAlbum();
        // Actions without a case above also land here, so a newly added one goes to `others_`
        // unless it gets its own case. The test is needed because `others_` is empty by default
        // and calling an empty std::function throws.
        default:
            if (others_) others_(item);
    }
}

void MenuCommands::write(std::string_view key, const std::variant<bool, std::int64_t>& value) {
    // A rehearsal, or a run without a settings store, changes the setting for this run and stores
    // nothing.
    if (app_.services().rehearsal || !app_.services().settings) return;
    try {
        // The value is passed on with the type it holds, a bool or a 64-bit integer.
        std::visit([&](auto v) { app_.services().settings->set(key, v); }, value);
    } catch (const std::exception& e) {
        // The setting holds for this run; the next launch reads the old value.
        app_.services().dialogs.sheet(Alert::of(e));
    }
}

void MenuCommands::toggleFrames() {
    // Tested here as well as in perform, because this method is public and can be called directly.
    if (app_.services().panel.hasSheet() || app_.shelf().mode() == Quorvel::Mode::playing ||
        app_.services().pages.isOpen())
        return;
    // Flipped before the reload so that the load runs under the new value. The demo album isn't
    // reloaded; it just takes the new setting.
    app_.loader().setIncludeFrames(!app_.loader().includeFrames());
    if (!std::holds_alternative<ShelfAlbum::Source::Demo>(
            app_.loader().activeAlbum().source.value())) {
        // A copy is edited, so a load that throws has not had its page and cursor cleared in the
        // active album by this code.
        ShelfAlbum album = app_.loader().activeAlbum();
        album.current.clear();
        album.cursor.reset();
        try {
            app_.loader().load(album, false, false, false, std::nullopt);
        } catch (const std::exception& e) {
            // A second flip restores the old value: off became on above and becomes off again
            // here. Returning now also skips the write.
            app_.loader().setIncludeFrames(!app_.loader().includeFrames());
            app_.services().dialogs.sheet(Alert::of(e));
            return;
        }
    }
    write("includeFrames", app_.loader().includeFrames());
    app_.shelf().updateControls();
}

void MenuCommands::changeFrequency(std::int64_t tag) {
    const auto frequency = frequencyForTag(tag);
    if (!frequency) return;
    app_.rotation().setFrequency(*frequency);
    // The tag is stored, not the interval derived from it, and an unknown tag has already been
    // turned away above.
    write("rotationHours", tag);
    app_.services().panel.rebuildMenu();
    // Comes after setFrequency, so the schedule is made with the new interval.
    app_.rotation().schedule(false);
}

void MenuCommands::toggleLogin() {
    using Status = desktop::LoginItem::Status;
    // The direction is chosen from the status read now, not from the tick shown in the menu, so an
    // entry changed elsewhere in the meantime is handled as it stands.
    try {
        // Approval is never needed for an autostart entry.
        if (login_.status() == Status::enabled)
            login_.unregisterItem();
        else
            login_.registerItem();
    } catch (const std::exception& e) {
        app_.services().dialogs.sheet(Alert::of(e));
        return;
    }
    app_.shelf().updateControls();
}

}  // namespace qv
