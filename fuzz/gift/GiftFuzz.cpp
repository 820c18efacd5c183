// The postcard gift file, the one file another person sends us: decoding with every test a
// written file passes. A postcard that reads must write bytes that read back to it, and those
// bytes must be stable (a kept gift's id is the digest of its re-encoding).
#include "fuzz/common/Fuzz.h"
#include "main/collection/Postcard.h"
#include "platform/files/FileError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using qv::Postcard;
    std::optional<Postcard> postcard;
    try {
        postcard = Postcard::fromGiftFile(qv::fuzz::text(data, size));
    } catch (const qv::files::FileError&) {
        return 0;
    } catch (const qv::json::Error&) {
        return 0;
    }
    const std::string bytes = postcard->encoded();
    QV_FUZZ_CHECK(bytes.size() <= Postcard::maxFileBytes);
    const Postcard again = Postcard::fromGiftFile(bytes);
    QV_FUZZ_CHECK(again == *postcard);
    QV_FUZZ_CHECK(again.encoded() == bytes);
    QV_FUZZ_CHECK(!postcard->item.title().empty());
    return 0;
}
