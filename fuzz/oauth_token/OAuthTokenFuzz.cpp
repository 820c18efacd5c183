// The token endpoint's answer and the stored credentials of the keyring item: decoding, and the
// credentials back to themselves through their JSON.
#include "fuzz/common/Fuzz.h"
#include "main/sources/GoogleDriveAuth.h"
#include "platform/json/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using qv::GoogleDriveAuth;
    namespace json = qv::json;
    const std::string_view text = qv::fuzz::text(data, size);
    try {
        const json::Value document = json::parse(text);
        (void)GoogleDriveAuth::TokenResponse::decode(json::Reader(document).object());
    } catch (const json::Error&) {
    }
    try {
        const auto credentials = json::decode<GoogleDriveAuth::Credentials>(text);
        const std::string encoded = json::encode(credentials);
        QV_FUZZ_CHECK(json::decode<GoogleDriveAuth::Credentials>(encoded) == credentials);
    } catch (const json::Error&) {
    }
    return 0;
}
