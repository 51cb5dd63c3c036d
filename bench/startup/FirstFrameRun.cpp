/*
 * Times a child program by naming a file for it in the environment, then subtracting the start
 * time taken here from the first-frame time the child wrote, both on the same monotonic clock.
 */
#include "FirstFrameRun.h"

#include "FirstFrameNotes.h"
#include "Process.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace bench {

double RunToFirstFrame(const char* program, const char* workingDirectory,
                       const std::vector<std::string>& arguments, double* exitMs) {
    // Where the program notes the time of its first frame: a file of this process's.
    static const std::string frameTime = "/tmp/cb-startup-frame." + std::to_string(getpid());
    setenv("CB_STARTUP_FRAME", frameTime.c_str(), 1);
    // A leftover file would otherwise pass for this run's note.
    std::remove(frameTime.c_str());
    const double started = SteadyClockMs();
    const double exited = RunProcess(program, workingDirectory, arguments);
    if (exitMs != nullptr) {
        *exitMs = exited;
    }
    double drawn = 0;
    std::FILE* in = std::fopen(frameTime.c_str(), "r");
    const bool noted = in != nullptr && std::fscanf(in, "%lf", &drawn) == 1;
    if (in != nullptr) {
        std::fclose(in);
    }
    std::remove(frameTime.c_str());
    // For example, drawn at 5230.5 and started at 5000.0 gives 230.5.
    return exited > 0 && noted ? drawn - started : -1;
}

} // namespace bench
