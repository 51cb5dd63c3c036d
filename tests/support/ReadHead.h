#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace testsupport {

// The one read head of a slow medium (a disc, a stick, a share), for the tests and benchmarks that
// must see what a program does when every access costs time, fails or finds the medium gone. It
// serves one call at a time: a call waits for the head, pays its cost (a seek, and for a read its
// size at the transfer rate) and only then reaches the real files.
//
// The mode can be switched at any time from any thread. A call that is waiting when the mode
// changes, or when the head is stopped, stops waiting at once and ends as the new mode says,
// without any further delay: switching never leaves a caller asleep.
class ReadHead {
  public:
    using Clock = std::chrono::steady_clock;

    struct Timing {
        Clock::duration seek = std::chrono::milliseconds(100);
        std::int64_t bytesPerSecond = 2'000'000; // 0: reads cost no time for their size
    };

    struct Counters {
        std::int64_t calls = 0;  // calls served, failed ones included
        std::int64_t seeks = 0;  // seeks paid
        std::int64_t bytes = 0;  // bytes read
        std::int64_t failed = 0; // calls that the mode failed
    };

    // What a call does once it holds the head: 0, a count of bytes, or -errno.
    using Op = std::function<std::int64_t()>;

    ReadHead();
    explicit ReadHead(Timing timing);
    ~ReadHead();
    ReadHead(const ReadHead&) = delete;
    ReadHead& operator=(const ReadHead&) = delete;

    // A call that moves the head to `place` (a name looked up, a folder listed, a file opened):
    // costs one seek. The head then lies at the start of `place`, so that a read from its first
    // byte continues from there.
    std::int64_t Seek(const std::string& place, const Op& op);
    // A read of `place` from `offset`: a seek unless it starts where the last read (or the seek
    // to `place`) left the head, then the bytes `op` returns at the transfer rate.
    std::int64_t Read(const std::string& place, std::int64_t offset, const Op& op);
    // A call that needs the medium but not the head's movement (what the medium already holds in
    // memory): no cost, but served in turn and failed as the mode says.
    std::int64_t Touch(const Op& op);

    void SetTiming(Timing timing);
    [[nodiscard]] Timing GetTiming() const;

    // Every call waits `delay`, then fails with `error` (EIO: a disc that cannot be read).
    void Fail(int error, Clock::duration delay);
    // The medium is gone: every call fails at once, with `error` (ENOTCONN: a FUSE mount whose
    // server has ended; ENOENT: the empty folder left where the medium was mounted), but a read,
    // which can only be of a file opened before: that fails with ENOTCONN, its connection lost.
    // Such files stay dead when the medium comes back (see Generation).
    void Vanish(int error);
    // Normal again.
    void Recover();
    // Ends every wait at once and for good: from now on calls are served without delay (the mode
    // still fails them). For tearing down without leaving callers asleep.
    void Stop();

    // Counts the vanishings: a file opened in an earlier generation is of a medium that has gone.
    [[nodiscard]] std::uint64_t Generation() const;
    [[nodiscard]] Counters GetCounters() const;

  private:
    enum class Mode { Normal, Failing, Vanished };
    struct Cost {
        const std::string* place = nullptr; // null: the head does not move
        std::int64_t offset = 0;
        bool alwaysSeek = false;
        bool read = false;
    };

    std::int64_t Serve(const Cost& cost, const Op& op);
    // Waits `length` unless the mode changes (from `epoch`) or the head stops first. True when
    // the whole time has passed; false when the call must end as the current mode says.
    bool Wait(std::unique_lock<std::mutex>& lock, Clock::duration length, std::uint64_t epoch);
    // What the current mode makes of a call: 0 to serve it, or -errno.
    [[nodiscard]] std::int64_t Verdict(bool read) const;

    std::mutex head_;          // held by the call being served: one at a time
    mutable std::mutex mutex_; // guards everything below
    std::condition_variable changed_;
    Timing timing_;
    Mode mode_ = Mode::Normal;
    int error_ = 0;
    Clock::duration failDelay_{};
    std::uint64_t epoch_ = 0; // counts the mode changes
    std::uint64_t generation_ = 0;
    bool stopped_ = false;
    std::string place_; // where the last call left the head
    std::int64_t offset_ = -1;
    Counters counters_;
};

} // namespace testsupport
