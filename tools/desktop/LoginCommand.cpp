/*
 * Registers a subcommand that optionally switches the login item on or off, then prints the status
 * the item reports. A FileError from either change becomes the command's failure message, and no
 * status is printed.
 */
#include <cstdio>

#include "platform/desktop/LoginItem.h"
#include "platform/files/FileError.h"
#include "tools/common/Subcommands.h"

namespace {

using qv::desktop::LoginItem;

const char* statusWord(LoginItem::Status status) {
    switch (status) {
        case LoginItem::Status::enabled:
            return "enabled";
        case LoginItem::Status::notRegistered:
            return "notRegistered";
        case LoginItem::Status::requiresApproval:
            return "requiresApproval";
        case LoginItem::Status::notFound:
            return "notFound";
    }
    // Reached only by a value outside the four enumerators.
    return "";
}

const qv::tools::Registration loginCommand{
    {.name = "login",
     .usage = "status|on|off",
     .positional = 1,
     .run = [](const qv::tools::Arguments& a) {
         const LoginItem item;
         const std::string& action = a.positional[0];
         try {
             if (action == "on")
                 item.registerItem();
             else if (action == "off")
                 item.unregisterItem();
             else if (action != "status")
                 return qv::tools::fail("login takes status, on or off");
         } catch (const qv::files::FileError& error) {
             return qv::tools::fail(error.localizedDescription());
         }
         // Queried after the change, so "on" prints the state that resulted, which may be
         // requiresApproval, and not merely an echo of the request.
         std::printf("%s\n", statusWord(item.status()));
         return 0;
     }}};

}  // namespace
