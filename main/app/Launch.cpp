#include "main/app/Launch.h"

#include <algorithm>

#include "platform/desktop/InstanceChannel.h"

namespace qv {

LaunchArguments LaunchArguments::read(std::vector<std::string> arguments) {
    LaunchArguments launch;
    // Files first, so that a gift whose name is "--album" or "--demo" is not read as an option.
    launch.gifts = desktop::takeFileArguments(arguments);
    launch.demo = arguments.size() > 1 &&
                  std::find(arguments.begin() + 1, arguments.end(), "--demo") != arguments.end();
    launch.remaining = std::move(arguments);
    return launch;
}

}  // namespace qv
