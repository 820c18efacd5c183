/*
 * Ties each reason for leaving a photo framed to a stored name and a user-facing sentence, and
 * turns stored names back into reasons. Everything is constexpr and holds no state. The reverse
 * lookup walks the array and compares with the forward mapping, so each name is spelled once; a
 * new enumerator needs a case in both switches and an entry in the array.
 */
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace qv {

// Why a photo stays a framed photo. The order is the listing order users and
// stored records see.
enum class SkipReason { unavailable, frame, noSubject, cutOff, size, people, living, unsupported };

// The size is written out, so the array doesn't grow with the enum. An enumerator left out here
// would still have a name, but skipReasonNamed() couldn't find it.
inline constexpr std::array<SkipReason, 8> allSkipReasons{
    SkipReason::unavailable, SkipReason::frame,  SkipReason::noSubject, SkipReason::cutOff,
    SkipReason::size,        SkipReason::people, SkipReason::living,    SkipReason::unsupported};

// The case name, which is also the stored form.
constexpr std::string_view name(SkipReason reason) {
    switch (reason) {
        case SkipReason::unavailable: return "unavailable";
        case SkipReason::frame: return "frame";
        case SkipReason::noSubject: return "noSubject";
        case SkipReason::cutOff: return "cutOff";
        case SkipReason::size: return "size";
        case SkipReason::people: return "people";
        case SkipReason::living: return "living";
        case SkipReason::unsupported: return "unsupported";
    }
    // Reached only by a value that is none of the enumerators, such as a cast integer; the view is
    // then empty.
    return {};
}

// The match is exact: "cutOff" gives a reason, "cutoff" gives nothing.
constexpr std::optional<SkipReason> skipReasonNamed(std::string_view text) {
    for (auto reason : allSkipReasons) {
        if (name(reason) == text) return reason;
    }
    return std::nullopt;
}

// What the user is told.
constexpr std::string_view message(SkipReason reason) {
    switch (reason) {
        case SkipReason::unavailable: return "Subject detection couldn't run on this photo";
        case SkipReason::frame: return "You chose to keep this as a framed photo";
        case SkipReason::noSubject: return "No single subject stands apart from the background";
        case SkipReason::cutOff: return "The subject runs off the edge of the photo";
        case SkipReason::size: return "The subject is too small or too thin to carve";
        case SkipReason::people: return "Possible person or hand in the selection";
        case SkipReason::living: return "Pets, animals, and plants stay as photos";
        case SkipReason::unsupported: return "This doesn't look like an object Quorvel can carve";
    }
    return {};
}

}  // namespace qv
