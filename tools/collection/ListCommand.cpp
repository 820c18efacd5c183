// `collection list FOLDER [--order filename|shuffle|anniversary] [--seed N] [--today YYYY-MM-DD]`:
// the eligible photos of a folder in rotation order, a line each: the path, a tab and the
// capture date (YYYY-MM-DD) or "-".
#include <charconv>
#include <cstdio>
#include <string>

#include "main/collection/FolderPage.h"
#include "platform/files/FileError.h"
#include "tools/common/Subcommands.h"

namespace qv {
namespace {

// The whole text must be one decimal integer that fits 64 bits. from_chars skips no spaces and
// takes no plus sign, so " 7" and "+7" give nothing, while "-7" is read.
std::optional<std::int64_t> integer(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it can't use without calling that an error: "12x"
    // yields 12 with end at the x, so the end has to be compared too.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The start of a day given as YYYY-MM-DD, in the user's zone.
std::optional<json::Date> dayNamed(std::string_view text, const calendar::Calendar& calendar) {
    // The fixed length and dashes keep the substr positions below in range: "2024-03-09" splits
    // into 2024, 3 and 9, while "2024-3-9" has eight characters and is refused.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const auto y = integer(text.substr(0, 4)), m = integer(text.substr(5, 2)),
               d = integer(text.substr(8, 2));
    if (!y || !m || !d) return std::nullopt;
    return calendar.startOfDay({*y, *m, *d});
}

// Options are checked before the folder is read, so a bad one ends with status 1 and no photo
// lines.
int list(const tools::Arguments& arguments) {
    const auto order = json::fromRawValue<RotationOrder>(
        std::string_view(arguments.value("--order").value_or("filename")));
    if (!order) return tools::fail("--order takes filename, shuffle or anniversary");
    // Without --seed the seed is 1, so it doesn't vary from run to run.
    const auto seed = integer(arguments.value("--seed").value_or("1"));
    if (!seed) return tools::fail("--seed takes a 64-bit integer");
    const calendar::Calendar calendar = calendar::Calendar::current();
    // The clock's time stands unless --today replaces it with the start of the given day, found
    // with the same calendar that the ordering uses.
    json::Date today = calendar::systemClock()();
    if (const auto given = arguments.value("--today")) {
        const auto day = dayNamed(*given, calendar);
        if (!day) return tools::fail("--today takes a date YYYY-MM-DD");
        today = *day;
    }
    try {
        const auto folder = files::FileURL::fromPath(arguments.positional[0]);
        for (const auto& url :
             FolderPage::ordered(FolderPage::files(folder), *order, *seed, today, calendar)) {
            std::string date = "-";
            if (const auto taken = FolderPage::captureDate(url)) {
                char text[64];
                // The casts match %lld whatever integer type the fields have. Three 64-bit numbers
                // of at most 20 characters, two dashes and the terminator need 63 bytes, so text
                // can't be cut short.
                std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", (long long)taken->year,
                              (long long)taken->month, (long long)taken->day);
                date = text;
            }
            std::printf("%s\t%s\n", url.path().c_str(), date.c_str());
        }
    } catch (const files::FileError& e) {
        return tools::fail(e.localizedDescription());
    }
    return 0;
}

const tools::Registration registration{{
    .name = "list",
    .usage = "FOLDER [--order filename|shuffle|anniversary] [--seed N] [--today YYYY-MM-DD]",
    .positional = 1,
    .options = {{"--order", true}, {"--seed", true}, {"--today", true}},
    .run = list,
}};

}  // namespace
}  // namespace qv
