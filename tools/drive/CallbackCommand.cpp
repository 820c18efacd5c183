// `drive callback LINE STATE`: the authorization code of a redirect's request line sent with
// that state, or the sentence the sign-in would end with (failure status).
#include <cstdio>

#include "main/sources/GoogleDriveAuth.h"
#include "main/sources/PhotoSourceError.h"
#include "tools/common/Subcommands.h"

namespace qv {
namespace {

int callback(const tools::Arguments& arguments) {
    try {
        const std::string code =
            GoogleDriveAuth::parseCallbackRequest(arguments.positional[0], arguments.positional[1]);
        std::printf("%s\n", code.c_str());
        return 0;
    } catch (const PhotoSourceError& e) {
        return tools::fail(e.errorDescription());
    }
}

const tools::Registration registration{{
    .name = "callback",
    .usage = "LINE STATE",
    .positional = 2,
    .run = callback,
}};

}  // namespace
}  // namespace qv
