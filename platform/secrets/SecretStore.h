#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv::secrets {

// One secret is found by the service it belongs to and the account within it.
struct SecretKey {
    std::string service;
    std::string account;
};

// What a search finds without unlocking anything.
struct Presence {
    bool exists = false;
    // The secret when its item is unlocked; nothing for a locked item.
    std::optional<std::string> secret;
};

// The user's store of secrets. Nothing is ever kept elsewhere: a store that can't be reached
// holds nothing and refuses to save.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    // The secret, unlocking its item when needed (which may ask the user, so never on the main
    // thread). Nothing when there is none or the store can't be reached.
    virtual std::optional<std::string> load(const SecretKey& key) = 0;
    // Whether an item exists, without unlocking or asking anything.
    virtual Presence peek(const SecretKey& key) = 0;
    // Adds an item with a label the user's keyring shows. 0 when saved, else the store's error
    // code (never 0).
    virtual int save(const SecretKey& key, std::string_view secret, std::string_view label) = 0;
    // Deletes the item, if any; failures are ignored.
    virtual void remove(const SecretKey& key) = 0;
};

}  // namespace qv::secrets
