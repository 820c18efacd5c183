#pragma once

// A developer tool made of subcommands, each in a file of its own that registers itself:
//
//     static const qv::tools::Registration r{{
//         .name = "relief", .usage = "IMAGE OUT.png", .positional = 2,
//         .run = [](const qv::tools::Arguments& a) { ... return 0; }}};
//
// Options ("--name" or "--name VALUE") may stand anywhere on the line; only the remaining
// positional arguments are counted against the subcommand's own count.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qv::tools {

struct Option {
    std::string name;  // with its dashes: "--no-texture"
    bool takesValue = false;
};

class Arguments {
public:
    std::vector<std::string> positional;
    // Every value given for each option, in order (a flag holds empty strings).
    std::map<std::string, std::vector<std::string>> options;

    bool has(const std::string& option) const { return options.count(option) != 0; }
    // The last value given, or nothing.
    std::optional<std::string> value(const std::string& option) const;
    std::vector<std::string> values(const std::string& option) const;
};

struct Subcommand {
    std::string name;
    std::string usage;  // the arguments after the name, for the usage text
    std::size_t positional = 0;
    std::vector<Option> options = {};
    // How many more positional arguments may be given (the command tells them apart).
    std::size_t optionalPositional = 0;
    // The exit status; a failure prints its own reason to standard error.
    std::function<int(const Arguments&)> run = nullptr;
};

struct Registration {
    explicit Registration(Subcommand command);
};

// Runs the subcommand named by argv[1]; a wrong line prints the usage and gives 2.
int runSubcommands(const char* tool, int argc, char** argv);

// Prints "<tool>: <reason>" to standard error and gives 1.
int fail(const std::string& reason);

}  // namespace qv::tools
