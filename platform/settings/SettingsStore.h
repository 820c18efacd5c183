#pragma once

#include <cstdint>
#include <filesystem>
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
// settings and is replaced by the next change.
class SettingsStore {
public:
    explicit SettingsStore(std::filesystem::path file);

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

private:
    json::Value read() const;
    template <class Change>
    void update(const Change& change);

    std::filesystem::path file_;
};

}  // namespace qv::settings
