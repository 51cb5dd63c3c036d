#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// What the start-up programs note for bench_startup at their first frame, each in the file that
// its variable names (a program run alone notes nothing).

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

// Now on the steady clock (the system's monotonic clock, the same in every process), in ms: what
// NoteFrameDrawn writes, and what bench_startup reads the start of a program by.
inline double SteadyClockMs() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Writes the time the first frame is drawn (SteadyClockMs) to the file that CB_STARTUP_FRAME
// names: called once that frame's painting is done, so that what the program does after it, and
// its exit, are not counted as its start-up.
inline void NoteFrameDrawn() {
    const char* to = std::getenv("CB_STARTUP_FRAME");
    if (to == nullptr) {
        return;
    }
    const double now = SteadyClockMs(); // before the file is opened, which is no part of the frame
    if (std::FILE* out = std::fopen(to, "w")) {
        std::fprintf(out, "%.3f\n", now);
        std::fclose(out);
    }
}
