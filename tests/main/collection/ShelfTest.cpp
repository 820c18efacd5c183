/*
 * Checks the shelf's saved form and the operations that change it. The first tests encode a
 * library to JSON, alter the parsed document and decode it again, which fixes the key names, the
 * optional keys and the kind of error for each bad value. The later ones work on real folders in a
 * temporary directory, covering how albums are updated, remembered and forgotten, and how a folder
 * album finds its folder again through its bookmark. The operations that can fail on a missing
 * folder must leave library and album as they were.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>

#include "main/collection/ShelfLibrary.h"
#include "platform/files/Bookmark.h"
#include "platform/files/FileError.h"
#include "tests/main/collection/CollectionTestSupport.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using files::FileURL;
using Kind = json::Error::Kind;

// Fixed, so that the written text can be compared literally. The dereference relies on this being
// a valid UUID.
const crypto::Uuid kTripID = *crypto::Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

// Fills all the fields, with values that are hard to write: a slash in the name, a space in a
// path, and bookmark bytes whose Base64 form, AQID+g==, holds a plus sign and padding. The largest
// 64-bit seed would be rounded if it passed through a double.
ShelfAlbum fullAlbum() {
    ShelfAlbum album(kTripID, "Trip / 2023",
                     ShelfAlbum::Source::folder(FileURL::fromPath("/p/Trip")),
                     std::numeric_limits<std::int64_t>::max());
    album.bookmark = json::Bytes{1, 2, 3, 250};
    album.approved = std::set<FileURL>{FileURL::fromPath("/p/Trip/a b.jpg")};
    album.excluded = {FileURL::fromPath("/p/Trip/c.jpg")};
    album.order = RotationOrder::shuffle;
    album.current = {FileURL::fromPath("/p/Trip/a b.jpg"), FileURL::fromPath("/p/Trip/d.jpg")};
    album.cursor = FileURL::fromPath("/p/Trip/d.jpg");
    album.lastRotation = json::Date{7.25e8};
    album.pins = {{1, FileURL::fromPath("/p/Trip/a b.jpg")}};
    album.gifts = {{2, std::string(64, 'a') + ".quorvel"}};
    return album;
}

// A "Shelf.json" with every key, as the fixture of the key tests below.
json::Value fullDocument() {
    ShelfLibrary library;
    library.albums = {fullAlbum()};
    library.selected = kTripID;
    library.origin = geo::Point{582, 186.5};
    library.onDesktop = true;
    library.due = json::Date{7.5e8};
    // Going through the real encoder keeps the fixture's keys in step with what is written, and
    // parsing the text gives a tree that tests can edit.
    return json::parse(json::encode(library));
}

// Writes the tree back to text first, so that decoding takes the same path as for a saved file.
ShelfLibrary decoded(const json::Value& document) {
    return json::decode<ShelfLibrary>(json::write(document));
}

// Returns nullopt when the document is accepted, so a test that expects a kind fails then too.
// Exceptions of other types are not caught and fail the test by themselves.
std::optional<Kind> decodeError(const json::Value& document) {
    try {
        decoded(document);
    } catch (const json::Error& e) {
        return e.kind();
    }
    return std::nullopt;
}

TEST(ShelfFile, KeepsEveryFieldExactly) {
    ShelfLibrary library;
    library.albums = {
        fullAlbum(), ShelfAlbum("Demo", ShelfAlbum::Source::demo()),
        ShelfAlbum("Picks", ShelfAlbum::Source::files(
                                {FileURL::fromPath("/x/1.jpg"), FileURL::fromPath("/y/2.jpg")}))};
    library.selected = kTripID;
    library.origin = geo::Point{582, 186.5};
    library.onDesktop = true;
    library.due = json::Date{7.5e8};
    const std::string text = json::encode(library);
    EXPECT_EQ(json::decode<ShelfLibrary>(text), library);
    // Encoding what was decoded must give the same text, so loading and saving a shelf does not
    // change its file.
    EXPECT_EQ(json::encode(json::decode<ShelfLibrary>(text)), text);

    // These fragments fix the format itself, which a round trip can't do: a key renamed in both
    // encoder and decoder would still pass above. Pin slots are written as string keys, slashes
    // are escaped and a space in a path becomes %20.
    for (const char* part :
         {"\"seed\":9223372036854775807", "\"id\":\"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\"",
          "\"source\":{\"folder\":{\"_0\":\"file:\\/\\/\\/p\\/Trip\"}}", "\"order\":\"shuffle\"",
          "\"pins\":{\"1\":\"file:\\/\\/\\/p\\/Trip\\/a%20b.jpg\"}", "\"bookmark\":\"AQID+g==\"",
          "\"name\":\"Trip \\/ 2023\"", "\"source\":{\"demo\":{}}", "\"onDesktop\":true"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    // An album without the optional fields writes none of them, not even as null.
    const std::string demo = json::encode(library.albums[1]);
    for (const char* key : {"bookmark", "approved", "cursor", "lastRotation", "null"})
        EXPECT_EQ(demo.find(key), std::string::npos) << key;
}

TEST(ShelfFile, NeedsEveryRequiredKey) {
    for (const char* key : {"albums", "onDesktop"}) {
        // A fresh document for each key, so that exactly one is missing at a time.
        json::Value document = fullDocument();
        document.erase(key);
        EXPECT_EQ(decodeError(document), Kind::keyNotFound) << key;
    }
    for (const char* key :
         {"id", "name", "source", "excluded", "order", "seed", "current", "pins", "gifts"}) {
        json::Value document = fullDocument();
        document["albums"][0].erase(key);
        EXPECT_EQ(decodeError(document), Kind::keyNotFound) << key;
    }
}

TEST(ShelfFile, ReadsMissingOrNullOptionalKeysAsAbsent) {
    // Runs the same checks twice, first with the keys erased, then with the keys present and null.
    for (const bool asNull : {false, true}) {
        json::Value document = fullDocument();
        for (const char* key : {"selected", "origin", "due"}) {
            if (asNull)
                document[key] = nullptr;
            else
                document.erase(key);
        }
        for (const char* key : {"bookmark", "approved", "cursor", "lastRotation"}) {
            if (asNull)
                document["albums"][0][key] = nullptr;
            else
                document["albums"][0].erase(key);
        }
        const ShelfLibrary library = decoded(document);
        EXPECT_FALSE(library.selected || library.origin || library.due);
        const ShelfAlbum& album = library.albums.at(0);
        EXPECT_FALSE(album.bookmark || album.approved || album.cursor || album.lastRotation);
    }
    // An empty approved list admits no photo, unlike a missing one.
    json::Value document = fullDocument();
    document["albums"][0]["approved"] = json::Value::array();
    // The comparison holds only if the optional has a value, so an empty list read as absent would
    // fail here.
    EXPECT_EQ(decoded(document).albums[0].approved, std::set<FileURL>{});
}

TEST(ShelfFile, RefusesValuesOfTheWrongForm) {
    struct Case {
        const char* what;
        // Edits the first album of a full document in place. The rest stays valid, so the error
        // can only come from this change.
        std::function<void(json::Value&)> change;
        Kind kind;
    };
    // Values with unacceptable content give dataCorrupted: "Shuffle" differs from the accepted
    // "shuffle" by its capital, and 9223372036854775808 is one more than the largest seed. Values
    // of the wrong shape give typeMismatch, such as a string in place of a list.
    const Case cases[] = {
        {"a word as pin slot",
         [](json::Value& a) {
             a["pins"] = {{"one", "file:///p/a.jpg"}};
         },
         Kind::dataCorrupted},
        {"an unknown order", [](json::Value& a) { a["order"] = "Shuffle"; }, Kind::dataCorrupted},
        {"a seed beyond 64 bits",
         [](json::Value& a) { a["seed"] = json::parse("9223372036854775808"); },
         Kind::dataCorrupted},
        {"a fractional seed", [](json::Value& a) { a["seed"] = 1.5; }, Kind::dataCorrupted},
        {"a web address", [](json::Value& a) { a["current"] = {"https://example.com/a.jpg"}; },
         Kind::dataCorrupted},
        {"a lower-case id", [](json::Value& a) { a["id"] = "not-a-uuid"; }, Kind::dataCorrupted},
        {"a folder and files source",
         [](json::Value& a) {
             // Two known source names in one object are refused, since choosing either would
             // silently drop the other.
             a["source"] = json::parse(R"({"folder":{"_0":"file:///p"},"files":{"_0":[]}})");
         },
         Kind::typeMismatch},
        {"an empty source", [](json::Value& a) { a["source"] = json::Value::object(); },
         Kind::typeMismatch},
        {"a folder source without _0",
         [](json::Value& a) {
             a["source"] = {{"folder", json::Value::object()}};
         },
         Kind::keyNotFound},
        {"a demo source that is no object",
         [](json::Value& a) {
             // The demo source carries no data, yet its value must still be an object.
             a["source"] = {{"demo", 1}};
         },
         Kind::typeMismatch},
        {"excluded as a string", [](json::Value& a) { a["excluded"] = "file:///p/c.jpg"; },
         Kind::typeMismatch},
    };
    for (const Case& c : cases) {
        json::Value document = fullDocument();
        c.change(document["albums"][0]);
        EXPECT_EQ(decodeError(document), c.kind) << c.what;
    }
    // The table has already required this document to fail. Here the message is compared as well,
    // because typeMismatch alone does not tell a wrong number of keys from other mismatches.
    try {
        json::Value document = fullDocument();
        document["albums"][0]["source"] = json::Value::object();
        decoded(document);
    } catch (const json::Error& e) {
        EXPECT_EQ(e.description(), json::invalidNumberOfKeys);
    }
}

TEST(ShelfFile, ReadsPinSlotsAndTheDemoSourceBesideOtherKeys) {
    json::Value document = fullDocument();
    document["albums"][0]["pins"] = {{"1", "file:///p/a.jpg"}, {"0", "file:///p/b.jpg"}};
    // Only known source names count towards the one that is allowed, so "other" does no harm
    // beside "demo", and whatever the demo object holds is ignored.
    document["albums"][0]["source"] = json::parse(R"({"demo":{"ignored":true},"other":{"_0":1}})");
    // An unknown key at the top level is skipped and not refused.
    document["unknown"] = {1, 2, 3};
    const ShelfAlbum album = decoded(document).albums[0];
    EXPECT_EQ(album.pins.at(1), FileURL::fromPath("/p/a.jpg"));
    EXPECT_EQ(album.pins.at(0), FileURL::fromPath("/p/b.jpg"));
    EXPECT_EQ(album.source, ShelfAlbum::Source::demo());
}

class ShelfOperations : public ::testing::Test {
protected:
    test::TempFolder temp;
    // Initialised from `temp`, so it must be declared after it. The folder does not exist yet: the
    // first update has to create it.
    FileURL root = temp.url("Quorvel");

    // Reads the file back from disk, so tests can compare what was written with the library in
    // memory.
    ShelfLibrary saved() const {
        return json::decode<ShelfLibrary>(test::contentsOf(temp / "Quorvel/Shelf.json"));
    }
};

TEST_F(ShelfOperations, UpdateReplacesASavedAlbumOnly) {
    ShelfLibrary library;
    ShelfAlbum trip = fullAlbum();
    library.albums = {ShelfAlbum("Other", ShelfAlbum::Source::demo()), trip};

    ShelfAlbum changed = trip;
    changed.name = "Trip, renamed";
    changed.bookmark.reset();
    {
        // Under this mask a folder asked for with mode 0700 would get 0700 & ~0277 = 0500, and its
        // owner could not create files in it. The mode therefore has to be set explicitly. The
        // block ends the mask's effect before the checks.
        test::ScopedUmask hostile(0277);
        library.update(changed, root);
    }
    EXPECT_EQ(test::modeOf(temp / "Quorvel"), 0700u);
    ASSERT_EQ(library.albums.size(), 2u);
    EXPECT_EQ(library.albums[1].name, "Trip, renamed");
    EXPECT_EQ(library.albums[1].bookmark, trip.bookmark);  // kept when the album has none
    // Updating a saved album also selects it, though nothing was selected before.
    EXPECT_EQ(library.selected, trip.id);
    EXPECT_EQ(saved(), library);

    changed.bookmark = json::Bytes{9};
    library.update(changed, root);
    EXPECT_EQ(library.albums[1].bookmark, json::Bytes{9});

    // An album the library does not know is not added. The selection is cleared instead, and that
    // is written to the file too.
    const ShelfAlbum unsaved("New", ShelfAlbum::Source::demo());
    library.update(unsaved, root);
    EXPECT_EQ(library.albums.size(), 2u);
    EXPECT_FALSE(library.selected);
    EXPECT_EQ(saved(), library);
}

TEST_F(ShelfOperations, RememberAndForget) {
    // The folder has to exist, because remembering a folder album makes a bookmark from it.
    fs::create_directory(temp / "Trip");
    ShelfAlbum trip("Trip", ShelfAlbum::Source::folder(temp.url("Trip")));
    const ShelfAlbum demo("Demo", ShelfAlbum::Source::demo());
    ShelfLibrary library;
    library.remember(trip);
    library.remember(demo);
    trip.name = "Trip again";
    // The id is unchanged, so the old entry is replaced and not doubled. The album moves to the
    // end, giving demo, then trip, and is selected again.
    library.remember(trip);
    ASSERT_EQ(library.albums.size(), 2u);
    EXPECT_EQ(library.albums[0].id, demo.id);
    EXPECT_EQ(library.albums[1].name, "Trip again");
    EXPECT_EQ(library.selected, trip.id);
    ASSERT_TRUE(library.albums[1].bookmark);
    EXPECT_EQ(files::Bookmark::resolve(*library.albums[1].bookmark).url, temp.url("Trip"));
    EXPECT_FALSE(library.albums[0].bookmark);

    fs::remove(temp / "Trip");
    // A failed bookmark must leave the whole library alone, including the entry that remembering
    // would have replaced.
    const ShelfLibrary before = library;
    EXPECT_EQ(test::fileErrorOf([&] { library.remember(trip); }),
              files::FileError::Code::noSuchFile);
    EXPECT_EQ(library, before);

    // Forgetting an album that is not selected keeps the selection, an unknown id changes nothing,
    // and forgetting the selected album leaves none selected.
    library.forget(demo.id);
    EXPECT_EQ(library.albums.size(), 1u);
    EXPECT_EQ(library.selected, trip.id);
    library.forget(crypto::Uuid::random());
    EXPECT_EQ(library.albums.size(), 1u);
    library.forget(trip.id);
    EXPECT_TRUE(library.albums.empty());
    EXPECT_FALSE(library.selected);
}

TEST_F(ShelfOperations, NewAlbumsGetFreshIdsAndSeeds) {
    const ShelfAlbum a("A", ShelfAlbum::Source::demo()), b("B", ShelfAlbum::Source::demo());
    EXPECT_NE(a.id, b.id);
    // Seeds start at 1, so 0 is never given to a new album.
    EXPECT_GE(a.seed, 1);
    EXPECT_NE(a.seed, b.seed);
    EXPECT_EQ(a.order, RotationOrder::filename);
    EXPECT_TRUE(a.excluded.empty() && a.current.empty() && a.pins.empty() && a.gifts.empty());
}

// Adds a folder album whose bookmark belongs to a real folder, so tests can move, replace or
// delete that folder and then resolve it.
class ResolveFolder : public ShelfOperations {
protected:
    // Creates the folder before the bookmark, which needs it. The photos are only URLs and never
    // exist on disk, so resolving must work from paths alone. `current` lists b before a, so a
    // sorted result would show. The gift is a file name and not a URL, so a move must not touch
    // it.
    ShelfAlbum remembered(const FileURL& folder) {
        fs::create_directories(folder.path());
        ShelfAlbum album(kTripID, "Trip", ShelfAlbum::Source::folder(folder), 5);
        album.bookmark = files::Bookmark::make(folder);
        album.approved = std::set<FileURL>{folder.appending("a.jpg"), folder.appending("b.jpg")};
        album.excluded = {folder.appending("c.jpg")};
        album.current = {folder.appending("b.jpg"), folder.appending("a.jpg")};
        album.cursor = folder.appending("a.jpg");
        album.pins = {{0, folder.appending("b.jpg")}};
        album.gifts = {{2, "gift.quorvel"}};
        album.lastRotation = json::Date{1};
        return album;
    }
};

TEST_F(ResolveFolder, FollowsAFolderRenamedInPlace) {
    ShelfAlbum album = remembered(temp.url("Trip"));
    const ShelfAlbum before = album;
    // A rename keeps the directory's inode, so the bookmark can still lead to the folder under its
    // new name.
    fs::rename(temp / "Trip", temp / "Trip 2023");
    album.resolveFolder();
    const FileURL moved = temp.url("Trip 2023");
    // Each URL below the old folder must follow it, so Trip/a.jpg becomes Trip 2023/a.jpg in every
    // list. One left behind would point to a file that is no longer there.
    EXPECT_EQ(album.source, ShelfAlbum::Source::folder(moved));
    EXPECT_EQ(album.approved,
              (std::set<FileURL>{moved.appending("a.jpg"), moved.appending("b.jpg")}));
    EXPECT_EQ(album.excluded, std::set<FileURL>{moved.appending("c.jpg")});
    EXPECT_EQ(album.current,
              (std::vector<FileURL>{moved.appending("b.jpg"), moved.appending("a.jpg")}));
    EXPECT_EQ(album.cursor, moved.appending("a.jpg"));
    EXPECT_EQ(album.pins.at(0), moved.appending("b.jpg"));
    EXPECT_EQ(album.gifts, before.gifts);
    EXPECT_EQ(album.lastRotation, before.lastRotation);
    // The stale bookmark was made again for the new place.
    const auto again = files::Bookmark::resolve(*album.bookmark);
    EXPECT_EQ(again.url, moved);
    EXPECT_FALSE(again.stale);
}

TEST_F(ResolveFolder, RefreshesAStaleBookmarkOfAFolderReplacedInPlace) {
    ShelfAlbum album = remembered(temp.url("Trip"));
    const ShelfAlbum before = album;
    // Made while the old one exists, so it can't reuse the old inode.
    fs::create_directory(temp / "Replacement");
    fs::remove(temp / "Trip");
    fs::rename(temp / "Replacement", temp / "Trip");
    album.resolveFolder();
    // The path is the same but the directory is another one, so the bookmark must be made anew.
    // Putting the old one back then lets a single comparison show that nothing else changed.
    EXPECT_NE(album.bookmark, before.bookmark);
    album.bookmark = before.bookmark;
    EXPECT_EQ(album, before);
}

// The error must come before any field is changed, so that the album is still whole if the folder
// turns up again.
TEST_F(ResolveFolder, FailsForADeletedFolderAndChangesNothing) {
    ShelfAlbum album = remembered(temp.url("Trip"));
    const ShelfAlbum before = album;
    fs::remove(temp / "Trip");
    EXPECT_EQ(test::fileErrorOf([&] { album.resolveFolder(); }),
              files::FileError::Code::noSuchFile);
    EXPECT_EQ(album, before);
}

TEST_F(ResolveFolder, TakesAnExtraDotComponentForNoMove) {
    ShelfAlbum album = remembered(temp.url("Trip"));
    // Spelt differently from the path in the bookmark, but the same folder. Comparing the raw text
    // would see a move and rewrite the album's URLs.
    album.source = ShelfAlbum::Source::folder(temp.url("./Trip"));
    const ShelfAlbum before = album;
    album.resolveFolder();
    EXPECT_EQ(album, before);
    // Albums of other sources, or without a bookmark, are left alone.
    ShelfAlbum files("Picks", ShelfAlbum::Source::files({temp.url("x.jpg")}));
    // With a bookmark set, it is the files source alone that makes resolveFolder return early. The
    // single byte must come through unchanged.
    files.bookmark = json::Bytes{1};
    const ShelfAlbum picks = files;
    files.resolveFolder();
    EXPECT_EQ(files, picks);
}

}  // namespace
}  // namespace qv
