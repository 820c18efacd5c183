/*
 * Checks what a gift can carry, how it is coded as JSON, and which postcards the gift file accepts
 * on writing and on reading. The item tests pin titles and the coded form; the postcard tests
 * change one valid value at a time and follow it through encoded and fromGiftFile; the
 * PostcardFile tests read real files of many sizes, kinds and layouts. Refusals come in two types
 * that callers can tell apart: FileError for a bad field, size or path, and json::Error for text
 * that does not decode.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "main/collection/CollectionStore.h"
#include "main/collection/Postcard.h"
#include "platform/files/FileError.h"
#include "tests/main/collection/CollectionTestSupport.h"

namespace qv {
namespace {

using files::FileError;
using Code = FileError::Code;
using test::fileErrorOf;
using test::postcard;

// Counts units and not bytes, so a unit may be a character of several bytes. Zero or a negative
// count gives an empty text.
std::string repeat(std::string_view unit, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += unit;
    return out;
}

TEST(Keepsake, HasItsTitlesAndOutlines) {
    // A keepsake is stored as its number, so renumbering the cases would change the meaning of
    // gift files already written.
    EXPECT_EQ(json::encode(Keepsake::gundam), "2");
    EXPECT_EQ(title(Keepsake::lantern), "Garden lantern");
    EXPECT_EQ(outline(Keepsake::lantern).size(), 17u);
    EXPECT_EQ(outline(Keepsake::pagoda).size(), 17u);
    const auto gundam = outline(Keepsake::gundam);
    ASSERT_EQ(gundam.size(), 34u);
    // With the count above, the first and last points catch an outline that was cut short or
    // reversed.
    EXPECT_EQ(gundam.front(), (geo::Point{423, 544}));
    EXPECT_EQ(gundam.back(), (geo::Point{462, 542}));
}

TEST(GiftItem, IsTitledByWhatItCarries) {
    SubjectPixels card = test::subjectGrid();
    card.form = SubjectPixels::Form::postcard;
    SubjectPixels carved = test::subjectGrid();
    // An item without a form is titled like the mug grid of subjectGrid; the postcard form is the
    // one here with a title of its own.
    carved.form.reset();
    struct Case {
        GiftItem item;
        std::string title;
    };
    const Case cases[] = {
        {GiftItem(Keepsake::lantern), "Garden lantern"},
        {GiftItem(Keepsake::pagoda), "Kyoto pagoda"},
        {GiftItem(Keepsake::gundam), "Gundam"},
        {GiftItem(card), "Collectible postcard"},
        {GiftItem(carved), "Personal miniature"},
        {GiftItem(test::subjectGrid()), "Personal miniature"},
        {GiftItem(test::turnedProfile()), "Personal miniature"},
        {GiftItem(test::lanternCharm()), "Hanging lantern charm"},
        {GiftItem(MeasuredObject(test::Fields{}.fit())), "Rail bridge"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.item.title(), c.title);
}

TEST(GiftItem, CodesAsOneCaseWithItsPayload) {
    // The case name is the key and its payload sits under "_0". Both are part of the file format.
    EXPECT_EQ(json::encode(GiftItem(Keepsake::pagoda)), "{\"prepared\":{\"_0\":1}}");
    // Each kind is written and read back, which also covers payloads whose JSON is not spelled out
    // here.
    for (const GiftItem& item : test::oneItemOfEachKind())
        EXPECT_EQ(json::decode<GiftItem>(json::encode(item)), item) << item.title();
    // One case key beside an unknown key reads.
    EXPECT_EQ(json::decode<GiftItem>("{\"prepared\":{\"_0\":0},\"extra\":{\"_0\":1}}"),
              GiftItem(Keepsake::lantern));

    struct Case {
        const char* text;
        json::Error::Kind kind;
    };
    // Exactly one known case key must be present: two of them or none is a typeMismatch, although
    // an unknown key beside one was fine above. A missing "_0" is keyNotFound, and a number
    // outside 0 to 2 is dataCorrupted. A number written as text is a typeMismatch again.
    const Case refused[] = {
        {"{\"prepared\":{\"_0\":0},\"charm\":{\"_0\":{}}}", json::Error::Kind::typeMismatch},
        {"{}", json::Error::Kind::typeMismatch},
        {"{\"prepared\":{}}", json::Error::Kind::keyNotFound},
        {"{\"prepared\":{\"_0\":3}}", json::Error::Kind::dataCorrupted},
        {"{\"prepared\":{\"_0\":-1}}", json::Error::Kind::dataCorrupted},
        {"{\"prepared\":{\"_0\":\"0\"}}", json::Error::Kind::typeMismatch},
    };
    for (const Case& c : refused) {
        try {
            json::decode<GiftItem>(c.text);
            // ADD_FAILURE does not stop the test, so the remaining texts are still tried when one
            // is accepted by mistake.
            ADD_FAILURE() << c.text;
        } catch (const json::Error& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.text;
        }
    }
}

// A postcard changed by one step, and whether the gift file accepts it.
struct Variant {
    const char* what;
    std::function<void(Postcard&)> change;
    bool accepted;
};

TEST(Postcard, TestsEveryFieldBeforeWriting) {
    // One character each: 16 bytes, and 17.
    const std::string sixteen = "\u00E9" + repeat("\u0301", 7);
    // é takes 2 bytes and each combining mark 2 more, so the first unit has 2 + 7 * 2 = 16 bytes
    // and this one 1 + 8 * 2 = 17. Repeated 120 times they give 1,920 and 2,040 bytes at the same
    // 120 characters. The second is refused, so a note has a byte limit besides its character
    // limit.
    const std::string seventeen = "e" + repeat("\u0301", 8);
    // Each entry departs from a valid postcard, and the length entries come in pairs on both sides
    // of a limit: 120 and 121 for the note, 32 and 33 for `to`, 20 and 21 for the sign-off. Line
    // feeds pass in to, from and note but not in a title or sign-off. Leading blanks pass, while a
    // text of nothing but blanks does not. A built-in keepsake refuses even a valid title.
    const Variant variants[] = {
        {"as it is", [](Postcard&) {}, true},
        {"a note of 120 characters", [](Postcard& p) { p.note = std::string(120, 'n'); }, true},
        {"a note of 121 characters", [](Postcard& p) { p.note = std::string(121, 'n'); }, false},
        {"120 characters of 1,920 bytes", [&](Postcard& p) { p.note = repeat(sixteen, 120); },
         true},
        {"120 characters of 2,040 bytes", [&](Postcard& p) { p.note = repeat(seventeen, 120); },
         false},
        {"32 characters to", [](Postcard& p) { p.to = std::string(32, 't'); }, true},
        {"33 characters to", [](Postcard& p) { p.to = std::string(33, 't'); }, false},
        {"to of blanks and newlines", [](Postcard& p) { p.to = " \n \u3000"; }, false},
        {"empty from", [](Postcard& p) { p.from = ""; }, false},
        {"a leading space", [](Postcard& p) { p.to = " Elsin"; }, true},
        {"line feeds in to, from and note",
         [](Postcard& p) { p.to = "El\nsin", p.from = "Ta\nvin", p.note = "one\ntwo\n"; }, true},
        {"a carriage return", [](Postcard& p) { p.note = "one\r\ntwo"; }, false},
        {"a tab", [](Postcard& p) { p.from = "Ta\tvin"; }, false},
        {"a zero-width joiner", [](Postcard& p) { p.to = "El\u200Dsin"; }, false},
        {"a title", [](Postcard& p) { p.title = "Lantern"; }, true},
        {"a title of 33 characters", [](Postcard& p) { p.title = std::string(33, 'x'); }, false},
        {"a blank title", [](Postcard& p) { p.title = "  "; }, false},
        {"a line feed in the title", [](Postcard& p) { p.title = "Lan\ntern"; }, false},
        {"a sign-off of 20 characters", [](Postcard& p) { p.signOff = std::string(20, 's'); },
         true},
        {"a sign-off of 21 characters", [](Postcard& p) { p.signOff = std::string(21, 's'); },
         false},
        {"a line feed in the sign-off", [](Postcard& p) { p.signOff = "Love\n"; }, false},
        {"a built-in keepsake", [](Postcard& p) { p.item = GiftItem(Keepsake::gundam); }, true},
        {"a built-in keepsake with a valid title",
         [](Postcard& p) { p.item = GiftItem(Keepsake::gundam), p.title = "Robot"; }, false},
        {"a grid of bad shape",
         [](Postcard& p) {
             // A side of 20 needs 4 * 20 * 20 = 1,600 bytes. Dropping one leaves 1,599, which no
             // longer fits the stated width and height.
             SubjectPixels grid = test::subjectGrid();
             grid.rgba.pop_back();
             p.item = GiftItem(grid);
         },
         false},
        {"an invalid profile",
         [](Postcard& p) {
             TurnedProfile profile = test::turnedProfile();
             profile.radii[0] = 0;
             p.item = GiftItem(profile);
         },
         false},
        {"an invalid measured object",
         [](Postcard& p) { p.item = GiftItem(MeasuredObject(test::Fields{.paint = -1}.fit())); },
         false},
        {"any charm (never tested)",
         [](Postcard& p) {
             // The numbers are set to 255 or 0xFFFFFFFF and the postcard is still accepted, so a
             // charm's values are no reason to refuse a gift.
             p.item = GiftItem(
                 SceneCharm{charm::Kind::roe, 0xFFFFFFFF, 0xFFFFFFFF,
                            charm::Appearance{255, 255, 255, 255, charm::Detail::tulip}});
         },
         true},
        {"a theme", [](Postcard& p) { p.theme = CardTheme::linen; }, true},
    };
    for (const Variant& v : variants) {
        // Built anew for each entry, so one change does not carry over into the next.
        Postcard p = postcard();
        v.change(p);
        const auto error = fileErrorOf([&] { (void)p.encoded(); });
        // No error means accepted. The label is printed on failure because the loop gives each
        // entry the same line number.
        EXPECT_EQ(!error, v.accepted) << v.what;
        if (error) {
            // Every broken rule gives this one code, so a caller can't learn from it which field
            // was at fault.
            EXPECT_EQ(*error, Code::corruptFile) << v.what;
        } else {
            // Texts are stored as typed, a leading space included.
            EXPECT_EQ(Postcard::fromGiftFile(p.encoded()), p) << v.what;
        }
    }
}

TEST(Postcard, WritesSortedKeysAndPlainSlashes) {
    Postcard p = postcard(GiftItem(Keepsake::lantern));
    p.note = "a/b";
    p.signOff = "Love";
    p.theme = CardTheme::desk;
    // Keys are in alphabetical order, and the title, which has no value here, is left out instead
    // of being written as null.
    EXPECT_EQ(p.encoded(),
              "{\"from\":\"Tavin\",\"item\":{\"prepared\":{\"_0\":0}},\"note\":\"a/b\","
              "\"signOff\":\"Love\",\"theme\":\"desk\",\"to\":\"Elsin\"}");
}

// encoded(read(encoded(p))) is encoded(p) byte for byte, so a kept gift's digest survives.
TEST(Postcard, ReEncodesIdenticallyForEveryKindOfItem) {
    for (const GiftItem& item : test::oneItemOfEachKind()) {
        Postcard p = postcard(item);
        // The texts mix characters of 1 to 4 UTF-8 bytes with a quote, a backslash and a line
        // feed, which JSON must escape. Any of them could come back altered if writing and reading
        // disagreed.
        p.to = "\u00C9lsin / \u6771\u4EAC";
        p.note = "Caf\u00E9 \u2615 \"quoted\" \\ back/slash\nline two";
        // The built-in keepsake must go without a title, since encoding would refuse it.
        if (item.kind() != GiftItem::Case::prepared) p.title = "Na\u00EFve / gift";
        p.signOff = "\U0001F600 Love";
        const std::string first = p.encoded();
        // Encoding the same value twice must not depend on anything left over from the first time.
        EXPECT_EQ(first, p.encoded());
        const Postcard read = Postcard::fromGiftFile(first);
        EXPECT_EQ(read, p) << item.title();
        EXPECT_EQ(read.encoded(), first) << item.title();
        // Looks for a backslash directly before a slash. The note has a space after its own
        // backslash, so its text can't cause a false match.
        EXPECT_EQ(first.find("\\/"), std::string::npos) << item.title();
    }
}

class PostcardFile : public ::testing::Test {
protected:
    test::TempFolder temp;
    // A gift file of exactly `size` bytes: a valid postcard padded with spaces.
    std::filesystem::path sized(const char* name, std::size_t size) {
        std::string bytes = postcard().encoded();
        // The spaces go in right after the opening brace, where JSON allows them, so the file
        // stays a valid postcard of any size. `size` must not be less than the encoded length,
        // because the unsigned subtraction would wrap round to a huge count.
        bytes.insert(1, size - bytes.size(), ' ');
        return temp.write(name, bytes);
    }
    // Reports FileError codes only. A json::Error also gives nothing here, so tests that expect
    // one use EXPECT_THROW instead.
    std::optional<Code> readError(const std::filesystem::path& path) {
        return fileErrorOf([&] { Postcard::read(path); });
    }
};

TEST_F(PostcardFile, ReadsAtMostTheCap) {
    // The cap is 256 * 1,024 = 262,144 bytes, and a file of exactly that size is still read. The
    // next one is equally valid JSON and one byte longer, so size alone decides.
    EXPECT_EQ(Postcard::read(sized("exact.quorvel", 262'144)), postcard());
    EXPECT_EQ(readError(sized("over.quorvel", 262'145)), Code::tooLarge);
    EXPECT_EQ(readError(sized("huge.quorvel", 5'000'000)), Code::tooLarge);
}

TEST_F(PostcardFile, FollowsLinksAndRefusesFoldersAndPipes) {
    const auto gift = temp.write("gift.quorvel", postcard().encoded());
    std::filesystem::create_symlink(gift, temp / "link.quorvel");
    // A link to a link, so following a single step would not reach the gift.
    std::filesystem::create_symlink(temp / "link.quorvel", temp / "chain.quorvel");
    std::filesystem::create_symlink(temp / "gone.quorvel", temp / "dangling.quorvel");
    std::filesystem::create_directory(temp / "folder.quorvel");
    std::filesystem::create_symlink(temp / "folder.quorvel", temp / "to-folder.quorvel");
    // Nothing ever writes to this pipe. Opening a pipe for reading normally waits for a writer, so
    // a read that opened it like a plain file would hang the test instead of failing it.
    ASSERT_EQ(mkfifo((temp / "pipe.quorvel").c_str(), 0600), 0);
    std::filesystem::create_symlink(temp / "pipe.quorvel", temp / "to-pipe.quorvel");
    for (const char* name : {"gift.quorvel", "link.quorvel", "chain.quorvel"})
        EXPECT_EQ(Postcard::read(temp / name), postcard()) << name;
    struct Case {
        const char* name;
        Code code;
    };
    // The link is followed before the code is chosen. A folder or pipe at the end is corruptFile,
    // while a link to nothing gives the same noSuchFile as a missing path.
    const Case refused[] = {
        {"folder.quorvel", Code::corruptFile},  {"to-folder.quorvel", Code::corruptFile},
        {"pipe.quorvel", Code::corruptFile},    {"to-pipe.quorvel", Code::corruptFile},
        {"dangling.quorvel", Code::noSuchFile}, {"missing.quorvel", Code::noSuchFile},
    };
    for (const Case& c : refused) EXPECT_EQ(readError(temp / c.name), c.code) << c.name;
}

TEST_F(PostcardFile, ReadsAnyLayoutOfValidJSON) {
    Postcard themed = postcard();
    themed.theme = CardTheme::photo;
    // The item is encoded once and spliced into each text, so the cases differ only in the layout
    // and keys around it.
    const std::string item = json::encode(themed.item);
    struct Case {
        const char* what;
        std::string text;
        std::optional<Postcard> expected;  // nothing: a decoding error
    };
    // Unknown keys are ignored, even one called version, and null counts as absent for the
    // optional fields. An unknown theme is an error and does not fall back to no theme, and the
    // note has to be present.
    const Case cases[] = {
        {"white space and another key order",
         "{ \"to\" : \"Elsin\",\n \"note\": \"For your shelf\", \"theme\": \"photo\",\n\t\"from\": "
         "\"Tavin\", \"item\": " +
             item + " }",
         themed},
        {"unknown keys",
         "{\"to\":\"Elsin\",\"from\":\"Tavin\",\"note\":\"For your shelf\",\"version\":2,"
         "\"extra\":{\"deep\":[1,2]},\"item\":" +
             item + "}",
         postcard()},
        {"a null theme, title and sign-off",
         "{\"to\":\"Elsin\",\"from\":\"Tavin\",\"note\":\"For your shelf\",\"theme\":null,"
         "\"title\":null,\"signOff\":null,\"item\":" +
             item + "}",
         postcard()},
        {"an unknown theme",
         "{\"to\":\"Elsin\",\"from\":\"Tavin\",\"note\":\"For your shelf\",\"theme\":\"beach\","
         "\"item\":" +
             item + "}",
         std::nullopt},
        {"no note", "{\"to\":\"Elsin\",\"from\":\"Tavin\",\"item\":" + item + "}", std::nullopt},
        {"not JSON", "{\"to\":", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto path = temp.write("gift.quorvel", c.text);
        if (c.expected) {
            EXPECT_EQ(Postcard::read(path), *c.expected) << c.what;
        } else {
            // Naming json::Error matters here: a FileError would mean that the text had decoded
            // and failed a later check.
            EXPECT_THROW(Postcard::read(path), json::Error) << c.what;
        }
    }
    // A file that decodes but would not be written is refused like one.
    const auto blank = temp.write(
        "blank.quorvel",
        "{\"to\":\"  \",\"from\":\"Tavin\",\"note\":\"For your shelf\",\"item\":" + item + "}");
    // The recipient is two spaces, which is fine as JSON, so the refusal comes from the field
    // rules that reading applies after decoding.
    EXPECT_EQ(readError(blank), Code::corruptFile);
}

}  // namespace
}  // namespace qv
