// Text pasted into the Drive import: a folder id comes out only in the id alphabet.
#include "fuzz/common/Fuzz.h"
#include "main/sources/GoogleDriveImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qv::GoogleDriveImport;
    if (const auto id = folderID(qv::fuzz::text(data, size))) QV_FUZZ_CHECK(isValidID(*id));
    return 0;
}
