#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/json/Coding.h"

namespace qv::settings {

// One stored setting, kept with its type: JSON true/false, an integer, a number, a string, or
// bytes written as {"data": base64}.
using SettingValue = std::variant<bool, std::int64_t, double, std::string, json::Bytes>;

// The user's settings: one JSON object in one file, "settings.json" in the application's
// configuration folder. Every change re-reads the file under an exclusive lock and replaces it
// atomically, so two processes (a demonstration run beside the application, the tools) never
// lose each other's entries. A file that is missing, unreadable or not a JSON object reads as no
// settings. One that is there but unreadable is never overwritten: the next change first renames
// it to "settings.json.unreadable" beside it (replacing an older one), so what it held is kept.
class SettingsStore {
public:
    explicit SettingsStore(std::filesystem::path file);

    // Called with the set-aside file's path each time an unreadable file is set aside, after the
    // change that found it.
    std::function<void(const std::filesystem::path&)> setAside;

    // $XDG_CONFIG_HOME/Quorvel/settings.json.
    static std::filesystem::path standardFile();

    const std::filesystem::path& file() const { return file_; }

    // A value of the asked type, or nothing when the key is missing or holds another type.
    std::optional<bool> boolValue(std::string_view key) const;
    // Any number (integers included).
    std::optional<double> doubleValue(std::string_view key) const;
    // An integer, or a number with an integral value in range.
    std::optional<std::int64_t> integerValue(std::string_view key) const;
    std::optional<std::string> stringValue(std::string_view key) const;
    std::optional<json::Bytes> bytesValue(std::string_view key) const;

    // Every entry that holds bytes.
    std::map<std::string, json::Bytes> byteEntries() const;

    // Writes one entry, or removes it. Throws files::FileError when the file can't be written (the
    // file then stays as it was), json::Error for a number that isn't finite.
    void set(std::string_view key, const SettingValue& value);
    void remove(std::string_view key);

    // Sets the file aside now when it is there but can't be read, as the next change would;
    // whether it did. Throws files::FileError when the rename fails.
    bool setAsideUnreadable();

    // Where an unreadable file is kept: "<file>.unreadable".
    std::filesystem::path asideFile() const;

private:
    struct Reading {
        json::Value settings;
        // There, but gave no settings.
        bool unreadable = false;
    };
    Reading readFile() const;
    json::Value read() const { return readFile().settings; }
    // With the lock held.
    bool setAsideIfUnreadable(const Reading& reading);
    template <class Change>
    void update(const Change& change);

    std::filesystem::path file_;
};

}  // namespace qv::settings
