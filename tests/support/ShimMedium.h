#pragma once

#include "Medium.h"
#include "ReadHead.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// A medium that wraps another and hands every call on to it through one slow read head
// (ReadHead: a seek for each Status, List and Open, the rate for the bytes read, failures and
// vanishing at will), recording each call: what, which path, on which thread, when and for how
// long. Tests name the threads that must never touch the medium (the user-interface thread) and
// read back the calls made on them; benchmarks count the calls and the bytes read.
//
// Unlike a plain medium it may be called from several threads at once: the head serves them one
// at a time. Files it opened may outlive it.
class ShimMedium : public medium::Medium {
  public:
    using Clock = ReadHead::Clock;

    enum class Op { Status, List, Open, Read, LocalFolder };

    struct Call {
        Op op = Op::Status;
        std::string path;
        std::thread::id thread;
        Clock::time_point begin; // when it was made, before it waited for the head
        Clock::time_point end;   // when it returned
        std::int64_t offset = 0; // a read's place in its file
        std::int64_t bytes = 0;  // the bytes a read returned
        int error = 0;           // the errno it ended with; 0 for success
        bool forbidden = false;  // made on a thread forbidden at the time

        [[nodiscard]] Clock::duration Duration() const { return end - begin; }
    };

    // Timing: ReadHead's defaults (100 ms a seek, 2 MB/s).
    explicit ShimMedium(std::unique_ptr<medium::Medium> inner,
                        ReadHead::Timing timing = ReadHead::Timing{});
    // Stops the head, so that no caller sleeps on, and waits for the calls in progress to return.
    ~ShimMedium() override;
    ShimMedium(const ShimMedium&) = delete;
    ShimMedium& operator=(const ShimMedium&) = delete;

    [[nodiscard]] medium::Kind Status(const std::string& path, int* error = nullptr) override;
    [[nodiscard]] int List(const std::string& path, std::vector<medium::Entry>& entries) override;
    [[nodiscard]] int Open(const std::string& path, std::unique_ptr<medium::File>& file) override;
    [[nodiscard]] int LocalFolder(const std::string& path, std::filesystem::path& folder) override;
    [[nodiscard]] std::filesystem::path Location() const override;

    // Its timing, its failures and vanishing, its counters.
    [[nodiscard]] ReadHead& Head();

    // Calls made on `thread` from now on are marked forbidden; AllowThread ends that.
    void ForbidThread(std::thread::id thread);
    void AllowThread(std::thread::id thread);

    // The calls recorded since the start or the last ClearCalls, in the order they returned.
    [[nodiscard]] std::vector<Call> Calls() const;
    [[nodiscard]] std::vector<Call> CallsOn(std::thread::id thread) const;
    [[nodiscard]] std::vector<Call> Violations() const; // the calls marked forbidden
    void ClearCalls();

  private:
    struct Shared;
    class ShimFile;

    std::shared_ptr<Shared> shared_;
};

[[nodiscard]] const char* Name(ShimMedium::Op op);
// One line a call, for a failing test's message: "Open Data/Soft/a/foto.jpg: 101 ms, error 5".
[[nodiscard]] std::string Describe(const std::vector<ShimMedium::Call>& calls);

} // namespace testsupport
