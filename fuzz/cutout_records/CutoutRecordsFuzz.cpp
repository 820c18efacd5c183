// The cut-out's records as a gift file carries them. The first byte picks the
// record ('0' SubjectPixels, '1' SubjectChoice, '2' TurnedProfile), the rest
// is its JSON. A decoded record must write and read back to itself, and what
// passes a record's own validity test must be usable.
#include "fuzz/common/Fuzz.h"
#include "main/cutout/SubjectChoice.h"
#include "main/core/SubjectPixels.h"
#include "main/core/TurnedProfile.h"
#include "main/keepsakes/objects/TurnedObject.h"
#include "platform/json/Coding.h"

namespace {

template <class T>
std::optional<T> roundTrip(std::string_view text) {
    T record;
    try {
        record = qv::json::decode<T>(text);
    } catch (const qv::json::Error&) {
        return std::nullopt;
    }
    for (const auto format : {qv::json::Format::compact, qv::json::Format::giftFile})
        QV_FUZZ_CHECK(qv::json::decode<T>(qv::json::encode(record, format)) == record);
    return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view text = qv::fuzz::text(data + 1, size - 1);
    switch (data[0] % 3) {
        case 0:
            if (const auto pixels = roundTrip<qv::SubjectPixels>(text);
                pixels && pixels->validShape())
                if (const auto profile = qv::turnedProfile(*pixels)) QV_FUZZ_CHECK(profile->valid());
            break;
        case 1:
            roundTrip<qv::SubjectChoice>(text);
            break;
        case 2:
            if (const auto profile = roundTrip<qv::TurnedProfile>(text);
                profile && profile->valid())
                QV_FUZZ_CHECK(qv::turnedModel(*profile));
            break;
    }
    return 0;
}
