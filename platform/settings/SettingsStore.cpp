/*
 * Keeps typed settings in a JSON file and holds no copy in memory: each getter reads and parses
 * the file again, then checks the type of the entry it finds. Changes go through update(), which
 * takes the lock, reads, moves an unreadable file aside, applies the edit and writes only when the
 * result differs. Readers take no lock and rely on the file being replaced in one step. The
 * setAside callback runs only after the lock is released.
 */
#include "platform/settings/SettingsStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>

#include "platform/files/FileError.h"
#include "platform/files/FileSystem.h"
#include "platform/files/Locations.h"
#include "platform/json/Base64.h"
#include "platform/settings/Log.h"

namespace qv::settings {

namespace {

// Settings are a handful of small values; a larger file is not ours.
constexpr std::size_t kFileLimit = 16 * 1024 * 1024;

// Recognises the form that jsonOf() gives to bytes: an object whose one member is the string
// "data". A further member makes it something else, so {"data": "AQID", "x": 1} gives nothing.
std::optional<json::Bytes> bytesOf(const json::Value& value) {
    if (!value.is_object() || value.size() != 1) return std::nullopt;
    const auto data = value.find("data");
    if (data == value.end() || !data->is_string()) return std::nullopt;
    return json::base64Decode(data->get_ref<const std::string&>());
}

// Bytes get a wrapper object so that they can't be mistaken for a plain string: the bytes 1, 2, 3
// become {"data": "AQID"}. The other types turn straight into a JSON value.
json::Value jsonOf(const SettingValue& value) {
    return std::visit(
        [](const auto& v) -> json::Value {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, json::Bytes>)
                return json::Value{{"data", json::base64Encode(v)}};
            else
                return v;
        },
        value);
}

// Held while a change reads, edits and replaces the file: a sibling lock file, so the lock
// survives the rename that replaces settings.json.
class FileLock {
public:
    explicit FileLock(const std::filesystem::path& path) {
        // O_CLOEXEC keeps a program started meanwhile from inheriting the descriptor, and the lock
        // with it. O_NOFOLLOW makes the open fail when the path is a symbolic link. The lock file
        // is left in place afterwards: deleting it would let two processes each lock a different
        // file of the same name.
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0)
            throw files::FileError::fromErrno(errno, files::FileError::Access::write, path);
        // Waits for as long as another holder has the lock. A signal can interrupt the wait, which
        // then starts again.
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                // Saved first because close() may change errno. The descriptor is closed by hand
                // since the destructor doesn't run for a constructor that throws.
                const int error = errno;
                ::close(fd_);
                throw files::FileError::fromErrno(error, files::FileError::Access::write, path);
            }
        }
    }
    ~FileLock() { ::close(fd_); }  // closing releases the lock
    // A copy would close the same descriptor a second time, and the first close would give up the
    // lock early.
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace

SettingsStore::SettingsStore(std::filesystem::path file) : file_(std::move(file)) {}

std::filesystem::path SettingsStore::standardFile() {
    return files::configHome() / "Quorvel" / "settings.json";
}

// A missing file is an ordinary empty start. Whatever else yields no object, a refused read
// included, is flagged unreadable, and that flag is what later gets the file renamed. A file
// holding [1, 2] parses well but falls through to the last return, just as a parse error does.
SettingsStore::Reading SettingsStore::readFile() const {
    try {
        json::Value value = json::parse(files::readRegularFile(file_, kFileLimit));
        if (value.is_object()) return {std::move(value), false};
        qCWarning(qvSettings, "the settings file %s holds no object; it reads as empty",
                  file_.c_str());
    } catch (const files::FileError& error) {
        if (error.code() == files::FileError::Code::noSuchFile) {
            qCDebug(qvSettings, "no settings file at %s yet", file_.c_str());
            return {json::Value::object(), false};
        }
        qCWarning(qvSettings, "the settings file %s can't be read; it reads as empty: %s",
                  file_.c_str(), error.what());
    } catch (const json::Error& error) {
        qCWarning(qvSettings, "the settings file %s is not JSON; it reads as empty: %s",
                  file_.c_str(), error.what());
    }
    return {json::Value::object(), true};
}

std::filesystem::path SettingsStore::asideFile() const {
    return file_.parent_path() / (file_.filename().string() + ".unreadable");
}

bool SettingsStore::setAsideIfUnreadable(const Reading& reading) {
    if (!reading.unreadable) return false;
    const std::filesystem::path aside = asideFile();
    if (std::rename(file_.c_str(), aside.c_str()) != 0) {
        // The file went away after it was read, so there is nothing to keep. Any other failure
        // throws, which stops update() before it writes over the file.
        if (errno == ENOENT) return false;
        throw files::FileError::fromErrno(errno, files::FileError::Access::write, file_);
    }
    qCWarning(qvSettings, "the unreadable settings file is kept as %s", aside.c_str());
    return true;
}

bool SettingsStore::setAsideUnreadable() {
    // Looks at the path itself without following a link, and returns before a lock file would be
    // created for nothing.
    if (!std::filesystem::exists(std::filesystem::symlink_status(file_))) return false;
    bool moved = false;
    {
        FileLock lock(file_.parent_path() / ("." + file_.filename().string() + ".lock"));
        // Reading under the lock keeps another process's update() from replacing the file between
        // this verdict and the rename.
        moved = setAsideIfUnreadable(readFile());
    }
    // Told once the lock is released: the listener may change a setting.
    if (moved && setAside) setAside(asideFile());
    return moved;
}

template <class Change>
void SettingsStore::update(const Change& change) {
    // Has to come before the lock, whose file lives in this folder.
    files::createPrivateFolders(file_.parent_path());
    bool moved = false;
    {
        FileLock lock(file_.parent_path() / ("." + file_.filename().string() + ".lock"));
        Reading reading = readFile();
        // Replacing a file that didn't read would lose every other setting with this one change.
        moved = setAsideIfUnreadable(reading);
        json::Value& settings = reading.settings;
        // Kept for comparison: setting an equal value or removing a missing key leaves the file
        // untouched. After a set-aside the settings start as an empty object, so a removal then
        // writes nothing and the file stays missing until a later set().
        const json::Value before = settings;
        change(settings);
        if (settings != before) files::writeAtomically(file_, json::write(settings));
    }
    // flock() also conflicts between two opens of the lock file within one process, so a listener
    // calling set() with the lock still held would block forever.
    if (moved && setAside) setAside(asideFile());
}

std::optional<bool> SettingsStore::boolValue(std::string_view key) const {
    const json::Value settings = read();
    const auto it = settings.find(key);
    if (it == settings.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

std::optional<double> SettingsStore::doubleValue(std::string_view key) const {
    const json::Value settings = read();
    const auto it = settings.find(key);
    if (it == settings.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

std::optional<std::int64_t> SettingsStore::integerValue(std::string_view key) const {
    const json::Value settings = read();
    const auto it = settings.find(key);
    if (it == settings.end()) return std::nullopt;
    // Tested first because is_number_integer() is true for unsigned values as well.
    // 9223372036854775808, one above the signed range, gives nothing instead of wrapping to a
    // negative number.
    if (it->is_number_unsigned()) {
        const auto value = it->get<std::uint64_t>();
        if (value > std::uint64_t(INT64_MAX)) return std::nullopt;
        return std::int64_t(value);
    }
    if (it->is_number_integer()) return it->get<std::int64_t>();
    if (it->is_number_float()) {
        // The upper bound below is strict because 2^63 is exact as a double while INT64_MAX is
        // not. 3.0 gives 3, and 3.5 gives nothing.
        const double value = it->get<double>();
        // -2^63 <= value < 2^63, and whole.
        if (std::trunc(value) == value && value >= -9223372036854775808.0 &&
            value < 9223372036854775808.0)
            return std::int64_t(value);
    }
    return std::nullopt;
}

std::optional<std::string> SettingsStore::stringValue(std::string_view key) const {
    const json::Value settings = read();
    const auto it = settings.find(key);
    if (it == settings.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::optional<json::Bytes> SettingsStore::bytesValue(std::string_view key) const {
    const json::Value settings = read();
    const auto it = settings.find(key);
    if (it == settings.end()) return std::nullopt;
    return bytesOf(*it);
}

std::map<std::string, json::Bytes> SettingsStore::byteEntries() const {
    std::map<std::string, json::Bytes> entries;
    // One read serves the whole loop, so the entries all come from the same state of the file.
    // Entries of other kinds are skipped.
    const json::Value settings = read();
    for (auto it = settings.begin(); it != settings.end(); ++it)
        if (auto bytes = bytesOf(*it)) entries.emplace(it.key(), std::move(*bytes));
    return entries;
}

void SettingsStore::set(std::string_view key, const SettingValue& value) {
    // Adds the key or replaces its value, whatever type it held before.
    update([&](json::Value& settings) { settings[std::string(key)] = jsonOf(value); });
}

void SettingsStore::remove(std::string_view key) {
    update([&](json::Value& settings) { settings.erase(std::string(key)); });
}

}  // namespace qv::settings
