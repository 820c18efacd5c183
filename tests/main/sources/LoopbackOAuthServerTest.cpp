/*
 * Runs the loopback OAuth server over real sockets, and at times through handle() alone, then
 * checks the parser that reads the sign-in code out of the request line. The server is built with
 * the expected state, start() returns the port, exchange() sends a request to it and returns the
 * answer, and waitForCallback() returns the kept request line or throws a PhotoSourceError. Where
 * the redirect should arrive during the wait, a second thread plays the browser, because the wait
 * blocks the test's own thread, and it is joined afterwards.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <memory>
#include <thread>
#include <variant>

#include "main/sources/GoogleDriveAuth.h"
#include "main/sources/LoopbackOAuthServer.h"
#include "main/sources/PhotoSourceError.h"
#include "tests/main/sources/ThrownError.h"
#include "tests/platform/net/LoopbackClient.h"

namespace qv {
namespace {

using namespace std::chrono_literals;
using testing::exchange;
using testing::LoopbackConnection;

// An upper bound for waits that should end early: if the awaited event fails to come, the test
// fails after ten seconds instead of hanging.
constexpr auto kLong = 10s;

// Drops the line that the wait returns, so an empty result means that a redirect was delivered.
// Only a PhotoSourceError is turned into a value; an exception of another type passes through and
// fails the test.
std::optional<PhotoSourceError> waitError(LoopbackOAuthServer& server,
                                          std::chrono::milliseconds timeout,
                                          std::stop_token stop = {}) {
    return testing::thrownError([&] { server.waitForCallback(timeout, stop); });
}

TEST(LoopbackOAuthServer, AnswersEveryRequestWithTheSamePage) {
    LoopbackOAuthServer server("S");
    const std::string answer = exchange(server.start(), "GET /favicon.ico HTTP/1.1\r\n\r\n");
    EXPECT_EQ(answer, LoopbackOAuthServer::answer());
    // The length is written out here and measured again below from the body itself, so a change to
    // the page's text has to change both numbers.
    const std::string head =
        "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
        "Content-Length: 232\r\nConnection: close\r\n\r\n";
    // This must be an ASSERT: with an answer shorter than the head, the unsigned subtraction below
    // would wrap around.
    ASSERT_TRUE(answer.starts_with(head));
    EXPECT_EQ(answer.size() - head.size(), 232u);
    EXPECT_NE(answer.find("You can close this tab and return to Quorvel."), std::string::npos);
    // The same page answers a mere favicon request, so it must not claim that the sign-in worked.
    EXPECT_EQ(answer.find("Signed in"), std::string::npos);
}

TEST(LoopbackOAuthServer, KeepsOnlyFirstLinesThatMentionTheCallback) {
    LoopbackOAuthServer server("s");
    const std::uint16_t port = server.start();
    // The callback path stands only in a header here, and headers don't count.
    exchange(port, "GET /favicon.ico HTTP/1.1\r\nReferer: /callback\r\n\r\n");
    // Path and state both match, so the byte 0xFF alone keeps this line out. The hex escape ends
    // at the ampersand, which is no hex digit.
    exchange(port, "GET /callback?code=\xFF&state=s HTTP/1.1\r\n\r\n");  // not UTF-8
    // A wait that runs out is reported as a cancelled sign-in. It leaves the server usable: the
    // second wait below succeeds on the same object.
    EXPECT_EQ(waitError(server, 50ms), PhotoSourceError::oauthCancelled());

    std::thread browser(
        [port] { exchange(port, "GET /callback?code=c&state=s HTTP/1.1\r\n\r\n"); });
    EXPECT_EQ(server.waitForCallback(kLong, {}), "GET /callback?code=c&state=s HTTP/1.1");
    browser.join();
}

TEST(LoopbackOAuthServer, ReturnsALineThatCameBeforeTheWaitTheLatestWinning) {
    LoopbackOAuthServer server("S");
    const std::uint16_t port = server.start();
    exchange(port, "GET /callback?code=first&state=S HTTP/1.1\r\n\r\n");
    exchange(port, "GET /callback?code=second&state=S HTTP/1.1\r\n\r\n");
    // Both lines are in before the clock starts. With a timeout of ten seconds, returning within
    // one shows that the wait looks for a kept line before it sleeps.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(server.waitForCallback(kLong, {}), "GET /callback?code=second&state=S HTTP/1.1");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
}

TEST(LoopbackOAuthServer, AnswersARealRequestBesideASilentConnection) {
    LoopbackOAuthServer server("S");
    const std::uint16_t port = server.start();
    // Connects and sends nothing. It lives until the end of the test, so a server that read one
    // connection to its end before turning to the next would be stuck on it during the wait.
    LoopbackConnection silent(port);
    std::thread browser(
        [port] { exchange(port, "GET /callback?code=c&state=S HTTP/1.1\r\n\r\n"); });
    EXPECT_EQ(server.waitForCallback(kLong, {}), "GET /callback?code=c&state=S HTTP/1.1");
    browser.join();
}

// Any local program can reach the port; only the redirect with the sign-in's state ends the
// wait, and only a whole request line is taken.
TEST(LoopbackOAuthServer, LetsOnlyTheRedirectWithItsStateEndTheWait) {
    // A kept request ends the wait, and a refused one gets the 400 page. The third outcome is
    // neither: the usual page is sent and the line is dropped.
    struct Case {
        std::string request;
        bool kept;
        bool refused;
    };
    // A GET for the callback whose state is wrong or absent is refused. The state is compared with
    // regard to case, so s fails against S, and its first occurrence decides, so state=T&state=S
    // fails too. Another path, another method or a line without its line end is merely answered.
    const Case cases[] = {
        {"GET /callback?code=c&state=S HTTP/1.1\r\n\r\n", true, false},
        {"GET /callback?state=S&error=access_denied HTTP/1.1\r\n\r\n", true, false},
        {"GET /callback?code=c&state=T HTTP/1.1\r\n\r\n", false, true},
        {"GET /callback?code=c&state=s HTTP/1.1\r\n\r\n", false, true},
        {"GET /callback?code=c HTTP/1.1\r\n\r\n", false, true},
        {"GET /callback?error=access_denied&state=T HTTP/1.1\r\n\r\n", false, true},
        {"GET /callback?state=T&state=S&code=c HTTP/1.1\r\n\r\n", false, true},
        {"GET /callback?code=c&state=S", false, false},  // cut short
        {"GET /favicon.ico?state=S HTTP/1.1\r\n\r\n", false, false},
        {"POST /callback?code=c&state=S HTTP/1.1\r\n\r\n", false, false},
    };
    for (const Case& c : cases) {
        // Each case gets its own server, or a line kept by one case would satisfy the wait of the
        // next. handle() works without start(), so no port is opened here.
        LoopbackOAuthServer server("S");
        const std::string answer = server.handle(c.request);
        EXPECT_EQ(answer,
                  c.refused ? LoopbackOAuthServer::refusal() : LoopbackOAuthServer::answer())
            << c.request;
        // With a timeout of zero, only a line that handle() has already kept can make the wait
        // succeed.
        EXPECT_EQ(!waitError(server, 0ms), c.kept) << c.request;
    }
    EXPECT_TRUE(LoopbackOAuthServer::refusal().starts_with("HTTP/1.1 400 Bad Request\r\n"));
}

TEST(LoopbackOAuthServer, AForgedRedirectBeforeTheRealOneIsAnsweredAndIgnored) {
    LoopbackOAuthServer server("S");
    const std::uint16_t port = server.start();
    EXPECT_EQ(exchange(port, "GET /callback?code=forged&state=T HTTP/1.1\r\n\r\n"),
              LoopbackOAuthServer::refusal());
    // The refused line must not be left behind for the wait to find, and the server must go on
    // listening for the real redirect.
    EXPECT_EQ(waitError(server, 50ms), PhotoSourceError::oauthCancelled());
    std::thread browser(
        [port] { exchange(port, "GET /callback?code=real&state=S HTTP/1.1\r\n\r\n"); });
    EXPECT_EQ(server.waitForCallback(kLong, {}), "GET /callback?code=real&state=S HTTP/1.1");
    browser.join();
}

// Idle connections must neither use up the process's descriptors nor hold the redirect up: the
// descriptors are made scarce, as in a process with the usual limit of 1,024.
TEST(LoopbackOAuthServer, AnswersTheRedirectPastAThousandIdleConnections) {
    constexpr int kIdle = 1000;
    // Counts the descriptors already in use, so that the limit below is relative to them. The
    // count includes the one that the directory iterator itself holds while it reads.
    const auto open = std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                    std::filesystem::directory_iterator());
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
    // The soft limit can't be set above the hard one, so the test is skipped where the hard limit
    // is too low.
    if (before.rlim_max != RLIM_INFINITY && before.rlim_max < rlim_t(open + kIdle + 100))
        GTEST_SKIP() << "too few descriptors for the idle connections";
    rlimit scarce = before;
    // With 10 descriptors open the limit becomes 1,110. The client ends of the idle connections
    // take 1,000 of them, which leaves about 100 for the server in the same process, so it can't
    // keep its own end of each idle connection open.
    scarce.rlim_cur = rlim_t(open + kIdle + 100);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &scarce), 0);
    {
        // The inner scope destroys the idle connections and the server before the old limit is
        // restored.
        LoopbackOAuthServer server("S");
        const std::uint16_t port = server.start();
        std::vector<std::unique_ptr<LoopbackConnection>> idle;
        for (int i = 0; i < kIdle; ++i) idle.push_back(std::make_unique<LoopbackConnection>(port));
        // The clock starts once the idle connections are open, so the limit of one second covers
        // the redirect alone.
        const auto started = std::chrono::steady_clock::now();
        std::thread browser(
            [port] { exchange(port, "GET /callback?code=c&state=S HTTP/1.1\r\n\r\n"); });
        EXPECT_EQ(server.waitForCallback(5s, {}), "GET /callback?code=c&state=S HTTP/1.1");
        EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
        server.stop();
        browser.join();
    }
    // The limit belongs to the whole process, so later tests would inherit the scarce one.
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &before), 0);
}

TEST(LoopbackOAuthServer, EndsTheWaitOnStopOnTheCallersStopAndAfterTheTimeOut) {
    {
        LoopbackOAuthServer server("S");
        server.start();
        // The pause gives the test's thread time to enter the wait, so that stop() has to wake it.
        std::thread stopper([&] {
            std::this_thread::sleep_for(30ms);
            server.stop();
        });
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(waitError(server, kLong), PhotoSourceError::oauthCancelled());
        // The timeout gives the same error, so only the time tells them apart: under five seconds,
        // it can't have come from the ten-second timeout.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
        stopper.join();
        EXPECT_EQ(waitError(server, kLong), PhotoSourceError::oauthCancelled());  // at once
    }
    {
        LoopbackOAuthServer server("S");
        server.start();
        std::stop_source caller;
        std::thread stopper([&] {
            std::this_thread::sleep_for(30ms);
            caller.request_stop();
        });
        // Here the server itself keeps running, and only the token passed to the wait is stopped.
        EXPECT_EQ(waitError(server, kLong, caller.get_token()), PhotoSourceError::oauthCancelled());
        stopper.join();
    }
    {
        LoopbackOAuthServer server("S");
        server.start();
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(waitError(server, 1s), PhotoSourceError::oauthCancelled());
        const auto waited = std::chrono::steady_clock::now() - started;
        // The wait may not give up early; the looser upper bound leaves room for a slow machine.
        EXPECT_GE(waited, 1s);
        EXPECT_LT(waited, 5s);
    }
}

TEST(LoopbackOAuthServer, StopClosesThePort) {
    LoopbackOAuthServer server("S");
    const std::uint16_t port = server.start();
    server.stop();
    // The braces matter: with parentheses the statement would declare a variable named port
    // instead of connecting.
    EXPECT_THROW(LoopbackConnection{port}, std::runtime_error);
}

TEST(GoogleDriveAuth, ReadsTheCodeOfTheRedirectsRequestLine) {
    using Expected = std::variant<std::string, PhotoSourceError>;
    // Expected when the line is no GET for exactly /callback, or when its query can't be decoded.
    // The other error, below, stands for a missing or wrong state and also for a missing or empty
    // code.
    const auto invalid = PhotoSourceError::oauthFailed("Invalid OAuth callback.");
    const auto forged = PhotoSourceError::oauthFailed("OAuth state verification failed.");
    struct Case {
        std::string line;
        Expected expected;
    };
    // Runs of blanks separate the parts, and the HTTP version may be absent. A plus sign stays a
    // plus, so a%2Bb+c gives a+b+c. Of repeated parameters the first counts, and an error without
    // a value is ignored. An error with a value wins over a code, but only with the right state.
    // Its text loses control and direction characters and is cut to 100 characters.
    const Case cases[] = {
        {"GET /callback?code=abc&state=S HTTP/1.1", "abc"},
        {"GET  \t /callback?state=S&code=a%2Bb+c   HTTP/1.1", "a+b+c"},
        {"GET /callback?code=abc&state=S", "abc"},
        {"GET /callback?code=abc&state=S#fragment HTTP/1.1", "abc"},
        {"GET /callback?state=S&state=T&code=abc&code=def HTTP/1.1", "abc"},
        {"GET /callback?code=abc&state=S&error HTTP/1.1", "abc"},
        {"POST /callback?code=abc&state=S HTTP/1.1", invalid},
        {"get /callback?code=abc&state=S HTTP/1.1", invalid},
        {"GET", invalid},
        {"", invalid},
        {"GET /callbacks?code=abc&state=S HTTP/1.1", invalid},
        {"GET /x/callback?code=abc&state=S HTTP/1.1", invalid},
        {"GET http://127.0.0.1/callback?code=abc&state=S HTTP/1.1", invalid},
        {"GET /callback?code=%zz&state=S HTTP/1.1", invalid},
        {"GET /callback?code=abc&state=T HTTP/1.1", forged},
        {"GET /callback?code=&state=S HTTP/1.1", forged},
        {"GET /callback?code&state=S HTTP/1.1", forged},
        {"GET /callback?state=S HTTP/1.1", forged},
        {"GET /callback?code=abc HTTP/1.1", forged},
        {"GET /callback HTTP/1.1", forged},
        {"GET /callback?error=access_denied&state=S HTTP/1.1", PhotoSourceError::oauthCancelled()},
        {"GET /callback?error=server_error&state=S&code=abc HTTP/1.1",
         PhotoSourceError::oauthFailed("server_error")},
        // Only the sign-in that knows the state may end it, and only in printable words.
        {"GET /callback?error=access_denied HTTP/1.1", forged},
        {"GET /callback?error=Your%20bank%20called&state=T HTTP/1.1", forged},
        {"GET /callback?error=%0Abad%01%E2%80%AEword&state=S HTTP/1.1",
         PhotoSourceError::oauthFailed("badword")},
        {"GET /callback?state=S&error=" + std::string(150, 'x') + " HTTP/1.1",
         PhotoSourceError::oauthFailed(std::string(100, 'x'))},
    };
    for (const Case& c : cases) {
        try {
            const std::string code = GoogleDriveAuth::parseCallbackRequest(c.line, "S");
            // Comparing variants also catches the wrong kind of outcome: a code returned where an
            // error is due differs by its alternative.
            EXPECT_EQ(Expected(code), c.expected) << c.line;
        } catch (const PhotoSourceError& e) {
            EXPECT_EQ(Expected(e), c.expected) << c.line << ": " << e.what();
        }
    }
}

}  // namespace
}  // namespace qv
