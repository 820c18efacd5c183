/*
 * Tests the store that keeps keepsake records, postcards and drafts on disk. The fixture's tests
 * work in a temporary folder whose Quorvel subfolder is the store's root: records lie in Collected
 * under a digest of the photo's path, size and modification time, gifts in Postcards under a
 * digest of their own text, and drafts in one file. Tests write through the store and look at
 * names, bytes and modes, or put files there by hand and see what the store makes of them. A photo
 * must not change after its record is written, or the record is looked up under another name.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "main/collection/CollectionStore.h"
#include "platform/crypto/Crypto.h"
#include "platform/files/FileError.h"
#include "tests/main/collection/CollectionTestSupport.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using files::FileURL;
using Code = files::FileError::Code;

// Sets the access and modification times alike, following links. Call it after the last write,
// which would move the time again. The ASSERT ends only this helper; the test goes on with the
// failure noted.
void setModified(const fs::path& path, std::int64_t seconds, std::int64_t nanoseconds) {
    const timespec times[2] = {{seconds, long(nanoseconds)}, {seconds, long(nanoseconds)}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class Collection : public ::testing::Test {
protected:
    test::TempFolder temp;
    CollectionStore store{temp.url("Quorvel")};

    // Photos lie beside the store's folder, not in it. The bytes are no real image; for the
    // record's name only their number counts.
    FileURL photo(const char* name, std::string_view bytes = "photo") {
        return FileURL::fromPath(temp.write(name, bytes).native());
    }
    // Writes a record file by hand.
    void record(const FileURL& url, std::string_view text) {
        // The file's name comes from the photo as it is now, so the photo must be written first.
        CollectionStore::write(text, store.recordURL(url));
    }
};

TEST_F(Collection, NamesRecordsByPathSizeAndModificationTime) {
    const FileURL a = photo("a.jpg", std::string(512, 'x'));
    struct Case {
        std::int64_t seconds, nanoseconds;
        const char* time;
    };
    // Seconds are spelled as a short decimal: one and a half gives 1.5, whole seconds keep their
    // .0, and 50,000 nanoseconds turn to the exponent form 5e-05. The names of records already on
    // disk depend on this spelling, so changing it would lose them.
    const Case cases[] = {
        {1, 500'000'000, "1.5"}, {60, 0, "60.0"},      {1'700'000'000, 0, "1700000000.0"},
        {0, 0, "0.0"},           {0, 50'000, "5e-05"},
    };
    for (const Case& c : cases) {
        setModified(a.path(), c.seconds, c.nanoseconds);
        EXPECT_EQ(CollectionStore::recordKey(a),
                  crypto::sha256Hex(a.path() + "|512|" + std::string(c.time)))
            << c.time;
    }
    // "." and ".." go, links stay; a file that can't be asked about counts as 0 and 0.0.
    fs::create_directory(temp / "x");
    EXPECT_EQ(CollectionStore::recordKey(temp.url("x/../a.jpg")), CollectionStore::recordKey(a));
    EXPECT_EQ(CollectionStore::recordKey(temp.url("./a.jpg")), CollectionStore::recordKey(a));
    const FileURL gone = temp.url("gone.jpg");
    EXPECT_EQ(CollectionStore::recordKey(gone), crypto::sha256Hex(gone.path() + "|0|0.0"));
    // A new size is a new version.
    const std::string before = CollectionStore::recordKey(a);
    temp.write("a.jpg", std::string(513, 'x'));
    // The rewrite gave the file a new time. Putting back that of the last case leaves the size,
    // 513 for 512, as the only difference.
    setModified(a.path(), 0, 50'000);
    EXPECT_NE(CollectionStore::recordKey(a), before);
    EXPECT_EQ(store.recordURL(a),
              temp.url("Quorvel/Collected").appending(CollectionStore::recordKey(a)));
}

TEST_F(Collection, CollectReplacesASkipRecord) {
    const FileURL a = photo("a.jpg");
    {
        // A umask of 0277 takes away the owner's write right as well: a folder made with 0777
        // would get 0500, and nothing could be made in it. The modes below show that the store
        // doesn't depend on the umask.
        test::ScopedUmask hostile(0277);
        store.recordSkips({{a, "No single subject stands apart from the background"}});
    }
    EXPECT_EQ(test::modeOf(temp / "Quorvel"), 0700u);
    EXPECT_EQ(test::modeOf(temp / "Quorvel/Collected"), 0700u);
    EXPECT_EQ(test::contentsOf(store.recordURL(a).path()),
              "{\"objectChecked\":true,\"skipReason\":\"No single subject stands apart from the "
              "background\"}");
    // The photo is unchanged, so the record has the same name and is replaced whole: the skip
    // reason is gone, not merged.
    store.collect({{a, GiftItem(Keepsake::lantern)}});
    EXPECT_EQ(test::contentsOf(store.recordURL(a).path()),
              "{\"item\":{\"prepared\":{\"_0\":0}},\"objectChecked\":true}");
    // One entry: neither a second record nor a temporary file is left behind.
    EXPECT_EQ(
        std::distance(fs::directory_iterator(temp / "Quorvel/Collected"), fs::directory_iterator()),
        1);
}

// Folders made by someone else's tool or an older build may be open to others and the umask
// may be 000: what is written there still reaches only this user.
TEST_F(Collection, WritesOwnerOnlyFilesIntoFoldersThatWereThere) {
    const FileURL a = photo("a.jpg");
    fs::create_directories(temp / "Quorvel/Collected");
    fs::create_directories(temp / "Quorvel/Postcards");
    fs::permissions(temp / "Quorvel", fs::perms(0755));
    fs::permissions(temp / "Quorvel/Collected", fs::perms(0777));
    fs::permissions(temp / "Quorvel/Postcards", fs::perms(0755));
    const Postcard gift = test::postcard();
    {
        // With umask 0 nothing is masked off, so the 0600 and 0700 below are the store's own
        // doing, and the folders that were open have been narrowed as well.
        test::ScopedUmask open(0);
        store.saveDrafts(SavedDrafts{});
        store.recordSkips({{a, "No single subject stands apart from the background"}});
        store.keep(gift);
    }
    struct Case {
        fs::path file;
        fs::path folder;
    };
    const Case cases[] = {
        {temp / "Quorvel/Drafts.json", temp / "Quorvel"},
        {store.recordURL(a).path(), temp / "Quorvel/Collected"},
        {temp / "Quorvel/Postcards" / CollectionStore::giftID(gift.encoded()),
         temp / "Quorvel/Postcards"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(test::modeOf(c.file), 0600u) << c.file;
        EXPECT_EQ(test::modeOf(c.folder), 0700u) << c.folder;
    }
}

TEST_F(Collection, RefusesAFolderThatIsALink) {
    const FileURL a = photo("a.jpg");
    fs::create_directories(temp / "elsewhere");
    fs::create_directories(temp / "Quorvel");
    fs::create_directory_symlink(temp / "elsewhere", temp / "Quorvel/Collected");
    // Following the link would put records in a folder outside the root, so the write has to fail
    // before a file is made there.
    EXPECT_EQ(test::fileErrorOf([&] {
                  store.recordSkips({{a, "reason"}});
              }),
              Code::writeNoPermission);
    EXPECT_TRUE(fs::is_empty(temp / "elsewhere"));
}

TEST_F(Collection, ProgressTrustsOnlyCheckedRecords) {
    // A subject, unlike a built-in keepsake, counts as collected only when its record says that
    // objectChecked is true; missing and false come to the same.
    const std::string subject = json::encode(GiftItem(test::subjectGrid()));
    const std::string prepared = json::encode(GiftItem(Keepsake::gundam));
    struct Case {
        const char* what;
        std::optional<std::string> record;  // nothing: no record file
        bool collected;
        bool skipped;
        bool counted;  // still part of the total
    };
    // The total counts photos collected or still to do. A record that can't be read is treated as
    // none, so its photo stays in the total, while a readable one without an item takes the photo
    // out. An item and a skip reason together put it in both lists, and the item keeps it in the
    // total.
    const Case cases[] = {
        {"an unchecked subject", "{\"item\":" + subject + "}", false, false, true},
        {"a falsely checked subject", "{\"item\":" + subject + ",\"objectChecked\":false}", false,
         false, true},
        {"a checked subject", "{\"item\":" + subject + ",\"objectChecked\":true}", true, false,
         true},
        {"an unchecked built-in keepsake", "{\"item\":" + prepared + "}", true, false, true},
        {"checked, no item", "{\"objectChecked\":true}", false, false, false},
        {"a skip", "{\"objectChecked\":true,\"skipReason\":\"size\"}", false, true, false},
        {"an item and a skip",
         "{\"item\":" + subject + ",\"objectChecked\":true,\"skipReason\":\"size\"}", true, true,
         true},
        {"nulls and unknown keys", "{\"item\":null,\"skipReason\":null,\"v\":2}", false, false,
         false},
        {"a damaged record", "{\"item\":", false, false, true},
        {"a record of the wrong form", "{\"objectChecked\":\"yes\"}", false, false, true},
        {"no record", std::nullopt, false, false, true},
    };
    int i = 0;
    for (const Case& c : cases) {
        // Each case gets its own photo: the path is part of the record's name, so a record from an
        // earlier case can't be found here.
        const FileURL url = photo(("p" + std::to_string(i++) + ".jpg").c_str());
        if (c.record) record(url, *c.record);
        const auto progress = store.progress({url}, {});
        EXPECT_EQ(progress.collected.size(), c.collected ? 1u : 0u) << c.what;
        EXPECT_EQ(progress.skipped.size(), c.skipped ? 1u : 0u) << c.what;
        EXPECT_EQ(progress.total, c.counted ? 1 : 0) << c.what;
        if (c.skipped) {
            EXPECT_EQ(progress.skipped[0], (CollectionStore::SkippedPhoto{url, "size"}));
        }
    }
}

TEST_F(Collection, ProgressTakesLivePhotosFromTheShelf) {
    const FileURL shown = photo("shown.jpg"), plain = photo("plain.jpg"),
                  filed = photo("filed.jpg");
    const FileURL other = photo("other.jpg");
    record(shown, "{\"objectChecked\":true,\"skipReason\":\"size\"}");  // ignored: it is live
    record(filed, "{\"item\":{\"prepared\":{\"_0\":1}},\"objectChecked\":true}");
    // The second list holds the live photos, whose state outranks their records. shown brings its
    // own keepsake, plain has none and drops out, filed is read from its record, and other has no
    // record and is still to do: 3 in all.
    const auto progress =
        store.progress({shown, plain, filed, other},
                       {{shown, GiftItem(test::lanternCharm())}, {plain, std::nullopt}});
    ASSERT_EQ(progress.collected.size(), 2u);
    EXPECT_EQ(progress.collected[0].first, shown);
    EXPECT_EQ(progress.collected[0].second, GiftItem(test::lanternCharm()));
    EXPECT_EQ(progress.collected[1].first, filed);
    EXPECT_EQ(progress.collected[1].second, GiftItem(Keepsake::pagoda));
    EXPECT_TRUE(progress.skipped.empty());
    EXPECT_EQ(progress.total, 3);  // the live photo without a keepsake is not counted

    const auto none = store.progress({}, {});
    EXPECT_TRUE(none.collected.empty() && none.skipped.empty());
    EXPECT_EQ(none.total, 0);
}

TEST_F(Collection, KeepsGiftsUnderTheirDigest) {
    const Postcard gift = test::postcard();
    {
        test::ScopedUmask hostile(0277);
        store.keep(gift);
    }
    const std::string id = CollectionStore::giftID(gift.encoded());
    EXPECT_EQ(id, crypto::sha256Hex(gift.encoded()) + ".quorvel");
    EXPECT_EQ(test::contentsOf(temp / "Quorvel/Postcards" / id), gift.encoded());
    EXPECT_EQ(test::modeOf(temp / "Quorvel/Postcards"), 0700u);
    // The name is a digest of the text, so keeping the same gift twice leaves one file.
    store.keep(gift);
    EXPECT_EQ(store.gifts().size(), 1u);

    Postcard bad = gift;
    // An empty note makes the postcard invalid: it is refused with an error, and the number of
    // kept gifts stays the same.
    bad.note = "";
    EXPECT_EQ(test::fileErrorOf([&] { store.keep(bad); }), Code::corruptFile);
    EXPECT_EQ(store.gifts().size(), 1u);
}

TEST_F(Collection, ListsKeptGiftsNewestFirst) {
    EXPECT_TRUE(store.gifts().empty());  // no Postcards folder yet
    Postcard first = test::postcard(), second = test::postcard(), third = test::postcard();
    // Different notes give different digests; equal postcards would share one file.
    second.note = "second";
    third.note = "third";
    for (const Postcard& p : {first, second, third}) store.keep(p);
    const fs::path folder = temp / "Quorvel/Postcards";
    const auto idOf = [](const Postcard& p) { return CollectionStore::giftID(p.encoded()); };
    // Two of one date in name order, after the newer one.
    setModified(folder / idOf(first), 1'000, 0);
    setModified(folder / idOf(second), 1'000, 0);
    setModified(folder / idOf(third), 2'000, 0);
    // Only readable files with exactly the gift extension count.
    temp.write("Quorvel/Postcards/upper.QUORVEL", first.encoded());
    temp.write("Quorvel/Postcards/other.json", first.encoded());
    temp.write("Quorvel/Postcards/damaged.quorvel", "{\"to\":");
    fs::create_directory(folder / "folder.quorvel");

    const auto gifts = store.gifts();
    std::vector<std::string> ids;
    for (const auto& [id, postcard] : gifts) ids.push_back(id);
    // The test doesn't know in advance which digest sorts first, so it sorts the two itself.
    std::vector<std::string> sameDate{idOf(first), idOf(second)};
    std::sort(sameDate.begin(), sameDate.end());
    EXPECT_EQ(ids, (std::vector<std::string>{idOf(third), sameDate[0], sameDate[1]}));
    EXPECT_EQ(gifts[0].second, third);
}

TEST_F(Collection, RemovesOnlyGiftsItCouldHaveWritten) {
    const Postcard gift = test::postcard();
    store.keep(gift);
    const std::string id = CollectionStore::giftID(gift.encoded());
    // A valid gift under a name that is not its digest, as if edited by hand.
    Postcard edited = gift;
    edited.note = "edited";
    // Sixty-four hex digits, as many as a SHA-256 digest has, so the name looks right and only its
    // content gives it away.
    const std::string fakeID = std::string(64, 'f') + ".quorvel";
    temp.write("Quorvel/Postcards/" + fakeID, edited.encoded());
    temp.write("Quorvel/Postcards/.hidden.quorvel", gift.encoded());
    temp.write("Quorvel/Postcards/note.txt", gift.encoded());
    temp.write("Quorvel/Postcards/broken.quorvel", "{}");
    temp.write("Quorvel/elsewhere.quorvel", gift.encoded());

    // Names that leave the folder, point into another, are hidden, have another extension or
    // letter case, or don't match their content all give the same error as a missing gift. The
    // last one drops the eight characters of .quorvel and puts capitals in their place.
    for (const std::string& refused :
         {std::string(""), std::string(".."), std::string("."), std::string("../elsewhere.quorvel"),
          "sub/" + id, id + "/", std::string(".hidden.quorvel"), std::string("note.txt"),
          std::string("broken.quorvel"), std::string("missing.quorvel"), fakeID,
          std::string(id.begin(), id.end() - 8) + ".QUORVEL"}) {
        EXPECT_EQ(test::fileErrorOf([&] { store.removeGift(refused); }), Code::noSuchFile)
            << refused;
    }
    for (const char* kept : {"Postcards/.hidden.quorvel", "Postcards/note.txt",
                             "Postcards/broken.quorvel", "elsewhere.quorvel"})
        EXPECT_TRUE(fs::exists(temp / "Quorvel" / kept)) << kept;
    EXPECT_TRUE(fs::exists(temp / "Quorvel/Postcards" / fakeID));

    // The genuine name is still accepted after all the refusals.
    store.removeGift(id);
    EXPECT_FALSE(fs::exists(temp / "Quorvel/Postcards" / id));
}

TEST_F(Collection, SavesAndReadsDrafts) {
    EXPECT_FALSE(store.drafts());
    SavedDrafts drafts = SavedDrafts::empty();
    drafts.to = "Elsin";
    drafts.items["/p/a.jpg"] = {"A note / with a slash", "Lantern", CardTheme::travel};
    drafts.items["gift.quorvel"] = {"", "", std::nullopt};
    store.saveDrafts(drafts);
    EXPECT_EQ(store.drafts(), drafts);
    const std::string text = test::contentsOf(temp / "Quorvel/Drafts.json");
    // Slashes are written escaped, and an absent theme is left out, not written as null.
    EXPECT_NE(text.find("\\/p\\/a.jpg"), std::string::npos);
    EXPECT_EQ(text.find("null"), std::string::npos);
    EXPECT_NE(text.find("{\"note\":\"\",\"title\":\"\"}"), std::string::npos);  // no theme key

    struct Case {
        const char* what;
        const char* text;
        bool readable;
    };
    // Unknown keys are ignored, but a missing required key or an unknown theme makes the whole
    // file unreadable, even if only one item is affected.
    const Case cases[] = {
        {"unknown keys",
         R"({"to":"","from":"","signOff":"Love","items":{"x":{"note":"","title":"","v":1}},"v":2})",
         true},
        {"an unknown theme",
         R"({"to":"","from":"","signOff":"Love","items":{"x":{"note":"","title":"","theme":"sea"}}})",
         false},
        {"no sign-off", R"({"to":"","from":"","items":{}})", false},
        {"an item without title", R"({"to":"","from":"","signOff":"","items":{"x":{"note":""}}})",
         false},
    };
    for (const Case& c : cases) {
        temp.write("Quorvel/Drafts.json", c.text);
        EXPECT_EQ(store.drafts().has_value(), c.readable) << c.what;
    }
    EXPECT_EQ(SavedDrafts::demonstration().to, "Elsin");
    EXPECT_EQ(SavedDrafts::demonstration().signOff, "Love");
}

TEST(CollectionRoot, LivesInTheUsersDataFolder) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    // Copied before the change below, because setenv may invalidate the pointer that getenv gave.
    const std::string keep = saved ? saved : "";
    setenv("XDG_DATA_HOME", "/data/me", 1);
    EXPECT_EQ(CollectionStore::defaultRoot(), FileURL::fromPath("/data/me/Quorvel"));
    // A variable that was unset must be unset again, not left empty, or later tests see another
    // environment. EXPECT doesn't end the test, so this runs after a failure too.
    if (saved)
        setenv("XDG_DATA_HOME", keep.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace qv
