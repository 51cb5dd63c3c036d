// slowdisc: a read-only FUSE mirror of a folder that behaves like a disc with one read head
// (ReadHead): it serves one request at a time; looking up a name for the first time, opening a
// folder and opening a file each cost a seek, a read costs a seek unless it continues the last
// one, and the bytes come at the transfer rate.
//
//   slowdisc [--seek-ms N] [--rate BYTES_PER_SECOND] SOURCE MOUNTPOINT
//
// It mounts in the foreground and is driven on its standard input, one command a line, each
// answered by one line on its standard output:
//   fail ERRNO DELAY_MS   every request waits DELAY_MS, then fails with ERRNO    -> "ok"
//   ok                    normal again                                          -> "ok"
//   stats                 -> "calls N seeks N bytes N failed N"
//   thread TID            -> "calls N us N": the requests the thread TID made (the kernel names
//                            the calling thread) and the microseconds the server took to answer
//                            them, waiting for the head included; time spent queued in the kernel
//                            before the server took a request is not in it
// At the end of its input (the test that started it has ended, however it ended) it unmounts
// and exits; so it does on SIGTERM, SIGINT or SIGHUP.
//
// Nothing the kernel could cache hides the costs: names, attributes and missing names are never
// cached (timeouts 0), and every file is opened for direct I/O, so each read(2) reaches the
// server, the second reading of a file as the first. What a real disc's driver keeps in memory
// is kept here: a name once looked up costs nothing the next time.
#define FUSE_USE_VERSION 35

#include "ReadHead.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fuse3/fuse.h>
#include <iostream>
#include <map>
#include <mutex>
#include <pthread.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace {

using testsupport::ReadHead;

// What one calling thread has asked of the disc.
struct ThreadCalls {
    std::int64_t calls = 0;
    std::int64_t micros = 0;
};

struct Disc {
    std::string source; // the mirrored folder, without a trailing '/'
    ReadHead head;
    std::unordered_set<std::string> known; // names looked up before (only the loop thread)
    std::mutex threadsMutex;               // the loop thread writes, the control thread reads
    std::map<pid_t, ThreadCalls> threads;

    [[nodiscard]] std::string Host(const char* path) const { return source + path; }
};

Disc* disc = nullptr;

// Counts a request for the thread that made it, with the time until it is answered: for telling
// which of a program's threads waits for the disc (its user-interface thread must not).
class Caller {
  public:
    Caller() : thread_(fuse_get_context()->pid), start_(std::chrono::steady_clock::now()) {}
    ~Caller() {
        const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - start_);
        const std::lock_guard lock(disc->threadsMutex);
        ThreadCalls& calls = disc->threads[thread_];
        ++calls.calls;
        calls.micros += took.count();
    }
    Caller(const Caller&) = delete;
    Caller& operator=(const Caller&) = delete;

  private:
    pid_t thread_;
    std::chrono::steady_clock::time_point start_;
};

std::int64_t ErrnoResult(int result) {
    return result == 0 ? 0 : -errno;
}

// A name's lookup: a seek until it has once been served, free afterwards (whether the name was
// there or not: the folder's records have been read).
int LookUp(const char* path, const ReadHead::Op& op) {
    const auto served = [&] {
        disc->known.insert(path);
        return op();
    };
    return static_cast<int>(disc->known.contains(path) ? disc->head.Touch(op)
                                                       : disc->head.Seek(path, served));
}

void* Init(fuse_conn_info* conn, fuse_config* config) {
    config->entry_timeout = 0;
    config->negative_timeout = 0;
    config->attr_timeout = 0;
    config->direct_io = 1;
    config->kernel_cache = 0;
    config->auto_cache = 0;
    // A listing is one request for the folder; the kernel looks up the names it needs itself.
    conn->want &= ~(FUSE_CAP_READDIRPLUS | FUSE_CAP_READDIRPLUS_AUTO);
    return nullptr;
}

int GetAttr(const char* path, struct stat* info, fuse_file_info* file) {
    const Caller caller;
    if (file != nullptr) {
        // An open file's attributes came with its opening.
        return static_cast<int>(disc->head.Touch(
            [&] { return ErrnoResult(::fstat(static_cast<int>(file->fh), info)); }));
    }
    return LookUp(path, [&] { return ErrnoResult(::lstat(disc->Host(path).c_str(), info)); });
}

int ReadLink(const char* path, char* buffer, size_t size) {
    const Caller caller;
    return LookUp(path, [&]() -> std::int64_t {
        const ssize_t n = ::readlink(disc->Host(path).c_str(), buffer, size - 1);
        if (n < 0) {
            return -errno;
        }
        buffer[n] = '\0';
        return 0;
    });
}

int OpenDir(const char* path, fuse_file_info*) {
    const Caller caller;
    return static_cast<int>(disc->head.Seek(path, [&]() -> std::int64_t {
        DIR* dir = ::opendir(disc->Host(path).c_str());
        if (dir == nullptr) {
            return -errno;
        }
        ::closedir(dir);
        return 0;
    }));
}

// The whole folder in one answer (offset 0 for every entry): libfuse keeps it for the kernel's
// further requests of the same listing. The folder's records are read where opening it left the
// head, so a listing costs one seek in all.
int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
            fuse_readdir_flags) {
    const Caller caller;
    return static_cast<int>(disc->head.Read(path, 0, [&]() -> std::int64_t {
        dirent** entries = nullptr;
        const int count = ::scandir(disc->Host(path).c_str(), &entries, nullptr, nullptr);
        if (count < 0) {
            return -errno;
        }
        for (int i = 0; i < count; ++i) {
            struct stat info {};
            info.st_ino = entries[i]->d_ino;
            info.st_mode = DTTOIF(entries[i]->d_type);
            fill(buffer, entries[i]->d_name, &info, 0, static_cast<fuse_fill_dir_flags>(0));
            std::free(entries[i]);
        }
        std::free(entries);
        return 0;
    }));
}

int Open(const char* path, fuse_file_info* file) {
    const Caller caller;
    if ((file->flags & O_ACCMODE) != O_RDONLY) {
        return -EROFS;
    }
    return static_cast<int>(disc->head.Seek(path, [&]() -> std::int64_t {
        const int fd = ::open(disc->Host(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            return -errno;
        }
        file->fh = static_cast<std::uint64_t>(fd);
        file->direct_io = 1;
        file->keep_cache = 0;
        return 0;
    }));
}

int Read(const char* path, char* buffer, size_t size, off_t offset, fuse_file_info* file) {
    const Caller caller;
    return static_cast<int>(disc->head.Read(path, offset, [&]() -> std::int64_t {
        const ssize_t n = ::pread(static_cast<int>(file->fh), buffer, size, offset);
        return n < 0 ? -errno : n;
    }));
}

int Release(const char*, fuse_file_info* file) {
    ::close(static_cast<int>(file->fh));
    return 0;
}

int StatFs(const char*, struct statvfs* info) {
    const Caller caller;
    return static_cast<int>(disc->head.Touch([&] {
        return ErrnoResult(::statvfs(disc->source.empty() ? "/" : disc->source.c_str(), info));
    }));
}

// Reads the commands until the input ends, then stops the loop.
void Control(pthread_t loop) {
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "fail") {
            int error = EIO;
            long long delay = 0;
            words >> error >> delay;
            disc->head.Fail(error, std::chrono::milliseconds(delay));
            std::cout << "ok" << std::endl;
        } else if (command == "ok") {
            disc->head.Recover();
            std::cout << "ok" << std::endl;
        } else if (command == "thread") {
            pid_t thread = 0;
            words >> thread;
            ThreadCalls calls;
            {
                const std::lock_guard lock(disc->threadsMutex);
                if (const auto found = disc->threads.find(thread); found != disc->threads.end()) {
                    calls = found->second;
                }
            }
            std::cout << "calls " << calls.calls << " us " << calls.micros << std::endl;
        } else if (command == "stats") {
            const ReadHead::Counters c = disc->head.GetCounters();
            std::cout << "calls " << c.calls << " seeks " << c.seeks << " bytes " << c.bytes
                      << " failed " << c.failed << std::endl;
        } else {
            std::cout << "unknown command: " << command << std::endl;
        }
    }
    disc->head.Stop();
    // libfuse's handler ends the loop; a signal that comes just before the loop blocks in its read
    // is lost, so it is sent again until the process ends.
    for (;;) {
        ::pthread_kill(loop, SIGTERM);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

int Usage() {
    std::cerr << "usage: slowdisc [--seek-ms N] [--rate BYTES_PER_SECOND] SOURCE MOUNTPOINT\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    ReadHead::Timing timing;
    std::vector<std::string> places;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--seek-ms" || arg == "--rate") && i + 1 < argc) {
            const long long value = std::atoll(argv[++i]);
            if (arg == "--seek-ms") {
                timing.seek = std::chrono::milliseconds(value);
            } else {
                timing.bytesPerSecond = value;
            }
        } else if (arg.starts_with("-")) {
            return Usage();
        } else {
            places.push_back(arg);
        }
    }
    if (places.size() != 2) {
        return Usage();
    }
    char* source = ::realpath(places[0].c_str(), nullptr);
    if (source == nullptr) {
        std::cerr << "slowdisc: " << places[0] << ": " << std::strerror(errno) << '\n';
        return 1;
    }
    Disc state{source, ReadHead(timing), {}, {}, {}};
    std::free(source);
    if (state.source == "/") {
        state.source.clear();
    }
    disc = &state;
    std::signal(SIGPIPE, SIG_IGN);

    fuse_operations operations{};
    operations.init = Init;
    operations.getattr = GetAttr;
    operations.readlink = ReadLink;
    operations.opendir = OpenDir;
    operations.readdir = ReadDir;
    operations.open = Open;
    operations.read = Read;
    operations.release = Release;
    operations.statfs = StatFs;

    // Read-only, and as root open to every user: the browser under test may run as another.
    std::string options = "ro,default_permissions,fsname=slowdisc,subtype=slowdisc";
    if (::geteuid() == 0) {
        options += ",allow_other";
    }
    std::vector<char*> args{argv[0], const_cast<char*>("-o"), options.data()};
    fuse_args fargs = FUSE_ARGS_INIT(static_cast<int>(args.size()), args.data());
    fuse* fs = fuse_new(&fargs, &operations, sizeof operations, nullptr);
    if (fs == nullptr) {
        return 1;
    }
    if (fuse_mount(fs, places[1].c_str()) != 0) {
        fuse_destroy(fs);
        return 1;
    }
    fuse_session* session = fuse_get_session(fs);
    if (fuse_set_signal_handlers(session) != 0) {
        fuse_unmount(fs);
        fuse_destroy(fs);
        return 1;
    }
    // The control thread must never take the loop's signals.
    sigset_t stops;
    sigemptyset(&stops);
    for (const int s : {SIGTERM, SIGINT, SIGHUP}) {
        sigaddset(&stops, s);
    }
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    std::thread(Control, ::pthread_self()).detach();
    pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);

    const int status = fuse_loop(fs);
    // The control thread may go on sending SIGTERM; once libfuse's handler is removed that would
    // end the process before it has unmounted.
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    disc->head.Stop();
    fuse_remove_signal_handlers(session);
    fuse_unmount(fs);
    fuse_destroy(fs);
    // The control thread may still wait for input: end without waiting for it.
    std::cout.flush();
    // The loop gives the signal that ended it, or 0 when the kernel did, or -1 for a failure.
    std::_Exit(status < 0 ? 1 : 0);
}
