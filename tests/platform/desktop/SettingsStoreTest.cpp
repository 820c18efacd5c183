/*
 * Exercises the JSON settings file through SettingsStore, and through DefaultsStore, which keeps
 * byte records in such a store. Values go in with set and are checked by typed reads, by the text
 * on disk or through a second store on the same path. The damaged-file tests follow the original
 * text to the file beside it and count how often the setAside callback runs. The last tests block
 * the folder or capture the log to see which failures are thrown and which are only reported.
 */
#include <gtest/gtest.h>

#include "platform/desktop/RevealStores.h"
#include "platform/files/FileError.h"
#include "platform/settings/SettingsStore.h"
#include "testing/platform/LogCapture.h"
#include "tests/platform/files/TempFolder.h"

namespace qv::settings {
namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    // Declared first: the path and the store are initialised from it in this order, and it is
    // destroyed after them.
    test::TempFolder temp;
    std::filesystem::path file = temp / "config" / "Quorvel" / "settings.json";
    SettingsStore store{file};
};

// Each value reads back as its own type and as no other.
TEST_F(SettingsStoreTest, KeepsTypes) {
    store.set("includeFrames", true);
    store.set("rotationHours", std::int64_t{4});
    store.set("shelfZoom", 1.25);
    store.set("name", std::string("Kyoto"));
    store.set("record", json::Bytes{0, 1, 254});

    EXPECT_EQ(store.boolValue("includeFrames"), true);
    EXPECT_EQ(store.integerValue("rotationHours"), 4);
    // A whole number also reads as a double, but 1.25 does not read as an integer, since that
    // would lose the fraction.
    EXPECT_EQ(store.doubleValue("rotationHours"), 4.0);
    EXPECT_EQ(store.doubleValue("shelfZoom"), 1.25);
    EXPECT_EQ(store.integerValue("shelfZoom"), std::nullopt);
    EXPECT_EQ(store.stringValue("name"), "Kyoto");
    EXPECT_EQ(store.bytesValue("record"), (json::Bytes{0, 1, 254}));

    EXPECT_EQ(store.boolValue("name"), std::nullopt);
    EXPECT_EQ(store.doubleValue("includeFrames"), std::nullopt);
    EXPECT_EQ(store.stringValue("record"), std::nullopt);
    EXPECT_EQ(store.bytesValue("name"), std::nullopt);
    EXPECT_EQ(store.boolValue("missing"), std::nullopt);

    // The file is compact with its keys in sorted order, whatever the order of the calls. Bytes
    // are wrapped in an object so that they can't be taken for a string: 0, 1, 254 are the bits of
    // "AAH+" in base64.
    EXPECT_EQ(test::contentsOf(file),
              R"({"includeFrames":true,"name":"Kyoto","record":{"data":"AAH+"},)"
              R"("rotationHours":4,"shelfZoom":1.25})");
    // The first set had to create the folder, and only its owner may enter it.
    EXPECT_EQ(test::modeOf(file.parent_path()), 0700u);
}

TEST_F(SettingsStoreTest, ListsOnlyByteEntries) {
    store.set("DesktopReveal.A", json::Bytes{1});
    store.set("DesktopReveal.B", std::string("not bytes"));
    store.set("other", json::Bytes{2});
    // A neighbouring file adds nothing to the listing and does not disturb it.
    temp.write("config/Quorvel/extra.json", "");
    // The type of the value decides, not the key: "other" is listed without the prefix, and the
    // string under DesktopReveal.B is not.
    EXPECT_EQ(store.byteEntries(),
              (std::map<std::string, json::Bytes>{{"DesktopReveal.A", {1}}, {"other", {2}}}));
    store.remove("DesktopReveal.A");
    // Removing a key that isn't there is no error and leaves the rest alone.
    store.remove("never there");
    EXPECT_EQ(store.byteEntries(), (std::map<std::string, json::Bytes>{{"other", {2}}}));
}

// Entries that look like bytes but aren't exactly {"data": base64} are not bytes.
TEST_F(SettingsStoreTest, ReadsBytesStrictly) {
    temp.write(
        "config/Quorvel/settings.json",
        R"({"a":{"data":"AAH+"},"b":{"data":"AAH"},"c":{"data":"AAH+","x":1},"d":{"data":7}})");
    // Only "a" passes: "b" has three base64 characters where a group needs four, "c" has a second
    // member and "d" holds a number.
    EXPECT_EQ(store.byteEntries(), (std::map<std::string, json::Bytes>{{"a", {0, 1, 254}}}));
}

// Two writers (the application and a tool, or two runs) each change only their own key.
TEST_F(SettingsStoreTest, TwoWritersKeepEachOthersEntries) {
    // Both stores exist before either writes, so neither can have loaded the other's entries when
    // it was made.
    SettingsStore other(file);
    store.set("a", true);
    other.set("b", false);
    // This write has to start from the file as it is now. Writing back what this store last knew
    // would drop "b".
    store.set("c", std::int64_t{3});
    EXPECT_EQ(other.boolValue("a"), true);
    EXPECT_EQ(store.boolValue("b"), false);
    EXPECT_EQ(other.integerValue("c"), 3);
}

TEST_F(SettingsStoreTest, ACorruptFileReadsAsEmptyAndIsReplaced) {
    // Two of these are valid JSON but not objects, which counts as corrupt just as cut-off text
    // does.
    for (const char* text : {"{\"a\": tru", "[1, 2]", "\"text\"", ""}) {
        temp.write("config/Quorvel/settings.json", text);
        EXPECT_EQ(store.boolValue("a"), std::nullopt) << text;
        EXPECT_TRUE(store.byteEntries().empty()) << text;
    }
    // The file is empty at this point, left so by the last round, and the write must still
    // succeed.
    store.set("a", true);
    EXPECT_EQ(store.boolValue("a"), true);
}

// A file that is there but gives no settings is kept beside under its own name before the first
// change, the listener hears of it once, and every setting written afterwards survives.
TEST_F(SettingsStoreTest, AnUnreadableFileIsSetAsideBeforeTheFirstChange) {
    struct Case {
        const char* name;
        const char* text;
    };
    // The cut-short text still shows a readable includeFrames, and the byte \xff can't occur in
    // UTF-8.
    for (const Case& c : {Case{"cut short", "{\"includeFrames\": true, \"DesktopReveal.A\": {\"da"},
                          Case{"not an object", "[1, 2]"}, Case{"empty", ""},
                          Case{"not UTF-8", "{\"name\": \"\xff\"}"}}) {
        test::TempFolder folder;
        const auto path = folder / "Quorvel" / "settings.json";
        folder.write("Quorvel/settings.json", c.text);
        SettingsStore damaged(path);
        std::vector<std::filesystem::path> told;
        // Connected before the first set, or the one call would be missed.
        damaged.setAside = [&](const std::filesystem::path& aside) { told.push_back(aside); };

        EXPECT_EQ(damaged.boolValue("includeFrames"), std::nullopt) << c.name;
        // Three writes, because only the first may move the file: a second move would replace the
        // user's text with the new settings.
        damaged.set("shelfZoom", 1.5);
        damaged.set("DesktopReveal.B", json::Bytes{7});
        damaged.set("rotationHours", std::int64_t{2});

        EXPECT_EQ(test::contentsOf(folder / "Quorvel" / "settings.json.unreadable"), c.text)
            << c.name;
        // Exactly one call in spite of the three writes, and with the path that asideFile gives.
        EXPECT_EQ(told, std::vector<std::filesystem::path>{damaged.asideFile()}) << c.name;
        EXPECT_EQ(damaged.doubleValue("shelfZoom"), 1.5) << c.name;
        EXPECT_EQ(damaged.bytesValue("DesktopReveal.B"), json::Bytes{7}) << c.name;
        EXPECT_EQ(damaged.integerValue("rotationHours"), 2) << c.name;
        // Nothing is salvaged from the damaged text, even where the value could still be made out.
        EXPECT_EQ(damaged.boolValue("includeFrames"), std::nullopt) << c.name;
    }
}

// At launch the application sets a damaged file aside at once, and only a damaged one.
TEST_F(SettingsStoreTest, SetsAsideOnlyWhatDoesNotRead) {
    struct Case {
        const char* name;
        std::optional<const char*> text;  // none: no file
        bool setAside;
    };
    for (const Case& c :
         {Case{"missing", std::nullopt, false}, Case{"readable", "{\"includeFrames\":true}", false},
          Case{"damaged", "{\"includeFrames\":tr", true}}) {
        test::TempFolder folder;
        const auto path = folder / "settings.json";
        if (c.text) folder.write("settings.json", *c.text);
        SettingsStore launched(path);
        int told = 0;
        launched.setAside = [&](const std::filesystem::path&) { ++told; };
        // The result says whether a file was moved, so a missing file and a readable one both give
        // false.
        EXPECT_EQ(launched.setAsideUnreadable(), c.setAside) << c.name;
        // After the move there is no file left at the path, which is the missing case again.
        EXPECT_FALSE(launched.setAsideUnreadable()) << c.name << ": only once";
        EXPECT_EQ(told, c.setAside ? 1 : 0) << c.name;
        EXPECT_EQ(std::filesystem::exists(launched.asideFile()), c.setAside) << c.name;
        // The damaged file is moved and not copied: it is gone from its old path, while a readable
        // one stays.
        EXPECT_EQ(std::filesystem::exists(path), c.text && !c.setAside) << c.name;
    }
}

// A file where the settings folder should be: the store throws, the record store carries on.
TEST_F(SettingsStoreTest, AFailedWriteThrowsAndTheRecordStoreCarriesOn) {
    // A plain file in the place of a parent folder stops the write even for root, which permission
    // bits would not.
    const auto blocked = temp.write("config", "a file") / "Quorvel" / "settings.json";
    SettingsStore unwritable(blocked);
    EXPECT_THROW(unwritable.set("new", true), files::FileError);
    desktop::DefaultsStore records(std::make_shared<SettingsStore>(blocked));
    // An exception escaping from here would fail the test, so the same failure that set throws
    // above has to end inside the record store.
    records.set("DesktopReveal.X", json::Bytes{1});
    // The record that could not be written is not listed as if it had been.
    EXPECT_TRUE(records.records().empty());
}

// What the stores swallow is logged under their categories; a file not made yet is no warning.
TEST_F(SettingsStoreTest, LogsWhatItSwallows) {
    struct Case {
        const char* name;
        std::optional<const char*> settings;  // the file's text; none: no file
        const char* category;
        QtMsgType type;
        const char* says;
    };
    for (const Case& c : {
             Case{"missing", std::nullopt, "qv.settings", QtDebugMsg, "no settings file"},
             Case{"corrupt", "{\"a\": tru", "qv.settings", QtWarningMsg, "is not JSON"},
             Case{"array", "[1, 2]", "qv.settings", QtWarningMsg, "holds no object"},
         }) {
        test::TempFolder folder;
        const auto path = folder / "settings.json";
        if (c.settings) folder.write("settings.json", *c.settings);
        const test::LogCapture log(c.category);
        // One read on a fresh store, so the single message expected below belongs to it.
        EXPECT_EQ(SettingsStore(path).boolValue("a"), std::nullopt) << c.name;
        const auto messages = log.messages();
        ASSERT_EQ(messages.size(), 1u) << c.name << ": " << log.text();
        EXPECT_EQ(messages[0].type, c.type) << c.name;
        EXPECT_NE(messages[0].text.find(c.says), std::string::npos) << c.name << ": " << log.text();
        // The message names the file, so a reader of the log knows which one to look at.
        EXPECT_NE(messages[0].text.find(path.string()), std::string::npos) << log.text();
    }

    // The record store that can't write goes on, and says so.
    const auto blocked = temp.write("config", "a file") / "Quorvel" / "settings.json";
    desktop::DefaultsStore records(std::make_shared<SettingsStore>(blocked));
    // Starts after the record store is made, so what is counted comes from the set.
    const test::LogCapture log("qv.desktop");
    records.set("DesktopReveal.X", json::Bytes{1});
    const auto messages = log.messages();
    ASSERT_EQ(messages.size(), 1u) << log.text();
    EXPECT_EQ(messages[0].type, QtWarningMsg);
    EXPECT_NE(messages[0].text.find("could not be written"), std::string::npos) << log.text();
}

TEST_F(SettingsStoreTest, DefaultsStoreRemovesWithoutBytes) {
    // Has a SettingsStore of its own on the fixture's file, so the two write as separate owners.
    desktop::DefaultsStore records(std::make_shared<SettingsStore>(file));
    records.set("DesktopReveal.X", json::Bytes{1, 2});
    store.set("includeFrames", true);
    // The boolean shares the file but is no byte entry, so it doesn't show up as a record.
    EXPECT_EQ(records.records(), (std::map<std::string, json::Bytes>{{"DesktopReveal.X", {1, 2}}}));
    // No bytes means remove: the entry goes, and the other settings in the file stay.
    records.set("DesktopReveal.X", std::nullopt);
    EXPECT_TRUE(records.records().empty());
    EXPECT_EQ(store.boolValue("includeFrames"), true);
}

}  // namespace
}  // namespace qv::settings
