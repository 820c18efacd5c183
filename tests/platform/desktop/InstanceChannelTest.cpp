/*
 * Checks how a second start of the application hands its request to the one already running, over
 * a Unix socket. The message format and the sorting of command line arguments are tested as plain
 * functions; the channel itself is tested with real sockets in a temporary folder. There the
 * listening side lives on the test's thread and needs its Qt event loop to run, so clients work on
 * other threads while the test pumps events. Received requests collect in the fixture, where each
 * test compares them.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <future>
#include <thread>

#include "platform/desktop/InstanceChannel.h"
#include "tests/platform/files/TempFolder.h"

namespace qv::desktop {
namespace {

using Kind = InstanceRequest::Kind;

TEST(InstanceMessage, RoundTrips) {
    // The paths hold a space, a letter outside ASCII and a line break, so none of these may act as
    // a separator.
    for (const InstanceRequest& request : {
             InstanceRequest{},
             InstanceRequest{Kind::open, {"/home/elsin/Gift.quorvel"}},
             InstanceRequest{Kind::open, {"/a b/ü.quorvel", "/second\nline"}},
         })
        EXPECT_EQ(InstanceChannel::decode(InstanceChannel::encode(request)), request);
}

TEST(InstanceMessage, RefusesWhatIsNoRequest) {
    using namespace std::string_view_literals;
    // The sv suffix keeps the NULs inside the literals, where a plain C string would end at the
    // first one. Fields end in a NUL and an empty field closes the message: "open\0/a\0\0" would
    // be complete, while the first case lacks the closing NUL.
    for (const std::string_view bytes : {
             "open\0/a\0"sv,          // not yet complete
             "open\0\0"sv,            // open without files
             "open\0relative\0\0"sv,  // only absolute paths are sent
             "reopen\0/a\0\0"sv,      // reopen carries nothing
             "quit\0\0"sv,
             "\0"sv,
             ""sv,
         })
        EXPECT_FALSE(InstanceChannel::decode(bytes)) << bytes;
}

TEST(InstanceArguments, TakesExistingFilesOut) {
    const test::TempFolder temp;
    const auto gift = temp.write("Gift.quorvel", "{}");
    const auto other = temp.write("b.quorvel", "{}");
    std::filesystem::create_directory(temp / "album");
    std::vector<std::string> arguments{"quorvel",
                                       gift.string(),
                                       "--album",
                                       (temp / "album").string(),
                                       (temp / "missing.quorvel").string(),
                                       other.string(),
                                       "--demo"};
    // Files are returned in their order and removed from the arguments. The album is a folder and
    // the missing path names nothing, so both stay for later parsing along with the options.
    EXPECT_EQ(takeFileArguments(arguments),
              (std::vector<std::string>{gift.string(), other.string()}));
    EXPECT_EQ(arguments, (std::vector<std::string>{"quorvel", "--album", (temp / "album").string(),
                                                   (temp / "missing.quorvel").string(), "--demo"}));
    // The program itself is never a file to open, and a relative name becomes absolute.
    std::vector<std::string> relative{gift.string(), "Gift.quorvel"};
    const auto cwd = std::filesystem::current_path();
    // The working directory belongs to the whole process, so it is put back below. The checks in
    // between are EXPECTs, which do not leave the test early and skip that step.
    std::filesystem::current_path(temp.path());
    EXPECT_EQ(takeFileArguments(relative), std::vector<std::string>{gift.string()});
    std::filesystem::current_path(cwd);
}

class InstanceChannelTest : public ::testing::Test {
protected:
    // Qt needs an application object before events can be processed, and it keeps references to
    // argc and argv, so all of them are static and outlive the tests.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "desktop_tests";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
    }

    // Runs the event loop until `done` or a few seconds have passed.
    static void runUntil(const std::function<bool()>& done) {
        // Running out of time is not reported, so callers have to check the outcome themselves
        // afterwards.
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    bool forwardFromAnotherThread(const InstanceRequest& request) {
        // Forwarding on this thread would block the event loop that has to serve the request. The
        // async policy matters: a deferred task would never report ready, and the loop below would
        // run out its time.
        auto sent = std::async(std::launch::async,
                               [&] { return InstanceChannel(socket).forward(request); });
        runUntil(
            [&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
        return sent.get();
    }

    test::TempFolder temp;
    // Built from temp, which therefore has to be declared before it.
    std::filesystem::path socket = temp / "org.quorvel.Quorvel";
    std::vector<InstanceRequest> received;
};

TEST_F(InstanceChannelTest, ASecondStartForwardsToTheFirst) {
    InstanceChannel first(socket);
    ASSERT_TRUE(first.listen([&](const InstanceRequest& r) { received.push_back(r); }));
    // The mask picks out the permission bits of group and others.
    EXPECT_EQ(test::modeOf(socket) & 077, 0u);  // this user only

    InstanceChannel second(socket);
    EXPECT_FALSE(second.listen([](const InstanceRequest&) {}));
    const InstanceRequest open{Kind::open, {"/home/elsin/Gift.quorvel"}};
    EXPECT_TRUE(forwardFromAnotherThread(open));
    EXPECT_TRUE(forwardFromAnotherThread(InstanceRequest{}));
    // Waiting here allows for a callback that runs only after forward has returned. The comparison
    // below also fixes the order of arrival.
    runUntil([&] { return received.size() == 2; });
    EXPECT_EQ(received, (std::vector<InstanceRequest>{open, InstanceRequest{}}));
}

// A run that crashed left its socket: the next start takes the channel over.
TEST_F(InstanceChannelTest, ReplacesTheSocketOfADeadRun) {
    // Binding creates the socket's file and closing does not remove it, so the path stays behind
    // with nobody listening.
    const int dead = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(dead, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(dead);
    // With no listener the request cannot be delivered, and the short limit keeps the failure from
    // holding up the test.
    EXPECT_FALSE(
        InstanceChannel(socket).forward(InstanceRequest{}, std::chrono::milliseconds(100)));

    InstanceChannel next(socket);
    ASSERT_TRUE(next.listen([&](const InstanceRequest& r) { received.push_back(r); }));
    EXPECT_TRUE(forwardFromAnotherThread(InstanceRequest{}));
    runUntil([&] { return !received.empty(); });
    EXPECT_EQ(received.size(), 1u);
}

// Nothing that isn't a request reaches the application, and the channel keeps serving.
TEST_F(InstanceChannelTest, DropsAGarbledMessage) {
    InstanceChannel first(socket);
    ASSERT_TRUE(first.listen([&](const InstanceRequest& r) { received.push_back(r); }));
    auto garbled = std::async(std::launch::async, [&] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return false;
        // Complete but invalid, as the path is relative. The literal adds a NUL of its own, so one
        // byte is taken off its size: 15 bytes are sent.
        const char bytes[] = "open\0relative\0\0";
        const bool written = ::write(fd, bytes, sizeof bytes - 1) == ssize_t(sizeof bytes - 1);
        char answer = 0;
        // This read blocks until the channel answers or hangs up; a hang-up gives 0 bytes, which
        // counts as no answer.
        const bool answered = ::read(fd, &answer, 1) == 1;
        ::close(fd);
        return written && !answered;
    });
    runUntil(
        [&] { return garbled.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    EXPECT_TRUE(garbled.get());
    // A valid request sent afterwards must still get through, and it must be the sole one
    // received.
    EXPECT_TRUE(forwardFromAnotherThread(InstanceRequest{}));
    runUntil([&] { return !received.empty(); });
    EXPECT_EQ(received, std::vector<InstanceRequest>{InstanceRequest{}});
}

}  // namespace
}  // namespace qv::desktop
