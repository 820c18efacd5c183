/*
 * Keeps reveal records in two ways behind one interface, in a map or in the settings store. In
 * both, a set without bytes removes the key, and the result tells the caller whether the change
 * was taken.
 */
#include "platform/desktop/RevealStores.h"

#include "platform/desktop/Log.h"
#include "platform/files/FileError.h"

namespace qv::desktop {

bool MemoryStore::set(std::string_view key, const std::optional<json::Bytes>& bytes) {
    if (!writable) return false;
    if (bytes)
        records_.insert_or_assign(std::string(key), *bytes);
    else
        records_.erase(std::string(key));
    return true;
}

DefaultsStore::DefaultsStore(std::shared_ptr<settings::SettingsStore> settings)
    : settings_(std::move(settings)) {}

std::map<std::string, json::Bytes> DefaultsStore::records() const {
    return settings_->byteEntries();
}

bool DefaultsStore::set(std::string_view key, const std::optional<json::Bytes>& bytes) {
    // Only a FileError becomes a false result; another kind of exception would reach the caller.
    try {
        if (bytes)
            settings_->set(key, *bytes);
        else
            settings_->remove(key);
        return true;
    } catch (const files::FileError& error) {
        qCWarning(qvDesktop, "the settings file could not be written: %s", error.what());
        return false;
    }
}

}  // namespace qv::desktop
