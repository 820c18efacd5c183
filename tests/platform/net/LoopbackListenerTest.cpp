#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/LoopbackListener.h"
#include "tests/platform/net/LoopbackClient.h"

namespace qv::net {
namespace {

using testing::exchange;
using testing::LoopbackConnection;

TEST(LoopbackListener, AnswersEachConnectionWithWhatItsOneReceiveBrought) {
    LoopbackListener listener([](std::string_view received) {
        return "got " + std::to_string(received.size()) + ":" + std::string(received.substr(0, 5));
    });
    ASSERT_NE(listener.port(), 0);
    EXPECT_EQ(exchange(listener.port(), "hello world"), "got 11:hello");
    EXPECT_EQ(exchange(listener.port(), "again"), "got 5:again");
}

TEST(LoopbackListener, ReadsAtMostOneBufferOfARequest) {
    LoopbackListener listener(
        [](std::string_view received) { return std::to_string(received.size()); });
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
    LoopbackConnection silent(listener.port());
    EXPECT_EQ(exchange(listener.port(), "GET / HTTP/1.1\r\n\r\n"), "ok");
    EXPECT_EQ(calls, 1);
}

TEST(LoopbackListener, APeerThatClosesAtOnceIsAnsweredWithNothingReceived) {
    std::atomic<int> empty = 0;
    LoopbackListener listener([&](std::string_view received) {
        if (received.empty()) ++empty;
        return std::string("ok");
    });
    { LoopbackConnection closed(listener.port()); }
    // Connections are served in the order they came: once the second is answered, the first was.
    exchange(listener.port(), "x");
    EXPECT_EQ(empty, 1);
}

TEST(LoopbackListener, StopClosesWaitingConnectionsAndThePort) {
    auto listener = std::make_unique<LoopbackListener>([](std::string_view) { return "ok"; });
    const std::uint16_t port = listener->port();
    LoopbackConnection silent(port);
    std::thread reader([&] { EXPECT_EQ(silent.receiveAll(), ""); });
    listener->stop();
    reader.join();
    listener.reset();
    EXPECT_THROW(LoopbackConnection{port}, std::runtime_error);
}

}  // namespace
}  // namespace qv::net
