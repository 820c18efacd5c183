#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::desktop {

// Starting the application at login through an XDG autostart entry, "<identifier>.desktop" in
// the user's autostart folder. An entry of the same name in the user's folder overrides one in
// a system folder ($XDG_CONFIG_DIRS/autostart).
class LoginItem {
public:
    enum class Status { notRegistered, enabled, requiresApproval, notFound };

    struct Locations {
        std::filesystem::path configHome;
        std::vector<std::filesystem::path> configDirectories;
        // The program the entry starts; absent when it can't be told.
        std::optional<std::filesystem::path> executable;
    };

    // $XDG_CONFIG_HOME, $XDG_CONFIG_DIRS and this process's resolved executable.
    LoginItem();
    explicit LoginItem(Locations locations);

    // enabled: the entry that applies exists and is neither "Hidden=true" nor
    // "X-GNOME-Autostart-enabled=false"; notFound: this program can't be named. Approval is
    // never needed here.
    Status status() const;
    // Writes the user's entry atomically. Throws files::FileError.
    void registerItem() const;
    // Deletes the user's entry, or, over a system entry, writes one that hides it. Throws
    // files::FileError.
    void unregisterItem() const;

    std::filesystem::path userEntry() const;

    // One argument of an Exec line: quoted when it holds a reserved character, with the quoting,
    // field-code and string escapes of the Desktop Entry rules.
    static std::string execArgument(std::string_view argument);

private:
    std::optional<std::filesystem::path> systemEntry() const;

    Locations locations_;
};

}  // namespace qv::desktop
