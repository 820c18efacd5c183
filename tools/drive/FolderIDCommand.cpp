// `drive folder-id TEXT`: the folder id in pasted text, or nothing and the failure status.
#include <cstdio>

#include "main/sources/GoogleDriveImport.h"
#include "tools/common/Subcommands.h"

namespace qv {
namespace {

int folderID(const tools::Arguments& arguments) {
    const auto id = GoogleDriveImport::folderID(arguments.positional[0]);
    if (!id) return 1;
    std::printf("%s\n", id->c_str());
    return 0;
}

const tools::Registration registration{{
    .name = "folder-id",
    .usage = "TEXT",
    .positional = 1,
    .run = folderID,
}};

}  // namespace
}  // namespace qv
