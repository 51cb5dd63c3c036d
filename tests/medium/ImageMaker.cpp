/*
 * Runs xorriso as a child process to turn a folder into an image, and gives back an empty string
 * or the reason for the failure. The arguments are put together first, the child's output goes to
 * a log beside the image, and the log is read and removed once the child has ended.
 */
#include "ImageMaker.h"

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {
namespace fs = std::filesystem;

std::string MakeImage(const fs::path& tree, const fs::path& image,
                      const std::vector<std::string>& options,
                      const std::vector<std::string>& after) {
    // xorriso adds a session to an image that is there already: each image is made anew.
    std::error_code ignored;
    fs::remove(image, ignored);
    std::vector<std::string> arguments{"xorriso", "-no_rc"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    for (const std::string& argument :
         {std::string("-outdev"), image.string(), std::string("-padding"), std::string("0"),
          std::string("-map"), tree.string(), std::string("/")}) {
        arguments.push_back(argument);
    }
    arguments.insert(arguments.end(), after.begin(), after.end());
    // The pointers lead into the strings of `arguments`, which must not change until the child is
    // started; a null pointer ends the list.
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    const fs::path log = image.string() + ".log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The actions run in the order they were added: standard error can join the log only after
    // standard output has been opened on it.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, "xorriso", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // waitpid is reached only when the child was started. A child ended by a signal counts as a
    // failure too.
    const bool made = spawned == 0 && ::waitpid(child, &status, 0) == child &&
                      WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::ifstream in(log);
    std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(log, ignored);
    if (made) {
        return {};
    }
    return spawned != 0 ? "xorriso cannot be started (install it with scripts/install-deps.sh)"
                        : said.empty() ? std::string("xorriso failed") : said;
}

} // namespace testsupport
