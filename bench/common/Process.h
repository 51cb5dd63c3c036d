#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace bench {

// How a program is started beside what RunProcess gives it.
struct ProcessSetup {
    std::vector<std::string> arguments;
    // NAME=value entries set over this process's environment, which the program gets.
    std::vector<std::string> environment;
    // A file its standard output and error are appended to; empty: this process's.
    std::string output;
};
struct StartedProcess {
    pid_t pid = -1;                           // -1: it could not start
    std::chrono::steady_clock::time_point at; // the moment it was started
};

// Starts `program` in `workingDirectory` as `setup` says, without waiting for it.
[[nodiscard]] StartedProcess StartProcess(const char* program, const char* workingDirectory,
                                          const ProcessSetup& setup = {});

// Runs `program` with `arguments` in `workingDirectory`, in this process's environment, and
// waits for it: its time from start to exit in milliseconds, or a negative value when it could
// not start or did not end with status 0. What the start-up benchmarks time a program by.
[[nodiscard]] double RunProcess(const char* program, const char* workingDirectory,
                                const std::vector<std::string>& arguments = {});

} // namespace bench
