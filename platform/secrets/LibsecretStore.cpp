/*
 * Keeps passwords in the desktop's secret service through libsecret, each item identified by a
 * service and account pair. Every operation rebuilds the schema from the same stored name and
 * passes the same two attributes, so what one saves the others can find. All calls are synchronous
 * and block until the service answers. Failures are caught in a local holder, and only saving
 * reports a code.
 */
#include "platform/secrets/LibsecretStore.h"

#include <libsecret/secret.h>

#include <memory>

namespace qv::secrets {

namespace {

// The schema of every item of this store; its name is the only part that varies.
SecretSchema schemaNamed(const std::string& name) {
    SecretSchema schema{};
    // Borrows the caller's characters, so the string passed in must outlive the returned schema.
    schema.name = name.c_str();
    schema.flags = SECRET_SCHEMA_NONE;
    schema.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    schema.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
    // The null name ends the attribute list for libsecret.
    schema.attributes[2] = {nullptr, SecretSchemaAttributeType(0)};
    return schema;
}

// Frees the error on every return path. It must start null, as GLib expects of an error location.
struct ErrorHolder {
    GError* error = nullptr;
    ~ErrorHolder() {
        if (error) g_error_free(error);
    }
};

}  // namespace

LibsecretStore::LibsecretStore(std::string schemaName) : schemaName_(std::move(schemaName)) {}

std::optional<std::string> LibsecretStore::load(const SecretKey& key) {
    const SecretSchema schema = schemaNamed(schemaName_);
    ErrorHolder e;
    gchar* secret =
        secret_password_lookup_sync(&schema, nullptr, &e.error, "service", key.service.c_str(),
                                    "account", key.account.c_str(), nullptr);
    // Null means either no match or a failed call; both come back as no value.
    if (!secret) return std::nullopt;
    std::string text(secret);
    secret_password_free(secret);
    return text;
}

Presence LibsecretStore::peek(const SecretKey& key) {
    const SecretSchema schema = schemaNamed(schemaName_);
    ErrorHolder e;
    SecretService* service =
        secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &e.error);
    if (!service) return {};
    const std::unique_ptr<SecretService, decltype(&g_object_unref)> serviceRef(service,
                                                                               g_object_unref);
    GHashTable* attributes = secret_attributes_build(&schema, "service", key.service.c_str(),
                                                     "account", key.account.c_str(), nullptr);
    // Secrets are loaded only from items that are already unlocked; nothing is unlocked here.
    GList* items = secret_service_search_sync(service, &schema, attributes,
                                              SECRET_SEARCH_LOAD_SECRETS, nullptr, &e.error);
    g_hash_table_unref(attributes);
    // A failed search also ends here and reads as absent.
    if (!items) return {};
    // A locked item still counts as existing, just without its secret.
    Presence presence{.exists = true, .secret = std::nullopt};
    auto* item = static_cast<SecretItem*>(items->data);
    if (!secret_item_get_locked(item)) {
        if (SecretValue* value = secret_item_get_secret(item)) {
            gsize length = 0;
            // The bytes belong to the value, so they are copied before its release; the explicit
            // length keeps embedded zeros.
            const gchar* bytes = secret_value_get(value, &length);
            presence.secret = std::string(bytes, length);
            secret_value_unref(value);
        }
    }
    g_list_free_full(items, g_object_unref);
    return presence;
}

int LibsecretStore::save(const SecretKey& key, std::string_view secret, std::string_view label) {
    const SecretSchema schema = schemaNamed(schemaName_);
    // Views need not end in a zero, which the C calls require.
    const std::string text(secret), title(label);
    ErrorHolder e;
    const gboolean saved = secret_password_store_sync(
        &schema, SECRET_COLLECTION_DEFAULT, title.c_str(), text.c_str(), nullptr, &e.error,
        "service", key.service.c_str(), "account", key.account.c_str(), nullptr);
    if (saved && !e.error) return 0;
    // Zero is reserved for success, so an error whose own code is 0, such as G_IO_ERROR_FAILED,
    // becomes -1.
    return e.error && e.error->code != 0 ? e.error->code : -1;
}

void LibsecretStore::remove(const SecretKey& key) {
    const SecretSchema schema = schemaNamed(schemaName_);
    ErrorHolder e;
    secret_password_clear_sync(&schema, nullptr, &e.error, "service", key.service.c_str(),
                               "account", key.account.c_str(), nullptr);
}

}  // namespace qv::secrets
