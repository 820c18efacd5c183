// The JSON coding of every stored and exchanged file: parsing with the limits
// for outside input, and both written forms reading back to the same document.
#include "fuzz/common/Fuzz.h"
#include "platform/json/Error.h"
#include "platform/json/Value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qv::json;
    Value value;
    try {
        value = parse(qv::fuzz::bytes(data, size));
    } catch (const Error&) {
        return 0;
    }
    for (const Format format : {Format::compact, Format::giftFile}) {
        const Value again = parse(write(value, format));
        QV_FUZZ_CHECK(again == value);
        // Written text is stable from the first re-read on (a number that
        // underflows to 0.0 reads back as the integer 0 once).
        const std::string written = write(again, format);
        QV_FUZZ_CHECK(write(parse(written), format) == written);
    }
    return 0;
}
