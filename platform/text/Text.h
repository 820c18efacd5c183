#pragma once

#include <compare>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Unicode rules for the texts people type (gift fields, captions) and the order of file names.
// Every function takes UTF-8.
namespace qv::text {

// The Unicode scalars of strict UTF-8 (no overlong forms, surrogates or values past U+10FFFF);
// nothing for any other bytes.
std::optional<std::u32string> scalars(std::string_view utf8);

// User-perceived characters: extended grapheme clusters. Invalid UTF-8 counts each replaced
// sequence as one.
std::size_t graphemeCount(std::string_view utf8);

// The first `count` user-perceived characters (all of a shorter text).
std::string graphemePrefix(std::string_view utf8, std::size_t count);

// The trim set: white space and newlines, i.e. the separators (Z*), U+0009...U+000D and U+0085.
bool isWhitespaceOrNewline(char32_t c);
// The control set: general categories Cc and Cf.
bool isControl(char32_t c);

// The text without trim-set scalars at either end (invalid UTF-8 is left as it is).
std::string_view trimmed(std::string_view utf8);
// Nothing but trim-set scalars, or nothing at all.
inline bool isBlank(std::string_view utf8) {
    return trimmed(utf8).empty();
}
// Whether some scalar is in the control set, a line feed excepted when `allowLineFeed`.
// Invalid UTF-8 counts as containing one.
bool containsControl(std::string_view utf8, bool allowLineFeed);

// The order people expect of file names: runs of ASCII digits compare by their value (any
// length, leading zeros ignored), everything else by case-folded scalar. Names that differ only
// in case or leading zeros compare equal, so sort stably from a reproducible order.
std::weak_ordering naturalCompare(std::string_view a, std::string_view b);

}  // namespace qv::text
