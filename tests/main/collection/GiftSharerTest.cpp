/*
 * Checks the life of a shared gift from the first file to the last cleanup. share writes the
 * postcard into a new folder below the transfers root and hands the file to the chooser; the
 * answer ends the share, finishAll clears up at quit, and recoverShares removes folders whose
 * process is gone. A fake chooser holds the callback so that a test decides when and how the user
 * answers. The set of open transfers is static and outlives a test, so the fixture empties it
 * after each one.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QWidget>

#include "main/collection/GiftSharer.h"
#include "platform/crypto/Uuid.h"
#include "platform/files/FileError.h"
#include "tests/main/collection/CollectionTestSupport.h"
#include "tests/platform/files/TempFolder.h"

namespace qv {
namespace {

using desktop::ShareOutcome;

// Holds what it was offered; the test answers for the user.
struct FakeChooser : desktop::ShareChooser {
    int opened = 0;
    std::filesystem::path file;
    // Stays uncalled until a test invokes it. A test that never does so keeps its share open,
    // which is how double sharing and quitting are set up.
    std::function<void(ShareOutcome)> answer;

    void choose(QWidget&, const std::filesystem::path& offered,
                std::function<void(ShareOutcome)> done) override {
        ++opened;
        file = offered;
        // The callback is stored, not run, so choose returns while the share is still in progress.
        answer = std::move(done);
    }
};

QApplication& widgets() {
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so these are
    // static and not locals of the first call.
    static int argc = 1;
    static char name[] = "collection_tests";
    static char* argv[] = {name, nullptr};
    // Qt picks its platform plugin while the application is constructed, so the variable has to be
    // set first. A value already in the environment wins, which lets someone run the tests on a
    // real display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

std::vector<std::string> entries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    // With an error code a missing folder yields an empty list instead of an exception. Checks
    // that a root is empty therefore also pass when the root was not created.
    std::error_code error;
    for (const auto& e : std::filesystem::directory_iterator(folder, error))
        names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted to make comparisons
    // repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

class GiftSharerTest : public ::testing::Test {
protected:
    // Runs while the fixture's members still exist. Shares left open are ended here, before the
    // anchor widget and the temporary folder they use are destroyed, and before the next test
    // counts transfers.
    void TearDown() override { GiftSharer::finishAll(); }

    // Each sharer made in one test uses the same chooser, alert list and root, so `opened` and
    // `alerts` add up over all of them.
    std::shared_ptr<GiftSharer> sharer() {
        auto s = GiftSharer::make(
            {.chooser = chooser,
             .alert = [this](QWidget&, const std::string& m) { alerts.push_back(m); },
             .root = root});
        s->anchor = &anchor;
        return s;
    }

    QApplication& app = widgets();  // before the anchor view
    test::TempFolder temp;
    // Only the path is made here; the folder itself is left to share or to the test. It is built
    // from temp, so it must stay declared after it.
    std::filesystem::path root = temp / "org.quorvel.Quorvel.transfers";
    std::shared_ptr<FakeChooser> chooser = std::make_shared<FakeChooser>();
    std::vector<std::string> alerts;
    QWidget anchor;
};

TEST_F(GiftSharerTest, WritesTheGiftIntoAPrivateFolderOfItsOwn) {
    auto s = sharer();
    s->share(test::postcard());
    ASSERT_EQ(chooser->opened, 1);
    ASSERT_TRUE(s->folder());
    const std::string name = s->folder()->filename().string();
    const std::string prefix = std::to_string(::getpid()) + "_";
    ASSERT_TRUE(name.starts_with(prefix));
    // The folder name is the process id, an underscore and a UUID: for process 4321 the prefix is
    // "4321_" and the UUID starts at character 5. Parsing and printing it again must give the same
    // text, so the name uses the canonical spelling. Recovery later reads the process id out of
    // this name.
    EXPECT_EQ(crypto::Uuid::parse(name.substr(prefix.size()))->text(), name.substr(prefix.size()));
    EXPECT_EQ(chooser->file, *s->folder() / "Postcard.quorvel");
    EXPECT_EQ(test::contentsOf(chooser->file), test::postcard().encoded());
    EXPECT_EQ(test::modeOf(root), 0700u);
    EXPECT_EQ(test::modeOf(*s->folder()), 0700u);
    EXPECT_EQ(GiftSharer::transfers().count(s.get()), 1u);
}

TEST_F(GiftSharerTest, SharingTwiceWhileTheChooserIsOpenMakesOneFolder) {
    auto s = sharer();
    s->share(test::postcard());
    s->share(test::postcard());
    EXPECT_EQ(chooser->opened, 1);
    EXPECT_EQ(entries(root).size(), 1u);
}

// One answer of the chooser. keptUntilQuit tells whether the folder must still exist right after
// the answer; finishAll has to remove it in any case.
struct OutcomeCase {
    const char* name;
    ShareOutcome outcome;
    bool keptUntilQuit;
};

// PrintToStringParamName turns this output into the end of the test name, so each name must be
// unique and hold only letters, digits and underscores.
void PrintTo(const OutcomeCase& c, std::ostream* os) {
    *os << c.name;
}

class ShareOutcomeTest : public GiftSharerTest,
                         public ::testing::WithParamInterface<OutcomeCase> {};

// Whatever the answer, the sharer is free again at once; only a started program keeps the file.
TEST_P(ShareOutcomeTest, EndsTheShare) {
    auto s = sharer();
    s->share(test::postcard());
    // The path is copied before the answer, because the sharer forgets its folder as soon as the
    // share ends.
    const auto folder = *s->folder();
    chooser->answer(GetParam().outcome);
    EXPECT_FALSE(s->folder());
    EXPECT_TRUE(GiftSharer::transfers().empty());
    EXPECT_EQ(std::filesystem::exists(folder), GetParam().keptUntilQuit);
    // This opens a second share that is left unanswered. In the launched case finishAll then has
    // two folders to delete: this open one and the kept one, which transfers() no longer showed.
    s->share(test::postcard());
    EXPECT_EQ(chooser->opened, 2);
    GiftSharer::finishAll();
    EXPECT_TRUE(entries(root).empty());
}

INSTANTIATE_TEST_SUITE_P(Chooser, ShareOutcomeTest,
                         ::testing::Values(OutcomeCase{"dismissed", ShareOutcome::dismissed, false},
                                           OutcomeCase{"failed", ShareOutcome::failed, false},
                                           OutcomeCase{"launched", ShareOutcome::launched, true}),
                         ::testing::PrintToStringParamName());

TEST_F(GiftSharerTest, AGiftThatCantBeWrittenShowsAnAlertAndLeavesNoFolder) {
    Postcard invalid = test::postcard();
    // An empty recipient fails the write test of the postcard, so the error arises in encoding it
    // and not in the file system.
    invalid.to = "";
    auto s = sharer();
    s->share(invalid);
    EXPECT_EQ(chooser->opened, 0);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0],
              files::FileError(files::FileError::Code::corruptFile).localizedDescription());
    EXPECT_TRUE(entries(root).empty());
    EXPECT_FALSE(s->folder());
    EXPECT_TRUE(GiftSharer::transfers().empty());
}

TEST_F(GiftSharerTest, WithoutAnAnchorNothingHappens) {
    auto s = sharer();
    s->anchor = nullptr;
    s->share(test::postcard());
    EXPECT_EQ(chooser->opened, 0);
    // Not even the root appears, so the anchor is checked before any file work starts.
    EXPECT_FALSE(std::filesystem::exists(root));
}

TEST_F(GiftSharerTest, QuittingDeletesTheFoldersOfEveryOpenShare) {
    auto first = sharer();
    auto second = sharer();
    first->share(test::postcard());
    second->share(test::postcard());
    EXPECT_EQ(entries(root).size(), 2u);
    // The gift viewers are gone; the transfers hold the sharers until quit.
    first.reset();
    second.reset();
    EXPECT_EQ(GiftSharer::transfers().size(), 2u);
    GiftSharer::finishAll();
    EXPECT_TRUE(entries(root).empty());
    EXPECT_TRUE(GiftSharer::transfers().empty());
}

// The transfers root must be a private folder of ours: a link or another user's folder is refused,
// and recovery then touches nothing inside it.
TEST_F(GiftSharerTest, RefusesARootThatIsNotOurOwnPrivateFolder) {
    const auto elsewhere = temp / "elsewhere";
    std::filesystem::create_directory(elsewhere);
    std::filesystem::create_directory_symlink(elsewhere, root);
    // In a proper root this folder would be deleted: the name is well formed, the content is the
    // gift file, and the callback below reports each process as gone. Its survival therefore shows
    // that the root itself was refused.
    const std::string abandoned = "123_" + crypto::Uuid::random().text();
    temp.write("elsewhere/" + abandoned + "/Postcard.quorvel", "{}");

    auto s = sharer();
    s->share(test::postcard());
    EXPECT_EQ(chooser->opened, 0);
    EXPECT_EQ(alerts.size(), 1u);
    GiftSharer::recoverShares(root, [](std::int32_t) { return false; });
    EXPECT_EQ(entries(elsewhere), std::vector<std::string>{abandoned});

    // The link checks above have already run by now. Only the part with a foreign owner needs root
    // rights, and the test reports itself as skipped without them.
    if (::geteuid() != 0) GTEST_SKIP() << "another user's folder needs root to make";
    // remove deletes the link and leaves its target alone, which frees the path for a real folder.
    std::filesystem::remove(root);
    std::filesystem::create_directory(root);
    ASSERT_EQ(::chown(root.c_str(), 65534, 65534), 0);
    // Mode 0700 is what a good root has, so the owner is the one thing left that can cause the
    // refusal.
    std::filesystem::permissions(root, std::filesystem::perms::owner_all);
    temp.write("org.quorvel.Quorvel.transfers/" + abandoned + "/Postcard.quorvel", "{}");
    s->share(test::postcard());
    EXPECT_EQ(chooser->opened, 0);
    // It is the same sharer as before, so its second alert also shows that a refused share does
    // not block the next attempt.
    EXPECT_EQ(alerts.size(), 2u);
    GiftSharer::recoverShares(root, [](std::int32_t) { return false; });
    EXPECT_EQ(entries(root), std::vector<std::string>{abandoned});
}

TEST_F(GiftSharerTest, ARootOfOursWithAWiderModeIsMadePrivate) {
    // The mode a new folder gets depends on the umask, so chmod sets 0755 explicitly. Unlike a
    // foreign owner, a mode that is too wide on our own folder is repaired and the share goes on.
    std::filesystem::create_directory(root);
    ::chmod(root.c_str(), 0755);
    auto s = sharer();
    s->share(test::postcard());
    EXPECT_EQ(chooser->opened, 1);
    EXPECT_EQ(test::modeOf(root), 0700u);
}

// One folder placed below the root before recovery runs. `deleted` is the expected result.
struct RecoveryCase {
    const char* name;
    std::string folder;                 // "%" stands for a valid UUID
    std::vector<std::string> contents;  // files inside
    bool deleted;
};

void PrintTo(const RecoveryCase& c, std::ostream* os) {
    *os << c.name;
}

class RecoveryTest : public GiftSharerTest, public ::testing::WithParamInterface<RecoveryCase> {};

// Process 123 is gone, 456 still runs.
TEST_P(RecoveryTest, DeletesOnlyAbandonedTransferFolders) {
    const RecoveryCase& c = GetParam();
    std::string name = c.folder;
    // Just the placeholder character is replaced. A name without it is used as written, as the
    // lower-case UUID and the invalid one need.
    if (const auto at = name.find('%'); at != std::string::npos)
        name.replace(at, 1, crypto::Uuid::random().text());
    std::filesystem::create_directories(root / name);
    ::chmod(root.c_str(), 0700);
    for (const auto& file : c.contents) temp.write((root / name / file).string(), "{}");
    GiftSharer::recoverShares(root, [](std::int32_t pid) { return pid == 456; });
    EXPECT_EQ(std::filesystem::exists(root / name), !c.deleted);
}

// A folder goes only if its name and its contents both fit. The name may start with extra
// underscores, but exactly one stands between number and UUID. The contents must be the gift file,
// its temporary file, or both; one foreign file or an empty folder keeps it. 4294967419 is 2^32 +
// 123, so a reader that cut the number to 32 bits would take it for the dead process 123 and
// delete the folder.
INSTANTIATE_TEST_SUITE_P(
    Launch, RecoveryTest,
    ::testing::Values(
        RecoveryCase{"abandoned", "123_%", {"Postcard.quorvel"}, true},
        RecoveryCase{"leadingSeparators", "__123_%", {"Postcard.quorvel"}, true},
        RecoveryCase{"lowerCaseUuid",
                     "123_2f1e1c9a-7d1b-4c57-9f55-5d2c0a3e6b10",
                     {"Postcard.quorvel"},
                     true},
        RecoveryCase{"processStillRuns", "456_%", {"Postcard.quorvel"}, false},
        RecoveryCase{"secondFile", "123_%", {"Postcard.quorvel", "notes.txt"}, false},
        RecoveryCase{"hiddenSecondFile", "123_%", {"Postcard.quorvel", ".hidden"}, false},
        RecoveryCase{"otherFile", "123_%", {"Gift.quorvel"}, false},
        RecoveryCase{"empty", "123_%", {}, false},
        // A writer killed mid-save leaves its temporary file beside or instead of
        // the gift file.
        RecoveryCase{"interruptedWrite", "123_%", {".Postcard.quorvel.0123456789ab.tmp"}, true},
        RecoveryCase{"giftAndInterruptedWrite",
                     "123_%",
                     {"Postcard.quorvel", ".Postcard.quorvel.ba9876543210.tmp"},
                     true},
        RecoveryCase{"temporaryOfAnotherFile", "123_%", {".notes.txt.0123456789ab.tmp"}, false},
        RecoveryCase{"almostATemporary", "123_%", {".Postcard.quorvel.tmp"}, false},
        RecoveryCase{"notANumber", "abc_%", {"Postcard.quorvel"}, false},
        RecoveryCase{"beyond32Bits", "4294967419_%", {"Postcard.quorvel"}, false},
        RecoveryCase{"noSeparator", "123%", {"Postcard.quorvel"}, false},
        RecoveryCase{"doubleSeparator", "123__%", {"Postcard.quorvel"}, false},
        RecoveryCase{"notAUuid", "123_not-a-uuid", {"Postcard.quorvel"}, false}),
    ::testing::PrintToStringParamName());

TEST_F(GiftSharerTest, RecoveryLeavesLinksAndFilesNamedLikeTransfers) {
    std::filesystem::create_directories(root);
    ::chmod(root.c_str(), 0700);
    const auto target = temp / "target";
    temp.write("target/Postcard.quorvel", "{}");
    // Both names are well formed and both processes count as gone, so the kind of entry is all
    // that protects them. The link's target even holds a gift file, so following the link would
    // find a folder that looks abandoned.
    const std::string link = "123_" + crypto::Uuid::random().text();
    const std::string file = "124_" + crypto::Uuid::random().text();
    std::filesystem::create_directory_symlink(target, root / link);
    temp.write((root / file).string(), "{}");
    GiftSharer::recoverShares(root, [](std::int32_t) { return false; });
    // is_symlink looks at the link itself, while the next check looks at the file behind it. Both
    // are needed, since recovery could remove the one and leave the other.
    EXPECT_TRUE(std::filesystem::is_symlink(root / link));
    EXPECT_TRUE(std::filesystem::exists(target / "Postcard.quorvel"));
    EXPECT_TRUE(std::filesystem::exists(root / file));
}

}  // namespace
}  // namespace qv
