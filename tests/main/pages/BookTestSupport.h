/*
 * Builds the entries, gifts and cards that the book tests feed to their views, with gift() putting
 * a received card on top of what entry() makes.
 */
#pragma once

#include <memory>
#include <string>

#include "main/pages/Book.h"

namespace qv::test {

inline SceneCharm lanternCharm() {
    return {charm::Kind::lantern, 0xFF0000, 0x000000,
            charm::Appearance{120, 40, 128, 30, std::nullopt}};
}

// An empty title falls back to the item's own. It is read from the finished entry, because `item`
// has been moved from by then.
inline std::shared_ptr<BookEntry> entry(std::string id, GiftItem item, std::string title = "") {
    auto made = std::make_shared<BookEntry>(std::move(id), std::move(title), std::move(item));
    if (made->title.empty()) made->title = made->item.title();
    return made;
}

inline Postcard card(std::string from, GiftItem item = GiftItem(lanternCharm())) {
    return {.item = std::move(item),
            .to = "Elsin",
            .from = std::move(from),
            .note = "For your shelf",
            .title = std::nullopt,
            .signOff = std::nullopt,
            .theme = std::nullopt};
}

inline std::shared_ptr<BookEntry> gift(std::string id, std::string from) {
    auto made = entry(std::move(id), GiftItem(lanternCharm()));
    made->received = card(std::move(from));
    return made;
}

}  // namespace qv::test
