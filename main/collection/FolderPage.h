#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <type_traits>
#include <vector>

#include "main/collection/Photo.h"
#include "platform/calendar/Calendar.h"
#include "platform/files/FileURL.h"
#include "platform/json/Coding.h"
#include "platform/json/Date.h"

namespace qv {

// The order in which an album's photos are shown, stored as its raw value.
enum class RotationOrder { filename, shuffle, anniversary };

inline constexpr std::array<json::RawCase<RotationOrder, std::string_view>, 3> rotationOrders{{
    {RotationOrder::filename, "filename"},
    {RotationOrder::shuffle, "shuffle"},
    {RotationOrder::anniversary, "anniversary"},
}};
constexpr const auto& jsonRawValues(std::type_identity<RotationOrder>) {
    return rotationOrders;
}

// How often an album moves on to its next page; the raw value is the hours between moves, with
// 0 for once a day and -1 for never by itself.
enum class Frequency { daily, hourly, twoHours, fourHours, eightHours, manual };

inline constexpr std::array<json::RawCase<Frequency, std::int64_t>, 6> frequencies{{
    {Frequency::daily, 0},
    {Frequency::hourly, 1},
    {Frequency::twoHours, 2},
    {Frequency::fourHours, 4},
    {Frequency::eightHours, 8},
    {Frequency::manual, -1},
}};
constexpr const auto& jsonRawValues(std::type_identity<Frequency>) {
    return frequencies;
}

// The day a photo was taken, as its EXIF text gives it (not checked against a calendar).
struct CaptureDate {
    std::int64_t year = 0;
    std::int64_t month = 0;
    std::int64_t day = 0;
    friend bool operator==(const CaptureDate&, const CaptureDate&) = default;
};

// The inputs of one page build. Photos are compared by canonical path.
struct RotationOptions {
    RotationOrder order = RotationOrder::filename;
    std::int64_t seed = 1;
    // When present, only these photos may appear.
    std::optional<std::set<files::FileURL>> approved;
    // Photos that never appear.
    std::set<files::FileURL> excluded;
    // Shelf place to the photo pinned there.
    std::map<std::int64_t, files::FileURL> pins;
    // Photos for the free places first, in this order (to build the same page again).
    std::vector<files::FileURL> preferred;
    // The places a gift stands on.
    std::set<std::int64_t> covered;
    // One place per photo up to three, and a photo behind each gift.
    bool includeBackingPhotos = true;
};

// One page of an album: at most three photos, each on a shelf place, honouring pins, gifts,
// hidden photos and the rotation. The statics say which files of a folder are an album's
// photos, in which order the folder lists them and in which order the album rotates.
class FolderPage {
public:
    // What "today" is for the anniversary order.
    struct Today {
        calendar::Clock clock;
        calendar::Calendar calendar;
        static Today system() { return {calendar::systemClock(), calendar::Calendar::current()}; }
    };

    // The page of `files` (a folder's listing, in listing order) that begins after the photo
    // `after`. `references` is the folder of the three demonstration photos: a photo with the
    // content of one of them is that built-in keepsake. A photo that can't be made is passed
    // over for the rest of the build. Throws files::FileError corruptFile when no file is
    // eligible or nothing could be placed; an error remaking a photo for the final layout is
    // thrown on.
    FolderPage(files::FileURL directory, const std::vector<files::FileURL>& files,
               const std::optional<files::FileURL>& after, const files::FileURL& references,
               const RotationOptions& options, const Today& today);
    // The page of chosen files: the first of equal canonical paths kept, sorted by name like a
    // listing, built as the page of their first one's folder. Throws corruptFile for an empty
    // selection, then as above.
    static FolderPage ofSelection(const std::vector<files::FileURL>& selection,
                                  const std::optional<files::FileURL>& after,
                                  const files::FileURL& references, const RotationOptions& options,
                                  const Today& today);

    files::FileURL directory;
    // In position order; photo i has index i on a page of `slotCount` places.
    std::vector<Photo> photos;
    // The photo after which the next page of the rotation begins.
    files::FileURL last = files::FileURL::fromPath("/");
    // The eligible photos in listing order, without those found unreadable.
    std::vector<files::FileURL> candidates;
    // The album's other photos in rotation order from this page's start, without the page's
    // photos and those found unreadable.
    std::vector<files::FileURL> remaining;
    // The number of places laid out, 1 to 3 (`slots` is a Qt keyword).
    std::int64_t slotCount = 0;
    // For each page position, the shelf place it came from.
    std::vector<std::int64_t> originalSlots;

    // Compared with the file's extension in lower case.
    static constexpr std::array<std::string_view, 8> supportedExtensions{
        "jpeg", "jpg", "heic", "heif", "png", "tif", "tiff", "webp"};

    // The folder's direct entries but hidden ones, in name order (natural order of the last
    // component, ties in byte order). Throws files::FileError when the folder can't be read.
    static std::vector<files::FileURL> list(const files::FileURL& folder);
    // The URLs in list()'s order of their last components.
    static std::vector<files::FileURL> sortedByName(std::vector<files::FileURL> urls);
    // The eligible photos of list(), in the same order.
    static std::vector<files::FileURL> files(const files::FileURL& folder);
    // A supported extension, a regular file (not a link, not hidden), and an image that opens.
    static bool isEligible(const files::FileURL& file);

    // (year, month, day) of the photo's EXIF DateTimeOriginal; nothing without one.
    static std::optional<CaptureDate> captureDate(const files::FileURL& file);
    // The date of an EXIF date text: split at ":" and " ", the first three pieces read as
    // decimal integers (an optional sign allowed), pieces that don't read dropped; nothing
    // unless three numbers remain.
    static std::optional<CaptureDate> captureDate(std::string_view exifDateTime);

    // The URLs in rotation order: `filename` keeps them; `shuffle` sorts by shuffleKey (equal
    // keys keep their order); `anniversary` puts the photos taken on today's month and day in an
    // earlier year first, each group in input order.
    static std::vector<files::FileURL> ordered(std::vector<files::FileURL> urls,
                                               RotationOrder order, std::int64_t seed,
                                               json::Date today,
                                               const calendar::Calendar& calendar);

    // FNV-1a 64 of the bytes.
    static std::uint64_t fnv1a(std::string_view bytes);
    // The SplitMix64 finaliser of fnv1a(name) + seed * 0x9E3779B97F4A7C15 (modulo 2^64).
    static std::uint64_t shuffleKey(std::string_view fileName, std::int64_t seed);
};

}  // namespace qv
