/*
 * Treats a photo's note as one whole file: a save reads the stored note, replaces only its own
 * fields and writes everything back. A caption and a choice can thus be saved apart without either
 * erasing the other. encode and decode must agree on the field names.
 */
#include "main/collection/MemoryNote.h"

#include "main/collection/OwnFiles.h"
#include "main/collection/ShelfLibrary.h"

namespace qv {

MemoryNote MemoryNote::read(const files::FileURL& photo, const files::FileURL& root) {
    return collection::readOwnFile<MemoryNote>(ShelfLibrary::noteURL(photo, root))
        .value_or(MemoryNote{});
}

void MemoryNote::saveCaption(const files::FileURL& photo, const files::FileURL& root,
                             std::string caption, std::vector<files::FileURL> related) {
    MemoryNote note = read(photo, root);
    note.caption = std::move(caption);
    note.related = std::move(related);
    ShelfLibrary::write(note, ShelfLibrary::noteURL(photo, root));
}

void MemoryNote::saveChoice(const files::FileURL& photo, const files::FileURL& root,
                            SubjectChoice choice) {
    // A photo with no readable note starts from the default here, so its first saved choice is
    // written with an empty caption and no related photos.
    MemoryNote note = read(photo, root);
    note.choice = choice;
    ShelfLibrary::write(note, ShelfLibrary::noteURL(photo, root));
}

void MemoryNote::encode(json::ObjectWriter& out) const {
    out.field("choice", choice);
    out.field("caption", caption);
    out.field("related", related);
}

MemoryNote MemoryNote::decode(const json::ObjectReader& in) {
    return {in.field<SubjectChoice>("choice"), in.field<std::string>("caption"),
            in.field<std::vector<files::FileURL>>("related")};
}

}  // namespace qv
