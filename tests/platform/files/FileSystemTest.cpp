/*
 * Exercises the file functions on real files in temporary folders: listing, bounded reads, private
 * folders and files, atomic saves, comparison, copying and revisions. Refusals are mostly judged
 * by the code that errorOf() takes from the thrown FileError. Saves that are cut short are tested
 * by forking children that write in an endless loop, killing them with SIGKILL and inspecting what
 * remains on disk. Modes are checked under chosen umasks, because the umask of the process would
 * otherwise decide the result.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/FileError.h"
#include "platform/files/FileSystem.h"
#include "tests/platform/files/TempFolder.h"

namespace qv::files {
namespace {

namespace fs = std::filesystem;
using Code = FileError::Code;
using test::TempFolder;

// The code of the FileError a call throws, or nothing when it returns.
template <class F>
std::optional<Code> errorOf(F&& call) {
    // An exception of another type is not caught here, so it fails the calling test instead of
    // passing for a code.
    try {
        call();
    } catch (const FileError& e) {
        return e.code();
    }
    return std::nullopt;
}

// Goes by the extension alone and looks only at direct entries, so it also catches a temporary
// file whose name isTemporaryName() would not accept.
bool hasTemporaryFiles(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".tmp") return true;
    return false;
}

TEST(Listing, GivesDirectEntriesWithTheirOwnFacts) {
    TempFolder temp;
    temp.write("photo.jpg", "12345");
    temp.write(".hidden.jpg", "x");
    temp.write("inner/deep.jpg", "x");
    fs::create_symlink(temp / "photo.jpg", temp / "link.jpg");

    auto entries = listDirectory(temp.url());
    // Directory order is unspecified, so the entries are sorted before they are checked by index.
    std::ranges::sort(entries, {}, &DirectoryEntry::name);
    // Four entries exist, but the hidden one is left out by default. The file inside "inner" is
    // not counted, since the listing does not descend.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "inner");
    EXPECT_EQ(entries[0].status->type, FileStatus::Type::directory);
    EXPECT_EQ(entries[1].name, "link.jpg");
    // The status describes the link itself, not the regular file it points to.
    EXPECT_EQ(entries[1].status->type, FileStatus::Type::symbolicLink);
    EXPECT_FALSE(entries[1].isRegularFile());
    EXPECT_EQ(entries[2].name, "photo.jpg");
    EXPECT_TRUE(entries[2].isRegularFile());
    EXPECT_EQ(entries[2].status->size, 5);
    EXPECT_EQ(entries[2].url, temp.url("photo.jpg"));

    EXPECT_EQ(listDirectory(temp.url(), {.includeHidden = true}).size(), 4u);
    EXPECT_EQ(errorOf([&] { listDirectory(temp.url("missing")); }), Code::noSuchFile);
    EXPECT_EQ(errorOf([&] { listDirectory(temp.url("photo.jpg")); }), Code::noSuchFile);
}

TEST(ReadRegularFile, ReadsOnlyRegularFilesWithinTheLimit) {
    TempFolder temp;
    // Together, 100 bytes accepted and 101 refused show that the limit is inclusive.
    temp.write("exact", std::string(100, 'a'));
    temp.write("over", std::string(101, 'a'));
    temp.write("empty", "");
    fs::create_symlink(temp / "exact", temp / "link");
    fs::create_directory(temp / "folder");
    ASSERT_EQ(mkfifo((temp / "pipe").c_str(), 0600), 0);

    EXPECT_EQ(readRegularFile(temp / "exact", 100), std::string(100, 'a'));
    EXPECT_EQ(readRegularFile(temp / "empty", 100), "");
    struct Case {
        const char* name;
        Code code;
    };
    const Case refused[] = {
        {"over", Code::tooLarge},      {"link", Code::corruptFile},
        {"folder", Code::corruptFile}, {"pipe", Code::corruptFile},  // without waiting for a writer
        {"missing", Code::noSuchFile},
    };
    for (const Case& c : refused)
        EXPECT_EQ(errorOf([&] { readRegularFile(temp / c.name, 100); }), c.code) << c.name;
    // This device yields zeros without end and has no useful size, so its type must refuse it.
    EXPECT_EQ(errorOf([] { readRegularFile("/dev/zero", 100); }), Code::corruptFile);
}

TEST(ReadRegularFile, RefusesByTheFilesSizeBeforeReading) {
    // A kernel attribute file tells a size of a page and holds a few bytes: only a test of the
    // size before the read refuses it.
    const fs::path attribute = "/sys/devices/system/cpu/online";
    const auto status = linkStatus(attribute);
    if (!status || status->type != FileStatus::Type::regular || status->size <= 100)
        GTEST_SKIP() << "no attribute file larger by its size than by its bytes";
    EXPECT_EQ(errorOf([&] { readRegularFile(attribute, 100); }), Code::tooLarge);
    // With the limit raised to the reported size the read succeeds, although fewer bytes arrive
    // than the size promised.
    EXPECT_FALSE(readRegularFile(attribute, std::size_t(status->size)).empty());
}

TEST(PrivateFolders, AreMadeOwnerOnlyWhateverTheUmask) {
    TempFolder temp;
    {
        // 0277 would leave a folder made with mode 0700 at 0500, unwritable for its owner.
        test::ScopedUmask hostile(0277);
        createPrivateFolders(temp / "a/b/c");
    }
    // Every level is checked, because the folders in between are created by the same call and need
    // the same mode.
    for (const char* folder : {"a", "a/b", "a/b/c"}) EXPECT_EQ(test::modeOf(temp / folder), 0700u);

    fs::create_directory(temp / "open");
    // The mode is set explicitly, since the one given at creation depends on the umask.
    fs::permissions(temp / "open", fs::perms(0755));
    createPrivateFolders(temp / "open/inner");
    EXPECT_EQ(test::modeOf(temp / "open"), 0755u);  // an existing folder stays as it is
    EXPECT_EQ(test::modeOf(temp / "open/inner"), 0700u);

    temp.write("file", "x");
    // A regular file in the way gives the same code whether it stands for a parent or for the
    // folder itself.
    EXPECT_EQ(errorOf([&] { createPrivateFolders(temp / "file/inner"); }), Code::writeFileExists);
    EXPECT_EQ(errorOf([&] { createPrivateFolders(temp / "file"); }), Code::writeFileExists);
}

TEST(PrivateFolders, AnExistingFolderMustBeOursAndIsMadeOwnerOnly) {
    TempFolder temp;
    fs::create_directories(temp / "wide");
    fs::permissions(temp / "wide", fs::perms(0777));
    // An existing parent keeps its mode, but the folder named by the call is narrowed, here from
    // 0777 to 0700.
    createPrivateFolders(temp / "wide");
    EXPECT_EQ(test::modeOf(temp / "wide"), 0700u);

    fs::create_directories(temp / "elsewhere");
    fs::permissions(temp / "elsewhere", fs::perms(0755));
    fs::create_directory_symlink(temp / "elsewhere", temp / "link");
    EXPECT_EQ(errorOf([&] { createPrivateFolders(temp / "link"); }), Code::writeNoPermission);
    // The unchanged mode shows that the refusal came before anything was applied through the link.
    EXPECT_EQ(test::modeOf(temp / "elsewhere"), 0755u);
    fs::create_directory_symlink(temp / "gone", temp / "dangling");
    EXPECT_EQ(errorOf([&] { createPrivateFolders(temp / "dangling"); }), Code::writeNoPermission);

    // Without root the test ends here as skipped, after the checks above have run.
    if (::geteuid() != 0) GTEST_SKIP() << "another user's folder needs root to make";
    fs::create_directories(temp / "theirs");
    ASSERT_EQ(::chown((temp / "theirs").c_str(), 65534, 65534), 0);
    EXPECT_EQ(errorOf([&] { createPrivateFolders(temp / "theirs"); }), Code::writeNoPermission);
}

TEST(PrivateFile, IsOwnerOnlyWhateverTheUmask) {
    TempFolder temp;
    // 0000 would let a mode that is too wide show, and 0277 would take the owner's write
    // permission away. Each mask is tried on a new file and on a replacement.
    for (const mode_t mask : {0000, 0022, 0277}) {
        test::ScopedUmask scoped(mask);
        writePrivateFile(temp / "Shelf.json", "first");
        EXPECT_EQ(test::modeOf(temp / "Shelf.json"), 0600u) << mask;
        writePrivateFile(temp / "Shelf.json", "second");
        EXPECT_EQ(test::modeOf(temp / "Shelf.json"), 0600u) << mask;
        EXPECT_EQ(test::contentsOf(temp / "Shelf.json"), "second");
        // Removed so that the next mask starts with a creation again.
        fs::remove(temp / "Shelf.json");
    }
}

TEST(AtomicWrite, ReplacesTheFileInOneStep) {
    TempFolder temp;
    // Fixes the expected mode: 0666 without the bits of 022 is 0644.
    test::ScopedUmask usual(022);
    writeAtomically(temp / "Shelf.json", "first");
    EXPECT_EQ(test::contentsOf(temp / "Shelf.json"), "first");
    EXPECT_EQ(test::modeOf(temp / "Shelf.json"), 0644u);  // the default for new files
    writeAtomically(temp / "Shelf.json", "second, longer");
    EXPECT_EQ(test::contentsOf(temp / "Shelf.json"), "second, longer");
    EXPECT_FALSE(hasTemporaryFiles(temp.path()));

    // A failure keeps the target and leaves no temporary file.
    fs::create_directories(temp / "taken/child");
    // A file can't be renamed over a folder, so this save has to fail. The child folder shows that
    // the target was not emptied on the way.
    EXPECT_TRUE(errorOf([&] { writeAtomically(temp / "taken", "x"); }));
    EXPECT_TRUE(fs::is_directory(temp / "taken/child"));
    EXPECT_FALSE(hasTemporaryFiles(temp.path()));
    // Missing parent folders are reported, not created.
    EXPECT_EQ(errorOf([&] { writeAtomically(temp / "no/such/folder.json", "x"); }),
              Code::noSuchFile);
}

TEST(AtomicWrite, AWriterKilledMidSaveLeavesTheOldOrTheNewFile) {
    TempFolder temp;
    const fs::path target = temp / "Shelf.json";
    // Both texts have the same length but different letters, so a mixture shows in the content and
    // a cut file in the size. One mebibyte gives the kill time to land inside a save.
    const std::string before(1 << 20, 'o'), after(1 << 20, 'n');
    writeAtomically(target, before);
    for (int round = 0; round < 6; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            // Even turns save the new text and odd turns the old. The signal goes out after save
            // number round + 1, so round 0 reports after one save and round 5 after six, and the
            // loop then carries on until the kill.
            for (int i = 0;; ++i) {
                writeAtomically(target, i % 2 ? before : after);
                if (i == round) (void)!write(ready[1], "x", 1);
            }
        }
        // With the parent's copy of the write end closed, the read below gets end of file if the
        // child dies early, instead of waiting forever.
        close(ready[1]);
        char signal;
        ASSERT_EQ(read(ready[0], &signal, 1), 1);  // the child is saving over and over
        close(ready[0]);
        kill(child, SIGKILL);
        int status = 0;
        // The child must be gone before the target is read, or a save could still be under way.
        waitpid(child, &status, 0);
        // Confirms that the child died by a signal and did not end by itself.
        ASSERT_TRUE(WIFSIGNALED(status));
        const std::string now = test::contentsOf(target);
        EXPECT_TRUE(now == before || now == after) << "round " << round << ": " << now.size();
    }
}

// Kills a child that saves into `folder` over and over, at a random moment, `kills` times.
void killSaversRepeatedly(const fs::path& folder, int kills) {
    const std::string bytes(64 * 1024, 's');
    std::mt19937 random(std::random_device{}());
    // The delay is in microseconds, so kills fall up to 4 ms after the fork, from before the first
    // save to well into later ones.
    std::uniform_int_distribution<int> delay(0, 4000);
    for (int round = 0; round < kills; ++round) {
        const pid_t child = fork();
        // A failed ASSERT returns from this helper only, and the calling test goes on.
        ASSERT_GE(child, 0);
        if (child == 0)
            for (;;) writePrivateFile(folder / "Shelf.json", bytes);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        kill(child, SIGKILL);
        int status = 0;
        // Reaping each child before the next fork keeps two savers from working in the folder at
        // once.
        waitpid(child, &status, 0);
    }
}

// Uses the file layer's own rule for names, so the result holds just what a cleanup would
// recognise by name.
std::vector<std::string> temporaryFiles(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (isTemporaryName(entry.path().filename().string()))
            names.push_back(entry.path().filename().string());
    return names;
}

TEST(AtomicWrite, TheNextWriteClearsWhatKilledWritersLeft) {
    TempFolder temp;
    const fs::path folder = temp / "Quorvel";
    fs::create_directory(folder);
    killSaversRepeatedly(folder, 200);
    // The count depends on timing, so it is printed and not checked.
    std::cout << temporaryFiles(folder).size() << " temporary files left by 200 kills\n";
    // A save of a different file must clear the leftovers of Shelf.json too, so the cleanup covers
    // the folder and not just one target.
    writePrivateFile(folder / "Drafts.json", "drafts");
    EXPECT_EQ(temporaryFiles(folder), std::vector<std::string>{});
    // The saved file is whole after all the kills, at 65536 bytes.
    EXPECT_EQ(test::contentsOf(folder / "Shelf.json").size(), 64u * 1024);
}

TEST(AtomicWrite, StaleTemporariesAreOnlyThoseNoWriterHolds) {
    TempFolder temp;
    struct Case {
        const char* name;
        bool removed;
    };
    // A removable name is a dot, the target's name, a dot, twelve lowercase hexadecimal digits and
    // ".tmp". The rows that stay each break one part: uppercase digits, eleven digits, no leading
    // dot, an empty target name or no digits at all.
    const Case cases[] = {
        {".Shelf.json.0123456789ab.tmp", true},
        {".Postcard.quorvel.ffffffffffff.tmp", true},
        {".Shelf.json.0123456789AB.tmp", false},  // not a name we give
        {".Shelf.json.0123456789a.tmp", false},
        {"Shelf.json.0123456789ab.tmp", false},
        {"..0123456789ab.tmp", false},
        {".Shelf.json.tmp", false},
        {"notes.tmp", false},
    };
    for (const Case& c : cases) temp.write(c.name, "x");
    // A writer at work holds its file locked.
    const fs::path held = temp.write(".Drafts.json.00000000abcd.tmp", "x");
    const int fd = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // flock() belongs to the open file description, so a second open of this file conflicts with
    // the lock even within one process.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    // The folder and the link carry fitting names but are not regular files, so they must stay.
    fs::create_directory(temp / ".Folder.json.0123456789ab.tmp");
    fs::create_symlink(temp / "notes.tmp", temp / ".Link.json.0123456789ab.tmp");

    removeStaleTemporaries(temp.path());
    for (const Case& c : cases) EXPECT_EQ(!fs::exists(temp / c.name), c.removed) << c.name;
    EXPECT_TRUE(fs::exists(held));
    EXPECT_TRUE(fs::is_directory(temp / ".Folder.json.0123456789ab.tmp"));
    EXPECT_TRUE(fs::is_symlink(temp / ".Link.json.0123456789ab.tmp"));
    ::close(fd);
    // Closing the descriptor released the lock, so the same file now counts as stale. This shows
    // that the lock, not the name, had kept it.
    removeStaleTemporaries(temp.path());
    EXPECT_FALSE(fs::exists(held));
}

TEST(ContentsEqual, ComparesBytes) {
    TempFolder temp;
    temp.write("a", "same bytes");
    temp.write("b", "same bytes");
    // Same length, with only the last byte different, so neither the size nor the beginning can
    // settle it. The next file has the first one as its prefix.
    temp.write("c", "same bytez");
    temp.write("d", "same bytes and more");
    fs::create_directory(temp / "folder");
    EXPECT_TRUE(contentsEqual(temp / "a", temp / "b"));
    EXPECT_TRUE(contentsEqual(temp / "a", temp / "a"));
    EXPECT_FALSE(contentsEqual(temp / "a", temp / "c"));
    EXPECT_FALSE(contentsEqual(temp / "a", temp / "d"));
    EXPECT_FALSE(contentsEqual(temp / "a", temp / "missing"));
    // Folders do not compare as equal even to themselves.
    EXPECT_FALSE(contentsEqual(temp / "folder", temp / "folder"));
}

TEST(CopyToNewFile, CopiesEveryByteButNeverOverAFile) {
    TempFolder temp;
    const std::string large(200'000, 'q');  // more than one read
    // The different ending shows that the last, partly filled read is copied too.
    temp.write("large", large + "end");
    copyToNewFile(temp / "large", temp / "copy");
    EXPECT_TRUE(contentsEqual(temp / "large", temp / "copy"));

    temp.write("kept", "kept bytes");
    EXPECT_TRUE(errorOf([&] { copyToNewFile(temp / "large", temp / "kept"); }));
    EXPECT_EQ(readRegularFile(temp / "kept", 100), "kept bytes");
    EXPECT_TRUE(errorOf([&] { copyToNewFile(temp / "missing", temp / "other"); }));
    // A missing source must not leave an empty target behind.
    EXPECT_FALSE(fs::exists(temp / "other"));
}

TEST(Revision, NamesAReadableRegularFileBySizeAndTimes) {
    TempFolder temp;
    temp.write("photo.jpg", "12345");
    fs::create_symlink(temp / "photo.jpg", temp / "link.jpg");
    const auto first = revision(temp / "photo.jpg");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size, 5);
    struct stat st;
    ASSERT_EQ(stat((temp / "photo.jpg").c_str(), &st), 0);
    EXPECT_EQ(first->modified.seconds, st.st_mtim.tv_sec);
    EXPECT_EQ(first->modified.nanoseconds, st.st_mtim.tv_nsec);
    EXPECT_EQ(first->modified.unixSeconds(), double(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec / 1e9);

    // A link gives no revision, although the file it points to has one.
    EXPECT_FALSE(revision(temp / "link.jpg"));
    EXPECT_FALSE(revision(temp.path()));
    EXPECT_FALSE(revision(temp / "missing"));
    // The size changes from 5 to 6, so the revisions differ even if both writes fall within one
    // tick of the file system's clock.
    temp.write("photo.jpg", "123456");
    EXPECT_NE(revision(temp / "photo.jpg"), first);
}

}  // namespace
}  // namespace qv::files
