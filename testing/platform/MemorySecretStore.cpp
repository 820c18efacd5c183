/*
 * Keeps secrets in a map keyed by service and account, with a lock flag over the whole store.
 * load() clears that flag as if the user had unlocked the store, whereas peek() leaves it alone
 * and only withholds the secret. One mutex covers the map, the flag and the counters.
 */
#include "testing/platform/MemorySecretStore.h"

namespace qv::secrets {

std::optional<std::string> MemorySecretStore::load(const SecretKey& key) {
    const std::scoped_lock lock(mutex_);
    const auto found = items_.find({key.service, key.account});
    // A missing key returns before the lock is looked at, so it neither unlocks nor counts.
    if (found == items_.end()) return std::nullopt;
    if (locked_) {
        locked_ = false;
        ++unlocks_;
    }
    return found->second;
}

Presence MemorySecretStore::peek(const SecretKey& key) {
    const std::scoped_lock lock(mutex_);
    const auto found = items_.find({key.service, key.account});
    if (found == items_.end()) return {};
    if (locked_) return {.exists = true, .secret = std::nullopt};
    return {.exists = true, .secret = found->second};
}

int MemorySecretStore::save(const SecretKey& key, std::string_view secret, std::string_view) {
    const std::scoped_lock lock(mutex_);
    // A refused save leaves any earlier secret in place; a successful one overwrites it, locked or
    // not. The label is ignored.
    if (saveStatus_ != 0) return saveStatus_;
    items_[{key.service, key.account}] = std::string(secret);
    return 0;
}

void MemorySecretStore::remove(const SecretKey& key) {
    const std::scoped_lock lock(mutex_);
    items_.erase({key.service, key.account});
}

void MemorySecretStore::setLocked(bool locked) {
    const std::scoped_lock lock(mutex_);
    locked_ = locked;
}

void MemorySecretStore::setSaveStatus(int status) {
    const std::scoped_lock lock(mutex_);
    saveStatus_ = status;
}

// Counts only loads that found the store locked: two loads after one setLocked(true) add 1.
int MemorySecretStore::unlockCount() const {
    const std::scoped_lock lock(mutex_);
    return unlocks_;
}

}  // namespace qv::secrets
