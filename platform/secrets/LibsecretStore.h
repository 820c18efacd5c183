#pragma once

#include <string>

#include "platform/secrets/SecretStore.h"

namespace qv::secrets {

// The desktop's Secret Service (GNOME Keyring, KWallet) through libsecret. Items carry the
// schema `schemaName` with the string attributes "service" and "account". Without a session bus
// or a Secret Service nothing loads and every save fails.
class LibsecretStore : public SecretStore {
public:
    explicit LibsecretStore(std::string schemaName);

    std::optional<std::string> load(const SecretKey& key) override;
    Presence peek(const SecretKey& key) override;
    // The status is the GError's code (-1 when that code is 0 or no error was given).
    int save(const SecretKey& key, std::string_view secret, std::string_view label) override;
    void remove(const SecretKey& key) override;

private:
    std::string schemaName_;
};

}  // namespace qv::secrets
