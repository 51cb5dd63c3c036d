/*
 * Checks that a medium wrapped in a shim answers as the folder beneath it does, while the shim
 * adds delays, injects failures and records the calls made. The fixture builds a small tree in a
 * temporary folder, and the tests wrap a folder medium over it, steer the delays and failures
 * through `Head()` and read the record back through `Calls()`, `CallsOn()` and `Violations()`.
 * Timing checks use the asked delay as a strict lower bound and, where an upper bound is tested,
 * leave generous room for a busy machine. Several tests call from a second thread and join it
 * before they read what it wrote.
 */
#include "ShimMedium.h"

#include "FolderMedium.h"
#include "TempDir.h"

#include <atomic>
#include <cerrno>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using medium::Kind;
using testsupport::ReadHead;
using testsupport::ShimMedium;
using Clock = std::chrono::steady_clock;
using Op = ShimMedium::Op;

namespace {

// How much later than asked a delay may end on a busy machine.
constexpr auto kSlack = 250ms;
// The two values are the cost of a seek and the rate in bytes per second: {30ms, 1'000'000}
// further down makes 100'000 bytes cost 30 + 100 ms.
constexpr ReadHead::Timing kInstant{0s, 0};

// Measured on the steady clock, so that a change of the system time during a run cannot bend the
// result.
Clock::duration Elapsed(const std::function<void()>& run) {
    const auto start = Clock::now();
    run();
    return Clock::now() - start;
}

// Polls `done` until it holds or a few seconds have passed.
bool WaitUntil(const std::function<bool()>& done) {
    const auto deadline = Clock::now() + 5s;
    // The condition is tried before the deadline is looked at, so one that holds by then counts
    // even if this thread was held up past the deadline.
    while (!done()) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A folder medium that counts how many of its calls run at the same time; each call takes a
// little while, as a real medium's would, so that calls let through together would overlap.
class ConcurrencyProbe : public medium::FolderMedium {
  public:
    using FolderMedium::FolderMedium;
    [[nodiscard]] Kind Status(const std::string& path, int* error = nullptr) override {
        const int now = ++inside_;
        // Raises the maximum without a lock. When another thread changes `most_` first, the failed
        // exchange reloads `most`, and the loop ends as soon as the stored value is at least
        // `now`.
        for (int most = most_; now > most && !most_.compare_exchange_weak(most, now);) {
        }
        std::this_thread::sleep_for(10ms);
        const Kind kind = FolderMedium::Status(path, error);
        // Leaves the count only after the real look-up, so that the whole call counts as being
        // inside.
        --inside_;
        return kind;
    }
    [[nodiscard]] int Most() const { return most_; }

  private:
    std::atomic<int> inside_{0};
    std::atomic<int> most_{0};
};

class ShimMediumTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // With an empty path, `Root() / "Data"` would be a relative path and the tree would be
        // made in the current directory.
        ASSERT_FALSE(dir_.Path().empty());
        fs::create_directories(Root() / "Data" / "Soft" / "a");
        std::ofstream(Root() / "Data" / "Soft" / "b.txt") << "hello";
        // Both streams are closed by the end of SetUp, so the files are complete on disc before a
        // test body looks at them.
        std::ofstream big(Root() / "Data" / "Soft" / "a" / "foto.jpg", std::ios::binary);
        for (int i = 0; i < kBig; ++i) {
            big.put(static_cast<char>(i % 251));
        }
    }
    [[nodiscard]] const fs::path& Root() const { return dir_.Path(); }
    [[nodiscard]] std::unique_ptr<ShimMedium> Shim(ReadHead::Timing timing = {}) const {
        // The default timing is the slow one, 100 ms a seek and 2 MB/s. Tests that do not measure
        // it pass `kInstant` to stay quick.
        return std::make_unique<ShimMedium>(std::make_unique<medium::FolderMedium>(Root()), timing);
    }

    static constexpr int kBig = 400'000; // 200 ms at 2 MB/s
    static constexpr const char* kFoto = "Data/Soft/a/foto.jpg";
    testsupport::TempDir dir_;
};

TEST_F(ShimMediumTest, ForwardsEveryCallAndRecordsIt) {
    // A plain medium on the same tree supplies the expected answers. Its calls do not pass through
    // the shim, so they must not turn up in the record checked at the end.
    medium::FolderMedium folder(Root());
    const auto shim = Shim(kInstant);

    // The empty path is the root itself, and the last one goes on through a file, which gives
    // ENOTDIR instead of ENOENT.
    for (const char* path : {"", "Data/Soft", kFoto, "Data/none", "Data/Soft/b.txt/x"}) {
        int want = -1;
        int got = -1;
        EXPECT_EQ(shim->Status(path, &got), folder.Status(path, &want)) << path;
        EXPECT_EQ(got, want) << path;
    }
    std::vector<medium::Entry> want;
    std::vector<medium::Entry> got;
    ASSERT_EQ(folder.List("Data/Soft", want), 0);
    ASSERT_EQ(shim->List("Data/Soft", got), 0);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].name, want[i].name);
        EXPECT_EQ(got[i].kind, want[i].kind);
    }
    EXPECT_EQ(shim->List("Data/none", got), ENOENT);

    std::unique_ptr<medium::File> file;
    ASSERT_EQ(shim->Open("Data/Soft/b.txt", file), 0);
    EXPECT_EQ(file->Size(), 5);
    EXPECT_GT(file->Modified(), 0);
    char buffer[8]{};
    // Asks for 8 bytes from offset 1 of a file of 5: a read that reaches the end returns the 4
    // that are there.
    EXPECT_EQ(file->ReadAt(1, buffer, sizeof buffer), 4);
    EXPECT_EQ(std::string(buffer, 4), "ello");
    EXPECT_EQ(shim->Open("Data/Soft", file), EISDIR);
    // `file` still held b.txt before this call, so a failed open has to empty the pointer and not
    // leave the earlier file in it.
    EXPECT_EQ(file, nullptr);

    fs::path local;
    EXPECT_EQ(shim->LocalFolder("Data/Soft", local), 0);
    EXPECT_EQ(local, Root() / "Data" / "Soft");
    EXPECT_EQ(shim->Location(), folder.Location());

    // The part of a recorded call that is the same on every run. Thread and times are checked in
    // the loop below instead.
    struct Seen {
        Op op;
        std::string path;
        int error;
        std::int64_t bytes;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    for (const ShimMedium::Call& call : shim->Calls()) {
        EXPECT_EQ(call.thread, std::this_thread::get_id());
        EXPECT_LE(call.begin, call.end);
        seen.push_back({call.op, call.path, call.error, call.bytes});
    }
    // `Size`, `Modified` and `Location` were called too and leave no entry. A read is recorded
    // under the path its file was opened with, and its bytes are those delivered, 4, not the 8
    // asked for.
    const std::vector<Seen> expected{{Op::Status, "", 0, 0},
                                     {Op::Status, "Data/Soft", 0, 0},
                                     {Op::Status, kFoto, 0, 0},
                                     {Op::Status, "Data/none", ENOENT, 0},
                                     {Op::Status, "Data/Soft/b.txt/x", ENOTDIR, 0},
                                     {Op::List, "Data/Soft", 0, 0},
                                     {Op::List, "Data/none", ENOENT, 0},
                                     {Op::Open, "Data/Soft/b.txt", 0, 0},
                                     {Op::Read, "Data/Soft/b.txt", 0, 4},
                                     {Op::Open, "Data/Soft", EISDIR, 0},
                                     {Op::LocalFolder, "Data/Soft", 0, 0}};
    EXPECT_TRUE(seen == expected) << testsupport::Describe(shim->Calls());
}

TEST_F(ShimMediumTest, EachCallCostsASeekAndReadsCostTheirSizeAtTheRate) {
    const auto shim = Shim(); // 100 ms a seek, 2 MB/s
    std::unique_ptr<medium::File> file;
    std::vector<char> buffer(kBig);
    const auto read = [&](std::int64_t offset, std::int64_t size) {
        // Offset and size are copied because they are gone once `read` returns. `file` is taken by
        // reference, since it is still empty here and is filled by the "Open" case.
        return [&, offset, size] { EXPECT_EQ(file->ReadAt(offset, buffer.data(), size), size); };
    };
    std::vector<medium::Entry> entries;
    struct Case {
        const char* what;
        std::function<void()> run;
        Clock::duration cost;
        std::int64_t seeks;
    };
    // The order matters, because a read's cost depends on where the case before left the head.
    // Half the file is 200'000 bytes, 100 ms at 2 MB/s; reading the first half again has to go
    // back and costs 100 ms more for the seek.
    const Case cases[] = {
        {"Status", [&] { EXPECT_EQ(shim->Status("Data/Soft"), Kind::Folder); }, 100ms, 1},
        {"List", [&] { EXPECT_EQ(shim->List("Data/Soft", entries), 0); }, 100ms, 1},
        {"Open", [&] { ASSERT_EQ(shim->Open(kFoto, file), 0); }, 100ms, 1},
        {"the first half, where opening left the head", read(0, kBig / 2), 100ms, 0},
        {"the second half, continuing", read(kBig / 2, kBig / 2), 100ms, 0},
        {"the first half again", read(0, kBig / 2), 200ms, 1},
        {"a missing name", [&] { EXPECT_EQ(shim->Status("Data/none"), Kind::Missing); }, 100ms, 1},
    };
    for (const Case& c : cases) {
        const std::int64_t seeks = shim->Head().GetCounters().seeks;
        const auto took = Elapsed(c.run);
        EXPECT_GE(took, c.cost) << c.what;
        EXPECT_LT(took, c.cost + kSlack) << c.what;
        EXPECT_EQ(shim->Head().GetCounters().seeks - seeks, c.seeks) << c.what;
        // What the shim recorded of it is what the caller waited.
        EXPECT_GE(shim->Calls().back().Duration(), c.cost) << c.what;
        EXPECT_LE(shim->Calls().back().Duration(), took) << c.what;
    }
    // Three reads of 200'000 bytes were made: 600'000 in all.
    EXPECT_EQ(shim->Head().GetCounters().bytes, kBig + kBig / 2);

    shim->Head().SetTiming({30ms, 1'000'000});
    // The head last read up to this very offset, but the look-up of the missing name has moved it
    // away since, so the read pays the seek of 30 ms besides 100 ms for its bytes.
    EXPECT_GE(Elapsed(read(kBig / 2, 100'000)), 130ms);
}

TEST_F(ShimMediumTest, ServesOneCallAtATimeAcrossThreads) {
    auto probe = std::make_unique<ConcurrencyProbe>(Root());
    // Taken before the probe is moved into the shim. The move hands over the pointer and not the
    // object, so the reference holds as long as `shim` lives.
    const ConcurrencyProbe& inner = *probe;
    ShimMedium shim(std::move(probe), {50ms, 0});
    const auto three = [&] {
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(shim.Status(kFoto), Kind::File);
        }
    };
    std::thread::id other;
    const auto took = Elapsed([&] {
        std::thread worker([&] {
            other = std::this_thread::get_id();
            three();
        });
        three();
        worker.join();
    });
    EXPECT_EQ(inner.Most(), 1);
    // Six calls one after another take at least 6 × 60 = 360 ms. Two threads let through together
    // would need about half.
    EXPECT_GE(took, 6 * (50ms + 10ms));
    EXPECT_EQ(shim.CallsOn(other).size(), 3U);
    EXPECT_EQ(shim.CallsOn(std::this_thread::get_id()).size(), 3U);
}

TEST_F(ShimMediumTest, FailsEveryCallAfterTheDelayUntilItRecovers) {
    const auto shim = Shim(kInstant);
    std::unique_ptr<medium::File> opened;
    // Opened while the medium still works, because a read can only be tried on a file that is
    // already open.
    ASSERT_EQ(shim->Open(kFoto, opened), 0);
    shim->Head().Fail(EIO, 150ms);

    char buffer[16];
    std::vector<medium::Entry> entries;
    std::unique_ptr<medium::File> file;
    fs::path local;
    // Every entry returns a positive errno value. `ReadAt` reports errors as negative numbers, so
    // its result is negated to fit.
    const std::pair<const char*, std::function<int()>> calls[] = {
        {"Status",
         [&] {
             int error = 0;
             EXPECT_EQ(shim->Status(kFoto, &error), Kind::Missing);
             return error;
         }},
        {"List",
         [&] {
             const int error = shim->List("Data/Soft", entries);
             EXPECT_TRUE(entries.empty());
             return error;
         }},
        {"Open",
         [&] {
             const int error = shim->Open(kFoto, file);
             EXPECT_EQ(file, nullptr);
             return error;
         }},
        {"ReadAt", [&] { return static_cast<int>(-opened->ReadAt(0, buffer, sizeof buffer)); }},
        {"LocalFolder", [&] { return shim->LocalFolder("Data/Soft", local); }},
    };
    for (const auto& [what, call] : calls) {
        int error = 0;
        const auto took = Elapsed([&] { error = call(); });
        EXPECT_EQ(error, EIO) << what;
        EXPECT_GE(took, 150ms) << what;
        EXPECT_LT(took, 150ms + kSlack) << what;
    }
    EXPECT_EQ(shim->Head().GetCounters().failed, 5);

    shim->Head().Recover();
    EXPECT_EQ(shim->Status(kFoto), Kind::File);
    EXPECT_EQ(opened->ReadAt(0, buffer, sizeof buffer), 16); // a disc that failed is still the disc
}

TEST_F(ShimMediumTest, SwitchingOrEndingWakesACallerAtOnce) {
    struct Case {
        const char* what;
        std::function<void(std::unique_ptr<ShimMedium>&)> act;
        Kind kind;
        int error;
    };
    const Case cases[] = {
        {"recovered: served", [](auto& shim) { shim->Head().Recover(); }, Kind::File, 0},
        {"vanished: fails", [](auto& shim) { shim->Head().Vanish(ENOTCONN); }, Kind::Missing,
         ENOTCONN},
        {"stopped: fails", [](auto& shim) { shim->Head().Stop(); }, Kind::Missing, EIO},
        // The destructor waits for the call to leave, and the call does not wait on.
        {"destroyed", [](auto& shim) { shim.reset(); }, Kind::Missing, EIO},
    };
    for (const Case& c : cases) {
        auto shim = Shim();
        // The caller's thread uses this plain pointer because the "destroyed" case resets the
        // `unique_ptr` while the call is still running.
        ShimMedium* raw = shim.get();
        // The wait of 10 s is far beyond `kSlack`, so a case passes only if its action wakes the
        // caller.
        shim->Head().Fail(EIO, 10s);
        Kind kind = Kind::Other;
        int error = -1;
        std::thread caller([&] { kind = raw->Status(kFoto, &error); });
        // Acting before the call has entered the shim would test a call that starts afterwards,
        // not one that is waiting.
        ASSERT_TRUE(WaitUntil([&] { return shim->Head().GetCounters().calls == 1; })) << c.what;
        const auto start = Clock::now();
        c.act(shim);
        caller.join();
        EXPECT_LT(Clock::now() - start, kSlack) << c.what;
        EXPECT_EQ(kind, c.kind) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

TEST_F(ShimMediumTest, VanishesAndComesBackWithoutTheFilesOpenBefore) {
    for (const int gone : {ENOTCONN, ENOENT}) {
        const auto shim = Shim({1s, 0}); // a vanished medium answers at once, never after a seek
        std::unique_ptr<medium::File> before;
        // Timing is switched to instant just for this open, then back to 1 s a seek for the calls
        // on the vanished medium.
        shim->Head().SetTiming(kInstant);
        ASSERT_EQ(shim->Open(kFoto, before), 0);
        shim->Head().SetTiming({1s, 0});
        shim->Head().Vanish(gone);

        char buffer[16];
        std::vector<medium::Entry> entries;
        std::unique_ptr<medium::File> file;
        fs::path local;
        const auto took = Elapsed([&] {
            int error = 0;
            EXPECT_EQ(shim->Status(kFoto, &error), Kind::Missing);
            EXPECT_EQ(error, gone);
            EXPECT_EQ(shim->List("Data/Soft", entries), gone);
            EXPECT_EQ(shim->Open(kFoto, file), gone);
            EXPECT_EQ(shim->LocalFolder("Data", local), gone);
            // A file opened before the loss reports ENOTCONN whichever error the medium itself
            // gives, also when that is ENOENT.
            EXPECT_EQ(before->ReadAt(0, buffer, sizeof buffer), -ENOTCONN);
        });
        // One seek would cost 1 s, so staying under half of that shows that none of the five calls
        // paid for one.
        EXPECT_LT(took, 500ms) << gone;

        shim->Head().SetTiming(kInstant);
        shim->Head().Recover();
        EXPECT_EQ(shim->Status(kFoto), Kind::File) << gone;
        EXPECT_EQ(before->ReadAt(0, buffer, sizeof buffer), -ENOTCONN) << gone;
        ASSERT_EQ(shim->Open(kFoto, file), 0) << gone;
        EXPECT_EQ(file->ReadAt(0, buffer, sizeof buffer), 16) << gone;
    }
}

TEST_F(ShimMediumTest, TellsTheCallsMadeOnAForbiddenThread) {
    const auto shim = Shim(kInstant);
    const std::thread::id ui = std::this_thread::get_id();
    (void)shim->Status("Data"); // before it was forbidden
    shim->ForbidThread(ui);

    std::thread::id worker;
    std::thread([&] {
        worker = std::this_thread::get_id();
        (void)shim->Status("Data/Soft");
    }).join();
    std::vector<medium::Entry> entries;
    std::unique_ptr<medium::File> file;
    (void)shim->List("Data/Soft", entries);
    ASSERT_EQ(shim->Open(kFoto, file), 0);
    char buffer[16];
    (void)file->ReadAt(0, buffer, sizeof buffer);
    shim->AllowThread(ui);
    (void)shim->Status("Data/Soft/b.txt");

    // The list, the open and the read fall between forbidding and allowing. The looks at "Data"
    // and "b.txt" lie outside that span, and the worker's thread was never forbidden.
    const std::vector<ShimMedium::Call> violations = shim->Violations();
    ASSERT_EQ(violations.size(), 3U) << testsupport::Describe(violations);
    EXPECT_EQ(violations[0].op, Op::List);
    EXPECT_EQ(violations[0].path, "Data/Soft");
    EXPECT_EQ(violations[1].op, Op::Open);
    EXPECT_EQ(violations[2].op, Op::Read);
    EXPECT_EQ(violations[2].path, kFoto);
    for (const ShimMedium::Call& call : violations) {
        EXPECT_EQ(call.thread, ui);
    }
    EXPECT_TRUE(testsupport::Describe({violations[2]})
                    .starts_with("Read Data/Soft/a/foto.jpg at 0, 16 bytes: "));

    const std::vector<ShimMedium::Call> there = shim->CallsOn(worker);
    ASSERT_EQ(there.size(), 1U);
    EXPECT_EQ(there[0].path, "Data/Soft");
    EXPECT_FALSE(there[0].forbidden);
    // The calls of this thread count whether forbidden or not: status, list, open, read, status.
    EXPECT_EQ(shim->CallsOn(ui).size(), 5U);

    shim->ClearCalls();
    EXPECT_TRUE(shim->Calls().empty());
    EXPECT_TRUE(shim->Violations().empty());
}

} // namespace
