#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qv {

// What a start is asked to do, read off its command line (the program path first, never read).
struct LaunchArguments {
    // A start that ends before the application exists, with no display needed: the usage or the
    // version asked for, or the usage after an unknown option.
    struct Answer {
        int status = 0;
        std::string output;  // for standard output
        std::string error;   // for standard error
    };

    // "--demo" among the arguments: a demonstration run on a throwaway collection.
    bool demo = false;
    // Existing files named on the line (gift files), as absolute paths in their order.
    std::vector<std::string> gifts;
    // The rest, program path first, as the controller reads it for "--album".
    std::vector<std::string> remaining;
    // Set when the start prints and ends instead of running.
    std::optional<Answer> answer;

    static LaunchArguments read(std::vector<std::string> arguments);
};

}  // namespace qv
