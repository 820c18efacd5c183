/*
 * Runs the HTTP client against servers on the loopback interface and checks both what it returns
 * and what it put on the wire. One kind of server answers through a callback and records the
 * requests it gets; the other accepts connections and stays silent, for the time-out and stop
 * tests. Most requests go through one shared client that allows plain HTTP. Answers of any status
 * come back as a response, while refusals, time-outs and stops arrive as exceptions.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "platform/http/CurlClient.h"
#include "platform/net/LoopbackListener.h"

namespace qv::http {
namespace {

using namespace std::chrono_literals;

// The header text is joined as it stands, so every line in it must bring its own CR LF. Without a
// length, only the closing of the connection marks the end of the body.
std::string answer(std::string_view status, std::string_view headers, std::string_view body,
                   bool withLength = true) {
    std::string text = "HTTP/1.1 " + std::string(status) + "\r\n" + std::string(headers);
    if (withLength) text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return text + "Connection: close\r\n\r\n" + std::string(body);
}

std::string base(const net::LoopbackListener& server) {
    return "http://127.0.0.1:" + std::to_string(server.port());
}

// A server that answers with what `respond` makes of the request, keeping every request.
class Server {
public:
    explicit Server(std::function<std::string(std::string_view)> respond)
        : respond_(std::move(respond)), listener_([this](std::string_view request) {
              // The lock is held while the answer is made too, so answers are made one at a time,
              // and a callback that called requests() on its own server would deadlock. The
              // request is stored before its answer exists, so a client holding the answer can
              // count on finding it in the list.
              const std::scoped_lock lock(mutex_);
              requests_.emplace_back(request);
              return respond_(request);
          }) {}
    std::string url(std::string_view path = "") const {
        return base(listener_) + std::string(path);
    }
    // Returns a copy made under the lock, as the listener may add to the list while the caller
    // reads.
    std::vector<std::string> requests() const {
        const std::scoped_lock lock(mutex_);
        return requests_;
    }

private:
    std::function<std::string(std::string_view)> respond_;
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    // Declared last so that it is built after the callback, mutex and list its handler uses, and
    // destroyed before them.
    net::LoopbackListener listener_;
};

// A port that takes connections (its backlog does) but never reads or answers.
class StalledServer {
public:
    StalledServer() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        // The port stays zero, which lets bind pick a free one; getsockname then reads back the
        // number chosen.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 8);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~StalledServer() { ::close(fd_); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    int fd_;
    std::uint16_t port_ = 0;
};

// The five-second limit keeps a silent server from hanging a test, and the body has no cap. Tests
// that need other limits change the returned request.
Request get(std::string url, std::vector<Header> headers = {}) {
    return {.method = "GET",
            .url = std::move(url),
            .headers = std::move(headers),
            .body = {},
            .timeout = 5s,
            .maxBodyBytes = std::nullopt};
}

CurlClient& loopbackClient() {
    static CurlClient client({.allowPlainHTTP = true});
    return client;
}

TEST(CurlClient, FollowsRedirectsAndReportsTheAddressThatAnswered) {
    Server target([](std::string_view) {
        return answer("200 OK", "Content-Type: Text/HTML; Charset=UTF-8\r\n", "done");
    });
    const std::string final = target.url("/final?x=1");
    // The callback holds the target address by reference, so that string must outlive this server.
    Server start(
        [&](std::string_view) { return answer("302 Found", "Location: " + final + "\r\n", ""); });
    const Response response = loopbackClient().send(get(start.url("/start")), {});
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.url, final);
    // The type is reported in lower case and without its parameters.
    EXPECT_EQ(response.mimeType, "text/html");
    EXPECT_EQ(response.body, "done");
    EXPECT_FALSE(response.tooLarge);
}

TEST(CurlClient, GivesEveryStatusAsAnAnswer) {
    Server server([](std::string_view) { return answer("404 Not Found", "", "missing"); });
    const Response response = loopbackClient().send(get(server.url("/")), {});
    EXPECT_EQ(response.status, 404);
    EXPECT_FALSE(response.succeeded());
    EXPECT_EQ(response.mimeType, "");
    EXPECT_EQ(response.body, "missing");
}

TEST(CurlClient, SendsAuthorizationOnlyToTheSameHostAndPort) {
    Server other([](std::string_view) { return answer("200 OK", "", "elsewhere"); });
    const std::string away = other.url("/away");
    // The first redirect is relative and stays on this server; the second leads to another port of
    // the same address. The space after each path makes the match exact, and an unexpected path
    // gets a 500, which would fail the body check.
    Server server([&](std::string_view request) {
        if (request.starts_with("GET /start "))
            return answer("302 Found", "Location: /same\r\n", "");
        if (request.starts_with("GET /same "))
            return answer("302 Found", "Location: " + away + "\r\n", "");
        return answer("500 Oops", "", "");
    });
    const Response response =
        loopbackClient().send(get(server.url("/start"), {{"Authorization", "Bearer t0ken"}}), {});
    EXPECT_EQ(response.body, "elsewhere");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    // The second request is the one for /same, still on the original host and port, so the header
    // must be kept.
    EXPECT_NE(requests[1].find("Authorization: Bearer t0ken"), std::string::npos);
    ASSERT_EQ(other.requests().size(), 1u);
    EXPECT_EQ(other.requests()[0].find("Authorization"), std::string::npos);
}

TEST(CurlClient, RefusesPlainHTTPUnlessAllowedAndEndlessRedirects) {
    Server loop([](std::string_view) { return answer("302 Found", "Location: /again\r\n", ""); });
    CurlClient strict;
    // Nothing may reach the server from this client: the count of 11 below is used up by the other
    // one.
    EXPECT_THROW(strict.send(get(loop.url("/")), {}), Error);
    EXPECT_THROW(loopbackClient().send(get(loop.url("/")), {}), Error);
    EXPECT_EQ(loop.requests().size(), 11u);  // the first and ten redirects
}

TEST(CurlClient, RefusesABodyPastTheCapWithOrWithoutItsLength) {
    const std::string body(50'000, 'x');
    Server announced([&](std::string_view) { return answer("200 OK", "", body); });
    // With no length announced, the client can notice the excess only by counting bytes as they
    // arrive.
    Server streamed([&](std::string_view) { return answer("200 OK", "", body, false); });
    for (const Server* server : {&announced, &streamed}) {
        Request request = get(server->url("/"));
        // One byte below the body's size is refused, while a cap of exactly 50,000 lets it
        // through. A refusal keeps the status but gives no partial body.
        request.maxBodyBytes = 49'999;
        const Response refused = loopbackClient().send(request, {});
        EXPECT_EQ(refused.status, 200);
        EXPECT_TRUE(refused.tooLarge);
        EXPECT_EQ(refused.body, "");
        request.maxBodyBytes = 50'000;
        const Response kept = loopbackClient().send(request, {});
        EXPECT_FALSE(kept.tooLarge);
        EXPECT_EQ(kept.body.size(), 50'000u);
    }
}

TEST(CurlClient, PostsItsBodyWithItsHeaders) {
    Server server([](std::string_view) { return answer("200 OK", "", "{}"); });
    const Request request{.method = "POST",
                          .url = server.url("/token"),
                          .headers = {{"Content-Type", "application/x-www-form-urlencoded"}},
                          .body = "code=a%2Bb",
                          .timeout = 5s,
                          .maxBodyBytes = std::nullopt};
    EXPECT_EQ(loopbackClient().send(request, {}).status, 200);
    // Copies the string, because the list it comes from is a temporary that ends with this
    // statement.
    const std::string received = server.requests().at(0);
    EXPECT_TRUE(received.starts_with("POST /token HTTP/1.1\r\n"));
    EXPECT_NE(received.find("Content-Type: application/x-www-form-urlencoded\r\n"),
              std::string::npos);
    // The body must go out byte for byte: the %2B is neither decoded nor escaped again.
    EXPECT_TRUE(received.ends_with("\r\n\r\ncode=a%2Bb"));
}

TEST(CurlClient, RefusesHeadersThatWouldAddLines) {
    // A CR LF inside the value would end its line and turn the rest, X: y, into a header of its
    // own.
    EXPECT_THROW(
        loopbackClient().send(get("http://127.0.0.1:9/", {{"Authorization", "a\r\nX: y"}}), {}),
        Error);
}

TEST(CurlClient, AStalledServerTimesOutWithTheTransportsTextAlone) {
    StalledServer server;
    Request request = get(server.url(), {{"Authorization", "Bearer secret-token"}});
    // Shorter than the usual five seconds, so that ending within the four checked below shows this
    // request's own limit at work.
    request.timeout = 1s;
    const auto started = std::chrono::steady_clock::now();
    try {
        loopbackClient().send(request, {});
        FAIL() << "no time-out";
    } catch (const Cancelled&) {
        FAIL() << "a time-out is no cancellation";
    } catch (const Error& e) {
        // The message may reach logs or users, so it must not repeat the header's token.
        EXPECT_EQ(std::string(e.what()).find("secret-token"), std::string::npos) << e.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
}

TEST(CurlClient, AStopEndsTheTransferAtOnce) {
    StalledServer server;
    std::stop_source stop;
    // Asks for the stop from another thread, while send is blocked waiting for an answer.
    std::thread stopper([&] {
        std::this_thread::sleep_for(50ms);
        stop.request_stop();
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(loopbackClient().send(get(server.url()), stop.get_token()), Cancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 900ms);
    // The thread uses the stop source by reference and must be joined before either is destroyed.
    // The checks above carry on after a failure, so this line is still reached.
    stopper.join();

    // A stop requested before the call must also end in Cancelled.
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_THROW(loopbackClient().send(get(server.url()), stopped.get_token()), Cancelled);
}

}  // namespace
}  // namespace qv::http
