/*
 * Builds pages from temporary album folders and checks which photos they show, in what order and
 * on which tiles. For the table of cases, AlbumFolder writes the files, a ShelfAlbum supplies the
 * rotation options, FolderPage is built from both, and ShelfAlbum::place carries the result back
 * into the album, whose state is then checked. The other tests call FolderPage or ShelfAlbum
 * directly for failures, filters, anniversaries, chosen files, moves and real pictures. Pages get
 * their date from fixedDay instead of the clock.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "main/collection/FolderPage.h"
#include "main/collection/ShelfAlbum.h"
#include "platform/files/FileError.h"
#include "tests/main/collection/CollectionTestSupport.h"
#include "tests/main/collection/PhotoTestSupport.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using files::FileError;
using files::FileURL;

const FileURL kReferences = FileURL::fromPath(test::kResources);

// The closure holds its own copy of the moment, so it stays valid after the return and gives the
// same date at each call. Noon is 12 * 3600 seconds after the start of the day, and both it and
// the returned calendar are in UTC, so the machine's time zone doesn't shift the day.
FolderPage::Today fixedDay(std::int64_t year, std::int64_t month, std::int64_t day) {
    const auto utc = calendar::Calendar::utc();
    const json::Date noon{utc.startOfDay({year, month, day})->sinceReferenceDate + 12 * 3600};
    return {[noon] { return noon; }, utc};
}

// A recognised keepsake adds its title, as in "IMG_0001.jpg Kyoto pagoda"; another photo gives
// just its file name. Comparing these strings therefore checks the kind too.
std::string describe(const Photo& photo) {
    std::string out(photo.url.lastComponent());
    if (photo.kind) out += std::string(" ") + std::string(title(*photo.kind));
    return out;
}

std::vector<std::string> names(const std::vector<FileURL>& urls) {
    std::vector<std::string> out;
    for (const FileURL& url : urls) out.emplace_back(url.lastComponent());
    return out;
}

// Pins hold a FileURL and gifts a string, so the branch is chosen at compile time and the one for
// the other type is discarded.
template <class Value>
std::map<std::int64_t, std::string> named(const std::map<std::int64_t, Value>& entries) {
    std::map<std::int64_t, std::string> out;
    for (const auto& [key, value] : entries) {
        if constexpr (std::is_same_v<Value, FileURL>)
            out.emplace(key, std::string(value.lastComponent()));
        else
            out.emplace(key, value);
    }
    return out;
}

// An album folder of small photos; a name may say what the file holds: "unreadable:c.jpg" is a
// photo whose pixels can't be decoded, "pagoda:c.jpg" a copy of the pagoda's demo photo.
class AlbumFolder {
public:
    // An entry is split at its first colon; without one it is the file name as a whole. Plain
    // entries get a picture whatever their extension, so "notes.txt" holds picture data too. Red
    // grows by 40 per plain picture (0, 40, 80 and so on) to keep the contents apart; an eighth
    // would pass 255.
    explicit AlbumFolder(const std::vector<std::string>& entries) {
        int shade = 0;
        for (const std::string& entry : entries) {
            const auto colon = entry.find(':');
            const std::string name = colon == std::string::npos ? entry : entry.substr(colon + 1);
            const std::string what = colon == std::string::npos ? "" : entry.substr(0, colon);
            if (what == "unreadable")
                fs::copy_file(test::kSkimage + "/truncated.jpg", temp / name);
            else if (what == "pagoda")
                fs::copy_file(test::kPagodaPhoto, temp / name);
            else
                temp.write(name, test::picture(32, 24, qRgb(40 * shade++, 90, 160)));
        }
    }
    FileURL url() const { return temp.url(); }
    FileURL url(const std::string& name) const { return temp.url(name); }

private:
    test::TempFolder temp;
};

// One page build of an album whose pins, gifts and current page are given by file name, and
// what the page and the album hold afterwards.
struct PageCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    std::vector<std::string> files;
    std::map<std::int64_t, std::string> pins = {};
    std::map<std::int64_t, std::string> gifts = {};
    std::vector<std::string> current = {};
    bool resume = false;
    // The photo the rotation goes on after; without it a page that doesn't resume starts at the
    // first file.
    std::optional<std::string> after = std::nullopt;

    std::vector<std::string> photos = {};
    // Where the rotation goes on: FromTheStart ends with c.jpg, and AfterC takes that as `after`
    // and begins with d.jpg.
    std::string last = {};
    std::vector<std::string> remaining = {};
    std::int64_t slotCount = 3;
    // The place each position had before empty places were dropped: {0, 2} means place 1 went and
    // place 2 became position 1.
    std::vector<std::int64_t> originalSlots = {0, 1, 2};
    std::map<std::int64_t, std::string> pinsAfter = {};
    std::map<std::int64_t, std::string> giftsAfter = {};
    std::vector<std::string> candidates = {};  // all eligible files when empty
    std::map<std::string, geo::Rect> tiles = {};
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in PageCase's namespace.
// PrintToStringParamName uses its output as the test's suffix, so it must print nothing but the
// name.
void PrintTo(const PageCase& c, std::ostream* os) {
    *os << c.name;
}

class PageBuild : public ::testing::TestWithParam<PageCase> {};

TEST_P(PageBuild, PlacesTheAlbumsPhotos) {
    const PageCase& c = GetParam();
    const AlbumFolder folder(c.files);
    ShelfAlbum album("Trip", ShelfAlbum::Source::folder(folder.url()));
    // Names are only turned into URLs here, so a pin may point at a file that was never made, such
    // as gone.jpg.
    for (const auto& [place, name] : c.pins) album.pins.emplace(place, folder.url(name));
    for (const auto& [place, gift] : c.gifts) album.gifts.emplace(place, gift);
    for (const std::string& name : c.current) album.current.push_back(folder.url(name));

    const FolderPage page(folder.url(), FolderPage::files(folder.url()),
                          c.after ? std::optional(folder.url(*c.after)) : std::nullopt, kReferences,
                          album.rotationOptions(c.resume), fixedDay(2025, 6, 1));

    std::vector<std::string> photos;
    for (const Photo& photo : page.photos) photos.push_back(describe(photo));
    EXPECT_EQ(photos, c.photos);
    EXPECT_EQ(page.last.lastComponent(), c.last);
    EXPECT_EQ(names(page.remaining), c.remaining);
    EXPECT_EQ(page.slotCount, c.slotCount);
    EXPECT_EQ(page.originalSlots, c.originalSlots);
    EXPECT_EQ(page.directory, folder.url());
    // By default the candidates are the readable files in the order the case lists them, so it
    // must list them as the page sorts them: a and b before IMG_0001, although capitals come first
    // in ASCII. Without a colon, find gives npos and npos + 1 wraps to 0, which keeps the whole
    // name.
    std::vector<std::string> eligible;
    for (const auto& entry : c.files)
        if (!entry.starts_with("unreadable:"))
            eligible.push_back(entry.substr(entry.find(':') + 1));
    EXPECT_EQ(names(page.candidates), c.candidates.empty() ? eligible : c.candidates);
    for (std::size_t i = 0; i < page.photos.size(); ++i) {
        const Photo& photo = page.photos[i];
        EXPECT_EQ(photo.index, std::int64_t(i));
        // Each tile stands at its position of a page of `slotCount` places.
        if (!photo.kind) {
            // Places are 203 apart around 429: three stand at 226, 429 and 632, two at 327.5 and
            // 530.5, a lone one at 429.
            EXPECT_DOUBLE_EQ(photo.tile.midX(),
                             429 + 203 * (double(i) - double(c.slotCount - 1) / 2));
        }
        const std::string file(photo.url.lastComponent());
        EXPECT_EQ(photo.localTitle, file.substr(0, file.rfind('.')));
        if (const auto tile = c.tiles.find(file); tile != c.tiles.end())
            EXPECT_EQ(photo.tile, tile->second) << file;
    }

    // Changes the album, so the options had to be taken before. Pins and gifts go from their old
    // places to the page's positions: in LivePinOnPlaceTwo position 1 has original slot 2, so the
    // pin on 2 becomes a pin on 1.
    album.place(page);
    EXPECT_EQ(named(album.pins), c.pinsAfter);
    EXPECT_EQ(named(album.gifts), c.giftsAfter);
    std::vector<FileURL> shown;
    for (const Photo& photo : page.photos) shown.push_back(photo.url);
    EXPECT_EQ(album.current, shown);
}

const std::vector<std::string> abcde{"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"};
const std::vector<std::string> abcd{"a.jpg", "b.jpg", "c.jpg", "d.jpg"};
const std::string kGift = std::string(64, 'f') + ".quorvel";

// GiftWithItsBackingPhoto shows the order of filling: the open places 0 and 2 take a and b, and
// only then does the gift's place 1 get c behind it. `last` is b, so the backing photo doesn't
// move the rotation on. When all files are on the page, as in DemoCopy, `last` is the first photo
// of the rotation, which shifts the next page by one. With fewer photos than places, the highest
// free places go first: TwoPhotos loses place 2.
INSTANTIATE_TEST_SUITE_P(
    Examples, PageBuild,
    ::testing::Values(
        PageCase{.name = "FromTheStart",
                 .files = abcde,
                 .photos = {"a.jpg", "b.jpg", "c.jpg"},
                 .last = "c.jpg",
                 .remaining = {"d.jpg", "e.jpg"}},
        PageCase{.name = "AfterC",
                 .files = abcde,
                 .after = "c.jpg",
                 .photos = {"d.jpg", "e.jpg", "a.jpg"},
                 .last = "a.jpg",
                 .remaining = {"b.jpg", "c.jpg"}},
        // Both photos fit, so the next page starts one photo further.
        PageCase{.name = "TwoPhotos",
                 .files = {"a.jpg", "b.jpg"},
                 .photos = {"a.jpg", "b.jpg"},
                 .last = "a.jpg",
                 .slotCount = 2,
                 .originalSlots = {0, 1}},
        PageCase{.name = "TwoPhotosAfterA",
                 .files = {"a.jpg", "b.jpg"},
                 .after = "a.jpg",
                 .photos = {"b.jpg", "a.jpg"},
                 .last = "b.jpg",
                 .slotCount = 2,
                 .originalSlots = {0, 1}},
        PageCase{.name = "PinOnPlaceOne",
                 .files = abcd,
                 .pins = {{1, "c.jpg"}},
                 .photos = {"a.jpg", "c.jpg", "b.jpg"},
                 .last = "b.jpg",
                 .remaining = {"d.jpg"},
                 .pinsAfter = {{1, "c.jpg"}}},
        // c is pinned already, so the rotation after b goes on with d and a.
        PageCase{.name = "PinOnPlaceOneAfterB",
                 .files = abcd,
                 .pins = {{1, "c.jpg"}},
                 .after = "b.jpg",
                 .photos = {"d.jpg", "c.jpg", "a.jpg"},
                 .last = "a.jpg",
                 .remaining = {"b.jpg"},
                 .pinsAfter = {{1, "c.jpg"}}},
        // A pin naming a photo that is gone holds no place and is dropped.
        PageCase{.name = "PinOfAMissingPhoto",
                 .files = {"a.jpg", "b.jpg"},
                 .pins = {{2, "gone.jpg"}},
                 .photos = {"a.jpg", "b.jpg"},
                 .last = "a.jpg",
                 .slotCount = 2,
                 .originalSlots = {0, 1}},
        PageCase{.name = "GiftWithItsBackingPhoto",
                 .files = abcde,
                 .gifts = {{1, kGift}},
                 .photos = {"a.jpg", "c.jpg", "b.jpg"},
                 .last = "b.jpg",
                 .remaining = {"d.jpg", "e.jpg"},
                 .giftsAfter = {{1, kGift}}},
        // Places 1 and 0 go; the gift's place 2 is kept, its backing photo at position 0.
        PageCase{.name = "LonePhotoUnderAGiftOnPlaceTwo",
                 .files = {"a.jpg"},
                 .gifts = {{2, kGift}},
                 .photos = {"a.jpg"},
                 .last = "a.jpg",
                 .slotCount = 1,
                 .originalSlots = {2},
                 .giftsAfter = {{0, kGift}}},
        // Place 1 goes: place 2 holds a live pin. The pin follows its photo to position 1.
        PageCase{.name = "LivePinOnPlaceTwo",
                 .files = {"a.jpg", "b.jpg"},
                 .pins = {{2, "b.jpg"}},
                 .photos = {"a.jpg", "b.jpg"},
                 .last = "a.jpg",
                 .slotCount = 2,
                 .originalSlots = {0, 2},
                 .pinsAfter = {{1, "b.jpg"}}},
        PageCase{.name = "Resume",
                 .files = abcde,
                 .current = {"c.jpg", "a.jpg", "e.jpg"},
                 .resume = true,
                 .photos = {"c.jpg", "a.jpg", "e.jpg"},
                 .last = "e.jpg",
                 .remaining = {"b.jpg", "d.jpg"}},
        // The photo under a gift is not preferred: the gift keeps its place, a new backing
        // photo comes from the rotation after the last preferred one.
        PageCase{.name = "ResumeUnderAGift",
                 .files = abcde,
                 .gifts = {{0, kGift}},
                 .current = {"a.jpg", "b.jpg", "c.jpg"},
                 .resume = true,
                 .photos = {"d.jpg", "b.jpg", "c.jpg"},
                 .last = "c.jpg",
                 .remaining = {"e.jpg", "a.jpg"},
                 .giftsAfter = {{0, kGift}}},
        // c can't be decoded: passed over for the rest of the build and not a candidate.
        PageCase{.name = "UnreadableFile",
                 .files = {"a.jpg", "b.jpg", "unreadable:c.jpg", "d.jpg", "e.jpg"},
                 .photos = {"a.jpg", "b.jpg", "d.jpg"},
                 .last = "d.jpg",
                 .remaining = {"e.jpg"},
                 .candidates = {"a.jpg", "b.jpg", "d.jpg", "e.jpg"}},
        // A copy of the pagoda's demo photo: that keepsake, on its square print.
        PageCase{.name = "DemoCopy",
                 .files = {"a.jpg", "b.jpg", "pagoda:IMG_0001.jpg"},
                 .photos = {"a.jpg", "b.jpg", "IMG_0001.jpg Kyoto pagoda"},
                 .last = "a.jpg",
                 .tiles = {{"IMG_0001.jpg", {{556, 116}, {152, 152}}}}}),
    ::testing::PrintToStringParamName());

// A plain TEST runs once and doesn't take the cases of the parameterised class with the same name.
TEST(PageBuild, FailsWithoutAPhotoItCanShow) {
    const AlbumFolder none({"notes.txt"});
    const AlbumFolder unreadable({"unreadable:a.jpg", "unreadable:b.jpg"});
    for (const AlbumFolder* folder : {&none, &unreadable}) {
        // The folder is listed inside the lambda, so an error from the listing is caught as well
        // as one from the build.
        EXPECT_EQ(test::fileErrorOf([&] {
                      FolderPage(folder->url(), FolderPage::list(folder->url()), std::nullopt,
                                 kReferences, RotationOptions{}, fixedDay(2025, 6, 1));
                  }),
                  FileError::Code::corruptFile);
    }
    EXPECT_EQ(test::fileErrorOf([] {
                  FolderPage::ofSelection({}, std::nullopt, kReferences, RotationOptions{},
                                          fixedDay(2025, 6, 1));
              }),
              FileError::Code::corruptFile);

    // Without backing photos a page whose every place holds a gift has no photo, and that is
    // no failure.
    const AlbumFolder one({"a.jpg"});
    // Gifts cover all three places. Unlike LonePhotoUnderAGiftOnPlaceTwo, where the page shrinks
    // to one slot, no place is dropped, so slotCount stays 3, and `last` still names a file to go
    // on after.
    RotationOptions covered;
    covered.covered = {0, 1, 2};
    covered.includeBackingPhotos = false;
    const FolderPage empty(one.url(), FolderPage::files(one.url()), std::nullopt, kReferences,
                           covered, fixedDay(2025, 6, 1));
    EXPECT_TRUE(empty.photos.empty());
    EXPECT_EQ(empty.slotCount, 3);
    EXPECT_EQ(empty.last.lastComponent(), "a.jpg");
}

TEST(PageBuild, HonoursApprovedAndHiddenPhotosByCanonicalPath) {
    const AlbumFolder folder({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
    // b isn't approved, and c is both approved and excluded, where exclusion wins, so a and d
    // remain. The filters apply to the candidates as well as to the photos shown. The excluded
    // path leaves the folder by ".." and enters it again, so comparing raw strings would miss c.
    RotationOptions options;
    // Spelled through "." components: the same photos.
    options.approved = {FileURL::fromPath(folder.url().path() + "/./a.jpg"), folder.url("c.jpg"),
                        folder.url("d.jpg")};
    options.excluded = {FileURL::fromPath(folder.url().path() + "/../" +
                                          std::string(folder.url().lastComponent()) + "/c.jpg")};
    const FolderPage page(folder.url(), FolderPage::files(folder.url()), std::nullopt, kReferences,
                          options, fixedDay(2025, 6, 1));
    std::vector<std::string> photos;
    for (const Photo& photo : page.photos) photos.push_back(describe(photo));
    EXPECT_EQ(photos, (std::vector<std::string>{"a.jpg", "d.jpg"}));
    EXPECT_EQ(names(page.candidates), (std::vector<std::string>{"a.jpg", "d.jpg"}));
}

// Only month and day count. On June 1, b from 2022 and c from 2019 come first, in name order and
// not by year, and a takes the third place; d is written without a date and no longer fits. On
// March 30 only a matches, and b and c follow by name.
TEST(PageBuild, PutsTodaysAnniversariesFirst) {
    test::TempFolder temp;
    temp.write("a.jpg", test::jpeg("2021:03:30 10:00:00"));
    temp.write("b.jpg", test::jpeg("2022:06:01 10:00:00"));
    temp.write("c.jpg", test::jpeg("2019:06:01 08:00:00"));
    temp.write("d.jpg", test::jpeg());
    RotationOptions options;
    options.order = RotationOrder::anniversary;
    const auto build = [&](const FolderPage::Today& today) {
        const FolderPage page(temp.url(), FolderPage::files(temp.url()), std::nullopt, kReferences,
                              options, today);
        std::vector<std::string> photos;
        for (const Photo& photo : page.photos) photos.push_back(describe(photo));
        return photos;
    };
    EXPECT_EQ(build(fixedDay(2025, 6, 1)), (std::vector<std::string>{"b.jpg", "c.jpg", "a.jpg"}));
    EXPECT_EQ(build(fixedDay(2025, 3, 30)), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
}

TEST(PageBuild, BuildsAPageOfChosenFiles) {
    // Digits compare as numbers: IMG_2 comes before IMG_10, where a plain string comparison would
    // put IMG_10 first. IMG_3 is in the folder but not chosen, so it stays off the page.
    const AlbumFolder folder({"IMG_10.jpg", "IMG_2.jpg", "IMG_3.jpg"});
    const std::string path = folder.url().path();
    // Duplicates by canonical path count once; the files come in name order.
    const FolderPage page =
        FolderPage::ofSelection({folder.url("IMG_10.jpg"), FileURL::fromPath(path + "/./IMG_2.jpg"),
                                 folder.url("IMG_2.jpg"), folder.url("IMG_10.jpg")},
                                std::nullopt, kReferences, RotationOptions{}, fixedDay(2025, 6, 1));
    std::vector<std::string> photos;
    for (const Photo& photo : page.photos) photos.push_back(describe(photo));
    EXPECT_EQ(photos, (std::vector<std::string>{"IMG_2.jpg", "IMG_10.jpg"}));
    // Compared in standardized form, since one of the given URLs spells the folder with a "."
    // component.
    EXPECT_EQ(page.directory.standardized(), folder.url());
    EXPECT_EQ(page.slotCount, 2);
}

TEST(ShelfAlbum, MovesAPhotoWithItsPinAndGift) {
    const FileURL a = FileURL::fromPath("/p/a.jpg"), b = FileURL::fromPath("/p/b.jpg"),
                  c = FileURL::fromPath("/p/c.jpg");
    struct Case {
        std::int64_t from, to;
        std::vector<FileURL> current;
        std::map<std::int64_t, FileURL> pins;
        std::map<std::int64_t, std::string> gifts;
    };
    // The album starts as a, b, c with a pinned at 0 and a gift at 1. Moving 0 to 2 gives b, c, a:
    // the pin follows a to 2, and the gift stays with b, going from 1 to 0. Moving 2 to 0 pushes
    // both up by one.
    const Case cases[] = {
        {0, 2, {b, c, a}, {{2, a}}, {{0, "g"}}},
        {2, 0, {c, a, b}, {{1, a}}, {{2, "g"}}},
        {1, 1, {a, b, c}, {{0, a}}, {{1, "g"}}},
        // Out of range: nothing changes.
        {-1, 0, {a, b, c}, {{0, a}}, {{1, "g"}}},
        {0, 3, {a, b, c}, {{0, a}}, {{1, "g"}}},
        {3, 0, {a, b, c}, {{0, a}}, {{1, "g"}}},
    };
    for (const Case& c : cases) {
        ShelfAlbum album("Trip", ShelfAlbum::Source::demo());
        // The loop's c hides the URL of that name, so the third path is written out.
        album.current = {a, b, FileURL::fromPath("/p/c.jpg")};
        album.pins = {{0, a}};
        album.gifts = {{1, "g"}};
        album.move(c.from, c.to);
        EXPECT_EQ(album.current, c.current) << c.from << " to " << c.to;
        EXPECT_EQ(album.pins, c.pins) << c.from << " to " << c.to;
        EXPECT_EQ(album.gifts, c.gifts) << c.from << " to " << c.to;
    }
}

TEST(ShelfAlbum, ListsPinnedPhotosAndShelvedGiftsAsPinned) {
    ShelfAlbum album("Trip", ShelfAlbum::Source::demo());
    album.pins = {{0, FileURL::fromPath("/p/./a.jpg")}, {2, FileURL::fromPath("/p/b.jpg")}};
    album.gifts = {{1, kGift}};
    // Pins are listed by path as spelled, with the "." kept, unlike approved and excluded photos,
    // which match by canonical path. Gifts are listed by name.
    EXPECT_EQ(album.pinnedIDs(), (std::set<std::string>{"/p/./a.jpg", "/p/b.jpg", kGift}));
}

// Photos of the Debian packages: PNGs, a JPEG turned by its EXIF orientation and a truncated
// JPEG whose header reads but whose pixels don't.
class RealPhotos : public ::testing::Test {
protected:
    // truncated.jpg sorts after the four readable files, so a rotation reaching the end of the
    // folder must step over it before wrapping.
    RealPhotos() {
        for (const char* name : {"astronaut.png", "chelsea.png", "coffee.png", "truncated.jpg"})
            fs::copy_file(test::kSkimage + "/" + name, temp / name);
        fs::copy_file(test::kGoexif + "/samples/f6-exif.jpg", temp / "f6-exif.jpg");
    }
    FolderPage page(const std::optional<std::string>& after) const {
        return FolderPage(temp.url(), FolderPage::files(temp.url()),
                          after ? std::optional(temp.url(*after)) : std::nullopt, kReferences,
                          RotationOptions{}, fixedDay(2025, 6, 1));
    }
    test::TempFolder temp;
};

TEST_F(RealPhotos, MakeTheirPages) {
    const FolderPage first = page(std::nullopt);
    ASSERT_EQ(first.photos.size(), 3u);
    EXPECT_EQ(describe(first.photos[0]), "astronaut.png");
    EXPECT_EQ(describe(first.photos[1]), "chelsea.png");
    const Photo& coffee = first.photos[2];
    EXPECT_EQ(describe(coffee), "coffee.png");
    // The third place is centred at x 429 + 203 = 632 and y 192. A tile 158 wide starts at 632 -
    // 79 = 553, and the picture's 3:2 shape makes it 158 / 1.5 high, half of that above 192.
    EXPECT_DOUBLE_EQ(coffee.tile.minX(), 553);
    EXPECT_DOUBLE_EQ(coffee.tile.minY(), 192 - 158 / 1.5 / 2);
    EXPECT_DOUBLE_EQ(coffee.tile.width(), 158);
    EXPECT_DOUBLE_EQ(coffee.tile.height(), 158 / 1.5);

    // After coffee.png the rotation takes f6-exif.jpg, passes over truncated.jpg and wraps to
    // astronaut.png and chelsea.png. That leaves coffee.png alone as remaining; the truncated file
    // is not counted there either.
    const FolderPage next = page("coffee.png");
    ASSERT_EQ(next.photos.size(), 3u);
    const Photo& turned = next.photos[0];
    EXPECT_EQ(describe(turned), "f6-exif.jpg");
    EXPECT_EQ(describe(next.photos[1]), "astronaut.png");
    EXPECT_EQ(describe(next.photos[2]), "chelsea.png");
    EXPECT_EQ(names(next.candidates), (std::vector<std::string>{"astronaut.png", "chelsea.png",
                                                                "coffee.png", "f6-exif.jpg"}));
    EXPECT_EQ(names(next.remaining), (std::vector<std::string>{"coffee.png"}));
    // Upright: EXIF orientation 6 turns the 80 x 40 picture on its side.
    EXPECT_EQ(turned.thumbnail.width(), 40);
    EXPECT_EQ(turned.thumbnail.height(), 80);
    // The tile has the turned picture's 1:2 shape and is centred on the first of three places:
    // 183.5 + 42.5 = 226 and 107 + 85 = 192.
    EXPECT_EQ(turned.tile, (geo::Rect{{183.5, 107}, {85, 170}}));
}

}  // namespace
}  // namespace qv
