#pragma once

#include <cstdint>
#include <functional>

#include "main/shell/panel/MenuModel.h"
#include "platform/desktop/LoginItem.h"

namespace qv {

class Quorvel;
class ImportCommands;

// The "Memories" menu on the controller: the state it is built from, the settings it changes
// ("includeFrames", "rotationHours"), the login item, and where each item's command goes.
class MenuCommands {
public:
    // `others` takes the items whose commands live elsewhere (the shelf's focus, windows
    // restored, quitting): the composition root wires them.
    MenuCommands(Quorvel& app, ImportCommands& imports, desktop::LoginItem login,
                 std::function<void(const MenuItem&)> others = {});

    MenuState state() const;
    MenuModel options() const { return qv::options(state()); }

    // Carries out a chosen item, unless it is disabled now.
    void perform(const MenuItem& item);

    // "Include Photo Frames": flips the setting and reloads a folder album from its start; a
    // failed reload restores it, alerts and writes nothing.
    void toggleFrames();
    // A rotation interval by its tag; a tag that is no interval is ignored.
    void changeFrequency(std::int64_t tag);
    // "Open at Login": registers or removes the autostart entry; a failure alerts.
    void toggleLogin();

private:
    void write(std::string_view key, const std::variant<bool, std::int64_t>& value);

    Quorvel& app_;
    ImportCommands& imports_;
    desktop::LoginItem login_;
    std::function<void(const MenuItem&)> others_;
};

}  // namespace qv
