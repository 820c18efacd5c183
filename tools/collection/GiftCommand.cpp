// `collection gift FILE`: reads a gift file as the application opens one. Prints "ok", the gift
// id it would be kept under and the item's title, tab-separated; or the reason it can't be
// opened (exit status 1).
#include <cstdio>

#include "main/collection/CollectionStore.h"
#include "main/collection/Postcard.h"
#include "platform/files/FileError.h"
#include "tools/common/Subcommands.h"

namespace qv {
namespace {

int gift(const tools::Arguments& arguments) {
    try {
        const Postcard postcard = Postcard::read(arguments.positional[0]);
        std::printf("ok\t%s\t%s\n", CollectionStore::giftID(postcard.encoded()).c_str(),
                    postcard.item.title().c_str());
        return 0;
    } catch (const files::FileError& e) {
        return tools::fail(e.localizedDescription());
    } catch (const json::Error& e) {
        return tools::fail(std::string(e.userDescription()) + " (" + e.what() + ")");
    }
}

const tools::Registration registration{{
    .name = "gift",
    .usage = "FILE",
    .positional = 1,
    .run = gift,
}};

}  // namespace
}  // namespace qv
