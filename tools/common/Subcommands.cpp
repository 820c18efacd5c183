/*
 * Keeps the list of subcommands that Registration objects fill, and hands a command line to one of
 * them. runSubcommands stores the tool's name for the messages, looks up argv[1], sorts the other
 * words into options and positional arguments, checks their count and returns the status of the
 * subcommand's run function. A Registration at namespace scope adds its entry during static
 * initialization, before that lookup.
 */
#include "tools/common/Subcommands.h"

#include <algorithm>
#include <cstdio>

namespace qv::tools {

namespace {

// Built on first use, so a Registration in another file finds a live list whatever order the files
// are initialized in.
std::vector<Subcommand>& registry() {
    static std::vector<Subcommand> list;
    return list;
}

std::string& toolName() {
    static std::string name = "tool";
    return name;
}

int usage() {
    // Sorts a copy, because entries arrive in initialization order, which can differ between
    // builds.
    auto list = registry();
    std::sort(list.begin(), list.end(),
              [](const Subcommand& a, const Subcommand& b) { return a.name < b.name; });
    std::fprintf(stderr, "usage:\n");
    for (const auto& c : list) {
        std::fprintf(stderr, "  %s %s %s\n", toolName().c_str(), c.name.c_str(), c.usage.c_str());
    }
    return 2;
}

}  // namespace

std::optional<std::string> Arguments::value(const std::string& option) const {
    auto it = options.find(option);
    // A flag that was given yields an empty string here, not nothing.
    if (it == options.end() || it->second.empty()) return std::nullopt;
    return it->second.back();
}

std::vector<std::string> Arguments::values(const std::string& option) const {
    auto it = options.find(option);
    return it == options.end() ? std::vector<std::string>{} : it->second;
}

Registration::Registration(Subcommand command) { registry().push_back(std::move(command)); }

int fail(const std::string& reason) {
    std::fprintf(stderr, "%s: %s\n", toolName().c_str(), reason.c_str());
    return 1;
}

int runSubcommands(const char* tool, int argc, char** argv) {
    toolName() = tool;
    if (argc < 2) return usage();
    const std::string name = argv[1];
    auto& list = registry();
    auto command = std::find_if(list.begin(), list.end(),
                                [&](const Subcommand& c) { return c.name == name; });
    if (command == list.end()) return usage();

    Arguments arguments;
    for (int i = 2; i < argc; ++i) {
        const std::string word = argv[i];
        auto option = std::find_if(command->options.begin(), command->options.end(),
                                   [&](const Option& o) { return o.name == word; });
        if (option == command->options.end()) {
            // Only words longer than two characters that start with "--" are refused as unknown;
            // "-", "--" and "-5" count as positional.
            if (word.size() > 2 && word.starts_with("--")) {
                std::fprintf(stderr, "%s: unknown option %s\n", tool, word.c_str());
                return usage();
            }
            arguments.positional.push_back(word);
        } else if (option->takesValue) {
            if (i + 1 >= argc) return usage();
            // The next word is taken as it stands, dashes included, so "--seed -5" gives "-5".
            arguments.options[word].push_back(argv[++i]);
        } else {
            // One empty string for each occurrence makes has() true and lets values() show how
            // often a flag was given.
            arguments.options[word].push_back("");
        }
    }
    if (arguments.positional.size() < command->positional ||
        arguments.positional.size() > command->positional + command->optionalPositional)
        return usage();
    return command->run(arguments);
}

}  // namespace qv::tools
