/*
 * Checks the desktop integration by running real tools as child processes and judging what they
 * print, how they exit and what they deliver. The packaging files are read from the resources
 * folder, and run() collects a tool's output and status for the first two tests. The last test
 * hosts the receiving channel in this process and pumps Qt events while a child forwards a file to
 * it. XDG variables are set before a child starts, since it gets its environment at launch.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <filesystem>

#include "platform/desktop/InstanceChannel.h"
#include "tests/platform/desktop/ChildProcess.h"
#include "tests/platform/files/TempFolder.h"

namespace qv::desktop {
namespace {

const std::filesystem::path resources = QUORVEL_LINUX_RESOURCES;

// A tool's whole output and exit status.
std::pair<std::string, int> run(const std::vector<std::string>& argv) {
    test::Child child(argv, true, true);
    std::string output;
    while (const auto line = child.readLine()) output += *line + "\n";
    // The output is drained before the wait: a child blocked on a full pipe would never exit.
    return {output, child.wait()};
}

TEST(Packaging, TheDesktopEntryValidates) {
    const auto entry = resources / "org.quorvel.Quorvel.desktop";
    EXPECT_EQ(run({"desktop-file-validate", entry.string()}), (std::pair<std::string, int>{"", 0}));
    const std::string text = test::contentsOf(entry);
    // The newlines on both sides pin the whole line, so an extra argument or a second MIME type
    // would fail.
    EXPECT_NE(text.find("\nExec=quorvel %F\n"), std::string::npos);
    EXPECT_NE(text.find("\nMimeType=application/x-quorvel-postcard;\n"), std::string::npos);
}

// Installed into a data folder of its own, the type names a gift file in a process that starts
// afterwards, by its extension, and takes nothing else from JSON.
TEST(Packaging, TheMimeTypeNamesAGiftFile) {
    const test::TempFolder data;
    std::filesystem::create_directories(data / "mime" / "packages");
    std::filesystem::copy_file(resources / "org.quorvel.Quorvel.xml",
                               data / "mime" / "packages" / "org.quorvel.Quorvel.xml");
    ASSERT_EQ(run({"update-mime-database", (data / "mime").string()}).second, 0);
    const auto gift = data.write("Gift.quorvel", R"({"from":"Tavin","to":"Elsin"})");
    const auto json = data.write("notes.json", R"({"from":"Tavin"})");

    ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
    EXPECT_EQ(run({QUORVEL_DESKTOP_TOOL, "mime", gift.string()}),
              (std::pair<std::string, int>{"application/x-quorvel-postcard\n", 0}));
    EXPECT_EQ(run({QUORVEL_DESKTOP_TOOL, "mime", json.string()}).first, "application/json\n");
    ::unsetenv("XDG_DATA_HOME");
}

TEST(Packaging, ASecondStartForwardsItsFileToTheFirstAndExits) {
    // QCoreApplication keeps references to argc and argv, so both must outlive it.
    static int argc = 1;
    static char name[] = "desktop_packaging_tests";
    static char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const test::TempFolder runtime;
    ::chmod(runtime.path().c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    const auto gift = runtime.write("Gift.quorvel", "{}");

    InstanceChannel first;
    std::vector<InstanceRequest> received;
    // Listening has to begin before the child starts, or there would be no first instance to
    // forward to.
    ASSERT_TRUE(first.listen([&](const InstanceRequest& r) { received.push_back(r); }));
    test::Child second({QUORVEL_DESKTOP_TOOL, "instance", "--open", gift.string()}, false);
    std::optional<int> status;
    // Exit and delivery can come in either order, so both are polled. A blocking wait would stop
    // the events that deliver the request.
    test::eventually([&] {
        QCoreApplication::processEvents();
        int raw = 0;
        if (::waitpid(second.pid(), &raw, WNOHANG) == second.pid())
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return status && !received.empty();
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(received,
              (std::vector<InstanceRequest>{{InstanceRequest::Kind::open, {gift.string()}}}));
    ::unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
}  // namespace qv::desktop
