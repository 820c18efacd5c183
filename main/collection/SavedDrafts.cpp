/*
 * Stores the typed drafts as JSON and reads them back, the items as a map of nested objects. The
 * texts are not tested here, so a blank or overlong draft survives saving.
 */
#include "main/collection/SavedDrafts.h"

namespace qv {

void SavedDrafts::Item::encode(json::ObjectWriter& out) const {
    out.field("note", note);
    out.field("title", title);
    out.optionalField("theme", theme);
}

SavedDrafts::Item SavedDrafts::Item::decode(const json::ObjectReader& in) {
    return {in.field<std::string>("note"), in.field<std::string>("title"),
            in.optionalField<CardTheme>("theme")};
}

void SavedDrafts::encode(json::ObjectWriter& out) const {
    out.field("to", to);
    out.field("from", from);
    out.field("signOff", signOff);
    out.field("items", items);
}

SavedDrafts SavedDrafts::decode(const json::ObjectReader& in) {
    // Filled by position: the order must match the declared members.
    return {in.field<std::string>("to"), in.field<std::string>("from"),
            in.field<std::string>("signOff"), in.field<std::map<std::string, Item>>("items")};
}

}  // namespace qv
