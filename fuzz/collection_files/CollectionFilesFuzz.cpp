// The collection's own files, read back from disk where anything may have changed them. The
// first byte picks the file ('0' "Shelf.json", '1' "Drafts.json", '2' an analysis record of
// "Collected", '3' a caption of "Stories"), the rest is its JSON. What decodes must write and read
// back to itself.
#include "fuzz/common/Fuzz.h"
#include "main/collection/CollectionStore.h"
#include "main/collection/MemoryNote.h"
#include "main/collection/SavedDrafts.h"
#include "main/collection/ShelfLibrary.h"

namespace {

template <class T>
void roundTrip(std::string_view text) {
    std::optional<T> record;
    try {
        record = qv::json::decode<T>(text);
    } catch (const qv::json::Error&) {
        return;
    }
    const std::string written = qv::json::encode(*record);
    QV_FUZZ_CHECK(qv::json::decode<T>(written) == *record);
    QV_FUZZ_CHECK(qv::json::encode(qv::json::decode<T>(written)) == written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view text = qv::fuzz::text(data + 1, size - 1);
    switch (data[0] % 4) {
        case 0:
            roundTrip<qv::ShelfLibrary>(text);
            break;
        case 1:
            roundTrip<qv::SavedDrafts>(text);
            break;
        case 2:
            roundTrip<qv::CollectionStore::Discovery>(text);
            break;
        case 3:
            roundTrip<qv::MemoryNote>(text);
            break;
    }
    return 0;
}
