/*
 * Checks the Google sign-in from client settings through stored credentials to the browser flow,
 * without reaching Google. FakeSystem hands its in-memory keyring, clock, settings and HTTP client
 * to GoogleDriveAuth through services(). Most flows go through validAccessToken, which returns the
 * stored token, refreshes it, or opens a browser and waits for a redirect to a local port. For
 * that last path FakeBrowser takes the opened address apart and sends the redirect over a real
 * loopback connection. Tests then compare the token, the stored item and the token requests.
 */
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "main/sources/GoogleDriveAuth.h"
#include "testing/platform/LogCapture.h"
#include "testing/platform/MemorySecretStore.h"
#include "main/sources/PhotoSourceError.h"
#include "testing/platform/FakeClient.h"
#include "tests/main/sources/ThrownError.h"
#include "tests/platform/net/LoopbackClient.h"

namespace qv {
namespace {

using namespace std::chrono_literals;
using Credentials = GoogleDriveAuth::Credentials;
using testing::thrownError;

// Everything the sign-in reaches, in memory; the token endpoint answers with `tokenReply`.
struct FakeSystem {
    // A client id without a secret is set from the start, so tests that are not about settings can
    // sign in at once.
    std::map<std::string, std::string> environment{{"QUORVEL_GOOGLE_CLIENT_ID", "client.id"}};
    std::map<std::string, std::string> clientFile;
    secrets::MemorySecretStore keyring;
    // The clock stands still, so expiry times can be compared exactly, as in now + 3600.
    double now = 700'000'000;
    std::function<void(const std::string&)> browser = [](const std::string&) {};
    // Returned by openBrowser independently of what the browser function does, so a test can
    // record the address and still report a failed start.
    bool browserStarts = true;
    http::FakeClient::Reply tokenReply = http::FakeClient::Reply::withBody(
        200, R"({"access_token":"fresh","expires_in":3600,"scope":"x"})");
    // The reply is read when a request arrives, so a test may change tokenReply after
    // construction. The handler holds this object's address, so the object must stay where it was
    // built.
    http::FakeClient http{[this](const http::Request&) { return tokenReply; }};

    // The functions in the result refer to this object's members and must not outlive it. Changes
    // to the maps, the clock or the browser reach services already handed out.
    GoogleDriveAuth::Services services() {
        return {
            .environment = lookup(environment),
            .clientSettings = lookup(clientFile),
            .secrets = keyring,
            .clock = [this] { return json::Date{now}; },
            .openBrowser =
                [this](const std::string& url) {
                    browser(url);
                    return browserStarts;
                },
            .http = http,
            .signInTimeout = 5s,
        };
    }
    // Saving goes through the code under test, so the keyring holds the item in the form that
    // loadCredentials reads.
    void store(const Credentials& credentials) {
        GoogleDriveAuth::saveCredentials(credentials, services());
    }
    std::optional<Credentials> stored() { return GoogleDriveAuth::loadCredentials(services()); }
    // The fields of the token request number i.
    std::map<std::string, std::string> tokenFields(std::size_t i = 0) {
        // The body is decoded as a form. A field without a value becomes an empty string, and of
        // fields with the same name the last one wins.
        std::map<std::string, std::string> fields;
        for (auto& item : http::queryItems(http.requests().at(i).body))
            fields[item.name] = item.value.value_or("");
        return fields;
    }

private:
    static std::function<std::optional<std::string>(const std::string&)> lookup(
        const std::map<std::string, std::string>& values) {
        return [&values](const std::string& key) -> std::optional<std::string> {
            // A missing key gives no value while a key set to "" gives an empty one. The settings
            // tests depend on this difference.
            const auto found = values.find(key);
            if (found == values.end()) return std::nullopt;
            return found->second;
        };
    }
};

TEST(GoogleDriveAuth, DerivesTheChallengeOfRFC7636AppendixB) {
    // The challenge is the SHA-256 hash of the verifier in base64url without padding; the pair
    // here is the example published with the standard.
    EXPECT_EQ(GoogleDriveAuth::pkceChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(GoogleDriveAuth, MakesUnpaddedBase64URLRandomTexts) {
    // Base64 carries six bits per character, so 24 bytes (192 bits) need 32 characters, and 32
    // bytes (256 bits) need 43 once the padding is left off.
    const std::string state = GoogleDriveAuth::randomToken(24);
    const std::string verifier = GoogleDriveAuth::randomToken(32);
    EXPECT_EQ(state.size(), 32u);
    EXPECT_EQ(verifier.size(), 43u);
    EXPECT_NE(verifier, GoogleDriveAuth::randomToken(32));
    // The cast is needed because std::isalnum is undefined for negative char values.
    for (const char c : state + verifier)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') << c;
}

TEST(GoogleDriveAuth, ReadsTheClientFromTheEnvironmentBeforeTheClientFile) {
    struct Case {
        const char* label;
        std::map<std::string, std::string> environment, clientFile;
        std::optional<GoogleDriveAuth::ClientConfig> expected;
    };
    // A variable that is set hides the file even when it is blank: a blank id means no client, and
    // an empty secret means no secret. Id and secret are looked up separately, so an id from the
    // environment can go with a secret from the file.
    const Case cases[] = {
        {"environment",
         {{"QUORVEL_GOOGLE_CLIENT_ID", "env.id"}},
         {{"GoogleDriveClientID", "file.id"}},
         GoogleDriveAuth::ClientConfig{"env.id", std::nullopt}},
        {"blank variable is no client",
         {{"QUORVEL_GOOGLE_CLIENT_ID", " \t "}},
         {{"GoogleDriveClientID", "file.id"}},
         std::nullopt},
        {"trimmed",
         {{"QUORVEL_GOOGLE_CLIENT_ID", "  id.apps\n"}},
         {},
         GoogleDriveAuth::ClientConfig{"id.apps", std::nullopt}},
        {"file",
         {},
         {{"GoogleDriveClientID", "file.id"}, {"GoogleDriveClientSecret", " s3 "}},
         GoogleDriveAuth::ClientConfig{"file.id", "s3"}},
        {"empty secret is absent",
         {{"QUORVEL_GOOGLE_CLIENT_ID", "id"}, {"QUORVEL_GOOGLE_CLIENT_SECRET", ""}},
         {{"GoogleDriveClientSecret", "file secret"}},
         GoogleDriveAuth::ClientConfig{"id", std::nullopt}},
        {"secret from the file",
         {{"QUORVEL_GOOGLE_CLIENT_ID", "id"}},
         {{"GoogleDriveClientSecret", "file secret"}},
         GoogleDriveAuth::ClientConfig{"id", "file secret"}},
        {"nothing", {}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        // A new system for each case keeps settings from leaking into the next one.
        FakeSystem system;
        system.environment = c.environment;
        system.clientFile = c.clientFile;
        EXPECT_EQ(GoogleDriveAuth::clientConfig(system.services()), c.expected) << c.label;
    }
}

TEST(GoogleDriveAuth, StoresCredentialsAsTheirJSON) {
    const Credentials credentials{"a", "r", json::Date{12.5}};
    // The text is compared exactly, since items already in a keyring have to stay readable. A
    // missing refresh token is left out rather than written as null.
    EXPECT_EQ(json::encode(credentials),
              R"({"accessToken":"a","refreshToken":"r","expiresAt":12.5})");
    EXPECT_EQ(json::encode(Credentials{"a", std::nullopt, json::Date{3}}),
              R"({"accessToken":"a","expiresAt":3.0})");
    // Reading is more lenient than writing: key order does not matter, a whole number serves as a
    // date, and unknown keys are ignored.
    EXPECT_EQ(json::decode<Credentials>(R"({"expiresAt":3,"accessToken":"a","other":1})"),
              (Credentials{"a", std::nullopt, json::Date{3}}));
}

TEST(GoogleDriveAuth, CountsAStoredItemAsSignedInOnlyWhenItDecodesOrIsLocked) {
    FakeSystem system;
    const auto& key = GoogleDriveAuth::credentialsKey();
    EXPECT_EQ(key.service, "org.quorvel.Quorvel.google-drive");
    EXPECT_EQ(key.account, "oauth-credentials");
    EXPECT_FALSE(GoogleDriveAuth::isSignedIn(system.services()));

    // An item is present but does not decode, which counts as signed out and loads as no
    // credentials.
    system.keyring.save(key, "not credentials", "");
    EXPECT_FALSE(GoogleDriveAuth::isSignedIn(system.services()));
    EXPECT_FALSE(system.stored());
    // A locked keyring is never unlocked for the menu: its item counts.
    system.keyring.setLocked(true);
    // The item is still the undecodable one, so the answer here can only come from its presence,
    // not from its content.
    EXPECT_TRUE(GoogleDriveAuth::isSignedIn(system.services()));
    EXPECT_EQ(system.keyring.unlockCount(), 0);

    system.keyring.setLocked(false);
    system.store({"a", std::nullopt, json::Date{0}});  // replaces the bad item; expired counts
    EXPECT_TRUE(GoogleDriveAuth::isSignedIn(system.services()));
    GoogleDriveAuth::signOut(system.services());
    EXPECT_FALSE(GoogleDriveAuth::isSignedIn(system.services()));
}

// A damaged keyring item is logged under the sources' category by where it failed, never by its
// text: that is the tokens.
TEST(GoogleDriveAuth, LogsADamagedStoredItemWithoutItsText) {
    // The three texts fail in different ways: a date of the wrong type, an object cut off before
    // its end, and no JSON at all. All contain SECRET, so the search below notices if the token's
    // text gets into the message.
    for (const char* item : {R"({"accessToken":"tok-SECRET","expiresAt":"soon"})",
                             R"({"accessToken":"tok-SECRET")", "tok-SECRET"}) {
        FakeSystem system;
        system.keyring.save(GoogleDriveAuth::credentialsKey(), item, "");
        // Capturing starts after the item is saved, so the single expected message is the one from
        // loading it.
        const test::LogCapture log("qv.sources");
        EXPECT_FALSE(system.stored()) << item;
        const auto messages = log.messages();
        ASSERT_EQ(messages.size(), 1u) << item;
        EXPECT_EQ(messages[0].type, QtWarningMsg) << item;
        EXPECT_NE(messages[0].text.find("stored Drive credentials"), std::string::npos)
            << messages[0].text;
        EXPECT_EQ(messages[0].text.find("SECRET"), std::string::npos) << messages[0].text;
    }
}

TEST(GoogleDriveAuth, ReportsAKeyringThatRefusesTheItem) {
    FakeSystem system;
    // The keyring answers the save with this status, and the number has to reappear in the error
    // text.
    system.keyring.setSaveStatus(-1);
    EXPECT_EQ(thrownError([&] {
                  system.store({"a", std::nullopt, json::Date{0}});
              }),
              PhotoSourceError::oauthFailed("Keyring error -1."));
}

TEST(GoogleDriveAuth, KeepsAValidTokenAndRefreshesOneThatExpiresWithinAMinute) {
    struct Case {
        const char* label;
        double expiresIn;  // of the stored token, from now
        std::string reply;
        const char* token;
        std::optional<std::string> refreshAfter;
        double expiryAfter;  // from now
    };
    // The limit lies between the first two cases: 61 seconds left keeps the token, 60 refreshes
    // it. A lifetime of 30 seconds in the reply is raised to 60, while 100 is taken as it is. A
    // reply without a refresh token leaves the old "r" in place, and one with "r2" replaces it.
    const Case cases[] = {
        {"61 s kept", 61, "", "stored", "r", 61},
        {"60 s refreshed", 60, R"({"access_token":"fresh","expires_in":3600})", "fresh", "r", 3600},
        {"expired refreshed", -5, R"({"access_token":"fresh","expires_in":3600})", "fresh", "r",
         3600},
        {"short lifetime is a minute", 0, R"({"access_token":"fresh","expires_in":30})", "fresh",
         "r", 60},
        {"new refresh token kept", 0,
         R"({"access_token":"fresh","expires_in":100,"refresh_token":"r2"})", "fresh", "r2", 100},
    };
    for (const Case& c : cases) {
        FakeSystem system;
        // The plus in the secret is there to test the form encoding checked at the end of the
        // loop.
        system.environment["QUORVEL_GOOGLE_CLIENT_SECRET"] = "sec+ret";
        system.store({"stored", "r", json::Date{system.now + c.expiresIn}});
        system.tokenReply.body = c.reply;
        EXPECT_EQ(GoogleDriveAuth::validAccessToken(system.services(), {}), c.token) << c.label;
        // The refreshed token must also have been written back, with its expiry counted from the
        // fixed clock.
        EXPECT_EQ(system.stored(),
                  (Credentials{c.token, c.refreshAfter, json::Date{system.now + c.expiryAfter}}))
            << c.label;
        // An empty reply marks the case in which the stored token is kept, so no request may have
        // been sent.
        if (c.reply.empty()) {
            EXPECT_TRUE(system.http.requests().empty()) << c.label;
            continue;
        }
        ASSERT_EQ(system.http.requests().size(), 1u) << c.label;
        const http::Request request = system.http.requests()[0];
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.url, "https://oauth2.googleapis.com/token");
        EXPECT_EQ(request.headers.at(0).value, "application/x-www-form-urlencoded");
        EXPECT_EQ(system.tokenFields(),
                  (std::map<std::string, std::string>{{"client_id", "client.id"},
                                                      {"client_secret", "sec+ret"},
                                                      {"grant_type", "refresh_token"},
                                                      {"refresh_token", "r"}}))
            << c.label;
        // The decoded fields do not show how the plus was sent, so the raw body is searched: in a
        // form, a bare plus stands for a space.
        EXPECT_NE(request.body.find("client_secret=sec%2Bret"), std::string::npos);
    }
}

TEST(GoogleDriveAuth, LeavesTheStoredItemAsItWasWhenARefreshFails) {
    // The expiry of 0 lies far before the fixed clock, so each system below has to try a refresh.
    const Credentials old{"stored", "r", json::Date{0}};
    FakeSystem refused;
    refused.store(old);
    refused.tokenReply = http::FakeClient::Reply::withBody(400, R"({"error":"invalid_grant"})");
    EXPECT_EQ(thrownError([&] { GoogleDriveAuth::validAccessToken(refused.services(), {}); }),
              PhotoSourceError::oauthFailed("Token exchange failed."));
    EXPECT_EQ(refused.stored(), old);

    FakeSystem garbled;
    garbled.store(old);
    // The status is still 200, but expires_in is missing. That is a decoding error, and the old
    // item stays.
    garbled.tokenReply.body = R"({"access_token":"fresh"})";
    EXPECT_THROW(GoogleDriveAuth::validAccessToken(garbled.services(), {}), json::Error);
    EXPECT_EQ(garbled.stored(), old);

    FakeSystem unsaved;
    unsaved.store(old);
    // Set only after the old item is stored, because store() would fail as well. The refresh
    // itself succeeds here, and the failed save is still reported.
    unsaved.keyring.setSaveStatus(7);
    EXPECT_EQ(thrownError([&] { GoogleDriveAuth::validAccessToken(unsaved.services(), {}); }),
              PhotoSourceError::oauthFailed("Keyring error 7."));
}

TEST(GoogleDriveAuth, UsesNoStoredTokenWithoutAClient) {
    FakeSystem system;
    // The token has an hour left, so it would be returned if the client were not checked first.
    system.store({"stored", "r", json::Date{system.now + 3600}});
    system.environment.clear();
    EXPECT_EQ(thrownError([&] { GoogleDriveAuth::validAccessToken(system.services(), {}); }),
              PhotoSourceError::oauthNotConfigured());
    EXPECT_TRUE(system.http.requests().empty());
}

// A browser on a thread of its own that follows the sign-in page's redirect with the request
// line `callback` makes of the redirect URI and the state.
struct FakeBrowser {
    // The callback receives the state found in the opened address, because a redirect is accepted
    // only with that value.
    explicit FakeBrowser(std::function<std::string(const std::string& state)> callback)
        : callback(std::move(callback)) {}
    std::function<std::string(const std::string& state)> callback;
    std::map<std::string, std::string> query;
    // Keeps the parameters in the order sent, which the map above loses by sorting its keys.
    std::vector<std::string> queryNames;
    // Written by the thread, so a test must join it before reading this or forgedAnswer.
    std::string answer;
    // A request line another local program sends just before the browser's.
    std::string forged;
    std::string forgedAnswer;
    std::thread thread;

    // Stands in for openBrowser: it checks the address, then leaves the redirect to a thread and
    // returns, so that the sign-in can go on to answer it.
    void open(const std::string& url) {
        const auto parts = http::parseURL(url);
        // A failed ASSERT only leaves this function. No thread is started then, and the sign-in
        // gets no redirect.
        ASSERT_TRUE(parts && parts->query);
        EXPECT_EQ(parts->scheme + "://" + parts->host + parts->path,
                  "https://accounts.google.com/o/oauth2/v2/auth");
        for (auto& item : http::queryItems(*parts->query)) {
            queryNames.push_back(item.name);
            query[item.name] = item.value.value_or("");
        }
        const std::string redirect = query["redirect_uri"];
        const auto target = http::parseURL(redirect);
        ASSERT_TRUE(target && target->port);
        // The port is taken from the redirect URI, the one place where the sign-in tells the
        // browser where it listens.
        const std::uint16_t port = *target->port;
        const std::string line = callback(query["state"]);
        // Port and line are captured by value because they are locals of open(), which may return
        // before the thread uses them.
        thread = std::thread([this, port, line] {
            if (!forged.empty())
                forgedAnswer = testing::exchange(port, forged + "\r\nHost: 127.0.0.1\r\n\r\n");
            // The exchange of a forged line is over by now, so the real redirect always comes
            // second.
            answer = testing::exchange(port, line + "\r\nHost: 127.0.0.1\r\n\r\n");
        });
    }
    ~FakeBrowser() {
        // Destroying a thread that is still joinable ends the program, and this one writes to
        // members of the object. Tests that have already joined it skip this.
        if (thread.joinable()) thread.join();
    }
};

TEST(GoogleDriveAuth, SignsInThroughTheBrowserAndTheLoopbackRedirect) {
    FakeSystem system;
    system.tokenReply.body = R"({"access_token":"first","refresh_token":"r1","expires_in":3599})";
    // The code is sent as a%2Bb and must reach the token request as "a+b", which shows that the
    // redirect's query is decoded.
    FakeBrowser browser([](const std::string& state) {
        return "GET /callback?code=a%2Bb&state=" + state + " HTTP/1.1";
    });
    system.browser = [&](const std::string& url) { browser.open(url); };

    // Nothing is stored yet, so this call goes straight to the browser.
    EXPECT_EQ(GoogleDriveAuth::validAccessToken(system.services(), {}), "first");
    // Waits until the thread has written the answer; the sign-in can finish before that.
    browser.thread.join();
    EXPECT_TRUE(browser.answer.starts_with("HTTP/1.1 200 OK\r\n"));

    EXPECT_EQ(browser.queryNames,
              (std::vector<std::string>{"client_id", "redirect_uri", "response_type", "scope",
                                        "access_type", "prompt", "state", "code_challenge",
                                        "code_challenge_method"}));
    EXPECT_EQ(browser.query["client_id"], "client.id");
    EXPECT_TRUE(browser.query["redirect_uri"].starts_with("http://127.0.0.1:"));
    EXPECT_TRUE(browser.query["redirect_uri"].ends_with("/callback"));
    EXPECT_EQ(browser.query["response_type"], "code");
    EXPECT_EQ(browser.query["scope"], "https://www.googleapis.com/auth/drive.readonly");
    EXPECT_EQ(browser.query["access_type"], "offline");
    EXPECT_EQ(browser.query["prompt"], "consent");
    EXPECT_EQ(browser.query["state"].size(), 32u);
    EXPECT_EQ(browser.query["code_challenge_method"], "S256");

    auto fields = system.tokenFields();
    EXPECT_EQ(fields["code"], "a+b");
    // OAuth requires the token request to repeat the redirect URI of the authorization request
    // exactly, including its port.
    EXPECT_EQ(fields["redirect_uri"], browser.query["redirect_uri"]);
    EXPECT_EQ(fields["grant_type"], "authorization_code");
    EXPECT_EQ(fields["client_id"], "client.id");
    // With no secret configured the field is left out, not sent empty.
    EXPECT_FALSE(fields.contains("client_secret"));
    EXPECT_EQ(fields["code_verifier"].size(), 43u);
    // Only the hash went through the browser. Hashing the verifier sent now has to give that same
    // challenge, or the token endpoint would refuse the code.
    EXPECT_EQ(GoogleDriveAuth::pkceChallenge(fields["code_verifier"]),
              browser.query["code_challenge"]);
    EXPECT_EQ(system.stored(), (Credentials{"first", "r1", json::Date{system.now + 3599}}));
}

TEST(GoogleDriveAuth, AForgedRedirectDoesNotEndTheSignIn) {
    // The state is wrong in the first two lines and absent in the third. The second shows that
    // even a refusal counts only when it carries the right state.
    const std::string forged[] = {
        "GET /callback?code=forged&state=guessed HTTP/1.1",
        "GET /callback?error=access_denied&state=guessed HTTP/1.1",
        "GET /callback?code=forged HTTP/1.1",
    };
    for (const std::string& line : forged) {
        FakeSystem system;
        FakeBrowser browser([](const std::string& state) {
            return "GET /callback?code=real&state=" + state + " HTTP/1.1";
        });
        browser.forged = line;
        system.browser = [&](const std::string& url) { browser.open(url); };
        EXPECT_EQ(GoogleDriveAuth::validAccessToken(system.services(), {}), "fresh") << line;
        browser.thread.join();
        // The forged request is answered with 400 and the listener keeps waiting, so the real
        // redirect that follows still completes the sign-in.
        EXPECT_TRUE(browser.forgedAnswer.starts_with("HTTP/1.1 400 ")) << line;
        EXPECT_EQ(system.tokenFields()["code"], "real") << line;
    }
}

TEST(GoogleDriveAuth, FailsAtOnceNamingTheAddressWhenNoBrowserStarts) {
    FakeSystem system;
    std::string opened;
    system.browser = [&](const std::string& url) { opened = url; };
    system.browserStarts = false;
    const auto started = std::chrono::steady_clock::now();
    const auto error =
        thrownError([&] { GoogleDriveAuth::validAccessToken(system.services(), {}); });
    // The sign-in timeout is five seconds here, so finishing within one shows that no redirect was
    // waited for.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), PhotoSourceError::Case::oauthFailed);
    // Every string contains the empty string, so the search below would prove nothing if no
    // address had been recorded.
    ASSERT_FALSE(opened.empty());
    EXPECT_NE(error->detail().find(opened), std::string::npos) << error->detail();
    EXPECT_FALSE(system.stored());
}

TEST(GoogleDriveAuth, SignsInAgainWhenAnExpiringTokenHasNoRefreshToken) {
    FakeSystem system;
    // Ten seconds is under the one-minute limit, and without a refresh token the only way to a new
    // token is the browser.
    system.store({"old", std::nullopt, json::Date{system.now + 10}});
    FakeBrowser browser([](const std::string& state) {
        // The state comes before the code here, so the order of the redirect's parameters must not
        // matter.
        return "GET /callback?state=" + state + "&code=c HTTP/1.1";
    });
    system.browser = [&](const std::string& url) { browser.open(url); };
    EXPECT_EQ(GoogleDriveAuth::validAccessToken(system.services(), {}), "fresh");
    // The default token reply has no refresh token either, so the new item is stored without one.
    EXPECT_EQ(system.stored(), (Credentials{"fresh", std::nullopt, json::Date{system.now + 3600}}));
}

TEST(GoogleDriveAuth, EndsASignInThatIsRefusedOrNeverAnswered) {
    FakeSystem denied;
    // This refusal carries the right state, so it ends the sign-in as cancelled, before any token
    // request.
    FakeBrowser browser([](const std::string& state) {
        return "GET /callback?error=access_denied&state=" + state + " HTTP/1.1";
    });
    denied.browser = [&](const std::string& url) { browser.open(url); };
    EXPECT_EQ(thrownError([&] { GoogleDriveAuth::validAccessToken(denied.services(), {}); }),
              PhotoSourceError::oauthCancelled());
    EXPECT_TRUE(denied.http.requests().empty());
    EXPECT_FALSE(denied.stored());

    FakeSystem silent;
    // The browser reports that it started but never sends a redirect, so only the timeout can end
    // this sign-in.
    silent.browser = [](const std::string&) {};
    auto services = silent.services();
    // Shortened from five seconds to keep the test quick; only this copy of the services is
    // changed.
    services.signInTimeout = 20ms;
    EXPECT_THROW(GoogleDriveAuth::validAccessToken(services, {}), PhotoSourceError);
    EXPECT_FALSE(silent.stored());
}

}  // namespace
}  // namespace qv
