/*
 * Starts a program with posix_spawn and, for RunProcess, waits for it and times it. The clock is
 * read just before the spawn, so the cost of starting the program is part of the time.
 */
#include "Process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bench {

namespace {

// This process's environment with `overrides` set over it: the overrides first, then every entry
// of this process's whose name they do not set.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& overrides) {
    std::vector<std::string> env = overrides;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        bool overridden = false;
        for (const std::string& set : overrides) {
            // The prefix compared includes the '=', so PATH=/x replaces PATH=/bin but leaves
            // PATHEXT=y alone. Each override must therefore contain one.
            overridden = overridden || entry.starts_with(set.substr(0, set.find('=') + 1));
        }
        if (!overridden) {
            env.push_back(entry);
        }
    }
    return env;
}

} // namespace

StartedProcess StartProcess(const char* program, const char* workingDirectory,
                            const ProcessSetup& setup) {
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const std::string& argument : setup.arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    // Declared outside the block because `envp` only points into these strings, which must live
    // until posix_spawn returns.
    std::vector<std::string> env;
    std::vector<char*> envp;
    if (!setup.environment.empty()) {
        env = EnvironmentWith(setup.environment);
        for (std::string& entry : env) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the order they are added, so a relative output path is opened from
    // `workingDirectory`.
    posix_spawn_file_actions_addchdir_np(&actions, workingDirectory);
    if (!setup.output.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, setup.output.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0600);
        // Standard error shares the open file of standard output, so it has to be duplicated after
        // the open.
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    StartedProcess started;
    started.at = std::chrono::steady_clock::now();
    if (posix_spawn(&started.pid, program, &actions, nullptr, argv.data(),
                    envp.empty() ? environ : envp.data()) != 0) {
        // A failed spawn leaves the pid unspecified; callers test for -1.
        started.pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return started;
}

double RunProcess(const char* program, const char* workingDirectory,
                  const std::vector<std::string>& arguments) {
    const StartedProcess started = StartProcess(program, workingDirectory, {arguments, {}, {}});
    if (started.pid < 0) {
        return -1;
    }
    int status = 0;
    // `status` is looked at only once waitpid has returned this child. A program ended by a signal
    // fails WIFEXITED and counts as a failure, like a nonzero exit.
    if (waitpid(started.pid, &status, 0) != started.pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return -1;
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started.at)
        .count();
}

} // namespace bench
