// `drive pkce VERIFIER`: the S256 challenge the sign-in sends for a verifier.
#include <cstdio>

#include "main/sources/GoogleDriveAuth.h"
#include "tools/common/Subcommands.h"

namespace qv {
namespace {

int pkce(const tools::Arguments& arguments) {
    std::printf("%s\n", GoogleDriveAuth::pkceChallenge(arguments.positional[0]).c_str());
    return 0;
}

const tools::Registration registration{{
    .name = "pkce",
    .usage = "VERIFIER",
    .positional = 1,
    .run = pkce,
}};

}  // namespace
}  // namespace qv
