/*
 * Finds the album photos in a folder, puts them in name order and then in the album's rotation
 * order. files() sorts the folder's entries and drops those that fail the eligibility test, the
 * same one isEligible() applies to a single file. ordered() builds on the order it is given, both
 * to leave filename order alone and to settle ties. Shuffling needs just the file names and a
 * seed, while the anniversary order opens the photos to read their EXIF dates.
 */
#include "main/collection/FolderPage.h"

#include <algorithm>
#include <charconv>
#include <numeric>

#include "platform/files/FileSystem.h"
#include "platform/imageio/ImageSource.h"
#include "platform/text/Text.h"

namespace qv {

namespace {

using files::DirectoryEntry;
using files::FileURL;

// Name order: the natural order of the names, and names it calls equal ("a.jpg", "A.jpg") in
// byte order, so that they come in the same order on every run.
template <class T, class Name>
void sortByName(std::vector<T>& items, Name name) {
    // The byte order pass must come first, because the stable sort below keeps its order among
    // names that compare equal. "A.jpg" then precedes "a.jpg" (65 against 97), however the folder
    // was read.
    std::sort(items.begin(), items.end(),
              [&](const T& a, const T& b) { return name(a) < name(b); });
    std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) {
        return text::naturalCompare(name(a), name(b)) < 0;
    });
}

std::vector<DirectoryEntry> sortedEntries(const FileURL& folder) {
    std::vector<DirectoryEntry> entries = files::listDirectory(folder);
    sortByName(entries, [](const DirectoryEntry& e) -> std::string_view { return e.name; });
    return entries;
}

bool hasSupportedExtension(const FileURL& file) {
    // Lowered by hand for ASCII letters, so "JPG" matches "jpg" whatever the locale.
    std::string extension(file.pathExtension());
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return std::ranges::find(FolderPage::supportedExtensions, extension) !=
           FolderPage::supportedExtensions.end();
}

// The steps after the file's facts are known. Aliases and cloud placeholders don't exist here.
bool isEligibleEntry(const DirectoryEntry& entry) {
    // Opening the image is the costly step, so it comes last, and && stops at the first test that
    // fails. A folder called x.jpg is refused without being opened.
    return hasSupportedExtension(entry.url) && entry.isRegularFile() && !entry.isHidden() &&
           imageio::ImageSource::open(entry.url.path()).has_value();
}

// A decimal integer with an optional sign, the whole piece.
std::optional<std::int64_t> parseInteger(std::string_view piece) {
    // from_chars reads a minus sign but no plus sign, so the plus is removed here. Without the
    // second test "+-5" would then read as -5.
    if (!piece.empty() && piece.front() == '+') {
        piece.remove_prefix(1);
        if (!piece.empty() && piece.front() == '-') return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // The number must fill the piece: "05" gives 5, while "17x" stops at the x and is refused. A
    // number too large for 64 bits is refused through error.
    if (piece.empty() || error != std::errc() || end != piece.data() + piece.size())
        return std::nullopt;
    return value;
}

}  // namespace

std::vector<FileURL> FolderPage::list(const FileURL& folder) {
    std::vector<FileURL> urls;
    for (DirectoryEntry& entry : sortedEntries(folder)) urls.push_back(std::move(entry.url));
    return urls;
}

std::vector<FileURL> FolderPage::sortedByName(std::vector<FileURL> urls) {
    sortByName(urls, [](const FileURL& url) { return url.lastComponent(); });
    return urls;
}

std::vector<FileURL> FolderPage::files(const FileURL& folder) {
    std::vector<FileURL> urls;
    for (DirectoryEntry& entry : sortedEntries(folder))
        if (isEligibleEntry(entry)) urls.push_back(std::move(entry.url));
    return urls;
}

bool FolderPage::isEligible(const FileURL& file) {
    return isEligibleEntry(
        {std::string(file.lastComponent()), file, files::linkStatus(file.path())});
}

std::optional<CaptureDate> FolderPage::captureDate(const FileURL& file) {
    const auto source = imageio::ImageSource::open(file.path());
    if (!source) return std::nullopt;
    const auto text = source->dateTimeOriginal();
    if (!text) return std::nullopt;
    return captureDate(*text);
}

std::optional<CaptureDate> FolderPage::captureDate(std::string_view text) {
    std::vector<std::string_view> pieces;
    for (std::size_t i = 0; i < text.size() && pieces.size() < 3;) {
        // When no separator is left, min() turns npos into the text's length, which ends the last
        // piece. Adjacent separators give no piece: "2021: 5:17 09:30:00" yields 2021, 5 and 17,
        // and the loop stops before the time.
        const std::size_t end = std::min(text.find_first_of(": ", i), text.size());
        if (end > i) pieces.push_back(text.substr(i, end - i));
        i = end + 1;
    }
    std::vector<std::int64_t> numbers;
    for (const auto piece : pieces)
        if (const auto n = parseInteger(piece)) numbers.push_back(*n);
    // A dropped piece is not replaced by a later one: "2021:xx:17 09:30:00" leaves 2021 and 17, so
    // there is no date.
    if (numbers.size() != 3) return std::nullopt;
    return CaptureDate{numbers[0], numbers[1], numbers[2]};
}

std::uint64_t FolderPage::fnv1a(std::string_view bytes) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (const char c : bytes) {
        // Where char is signed, a byte such as 0xE9 would otherwise widen to 0xFFFFFFFFFFFFFFE9
        // and change the hash of non-ASCII names.
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001B3ull;
    }
    return h;
}

std::uint64_t FolderPage::shuffleKey(std::string_view fileName, std::int64_t seed) {
    // The sum and product wrap modulo 2^64, which is well defined for unsigned values, so a
    // negative seed works too.
    std::uint64_t x = fnv1a(fileName) + static_cast<std::uint64_t>(seed) * 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

std::vector<FileURL> FolderPage::ordered(std::vector<FileURL> urls, RotationOrder order,
                                         std::int64_t seed, json::Date today,
                                         const calendar::Calendar& calendar) {
    switch (order) {
        case RotationOrder::filename:
            return urls;
        case RotationOrder::shuffle: {
            // A key depends on name and seed alone, so adding a photo doesn't change how the
            // others stand to each other. The keys are complete before the first URL is moved out,
            // because they are computed from the names in urls.
            std::vector<std::pair<std::uint64_t, std::size_t>> keys;
            keys.reserve(urls.size());
            for (std::size_t i = 0; i < urls.size(); ++i)
                keys.emplace_back(shuffleKey(urls[i].lastComponent(), seed), i);
            // Positions break ties, so the sort is stable.
            std::sort(keys.begin(), keys.end());
            std::vector<FileURL> out;
            out.reserve(urls.size());
            for (const auto& [key, i] : keys) out.push_back(std::move(urls[i]));
            return out;
        }
        case RotationOrder::anniversary: {
            const auto now = calendar.components(today);
            const auto isAnniversary = [&](const FileURL& url) {
                // Without a calendar date for today no photo matches, and the input order stands.
                if (!now) return false;
                const auto taken = captureDate(url);
                // The year must be earlier: on 17 May 2024 a photo from 17 May 2021 moves to the
                // front, but one taken that day doesn't.
                return taken && taken->month == now->month && taken->day == now->day &&
                       taken->year < now->year;
            };
            // The predicate runs once per URL and opens the photo's file, so the cost grows with
            // the size of the album.
            std::stable_partition(urls.begin(), urls.end(), isAnniversary);
            return urls;
        }
    }
    return urls;
}

}  // namespace qv
