// What reaches the sign-in's loopback listener: the bytes of a connection's request and the
// request line the redirect's code is read from.
#include "fuzz/common/Fuzz.h"
#include "main/sources/GoogleDriveAuth.h"
#include "main/sources/LoopbackOAuthServer.h"
#include "main/sources/PhotoSourceError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qv;
    const std::string_view bytes = fuzz::text(data, size);
    LoopbackOAuthServer server("state");
    const std::string reply = server.handle(bytes);
    QV_FUZZ_CHECK(reply == LoopbackOAuthServer::answer() ||
                  reply == LoopbackOAuthServer::refusal());
    const std::string line(bytes.substr(0, bytes.find("\r\n")));
    try {
        QV_FUZZ_CHECK(!GoogleDriveAuth::parseCallbackRequest(line, "state").empty());
    } catch (const PhotoSourceError& e) {
        QV_FUZZ_CHECK(e.kind() == PhotoSourceError::Case::oauthFailed ||
                      e.kind() == PhotoSourceError::Case::oauthCancelled);
        QV_FUZZ_CHECK(e.detail().size() <= 100);
        for (const char c : e.detail()) QV_FUZZ_CHECK(c >= 0x20 && c <= 0x7E);
    }
    return 0;
}
