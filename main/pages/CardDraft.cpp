/*
 * Turns raw draft strings into trimmed values, checks them and makes the postcard from them. The
 * trimming happens in of() alone: problem() and card() compare the strings as they stand, so a
 * field holding only spaces counts as empty only in a draft made there. For its last test
 * problem() encodes the postcard card() returns, so the check covers what would be sent.
 */
#include "main/pages/CardDraft.h"

#include "platform/files/FileError.h"
#include "platform/text/Text.h"

namespace qv {

namespace {

std::string trim(const std::string& typed) {
    return std::string(text::trimmed(typed));
}

std::string limited(const char* start, std::size_t limit) {
    return start + std::to_string(limit) + " characters";
}

}  // namespace

CardDraft CardDraft::of(const SavedDrafts& drafts, const SavedDrafts::Item& item) {
    return {trim(drafts.to),  trim(drafts.from),    trim(item.note),
            trim(item.title), trim(drafts.signOff), item.theme};
}

std::optional<std::string> CardDraft::problem(const GiftItem& item) const {
    // Limits are inclusive and count graphemes, not bytes: a 32-grapheme name passes, 33 gives
    // "Keep their name to 32 characters".
    const auto longer = [](const std::string& s, std::size_t limit) {
        return text::graphemeCount(s) > limit;
    };
    if (to.empty()) return "Add who the postcard is for";
    if (longer(to, nameLimit)) return limited("Keep their name to ", nameLimit);
    if (from.empty()) return "Sign it with your name";
    if (longer(from, nameLimit)) return limited("Keep your name to ", nameLimit);
    if (note.empty()) return "Write a short note";
    if (longer(note, noteLimit)) return limited("Keep the note to ", noteLimit);
    if (longer(title, titleLimit)) return limited("Keep the gift name to ", titleLimit);
    if (longer(signOff, signOffLimit)) return limited("Keep the sign-off to ", signOffLimit);
    // The encoding is run only for its exception; a FileError becomes a message, other exceptions
    // reach the caller.
    try {
        (void)card(item).encoded();
    } catch (const files::FileError&) {
        return "Remove special characters";
    }
    return std::nullopt;
}

Postcard CardDraft::card(const GiftItem& item) const {
    // Both text comparisons are exact: "Love" is dropped as a sign-off, "love" is kept.
    const bool untitled =
        item.kind() == GiftItem::Case::prepared || title.empty() || title == item.title();
    return Postcard{
        .item = item,
        .to = to,
        .from = from,
        .note = note,
        .title = untitled ? std::nullopt : std::optional<std::string>(title),
        .signOff = signOff.empty() || signOff == "Love" ? std::nullopt
                                                        : std::optional<std::string>(signOff),
        .theme = theme,
    };
}

}  // namespace qv
