/*
 * Checks how a folder of photos is listed, filtered, dated and put into a rotation order. The
 * early tests need no files: they compare stored raw values, pinned shuffle keys and parsed EXIF
 * texts. The FolderPageFiles tests then write small files into a temporary folder and follow them
 * from list or files into ordered. The last two tests read real photos below directories fixed at
 * compile time, so they need those sample sets in place.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "main/collection/FolderPage.h"
#include "platform/files/FileError.h"
#include "tests/main/collection/CollectionTestSupport.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using files::FileURL;

const std::string kGoexif = QUORVEL_TEST_PHOTOS_DIR "/golang-github-rwcarlsen-goexif-dev";
const std::string kSkimage = QUORVEL_TEST_PHOTOS_DIR "/python3-skimage";

// Compares by last component alone, which keeps expected lists short but hides the folder. Tests
// where the folder matters compare the URLs themselves.
std::vector<std::string> names(const std::vector<FileURL>& urls) {
    std::vector<std::string> out;
    for (const FileURL& url : urls) out.emplace_back(url.lastComponent());
    return out;
}

std::vector<FileURL> urlsNamed(std::initializer_list<const char*> list,
                               const char* folder = "/photos") {
    std::vector<FileURL> urls;
    for (const char* name : list) urls.push_back(FileURL::fromPath(folder).appending(name));
    return urls;
}

// Noon UTC of a day.
json::Date day(std::int64_t y, std::int64_t m, std::int64_t d) {
    // Twelve hours, 43,200 seconds, are added to the start of the day. The result of startOfDay is
    // dereferenced, so the date passed in must be one the calendar can place.
    return {calendar::Calendar::utc().startOfDay({y, m, d})->sinceReferenceDate + 12 * 3600};
}

TEST(RotationOrder, IsStoredAsItsRawValue) {
    EXPECT_EQ(json::encode(RotationOrder::anniversary), "\"anniversary\"");
    EXPECT_EQ(json::fromRawValue<RotationOrder>(std::string_view("shuffle")),
              RotationOrder::shuffle);
    // A text that is no raw value gives nothing instead of falling back to some default order.
    EXPECT_FALSE(json::fromRawValue<RotationOrder>(std::string_view("Filename")));
}

TEST(Frequency, ExistsOnlyForItsRawValues) {
    // Each number must come back as itself, which checks both directions at once. The refused list
    // below holds the gaps between the valid numbers, 3 and 5 to 7, and the neighbours beyond both
    // ends, -2 and 9.
    for (std::int64_t raw : {0, 1, 2, 4, 8, -1})
        EXPECT_EQ(json::rawValueOf(*json::fromRawValue<Frequency>(raw)), raw);
    for (std::int64_t raw : {3, 5, 6, 7, 9, -2, 24})
        EXPECT_FALSE(json::fromRawValue<Frequency>(raw));
    EXPECT_EQ(json::fromRawValue<Frequency>(std::int64_t(-1)), Frequency::manual);
}

TEST(Shuffle, KeysAreSplitMixOfTheNamesFnv) {
    // These pin the 64-bit FNV-1a hash. The empty name gives the offset basis unchanged, because
    // no byte is mixed in.
    EXPECT_EQ(FolderPage::fnv1a("abc"), 0xE71FA2190541574Bull);
    EXPECT_EQ(FolderPage::fnv1a(""), 0xCBF29CE484222325ull);
    struct Case {
        const char* name;
        std::uint64_t key;
    };
    // Sorted as unsigned numbers these keys run b (0x17DD...), c (0x94AD...), a (0xB538...), d
    // (0xD4C4...), the order the next test expects for seed 1. A signed comparison would give c,
    // a, d, b instead, because three of them have the top bit set.
    const Case seedOne[] = {{"a.jpg", 0xB53893C055757E9Full},
                            {"b.jpg", 0x17DDAEE12333D0A6ull},
                            {"c.jpg", 0x94AD675F5C372CBCull},
                            {"d.jpg", 0xD4C423D6C0EBB758ull}};
    for (const Case& c : seedOne) EXPECT_EQ(FolderPage::shuffleKey(c.name, 1), c.key) << c.name;
    // A negative seed counts as its two's-complement pattern; nothing overflows.
    EXPECT_EQ(FolderPage::shuffleKey("a.jpg", -1), 0x3E039DA15BF36573ull);
    // The largest and smallest seeds are pinned too, since a change in how the seed is mixed in
    // would reshuffle photos for stored seeds.
    EXPECT_EQ(FolderPage::shuffleKey("a.jpg", std::numeric_limits<std::int64_t>::max()),
              0x215D4474E7A46718ull);
    EXPECT_EQ(FolderPage::shuffleKey("IMG_0001.JPG", std::numeric_limits<std::int64_t>::min()),
              0xE65B7E209D88C4DDull);
}

TEST(Shuffle, OrdersByKeyAndKeepsTiesInInputOrder) {
    const auto utc = calendar::Calendar::utc();
    const auto abcd = urlsNamed({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
    EXPECT_EQ(names(FolderPage::ordered(abcd, RotationOrder::shuffle, 1, {}, utc)),
              (std::vector<std::string>{"b.jpg", "c.jpg", "a.jpg", "d.jpg"}));
    EXPECT_EQ(names(FolderPage::ordered(abcd, RotationOrder::shuffle, 2, {}, utc)),
              (std::vector<std::string>{"c.jpg", "b.jpg", "d.jpg", "a.jpg"}));
    EXPECT_EQ(FolderPage::ordered(abcd, RotationOrder::filename, 1, {}, utc), abcd);

    // The same name in two folders: one key, input order kept either way round.
    const std::vector<FileURL> twins{FileURL::fromPath("/x/a.jpg"), FileURL::fromPath("/y/a.jpg"),
                                     FileURL::fromPath("/z/b.jpg")};
    // b.jpg has the lower key and leads both results. The two a.jpg entries share a key, so they
    // follow in input order: x before y for twins, y before x for swapped. A sort that broke ties
    // by path would fail one of the two checks.
    const std::vector<FileURL> swapped{twins[1], twins[0], twins[2]};
    EXPECT_EQ(FolderPage::ordered(twins, RotationOrder::shuffle, 1, {}, utc),
              (std::vector<FileURL>{twins[2], twins[0], twins[1]}));
    EXPECT_EQ(FolderPage::ordered(swapped, RotationOrder::shuffle, 1, {}, utc),
              (std::vector<FileURL>{twins[2], twins[1], twins[0]}));

    // Removing a photo leaves the others' relative order.
    const auto abd = urlsNamed({"a.jpg", "b.jpg", "d.jpg"});
    // The seed 1 order was b, c, a, d, and without c it is b, a, d. This holds because a key comes
    // from the name and the seed, not from the position or the number of photos.
    EXPECT_EQ(names(FolderPage::ordered(abd, RotationOrder::shuffle, 1, {}, utc)),
              (std::vector<std::string>{"b.jpg", "a.jpg", "d.jpg"}));

    for (auto order : {RotationOrder::filename, RotationOrder::shuffle, RotationOrder::anniversary})
        EXPECT_TRUE(FolderPage::ordered({}, order, 7, {}, utc).empty());
}

TEST(CaptureDate, ReadsTheFirstThreePiecesOfTheExifText) {
    struct Case {
        const char* text;
        std::optional<CaptureDate> date;
    };
    // Colons and spaces both separate pieces, and the first three pieces must each read as a whole
    // number. One sign is accepted and the day is not checked against a range, so -30 is kept. A
    // number too large for 64 bits gives no date. In the xx case the later 12 does not step in for
    // the piece that failed.
    const Case cases[] = {
        {"2023:03:30 09:04:28", CaptureDate{2023, 3, 30}},
        {"2023:03:30", CaptureDate{2023, 3, 30}},
        {"  2023::03 :30", CaptureDate{2023, 3, 30}},  // empty pieces are dropped
        {"+2023:+03:-30", CaptureDate{2023, 3, -30}},
        {"2023-03-30 09:04:28", std::nullopt},
        {"2023:xx:30 12", std::nullopt},  // only two of the first three pieces read
        {"2023:03", std::nullopt},
        {"", std::nullopt},
        {"99999999999999999999:01:01", std::nullopt},
        {"+-2023:03:30", std::nullopt},
        {"2023 : 3 : 30 : 12", CaptureDate{2023, 3, 30}},
    };
    for (const Case& c : cases) EXPECT_EQ(FolderPage::captureDate(c.text), c.date) << c.text;
}

class FolderPageFiles : public ::testing::Test {
protected:
    test::TempFolder temp;
};

TEST_F(FolderPageFiles, ListsInNameOrderWithoutHiddenEntries) {
    for (const char* name : {"IMG_10.jpg", "IMG_2.jpg", "img_1.JPG", "a.png", "A.png",
                             ".hidden.jpg", "notes.txt", "Z.heic"})
        temp.write(name, "x");
    fs::create_directory(temp / "IMG_3 folder");
    // Runs of digits compare as numbers, so 2, 3 and 10 follow each other, and letter case decides
    // only between names that are otherwise equal, as with A.png and a.png. The text file and the
    // folder stay in, because list does not filter by kind; files does that.
    EXPECT_EQ(names(FolderPage::list(temp.url())),
              (std::vector<std::string>{"A.png", "a.png", "img_1.JPG", "IMG_2.jpg", "IMG_3 folder",
                                        "IMG_10.jpg", "notes.txt", "Z.heic"}));
    try {
        // A missing folder has to throw instead of looking like an empty one. FAIL() marks the
        // case where the call returns.
        FolderPage::list(temp.url("missing"));
        FAIL();
    } catch (const files::FileError& e) {
        EXPECT_EQ(e.code(), files::FileError::Code::noSuchFile);
    }
}

TEST_F(FolderPageFiles, KeepsOnlyEligiblePhotos) {
    // The same valid JPEG goes under several names, so where one of them is refused the cause is
    // its name or its kind of entry, not its pixels.
    const std::string photo = test::jpeg();
    temp.write("capital.JPG", photo);
    temp.write("plain.jpeg", photo);
    temp.write("picture.gif", photo);
    temp.write(".hidden.jpg", photo);
    // The next two have a good extension but no image inside, so a check of the name alone would
    // let them through.
    temp.write("empty.jpg", "");
    temp.write("text.jpg", "not an image at all");
    temp.write("inner/nested.jpg", photo);
    fs::create_directory(temp / "folder.jpg");
    // The target is eligible itself, so the refusal of link.jpg can come only from its being a
    // link.
    fs::create_symlink(temp / "plain.jpeg", temp / "link.jpg");
    fs::copy_file(kSkimage + "/truncated.jpg", temp / "truncated.jpg");

    struct Case {
        const char* name;
        bool eligible;
    };
    const Case cases[] = {
        {"capital.JPG", true},  {"plain.jpeg", true}, {"picture.gif", false},
        {".hidden.jpg", false}, {"empty.jpg", false}, {"text.jpg", false},
        {"folder.jpg", false},  {"link.jpg", false},  {"missing.jpg", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FolderPage::isEligible(temp.url(c.name)), c.eligible) << c.name;

    const auto eligible = names(FolderPage::files(temp.url()));
    EXPECT_EQ(eligible[0], "capital.JPG");
    EXPECT_EQ(eligible[1], "plain.jpeg");
    // A truncated JPEG may or may not open; either way the listing goes on.
    EXPECT_LE(eligible.size(), 3u);
}

TEST_F(FolderPageFiles, AnniversariesComeFirst) {
    // The letters fix the name order and the rest of each name repeats the date inside, so an
    // expected list can be read without opening the files.
    temp.write("a-2024-03-30.jpg", test::jpeg("2024:03:30 10:00:00"));
    temp.write("b-2025-03-30.jpg", test::jpeg("2025:03:30 10:00:00"));  // today: not yet one
    temp.write("c-undated.jpg", test::jpeg());
    temp.write("d-2019-03-30.jpg", test::jpeg("2019:03:30"));
    temp.write("e-2023-03-31.jpg", test::jpeg("2023:03:31 10:00:00"));
    temp.write("f-2024-02-29.jpg", test::jpeg("2024:02:29 08:00:00"));
    const auto photos = FolderPage::files(temp.url());
    // All six have to pass the filter, otherwise the orders compared below would be missing names.
    ASSERT_EQ(photos.size(), 6u);
    const auto utc = calendar::Calendar::utc();
    const auto order = [&](json::Date today) {
        return names(FolderPage::ordered(photos, RotationOrder::anniversary, 1, today, utc));
    };
    // On 2025-03-30 the photos from 2024 and 2019 share the month and day of an earlier year and
    // move to the front. The other four, including the one taken today, keep their listing order
    // behind them.
    EXPECT_EQ(order(day(2025, 3, 30)),
              (std::vector<std::string>{"a-2024-03-30.jpg", "d-2019-03-30.jpg", "b-2025-03-30.jpg",
                                        "c-undated.jpg", "e-2023-03-31.jpg", "f-2024-02-29.jpg"}));
    // February 29 comes round only in leap years.
    EXPECT_EQ(order(day(2028, 2, 29)).front(), "f-2024-02-29.jpg");
    // In 2027, which has no February 29, neither February 28 nor March 1 stands in for it, so the
    // listing order comes back unchanged.
    EXPECT_EQ(order(day(2027, 2, 28)), names(photos));
    EXPECT_EQ(order(day(2027, 3, 1)), names(photos));
    // A day the calendar can't place matches nothing.
    EXPECT_EQ(order(json::Date{std::numeric_limits<double>::quiet_NaN()}), names(photos));
}

TEST(FolderPageRealFiles, DatesTheDemoPhotos) {
    const FileURL resources = FileURL::fromPath(QUORVEL_SOURCE_DIR "/resources");
    const auto photos = FolderPage::files(resources);
    // The accesses by index further down rely on this fatal check of exactly three photos.
    ASSERT_EQ(names(photos), (std::vector<std::string>{"20230330_090428.jpg", "20230330_162856.jpg",
                                                       "20230402_173054.jpg"}));
    EXPECT_EQ(FolderPage::captureDate(photos[0]), (CaptureDate{2023, 3, 30}));
    EXPECT_EQ(FolderPage::captureDate(photos[2]), (CaptureDate{2023, 4, 2}));
    const std::vector<FileURL> reversed(photos.rbegin(), photos.rend());
    const auto today = day(2025, 3, 30);
    // The input runs [2], [1], [0]. The two photos of March 30 move ahead of the April one and
    // stay in input order, [1] before [0], so ordered does not sort its matches by name again.
    EXPECT_EQ(FolderPage::ordered(reversed, RotationOrder::anniversary, 1, today,
                                  calendar::Calendar::utc()),
              (std::vector<FileURL>{photos[1], photos[0], photos[2]}));
}

TEST(FolderPageRealFiles, DamagedExifNeverStopsAListing) {
    // DateTime without DateTimeOriginal is no capture date.
    EXPECT_FALSE(FolderPage::captureDate(FileURL::fromPath(kGoexif + "/samples/f1-exif.jpg")));
    test::TempFolder temp;
    for (const auto& entry : fs::directory_iterator(kGoexif + "/corrupt"))
        fs::copy_file(entry.path(), temp / entry.path().filename().native());
    fs::copy_file(kSkimage + "/truncated.jpg", temp / "truncated.jpg");
    const auto listed = FolderPage::list(temp.url());
    // The count is the entries of the corrupt folder plus truncated.jpg, so that folder must
    // supply three. Adding or removing a sample there changes this number.
    EXPECT_EQ(listed.size(), 4u);
    EXPECT_NO_THROW(FolderPage::files(temp.url()));
    // The order is asked for on the unfiltered list, so ordered must also cope with files that the
    // photo filter may have dropped.
    EXPECT_NO_THROW(FolderPage::ordered(listed, RotationOrder::anniversary, 1, day(2025, 3, 30),
                                        calendar::Calendar::utc()));
    for (const FileURL& url : listed) EXPECT_NO_THROW(FolderPage::captureDate(url));
}

}  // namespace
}  // namespace qv
