#pragma once

#include <string>
#include <vector>

namespace bench {

// Runs `program` with `arguments` in `workingDirectory`, in this process's environment, and
// waits for it: its time from start to exit in milliseconds, or a negative value when it could
// not start or did not end with status 0. What the start-up benchmarks time a program by.
[[nodiscard]] double RunProcess(const char* program, const char* workingDirectory,
                                const std::vector<std::string>& arguments = {});

} // namespace bench
