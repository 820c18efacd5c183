// `collection key FILE`: the name of a photo's analysis record in "Collected" and of its private
// caption in "Stories", tab-separated.
#include <cstdio>

#include "main/collection/CollectionStore.h"
#include "main/collection/ShelfLibrary.h"
#include "tools/common/Subcommands.h"

namespace qv {
namespace {

int key(const tools::Arguments& arguments) {
    const auto photo = files::FileURL::fromPath(arguments.positional[0]);
    const auto root = CollectionStore::defaultRoot();
    std::printf("%s\t%s\n", CollectionStore::recordKey(photo).c_str(),
                std::string(ShelfLibrary::noteURL(photo, root).lastComponent()).c_str());
    return 0;
}

const tools::Registration registration{{
    .name = "key",
    .usage = "FILE",
    .positional = 1,
    .run = key,
}};

}  // namespace
}  // namespace qv
