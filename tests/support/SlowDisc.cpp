/*
 * Runs a FUSE server as a child process and steers it over a socket pair that serves as the
 * child's standard input and output. Mount starts the server and waits until the kernel lists the
 * mount; Command then sends one line and reads one line back; End closes the socket, which tells
 * the server to finish, and collects its exit status. The process id and the socket are both -1
 * while no server runs, and the public methods check them before acting. Failures are not thrown
 * here but stored by Failed, which returns false so that callers can pass it straight on.
 */
#include "SlowDisc.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testsupport {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// How long the server may take to mount, to answer a command and to end.
constexpr auto kPatience = 10s;

// `argv` as exec wants it, pointing into `argv`.
std::vector<char*> Exec(const std::vector<std::string>& argv) {
    // The pointers lead into the strings of `argv`, which must outlive the result and stay
    // unchanged until the process has been spawned.
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    return args;
}

// Runs `argv` and waits for it; true when it ended with status 0.
bool Run(const std::vector<std::string>& argv) {
    std::vector<char*> args = Exec(argv);
    pid_t pid = -1;
    if (::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) {
        return false;
    }
    int status = 0;
    // A signal can interrupt the wait; trying again makes sure that the child is collected and
    // `status` is filled in.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Lazily unmounts whatever is mounted at `path`: as root directly, otherwise through FUSE's
// helper, which lets a user unmount what the user mounted.
bool Detach(const fs::path& path) {
    // MNT_DETACH takes the mount out of the tree even while files on it are open. Only EPERM, the
    // answer to a user without the right to unmount, leads to the helper.
    if (::umount2(path.c_str(), MNT_DETACH) == 0) {
        return true;
    }
    return errno == EPERM && Run({"fusermount3", "-u", "-z", path.string()});
}

// The mount point field of a line of /proc/self/mountinfo has space, tab, newline and backslash
// as octal escapes.
std::string Unescape(const std::string& field) {
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            // "a\040b" becomes "a b": the digits 040 are octal for 32, a space. Skipping 3 here
            // and 1 in the loop passes the whole escape.
            text += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

// The server's answer "name value name value ...", by name.
std::map<std::string, std::int64_t> Fields(const std::string& reply) {
    std::map<std::string, std::int64_t> fields;
    std::istringstream words(reply);
    std::string name;
    std::int64_t value = 0;
    // "calls 3 seeks 2" gives calls=3 and seeks=2. Reading stops at the first pair that does not
    // fit, so a reply of another form gives few fields or none.
    while (words >> name >> value) {
        fields[name] = value;
    }
    return fields;
}

// The whole file as text; empty when it cannot be opened, so error messages can append it without
// a check.
std::string Contents(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

std::string SlowDisc::Unavailable() {
    if (!fs::exists("/dev/fuse")) {
        return "FUSE cannot mount here: there is no /dev/fuse";
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        return std::string("FUSE cannot mount here: /dev/fuse: ") + std::strerror(errno);
    }
    // Root mounts and unmounts without the helper, so it is looked for only for other users.
    // `command` is built into the shell, hence the `sh -c`.
    if (::geteuid() != 0 && !Run({"sh", "-c", "command -v fusermount3 >/dev/null"})) {
        return "FUSE cannot mount here: fusermount3 (Debian's fuse3) is not installed";
    }
    return {};
}

// Reads the kernel's list instead of touching the path, so it neither waits for a slow disc nor
// fails on a dead one. The comparison is by exact text: `path` must be spelt as the kernel spells
// it, with symbolic links resolved.
bool SlowDisc::MountedAt(const fs::path& path) {
    std::ifstream info("/proc/self/mountinfo");
    std::string line;
    while (std::getline(info, line)) {
        // id, parent id, device, root, mount point, ...
        std::istringstream fields(line);
        std::string field;
        // The fifth word is the mount point: in "36 35 98:0 / /mnt rw" it is "/mnt".
        for (int i = 0; i < 5; ++i) {
            fields >> field;
        }
        if (Unescape(field) == path.string()) {
            return true;
        }
    }
    return false;
}

SlowDisc::SlowDisc(const fs::path& source, ReadHead::Timing timing)
    : source_(source), timing_(timing) {
    // Leaves `mountPoint_` empty, which the destructor takes as nothing to unmount.
    if (dir_.Path().empty()) {
        Failed("no temporary folder");
        return;
    }
    // As the kernel names it in mountinfo: no symbolic link on the way.
    mountPoint_ = fs::canonical(dir_.Path()) / "mount";
    // Beside the mount point, not in it, so the log stays readable whatever state the mount is in.
    log_ = dir_.Path() / "server.log";
    fs::create_directory(mountPoint_);
    Mount();
}

SlowDisc::~SlowDisc() {
    if (server_ > 0) {
        End(false);
    }
    // Still mounted after a server was killed, or when one ended without unmounting. This must
    // happen before `dir_` is destroyed, since that removes the folder with everything below it.
    if (!mountPoint_.empty() && MountedAt(mountPoint_)) {
        Detach(mountPoint_);
    }
}

bool SlowDisc::Mount() {
    int ends[2];
    // Close-on-exec keeps both ends out of other programs the test starts. A stray copy of the
    // test's end would keep the socket open, and the server would not notice End closing it. The
    // copies made by dup2 below do not carry the flag, so the server keeps its own.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        return Failed(std::string("socketpair: ") + std::strerror(errno));
    }
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log_.c_str(),
                                       O_WRONLY | O_CREAT | O_APPEND, 0600);
    // The seek time is passed in whole milliseconds, cut off: 1500 microseconds becomes 1.
    const std::vector<std::string> argv{
        SLOWDISC_SERVER,
        "--seek-ms",
        std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(timing_.seek).count()),
        "--rate",
        std::to_string(timing_.bytesPerSecond),
        source_.string(),
        mountPoint_.string()};
    std::vector<char*> args = Exec(argv);
    const int spawned =
        ::posix_spawn(&server_, SLOWDISC_SERVER, &actions, nullptr, args.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    // posix_spawn returns the error number instead of setting errno, so the message is made from
    // `spawned`.
    if (spawned != 0) {
        ::close(ends[0]);
        server_ = -1;
        return Failed(std::string("cannot start " SLOWDISC_SERVER ": ") + std::strerror(spawned));
    }
    control_ = ends[0];

    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!MountedAt(mountPoint_)) {
        int status = 0;
        // Also collects a server that has ended. Its id may then be used by another process, so it
        // is forgotten at once.
        if (::waitpid(server_, &status, WNOHANG) == server_) {
            server_ = -1;
            ::close(control_);
            control_ = -1;
            return Failed("the server ended without mounting: " + Contents(log_));
        }
        if (std::chrono::steady_clock::now() > deadline) {
            // Ended before Failed is called, so that the message kept is this one and the log is
            // read when the server has stopped writing.
            End(true);
            return Failed("not mounted within 10 s: " + Contents(log_));
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Needs a running server: with `server_` at -1, kill would signal every process the test may
// signal. The parameter hides the function of the same name, hence `::kill`.
bool SlowDisc::End(bool kill) {
    if (kill) {
        ::kill(server_, SIGKILL);
    }
    // Without its commands the server unmounts and ends.
    ::close(control_);
    control_ = -1;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    int status = 0;
    // waitpid returns 0 while the server still runs; polling it lets the loop keep to the
    // deadline.
    while (::waitpid(server_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(server_, SIGKILL);
            ::waitpid(server_, &status, 0);
            server_ = -1;
            return Failed("the server did not end within 10 s: " + Contents(log_));
        }
        std::this_thread::sleep_for(5ms);
    }
    server_ = -1;
    // After a kill the status tells of a signal, as expected, so only a server that was asked to
    // end is judged. The status printed is the raw one: exit code 1 shows as 256.
    if (!kill && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
        // Where CTest's log shows it (a sanitizer's report, say).
        const std::string log = Contents(log_);
        std::cerr << "slowdisc ended badly (status " << status << "):\n" << log;
        return Failed("the server ended badly: " + log);
    }
    return true;
}

bool SlowDisc::Command(const std::string& line, std::string* reply) {
    if (control_ < 0) {
        return Failed("the disc is not mounted");
    }
    const std::string sent = line + '\n';
    // Without MSG_NOSIGNAL, writing to a server that has gone would raise SIGPIPE and end the test
    // process; this way send just fails.
    if (::send(control_, sent.data(), sent.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(sent.size())) {
        return Failed("the server does not listen: " + Contents(log_));
    }
    std::string answer;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
        // Worked out anew for each byte, so the 10 s cover the whole answer and not each wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{control_, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            return Failed("no answer to \"" + line + "\"");
        }
        char c = 0;
        // One byte at a time, so nothing after the newline is taken from the socket. 0 means that
        // the server closed its end.
        if (::recv(control_, &c, 1, 0) != 1) {
            return Failed("the server ended: " + Contents(log_));
        }
        if (c == '\n') {
            break;
        }
        answer += c;
    }
    // A caller that asks for the reply gets it as it is, and judges it itself; otherwise anything
    // but "ok" is a failure.
    if (reply != nullptr) {
        *reply = answer;
    } else if (answer != "ok") {
        return Failed("\"" + line + "\": " + answer);
    }
    return true;
}

bool SlowDisc::Failed(std::string why) {
    error_ = std::move(why);
    return false;
}

// Fail(EIO, 2s) sends "fail 5 2000": the errno, then the delay in milliseconds.
bool SlowDisc::Fail(int error, std::chrono::milliseconds delay) {
    return Command("fail " + std::to_string(error) + ' ' + std::to_string(delay.count()));
}

bool SlowDisc::Recover() {
    return Command("ok");
}

bool SlowDisc::Vanish(Gone how) {
    if (server_ <= 0) {
        return Failed("the disc is not mounted");
    }
    // The killed server leaves its mount behind, which Back or the destructor takes out.
    if (how == Gone::Dead) {
        return End(true);
    }
    // Detached first, while the server still runs. If that fails, the server is left alone and the
    // disc stays in use.
    if (!Detach(mountPoint_)) {
        return Failed("cannot unmount " + mountPoint_.string() + ": " + std::strerror(errno));
    }
    return End(false);
}

bool SlowDisc::Eject() {
    if (server_ <= 0) {
        return Failed("the disc is not mounted");
    }
    // With no flags, umount2 refuses with EBUSY while something uses the disc, and the server goes
    // on running. There is no helper here as in Detach, so the caller needs the right to unmount.
    if (::umount2(mountPoint_.c_str(), 0) != 0) {
        return Failed("cannot eject " + mountPoint_.string() + ": " + std::strerror(errno));
    }
    return End(false);
}

bool SlowDisc::Back() {
    if (server_ > 0) {
        return Failed("the disc has not vanished");
    }
    // A dead mount is still there: taken out as a user's desktop would.
    if (MountedAt(mountPoint_) && !Detach(mountPoint_)) {
        return Failed("cannot unmount the dead disc: " + std::string(std::strerror(errno)));
    }
    // The new server appends to the same log, so later messages may also show what earlier servers
    // wrote.
    return Mount();
}

std::optional<ReadHead::Counters> SlowDisc::Counters() {
    std::string reply;
    if (!Command("stats", &reply)) {
        return std::nullopt;
    }
    std::map<std::string, std::int64_t> fields = Fields(reply);
    // Filled by position, so the order must follow the members of ReadHead::Counters. A name
    // absent from the reply counts as 0.
    return ReadHead::Counters{fields["calls"], fields["seeks"], fields["bytes"], fields["failed"]};
}

std::optional<SlowDisc::ThreadCalls> SlowDisc::CallsBy(pid_t thread) {
    std::string reply;
    if (!Command("thread " + std::to_string(thread), &reply)) {
        return std::nullopt;
    }
    std::map<std::string, std::int64_t> fields = Fields(reply);
    // A reply of "calls 3 us 1500" gives 3 calls and 1500 microseconds.
    return ThreadCalls{fields["calls"], std::chrono::microseconds(fields["us"])};
}

} // namespace testsupport
