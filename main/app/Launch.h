#pragma once

#include <string>
#include <vector>

namespace qv {

// What a start is asked to do, read off its command line (the program path first, never read).
struct LaunchArguments {
    // "--demo" among the arguments: a demonstration run on a throwaway collection.
    bool demo = false;
    // Existing files named on the line (gift files), as absolute paths in their order.
    std::vector<std::string> gifts;
    // The rest, program path first, as the controller reads it for "--album".
    std::vector<std::string> remaining;

    static LaunchArguments read(std::vector<std::string> arguments);
};

}  // namespace qv
