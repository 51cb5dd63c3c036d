#pragma once

#include "ReadHead.h"
#include "TempDir.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>

namespace testsupport {

// A real slow disc for the tests: the folder `source` mirrored read-only by the FUSE server
// `slowdisc` (tests/slowdisc) at a fresh mount point in a temporary folder of its own, one
// request at a time, each seek and each byte costing what `timing` says. The test can make it
// fail, make it vanish and bring it back at the same place. Whatever happens to the test, the
// disc is unmounted in the end: by the destructor, or by the server itself when the test process
// has died (its commands come through a socket that then closes).
//
//     testsupport::SlowDisc disc(collection);
//     ASSERT_TRUE(disc.Mounted()) << disc.Error();
//     ... the program reads disc.MountPoint() ...
//     disc.Fail(EIO, 2s);          // every request waits 2 s, then fails
//     disc.Recover();
//     disc.Vanish();               // lazily unmounted, the server ended
//     disc.Back();                 // mounted again at the same place
class SlowDisc {
  public:
    enum class Gone {
        Unmounted, // lazily unmounted, then the server ended: the mount point is an empty folder,
                   // files open on the disc fail with ENOTCONN
        Dead,      // the server killed, still mounted: everything fails with ENOTCONN
    };

    // Why a FUSE file system cannot be mounted here (no /dev/fuse, ...); empty when it can.
    [[nodiscard]] static std::string Unavailable();
    // Whether something is mounted at `path` (as /proc/self/mountinfo says).
    [[nodiscard]] static bool MountedAt(const std::filesystem::path& path);

    // Mounts it and waits until the mount is there (see Mounted and Error).
    explicit SlowDisc(const std::filesystem::path& source, ReadHead::Timing timing = {});
    // Unmounts, ends the server and removes the mount point.
    ~SlowDisc();
    SlowDisc(const SlowDisc&) = delete;
    SlowDisc& operator=(const SlowDisc&) = delete;

    [[nodiscard]] const std::filesystem::path& MountPoint() const { return mountPoint_; }
    [[nodiscard]] bool Mounted() const { return server_ > 0 && MountedAt(mountPoint_); }
    // What went wrong in the last call that returned false.
    [[nodiscard]] const std::string& Error() const { return error_; }

    // Every request waits `delay`, then fails with `error`. Requests already waiting end at once.
    bool Fail(int error, std::chrono::milliseconds delay);
    bool Recover();
    bool Vanish(Gone how = Gone::Unmounted);
    // Ejected as a user ejects a disc: unmounted only when nothing holds it (no working folder on
    // it, no file open on it), then the server ended. False, with the reason (EBUSY), when
    // something does.
    bool Eject();
    // Mounted again at the same place, by a new server: a new disc put in.
    bool Back();
    // What the server has done since it was mounted (since Back, after a vanishing).
    [[nodiscard]] std::optional<ReadHead::Counters> Counters();
    // The requests that the thread `thread` (its kernel id, gettid) has made since then, and how
    // long the server took to answer them: which thread of a program waits for the disc.
    struct ThreadCalls {
        std::int64_t calls = 0;
        std::chrono::microseconds answering{0};
    };
    [[nodiscard]] std::optional<ThreadCalls> CallsBy(pid_t thread);

  private:
    bool Mount();
    // Ends the server: killed at once, or told to unmount and end.
    bool End(bool kill);
    bool Command(const std::string& line, std::string* reply = nullptr);
    bool Failed(std::string why);

    TempDir dir_;
    std::filesystem::path source_;
    std::filesystem::path mountPoint_;
    std::filesystem::path log_; // the server's standard error
    ReadHead::Timing timing_;
    pid_t server_ = -1;
    int control_ = -1;
    std::string error_;
};

} // namespace testsupport
