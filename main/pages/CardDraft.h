#pragma once

#include <optional>
#include <string>

#include "main/collection/GiftItem.h"
#include "main/collection/Postcard.h"
#include "main/collection/SavedDrafts.h"

namespace qv {

// The postcard a draft would make, built from the book's drafts each time the compose page is
// built: the five texts trimmed, the theme as picked.
struct CardDraft {
    static constexpr std::size_t nameLimit = 32;
    static constexpr std::size_t noteLimit = 120;
    static constexpr std::size_t titleLimit = 32;
    static constexpr std::size_t signOffLimit = 20;

    std::string to;
    std::string from;
    std::string note;
    std::string title;
    std::string signOff;
    std::optional<CardTheme> theme;

    static CardDraft of(const SavedDrafts& drafts, const SavedDrafts::Item& item);

    // The first problem in the order the compose page reports them, or none.
    std::optional<std::string> problem(const GiftItem& item) const;
    // No title for a built-in keepsake, an empty one or the item's own; no sign-off when empty
    // or exactly "Love"; the theme only when picked.
    Postcard card(const GiftItem& item) const;
};

}  // namespace qv
