// The collection's own files, read back from disk where anything may have changed them. The
// first byte picks the file ('0' "Shelf.json", '1' "Drafts.json", '2' an analysis record of
// "Collected", '3' a caption of "Stories"), the rest is its JSON. What decodes must write and read
// back to itself.
#include "fuzz/common/Fuzz.h"
#include "fuzz/common/Records.h"
#include "main/collection/CollectionStore.h"
#include "main/collection/MemoryNote.h"
#include "main/collection/SavedDrafts.h"
#include "main/collection/ShelfLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view text = qv::fuzz::text(data + 1, size - 1);
    switch (data[0] % 4) {
        case 0:
            qv::fuzz::decodedRecord<qv::ShelfLibrary>(text);
            break;
        case 1:
            qv::fuzz::decodedRecord<qv::SavedDrafts>(text);
            break;
        case 2:
            qv::fuzz::decodedRecord<qv::CollectionStore::Discovery>(text);
            break;
        case 3:
            qv::fuzz::decodedRecord<qv::MemoryNote>(text);
            break;
    }
    return 0;
}
