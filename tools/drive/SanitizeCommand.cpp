// `drive sanitize NAME [--extension EXT]`: the local file name of a listed display name (the
// default extension is "jpg", as for Drive downloads).
#include <cstdio>

#include "main/sources/GoogleDriveImport.h"
#include "tools/common/Subcommands.h"

namespace qv {
namespace {

int sanitize(const tools::Arguments& arguments) {
    const std::string extension = arguments.value("--extension").value_or("jpg");
    std::printf("%s\n",
                GoogleDriveImport::sanitizeFilename(arguments.positional[0], extension).c_str());
    return 0;
}

const tools::Registration registration{{
    .name = "sanitize",
    .usage = "NAME [--extension EXT]",
    .positional = 1,
    .options = {{"--extension", true}},
    .run = sanitize,
}};

}  // namespace
}  // namespace qv
