/*
 * Turns starting at login on and off by writing, hiding or deleting a desktop entry in the user's
 * autostart folder, and reads the state back from the entries on disk. No state is cached, so a
 * change made by another program shows at the next status(). The user's entry is looked at before
 * those in the system folders, which is also how a system entry gets switched off.
 */
#include "platform/desktop/LoginItem.h"

#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <map>
#include <system_error>

#include "platform/files/ApplicationIdentifier.h"
#include "platform/files/FileError.h"
#include "platform/files/FileSystem.h"
#include "platform/files/Locations.h"

namespace qv::desktop {

namespace {

using files::FileError;

std::string entryName() {
    return std::string(files::applicationIdentifier) + ".desktop";
}

// Also drops a carriage return after the text, so values from files with CRLF line ends still
// compare equal.
std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

// The keys of the entry's "[Desktop Entry]" group; nothing when the file can't be read.
std::optional<std::map<std::string, std::string>> desktopEntry(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::map<std::string, std::string> keys;
    bool inGroup = false;
    for (std::string line; std::getline(in, line);) {
        const std::string text = trimmed(line);
        if (text.empty() || text.front() == '#') continue;
        if (text.front() == '[') {
            // Each group header switches this anew, so keys of later groups, such as actions, are
            // left out.
            inGroup = text == "[Desktop Entry]";
            continue;
        }
        const auto equals = text.find('=');
        if (!inGroup || equals == std::string::npos) continue;
        // emplace() keeps the first value when a key is repeated.
        keys.emplace(trimmed(text.substr(0, equals)), trimmed(text.substr(equals + 1)));
    }
    return keys;
}

// When the running program's file has been deleted or replaced, Linux adds " (deleted)" to the
// link's target. That path doesn't exist, so the result is nothing and no entry is written for it.
std::optional<std::filesystem::path> ownExecutable() {
    std::error_code error;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || exe.empty() || !std::filesystem::exists(exe, error)) return std::nullopt;
    return exe;
}

// The autostart folder may not exist yet in a new account; an existing one is no error.
void writeEntry(const std::filesystem::path& path, std::string_view text) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error)
        throw FileError::fromErrno(error.value(), FileError::Access::write, path.parent_path());
    files::writeAtomically(path, text);
}

}  // namespace

LoginItem::LoginItem()
    : LoginItem(Locations{files::configHome(), files::configDirectories(), ownExecutable()}) {}

LoginItem::LoginItem(Locations locations) : locations_(std::move(locations)) {}

std::filesystem::path LoginItem::userEntry() const {
    return locations_.configHome / "autostart" / entryName();
}

// The first folder that has the entry wins, so the order of configDirectories is their precedence.
std::optional<std::filesystem::path> LoginItem::systemEntry() const {
    for (const auto& folder : locations_.configDirectories) {
        const auto path = folder / "autostart" / entryName();
        std::error_code error;
        if (std::filesystem::exists(path, error)) return path;
    }
    return std::nullopt;
}

LoginItem::Status LoginItem::status() const {
    if (!locations_.executable) return Status::notFound;
    std::error_code error;
    std::optional<std::filesystem::path> entry = userEntry();
    // Only a missing user entry lets a system one count. A user entry with "Hidden=true" is
    // therefore read itself and gives notRegistered, even over an enabled system entry.
    if (!std::filesystem::exists(*entry, error)) entry = systemEntry();
    if (!entry) return Status::notRegistered;
    const auto keys = desktopEntry(*entry);
    if (!keys) return Status::notRegistered;
    // A missing key reads as empty, so an entry with neither switch counts as enabled.
    const auto value = [&](const std::string& key) {
        const auto it = keys->find(key);
        return it == keys->end() ? std::string() : it->second;
    };
    if (value("Hidden") == "true" || value("X-GNOME-Autostart-enabled") == "false")
        return Status::notRegistered;
    return Status::enabled;
}

// Replaces whatever the user's entry held, including one that unregisterItem() wrote to hide a
// system entry.
void LoginItem::registerItem() const {
    if (!locations_.executable) throw FileError(FileError::Code::noSuchFile, "/proc/self/exe");
    writeEntry(userEntry(),
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=Quorvel\n"
               "Exec=" +
                   execArgument(locations_.executable->string()) +
                   "\n"
                   "Terminal=false\n"
                   "X-GNOME-Autostart-enabled=true\n");
}

void LoginItem::unregisterItem() const {
    if (systemEntry()) {
        // A system entry can't be removed by the user: one of the same name hides it.
        writeEntry(userEntry(),
                   "[Desktop Entry]\n"
                   "Type=Application\n"
                   "Name=Quorvel\n"
                   "Hidden=true\n");
        return;
    }
    const auto path = userEntry();
    // An entry that is already gone is the wanted result, not an error.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        throw FileError::fromErrno(errno, FileError::Access::write, path);
}

// Escapes in two layers, in the reverse of the order in which a reader undoes them. For a$b the
// first pass gives "a\$b" with its quotes, and the second doubles the backslash: "a\\$b". A plain
// 50% needs no quotes but still becomes 50%%.
std::string LoginItem::execArgument(std::string_view argument) {
    constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string quoted;
    const bool needsQuotes =
        argument.empty() || argument.find_first_of(reserved) != std::string_view::npos;
    if (needsQuotes) quoted += '"';
    for (const char c : argument) {
        // Inside double quotes only these four characters need a backslash; the other reserved
        // ones are covered by the quotes.
        if (needsQuotes && (c == '"' || c == '`' || c == '$' || c == '\\')) quoted += '\\';
        quoted += c;
        if (c == '%') quoted += '%';  // a field code otherwise
    }
    if (needsQuotes) quoted += '"';
    // The value is a string, whose own escapes are undone before the quoting is read.
    std::string value;
    for (const char c : quoted) {
        switch (c) {
            case '\\':
                value += "\\\\";
                break;
            case '\n':
                value += "\\n";
                break;
            case '\t':
                value += "\\t";
                break;
            case '\r':
                value += "\\r";
                break;
            default:
                value += c;
        }
    }
    return value;
}

}  // namespace qv::desktop
