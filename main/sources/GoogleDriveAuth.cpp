/*
 * Gets an access token for read-only Drive use and keeps it in the keyring. validAccessToken
 * drives the rest: it returns the stored token while that has enough time left, else trades the
 * refresh token for a new one, else runs a browser sign-in, and saves what it got. The sign-in
 * listens on a loopback port for the browser's callback, then swaps the code for tokens through
 * postToken, which the refresh uses too. Loading, saving, peeking and signing out share one
 * keyring entry. The environment, keyring, clock, browser and HTTP client come in through
 * Services, so they can be replaced.
 */
#include "main/sources/GoogleDriveAuth.h"

#include <cstdlib>

#include "main/sources/Log.h"
#include "main/sources/LoopbackOAuthServer.h"
#include "main/sources/PhotoSourceError.h"
#include "platform/crypto/Crypto.h"
#include "platform/files/ApplicationIdentifier.h"
#include "platform/files/FileSystem.h"
#include "platform/files/Locations.h"
#include "platform/http/CurlClient.h"
#include "platform/json/Base64.h"
#include "platform/launcher/OpenURL.h"
#include "platform/secrets/LibsecretStore.h"
#include "platform/text/Text.h"

namespace qv {

namespace {

constexpr std::string_view kScope = "https://www.googleapis.com/auth/drive.readonly";
constexpr std::string_view kKeyringLabel = "Quorvel Google Drive sign-in";
// In seconds. It serves as the time a stored token must have left to be reused and as the shortest
// lifetime postToken records.
constexpr double kExpiryMargin = 60;

// Base64 in the URL alphabet without padding, the form PKCE asks for. The bytes FB FF give "+/8="
// in plain base64 and "-_8" here.
std::string base64URL(std::span<const std::uint8_t> bytes) {
    std::string text = json::base64Encode(bytes);
    std::erase(text, '=');
    for (char& c : text) {
        if (c == '+') c = '-';
        if (c == '/') c = '_';
    }
    return text;
}

// Expects lower-case hex digits: "a1" gives 10 << 4 | 1, which is 161, but an upper-case letter
// would come out wrong. An odd last digit is dropped.
std::vector<std::uint8_t> bytesOfHex(std::string_view hex) {
    std::vector<std::uint8_t> bytes;
    const auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(std::uint8_t(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
    return bytes;
}

// The variable, else the client file's entry; trimmed; nothing when empty.
std::optional<std::string> configured(const GoogleDriveAuth::Services& services,
                                      const std::string& variable, const std::string& key) {
    // A variable that is set but blank still hides the client file's entry, because the file is
    // asked only when the variable is absent.
    std::optional<std::string> value = services.environment(variable);
    if (!value) value = services.clientSettings(key);
    if (!value) return std::nullopt;
    const std::string_view text = text::trimmed(*value);
    if (text.empty()) return std::nullopt;
    return std::string(text);
}

// An entry of $XDG_CONFIG_HOME/Quorvel/google-oauth.json; nothing when the file is missing, not
// a JSON object or the entry is no text.
std::optional<std::string> clientFileEntry(const std::string& key) {
    try {
        // Read again on each call, so an edited file counts from the next lookup.
        const std::string bytes = files::readRegularFile(
            files::configHome() / "Quorvel" / "google-oauth.json", 64 * 1024);
        const json::Value document = json::parse(bytes);
        if (!document.is_object()) return std::nullopt;
        const auto found = document.find(key);
        if (found == document.end() || !found->is_string()) return std::nullopt;
        return found->get<std::string>();
    } catch (const std::exception&) {
        // Never the error's text: it may quote the client secret.
        qCDebug(qvSources, "the Google client file google-oauth.json can't be read");
        return std::nullopt;
    }
}

// A missing secret and one that can't be decoded look the same to the caller, so validAccessToken
// answers a damaged entry with a new sign-in.
std::optional<GoogleDriveAuth::Credentials> decoded(const std::optional<std::string>& secret) {
    if (!secret) return std::nullopt;
    try {
        return json::decode<GoogleDriveAuth::Credentials>(*secret);
    } catch (const json::Error& error) {
        // Where it failed, never the description: the stored text is the tokens.
        qCWarning(qvSources, "the stored Drive credentials can't be decoded (coding path \"%s\")",
                  json::pathText(error.path()).c_str());
        return std::nullopt;
    }
}

}  // namespace

// These names are the stored format, and decode below reads the same ones. Renaming one makes
// entries already in the keyring unreadable.
void GoogleDriveAuth::Credentials::encode(json::ObjectWriter& out) const {
    out.field("accessToken", accessToken);
    out.optionalField("refreshToken", refreshToken);
    out.field("expiresAt", expiresAt);
}

GoogleDriveAuth::Credentials GoogleDriveAuth::Credentials::decode(const json::ObjectReader& in) {
    return {in.field<std::string>("accessToken"), in.optionalField<std::string>("refreshToken"),
            in.field<json::Date>("expiresAt")};
}

// The names are those of the OAuth token reply. expires_in is a number of seconds from now, which
// postToken turns into a point in time.
GoogleDriveAuth::TokenResponse GoogleDriveAuth::TokenResponse::decode(
    const json::ObjectReader& in) {
    return {in.field<std::string>("access_token"), in.optionalField<std::string>("refresh_token"),
            in.field<std::int64_t>("expires_in")};
}

GoogleDriveAuth::Services GoogleDriveAuth::Services::live() {
    // Static, so one keyring object serves all calls and still exists after live() returns.
    static secrets::LibsecretStore keyring(std::string(files::applicationIdentifier) +
                                           ".Credentials");
    return {
        .environment = [](const std::string& name) -> std::optional<std::string> {
            // An unset variable gives null and so nothing, while one set to an empty text gives an
            // empty string; configured treats the two differently.
            const char* value = std::getenv(name.c_str());
            if (!value) return std::nullopt;
            return value;
        },
        .clientSettings = clientFileEntry,
        .secrets = keyring,
        .clock = calendar::systemClock(),
        .openBrowser = [](const std::string& url) { return launcher::openURL(url); },
        .http = http::CurlClient::shared(),
    };
}

const secrets::SecretKey& GoogleDriveAuth::credentialsKey() {
    static const secrets::SecretKey key{std::string(files::applicationIdentifier) + ".google-drive",
                                        "oauth-credentials"};
    return key;
}

// The client id is required. The secret is optional, and the token requests leave its field out
// when there is none.
std::optional<GoogleDriveAuth::ClientConfig> GoogleDriveAuth::clientConfig(
    const Services& services) {
    auto id = configured(services, "QUORVEL_GOOGLE_CLIENT_ID", "GoogleDriveClientID");
    if (!id) return std::nullopt;
    return ClientConfig{std::move(*id), configured(services, "QUORVEL_GOOGLE_CLIENT_SECRET",
                                                   "GoogleDriveClientSecret")};
}

// Uses peek, not load. An entry whose secret peek doesn't hand over counts as signed in; a secret
// that is handed over must also decode. Expiry plays no part, as an expired token may still be
// refreshed.
bool GoogleDriveAuth::isSignedIn(const Services& services) {
    const secrets::Presence presence = services.secrets.peek(credentialsKey());
    if (!presence.exists) return false;
    return !presence.secret || decoded(presence.secret).has_value();
}

std::optional<GoogleDriveAuth::Credentials> GoogleDriveAuth::loadCredentials(
    const Services& services) {
    return decoded(services.secrets.load(credentialsKey()));
}

void GoogleDriveAuth::saveCredentials(const Credentials& credentials, const Services& services) {
    // Encoded before the old entry is removed, so an exception while encoding leaves that entry in
    // place.
    const std::string data = json::encode(credentials);
    services.secrets.remove(credentialsKey());
    if (const int status = services.secrets.save(credentialsKey(), data, kKeyringLabel))
        throw PhotoSourceError::oauthFailed("Keyring error " + std::to_string(status) + ".");
}

void GoogleDriveAuth::signOut(const Services& services) {
    services.secrets.remove(credentialsKey());
}

// Needs the client configuration even when the stored token would do. It may block for a network
// request or for the whole browser sign-in, and stop is passed on to both.
std::string GoogleDriveAuth::validAccessToken(const Services& services, std::stop_token stop) {
    const auto config = clientConfig(services);
    if (!config) throw PhotoSourceError::oauthNotConfigured();
    const auto stored = loadCredentials(services);
    // The comparison is strict: a token that expires at 1000 is returned at 939, but at 940 it is
    // renewed.
    if (stored &&
        stored->expiresAt.sinceReferenceDate > services.clock().sinceReferenceDate + kExpiryMargin)
        return stored->accessToken;

    Credentials fresh;
    if (stored && stored->refreshToken) {
        std::vector<std::pair<std::string, std::string>> fields{
            {"client_id", config->clientID},
            {"refresh_token", *stored->refreshToken},
            {"grant_type", "refresh_token"},
        };
        if (config->clientSecret) fields.emplace_back("client_secret", *config->clientSecret);
        // The old refresh token goes along so that postToken can carry it over. If the refresh is
        // refused, the exception leaves before saveCredentials and the stored entry stays as it
        // was.
        fresh = postToken(fields, stored->refreshToken, services, stop);
    } else {
        fresh = signIn(*config, services, stop);
    }
    saveCredentials(fresh, services);
    return fresh.accessToken;
}

// The authorization code flow with PKCE. The order is fixed: the server must be listening before
// the browser opens, because its port is part of the redirect address.
GoogleDriveAuth::Credentials GoogleDriveAuth::signIn(const ClientConfig& config,
                                                     const Services& services,
                                                     std::stop_token stop) {
    // Both values are new for each sign-in. The state ties the callback to this attempt, and the
    // verifier, 32 bytes or 43 characters, just meets the minimum length PKCE sets.
    const std::string state = randomToken(24);
    const std::string verifier = randomToken(32);
    const std::string challenge = pkceChallenge(verifier);

    LoopbackOAuthServer server(state);
    const std::uint16_t port = server.start();
    // The token request below must repeat this address exactly, or the exchange is refused.
    const std::string redirect = "http://127.0.0.1:" + std::to_string(port) + "/callback";
    // Offline access asks for a refresh token, and the consent prompt makes Google issue one even
    // to a user who agreed before. Only the challenge travels here; the verifier is held back for
    // the token request.
    const std::string address = services.endpoints.accounts + "/o/oauth2/v2/auth?" +
                                http::formEncode({
                                    {"client_id", config.clientID},
                                    {"redirect_uri", redirect},
                                    {"response_type", "code"},
                                    {"scope", std::string(kScope)},
                                    {"access_type", "offline"},
                                    {"prompt", "consent"},
                                    {"state", state},
                                    {"code_challenge", challenge},
                                    {"code_challenge_method", "S256"},
                                });
    if (!services.openBrowser(address))
        throw PhotoSourceError::oauthFailed("No web browser could be opened. To sign in, open " +
                                            address);
    const std::string line = server.waitForCallback(services.signInTimeout, stop);
    // Stopped before the line is parsed, so the listener is closed even when parsing throws.
    server.stop();
    const std::string code = parseCallbackRequest(line, state);

    // The verifier proves that the code is redeemed by the program that asked for it: the service
    // hashes it and compares the result with the earlier challenge.
    std::vector<std::pair<std::string, std::string>> fields{
        {"client_id", config.clientID}, {"code", code},
        {"code_verifier", verifier},    {"grant_type", "authorization_code"},
        {"redirect_uri", redirect},
    };
    if (config.clientSecret) fields.emplace_back("client_secret", *config.clientSecret);
    return postToken(fields, std::nullopt, services, stop);
}

// Serves both grants; the fields decide which. existingRefresh is the token to keep when the reply
// brings none.
GoogleDriveAuth::Credentials GoogleDriveAuth::postToken(
    const std::vector<std::pair<std::string, std::string>>& fields,
    const std::optional<std::string>& existingRefresh, const Services& services,
    std::stop_token stop) {
    http::Request request{
        .method = "POST",
        .url = services.endpoints.oauth2 + "/token",
        .headers = {{"Content-Type", "application/x-www-form-urlencoded"}},
        .body = http::formEncode(fields),
        .timeout = std::chrono::seconds(30),
        .maxBodyBytes = std::nullopt,
    };
    const http::Response response = services.http.send(request, stop);
    if (!response.succeeded()) throw PhotoSourceError::oauthFailed("Token exchange failed.");
    const json::Value document = json::parse(response.body);
    const TokenResponse reply = TokenResponse::decode(json::Reader(document).object());
    // A lifetime under 60 seconds, zero or negative is recorded as 60, while 3600 stays 3600.
    const double lifetime = std::max(double(reply.expiresIn), kExpiryMargin);
    // A refresh reply often has no refresh_token. Without the fallback the saved entry would lose
    // it, and the next expiry would need the browser again.
    return {reply.accessToken, reply.refreshToken ? reply.refreshToken : existingRefresh,
            json::Date{services.clock().sinceReferenceDate + lifetime}};
}

// The argument counts random bytes, not characters: 24 bytes give 32 characters.
std::string GoogleDriveAuth::randomToken(std::size_t bytes) {
    return base64URL(crypto::randomBytes(bytes));
}

// The S256 method hashes the verifier's text and encodes the 32 raw digest bytes. The hex text has
// to be turned back into bytes first, as encoding it directly would give a challenge that never
// matches.
std::string GoogleDriveAuth::pkceChallenge(std::string_view verifier) {
    return base64URL(bytesOfHex(crypto::sha256Hex(verifier)));
}

}  // namespace qv
