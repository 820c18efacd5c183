#pragma once

#include <memory>

#include "platform/desktop/DesktopSystem.h"
#include "platform/settings/SettingsStore.h"

namespace qv::desktop {

// Records held in memory, for running against a substitute system.
class MemoryStore : public RevealStore {
public:
    std::map<std::string, json::Bytes> records() const override { return records_; }
    bool set(std::string_view key, const std::optional<json::Bytes>& bytes) override;

    // Every entry, bytes or not, as a test sets it up.
    std::map<std::string, json::Bytes>& entries() { return records_; }
    // False: every change is refused and the entries stay as they are, as with a settings file
    // that can't be written.
    bool writable = true;

private:
    std::map<std::string, json::Bytes> records_;
};

// The records among the user's settings. A change that can't be written is logged and reported
// as not stored.
class DefaultsStore : public RevealStore {
public:
    explicit DefaultsStore(std::shared_ptr<settings::SettingsStore> settings);

    std::map<std::string, json::Bytes> records() const override;
    bool set(std::string_view key, const std::optional<json::Bytes>& bytes) override;

private:
    std::shared_ptr<settings::SettingsStore> settings_;
};

}  // namespace qv::desktop
