// `drive scrape PAGE`: what the public road reads from a saved folder-view page: the title (an
// empty line without one), then one line per photo, its id, a tab and its name. A page that
// lists no photo prints the sentence the user would see (failure status).
#include <cstdio>

#include "main/sources/GoogleDriveImport.h"
#include "main/sources/PhotoSourceError.h"
#include "platform/files/FileError.h"
#include "platform/files/FileSystem.h"
#include "tools/common/Subcommands.h"

namespace qv {
namespace {

int scrape(const tools::Arguments& arguments) {
    try {
        const std::string page = files::readRegularFile(arguments.positional[0], 64 << 20);
        const auto listing = GoogleDriveImport::parsePublicFolderHTML(page);
        std::printf("%s\n", listing.title.value_or("").c_str());
        for (const auto& photo : listing.photos)
            std::printf("%s\t%s\n", photo.id.c_str(), photo.name.c_str());
        return 0;
    } catch (const files::FileError& e) {
        return tools::fail(e.localizedDescription());
    } catch (const PhotoSourceError& e) {
        return tools::fail(e.errorDescription());
    }
}

const tools::Registration registration{{
    .name = "scrape",
    .usage = "PAGE",
    .positional = 1,
    .run = scrape,
}};

}  // namespace
}  // namespace qv
