#pragma once

#include <string>
#include <vector>

#include "main/cutout/SubjectChoice.h"
#include "platform/files/FileURL.h"
#include "platform/json/Coding.h"

namespace qv {

// A photo's private note, kept on this computer only: how its subject is chosen, a caption and
// related photos. One file per photo at ShelfLibrary::noteURL; a photo without a readable note
// has the default note.
struct MemoryNote {
    SubjectChoice choice;
    std::string caption;
    std::vector<files::FileURL> related;

    // The photo's note, or the default note when the file is missing, unreadable or damaged.
    static MemoryNote read(const files::FileURL& photo, const files::FileURL& root);
    // Saves one part of the note, keeping the other fields as read. Throws as ShelfLibrary::write.
    static void saveCaption(const files::FileURL& photo, const files::FileURL& root,
                            std::string caption, std::vector<files::FileURL> related);
    static void saveChoice(const files::FileURL& photo, const files::FileURL& root,
                           SubjectChoice choice);

    // {"choice", "caption", "related"}, all three required.
    void encode(json::ObjectWriter& out) const;
    static MemoryNote decode(const json::ObjectReader& in);

    friend bool operator==(const MemoryNote&, const MemoryNote&) = default;
};

}  // namespace qv
