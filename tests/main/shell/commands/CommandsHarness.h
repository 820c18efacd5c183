/*
 * Runs the import commands against a controller while each outside effect is answered by the test.
 * Requests go to `script` and sign-in pages to `browser`; both are looked up at each call, so a
 * test can replace them even after the commands exist. imports() creates the commands on first
 * use, along with a controller if there is none, and they have to be released before that
 * controller.
 */
#pragma once

#include <QCoreApplication>
#include <functional>
#include <memory>
#include <string>

#include "main/shell/controller/ImportCommands.h"
#include "testing/platform/FakeClient.h"
#include "platform/secrets/SecretStore.h"
#include "testing/platform/MemorySecretStore.h"
#include "tests/main/shell/controller/ControllerHarness.h"

namespace qv::test {

// The controller with its import commands on scripted choosers, a scripted HTTP client (404 for
// everything unless `script` says otherwise) and the sign-in on an in-memory keyring with a
// configured client.
class CommandsTest : public ControllerTest {
protected:
    using Reply = http::FakeClient::Reply;

    // The commands go while the base class still holds their controller, and the posted events are
    // delivered while the keyring and the client still exist.
    ~CommandsTest() override {
        imports_.reset();
        QCoreApplication::sendPostedEvents();
    }

    // The callbacks capture the fixture, so the result must not outlive it. The clock stands still
    // at 700'000'000, which lets a test choose expiry dates on either side of it.
    GoogleDriveAuth::Services auth() {
        return {.environment = [](const std::string& name) -> std::optional<std::string> {
                    if (name == "QUORVEL_GOOGLE_CLIENT_ID") return "client.id";
                    return std::nullopt;
                },
                .clientSettings = [](const std::string&) -> std::optional<std::string> {
                    return std::nullopt;
                },
                .secrets = keyring,
                .clock = [] { return json::Date{700'000'000}; },
                .openBrowser =
                    [this](const std::string& url) {
                        browser(url);
                        return true;
                    },
                .http = http,
                .signInTimeout = std::chrono::seconds(5)};
    }

    // A test that replaces `app` has to reset `imports_` first; the next call then binds new
    // commands to the new controller.
    ImportCommands& imports() {
        if (!imports_)
            imports_ = std::make_unique<ImportCommands>(
                app ? *app : make(),
                ImportCommands::Services{.dialogs = choosers,
                                         .http = http,
                                         .auth = auth(),
                                         .endpoints = {.driveWeb = "https://drive.google.com",
                                                       .driveAPI = "https://www.googleapis.com",
                                                       .accounts = "http://localhost:9",
                                                       .oauth2 = "https://oauth2.googleapis.com"}});
        return *imports_;
    }

    ImportDialogRecorder choosers;
    secrets::MemorySecretStore keyring;
    // What the browser does with the sign-in page's address.
    std::function<void(const std::string&)> browser = [](const std::string&) {};
    std::function<Reply(const http::Request&)> script = [](const http::Request&) {
        return Reply::withBody(404, "");
    };
    http::FakeClient http{[this](const http::Request& request) { return script(request); }};
    std::unique_ptr<ImportCommands> imports_;
};

}  // namespace qv::test
