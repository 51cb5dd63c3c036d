#pragma once

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// The command line as every tool of the project reads it: -h/--help and -v/--version answered on
// standard output, the tool's own options taken, and anything else that starts with "-" refused
// in one line with status 2, never taken for a path ("--" ends the options, for a path that
// starts with "-"). Headers only: the Windows programs under tools/ are built without CMake's
// libraries.
namespace toolcli {

struct CommandLine {
    // Set when the tool is to end at once with this status: help or version shown (0), or a bad
    // command line reported (2).
    int endStatus = -1;
    std::vector<std::string> options;   // the tool's own options that were given
    std::vector<std::string> arguments; // everything else, in order

    [[nodiscard]] bool Has(std::string_view option) const {
        return std::find(options.begin(), options.end(), option) != options.end();
    }
};

// One line on standard error, "NAME: WHY. See NAME --help."; returns 2, the status of bad usage.
inline int BadUsage(std::string_view name, std::string_view why) {
    std::fprintf(stderr, "%.*s: %.*s. See %.*s --help.\n", int(name.size()), name.data(),
                 int(why.size()), why.data(), int(name.size()), name.data());
    return 2;
}

// `usage` is the whole help text; `version` goes out as "NAME VERSION".
inline CommandLine Read(int argc, char** argv, std::string_view name, std::string_view version,
                        std::string_view usage,
                        std::initializer_list<std::string_view> ownOptions = {}) {
    CommandLine line;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (optionsEnded || argument.empty() || argument.front() != '-') {
            line.arguments.emplace_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "-h" || argument == "--help") {
            std::fwrite(usage.data(), 1, usage.size(), stdout);
            line.endStatus = 0;
            return line;
        } else if (argument == "-v" || argument == "--version") {
            std::printf("%.*s %.*s\n", int(name.size()), name.data(), int(version.size()),
                        version.data());
            line.endStatus = 0;
            return line;
        } else if (std::find(ownOptions.begin(), ownOptions.end(), argument) != ownOptions.end()) {
            line.options.emplace_back(argument);
        } else {
            line.endStatus = BadUsage(name, "unknown option " + std::string(argument));
            return line;
        }
    }
    return line;
}

} // namespace toolcli
