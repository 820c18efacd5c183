/*
 * Checks the desktop entry that starts the application at login: how it is written, found, hidden
 * and removed. Each fixture test gets its own temporary folder, with one part standing for the
 * user's configuration and two for system folders, so no real login settings are touched. The
 * status is read back from the entries on disk, where the user's entry takes precedence over a
 * system one. The last tests make the user's folder unusable and expect a file error instead of a
 * silent failure.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/desktop/LoginItem.h"
#include "platform/files/FileError.h"
#include "tests/platform/files/TempFolder.h"

namespace qv::desktop {
namespace {

using Status = LoginItem::Status;

TEST(LoginItemExec, QuotesByTheDesktopEntryRules) {
    struct Case {
        std::string_view path;
        std::string_view exec;
    };
    // Two layers of escaping add up. Inside quotes a dollar sign, backtick, double quote or
    // backslash gets a backslash, and the entry's string rules then double that backslash: a$b
    // becomes a\$b and then a\\$b. A percent sign is doubled but needs no quotes, and a line break
    // becomes a backslash and an n.
    for (const auto& [path, exec] : {
             Case{"/usr/bin/quorvel", "/usr/bin/quorvel"},
             Case{"/opt/My Apps/quorvel", R"("/opt/My Apps/quorvel")"},
             Case{"/opt/a$b/quorvel", R"("/opt/a\\$b/quorvel")"},
             Case{"/opt/say \"hi\"/q", R"("/opt/say \\"hi\\"/q")"},
             Case{"/opt/back\\slash", R"("/opt/back\\\\slash")"},
             Case{"/opt/`tick`", R"("/opt/\\`tick\\`")"},
             Case{"/opt/100%/q", "/opt/100%%/q"},
             Case{"/opt/line\nbreak", R"("/opt/line\nbreak")"},
         })
        EXPECT_EQ(LoginItem::execArgument(path), exec) << path;
}

class LoginItemTest : public ::testing::Test {
protected:
    // The default path holds a space and a dollar sign, so registering also exercises the quoting.
    // Passing no value stands for an executable that is not known.
    LoginItem item(std::optional<std::filesystem::path> exe = "/opt/My Apps/quorvel $1") const {
        return LoginItem({temp / "config", {temp / "system", temp / "vendor"}, exe});
    }
    // Spelled out here rather than asked of the item, so that a wrong location in the item shows
    // up.
    std::filesystem::path userEntry() const {
        return temp / "config" / "autostart" / "org.quorvel.Quorvel.desktop";
    }

    test::TempFolder temp;
};

TEST_F(LoginItemTest, RegistersAndUnregistersTheUsersEntry) {
    const LoginItem login = item();
    EXPECT_EQ(login.status(), Status::notRegistered);
    login.registerItem();
    EXPECT_EQ(login.status(), Status::enabled);
    EXPECT_EQ(login.userEntry(), userEntry());
    const std::string text = test::contentsOf(userEntry());
    // Once the C++ escapes are read, the line looked for is Exec="/opt/My Apps/quorvel \\$1", with
    // two backslashes in the file. The line breaks around it make sure it is a whole line.
    EXPECT_NE(text.find("\nExec=\"/opt/My Apps/quorvel \\\\$1\"\n"), std::string::npos) << text;
    // Searching backwards from position 0 can match only at the very start, so the group header
    // has to come first.
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
    login.unregisterItem();
    EXPECT_FALSE(std::filesystem::exists(userEntry()));
    EXPECT_EQ(login.status(), Status::notRegistered);
    login.unregisterItem();  // nothing left to remove is no failure
}

TEST_F(LoginItemTest, ReadsTheEntryThatApplies) {
    struct Case {
        const char* user;    // the user's entry, or none
        const char* system;  // the first system folder's, or none
        Status status;
    };
    // Hidden and the GNOME key both switch an entry off, with or without spaces around the equals
    // sign, but only inside the Desktop Entry group. In the last case the user's hidden entry wins
    // over an active system one.
    for (const auto& [user, system, status] : {
             Case{"[Desktop Entry]\nExec=q\n", nullptr, Status::enabled},
             Case{"[Desktop Entry]\nHidden=true\n", nullptr, Status::notRegistered},
             Case{"[Desktop Entry]\nHidden = true\n", nullptr, Status::notRegistered},
             Case{"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", nullptr,
                  Status::notRegistered},
             Case{"[Other]\nHidden=true\n[Desktop Entry]\nExec=q\n", nullptr, Status::enabled},
             Case{nullptr, "[Desktop Entry]\nExec=q\n", Status::enabled},
             Case{nullptr, "[Desktop Entry]\nHidden=true\n", Status::notRegistered},
             Case{"[Desktop Entry]\nHidden=true\n", "[Desktop Entry]\nExec=q\n",
                  Status::notRegistered},
         }) {
        // Each case starts without entries; one left by the case before could otherwise decide the
        // status.
        std::filesystem::remove_all(temp / "config");
        std::filesystem::remove_all(temp / "system");
        if (user) temp.write("config/autostart/org.quorvel.Quorvel.desktop", user);
        if (system) temp.write("system/autostart/org.quorvel.Quorvel.desktop", system);
        EXPECT_EQ(item().status(), status) << (user ? user : "") << " / " << (system ? system : "");
    }
}

// A system entry can't be deleted by the user: turning the item off hides it, turning it on
// again writes an entry over it.
TEST_F(LoginItemTest, HidesASystemEntry) {
    // The entry lies in the second system folder, so the search has to go past the first, which
    // has none.
    temp.write("vendor/autostart/org.quorvel.Quorvel.desktop", "[Desktop Entry]\nExec=quorvel\n");
    const LoginItem login = item();
    EXPECT_EQ(login.status(), Status::enabled);
    login.unregisterItem();
    EXPECT_EQ(login.status(), Status::notRegistered);
    EXPECT_NE(test::contentsOf(userEntry()).find("\nHidden=true\n"), std::string::npos);
    // Hiding works through the user's own entry; the system's file must remain in place.
    EXPECT_TRUE(std::filesystem::exists(temp / "vendor/autostart/org.quorvel.Quorvel.desktop"));
    login.registerItem();
    EXPECT_EQ(login.status(), Status::enabled);
}

TEST_F(LoginItemTest, WithoutAnExecutableItIsNotFound) {
    const LoginItem login = item(std::nullopt);
    EXPECT_EQ(login.status(), Status::notFound);
    // The failure must come before anything is written, as the next check finds no entry.
    EXPECT_THROW(login.registerItem(), files::FileError);
    EXPECT_FALSE(std::filesystem::exists(userEntry()));
}

// A folder that refuses writes, for root too (an immutable folder), undone at the end.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const std::filesystem::path& folder) : folder_(folder) {
        std::filesystem::create_directories(folder);
        // Permission bits are enough for an ordinary user: 0500 still allows listing and reading
        // but no new or removed files. Root is not bound by them, hence the immutable flag below.
        if (::geteuid() != 0) {
            ok_ = ::chmod(folder.c_str(), 0500) == 0;
            return;
        }
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        // The present flags are read first and one bit is added, so the others are kept. A step
        // that fails stops the chain and leaves ok_ false, for instance on a file system without
        // such flags.
        ok_ = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
              (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
        if (fd >= 0) ::close(fd);
    }
    // Undoes both ways of locking without asking which was used. It has to happen before the
    // temporary folder is deleted, since a locked folder would not let its contents go.
    ~ReadOnlyFolder() {
        ::chmod(folder_.c_str(), 0700);
        const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        if (fd >= 0) ::close(fd);
    }
    bool ok() const { return ok_; }

private:
    std::filesystem::path folder_;
    // False until the folder has really been locked; a test should look at it before relying on a
    // write to fail.
    bool ok_ = false;
};

TEST_F(LoginItemTest, AReadOnlyFolderFailsWithAFileError) {
    const LoginItem login = item();
    {
        // The block ends the lock, so that registering can succeed right after it.
        const ReadOnlyFolder locked(temp / "config" / "autostart");
        if (!locked.ok()) GTEST_SKIP() << "no way to make a folder read-only here";
        // Caught by hand because the error's code matters here, not just its type.
        try {
            login.registerItem();
            ADD_FAILURE() << "registered in a read-only folder";
        } catch (const files::FileError& error) {
            EXPECT_EQ(error.code(), files::FileError::Code::writeNoPermission);
        }
        EXPECT_EQ(login.status(), Status::notRegistered);
    }
    login.registerItem();
    {
        // The entry now exists but cannot be deleted. It can still be read, so the status has to
        // stay enabled after the failed attempt.
        const ReadOnlyFolder locked(temp / "config" / "autostart");
        EXPECT_THROW(login.unregisterItem(), files::FileError);
        EXPECT_EQ(login.status(), Status::enabled);
    }
}

TEST_F(LoginItemTest, AFileInPlaceOfTheFolderFailsWithAFileError) {
    // A plain file takes the folder's name, so the folder can be neither used nor created.
    temp.write("config/autostart", "not a folder");
    EXPECT_THROW(item().registerItem(), files::FileError);
}

}  // namespace
}  // namespace qv::desktop
