/*
 * Drives a LoopbackListener over real sockets and checks when it answers, when it closes without
 * answering and whom it drops. Each test gives the listener a handler that turns the received
 * bytes into the reply, then talks to its port through the raw client. Handlers that count calls
 * use atomics, as they run while the test thread is blocked waiting for the reply. Short read
 * deadlines keep the tests quick where the request has no header end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/LoopbackListener.h"
#include "tests/platform/net/LoopbackClient.h"

namespace qv::net {
namespace {

using namespace std::chrono_literals;
using testing::exchange;
using testing::LoopbackConnection;

TEST(LoopbackListener, AnswersEachConnectionWithWhatItSent) {
    // No request header ends here: what came is answered at the read deadline.
    LoopbackListener listener(
        [](std::string_view received) {
            return "got " + std::to_string(received.size()) + ":" +
                   std::string(received.substr(0, 5));
        },
        {.readDeadline = 100ms});
    ASSERT_NE(listener.port(), 0);
    EXPECT_EQ(exchange(listener.port(), "hello world"), "got 11:hello");
    EXPECT_EQ(exchange(listener.port(), "again"), "got 5:again");
}

TEST(LoopbackListener, ReadsAtMostOneBufferOfARequest) {
    LoopbackListener listener(
        [](std::string_view received) { return std::to_string(received.size()); });
    // The reply is the size the handler saw. TCP may deliver the 20000 bytes in pieces, so only
    // the bounds are fixed, not the exact number.
    const std::size_t answered = std::stoul(exchange(listener.port(), std::string(20000, 'a')));
    EXPECT_GE(answered, 1u);
    EXPECT_LE(answered, LoopbackListener::maxReceive);
}

TEST(LoopbackListener, APeerThatSendsNothingHoldsUpNoOtherConnection) {
    std::atomic<int> calls = 0;
    LoopbackListener listener([&](std::string_view) {
        ++calls;
        return std::string("ok");
    });
    // Stays open and silent until the test ends, so the exchange below has to finish while this
    // connection is still pending.
    LoopbackConnection silent(listener.port());
    EXPECT_EQ(exchange(listener.port(), "GET / HTTP/1.1\r\n\r\n"), "ok");
    EXPECT_EQ(calls, 1);
}

TEST(LoopbackListener, APeerThatClosesAtOnceIsAnsweredWithNothingReceived) {
    std::atomic<int> empty = 0;
    // The second request is answered at the read deadline.
    LoopbackListener listener(
        [&](std::string_view received) {
            if (received.empty()) ++empty;
            return std::string("ok");
        },
        {.readDeadline = 100ms});
    { LoopbackConnection closed(listener.port()); }
    // Connections are served in the order they came: once the second is answered, the first was.
    exchange(listener.port(), "x");
    EXPECT_EQ(empty, 1);
}

TEST(LoopbackListener, ReadsARequestThatComesInPiecesUpToTheEndOfItsHeader) {
    LoopbackListener listener([](std::string_view received) { return std::string(received); });
    LoopbackConnection browser(listener.port());
    // The cuts fall inside the path and just before the blank line, and the pauses make the pieces
    // arrive apart. As the handler echoes its input, an answer given too early would come back
    // shorter.
    for (const char* piece : {"GET /call", "back?code=c HTTP/1.1\r\n", "Host: x\r\n", "\r\n"}) {
        browser.send(piece);
        std::this_thread::sleep_for(30ms);
    }
    EXPECT_EQ(browser.receiveAllWithin(2s), "GET /callback?code=c HTTP/1.1\r\nHost: x\r\n\r\n");
}

TEST(LoopbackListener, ClosesAConnectionThatSendsNothingByTheDeadline) {
    std::atomic<int> calls = 0;
    LoopbackListener listener(
        [&](std::string_view) {
            ++calls;
            return std::string("ok");
        },
        {.readDeadline = 100ms});
    LoopbackConnection silent(listener.port());
    const auto started = std::chrono::steady_clock::now();
    // An empty string means the listener closed without sending; had it stayed open for the two
    // seconds, the result would be nullopt and the check would fail.
    EXPECT_EQ(silent.receiveAllWithin(2s), "");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    // A silent peer that runs into the deadline never reaches the handler, whereas one that closes
    // its own end is handed over with empty input.
    EXPECT_EQ(calls, 0);
}

TEST(LoopbackListener, KeepsAtMostItsLimitOfConnectionsTheOldestSilentOneMakingRoom) {
    // The long deadline makes sure that a connection closed within the two seconds below was
    // pushed out by the limit and not timed out.
    LoopbackListener listener([](std::string_view) { return std::string("ok"); },
                              {.connections = 4, .readDeadline = 10s});
    std::vector<std::unique_ptr<LoopbackConnection>> silent;
    // With a limit of four, connection 4 pushes out 0, connection 5 pushes out 1, and the exchange
    // after the loop pushes out 2.
    for (int i = 0; i < 6; ++i) {
        silent.push_back(std::make_unique<LoopbackConnection>(listener.port()));
        // Each is accepted before the next comes, so that the order is known.
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(exchange(listener.port(), "GET / HTTP/1.1\r\n\r\n"), "ok");
    // The first three made room for the later ones; the newest three are still open.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(silent[i]->receiveAllWithin(2s), "") << i;
    for (int i = 3; i < 6; ++i) {
        silent[i]->send("GET / HTTP/1.1\r\n\r\n");
        EXPECT_EQ(silent[i]->receiveAll(), "ok") << i;
    }
}

TEST(LoopbackListener, StopClosesWaitingConnectionsAndThePort) {
    auto listener = std::make_unique<LoopbackListener>([](std::string_view) { return "ok"; });
    const std::uint16_t port = listener->port();
    LoopbackConnection silent(port);
    // Reads on its own thread, since receiveAll returns only once the connection is closed; if
    // stop left it open, the join would hang.
    std::thread reader([&] { EXPECT_EQ(silent.receiveAll(), ""); });
    listener->stop();
    reader.join();
    listener.reset();
    // Checked only after the listener is destroyed: with the port gone, the client's constructor
    // throws.
    EXPECT_THROW(LoopbackConnection{port}, std::runtime_error);
}

}  // namespace
}  // namespace qv::net
