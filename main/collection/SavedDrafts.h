#pragma once

#include <map>
#include <optional>
#include <string>

#include "main/collection/Postcard.h"
#include "platform/json/Coding.h"

namespace qv {

// What the user has typed for the postcards of the collection book: recipient, sender and
// sign-off shared by every keepsake, and per book entry a note, a gift name and a theme. Saved
// as "Drafts.json" in the collection folder.
struct SavedDrafts {
    struct Item {
        std::string note;
        std::string title;  // empty when none was typed
        std::optional<CardTheme> theme;

        void encode(json::ObjectWriter& out) const;
        static Item decode(const json::ObjectReader& in);
        friend bool operator==(const Item&, const Item&) = default;
    };

    std::string to;
    std::string from;
    std::string signOff;
    // Keyed by the book entry's id.
    std::map<std::string, Item> items;

    // The book's start when no drafts can be read.
    static SavedDrafts empty() { return {"", "", "Love", {}}; }
    // The drafts the book shows with the demonstration album.
    static SavedDrafts demonstration() { return {"Elsin", "Tavin", "Love", {}}; }

    // {"to", "from", "signOff", "items"}, all required; an item's "theme" is optional.
    void encode(json::ObjectWriter& out) const;
    static SavedDrafts decode(const json::ObjectReader& in);
    friend bool operator==(const SavedDrafts&, const SavedDrafts&) = default;
};

}  // namespace qv
