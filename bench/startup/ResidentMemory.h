#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Appends this process's resident memory in kB (VmRSS) to the file that CB_STARTUP_RSS names, for
// bench_startup to compare the two programs at their first frame.
inline void NoteResidentMemory() {
    const char* to = std::getenv("CB_STARTUP_RSS");
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (to == nullptr || status == nullptr) {
        if (status != nullptr) {
            std::fclose(status);
        }
        return;
    }
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, "VmRSS:", 6) == 0) {
            kb = std::strtol(line + 6, nullptr, 10);
        }
    }
    std::fclose(status);
    if (std::FILE* out = std::fopen(to, "a")) {
        std::fprintf(out, "%ld\n", kb);
        std::fclose(out);
    }
}
