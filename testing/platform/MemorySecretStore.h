#pragma once

#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "platform/secrets/SecretStore.h"

namespace qv::secrets {

// A store in memory, for tests: it can be locked (peek then sees no secret, load unlocks and
// counts it) and made to refuse saves.
class MemorySecretStore : public SecretStore {
public:
    std::optional<std::string> load(const SecretKey& key) override;
    Presence peek(const SecretKey& key) override;
    int save(const SecretKey& key, std::string_view secret, std::string_view label) override;
    void remove(const SecretKey& key) override;

    void setLocked(bool locked);
    // Saves give this status (0: they succeed).
    void setSaveStatus(int status);
    int unlockCount() const;

private:
    using Key = std::pair<std::string, std::string>;
    mutable std::mutex mutex_;
    std::map<Key, std::string> items_;
    bool locked_ = false;
    int saveStatus_ = 0;
    int unlocks_ = 0;
};

}  // namespace qv::secrets
