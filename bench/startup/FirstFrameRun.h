#pragma once

#include <string>
#include <vector>

namespace bench {

// Runs `program`, one of the start-up programs that note their first frame drawn
// (FirstFrameNotes.h), in `workingDirectory` with `arguments`, and waits for its exit. Returns
// the time from its start to the end of that frame's painting, in ms, or a negative value when it
// failed or noted no frame: what it does after the frame, and its exit, are no part of its
// start-up. `exitMs`, when given, gets the time from its start to its exit.
[[nodiscard]] double RunToFirstFrame(const char* program, const char* workingDirectory,
                                     const std::vector<std::string>& arguments = {},
                                     double* exitMs = nullptr);

} // namespace bench
