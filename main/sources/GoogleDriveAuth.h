#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "main/sources/GoogleEndpoints.h"
#include "platform/calendar/Calendar.h"
#include "platform/http/Http.h"
#include "platform/json/Coding.h"
#include "platform/secrets/SecretStore.h"

namespace qv {

// The Google sign-in of the private Drive import: the OAuth client's configuration, the tokens in
// the user's keyring, refreshing an expiring access token, and the browser sign-in (authorization
// code with PKCE, S256, redirected to a one-time listener on the loopback address). Every member
// is static; the keyring item is the only state. Everything that may block takes a stop token and
// runs off the main thread.
class GoogleDriveAuth {
public:
    struct ClientConfig {
        std::string clientID;                     // never empty
        std::optional<std::string> clientSecret;  // absent when not configured or empty
        friend bool operator==(const ClientConfig&, const ClientConfig&) = default;
    };

    // The stored tokens: the keyring item's JSON.
    struct Credentials {
        std::string accessToken;
        std::optional<std::string> refreshToken;
        json::Date expiresAt;

        void encode(json::ObjectWriter& out) const;
        static Credentials decode(const json::ObjectReader& in);
        friend bool operator==(const Credentials&, const Credentials&) = default;
    };

    // The token endpoint's JSON answer (only these keys are read).
    struct TokenResponse {
        std::string accessToken;
        std::optional<std::string> refreshToken;
        std::int64_t expiresIn = 0;

        static TokenResponse decode(const json::ObjectReader& in);
    };

    // What the sign-in reaches outside the program. `live()` is the real system; tests replace
    // each part.
    struct Services {
        // A variable of the process environment.
        std::function<std::optional<std::string>(const std::string& name)> environment;
        // A text entry of the client file, $XDG_CONFIG_HOME/Quorvel/google-oauth.json, which
        // scripts/setup-google-oauth.sh writes.
        std::function<std::optional<std::string>(const std::string& key)> clientSettings;
        secrets::SecretStore& secrets;
        calendar::Clock clock;
        // Opens an address in the user's browser; false when no browser could be started.
        std::function<bool(const std::string& url)> openBrowser;
        http::Client& http;
        // How long the browser sign-in waits for its redirect.
        std::chrono::milliseconds signInTimeout = std::chrono::seconds(180);
        GoogleEndpoints endpoints = {};

        static Services live();
    };

    // The keyring item's service and account.
    static const secrets::SecretKey& credentialsKey();

    // The client from "QUORVEL_GOOGLE_CLIENT_ID" (once set, even blank, the client file is not
    // asked), else the file's "GoogleDriveClientID"; trimmed; none when empty. The secret comes
    // the same way from "QUORVEL_GOOGLE_CLIENT_SECRET" / "GoogleDriveClientSecret".
    static std::optional<ClientConfig> clientConfig(const Services& services);

    // Whether credentials are stored, asked without unlocking the keyring (cheap enough while a
    // menu is built): a locked item counts as signed in, an unlocked one when it decodes.
    static bool isSignedIn(const Services& services);
    // The stored credentials; none when there are none, the keyring can't be reached or the item
    // does not decode. May unlock the keyring (asking the user).
    static std::optional<Credentials> loadCredentials(const Services& services);
    // Replaces the item. Throws PhotoSourceError::oauthFailed("Keyring error N.") when the
    // keyring refuses it.
    static void saveCredentials(const Credentials& credentials, const Services& services);
    // Deletes the item; the tokens are not revoked at Google.
    static void signOut(const Services& services);

    // An access token valid for more than 60 seconds: the stored one, else a refreshed one, else
    // one from a browser sign-in; what is obtained is stored. Throws oauthNotConfigured without a
    // client (before any stored token is looked at), the errors of the refresh (no fall-back to
    // the browser) and of the sign-in.
    static std::string validAccessToken(const Services& services, std::stop_token stop);

    // The browser sign-in; nothing is stored. When the browser can't be started it fails at once
    // with oauthFailed naming the address, so that the user can open it by hand.
    static Credentials signIn(const ClientConfig& config, const Services& services,
                              std::stop_token stop);
    // One request to the token endpoint with the form fields. A status outside 200...299 throws
    // oauthFailed("Token exchange failed."); an answer that does not decode throws json::Error.
    // The answer's refresh token, else `existingRefresh`, is kept; the expiry is now plus the
    // larger of "expires_in" and 60 seconds.
    static Credentials postToken(const std::vector<std::pair<std::string, std::string>>& fields,
                                 const std::optional<std::string>& existingRefresh,
                                 const Services& services, std::stop_token stop);

    // That many bytes of the system's secure random source as unpadded base64url.
    static std::string randomToken(std::size_t bytes);
    // The S256 challenge of a PKCE verifier (RFC 7636): base64url of SHA-256, unpadded.
    static std::string pkceChallenge(std::string_view verifier);

    // The authorization code of the redirect's request line ("GET /callback?code=...&state=...
    // HTTP/1.1"). Throws oauthFailed("Invalid OAuth callback.") for anything but a GET of
    // "/callback"; with the expected state, "error" = "access_denied" throws oauthCancelled and
    // another error oauthFailed with its value (printable ASCII, at most 100 characters); any
    // other state, or no code, throws oauthFailed("OAuth state verification failed.").
    static std::string parseCallbackRequest(std::string_view line, std::string_view expectedState);
};

}  // namespace qv
